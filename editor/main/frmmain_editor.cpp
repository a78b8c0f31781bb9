// The editing pane: loading a question into the editors by its type, storing what the author
// typed, the answer tabs, points and tip cost, the question/tip/theory tabs and the preview.
#include "editor/main/frmmain.h"

#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/option_keys.h"
#include "common/template_filler.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/answer_tab_bar.h"
#include "editor/main/editor_icons.h"
#include "editor/main/mdlCommonFunction.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeWidget>

using mdlLanguage::GetLangString;
using qd::editor::Picture;
using qd::xml::Node;
namespace editor {

namespace cf = mdlCommonFunction;
namespace opt = qd::testoptions;

namespace {

// Shows one question of m_test in the editors and writes the author's changes back to it.
// LoadQuestion fills the question text, selectAnswerTab fills the answer editors, ReloadVkladki
// builds the question, tip and theory tabs, and PreparePreview renders the result.
// m_shownQuestion, m_shownAnswer, m_tipShown and m_instrShown record what the editors hold, with 0
// for nothing, and commitEditors stores by these numbers, not by what is selected. m_loading is
// set while code fills the controls, so that handlers do not take it for typing. Switching must
// follow the order commit, change the numbers, load.
Node questNode(int index) {
    return qd::editor::openTest().question(index);
}

Node answerNode(int q, int a) {
    return qd::editor::openTest().answer(q, a);
}

QString childText(int index, const char16_t *name) {
    return questNode(index).child(name).text();
}

} // namespace

// --- Resetting and loading ---

void frmmain::InitControl() {
    // This count is what the toolbar later compares with the model to notice questions added or
    // removed by a dialog. InitControl resets the controls but loads no question, so LoadQuestion
    // has to follow.
    m_questionCount = cf::GetQuestionCount();
    lblQountAllQuest->setText(QString::number(m_test.currentQuestion()));
    lblCount->setText(QString::number(m_questionCount));
    m_test.setCurrentAnswer(1);
    m_loading = true;
    rtbA->setTextRTF(QString());
    chkIsRight->setChecked(false);
    m_loading = false;
    Frame2->show();
    Frame1->show();
    tbs2->show();
    tbs2Body->show();
    Frame5->hide();
    Frame7->hide();
    frmSelect->hide();
    chkGSpoint->setChecked(false);
    chkGStipPoint->setChecked(false);
    chkGStype->setChecked(false);
    txtPointForSelect->setText(QStringLiteral("0"));
    txtPointTipFS->setText(QStringLiteral("0"));
    cmbListTypeQ->setCurrentIndex(0);
    // Setting the batch boxes to 0 above fires textChanged when they held something else, which
    // runs the batch handlers. Unticking again here leaves the three boxes clear whatever those
    // handlers did.
    chkGSpoint->setChecked(false);
    chkGStipPoint->setChecked(false);
    chkGStype->setChecked(false);
    // The tab captions must be read before LoadQuestion builds the tabs from them.
    SecondNameForVkladki();
    RecountQuestion();
    // With m_loading set, the 0 does not run onPointChanged. LoadCommonPoint later puts in the
    // real value.
    m_loading = true;
    txtPoint->setText(QStringLiteral("0"));
    m_loading = false;
    RefreshSums();
    const QString author =
        m_test.document().documentElement().child(u"options").child(u"author").text();
    // An author made only of spaces counts as missing and is replaced by the standard text.
    lblAuthor->setText(author.trimmed().isEmpty() ? GetLangString(106) : author);
    SetBackColour();
}

void frmmain::RefreshSums() {
    // The sums are computed afresh from the whole document, so this is called after each store of
    // points or tip cost.
    const qd::editor::PointSums sums = qd::editor::pointSums(m_test.document());
    lblCountPoint->setText(qd::editor::writeCurrency(sums.points));
    lblCountTipPoint->setText(qd::editor::tipSumText(sums));
}

// Index must already be the current question of m_test, since the type and the answer count are
// taken from there. Edits must be stored beforehand, because the change flags are cleared here.
void frmmain::LoadQuestion(int Index) {
    if (Index < 1 || Index > cf::GetQuestionCount())
        return;
    for (QWidget *w : {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(Frame2),
                       static_cast<QWidget *>(Frame5), static_cast<QWidget *>(Frame7),
                       static_cast<QWidget *>(tbs2)})
        w->setEnabled(true);
    m_loading = true;
    {
        // The blocker keeps the removal of tabs from firing onTbs1Changed, which would try to
        // store and load answers halfway through. One tab always remains for the first answer.
        const QSignalBlocker block(tbs1);
        while (tbs1->count() > 1)
            tbs1->removeTab(tbs1->count() - 1);
        if (tbs1->count() == 0)
            tbs1->addTab(QString());
    }
    rtbQ->setTextRTF(cf::GetQuestionText(Index));
    rtbQ->IsChange = false;
    // The editors still hold the question shown before; the callers stored it already.
    m_shownAnswer = 0;
    clearAnswerEditorsChanged();
    txtPoint->setModified(false);
    txtTipPoint->setModified(false);
    // From here on a commit writes to the new question. The tip and theory numbers go to 0 so that
    // the boxes, which still hold the earlier question's texts, are not stored under this one.
    m_shownQuestion = Index;
    m_tipShown = 0;
    m_instrShown = 0;

    const int type = GetTypeQuest(m_test.currentQuestion());
    const bool text = type == cf::QuestText, match = type == cf::QuestMatch;
    // One of three answer editors is visible: the plain line for text questions, the pair of boxes
    // for matching, rtbA for the rest.
    rtbA->setVisible(!text && !match);
    rtbCompl1->setVisible(match);
    rtbCompl2->setVisible(match);
    txtInsertAnswer->setVisible(text);
    txtInsertAnswer->setEnabled(text);
    chkIsRight->setEnabled(type != cf::QuestText && type != cf::QuestMatch &&
                           type != cf::QuestOrder);

    const int answers = m_test.answerCount(m_test.currentQuestion());
    const qd::xml::NodeList answerNodes = m_test.question(Index).children(u"answer");
    {
        const QSignalBlocker block(tbs1);
        tbs1->setCurrentIndex(0);
        tbs1->setTabText(0, mdlLanguage::GetLangStringFormat(116, "|1", 1));
        for (int m = 2; m <= answers; ++m)
            tbs1->addTab(mdlLanguage::GetLangStringFormat(116, "|1", m));
        // The first tab exists even for a question without answers. The loop then runs once with a
        // null node, which gives the tab the wrong-answer picture.
        for (int m = 1; m <= std::max(1, answers); ++m) {
            const Node answer = m <= answerNodes.size() ? answerNodes.at(m - 1) : Node();
            setAnswerTabImage(m, !answer.isNull() &&
                                     answer.child(u"is_right").text().trimmed() != u"0");
        }
    }
    m_loading = false;
    // The commit inside this call finds nothing to store, because the flags were cleared and
    // m_shownAnswer is 0.
    selectAnswerTab(1);
    LoadCommonPoint();
    ReloadVkladki(Index, 0);
    PreparePreview();
}

// M counts from 1, tab indexes from 0. A number without a tab is ignored and leaves the shown
// answer as it is.
void frmmain::selectAnswerTab(int M) {
    if (M < 1 || M > tbs1->count())
        return;
    // The answer shown so far is stored before another one is loaded.
    commitEditors();
    tbs1->blockSignals(true);
    tbs1->setCurrentIndex(M - 1);
    tbs1->blockSignals(false);
    m_loading = true;
    const QString text = cf::GetAnswer(m_test.currentQuestion(), M);
    // The node can be null when the question has no answers yet; right is then false.
    Node answer = answerNode(m_test.currentQuestion(), M);
    const bool right = !answer.isNull() && qd::readDecimal(answer.child(u"is_right").text()) != 0;
    const int type = GetTypeQuest(m_test.currentQuestion());
    QWidget *focus = rtbA->rtb1;
    if (type == cf::QuestText) {
        txtInsertAnswer->setText(text);
        txtInsertAnswer->setModified(false);
        focus = txtInsertAnswer;
    } else if (type == cf::QuestMatch) {
        rtbCompl1->setTextRTF(text);
        rtbCompl2->setTextRTF(answer.child(u"text2").text());
        focus = rtbCompl1->rtb1;
    } else {
        rtbA->setTextRTF(text);
    }
    // setChecked does not emit clicked, so loading the tick does not run onIsRightReleased.
    chkIsRight->setChecked(right);
    m_test.setCurrentAnswer(M);
    m_shownAnswer = M;
    m_loading = false;
    // Focus is moved only if the answer frame is visible, so that loading in the background does
    // not take it from another control.
    if (isVisible() && Frame1->isVisible())
        focus->setFocus();
}

void frmmain::onTbs1Changed() {
    if (m_loading)
        return;
    // The signal comes when the bar has already moved. With answer 2 shown and tab 4 clicked,
    // selected is 4, the bar is put back to index 1, answer 2 is stored, and selectAnswerTab(4)
    // moves the bar to index 3.
    const int selected = tbs1->currentIndex() + 1;
    // The answer shown so far is stored before another one is loaded.
    tbs1->blockSignals(true);
    tbs1->setCurrentIndex(m_shownAnswer - 1);
    tbs1->blockSignals(false);
    commitEditors();
    selectAnswerTab(selected);
}

QString frmmain::answerEditorsText() const {
    // The type comes from the shown question, not the current one, because the editors may still
    // hold the former when the selection has moved on.
    const int type = GetTypeQuest(m_shownQuestion);
    if (type == cf::QuestText)
        return txtInsertAnswer->text();
    if (type == cf::QuestMatch)
        return rtbCompl1->textRTF();
    return rtbA->textRTF();
}

bool frmmain::answerEditorsChanged() const {
    const int type = GetTypeQuest(m_shownQuestion);
    if (type == cf::QuestText)
        return txtInsertAnswer->isModified();
    // A matching answer has two sides that are stored together, so a change to either one counts.
    if (type == cf::QuestMatch)
        return rtbCompl1->IsChange || rtbCompl2->IsChange;
    return rtbA->IsChange;
}

void frmmain::clearAnswerEditorsChanged() {
    txtInsertAnswer->setModified(false);
    rtbCompl1->IsChange = false;
    rtbCompl2->IsChange = false;
    rtbA->IsChange = false;
}

// Stores what the editors hold under the numbers they were loaded for. It may be called at any
// time: each part is written only if its change flag is set and the flag is cleared afterwards, so
// a second call finds nothing. It does nothing during loading or when the shown question number is
// beyond the present count.
void frmmain::commitEditors() {
    if (!TestIsOpen || m_loading || m_shownQuestion < 1 || m_shownQuestion > cf::GetQuestionCount())
        return;
    const OwnChange own(this);
    const int q = m_shownQuestion;
    bool stored = false;
    if (rtbQ->IsChange) {
        SetQuestion(q);
        rtbQ->IsChange = false;
        stored = true;
    }
    // 0 means the answer editors belong to no answer, as after a removal or at the start of
    // LoadQuestion.
    if (m_shownAnswer >= 1) {
        if (answerEditorsChanged()) {
            SaveAnswers(q, m_shownAnswer);
            clearAnswerEditorsChanged();
            stored = true;
        }
        // The right-answer box stores itself when it is clicked.
    }
    // Only what the author typed is stored: values changed elsewhere (the batch panel) stay.
    if (txtPoint->isModified()) {
        // The checked text goes back into the box first because SetCommonPoint reads it from
        // there. QLineEdit::setText also clears the modified flag, so the points are not stored
        // twice.
        const QString points = qd::editor::validatedPointsText(txtPoint->text());
        m_loading = true;
        txtPoint->setText(points);
        m_loading = false;
        SetCommonPoint(q);
        RefreshSums();
    }
    // The tip boxes are only trusted if they were loaded for this question. Without the test, an
    // earlier question's tip could be written here.
    if (m_tipShown == q) {
        if (rtbTip->IsChange) {
            SaveTip();
            rtbTip->IsChange = false;
        }
        if (txtTipPoint->isModified()) {
            // setTipCost returns the cost to show, and putting it in the box also resets the
            // modified flag.
            const QString cost = m_test.setTipCost(q, txtTipPoint->text());
            m_loading = true;
            txtTipPoint->setText(cost);
            m_loading = false;
            RefreshSums();
        }
    }
    if (m_instrShown == q && rtbInstr->IsChange) {
        SaveInstruction(q);
        rtbInstr->IsChange = false;
    }
    if (stored)
        PreparePreview();
}

void frmmain::SaveQuestion(int Index) {
    if (!rtbQ->IsChange || Index != m_shownQuestion)
        return;
    SetQuestion(Index);
    PreparePreview();
}

void frmmain::SetQuestion(int Index) {
    const OwnChange own(this);
    m_test.setQuestionText(Index, rtbQ->textRTF());
}

void frmmain::RecountQuestion() {
    // Clearing the list changes its selection. While m_selecting is set, the handler does not pass
    // that on to lvwQ_Click.
    m_selecting = true;
    lvwQ->setUpdatesEnabled(false);
    lvwQ->clear();
    QList<QTreeWidgetItem *> items;
    int n = 0;
    for (Node child : m_test.document().documentElement().child(u"questions").childNodes()) {
        // Only elements are counted, so white space or comments in the XML do not shift the
        // question numbers.
        if (!child.isElement())
            continue;
        ++n;
        auto *item = new QTreeWidgetItem;
        item->setText(0, QString::number(n));
        item->setIcon(0, qd::editor::typeIcon(qd::editor::questionType(child)));
        item->setData(0, Qt::UserRole, QStringLiteral("q-%1").arg(n));
        // ReloadVkladki reads these plus signs rather than the document to decide which tabs
        // exist. After a tip or theory is added or removed, the list must be updated before the
        // tabs.
        if (!child.child(u"tip").isNull())
            item->setText(1, QStringLiteral("+"));
        if (!child.child(u"instruction").isNull())
            item->setText(2, QStringLiteral("+"));
        items << item;
    }
    lvwQ->addTopLevelItems(items);
    lvwQ->setUpdatesEnabled(true);
    m_selecting = false;
}

int frmmain::GetTypeQuest(int Index) const {
    return qd::editor::questionType(questNode(Index));
}

QString frmmain::GetInstruction(int Index) const {
    return childText(Index, u"instruction");
}
QString frmmain::GetTipQ(int Index) const {
    return childText(Index, u"tip");
}
QString frmmain::GetTipPoint(int Index) const {
    return childText(Index, u"tip_point");
}

// Fills the tip boxes and records in m_tipShown whose tip they hold, which permits SaveTip and
// commitEditors to store it. Unsaved text in the boxes is overwritten, so commit first.
void frmmain::GetSelectedTip(int Index) {
    m_loading = true;
    rtbTip->setTextRTF(GetTipQ(Index));
    txtTipPoint->setText(GetTipPoint(Index));
    rtbTip->IsChange = false;
    m_loading = false;
    m_tipShown = Index;
    Frame2->hide();
    Frame1->hide();
    Frame5->hide();
    Frame7->show();
    // Called directly because the textChanged handler was held off by m_loading while the cost was
    // filled in.
    onTipPointChanged();
}

void frmmain::GetSelectedInstr(int Index) {
    m_loading = true;
    rtbInstr->setTextRTF(GetInstruction(Index));
    rtbInstr->IsChange = false;
    m_loading = false;
    m_instrShown = Index;
    Frame2->hide();
    Frame1->hide();
    Frame7->hide();
    Frame5->show();
}

void frmmain::SaveInstruction(int Index) {
    // Validate may arrive after the selection has moved; comparing the numbers keeps the text from
    // being stored under another question.
    if (!rtbInstr->IsChange || Index != m_instrShown)
        return;
    const OwnChange own(this);
    m_test.setInstruction(Index, rtbInstr->textRTF());
}

void frmmain::SaveTip() {
    if (!rtbTip->IsChange || m_tipShown != m_test.currentQuestion())
        return;
    const OwnChange own(this);
    // The tip is stored together with the cost now in the box, even if only the text was changed.
    m_test.setTip(m_test.currentQuestion(), rtbTip->textRTF(), txtTipPoint->text());
}

// Returns the question number from 1, or 0 when there is no single question to name: several rows
// selected, or none selected and no current row. With nothing selected, the current row is used.
int frmmain::GetSelectedQuest() const {
    const QList<QTreeWidgetItem *> selected = lvwQ->selectedItems();
    if (selected.size() >= 2)
        return 0;
    if (selected.isEmpty())
        return lvwQ->currentItem() ? lvwQ->indexOfTopLevelItem(lvwQ->currentItem()) + 1 : 0;
    return lvwQ->indexOfTopLevelItem(selected.first()) + 1;
}

// Sel asks for a tab: 0 question, 1 tip, 2 theory. If that tab does not exist for this question,
// the question tab is chosen.
void frmmain::ReloadVkladki(int Index, int Sel) {
    tbs2->blockSignals(true);
    while (tbs2->count() > 0)
        tbs2->removeTab(0);
    int i = tbs2->addTab(qd::editor::icon(Picture::TabQuestion), GetLangString(125));
    tbs2->setTabData(i, QStringLiteral("q"));
    int select = 0;
    const QTreeWidgetItem *item = lvwQ->topLevelItem(Index - 1);
    if (item && item->text(1) == u"+") {
        i = tbs2->addTab(qd::editor::icon(Picture::TabTip), TipTabCaption.trimmed());
        tbs2->setTabData(i, QStringLiteral("t"));
        if (Sel == 1)
            select = i;
    }
    if (item && item->text(2) == u"+") {
        i = tbs2->addTab(qd::editor::icon(Picture::TabTheory), TheoryTabCaption.trimmed());
        // Tabs are told apart by this key, since positions vary: theory is at index 1 in a
        // question without a tip and at index 2 in one with it.
        tbs2->setTabData(i, QStringLiteral("i"));
        if (Sel == 2)
            select = i;
    }
    tbs2->setCurrentIndex(select);
    tbs2->blockSignals(false);
    // Signals were blocked, so onTbs2Changed did not run and the frames must be switched here.
    // They are left alone while frmSelect is visible.
    if (!frmSelect->isVisible())
        showFramesForTab();
}

void frmmain::onTbs2Changed() {
    // Must come first: showing the tip or theory tab reloads its box from the model, and text not
    // yet stored would be lost.
    commitEditors();
    showFramesForTab();
}

void frmmain::showFramesForTab() {
    Frame1->hide();
    Frame2->hide();
    Frame7->hide();
    Frame5->hide();
    const QString key = tbs2->tabData(tbs2->currentIndex()).toString();
    if (key == u"t") {
        Frame7->show();
        GetSelectedTip(m_test.currentQuestion());
    } else if (key == u"i") {
        Frame5->show();
        GetSelectedInstr(m_test.currentQuestion());
    } else {
        Frame2->show();
        Frame1->show();
    }
}

void frmmain::SecondNameForVkladki() {
    Node options = m_test.document().documentElement().child(u"options");
    const QString tip = options.child(u"rename_tip").text();
    const QString theory = options.child(u"rename_teory").text();
    // The test can rename both tabs in its options; an empty or absent name falls back to the
    // language text.
    TipTabCaption = tip.isEmpty() ? GetLangString(544) : tip;
    TheoryTabCaption = theory.isEmpty() ? GetLangString(537) : theory;
}

void frmmain::FillEmptyAnswer(int Index) {
    const OwnChange own(this);
    const QString line = m_test.fillEmptyAnswer(Index);
    if (!line.isEmpty())
        AddLogString(line, 0);
}

// --- Answers ---

void frmmain::setAnswerTabImage(int M, bool right) {
    if (M < 1 || M > tbs1->count())
        return;
    // The state is kept as tab data beside the icon, because answerTabRight needs it when pictures
    // are shifted between tabs.
    tbs1->setTabData(M - 1, right);
    tbs1->setTabIcon(M - 1, qd::editor::icon(right ? Picture::AnswerRight : Picture::AnswerWrong));
}

bool frmmain::answerTabRight(int M) const {
    return tbs1->tabData(M - 1).toBool();
}

void frmmain::SaveAnswers(int QIndex, int AIndex) {
    const OwnChange own(this);
    // The editor to read is chosen by the type of QIndex, so the editors must have been loaded for
    // that question. Change flags are not cleared here.
    const int type = GetTypeQuest(QIndex);
    if (type == cf::QuestText)
        m_test.storeAnswer(QIndex, AIndex, txtInsertAnswer->text());
    else if (type == cf::QuestMatch)
        m_test.storeAnswer(QIndex, AIndex, rtbCompl1->textRTF(), rtbCompl2->textRTF());
    else
        m_test.storeAnswer(QIndex, AIndex, rtbA->textRTF());
}

// Stores the tick of the right-answer box, not a number of points.
void frmmain::SavePoint(int QIndex, int AIndex) {
    const OwnChange own(this);
    m_test.setAnswerRight(QIndex, AIndex, chkIsRight->isChecked());
}

// Returns true when the tick must be taken back. With answer 1 right and answer 3 ticked in a
// question that allows a single right one, No returns true and the caller unticks; Yes makes 3 the
// only right answer, redraws the tab pictures and returns false.
bool frmmain::VerifyGoodAnswer(int AIndex, int Value) {
    const int q = m_test.currentQuestion();
    if (Value != 1 || !m_test.tickNeedsSingleRightChoice(q, AIndex))
        return false;
    // One question for all the other right answers: Yes makes this one the right answer.
    const qd::MsgResult answer = qd::msgBoxText(
        GetLangString(215) + QStringLiteral("\r\n") + GetLangString(216), qd::MsgIcon::Question,
        qd::MsgButtons::YesNo, GetLangString(217), this, 215, 217);
    if (answer != qd::MsgResult::Yes)
        return true;
    const OwnChange own(this);
    m_test.makeOnlyRightAnswer(q, AIndex);
    const QSignalBlocker block(tbs1);
    for (int m = 1; m <= m_test.answerCount(q); ++m)
        setAnswerTabImage(m, m == AIndex);
    return false;
}

void frmmain::onIsRightReleased() {
    if (m_loading)
        return;
    if (VerifyGoodAnswer(m_test.currentAnswer(), chkIsRight->isChecked() ? 1 : 0)) {
        // This does not emit clicked, so the handler is not entered again.
        chkIsRight->setChecked(false);
        return;
    }
    setAnswerTabImage(m_test.currentAnswer(), chkIsRight->isChecked());
    SavePoint(m_test.currentQuestion(), m_test.currentAnswer());
}

void frmmain::addAnswer() {
    // Edits are stored before the insertion, because it shifts the numbers of the answers behind
    // the new one.
    commitEditors();
    const int q = m_test.currentQuestion();
    const int type = GetTypeQuest(q);
    const int tabs = tbs1->count();
    if (tabs >= qd::editor::maxAnswers(type))
        return;
    const int s = tbs1->currentIndex() + 1;
    const OwnChange own(this);
    // The new answer goes after the one shown (after the last when the last tab is shown).
    if (m_test.insertAnswer(q, s == tabs ? 0 : s + 1) == 0)
        return;
    const bool right = type >= cf::QuestText && type <= cf::QuestOrder;

    m_loading = true;
    {
        const QSignalBlocker block(tbs1);
        // Pictures move right by one from the end, so none is overwritten before it is copied.
        // With 4 tabs and the second shown, tab 5 takes the picture of 4, tab 4 that of 3, and tab
        // 3 gets the new answer's.
        const bool lastImage = answerTabRight(tabs);
        tbs1->addTab(mdlLanguage::GetLangStringFormat(116, "|1", tabs + 1));
        setAnswerTabImage(tabs + 1, lastImage);
        for (int m = tabs; m >= s + 2; --m)
            setAnswerTabImage(m, answerTabRight(m - 1));
        setAnswerTabImage(s + 1, right);
    }
    m_loading = false;
    selectAnswerTab(s + 1);
    PreparePreview();
}

void frmmain::removeAnswer() {
    commitEditors();
    const int tabs = tbs1->count();
    const int s = tbs1->currentIndex() + 1;
    const OwnChange own(this);
    const qd::editor::RemoveAnswerOutcome out = m_test.removeAnswer(m_test.currentQuestion(), s);
    // A refusal leaves the tabs untouched and only shows the reason in the status line.
    if (out.refused) {
        SetStatus(out.status);
        return;
    }
    m_loading = true;
    {
        const QSignalBlocker block(tbs1);
        // Pictures move left by one and the last tab is dropped, since the captions are only
        // running numbers. Removing answer 2 of 4 copies 3 to 2 and 4 to 3, then removes the
        // fourth tab.
        for (int m = s + 1; m <= tabs; ++m)
            setAnswerTabImage(m - 1, answerTabRight(m));
        tbs1->removeTab(tabs - 1);
    }
    m_loading = false;
    m_shownAnswer = 0; // the editors hold the removed answer: nothing of it is stored
    // Stays at the same position, which now holds the following answer. After removing the last of
    // 4, min(4, 3) selects the third.
    selectAnswerTab(std::min(s, tabs - 1));
    SetStatus(out.status);
    PreparePreview();
}

// --- Points ---

void frmmain::LoadCommonPoint() {
    txtPoint->setText(childText(m_test.currentQuestion(), u"point"));
    // textChanged fires only if the text differs. InitControl has put 0 in the box with m_loading
    // set, so for a question worth 0 this call is what updates the warning.
    onPointChanged();
}

void frmmain::SetCommonPoint(int Index) {
    const OwnChange own(this);
    m_test.setPoints(Index, txtPoint->text());
}

void frmmain::onPointChanged() {
    bool changed = false;
    const QString text = qd::editor::clampPointsText(txtPoint->text(), &changed);
    if (changed) {
        // The former value is restored rather than false, so a call made during loading does not
        // end the loading state early.
        const bool loading = m_loading;
        m_loading = true;
        txtPoint->setText(text);
        m_loading = loading;
        // A correction of what the author typed is still the author's change.
        txtPoint->setModified(!loading);
    }
    // What is stored has one decimal: 0,04 is kept as 0 and warned about now.
    lblPoint->setVisible(
        qd::editor::roundToOneDecimal(qd::editor::readCurrency(text).value_or(0)) == 0);
}

void frmmain::onTipPointChanged() {
    bool changed = false;
    const QString text = qd::editor::clampPointsText(txtTipPoint->text(), &changed);
    if (changed) {
        const bool loading = m_loading;
        m_loading = true;
        txtTipPoint->setText(text);
        m_loading = loading;
        // A correction of what the author typed is still the author's change.
        txtTipPoint->setModified(!loading);
    }
    // Text that cannot be read as a number counts as 0, as a free tip.
    const qd::editor::Currency cost = qd::editor::readCurrency(text).value_or(0);
    const QString highlight = QStringLiteral("color: rgb(0, 0, 255);");
    const QString normal = QStringLiteral("color: rgb(64, 64, 64);");
    Label10->setStyleSheet(cost == 0 ? highlight : normal);
    Label14->setStyleSheet(cost == 0 ? normal : highlight);
    // Shown when the tip costs more than the question is worth: cost 3 with 2 points shows it,
    // equal values do not.
    Label13->setVisible(cost > qd::editor::readCurrency(txtPoint->text()).value_or(0));
}

// --- Preview and colours ---

void frmmain::PreparePreview() {
    // A tick in chkAutoPreview turns the preview off, not on.
    if (chkAutoPreview->isChecked() || !TestIsOpen)
        return;
    Node options = m_test.document().documentElement().child(u"options");
    qd::QuestionPage page;
    page.pageTemplate = opt::value(options, u"template_common");
    page.answerTemplate = opt::value(options, u"template_answer");
    // The page is built from the model, so edits appear only once they have been stored; callers
    // commit or save first.
    page.question = cf::GetQuestionText(m_test.currentQuestion());
    for (Node answer : m_test.question(m_test.currentQuestion()).children(u"answer"))
        page.answers << answer.child(u"text").text();
    rtbView->setUpdatesEnabled(false);
    qd::buildQuestionPage(*rtbView->document(), page);
    SetZoom(70);
    rtbView->setUpdatesEnabled(true);
    rtbView->scrollToTop();
}

void frmmain::SetZoom(int Percent) {
    // A percentage for which zoomFor returns nothing leaves the zoom as it was.
    if (const auto zoom = qd::editor::zoomFor(Percent))
        rtbView->setZoom(zoom->first, zoom->second);
}

void frmmain::SetBackColour() {
    Node colour = m_test.document().documentElement().child(u"options").child(u"back_colour");
    if (colour.isNull())
        return;
    bool ok = false;
    // Read as 64 bits and then narrowed, because OLE colours can use the top bit. 0x80000005 may
    // be written as 2147483653, which does not fit a signed 32-bit number; the narrowing turns it
    // into -2147483643 with the same bits.
    const qint64 value = colour.text().trimmed().toLongLong(&ok);
    if (!ok)
        return;
    const QColor c = qd::rtf::colorFromOle(qint32(value));
    rtbView->setBackColor(c);
    for (RichFormatBox *box : {rtbA, rtbQ, rtbTip, rtbInstr, rtbCompl1, rtbCompl2})
        box->setBackColor(c);
}

void frmmain::connectEditors() {
    // Run this once, after the controls exist: a second run would connect each handler again and
    // they would all fire twice.
    connect(tbs1, &qd::editor::AnswerTabBar::currentChanged, this, &frmmain::onTbs1Changed);
    connect(tbs2, &QTabBar::currentChanged, this, &frmmain::onTbs2Changed);
    connect(rtbQ, &RichFormatBox::Validate, this,
            [this] { SaveQuestion(m_test.currentQuestion()); });
    connect(rtbA, &RichFormatBox::Validate, this, [this] {
        // The store goes to the shown answer, and only if there is one and it was changed.
        if (m_shownAnswer >= 1 && rtbA->IsChange) {
            SaveAnswers(m_shownQuestion, m_shownAnswer);
            PreparePreview();
        }
    });
    for (RichFormatBox *side : {rtbCompl1, rtbCompl2})
        connect(side, &RichFormatBox::Validate, this, [this] {
            if (m_shownAnswer >= 1 && (rtbCompl1->IsChange || rtbCompl2->IsChange))
                SaveAnswers(m_shownQuestion, m_shownAnswer);
        });
    connect(txtInsertAnswer, &QLineEdit::editingFinished, this, [this] {
        if (m_shownAnswer >= 1 && txtInsertAnswer->isModified()) {
            SaveAnswers(m_shownQuestion, m_shownAnswer);
            PreparePreview();
        }
    });
    connect(rtbTip, &RichFormatBox::Validate, this, &frmmain::SaveTip);
    connect(rtbInstr, &RichFormatBox::Validate, this,
            [this] { SaveInstruction(m_test.currentQuestion()); });
    // Batch formatting rewrites texts of the whole test: what every editor holds is stored
    // first, and afterwards every editor shows the rewritten text, so none writes old text back.
    for (RichFormatBox *box : {rtbQ, rtbA, rtbCompl1, rtbCompl2, rtbTip, rtbInstr}) {
        connect(box, &RichFormatBox::AppendFormatRequested, this, &frmmain::commitEditors);
        connect(box, &RichFormatBox::AppendFormat, this, [this] {
            if (m_test.currentQuestion() < 1 || m_test.currentQuestion() > cf::GetQuestionCount())
                return;
            // The tab and answer are remembered because LoadQuestion returns to the question tab
            // and the first answer.
            const QString tab = tbs2->tabData(tbs2->currentIndex()).toString();
            const int answer = m_test.currentAnswer();
            // With 0 here commitEditors returns at once, so old text cannot be written over the
            // reformatted one before LoadQuestion sets the number again.
            m_shownQuestion = 0;
            LoadQuestion(m_test.currentQuestion());
            if (answer > 1)
                selectAnswerTab(answer);
            // The tabs are built a second time only to go back to the remembered one: "t" becomes
            // 1, "i" becomes 2, anything else 0.
            ReloadVkladki(m_test.currentQuestion(), tab == u"t" ? 1 : tab == u"i" ? 2 : 0);
        });
    }
    connect(chkIsRight, &QCheckBox::clicked, this, &frmmain::onIsRightReleased);
    connect(cmdAddQuest, &QPushButton::clicked, this, &frmmain::addAnswer);
    connect(cmdRemQuest, &QPushButton::clicked, this, &frmmain::removeAnswer);
    connect(txtPoint, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            onPointChanged();
    });
    connect(txtPoint, &QLineEdit::editingFinished, this, [this] {
        if (m_loading || m_shownQuestion < 1)
            return;
        m_loading = true;
        // Writing the text back also clears the modified flag, so a commitEditors that follows
        // does not store the points again.
        txtPoint->setText(qd::editor::validatedPointsText(txtPoint->text()));
        m_loading = false;
        SetCommonPoint(m_shownQuestion);
        RefreshSums();
    });
    connect(txtTipPoint, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            onTipPointChanged();
    });
    connect(txtTipPoint, &QLineEdit::editingFinished, this, [this] {
        // The cost belongs to m_tipShown; once another question is current, the box is out of date
        // and is not stored.
        if (m_loading || m_tipShown != m_test.currentQuestion())
            return;
        const OwnChange own(this);
        const QString cost = m_test.setTipCost(m_tipShown, txtTipPoint->text());
        m_loading = true;
        // If setTipCost returns an empty text, the box shows the checked form of what was typed
        // instead of going blank.
        txtTipPoint->setText(cost.isEmpty() ? qd::editor::validatedPointsText(txtTipPoint->text())
                                            : cost);
        m_loading = false;
        RefreshSums();
    });
    connect(chkAutoPreview, &QCheckBox::clicked, this, [this](bool ticked) {
        if (ticked) {
            // The notice takes the place of the page, and PreparePreview returns early while the
            // box is ticked, so it stays until the tick is removed.
            rtbView->setTextRTF(mdlLanguage::GetLangStringLong(60));
            rtbView->setEnabled(false);
        } else {
            rtbView->setEnabled(true);
            PreparePreview();
        }
    });
    connect(chkBackColour, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!ticked) {
            SetBackColour();
            return;
        }
        // 0x80000005 is the OLE code for the system window colour. Unticking goes back to the
        // colour stored in the test.
        const QColor window = qd::rtf::colorFromOle(qint32(0x80000005u));
        rtbView->setBackColor(window);
        for (RichFormatBox *box : {rtbA, rtbQ, rtbTip, rtbInstr})
            box->setBackColor(window);
    });
    connect(lvwQ, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_selecting)
            lvwQ_Click();
    });
    connect(txtPointForSelect, &QLineEdit::textChanged, this, &frmmain::onBatchPointChanged);
    connect(txtPointTipFS, &QLineEdit::textChanged, this, &frmmain::onBatchTipChanged);
    // activated fires only for a choice made by the user, so the reset to the first entry in
    // InitControl does not start it.
    connect(cmbListTypeQ, &QComboBox::activated, this, &frmmain::onListTypeClicked);
    connect(cmdApllyFormating, &QPushButton::clicked, this, &frmmain::cmdApllyFormating_Click);
}

} // namespace editor
