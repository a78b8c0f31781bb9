/*
 * Runs the client's Main() inside the test process and checks which road it takes: the review of a
 * test named after /preview, the splash screen, or the login window. Input goes in through
 * g_CommandLine, the stored settings and environment variables; the outcome is read from the start
 * result, the globals of mdlCommonFunction, the open windows and the messages the prompter
 * recorded. Those globals outlive a single test, so they are reset before each one. Other tests
 * open the demo test, take it from login to the test window, and start a real second client
 * against the lock this process holds.
 */
#include "support/files.h"
#include "support/test_xml.h"
#include "support/windows.h"

#include "client/shell/command_line.h"
#include "client/shell/frmLogin.h"
#include "client/shell/mdlCommonFunction_startup.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/frmSplashScreen.h"
#include "platform/settings/settings.h"
#include "platform/winmsg/winmsg.h"
#include "support/scripted_prompter.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

using fixture::ProgramFolder;
using fixture::windowsOf;

namespace {

// Takes the place of the real review road, so a test can see that Main() reached it without a
// review being run. setReviewRoad() takes ownership of the object, so it reports through pointers
// to the test's own variables, which must live as long as it is installed.
class FakeReviewRoad : public client::ReviewRoad {
public:
    int *calls;
    int *modeSeen;
    explicit FakeReviewRoad(int *c, int *m) : calls(c), modeSeen(m) {}
    client::mdlCommonFunction::StartResult run(qd::winmsg::Endpoint &) override {
        ++*calls;
        *modeSeen = client::mdlCommonFunction::g_Mode;
        // Main() passes this value on as its own result, which reviewRoadHandsOver checks.
        return client::mdlCommonFunction::StartResult::RunEventLoop;
    }
};

} // namespace

// QtTest runs the slots in the order they are declared. The two secondClient tests stand last
// because they count on the instance lock and the endpoint that earlier calls of Main() left in
// this process.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reviewRoadEndsWhenTheViewerIsGone();
    void reviewRoadHandsOver();
    void previewThatDoesNotOpenTakesNormalRoad_data();
    void previewThatDoesNotOpenTakesNormalRoad();
    void splashSetting_data();
    void splashSetting();
    void demoTestInProgramFolder();
    void startOpensTheTestWindow();
    void secondClientRaisesTheFirst();
    void secondClientEndsWhateverIsOnScreen();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    // Records messages by text id, so a test can check that a road stayed silent or said exactly
    // what it should.
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;
};

void TestStartup::initTestCase() {
    fixture::usePrivateRuntimeDir();
    // secondClientRaisesTheFirst compares a Russian window caption, so the language has to be
    // fixed.
    qd::settings::saveSetting("Language", "Language", "Russian");
}

void TestStartup::init() {
    m_folder = std::make_unique<ProgramFolder>();
    m_prompter = std::make_unique<qd::ScriptedPrompter>();
    // Main() runs many times in one process; without these resets a mode, password or parent
    // caption from one test would show up in the next.
    client::mdlCommonFunction::resetRunState();
    client::mdlCommonFunction::g_CmdPassw.clear();
    client::mdlCommonFunction::g_ParentCaption.clear();
    // With the splash off, Main() opens the login window before it returns, and tests can count it
    // at once. splashSetting stores its own value over this one.
    qd::settings::saveSetting("Client", "DontShowSplashScreen", "1");
}

void TestStartup::cleanup() {
    // Windows go first, while the prompter and the program folder they may still use exist.
    fixture::closeTopLevelWindows();
    m_prompter.reset();
    m_folder.reset();
}

void TestStartup::reviewRoadEndsWhenTheViewerIsGone() {
    // The space in the name also tests the quoting: the path has to survive joinArguments() and
    // the parsing in Main() for g_TestName to become "review me", the file name without folder and
    // extension.
    const QString path = m_folder->file("review me.tst");
    QVERIFY(fixture::writeTestFile(path, fixture::choiceTestXml({})));
    // The viewer that started this review is gone: the wait window gives up without a word.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    // Read before waitForFinished(), since processId() gives 0 once QProcess has seen the end.
    // After the wait the number belongs to a process that has ended and been reaped.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    qputenv("QUADRELL_REVIEW_VIEWER_PID", QByteArray::number(pid));
    client::mdlCommonFunction::g_CommandLine = qd::cmdline::joinArguments(
        {"/parent", "Quadrell - report", "/passw", "", "/preview", path});
    QCOMPARE(client::mdlCommonFunction::Main(), client::mdlCommonFunction::StartResult::Quit);
    // Unset right after Main(), ahead of the checks, because a failing QCOMPARE leaves the
    // function at once.
    qunsetenv("QUADRELL_REVIEW_VIEWER_PID");
    QCOMPARE(client::mdlCommonFunction::g_Mode, client::mdlCommonFunction::ModeReview);
    QCOMPARE(client::mdlCommonFunction::g_TestName, QStringLiteral("review me"));
    QCOMPARE(client::mdlCommonFunction::g_ParentCaption, QStringLiteral("Quadrell - report"));
    QCOMPARE(client::mdlCommonFunction::g_CmdPassw, QString());
    QCOMPARE(m_prompter->messages.size(), 0);
    QVERIFY(windowsOf<client::frmLogin>().isEmpty());
    QVERIFY(windowsOf<frmSplashScreen>().isEmpty());
}

