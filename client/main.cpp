// Quadrell - Client: the test taker's program.
#include "client/result/frmReport.h"
#include "client/shell/command_line.h"
#include "client/shell/mdlCommonFunction_startup.h"
#include "common/code_page_setting.h"
#include "common/program_icon.h"
#include "platform/files/files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    // First of all: a second client started at the same moment must find this one's lock.
    client::takeInstanceLock(argc, argv);
    qd::files::writeErrorsForSizeLimits();
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quadrell - Client"));
    QApplication::setApplicationVersion(QStringLiteral(QD_VERSION));
    qd::useProgramIcon(qd::Program::Client);

    // Start-up timing: report when the login window first shows, then leave.
    if (qEnvironmentVariableIsSet("QUADRELL_EXIT_ON_LOGIN_SHOWN")) {
        client::onLoginShown = [&sinceStart](QWidget *) {
            std::printf("login-shown %lld\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        };
    }

    // The ANSI code page of test and result files is a per-user setting (default 1251).
    qd::applyCodePageSetting();
    client::mdlCommonFunction::g_CommandLine = qd::cmdline::joinArguments(app.arguments().mid(1));
    client::installResultPage();
    if (client::mdlCommonFunction::Main() == client::mdlCommonFunction::StartResult::Quit)
        return 0;
    return app.exec();
}
