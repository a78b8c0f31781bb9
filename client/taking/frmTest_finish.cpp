// Finishing a run: the summary fields, the learner's confirmation, the teardown and the
// hand-over to the result page; in review, the way back to it.
#include "client/taking/frmTest.h"

#include "client/result/result_handover.h"
#include "client/taking/answer_record.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/date_text.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"

#include <QTimer>

using mdlLanguage::GetLangString;

namespace client {

using namespace mdlCommonFunction;

void frmTest::writeSummary(int unanswered) {
    const qd::xml::Node info = g_oResult.selectSingleNode(u"results/result/info");
    info.child(u"q_without_a").setText(QString::number(unanswered));
}

void frmTest::FinishTest(bool Ask) {
    if (g_Mode == ModeReview) {
        hide();
        qd::handOverToResultPage({this, true, true});
        return;
    }
    if (m_finishing)
        return;
    commitPendingAnswer();
    // The seconds of the question on screen count too.
    storeQuestionTime();
    const qd::xml::Node info = g_oResult.selectSingleNode(u"results/result/info");
    info.child(u"endtime").setText(qd::writeDateTime(QDateTime::currentDateTime()));
    const int n = static_cast<int>(g_QuestOrder.size());
    int tips = 0;
    int unanswered = 0;
    const qd::xml::NodeList records = qd::questRecords(g_oResult);
    for (int i = 1; i <= n; ++i) {
        if (qd::recordAt(records, i).child(u"is_used_tip").text() == u"1")
            ++tips;
        if (!IsAnsweredAt(i, records))
            ++unanswered;
    }
    info.child(u"count_tip_used").setText(QString::number(tips));

    if (Ask) {
        const QString title = GetLangString(1129);
        QString text;
        if (unanswered > 0)
            text = mdlLanguage::GetLangStringFormat(1125, "|1", unanswered) +
                   QStringLiteral("\r\n") + GetLangString(1126) + QStringLiteral("\r\n\r\n") +
                   GetLangString(1127) + QStringLiteral("\r\n") + GetLangString(1128);
        else
            text = GetLangString(1130);
        qd::MsgResult answer = qd::MsgResult::No;
        m_askingFinish = true;
        const bool timeOver = runBox(title, [&] {
            answer = qd::msgBoxText(text, qd::MsgIcon::Question, qd::MsgButtons::YesNo, title, this,
                                    unanswered > 0 ? 1125 : 1130, 1129);
        });
        m_askingFinish = false;
        if (timeOver)
            return;
        writeSummary(unanswered);
        if (answer != qd::MsgResult::Yes) {
            // Every question answered and the learner chose to go on: the same question is not
            // put again by the all-answered offer.
            if (unanswered == 0)
                LastPercent = 100;
            return;
        }
    } else {
        writeSummary(unanswered);
    }

    m_finishing = true;
    cancelDrag();
    endRun();
    tmrBl2min->stop();
    tmrBlink->stop();
    hide();
    // A later review shows the items without their buttons.
    g_ComplButtonUD = false;
    g_OrderButtonUD = false;
    const bool keep = GetOptionText(QStringLiteral("show_answer")) == u"1";
    qd::handOverToResultPage({this, false, keep});
}

} // namespace client