void TestStartup::reviewRoadHandsOver() {
    const QString path = m_folder->file("r.tst");
    QVERIFY(fixture::writeTestFile(path, fixture::choiceTestXml({})));
    int calls = 0, mode = -1;
    client::setReviewRoad(std::make_unique<FakeReviewRoad>(&calls, &mode));
    // The switch is in capitals here and in small letters elsewhere: case does not matter.
    client::mdlCommonFunction::g_CommandLine =
        qd::cmdline::joinArguments({"/PREVIEW", path, "/passw", "late"});
    const auto result = client::mdlCommonFunction::Main();
    // Taken out before the first check, which may return early: the fake points at calls and mode,
    // and both end with this function.
    client::setReviewRoad(nullptr);
    QCOMPARE(result, client::mdlCommonFunction::StartResult::RunEventLoop);
    // The normal road returns RunEventLoop too, so only this count proves that the review road was
    // the one taken.
    QCOMPARE(calls, 1);
    QCOMPARE(mode, client::mdlCommonFunction::ModeReview);
    QCOMPARE(client::mdlCommonFunction::g_CmdPassw, QString()); // after the path: never read
    QVERIFY(client::endpoint());                                // the road can receive the attempt
    QCOMPARE(m_prompter->messages.size(), 0);
}

// A leading @ marks a file in the program folder. Its path is not known yet, as the rows are built
// before init() makes the folder.
void TestStartup::previewThatDoesNotOpenTakesNormalRoad_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("preview last") << QStringList{"/preview"} << QList<int>{};
    QTest::newRow("missing file") << QStringList{"/preview", "/nowhere/x.tst"} << QList<int>{};
    QTest::newRow("damaged file") << QStringList{"/preview", "@damaged"} << QList<int>{};
    QTest::newRow("version 4") << QStringList{"/preview", "@v4"} << QList<int>{1150};
}

void TestStartup::previewThatDoesNotOpenTakesNormalRoad() {
    QFETCH(QStringList, args);
    QFETCH(QList<int>, messages);
    QVERIFY(m_folder->addRaw("damaged.tst", "garbage"));
    QVERIFY(m_folder->addTest("v4.tst", {2, {{"version", "4"}}}));
    for (QString &a : args) {
        // For example, "@v4" becomes the full path of v4.tst in this row's folder.
        if (a.startsWith(u'@'))
            a = m_folder->file(a.mid(1) + ".tst");
    }
    client::mdlCommonFunction::g_CommandLine = qd::cmdline::joinArguments(args);
    QCOMPARE(client::mdlCommonFunction::Main(),
             client::mdlCommonFunction::StartResult::RunEventLoop);
    QCOMPARE(client::mdlCommonFunction::g_Mode, client::mdlCommonFunction::ModeNone);
    QCOMPARE(windowsOf<client::frmLogin>().size(), 1);
    QList<int> ids;
    for (const auto &m : m_prompter->messages)
        ids << m.textId;
    // Compares the whole list, so an extra message fails as well as a missing one.
    QCOMPARE(ids, messages);
}

void TestStartup::splashSetting_data() {
    QTest::addColumn<QString>("value"); // "-" for none stored
    QTest::addColumn<bool>("splash");
    QTest::newRow("1: login at once") << "1" << false;
    QTest::newRow("0: splash") << "0" << true;
    QTest::newRow("missing: splash") << "-" << true;
    QTest::newRow("other: splash") << "yes" << true;
}

// Only the exact value "1" skips the splash; a missing or unknown value shows it.
void TestStartup::splashSetting() {
    QFETCH(QString, value);
    QFETCH(bool, splash);
    if (value == u"-")
        qd::settings::deleteSetting("Client", "DontShowSplashScreen");
    else
        qd::settings::saveSetting("Client", "DontShowSplashScreen", value);
    client::mdlCommonFunction::g_CommandLine.clear();
    QCOMPARE(client::mdlCommonFunction::Main(),
             client::mdlCommonFunction::StartResult::RunEventLoop);
    QCOMPARE(windowsOf<frmSplashScreen>().size(), splash ? 1 : 0);
    // While the splash is up there must be no login window yet; it opens when the splash ends.
    QCOMPARE(windowsOf<client::frmLogin>().size(), splash ? 0 : 1);
    if (splash) {
        // The timer ends it and opens exactly one login window.
        QTRY_VERIFY_WITH_TIMEOUT(windowsOf<frmSplashScreen>().isEmpty(), 5000);
        QCOMPARE(windowsOf<client::frmLogin>().size(), 1);
    }
}

