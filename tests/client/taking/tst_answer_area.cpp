// The answer area of the test window offscreen: what each learner action writes into the result
// document at once, restoring each type from a record, the review marks, the tip purchase, and
// records from files that do not hold together.
#include "client/result/result_handover.h"
#include "client/taking/ctrCompliance.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "client/taking/review_marks.h"
#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"
#include "support/answer_items.h"
#include "support/test_xml.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <set>

using namespace client::mdlCommonFunction;
using fixture::dragItem;
using fixture::handleOf;
using fixture::Question;
using fixture::questionOf;
using fixture::rtfOf;

namespace {

// A flat list: keys stand at even indexes, each followed by its value. Questions and answers keep
// their written order and nothing is timed, so tests can name rows by number. A test that needs
// another setting passes it to openTest.
QStringList baseOptions() {
    return {"randomquest",       "0", "randomansw",        "0", "button_previos",  "1",
            "time_limit",        "0", "type_limit",        "0", "can_drop_test",   "0",
            "order_button_link", "0", "compl_button_link", "0", "compl_button_ud", "1"};
}

// extra: pairs of key and value that replace or add to the base options.
void openTest(const std::vector<Question> &questions, const QStringList &extra = {}) {
    // Builds the option list first, then opens the XML and resets the run for it. A window made
    // afterwards starts at question 1, so tests create frmTest only once this has returned.
    QStringList all = baseOptions();
    for (int i = 0; i + 1 < extra.size(); i += 2) {
        // The index must be even, since a value could equal a key. "order_button_link", "1" finds
        // its key at index 12 and overwrites index 13; "highlight_colour" is not found (-1) and
        // goes on the end as a new pair.
        const int at = all.indexOf(extra[i]);
        if (at >= 0 && at % 2 == 0)
            all[at + 1] = extra[i + 1];
        else
            all << extra[i] << extra[i + 1];
    }
    QVERIFY(OpenTestText(fixture::testXml(questions, all)));
    // The question count has to agree with the XML just opened, so it comes from the same vector.
    resetRunState({.testName = QStringLiteral("Answers"),
                   .userName = QStringLiteral("Petrov"),
                   .countQuest = static_cast<int>(questions.size())});
}

// The question index counts from 1, as XPath does, while the rows in the returned list count from
// 0. Each row holds pos (the answer it stands for), sel, val1 and val2. Tests also write through
// these nodes to change the record behind the window.
qd::xml::NodeList rowsOf(int index) {
    return g_oResult.selectSingleNode(QStringLiteral("results/result/quest[%1]").arg(index))
        .children(u"a");
}

QString field(int index, int row, const char16_t *name) {
    return rowsOf(index).at(row).child(QStringView(name)).text();
}

// One value per row in document order, not screen order: after a move the values change places,
// the rows do not.
QStringList column(int index, const char16_t *name) {
    QStringList out;
    for (const auto &a : rowsOf(index))
        out << a.child(QStringView(name)).text();
    return out;
}

// True when the values are exactly 1 to n, each once; {"1", "1", "3"} fails against {"1", "2",
// "3"}. Both lists are sorted as text, so "10" coming before "2" does no harm. The list is taken
// by value, which keeps the caller's order intact.
bool isPermutation(QStringList values) {
    QStringList expected;
    for (int i = 1; i <= values.size(); ++i)
        expected << QString::number(i);
    std::sort(values.begin(), values.end());
    std::sort(expected.begin(), expected.end());
    return values == expected;
}

} // namespace

// Qt Test runs the private slots in turn, with init before and cleanup after each one and each of
// its data rows. The window, the test and the result live in globals that all cases share, so
// every case that needs a test opens its own with openTest and then checks the result document
// next to the widgets.
class TestAnswerArea : public QObject {
    Q_OBJECT
    // A run that ends by itself (the finish offer) hands over to nothing here.
    qd::ResultPage previousPage;

private slots:
    // The page being replaced is kept so that cleanupTestCase can put it back.
    void initTestCase() {
        previousPage = qd::setResultPage([](const qd::Handover &) {});
    }
    void cleanupTestCase() { qd::setResultPage(previousPage); }
    void init() {
        // Static, because the pointer given to setRng has to stay valid after init returns.
        // Seeding again each time gives every case the same numbers, whichever cases ran before
        // it.
        static qd::LcgRandomSource fixed(7);
        fixed.seed(7);
        qd::setRng(&fixed);
    }
    // Runs even when a check has failed and left the test early, so a case that switched to review
    // cannot pass that mode on to the next.
    void cleanup() {
        qd::setRng(nullptr);
        g_Mode = ModeNone;
    }

