// The run's clock: seconds per question, the elapsed time of the run, the two-minute and
// time-over warnings and the limit. Elapsed time comes from a monotonic clock, so changing the
// system clock neither ends a test nor extends it.
#include "client/taking/frmTest.h"

#include "client/taking/kiosk.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/run_flow.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"

#include <QLabel>
#include <QTimer>

using mdlLanguage::GetLangString;

namespace client {

using namespace mdlCommonFunction;

qint64 frmTest::elapsedSeconds() const {
    if (m_elapsedSource)
        return m_elapsedSource();
    return m_runClock ? m_runClock->elapsed() / 1000 : 0;
}

void frmTest::TimerProc() {
    ++g_TimeIQ;
    const int typeLimit = qd::wholeNumber(GetOptionText(QStringLiteral("type_limit")));
    const qd::ClockTick tick =
        qd::clockTick(elapsedSeconds(), TimeLimit, typeLimit, tmrBlink->isActive());
    stb1Panels[2]->setText(tick.elapsed);
    if (tick.twoMinutes && !tmrBl2min->isActive() && !tmrBlink->isActive())
        tmrBl2min->start();
    if (tick.limit == qd::LimitAction::Soft) {
        tmrBl2min->stop();
        tmrBlink->start();
        lblBlink->setText(GetLangString(1113));
    } else if (tick.limit == qd::LimitAction::Hard) {
        m_clock->stop();
        // A box of the window is open: the run ends as soon as it closes.
        if (boxOpen())
            g_TimeOver = true;
        else
            QTimer::singleShot(0, this, &frmTest::EmergencyExit);
    }
    if (g_FullScreen && m_clock->isActive())
        qd::ForceForeground(this);
    emit clockTick();
}

void frmTest::tmrBl2min_Timer() {
    lblBlink->setText(GetLangString(1124));
    lblBlink->setVisible(lblBlink->isHidden());
}

void frmTest::tmrBlink_Timer() {
    tmrBl2min->stop();
    lblBlink->setText(GetLangString(1113));
    lblBlink->setVisible(lblBlink->isHidden());
}

bool frmTest::runBox(const QString &title, const std::function<void()> &show) {
    MsgTitle = title;
    ++m_boxesOpen;
    show();
    --m_boxesOpen;
    if (g_TimeOver && m_boxesOpen == 0) {
        EmergencyExit();
        return true;
    }
    return g_TimeOver;
}

void frmTest::EmergencyExit() {
    if (m_finishing)
        return;
    emit emergencyExitRequested();
    qd::msgBox(1122, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 1123, this);
    FinishTest(false);
}

} // namespace client
