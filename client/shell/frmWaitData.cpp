/*
 * Waits in a dialog for the attempt that the results viewer delivers, and judges it against the
 * open test. Receive takes the first delivery and queues Examine, which loads it into g_oResult,
 * hides the window and ends the dialog with accept or reject. Until a delivery is taken, a timer
 * rejects the dialog when the viewer is gone or the time is up. CheckReceivedResult gives the
 * verdict and shows its box.
 */
#include "client/shell/frmWaitData.h"

#include "client/shell/mdlCommonFunction_startup.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "platform/codepage/codepage.h"
#include "platform/winmsg/winmsg.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <csignal>

using mdlLanguage::GetLangString;

namespace client {

frmWaitData::frmWaitData(qint64 viewerPid, QWidget *parent)
    : QDialog(parent), m_viewerPid(viewerPid) {
    setObjectName(QStringLiteral("frmWaitData"));
    setWindowTitle(qd::review::kWaitCaption);
    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel(Frame1);
    Label2 = new QLabel(Frame1);
    Command1 = new QPushButton(this);
    auto *inner = new QVBoxLayout(Frame1);
    inner->addWidget(Label1, 0, Qt::AlignCenter);
    inner->addWidget(Label2, 0, Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Command1, 0, Qt::AlignCenter);
    connect(Command1, &QPushButton::clicked, this, &frmWaitData::Command1_Click);
    UpdateLang();
    mdlLanguage::SetFormFont(this);

    // A viewer that died, or never delivers, does not keep this client forever.
    const auto deadline = std::make_shared<QDeadlineTimer>(qd::review::kClientWaitMs);
    m_watch = new QTimer(this);
    m_watch->setInterval(500);
    connect(m_watch, &QTimer::timeout, this, [this, deadline] {
        // Once an attempt is taken, Examine alone ends the dialog; the timer may still fire while
        // one of its message boxes is open.
        if (m_received)
            return;
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means that it
        // does but may not be signalled. An unknown viewer (0) is skipped, as kill() would take 0
        // for this client's own process group.
        const bool viewerGone =
            m_viewerPid > 0 && ::kill(pid_t(m_viewerPid), 0) != 0 && errno != EPERM;
        if (viewerGone || deadline->hasExpired())
            reject();
    });
    m_watch->start();
}

void frmWaitData::UpdateLang() {
    // The texts follow the interface language as every other text does.
    Label1->setText(GetLangString(1283));
    Label2->setText(GetLangString(1284));
    Command1->setText(GetLangString(1285));
    Label1->setToolTip(GetLangString(1286));
    Label2->setToolTip(GetLangString(1287));
    Command1->setToolTip(GetLangString(1285));
}

void frmWaitData::Command1_Click() {
    reject();
}

QByteArray frmWaitData::Receive(const QByteArray &bytes) {
    if (m_received)
        return qd::review::kRefused;
    // Set here and not in Examine, so that a second delivery arriving before the queued call runs
    // is already refused. It is never reset.
    m_received = true;
    // Examined after the answer has gone back: the boxes below must not hold the viewer.
    QMetaObject::invokeMethod(
        this, [this, bytes] { Examine(bytes); }, Qt::QueuedConnection);
    return qd::review::kTaken;
}

void frmWaitData::Examine(const QByteArray &bytes) {
    using namespace mdlCommonFunction;
    g_oResult = qd::xml::Document();
    g_oResult.loadXml(qd::codepage::toUnicode(bytes));
    hide();
    const bool fits = mdlSubclass::CheckReceivedResult();
    // Only two outcomes are kept: an attempt with a grading warning counts as Accept, since
    // CheckReceivedResult answers true for it.
    m_fit = fits ? std::optional(qd::review::Fit::Accept) : std::optional(qd::review::Fit::Refuse);
    g_PreviewFailed = !fits;
    if (fits)
        accept();
    else
        reject();
}

namespace mdlSubclass {

bool CheckReceivedResult() {
    using namespace mdlCommonFunction;
    switch (qd::review::examineAttempt(g_oResult, g_oTest)) {
    case qd::review::Fit::Accept:
        return true;
    case qd::review::Fit::WarnGrading:
        qd::msgBoxText(GetLangString(1289) + QLatin1String("\r\n") + GetLangString(1290),
                       qd::MsgIcon::Exclamation, qd::MsgButtons::Ok,
                       QStringLiteral("Quadrell - ") + GetLangString(1294), nullptr, 1289, 1294);
        return true;
    case qd::review::Fit::Refuse:
        break;
    }
    qd::msgBoxText(GetLangString(1291) + QLatin1String("\r\n\r\n") + GetLangString(1292),
                   qd::MsgIcon::Critical, qd::MsgButtons::Ok,
                   QStringLiteral("Quadrell - ") + GetLangString(1293), nullptr, 1291, 1293);
    return false;
}

void SendToParent(const QString &Caption, const QString &Text) {
    if (Caption.isEmpty())
        return;
    // The viewer's answer is not needed: a reply that finds no review is simply not used.
    qd::winmsg::deliver(Caption, qd::codepage::fromUnicode(Text), 2000);
}

} // namespace mdlSubclass

} // namespace client