    // Each click must reach sel without leaving the question. Clearing the last tick has to turn
    // IsAnswered off again, not just empty the column.
    void multipleChoiceWritesEveryTick() {
        openTest({questionOf(0, 3)}, {"highlight_colour", "65535"});
        client::frmTest w;
        w.show();
        QCOMPARE(static_cast<int>(w.chkAnswer.size()), 3);
        QVERIFY(!w.IsAnswered);
        QTest::mouseClick(w.chkAnswer[1], Qt::LeftButton);
        QCOMPARE(column(1, u"sel"), (QStringList{"0", "1", "0"}));
        QVERIFY(w.IsAnswered);
        QTest::mouseClick(w.chkAnswer[2], Qt::LeftButton);
        QCOMPARE(column(1, u"sel"), (QStringList{"0", "1", "1"}));
        QTest::mouseClick(w.chkAnswer[1], Qt::LeftButton);
        QTest::mouseClick(w.chkAnswer[2], Qt::LeftButton);
        QCOMPARE(column(1, u"sel"), (QStringList{"0", "0", "0"}));
        QVERIFY(!w.IsAnswered);
    }

    // The second click checks both halves of the exclusive choice: row 1 becomes 1 and row 3 goes
    // back to 0, in the record as well as on the buttons.
    void singleChoiceWritesTheOneChosen() {
        openTest({questionOf(1, 4)});
        client::frmTest w;
        w.show();
        QTest::mouseClick(w.optAnswer[2], Qt::LeftButton);
        QCOMPARE(column(1, u"sel"), (QStringList{"0", "0", "1", "0"}));
        QTest::mouseClick(w.optAnswer[0], Qt::LeftButton);
        QCOMPARE(column(1, u"sel"), (QStringList{"1", "0", "0", "0"}));
        QVERIFY(w.IsAnswered);
        QVERIFY(w.optAnswer[0]->isChecked() && !w.optAnswer[2]->isChecked());
    }

