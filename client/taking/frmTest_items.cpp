// Ordering and matching items of the test window: built from the result record, exchanged by
// dragging one item onto another of its column or by the up and down buttons, and every
// exchange written into the record at once. The drag is our own press, move and release with
// hit-testing (no nested drag loop, so the clock keeps running).
#include "client/taking/frmTest.h"

#include "client/taking/answer_record.h"
#include "client/taking/ctrCompliance.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/review_marks.h"
#include "client/taking/run_texts.h"
#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"

#include <QApplication>

#include <QFrame>
#include <QLabel>
#include <algorithm>

using mdlLanguage::GetLangString;

namespace client {

using namespace mdlCommonFunction;

namespace {

// Answers are numbered from 1 in the record. With three answers, p = 3 gives at(2), while 0 or 4
// gives an empty node instead of reading outside the list.
qd::xml::Node answerAt(const qd::xml::NodeList &answers, int p) {
    return p >= 1 && p <= answers.size() ? answers.at(p - 1) : qd::xml::Node();
}

// Gives one position per row, in row order. If columnPositions has no result for the column, the
// rows simply stand in record order: three rows get 1, 2, 3.
std::vector<int> shownPositions(const std::vector<qd::AnswerRow> &rows, bool second) {
    if (auto p = qd::columnPositions(rows, second))
        return *p;
    std::vector<int> start(rows.size());
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = static_cast<int>(i) + 1;
    return start;
}

// Qt keeps override cursors on a stack. Changing the top one in place keeps a drag to a single
// entry, however often the cursor switches between allowed and forbidden.
void setDragCursor(bool allowed) {
    const QCursor cursor(allowed ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(cursor);
    else
        QApplication::setOverrideCursor(cursor);
}

// Empties the whole stack, so an override cursor set elsewhere in the application goes too.
void endDragCursor() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace

// Returns the live vector, not a copy. The index in it is also the index of the row in the record,
// so its order must not be changed to follow the screen.
std::vector<ctrCompliance *> &frmTest::columnItems(Column column) {
    switch (column) {
    case Column::Left:
        return sideA;
    case Column::Right:
        return sideB;
    case Column::Order:
        break;
    }
    return OrdeR;
}

// clearAnswerArea stores the old items last row first, so taking from the back returns them in
// their former order: rows 0, 1, 2 are stored as 2, 1, 0 and come out as 0, 1, 2. An item goes
// back to the column it was created for, which lets its signals be connected once, at creation.
ctrCompliance *frmTest::takeItem(Column column) {
    auto &spare = column == Column::Left    ? m_spareLeft
                  : column == Column::Right ? m_spareRight
                                            : m_spareOrder;
    if (!spare.empty()) {
        ctrCompliance *item = spare.back();
        spare.pop_back();
        return item;
    }
    auto *item = new ctrCompliance(column == Column::Order ? static_cast<QWidget *>(frmOrder)
                                                           : frmCompliance);
    connectItem(item, column);
    return item;
}

// Parsed texts are kept by question, answer and column, so a question shown again needs no new
// parsing unless its rtf differs from the kept one. m_shownTexts records which documents the
// current question already uses. clearAnswerArea empties it before a build; otherwise a kept
// document would look taken and be parsed again.
std::shared_ptr<QTextDocument> frmTest::itemText(int QNum, int answer, bool second,
                                                 const QString &rtf) {
    auto &kept = m_itemTexts[{QNum, answer, second}];
    if (!kept.second || kept.first != rtf)
        kept = {rtf, qd::RichTextView::parseRtf(rtf)};
    // One document is laid out for one item: a damaged record naming an answer twice gets a
    // copy of its own for the second item.
    if (!m_shownTexts.insert(kept.second.get()).second)
        return qd::RichTextView::parseRtf(rtf);
    return kept.second;
}

// Expects clearAnswerArea to have run, so that the columns are empty and their old items are
// spares. Items are appended in row order, and where an item stands on screen is given by its
// Position alone. The exchange and write methods depend on this.
void frmTest::buildItems(qd::QuestionType type, int QNum) {
    const std::vector<qd::AnswerRow> rows =
        qd::readAnswerRows(qd::questRecord(g_oResult, g_CurIndex));
    const int n = static_cast<int>(rows.size());
    const bool review = g_Mode == ModeReview;
    const QColor back = rtbQ->BackColor();
    const qd::xml::NodeList answers = QuestionOfTest(QNum).children(u"answer");
    if (type == qd::QuestionType::Matching) {
        const std::vector<int> left = shownPositions(rows, false);
        const std::vector<int> right = shownPositions(rows, true);
        for (int i = 0; i < n; ++i) {
            ctrCompliance *a = takeItem(Column::Left);
            ctrCompliance *b = takeItem(Column::Right);
            a->setSide(3);
            b->setSide(4);
            for (ctrCompliance *item : {a, b}) {
                item->setBtnUpDown(g_ComplButtonUD);
                item->setBackColor(back);
            }
            a->setPosition(left[i]);
            b->setPosition(right[i]);
            // The number and the letter come from the row, not from the position, so rows already
            // exchanged in a stored answer keep their labels.
            a->setValue(QString::number(i + 1));
            b->setValue(GetLetterByNum(i + 1, qd::QuestionType::Matching));
            // The row's pos names the answer shown on the left and sel the one shown on the right.
            // With pos 2 and sel 3, the pair shows text of answer 2 and text2 of answer 3.
            const int partner = qd::wholeNumber(rows[i].sel);
            a->setTextDocument(itemText(QNum, rows[i].pos, false,
                                        answerAt(answers, rows[i].pos).child(u"text").text()));
            b->setTextDocument(
                itemText(QNum, partner, true, answerAt(answers, partner).child(u"text2").text()));
            sideA.push_back(a);
            sideB.push_back(b);
            a->show();
            b->show();
        }
        if (review)
            frmManual->show();
    } else {
        const std::vector<int> positions = shownPositions(rows, false);
        for (int i = 0; i < n; ++i) {
            ctrCompliance *item = takeItem(Column::Order);
            item->setBtnUpDown(g_OrderButtonUD);
            item->setBackColor(back);
            item->setPosition(positions[i]);
            item->setValue(GetLetterByNum(i + 1, qd::QuestionType::Ordering));
            const int p = rows[i].pos;
            item->setTextDocument(
                itemText(QNum, p, false, answerAt(answers, p).child(u"text").text()));
            OrdeR.push_back(item);
            item->show();
            if (review) {
                auto *mark = new qd::ReviewMark(frmOrder);
                // An item is right when its position equals its answer number. Answer 2 standing
                // at position 3 gets a cross and the number 2 beside it.
                mark->setMark(item->Position() == p ? qd::Mark::Tick : qd::Mark::Cross);
                mark->show();
                pctOrderRes.push_back(mark);
                // The right place of the item, in blue.
                auto *number = new QLabel(QString::number(p), frmOrder);
                QPalette blue = number->palette();
                blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
                number->setPalette(blue);
                number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                number->show();
                lblOrderNum.push_back(number);
            }
        }
        if (review) {
            Label1->setText(GetLangString(1135) + QStringLiteral(". ") + GetLangString(1055));
            Label1->show();
        }
    }
    // Must follow the loops above, which take what they need from the spares. Going from five rows
    // to three leaves two items here, still shown until now. The other question type's spares are
    // covered as well.
    for (auto *spare : {&m_spareLeft, &m_spareRight, &m_spareOrder})
        for (ctrCompliance *item : *spare)
            item->hide();
    // With fewer than two items there is nothing to exchange, so the tip stays away.
    if (!review && n >= 2)
        frmHelpTip->show();
}

void frmTest::connectItem(ctrCompliance *item, Column column) {
    // The row is looked up when the event comes: an item serves other rows in later questions,
    // and connecting hundreds of items anew for every question is slow.
    auto row = [this, column, item] {
        // A spare item is in no column and gives -1, so a signal from it is ignored by the
        // handlers below.
        const auto &items = columnItems(column);
        const auto at = std::find(items.begin(), items.end(), item);
        return at == items.end() ? -1 : static_cast<int>(at - items.begin());
    };
    connect(item, &ctrCompliance::MouseDown, this, [this, column, row] {
        if (const int index = row(); index >= 0)
            itemMouseDown(column, index);
    });
    connect(item, &ctrCompliance::dragMoved, this, [this, column, row](QPoint p) {
        if (const int index = row(); index >= 0)
            itemDragMoved(column, index, p);
    });
    connect(item, &ctrCompliance::dragReleased, this, [this, column, row](QPoint p) {
        if (const int index = row(); index >= 0)
            itemDragReleased(column, index, p);
    });
    // The keys move an item as a drag onto its neighbour would, whether the test offers drags or
    // only the buttons.
    for (auto signal : {&ctrCompliance::UpDown, &ctrCompliance::keyMove})
        connect(item, signal, this, [this, column, row](bool up) {
            if (const int index = row(); index >= 0)
                itemUpDown(column, index, up);
        });
}

// Governs the mouse only: the buttons and keys go through itemUpDown, which does not ask here.
// Both matching columns share one setting.
bool frmTest::dragAllowed(Column column) const {
    if (g_Mode == ModeReview)
        return false;
    return column == Column::Order ? !g_OrderButtonLink : !g_ComplButtonLink;
}

// Returns the row index of the item under a global point, or -1 between items and outside the
// column. Only the given column is searched, so an item cannot be dropped into the opposite one.
int frmTest::itemAt(Column column, QPoint global) const {
    const auto &items = const_cast<frmTest *>(this)->columnItems(column);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->isVisible() || !items[i]->isHidden()) {
            if (items[i]->rect().contains(items[i]->mapFromGlobal(global)))
                return static_cast<int>(i);
        }
    }
    return -1;
}

// Opens the drag with no target yet. The move and release handlers ignore events unless this has
// run for the same column and row, so a press refused here makes the rest of the gesture do
// nothing.
void frmTest::itemMouseDown(Column column, int index) {
    if (!dragAllowed(column))
        return;
    m_drag = {true, column, index, -1};
    setDragCursor(true);
    setStatusText(GetLangString(5201));
}

void frmTest::itemDragMoved(Column column, int index, QPoint global) {
    if (!m_drag.active || m_drag.column != column || m_drag.source != index)
        return;
    const int over = itemAt(column, global);
    // Moves within the same item, or within empty space, end here, so cursor, highlight and status
    // text change only when the target does.
    if (over == m_drag.target)
        return;
    auto &items = columnItems(column);
    // Leaving the item that was under the pointer.
    if (m_drag.target >= 0) {
        items[m_drag.target]->setStateChange(false);
        setDragCursor(false);
        setStatusText(GetLangString(612));
    }
    m_drag.target = over;
    if (over < 0)
        return;
    // The source counts as a target of its own but is shown as forbidden, since dropping an item
    // on itself moves nothing.
    if (over == index) {
        items[over]->setStateChange(false);
        setDragCursor(false);
        setStatusText(GetLangString(610));
    } else {
        items[over]->setStateChange(true);
        setDragCursor(true);
        setStatusText(GetLangString(611));
    }
}

void frmTest::itemDragReleased(Column column, int index, QPoint global) {
    if (!m_drag.active || m_drag.column != column || m_drag.source != index)
        return;
    m_drag.active = false;
    endDragCursor();
    // Released anywhere, the status bar shows its panels again.
    restoreStatusPanels();
    // The target is looked up again from the release point, as m_drag.target only tells what the
    // last move found and serves here to remove its highlight.
    const int target = itemAt(column, global);
    auto &items = columnItems(column);
    if (m_drag.target >= 0 && m_drag.target < static_cast<int>(items.size()))
        items[m_drag.target]->setStateChange(false);
    m_drag.target = -1;
    if (target < 0)
        return;
    // Released over itself, the item keeps its place and its position is written again, but that
    // alone does not make the question answered.
    exchangeItems(column, index, target);
    if (target != index)
        IsAnswered = true;
    ResizeProgress();
}

void frmTest::itemUpDown(Column column, int index, bool up) {
    if (g_Mode == ModeReview)
        return;
    auto &items = columnItems(column);
    std::vector<int> positions;
    for (const ctrCompliance *item : items)
        positions.push_back(item->Position());
    // The neighbour is found by position, because after an exchange adjacent rows need not be
    // adjacent on screen. A negative result means there is none in that direction, and nothing is
    // written.
    const int other = qd::neighbourItem(positions, index, up);
    if (other < 0)
        return;
    exchangeItems(column, index, other);
    IsAnswered = true;
    ResizeProgress();
}

// Swaps places and positions but leaves both items at their index, so each still belongs to its
// record row. If rows 0 and 2 stand at positions 1 and 3, afterwards row 0 has 3 and row 2 has 1.
void frmTest::exchangeItems(Column column, int a, int b) {
    auto &items = columnItems(column);
    const int n = static_cast<int>(items.size());
    if (a < 0 || b < 0 || a >= n || b >= n)
        return;
    const QRect ga = items[a]->geometry();
    items[a]->setGeometry(items[b]->geometry());
    items[b]->setGeometry(ga);
    const int pa = items[a]->Position();
    items[a]->setPosition(items[b]->Position());
    items[b]->setPosition(pa);
    // Both rows are written after both positions are set. Writing just one would leave two rows of
    // the record with the same position.
    writeItemPosition(column, b);
    writeItemPosition(column, a);
}

// The index serves for the item and for its "a" element alike. Left and ordering positions go to
// val1, right ones to val2, so the two matching columns are stored independently in one row.
void frmTest::writeItemPosition(Column column, int index) {
    if (g_Mode == ModeReview)
        return;
    const qd::xml::NodeList rows = qd::questRecord(g_oResult, g_CurIndex).children(u"a");
    if (index < 0 || index >= rows.size())
        return;
    const auto &items = columnItems(column);
    rows.at(index)
        .child(column == Column::Right ? u"val2" : u"val1")
        .setText(QString::number(items[index]->Position()));
}

// Has to run while the column still holds its items, which is why clearAnswerArea calls it first.
// Without a drag it does nothing, so it can be called at any time.
void frmTest::cancelDrag() {
    if (!m_drag.active)
        return;
    auto &items = columnItems(m_drag.column);
    if (m_drag.target >= 0 && m_drag.target < static_cast<int>(items.size()))
        items[m_drag.target]->setStateChange(false);
    // Resetting also clears the column and target, so it comes after the highlight has been
    // removed.
    m_drag = {};
    endDragCursor();
    restoreStatusPanels();
}

} // namespace client
