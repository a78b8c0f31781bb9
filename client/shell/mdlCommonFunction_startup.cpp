/*
 * Takes the client from its command line to its first window. Main stores the password and parent
 * caption, then branches: a preview path goes to the review road without the single-instance
 * check, while a normal start must pass that check first. The instance lock, the endpoint and the
 * installed review road each live in a function-local static reached through its accessor. The
 * endpoint opens only after the lock question is settled, so a second client may find the lock
 * taken before the first one can answer.
 */
#include "client/shell/mdlCommonFunction_startup.h"

#include "client/shell/command_line.h"
#include "client/shell/frmLogin.h"
#include "client/shell/review_start.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/frmSplashScreen.h"
#include "common/mdlBrowse.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "platform/winmsg/winmsg.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace client {
namespace {
const QString kInstanceLockName = QStringLiteral("qd_once");
// The slot stays empty until setReviewRoad fills it; reviewStart then falls back to a ReviewStart
// of its own.
std::unique_ptr<ReviewRoad> &reviewRoadSlot() {
    static std::unique_ptr<ReviewRoad> road;
    return road;
}
qd::winmsg::Endpoint *&endpointSlot() {
    static qd::winmsg::Endpoint *ep = nullptr;
    return ep;
}
// The first call creates the endpoint and later calls return the same one. The application object
// must exist by then, and endpoint() gives null until this has run.
qd::winmsg::Endpoint &openEndpoint() {
    qd::winmsg::Endpoint *&ep = endpointSlot();
    if (!ep) {
        ep = new qd::winmsg::Endpoint(QStringLiteral("client"), QCoreApplication::instance());
        ep->listen(); // without it the client still runs; others just cannot reach it
    }
    return *ep;
}
} // namespace

qd::winmsg::InstanceLock &instanceLock() {
    // Held for the life of the process; the kernel lets go of it when the process ends.
    static qd::winmsg::InstanceLock lock;
    return lock;
}

void takeInstanceLock(int argc, char **argv) {
    // Index 0 is the program name. The whole argument must match, in either case, so "/PREVIEW"
    // also leaves the lock alone.
    for (int i = 1; i < argc; ++i) {
        if (qstricmp(argv[i], "/preview") == 0 || qstricmp(argv[i], "-preview") == 0)
            return;
    }
    // The result can be ignored here: SingleInstance asks the same lock object again and acts on
    // the answer.
    instanceLock().tryLock(kInstanceLockName);
}

void setReviewRoad(std::unique_ptr<ReviewRoad> road) {
    reviewRoadSlot() = std::move(road);
}
ReviewRoad *reviewRoad() {
    return reviewRoadSlot().get();
}
qd::winmsg::Endpoint *endpoint() {
    return endpointSlot();
}

namespace mdlCommonFunction {

bool SingleInstance() {
    qd::winmsg::InstanceLock &lock = client::instanceLock();
    if (lock.tryLock(client::kInstanceLockName))
        return true;
    // Without a lock file (no private runtime folder) one client cannot see another: run.
    if (!lock.busy())
        return true;
    // The first client may still be starting (its endpoint opens just after its lock): give it
    // a few seconds to answer, then end in any case.
    const QDeadlineTimer deadline(5000);
    // The holder is looked up anew in each round, since its process id may not be readable at
    // first. The deadline is tested only between rounds, so there is at least one attempt and a
    // slow answer can run past the five seconds.
    do {
        const qint64 pid = qd::winmsg::InstanceLock::holder(client::kInstanceLockName);
        if (pid > 0 && qd::winmsg::present(qd::winmsg::kClientProgram, pid, 500))
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

QString HelpText() {
    using mdlLanguage::GetLangString;
    const QStringList lines{
        GetLangString(1012),
        QString(),
        QStringLiteral("-h"),
        QStringLiteral("/h"),
        QStringLiteral("/?"),
        QStringLiteral("-?\t") + GetLangString(1013),
        QString(),
        QStringLiteral("-t ") + GetLangString(1014),
        QStringLiteral("/t ") + GetLangString(1014) + QStringLiteral(" - ") + GetLangString(1015),
        u'\t' + GetLangString(1016),
        QString(),
        QStringLiteral("-q ") + GetLangString(1017),
        QStringLiteral("/q ") + GetLangString(1017) + QStringLiteral(" - ") + GetLangString(1018),
    };
    return lines.join(QLatin1String("\r\n"));
}

void ShowHelp(QWidget *parent) {
    qd::msgBoxText(HelpText(), qd::MsgIcon::Information, qd::MsgButtons::Ok,
                   mdlLanguage::GetLangString(1011), parent, 0, 1011);
}

void ShowLoginWindow() {
    auto *login = new frmLogin;
    login->show();
}

namespace {

// The result document is emptied so that no earlier attempt is left in it, and the language is
// loaded before the road runs because the road shows dialogs.
StartResult reviewStart(const QString &path) {
    g_TestName = mdlBrowse::GetFileTitle(path);
    g_Mode = ModeReview;
    g_oResult = qd::xml::Document();
    mdlLanguage::InitLanguage();
    qd::winmsg::Endpoint &ep = client::openEndpoint();
    if (client::ReviewRoad *road = client::reviewRoad())
        return road->run(ep);
    client::ReviewStart road;
    return road.run(ep);
}

} // namespace

StartResult Main() {
    const QStringList tokens = qd::cmdline::tokenize(g_CommandLine);
    // OpenTest is handed in so that a test can be opened while the tokens are being read; Main
    // does not open one itself.
    const qd::cmdline::StartupOptions options =
        qd::cmdline::readStartupOptions(tokens, [](const QString &path) { return OpenTest(path); });
    // Both values are stored before the branch because the review road reads them, one for its
    // password check and one to address its reply.
    g_CmdPassw = options.cmdPassw;
    g_ParentCaption = options.parentCaption;
    if (options.previewPath)
        return reviewStart(*options.previewPath);

    // This stands before openEndpoint, so a client that has to end never opens an endpoint of its
    // own.
    if (!SingleInstance())
        return StartResult::Quit;
    client::openEndpoint();
    mdlLanguage::InitLanguage();
    if (frmSplashScreen::switchedOff(frmSplashScreen::Program::Client)) {
        ShowLoginWindow();
    } else {
        // The login window comes from the callback, after Main has returned, so the caller has to
        // run the event loop for it to appear.
        auto *splash =
            new frmSplashScreen(frmSplashScreen::Program::Client, [] { ShowLoginWindow(); });
        splash->show();
    }
    return StartResult::RunEventLoop;
}

} // namespace mdlCommonFunction

} // namespace client