    // Blanks around a word are part of the stored answer, but an entry of nothing else is stored
    // as empty and does not count as answered.
    void typedTextIsStoredWhenTheEditEnds_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("answered");
        QTest::newRow("blanks kept") << "  Reply1 "
                                     << "  Reply1 " << true;
        QTest::newRow("blanks only") << "   "
                                     << "" << false;
    }
    void typedTextIsStoredWhenTheEditEnds() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, answered);
        openTest({questionOf(2, 2)});
        client::frmTest w;
        w.show();
        // Keyboard focus needs a window that is really on screen, and the end of an edit depends
        // on focus or Enter.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Text1->text().isEmpty());
        QCOMPARE(w.Text1->placeholderText(), mdlLanguage::GetLangString(1100));
        w.Text1->setFocus();
        QTest::keyClicks(w.Text1, typed);
        // Typing alone writes nothing; the value arrives with Enter. Of the question's two
        // accepted replies, only the first row takes the typed text, and the second stays empty.
        QCOMPARE(field(1, 0, u"sel"), QString());
        QTest::keyClick(w.Text1, Qt::Key_Return);
        QCOMPARE(field(1, 0, u"sel"), stored);
        QCOMPARE(field(1, 1, u"sel"), QString());
        QCOMPARE(w.IsAnswered, answered);
        // An entry of blanks only shows the grey prompt again.
        QCOMPARE(w.Text1->text(), answered ? typed : QString());
    }

    // A typed answer whose edit never ended (no Enter, the focus still in the box) is stored
    // before the window moves on, finishes or closes.
    void pendingTextIsCommitted() {
        openTest({questionOf(2, 1), questionOf(0, 2)});
        client::frmTest w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Text1->setFocus();
        QTest::keyClicks(w.Text1, "Reply1");
        QCOMPARE(field(1, 0, u"sel"), QString());
        // Stores the text while the box still has the focus, which is what the window relies on
        // when the learner leaves without pressing Enter.
        w.commitPendingAnswer();
        QCOMPARE(field(1, 0, u"sel"), QString("Reply1"));
        // Showing the next question takes the focus out of the box: nothing else is written.
        g_CurIndex = 2;
        // g_CurIndex counts from 1 and g_QuestOrder from 0, so question 2 is entry 1. The index is
        // set before the load here and in the other tests, so that both name the same question.
        w.LoadQuestion(g_QuestOrder[1]);
        QCOMPARE(column(2, u"sel"), (QStringList{"0", "0"}));
        QCOMPARE(field(1, 0, u"sel"), QString("Reply1"));
    }

    // val1 holds the position of each row's item. OrdeR keeps its order when items move, so
    // OrdeR[3] is the same item throughout and only its position and y change.
    void orderingByButtons() {
        openTest({questionOf(4, 4)}, {"order_button_link", "1"});
        client::frmTest w;
        w.show();
        QCOMPARE(static_cast<int>(w.OrdeR.size()), 4);
        const QStringList start = column(1, u"val1");
        QCOMPARE(start, (QStringList{"1", "2", "3", "4"}));
        // Up on the top item and down on the bottom one change nothing.
        QTest::mouseClick(w.OrdeR[0]->btnUp, Qt::LeftButton);
        QTest::mouseClick(w.OrdeR[3]->btnDown, Qt::LeftButton);
        QCOMPARE(column(1, u"val1"), start);
        QVERIFY(!w.IsAnswered);
        // Two Up presses on the bottom item move it to row 2.
        QTest::mouseClick(w.OrdeR[3]->btnUp, Qt::LeftButton);
        // Each press swaps with the neighbour above: 1,2,3,4 becomes 1,2,4,3 and then 1,3,4,2.
        QTest::mouseClick(w.OrdeR[3]->btnUp, Qt::LeftButton);
        QCOMPARE(column(1, u"val1"), (QStringList{"1", "3", "4", "2"}));
        QVERIFY(w.IsAnswered);
        // The screen must agree with the record: this item is now at position 2 and OrdeR[1] at
        // position 3.
        QVERIFY(w.OrdeR[3]->y() < w.OrdeR[1]->y());
        // Dragging is off: a press on the handle starts nothing.
        dragItem(w.OrdeR[0], w.OrdeR[2]);
        QCOMPARE(column(1, u"val1"), (QStringList{"1", "3", "4", "2"}));
    }

    // A drop exchanges two items and does not push the others along: item 1 dropped on item 3
    // gives 3,2,1,4, where an insertion would give 3,1,2,4.
    void orderingByDragging() {
        openTest({questionOf(4, 4)});
        client::frmTest w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Taken before the drag, since the check afterwards is that the two items have traded
        // exactly these places.
        const int top0 = w.OrdeR[0]->y();
        const int top2 = w.OrdeR[2]->y();
        // The press alone already starts the drag, shown by the status text and the override
        // cursor. Both have to be gone after the drop, and the target must have lost its
        // highlight.
        QTest::mousePress(w.OrdeR[0], Qt::LeftButton, {}, handleOf(w.OrdeR[0]));
        QVERIFY(w.statusTextShown());
        QVERIFY(QApplication::overrideCursor());
        dragItem(w.OrdeR[0], w.OrdeR[2]);
        QCOMPARE(column(1, u"val1"), (QStringList{"3", "2", "1", "4"}));
        QCOMPARE(w.OrdeR[0]->y(), top2);
        QCOMPARE(w.OrdeR[2]->y(), top0);
        QVERIFY(w.IsAnswered);
        QVERIFY(!w.statusTextShown());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!w.OrdeR[2]->StateChange());
        // A release outside every item changes nothing and gives the panels back.
        dragItem(w.OrdeR[1], w.OrdeR[3], w.cmdFinish->mapToGlobal(QPoint(2, 2)));
        QCOMPARE(column(1, u"val1"), (QStringList{"3", "2", "1", "4"}));
        QVERIFY(!w.statusTextShown());
        // A drop on itself rewrites the same values.
        dragItem(w.OrdeR[1], w.OrdeR[1]);
        QCOMPARE(column(1, u"val1"), (QStringList{"3", "2", "1", "4"}));
    }

    void dragHints() {
        openTest({questionOf(4, 3)});
        client::frmTest w;
        w.show();
        QTest::mousePress(w.OrdeR[0], Qt::LeftButton, {}, handleOf(w.OrdeR[0]));
        // Sends the move straight to the dragged item, which is the widget that gets the moves
        // while the button is held. The point is the middle of the target, given both in the
        // dragged item's own coordinates and on the screen.
        auto moveTo = [&](QWidget *over) {
            const QPoint g = over->mapToGlobal(QPoint(over->width() / 2, over->height() / 2));
            QMouseEvent move(QEvent::MouseMove, w.OrdeR[0]->mapFromGlobal(g), g, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.OrdeR[0], &move);
        };
        moveTo(w.OrdeR[0]);
        // The hint depends on what lies under the pointer: 610 over the item itself, 611 over
        // another item that can take the drop, 612 over anything else. Only the possible target is
        // highlighted, and it loses that as soon as the pointer leaves it.
        QCOMPARE(w.stb1Simple->text(), mdlLanguage::GetLangString(610));
        moveTo(w.OrdeR[1]);
        QCOMPARE(w.stb1Simple->text(), mdlLanguage::GetLangString(611));
        QVERIFY(w.OrdeR[1]->StateChange());
        moveTo(w.cmdFinish);
        QCOMPARE(w.stb1Simple->text(), mdlLanguage::GetLangString(612));
        QVERIFY(!w.OrdeR[1]->StateChange());
        // Let go far from every item, so the drag ends without a drop; the status text and the
        // cursor must still be restored, or the application would keep the drag cursor.
        QMouseEvent release(QEvent::MouseButtonRelease, QPoint(), QPoint(-100, -100),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.OrdeR[0], &release);
        QVERIFY(!w.statusTextShown());
        QVERIFY(!QApplication::overrideCursor());
    }

    // The left column writes val1 and the right one val2, and each changes by swaps within itself.
    // That keeps both columns free of gaps and duplicates whatever the learner does.
    void matchingColumnsStayPermutations() {
        openTest({questionOf(3, 4)});
        client::frmTest w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(static_cast<int>(w.sideA.size()), 4);
        // Side() is what tells the columns apart: 3 for the left items, 4 for the right.
        QCOMPARE(w.sideA[0]->Side(), 3);
        QCOMPARE(w.sideB[0]->Side(), 4);
        dragItem(w.sideB[0], w.sideB[3]);
        QCOMPARE(column(1, u"val2"), (QStringList{"4", "2", "3", "1"}));
        QCOMPARE(column(1, u"val1"), (QStringList{"1", "2", "3", "4"}));
        dragItem(w.sideA[1], w.sideA[2]);
        QCOMPARE(column(1, u"val1"), (QStringList{"1", "3", "2", "4"}));
        // A left item dropped on the right column changes nothing.
        dragItem(w.sideA[0], w.sideB[2]);
        QCOMPARE(column(1, u"val1"), (QStringList{"1", "3", "2", "4"}));
        QTest::mouseClick(w.sideB[1]->btnDown, Qt::LeftButton);
        QVERIFY(isPermutation(column(1, u"val1")));
        QVERIFY(isPermutation(column(1, u"val2")));
        // The right item of row 2 stood at position 2; Down trades it with the one at 3, so
        // 4,2,3,1 becomes 4,3,2,1.
        QCOMPARE(column(1, u"val2"), (QStringList{"4", "3", "2", "1"}));
    }

    // An empty val1 or val2 list means the type does not use that column, and the test leaves it
    // alone.
    void restoringWritesNothing_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("sel");
        QTest::addColumn<QStringList>("val1");
        QTest::addColumn<QStringList>("val2");
        QTest::newRow("multiple choice")
            << 0 << QStringList{"1", "0", "1"} << QStringList{} << QStringList{};
        QTest::newRow("single choice")
            << 1 << QStringList{"0", "1", "0"} << QStringList{} << QStringList{};
        QTest::newRow("typed") << 2 << QStringList{" Reply2", "", ""} << QStringList{}
                               << QStringList{};
        QTest::newRow("ordering") << 4 << QStringList{"1", "2", "3"} << QStringList{"3", "1", "2"}
                                  << QStringList{};
        QTest::newRow("matching") << 3 << QStringList{"2", "3", "1"} << QStringList{"2", "1", "3"}
                                  << QStringList{"3", "2", "1"};
    }
    void restoringWritesNothing() {
        QFETCH(int, type);
        QFETCH(QStringList, sel);
        QFETCH(QStringList, val1);
        QFETCH(QStringList, val2);
        openTest({questionOf(type, 3), questionOf(0, 2)});
        client::frmTest w;
        w.show();
        // The record is changed behind the window, which still shows the unanswered question.
        // Leaving it must not write that stale state back over these values.
        const qd::xml::NodeList rows = rowsOf(1);
        for (int k = 0; k < 3; ++k) {
            rows.at(k).child(u"sel").setText(sel[k]);
            if (!val1.isEmpty())
                rows.at(k).child(u"val1").setText(val1[k]);
            if (!val2.isEmpty())
                rows.at(k).child(u"val2").setText(val2[k]);
        }
        // The whole document is compared, so a write to the other question or to the run's totals
        // would be noticed too.
        const QString stored = g_oResult.xml();
        // Away and back again: the record is shown as it stands.
        g_CurIndex = 2;
        w.LoadQuestion(g_QuestOrder[1]);
        g_CurIndex = 1;
        w.LoadQuestion(g_QuestOrder[0]);
        QCOMPARE(g_oResult.xml(), stored);
        QVERIFY(w.IsAnswered);
        for (int k = 0; k < 3; ++k) {
            if (type == 0)
                QCOMPARE(w.chkAnswer[k]->isChecked(), sel[k] == "1");
            if (type == 1)
                QCOMPARE(w.optAnswer[k]->isChecked(), sel[k] == "1");
            if (type == 4)
                QCOMPARE(w.OrdeR[k]->Position(), val1[k].toInt());
            if (type == 3) {
                QCOMPARE(w.sideA[k]->Position(), val1[k].toInt());
                QCOMPARE(w.sideB[k]->Position(), val2[k].toInt());
            }
        }
        if (type == 2)
            QCOMPARE(w.Text1->text(), QString(" Reply2"));
        // Positions 3,1,2 put the second item on top, the third below it and the first at the
        // bottom.
        if (type == 4)
            QVERIFY(w.OrdeR[1]->y() < w.OrdeR[2]->y() && w.OrdeR[2]->y() < w.OrdeR[0]->y());
    }

    void reviewMarks() {
        openTest({questionOf(0, 3), questionOf(2, 2), questionOf(4, 3), questionOf(3, 3)});
        // Answer 2 of the choice question is the only right one.
        const auto answers = QuestionOfTest(1).children(u"answer");
        // The fixture marks every answer right, so the first and third are switched off to leave
        // one.
        answers.at(0).child(u"is_right").setText("0");
        answers.at(2).child(u"is_right").setText("0");
        {
            // The answers are put in while a run window exists, and it is closed before the mode
            // changes, so the review window below finds a finished record.
            client::frmTest run;
            // Differs from the accepted "Reply2" in case and outer blanks, and still has to earn
            // the tick checked below.
            rowsOf(2).at(0).child(u"sel").setText(" reply2 ");
            // Ordering: the item of answer 1 right, the others swapped.
            const auto order = rowsOf(3);
            for (int k = 0; k < 3; ++k) {
                const int pos = order.at(k).child(u"pos").text().toInt();
                // Position 1 stays 1, while 5 - pos turns 2 into 3 and 3 into 2. This gives one
                // right item and two wrong ones.
                order.at(k).child(u"val1").setText(QString::number(pos == 1 ? 1 : 5 - pos));
            }
            run.closeByProgram();
        }
        g_Mode = ModeReview;
        client::frmTest w;
        w.show();
        QCOMPARE(w.Label1->text(), mdlLanguage::GetLangString(1135));
        for (int k = 0; k < 3; ++k) {
            // The row's own pos says which answer it shows. The tick marks the right answer, not
            // the learner's choice: nothing was selected here, yet answer 2 is ticked and the
            // others stay blank.
            const int pos = field(1, k, u"pos").toInt();
            QCOMPARE(w.pA[k]->mark(), pos == 2 ? qd::Mark::Tick : qd::Mark::None);
        }
        g_CurIndex = 2;
        w.LoadQuestion(g_QuestOrder[1]);
        QCOMPARE(w.pA_T->mark(), qd::Mark::Tick);
        QCOMPARE(w.lstTXTanswer->count(), 2);
        QVERIFY(!w.lstTXTanswer->isHidden());
        QCOMPARE(w.Text1->palette().color(QPalette::Base), QColor(128, 255, 128));
        g_CurIndex = 3;
        w.LoadQuestion(g_QuestOrder[2]);
        for (int k = 0; k < 3; ++k) {
            const int pos = field(3, k, u"pos").toInt();
            // The mark compares the learner's position with the right one, and the label beside it
            // gives the right one, so a crossed item also shows where it belonged.
            QCOMPARE(w.pctOrderRes[k]->mark(), pos == 1 ? qd::Mark::Tick : qd::Mark::Cross);
            QCOMPARE(w.lblOrderNum[k]->text(), QString::number(pos));
        }
        // Nothing moves in review.
        const QString stored = g_oResult.xml();
        // Tries both ways of moving an item, button and drag, and compares the whole record after
        // them.
        QTest::mouseClick(w.OrdeR[2]->btnUp, Qt::LeftButton);
        dragItem(w.OrdeR[0], w.OrdeR[1]);
        QCOMPARE(g_oResult.xml(), stored);
        g_CurIndex = 4;
        w.LoadQuestion(g_QuestOrder[3]);
        QVERIFY(!w.frmManual->isHidden());
        QCOMPARE(static_cast<int>(w.frmCompliance->lines().size()), 3);
    }

    void textListBelongsToReview() {
        openTest({questionOf(2, 2)});
        client::frmTest w;
        // isHidden asks about the widget's own flag. isVisible would be false for every child
        // here, since this window is never shown.
        QVERIFY(w.lstTXTanswer->isHidden());
        QVERIFY(w.Label14->isHidden());
    }

    // What is left is the point less the cost: 5 - 2 = 3, 4 - 1.5 = 2.5 and 1 - 1.25 = -0.25. The
    // result may go below zero and is not cut off there.
    void tipsAndTheirCost_data() {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("left");
        QTest::newRow("whole") << "5"
                               << "2"
                               << "3";
        QTest::newRow("either separator") << "4"
                                          << "1,5"
                                          << "2.5";
        QTest::newRow("dearer than the question") << "1"
                                                  << "1.25"
                                                  << "-0.25";
    }
    void tipsAndTheirCost() {
        QFETCH(QString, point);
        QFETCH(QString, cost);
        QFETCH(QString, left);
        Question q = questionOf(0, 2);
        q.point = point;
        q.tip = rtfOf("Think");
        q.tipPoint = cost;
        openTest({q});
        client::frmTest w;
        // Numbers can carry a comma or a point, so they are compared by value and not as text.
        auto decimal = [](QString s) { return s.replace(u',', u'.').toDouble(); };
        // The label already gives the points that would remain, before anything is bought.
        QCOMPARE(decimal(w.Label8->text()), decimal(left));
        // Opening the tab while the tip is for sale marks nothing.
        w.TabStrip1->setCurrentIndex(0);
        QCOMPARE(g_oResult.selectSingleNode(u"results/result/quest/is_used_tip").text(), "0");
        // Buying changes both documents: the result records the use and the cost, while the
        // question in the test loses the cost from its point and has its tip_point set to 0. The
        // tip text then replaces the offer.
        QTest::mouseClick(w.Command2, Qt::LeftButton);
        QCOMPARE(g_oResult.selectSingleNode(u"results/result/quest/is_used_tip").text(), "1");
        QCOMPARE(decimal(g_oResult.selectSingleNode(u"results/result/info/point_tip").text()),
                 decimal(cost));
        QCOMPARE(decimal(QuestionOfTest(1).child(u"point").text()), decimal(left));
        QCOMPARE(QuestionOfTest(1).child(u"tip_point").text(), "0");
        QVERIFY(w.frmTipComand->isHidden());
        QVERIFY(!w.rtbTip->isHidden());
        QCOMPARE(
            w.stb1Panels[0]->text(),
            mdlLanguage::GetLangStringFormat(1111, "|1", QuestionOfTest(1).child(u"point").text()));
    }

    // Without a tip_point there is nothing to buy, so opening the tab is itself the use; compare
    // tipsAndTheirCost, where opening it marks nothing.
    void freeTipIsMarkedWhenSeen() {
        Question q = questionOf(1, 2);
        q.tip = rtfOf("Free");
        openTest({q});
        client::frmTest w;
        // Confirms that tab 0 is the tip, so that the switch below really opens it.
        QCOMPARE(w.TabStrip1->tabData(0).toString(), "t");
        w.TabStrip1->setCurrentIndex(0);
        QCOMPARE(g_oResult.selectSingleNode(u"results/result/quest/is_used_tip").text(), "1");
        QCOMPARE(g_oResult.selectSingleNode(u"results/result/info/point_tip").text(), "0");
    }

    // Records from a file being reviewed, and tests an editor would not write: each shows what
    // it can and nothing crashes.
    void damagedRecords_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("rows");
        // Values are passed as text so that a row can hold what a number could not, such as "x" or
        // an empty string.
        auto row = [](const char *pos, const char *sel, const char *v1, const char *v2) {
            return QStringLiteral("<a><pos>%1</pos><sel>%2</sel><val1>%3</val1><val2>%4</val2>"
                                  "</a>")
                .arg(pos, sel, v1, v2);
        };
        // The + binds tighter than <<, so the three rows join into one string and fill a single
        // cell.
        QTest::newRow("ordering, rows not numbers")
            << 4 << row("1", "1", "x", "") + row("2", "2", "y", "") + row("3", "3", "1", "");
        QTest::newRow("ordering, rows out of range")
            << 4 << row("1", "1", "9", "") + row("2", "2", "-1", "") + row("3", "3", "0", "");
        QTest::newRow("matching, partner missing")
            << 3 << row("1", "7", "1", "1") + row("2", "x", "2", "5") + row("9", "3", "3", "3");
        QTest::newRow("choice, pos out of range")
            << 0 << row("99", "1", "", "") + row("abc", "1", "", "") + row("2", "7", "", "");
        // The question then holds its number and no rows at all.
        QTest::newRow("no rows") << 4 << QString();
        QTest::newRow("more rows than answers")
            << 3
            << row("1", "1", "1", "1") + row("2", "2", "2", "2") + row("3", "3", "3", "3") +
                   row("4", "4", "4", "4");
    }
    void damagedRecords() {
        QFETCH(int, type);
        QFETCH(QString, rows);
        openTest({questionOf(type, 3)});
        // Replaces the whole result before a window exists, so the window builds itself from the
        // damaged record. The start time is no time either.
        QVERIFY(g_oResult.loadXml(
            QStringLiteral("<results><result><info><starttime>x</starttime></info><quest><rn>1"
                           "</rn>%1</quest></result></results>")
                .arg(rows)));
        // Both modes read the same record, review first. Each window is closed before the next is
        // made, and the resize makes it lay out the odd rows again.
        for (int mode : {int(ModeReview), int(ModeNone)}) {
            g_Mode = mode;
            client::frmTest w;
            w.show();
            w.resize(900, 700);
            QVERIFY(w.isVisible());
            w.closeByProgram();
        }
    }

    // Item texts are read once per window and shown again when the question comes back; no
    // two items on screen share one document, not even for a record naming an answer twice.
    void itemTextsAreKept() {
        openTest({questionOf(4, 3), questionOf(3, 3)});
        client::frmTest w;
        w.resize(900, 700);
        w.show();
        // The address serves as identity: finding the same document after the question comes back
        // shows that the text was kept and not read again.
        const QTextDocument *first = w.OrdeR[0]->rtbS->document();
        g_CurIndex = 2;
        w.LoadQuestion(g_QuestOrder[1]);
        QCOMPARE(static_cast<int>(w.sideA.size()), 3);
        g_CurIndex = 1;
        w.LoadQuestion(g_QuestOrder[0]);
        QCOMPARE(w.OrdeR[0]->rtbS->document(), first);
        QVERIFY(w.OrdeR[0]->rtbS->document()->toPlainText().contains(QStringLiteral("Answer")));
        // The same answer in two rows.
        const qd::xml::NodeList rows = rowsOf(1);
        // Now two rows name one answer. The items must show equal text from separate documents.
        rows.at(1).child(u"pos").setText(rows.at(0).child(u"pos").text());
        w.LoadQuestion(g_QuestOrder[0]);
        QVERIFY(w.OrdeR[0]->rtbS->document() != w.OrdeR[1]->rtbS->document());
        QCOMPARE(w.OrdeR[0]->rtbS->document()->toPlainText(),
                 w.OrdeR[1]->rtbS->document()->toPlainText());
        std::set<const QTextDocument *> shown;
        // insert reports false for a pointer already in the set, so any sharing between two items
        // fails here.
        for (const client::ctrCompliance *item : w.OrdeR)
            QVERIFY(shown.insert(item->rtbS->document()).second);
        w.closeByProgram();
    }

    // The next question of the type and size on screen takes the items where they stand: they
    // show its texts, and their buttons and drags write its record, not the one before.
    void itemsServeTheNextQuestion_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("matching") << 3;
        QTest::newRow("ordering") << 4;
    }
    void itemsServeTheNextQuestion() {
        QFETCH(int, type);
        Question second = questionOf(type, 3);
        // Texts that differ from the first question's, so an item still showing the old one is
        // caught.
        for (int i = 0; i < 3; ++i) {
            second.answers[i] = rtfOf(QStringLiteral("Second %1").arg(i + 1));
            second.partners[i] = rtfOf(QStringLiteral("Second partner %1").arg(i + 1));
        }
        openTest({questionOf(type, 3), second});
        client::frmTest w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Asks the window anew on each call, because a list taken before LoadQuestion might no
        // longer be the one on screen.
        auto items = [&w, type] { return type == 3 ? w.sideB : w.OrdeR; };
        const char16_t *field = type == 3 ? u"val2" : u"val1";
        QTest::mouseClick(items()[0]->btnDown, Qt::LeftButton);
        const QStringList first = column(1, field);
        QCOMPARE(first, (QStringList{"2", "1", "3"}));
        g_CurIndex = 2;
        w.LoadQuestion(g_QuestOrder[1]);
        for (const client::ctrCompliance *item : items())
            QVERIFY(item->rtbS->document()->toPlainText().startsWith(u"Second"));
        QTest::mouseClick(items()[0]->btnDown, Qt::LeftButton);
        QCOMPARE(column(2, field), (QStringList{"2", "1", "3"}));
        // Before the drag the first item is at 2 and the third at 3; the swap turns 2,1,3 into
        // 3,1,2. The first question's column must not follow.
        dragItem(items()[2], items()[0]);
        QCOMPARE(column(2, field), (QStringList{"3", "1", "2"}));
        QCOMPARE(column(1, field), first);
        // Back to the first question: its answer is shown again.
        g_CurIndex = 1;
        w.LoadQuestion(g_QuestOrder[0]);
        // Its stored column 2,1,3 places the second item above the first again.
        QCOMPARE(items()[0]->Position(), 2);
        QVERIFY(items()[1]->y() < items()[0]->y());
        w.closeByProgram();
    }

    void testsAnEditorWouldNotWrite() {
        // Four odd shapes in one test: a choice without answers, a question without a type, a
        // matching question with one partner for three answers, and an ordering without items.
        Question empty = questionOf(0, 0);
        Question notANumber = questionOf(1, 2);
        notANumber.type = -1;
        Question uneven = questionOf(3, 3);
        uneven.partners = QStringList{rtfOf("only one")};
        openTest({empty, notANumber, uneven, questionOf(4, 0)});
        // A type that is not a number.
        QuestionOfTest(2).appendChild(g_oTest.createElement("type")).setText("abc");
        client::frmTest w;
        w.show();
        QVERIFY(w.chkAnswer.empty());
        // Reaching the end of the loop is the check: each of these questions has to load after the
        // one before it.
        for (int k = 2; k <= 4; ++k) {
            g_CurIndex = k;
            w.LoadQuestion(g_QuestOrder[k - 1]);
        }
        g_CurIndex = 3;
        w.LoadQuestion(g_QuestOrder[2]);
        // The right column gets an item for each answer, even for the two without a partner text.
        QCOMPARE(static_cast<int>(w.sideB.size()), 3);
        w.closeByProgram();
    }

    void hundredsOfRowsScroll() {
        openTest({questionOf(1, 300)});
        client::frmTest w;
        w.resize(900, 700);
        w.show();
        QCOMPARE(static_cast<int>(w.optAnswer.size()), 300);
        QVERIFY(w.VScroll1->isEnabled());
        // 300 rows of 480 twips and a margin of 120, less the column's 311 pixels.
        QCOMPARE(w.pctAnswer->height(), 311);
        QCOMPARE(w.VScroll1->maximum(), 139455);
        w.VScroll1->setValue(w.VScroll1->maximum());
        // The last row has come into the column.
        QVERIFY(w.optAnswer[299]->geometry().bottom() <= w.pctAnswer->height());
        // Together with the check above, this proves the row lies wholly inside the column and has
        // not been scrolled past its top.
        QVERIFY(w.optAnswer[299]->geometry().top() >= 0);
    }
};

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestAnswerArea)
#include "tst_answer_area.moc"
