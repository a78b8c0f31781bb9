// The progress strip of the test window: one cell per asked question, filled when answered.
#include "client/taking/frmTest.h"

#include "client/taking/answer_record.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"

#include <QApplication>
#include <QTimer>

namespace client {

using namespace mdlCommonFunction;

void frmTest::ResizeProgress() {
    const int n = static_cast<int>(g_QuestOrder.size());
    const bool review = g_Mode == ModeReview;
    std::vector<bool> filled(n, false);
    int painted = 0;
    const qd::xml::NodeList records = qd::questRecords(g_oResult);
    for (int i = 1; i <= n; ++i) {
        // In review a cell is green only for a right answer.
        const bool on = IsAnsweredAt(i, records) && (!review || IsGoodAnswer(i, records));
        filled[i - 1] = on;
        painted += on ? 1 : 0;
    }
    const int percent = qd::progressPercent(painted, n);
    // The run's caption counts questions ("answered |1 questions"), the review's is a percentage.
    const QString caption = review ? mdlLanguage::GetLangStringFormat(1272, "|1", percent)
                                   : mdlLanguage::GetLangStringFormat(1271, "|1", painted);
    pctPr->setCells(std::move(filled), g_CurIndex, caption);
    if (review || m_finishing || LastPercent == 100)
        return;
    if (percent < 100) {
        LastPercent = percent;
    } else if (!m_offerPending) {
        // The offer opens after the event that caused it (never inside a paint, a resize or a
        // focus change).
        m_offerPending = true;
        QTimer::singleShot(0, this, &frmTest::offerFinish);
    }
}

void frmTest::offerFinish() {
    // Asked once the event that completed the answers has returned; the answers may have
    // changed since.
    // One question at a time: while the learner is asked whether to finish, no offer is made.
    if (g_Mode == ModeReview || m_finishing || m_askingFinish || LastPercent == 100) {
        m_offerPending = false;
        return;
    }
    // A press still held may become a click on Finish (the press took the focus from the text
    // box and so completed the answers): the offer waits for the click to be handled.
    if (QApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(50, this, &frmTest::offerFinish);
        return;
    }
    int painted = 0;
    const int n = static_cast<int>(g_QuestOrder.size());
    const qd::xml::NodeList records = qd::questRecords(g_oResult);
    for (int i = 1; i <= n; ++i)
        painted += IsAnsweredAt(i, records) ? 1 : 0;
    if (qd::progressPercent(painted, n) != 100) {
        m_offerPending = false;
        return;
    }
    const QString title = mdlLanguage::GetLangString(1129);
    const QString text = mdlLanguage::GetLangString(1273) + QStringLiteral("\r\n\r\n") +
                         mdlLanguage::GetLangString(1274) + QStringLiteral("\r\n") +
                         mdlLanguage::GetLangString(1275);
    qd::MsgResult answer = qd::MsgResult::No;
    const bool timeOver = runBox(title, [&] {
        answer = qd::msgBoxText(text, qd::MsgIcon::Question, qd::MsgButtons::YesNo, title, this,
                                1273, 1129);
    });
    m_offerPending = false;
    if (timeOver)
        return;
    LastPercent = 100;
    if (answer == qd::MsgResult::Yes)
        FinishTest(false);
}

} // namespace client
