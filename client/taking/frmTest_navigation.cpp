// Moving through the asked questions: the four buttons and the progress strip, under the test's
// navigation limits; in review the unanswered searches stop at wrongly answered questions.
#include "client/taking/frmTest.h"

#include "client/taking/answer_record.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "client/taking/run_flow.h"
#include "common/answer_rule.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolTip>

namespace client {

using namespace mdlCommonFunction;

bool frmTest::IsAnsweredAt(int N) const {
    if (N < 1 || N > static_cast<int>(g_QuestOrder.size()))
        return false;
    return qd::isAnswered(GetTypeQuest(g_QuestOrder[N - 1]),
                          qd::readAnswerRows(qd::questRecord(g_oResult, N)));
}

bool frmTest::IsGoodAnswer(int N) const {
    if (N < 1 || N > static_cast<int>(g_QuestOrder.size()))
        return false;
    return qd::answers::isGoodAnswer(QuestionOfTest(g_QuestOrder[N - 1]),
                                     qd::questRecord(g_oResult, N));
}

bool frmTest::IsAnsweredAt(int N, const qd::xml::NodeList &records) const {
    if (N < 1 || N > static_cast<int>(g_QuestOrder.size()))
        return false;
    return qd::isAnswered(GetTypeQuest(g_QuestOrder[N - 1]),
                          qd::readAnswerRows(qd::recordAt(records, N)));
}

bool frmTest::IsGoodAnswer(int N, const qd::xml::NodeList &records) const {
    if (N < 1 || N > static_cast<int>(g_QuestOrder.size()))
        return false;
    return qd::answers::isGoodAnswer(QuestionOfTest(g_QuestOrder[N - 1]), qd::recordAt(records, N));
}

qd::NavState frmTest::navState() const {
    qd::NavState s;
    s.current = g_CurIndex;
    s.review = g_Mode == ModeReview;
    s.disPrev = g_DisButtPrev;
    s.disNext = g_DisButtNext;
    s.answeredOnScreen = IsAnswered;
    const int n = static_cast<int>(g_QuestOrder.size());
    s.marked.resize(n);
    const qd::xml::NodeList records = qd::questRecords(g_oResult);
    for (int i = 1; i <= n; ++i)
        s.marked[i - 1] = s.review ? IsGoodAnswer(i, records) : IsAnsweredAt(i, records);
    return s;
}

void frmTest::storeQuestionTime() {
    if (g_Mode == ModeReview)
        return;
    qd::questRecord(g_oResult, g_CurIndex).child(u"time_iq").setText(QString::number(g_TimeIQ));
}

void frmTest::goToQuestion(int position) {
    if (position < 1 || position > static_cast<int>(g_QuestOrder.size()))
        return;
    commitPendingAnswer();
    storeQuestionTime();
    g_CurIndex = position;
    LoadQuestion(g_QuestOrder[position - 1]);
}

void frmTest::carryOut(const qd::NavDecision &decision) {
    switch (decision.action) {
    case qd::NavAction::Stay:
        return;
    case qd::NavAction::Move:
        goToQuestion(decision.target);
        return;
    case qd::NavAction::Refuse:
        runBox(QCoreApplication::applicationName(),
               [this] { qd::msgBox(1118, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 0, this); });
        return;
    case qd::NavAction::BadCell:
        stb1Panels[0]->setText(QStringLiteral("Error in Progress - %1").arg(decision.target));
        return;
    }
}

void frmTest::cmdNextQuest_Click() {
    // The typed answer on screen counts for the strict-order test.
    commitPendingAnswer();
    carryOut(qd::decideNext(navState()));
}

void frmTest::cmdPrevQuest_Click() {
    carryOut(qd::decidePrevious(navState()));
}

void frmTest::cmdFirstNoAnswer_Click() {
    commitPendingAnswer();
    carryOut(qd::decideNextUnanswered(navState()));
}

void frmTest::cmdPreviosNoAnswer_Click() {
    commitPendingAnswer();
    carryOut(qd::decidePreviousUnanswered(navState()));
}

void frmTest::pctPr_MouseDown(QPoint pos) {
    commitPendingAnswer();
    carryOut(qd::decideStripClick(navState(), pctPr->cellAt(pos)));
}

void frmTest::pctPr_MouseMove(QPoint pos) {
    const int cell = pctPr->cellAt(pos);
    // The strip's own cells say what is drawn where; nothing is read back from the screen.
    qd::NavState s;
    s.current = g_CurIndex;
    s.review = g_Mode == ModeReview;
    s.marked = pctPr->cells();
    const QString tip = mdlLanguage::GetLangStringFormat(qd::stripTooltipId(s, cell), "|1", cell);
    if (pctPr->toolTip() != tip)
        pctPr->setToolTip(tip);
}

} // namespace client