void TestStartup::demoTestInProgramFolder() {
    const QString demo = QStringLiteral(QD_BINARY_DIR "/bin/Общие знания.tst");
    QVERIFY(client::mdlCommonFunction::OpenTest(demo));
    QCOMPARE(client::mdlCommonFunction::GetQuestionCountOfTest(), 5);
    QList<int> types;
    for (int q = 1; q <= 5; ++q)
        types << static_cast<int>(client::mdlCommonFunction::GetTypeQuest(q));
    // Sorted because only the set of types matters, not which question has which. Questions and
    // answers count from 1.
    std::sort(types.begin(), types.end());
    QCOMPARE(types, (QList<int>{0, 1, 2, 3, 4})); // one of each type
    QCOMPARE(client::mdlCommonFunction::GetOptionText("version"), QStringLiteral("3"));
    QVERIFY(!client::mdlCommonFunction::GetOptionText("soft_hash_q").isEmpty());
    QVERIFY(!client::mdlCommonFunction::GetOptionText("tip").isEmpty());
    for (int q = 1; q <= 5; ++q) {
        QVERIFY(client::mdlCommonFunction::GetAnswerCountOfTest(q) >= 1);
        QVERIFY(!client::mdlCommonFunction::GetAnswerText(q, 1).isEmpty());
    }
}

// The whole first road on the demo test: login, Start, and the test window of the run.
void TestStartup::startOpensTheTestWindow() {
    // Replaces the home set by this test's folder, so that the bare file name after /t is found
    // next to the built program.
    qputenv("QUADRELL_HOME", QD_BINARY_DIR "/bin");
    client::mdlCommonFunction::g_CommandLine =
        qd::cmdline::joinArguments({"/t", "Общие знания.tst"});
    auto *login = new client::frmLogin;
    login->show();
    QVERIFY(login->TestIsOpen);
    login->txtUserName->setText(QStringLiteral("Иванов"));
    login->txtUserGroup->setText(QStringLiteral("10Б"));
    // Armed before the click because the greeting is modal: Command1_Click() does not return until
    // it is closed, and the timer fires in the greeting's own event loop.
    QTimer::singleShot(100, [] { // the greeting of the demo test
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    login->Command1_Click();
    QCOMPARE(client::mdlCommonFunction::g_Mode, client::mdlCommonFunction::ModeTest);
    QCOMPARE(client::mdlCommonFunction::g_UserName, QStringLiteral("Иванов"));
    QCOMPARE(client::mdlCommonFunction::g_CountQuest, 5);
    QCOMPARE(windowsOf<client::frmTest>().size(), 1);
    QTRY_VERIFY(windowsOf<client::frmLogin>().isEmpty());
    m_folder.reset(); // puts QUADRELL_HOME back
}

// The test process is the first client here: it holds the lock (Main above took it) and its
// endpoint serves a minimised login window. A real second client must raise it and end.
void TestStartup::secondClientRaisesTheFirst() {
    QVERIFY(client::mdlCommonFunction::SingleInstance()); // ours already
    QVERIFY(client::endpoint());
    QVERIFY(m_folder->addTest("alpha.tst"));
    auto *login = new client::frmLogin;
    login->showMinimized();
    QVERIFY(login->isMinimized());
    QString raised;
    const QMetaObject::Connection watch =
        connect(client::endpoint(), &qd::winmsg::Endpoint::raiseRequested, this,
                [&](const QString &c) { raised = c; });
    // Declared after raised, so it is destroyed first: the connection is cut before the string its
    // lambda writes to is gone, even when a check returns early.
    const auto unwatch = qScopeGuard([&] { disconnect(watch); });

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUADRELL_EXIT_ON_LOGIN_SHOWN", "1"); // should it start, it says so and ends
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QD_BINARY_DIR "/bin/quadrell-client"), {});
    QVERIFY(second.waitForStarted());
    // Polls instead of calling waitForFinished(), which would block this thread's event loop; the
    // endpoint needs that loop to answer the second client.
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!second.readAllStandardOutput().contains("login-shown"));
    QCOMPARE(raised, QStringLiteral("Quadrell - Идентификация"));
    QVERIFY(!login->isMinimized());
    QVERIFY(login->isVisible());
}

// The lock decides, not what is on screen: with no window of the first client shown (a splash of
// another caption, or nothing at all) the second still ends.
void TestStartup::secondClientEndsWhateverIsOnScreen() {
    QVERIFY(client::mdlCommonFunction::SingleInstance());
    auto *other = new QWidget;
    other->setWindowTitle("Quadrell"); // a caption the old window search did not count
    other->show();
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUADRELL_EXIT_ON_LOGIN_SHOWN", "1");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(QD_BINARY_DIR "/bin/quadrell-client"), {});
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
    QCOMPARE(second.exitCode(), 0);
    // A client that got as far as its login window would also end by itself under this variable,
    // so the output, not the exit, shows that it was turned away.
    QVERIFY(!second.readAllStandardOutput().contains("login-shown"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
