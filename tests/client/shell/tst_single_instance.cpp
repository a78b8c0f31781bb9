// Real clients only: the first one runs, a second one ends at once, and after the first dies
// (killed, no clean-up) a new one runs again.
#include "support/files.h"

#include "platform/settings/settings.h"
#include "platform/winmsg/winmsg.h"

#include <QProcess>
#include <QtTest>

namespace {

QString clientPath() {
    return QStringLiteral(QD_BINARY_DIR "/bin/quadrell-client");
}

void startClient(QProcess &p, bool exitWhenShown) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (exitWhenShown)
        env.insert("QUADRELL_EXIT_ON_LOGIN_SHOWN", "1");
    p.setProcessEnvironment(env);
    p.start(clientPath(), {});
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture::usePrivateRuntimeDir(); }
    void secondClientEndsAndTheLockDiesWithTheFirst();
    void secondClientEndsWhileTheFirstShowsItsSplash();
    void threeStartedAtOnceLeaveOne();
};

void TestSingleInstance::secondClientEndsAndTheLockDiesWithTheFirst() {
    fixture::ProgramFolder folder;
    QVERIFY(folder.addTest("alpha.tst"));
    qd::settings::saveSetting("Language", "Language", "Russian");
    qd::settings::saveSetting("Client", "DontShowSplashScreen", "1");

    QProcess first;
    startClient(first, false);
    QVERIFY(first.waitForStarted());
    const auto firstsWindow = [&] {
        for (const auto &w : qd::winmsg::listWindows()) {
            if (w.pid == first.processId() && w.caption.startsWith(QLatin1String("Quadrell - ")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(firstsWindow(), 10000);

    QProcess second;
    startClient(second, true);
    QVERIFY(second.waitForStarted());
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!second.readAllStandardOutput().contains("login-shown"));
    QCOMPARE(first.state(), QProcess::Running);

    first.kill();
    QVERIFY(first.waitForFinished(5000));

    QProcess third;
    startClient(third, true);
    QVERIFY(third.waitForStarted());
    QVERIFY(third.waitForFinished(10000));
    QVERIFY(third.readAllStandardOutput().contains("login-shown"));
}

// The splash has a caption of its own; the second start must end all the same.
void TestSingleInstance::secondClientEndsWhileTheFirstShowsItsSplash() {
    fixture::ProgramFolder folder;
    QVERIFY(folder.addTest("alpha.tst"));
    qd::settings::saveSetting("Language", "Language", "Russian");
    qd::settings::saveSetting("Client", "DontShowSplashScreen", "0");

    QProcess first;
    startClient(first, true);
    QVERIFY(first.waitForStarted());
    // The lock is the first thing the client takes, long before any window.
    QTRY_COMPARE_WITH_TIMEOUT(qd::winmsg::InstanceLock::holder("qd_once"), first.processId(),
                              10000);
    QProcess second;
    startClient(second, true);
    QVERIFY(second.waitForStarted());
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!second.readAllStandardOutput().contains("login-shown"));
    // The first one goes on to its login window.
    QVERIFY(first.waitForFinished(15000));
    QVERIFY(first.readAllStandardOutput().contains("login-shown"));
}

// A double click that starts the client several times over leaves exactly one running.
void TestSingleInstance::threeStartedAtOnceLeaveOne() {
    fixture::ProgramFolder folder;
    QVERIFY(folder.addTest("alpha.tst"));
    qd::settings::saveSetting("Language", "Language", "Russian");
    qd::settings::saveSetting("Client", "DontShowSplashScreen", "1");
    for (int round = 0; round < 3; ++round) {
        QProcess clients[3];
        for (QProcess &p : clients)
            startClient(p, false);
        for (QProcess &p : clients)
            QVERIFY(p.waitForStarted());
        const auto running = [&] {
            int n = 0;
            for (QProcess &p : clients)
                n += p.state() == QProcess::Running ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 15000);
        // The one left is the one that stays: the others have ended for good.
        QTest::qWait(500);
        QCOMPARE(running(), 1);
        for (QProcess &p : clients) {
            if (p.state() == QProcess::Running) {
                p.kill();
                QVERIFY(p.waitForFinished(5000));
            } else {
                QCOMPARE(p.exitCode(), 0);
            }
        }
    }
}

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
