// The review road between the two programs: the viewer's window in this test and the real client
// started by it; the receiving end alone (a fake peer's bad frames, two reviews at once); and the
// client's wait window, which takes the first attempt addressed to it and examines it.
#include "client/shell/frmWaitData.h"
#include "client/shell/mdlCommonFunction_startup.h"
#include "client/shell/review_start.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/ReviewExchange.h"
#include "common/mdlHashMD5.h"
#include "common/testfile.h"
#include "platform/codepage/codepage.h"
#include "platform/settings/settings.h"
#include "platform/winmsg/winmsg.h"
#include "support/files.h"
#include "support/recording_desktop.h"
#include "support/result_xml.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"
#include "viewer/frmReport.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/mdlListView.h"
#include "viewer/results_model.h"

#include <QLocalSocket>
#include <QMutex>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <QtEndian>
#include <QtTest>

#include <csignal>

// An endpoint of "another program": on a thread of its own, since a sender waits for its answer
// and would otherwise wait for itself.
class PeerThread : public QThread {
public:
    QStringList identities;
    std::function<std::optional<QByteArray>(const QString &, const QByteArray &)> handler;
    QString socketPath;

    void startAndWait() {
        start();
        QMutexLocker lock(&m_mutex);
        while (socketPath.isEmpty())
            m_ready.wait(&m_mutex);
    }
    void stop() {
        quit();
        wait();
    }

protected:
    void run() override {
        qd::winmsg::Endpoint peer(QStringLiteral("peer"));
        peer.listen();
        for (const QString &i : identities)
            peer.addIdentity(i);
        peer.setDeliverHandler(handler);
        {
            QMutexLocker lock(&m_mutex);
            socketPath = peer.socketPath();
            m_ready.wakeAll();
        }
        exec();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_ready;
};

// A double click as the window system gives it: the first click, then the second.
void doubleClick(QAbstractItemView *view, QPoint at) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

class TestReviewExchange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void badFramesLeaveTheReceiverWorking();
    void twoReviewsAtOnce();
    void missingClientProgram();
    void doubleClickStartsTheClient_data();
    void doubleClickStartsTheClient();
    void reviewInTheRealClient();
    void clientThatDiesEndsTheReview();
    void waitWindowTakesTheFirstAttemptOnly();
    void waitWindowExamines_data();
    void waitWindowExamines();
    void passwordIsAskedUntilRight_data();
    void passwordIsAskedUntilRight();
    void reviewRoadAsksUntilRight_data();
    void reviewRoadAsksUntilRight();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString makeTest(const QString &name, const QString &extraOptions = {});
    void killClients();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;
    std::unique_ptr<qd::winmsg::Endpoint> m_endpoint;
    QList<qint64> m_clients;
};

void TestReviewExchange::initTestCase() {
    // The viewer starts the client from its program folder: the build's.
    qputenv("QUADRELL_HOME", QByteArrayLiteral(QD_BINARY_DIR "/bin"));
    // The clients share this test's settings: the built-in language, no box about a missing one.
    qd::settings::saveSetting("Language", "Language", "Russian");
}

void TestReviewExchange::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompter = std::make_unique<qd::ScriptedPrompter>();
    m_endpoint = std::make_unique<qd::winmsg::Endpoint>(qd::winmsg::kReportProgram);
    QVERIFY(m_endpoint->listen());
    viewer::mdlCommonFunc::g_Endpoint = m_endpoint.get();
}

void TestReviewExchange::cleanup() {
    killClients();
    viewer::mdlCommonFunc::g_Endpoint = nullptr;
    m_endpoint.reset();
    m_prompter.reset();
}

void TestReviewExchange::killClients() {
    // Only the clients this test's viewer started.
    for (const qd::winmsg::WindowRef &w : qd::winmsg::listWindows(500)) {
        if (w.program == qd::winmsg::kClientProgram && !m_clients.contains(w.pid))
            m_clients << w.pid;
    }
    for (qint64 pid : m_clients)
        ::kill(pid_t(pid), SIGTERM);
    m_clients.clear();
}

QString TestReviewExchange::makeTest(const QString &name, const QString &extraOptions) {
    QString xml = fixture::testXml("q1", "g", "QQ", "CC");
    xml.replace("<version>3</version>", "<version>3</version><pass></pass>" + extraOptions);
    const QString p = path(name);
    if (!fixture::writeTestFile(p, xml))
        qFatal("cannot write the test");
    return p;
}

void TestReviewExchange::badFramesLeaveTheReceiverWorking() {
    std::atomic<int> calls{0};
    std::atomic<bool> handled{true};
    PeerThread peer;
    peer.identities = {"target"};
    peer.handler = [&](const QString &, const QByteArray &) -> std::optional<QByteArray> {
        ++calls;
        if (!handled)
            return std::nullopt;
        return QByteArray("ok");
    };
    peer.startAndWait();
    const auto rawSend = [&](const QByteArray &bytes) {
        QLocalSocket s;
        s.connectToServer(peer.socketPath);
        QVERIFY(s.waitForConnected(1000));
        s.write(bytes);
        s.waitForBytesWritten(1000);
        s.waitForDisconnected(200);
        s.abort();
    };
    QByteArray huge(4, '\0');
    qToBigEndian<quint32>(0xFFFFFFF0u, huge.data()); // over the frame cap
    rawSend(huge + QByteArray(100, 'x'));
    QByteArray garbage(4, '\0');
    qToBigEndian<quint32>(12u, garbage.data());
    rawSend(garbage + QByteArray("not a stream"));
    rawSend(QByteArray("\0\0", 2)); // a torn frame
    QCOMPARE(calls.load(), 0);
    // Addressed to an identity the peer does not have: no receiver took it.
    QCOMPARE(qd::winmsg::deliver(peer.socketPath, "other", "x"), std::optional<QByteArray>());
    // The receiver still answers a proper message, with its own answer.
    QCOMPARE(qd::winmsg::deliver(peer.socketPath, "target", "x"), std::optional<QByteArray>("ok"));
    QCOMPARE(calls.load(), 1);
    // A receiver that does not take it is never taken for a delivery.
    handled = false;
    QCOMPARE(qd::winmsg::deliver(peer.socketPath, "target", "x"), std::optional<QByteArray>());
    peer.stop();
    // Nobody listening any more: no answer, no hang.
    QCOMPARE(qd::winmsg::deliver(peer.socketPath, "target", "x"), std::optional<QByteArray>());
}

void TestReviewExchange::twoReviewsAtOnce() {
    const QString a = qd::review::newReviewId(), b = qd::review::newReviewId();
    QMutex mutex;
    QStringList got;
    PeerThread peer;
    peer.identities = {qd::review::waitIdentity(a), qd::review::waitIdentity(b)};
    peer.handler = [&](const QString &caption, const QByteArray &bytes) {
        QMutexLocker lock(&mutex);
        got << caption + u'=' + QString::fromLatin1(bytes);
        return std::optional<QByteArray>(qd::review::kTaken);
    };
    peer.startAndWait();
    QVERIFY(qd::winmsg::deliver(peer.socketPath, qd::review::waitIdentity(b), "B"));
    QVERIFY(qd::winmsg::deliver(peer.socketPath, qd::review::waitIdentity(a), "A"));
    // The bare caption is neither review's.
    QVERIFY(!qd::winmsg::deliver(peer.socketPath, qd::review::kWaitCaption, "?"));
    peer.stop();
    QCOMPARE(got,
             (QStringList{qd::review::waitIdentity(b) + "=B", qd::review::waitIdentity(a) + "=A"}));
}

void TestReviewExchange::missingClientProgram() {
    qputenv("QUADRELL_HOME", path("empty-folder").toUtf8());
    QDir().mkpath(path("empty-folder"));
    QVERIFY(fixture::writeResultFile(path("r.rst"), {fixture::Attempt()}));
    viewer::frmReport viewer;
    viewer.LoadResultFile(path("r.rst"));
    viewer.model()->setTag(0, makeTest("t.tst") + "\n");
    viewer.PreviewRow(0);
    qputenv("QUADRELL_HOME", QByteArrayLiteral(QD_BINARY_DIR "/bin"));
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].textId, 1282);
    QVERIFY(m_prompter->messages[0].text.contains(path("empty-folder")));
    QCOMPARE(viewer.pendingReviews(), 0);
}

void TestReviewExchange::doubleClickStartsTheClient_data() {
    QTest::addColumn<QString>("tag"); // the row's remembered test and password
    QTest::addColumn<QString>("password");
    QTest::newRow("test chosen in the dialog") << QString() << QString();
    QTest::newRow("test remembered with its password") << "<test>\nsecret"
                                                       << "secret";
}

// A double click on a row starts the client on the test (asked for when the row knows none);
// the password goes in the client's environment, never on its command line. A client that does
// not start is told, and no review waits for it.
void TestReviewExchange::doubleClickStartsTheClient() {
    QFETCH(QString, tag);
    QFETCH(QString, password);
    const QString test = makeTest("view pass.tst", "<pass_view>secret</pass_view>");
    fixture::Attempt a, b;
    b.test = QStringLiteral("Вторая проверка");
    QVERIFY(fixture::writeResultFile(path("r.rst"), {a, b}));
    viewer::frmReport viewer;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.LoadResultFile(path("r.rst"));
    viewer.model()->setTag(1, tag.replace(QStringLiteral("<test>"), test));
    m_prompter->onFile = [&](const qd::FileRequest &) {
        return std::optional<qd::FileAnswer>({test, 0});
    };
    qd::RecordingDesktop desktop;
    desktop.startedPid = QCoreApplication::applicationPid(); // alive, and no client listens there
    const QRect cell = viewer.lvR->visualRect(viewer.model()->index(1, 2));
    doubleClick(viewer.lvR, cell.center());

    QCOMPARE(m_prompter->fileRequests.size(), tag.isEmpty() ? 1 : 0);
    if (tag.isEmpty())
        QVERIFY(m_prompter->fileRequests[0].title.contains(QStringLiteral("Вторая проверка")));
    QCOMPARE(desktop.started.size(), 1);
    const qd::shell::StartRequest &start = desktop.started[0];
    QCOMPARE(start.program, QStringLiteral(QD_BINARY_DIR "/bin/quadrell-client"));
    const QString id = start.environment.value(QString::fromLatin1(qd::review::kIdVariable));
    QVERIFY(!id.isEmpty());
    QCOMPARE(start.arguments, qd::review::clientArguments(
                                  qd::review::parentIdentity(viewer.windowTitle(), id), test));
    QCOMPARE(start.environment.value(QString::fromLatin1(qd::review::kPasswordVariable)), password);
    QCOMPARE(start.environment.value(QString::fromLatin1(qd::review::kViewerPidVariable)),
             QString::number(QCoreApplication::applicationPid()));
    QCOMPARE(viewer.pendingReviews(), 1);
    QCOMPARE(m_prompter->messages.size(), 0);

    desktop.answer = false;
    doubleClick(viewer.lvR, cell.center());
    QCOMPARE(desktop.started.size(), 2);
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].textId, 1282);
    QCOMPARE(viewer.pendingReviews(), 1);
}

void TestReviewExchange::reviewInTheRealClient() {
    const QString test = makeTest("no password.tst");
    const QString digest = qd::testDigest(qd::readTestFile(test).document);
    fixture::Attempt mine, same, other;
    mine.user = "Первый";
    mine.testHash = digest;
    same.user = "Второй";
    same.testHash = digest;
    other.testHash = "0123456789ABCDEF0123456789ABCDEF";
    QVERIFY(fixture::writeResultFile(path("r.rst"), {mine, other, same}));
    viewer::mdlListView::g_RowColour.clear();
    viewer::frmReport viewer;
    viewer.show();
    viewer.LoadResultFile(path("r.rst"));
    // A start from the file dialog: the path and a line feed.
    viewer.model()->setTag(0, test + "\n");
    viewer.PreviewRow(0);
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(viewer.pendingReviews(), 1);
    // Another row selected meanwhile changes nothing: the attempt was taken at the click.
    viewer.lvR->setCurrentIndex(viewer.model()->index(1, 0));
    // The client takes the attempt, accepts the empty password and answers with code 0: the
    // rows of that test learn the test file.
    QTRY_VERIFY_WITH_TIMEOUT(viewer.pendingReviews() == 0, 60000);
    QCOMPARE(viewer.model()->tag(0), test + "\n");
    QCOMPARE(viewer.model()->tag(2), test + "\n");
    QCOMPARE(viewer.model()->tag(1), QString());
    QCOMPARE(viewer::mdlListView::RowColour(3), 218 | 255 << 8 | 204 << 16);
    // The client now shows the attempt in its test window.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            for (const auto &w : qd::winmsg::listWindows(500))
                if (w.program == qd::winmsg::kClientProgram &&
                    w.caption != qd::review::kWaitCaption && !w.caption.contains(u'#'))
                    return true;
            return false;
        }(),
        20000);
    QCOMPARE(m_prompter->messages.size(), 0);
}

void TestReviewExchange::clientThatDiesEndsTheReview() {
    const QString test = makeTest("viewpass.tst", "<pass_view>secret</pass_view>");
    fixture::Attempt a;
    a.testHash = qd::testDigest(qd::readTestFile(test).document);
    QVERIFY(fixture::writeResultFile(path("r.rst"), {a}));
    viewer::frmReport viewer;
    viewer.LoadResultFile(path("r.rst"));
    // The stored password is right: the client asks nothing and sends no reply.
    viewer.model()->setTag(0, test + "\nsecret");
    viewer.PreviewRow(0);
    QCOMPARE(viewer.pendingReviews(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            for (const auto &w : qd::winmsg::listWindows(500))
                if (w.program == qd::winmsg::kClientProgram && !w.caption.contains(u'#') &&
                    w.caption != qd::review::kWaitCaption)
                    return true;
            return false;
        }(),
        60000);
    QCOMPARE(viewer.pendingReviews(), 1); // still listening for a reply that will not come
    killClients();
    QTRY_VERIFY_WITH_TIMEOUT(viewer.pendingReviews() == 0, 20000);
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(viewer.model()->tag(0), test + "\nsecret");
}

void TestReviewExchange::waitWindowTakesTheFirstAttemptOnly() {
    client::mdlCommonFunction::g_oTest = qd::xml::Document();
    client::mdlCommonFunction::g_oTest.loadXml(fixture::testXml("q", "g", "QQ", "CC"));
    fixture::Attempt at;
    at.testHash = mdlHashMD5::HashMD5(client::mdlCommonFunction::g_oTest);
    client::frmWaitData wait;
    QCOMPARE(wait.windowTitle(), qd::review::kWaitCaption);
    QCOMPARE(wait.Receive(qd::codepage::fromUnicode(fixture::resultsXml({at}))),
             qd::review::kTaken);
    QCOMPARE(wait.Receive("<results/>"), qd::review::kRefused);
    QTRY_VERIFY(wait.fit().has_value());
    QCOMPARE(*wait.fit(), qd::review::Fit::Accept);
    QCOMPARE(wait.result(), int(QDialog::Accepted));
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(client::mdlCommonFunction::g_oResult.documentElement()
                 .child(u"result")
                 .child(u"info")
                 .child(u"username")
                 .text(),
             at.user);
}

void TestReviewExchange::waitWindowExamines_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<int>("messageId"); // 0: none
    QTest::addColumn<bool>("fits");
    fixture::Attempt changedGrading;
    changedGrading.testHash = "OTHER";
    changedGrading.softQ = "QQ";
    changedGrading.softC = "old";
    fixture::Attempt changedQuestions = changedGrading;
    changedQuestions.softQ = "old";
    QTest::newRow("grading changed: warning")
        << fixture::resultsXml({changedGrading}) << 1289 << true;
    QTest::newRow("questions changed: refusal")
        << fixture::resultsXml({changedQuestions}) << 1291 << false;
    QTest::newRow("garbage") << QStringLiteral("\x01\x02 no xml") << 1291 << false;
}

void TestReviewExchange::waitWindowExamines() {
    QFETCH(QString, received);
    QFETCH(int, messageId);
    QFETCH(bool, fits);
    client::mdlCommonFunction::g_oTest = qd::xml::Document();
    client::mdlCommonFunction::g_oTest.loadXml(fixture::testXml("q", "g", "QQ", "CC"));
    client::frmWaitData wait;
    wait.Receive(qd::codepage::fromUnicode(received));
    QTRY_VERIFY(wait.fit().has_value());
    QCOMPARE(*wait.fit() != qd::review::Fit::Refuse, fits);
    QCOMPARE(client::mdlCommonFunction::g_PreviewFailed, !fits);
    QCOMPARE(m_prompter->messages.size(), messageId ? 1 : 0);
    if (messageId)
        QCOMPARE(m_prompter->messages[0].textId, messageId);
}

void TestReviewExchange::passwordIsAskedUntilRight_data() {
    QTest::addColumn<QStringList>("typed"); // "<cancel>" presses Cancel
    QTest::addColumn<QString>("accepted");  // "<none>": the review ends
    QTest::newRow("viewing password at once") << QStringList{"view"} << "view";
    QTest::newRow("test password") << QStringList{"main"} << "main";
    QTest::newRow("wrong twice, then right") << QStringList{"x", "", "view"} << "view";
    QTest::newRow("wrong, then cancel") << QStringList{"x", "<cancel>"} << "<none>";
}

// The client's review asks for the password for viewing until it is right or the learner cancels.
void TestReviewExchange::passwordIsAskedUntilRight() {
    QFETCH(QStringList, typed);
    QFETCH(QString, accepted);
    client::mdlCommonFunction::g_oTest = qd::xml::Document();
    QString xml = fixture::testXml("q", "g", "QQ", "CC");
    xml.replace("<version>3</version>",
                "<version>3</version><pass>main</pass><pass_view>view</pass_view>");
    QVERIFY(client::mdlCommonFunction::g_oTest.loadXml(xml));
    for (const QString &t : typed)
        m_prompter->inputs << (t == u"<cancel>" ? std::nullopt : std::optional<QString>(t));
    const std::optional<QString> got = client::mdlCommonFunction::AskPreviewPassword();
    QCOMPARE(got.value_or(QStringLiteral("<none>")), accepted);
    QCOMPARE(m_prompter->inputRequests.size(), typed.size());
    for (const qd::InputRequest &r : m_prompter->inputRequests) {
        QCOMPARE(r.promptId, 1286);
        QVERIFY(r.password);
    }
    QCOMPARE(m_prompter->unscripted, 0);
}

void TestReviewExchange::reviewRoadAsksUntilRight_data() {
    QTest::addColumn<QStringList>("typed"); // "<cancel>" presses Cancel
    QTest::addColumn<bool>("opens");
    QTest::newRow("wrong, then right") << QStringList{"x", "view"} << true;
    QTest::newRow("wrong, then cancel") << QStringList{"x", "<cancel>"} << false;
}

// The client's review road in this process, the viewer played by a thread: the attempt reaches
// the wait window; the password handed over is wrong, so the password for viewing is asked until
// it is right (the test window opens in review mode) or the learner cancels (the client ends).
void TestReviewExchange::reviewRoadAsksUntilRight() {
    QFETCH(QStringList, typed);
    QFETCH(bool, opens);
    namespace ccf = client::mdlCommonFunction;
    ccf::g_oTest = qd::xml::Document();
    QString xml = fixture::testXml("q", "g", "QQ", "CC");
    xml.replace("<version>3</version>",
                "<version>3</version><pass>main</pass><pass_view>view</pass_view>");
    QVERIFY(ccf::g_oTest.loadXml(xml));
    ccf::g_ParentCaption.clear(); // no viewer window to answer
    fixture::Attempt at;
    at.testHash = mdlHashMD5::HashMD5(ccf::g_oTest);
    const QString id = qd::review::newReviewId();
    qputenv(qd::review::kIdVariable, id.toUtf8());
    qputenv(qd::review::kPasswordVariable, "wrong");
    qputenv(qd::review::kViewerPidVariable, QByteArray::number(QCoreApplication::applicationPid()));
    const auto restore = qScopeGuard([] {
        qunsetenv(qd::review::kIdVariable);
        qunsetenv(qd::review::kPasswordVariable);
        qunsetenv(qd::review::kViewerPidVariable);
    });
    for (const QString &t : typed)
        m_prompter->inputs << (t == u"<cancel>" ? std::nullopt : std::optional<QString>(t));

    qd::winmsg::Endpoint endpoint(qd::winmsg::kClientProgram);
    QVERIFY(endpoint.listen());
    const QByteArray attempt = qd::codepage::fromUnicode(fixture::resultsXml({at}));
    std::optional<QByteArray> answer;
    std::unique_ptr<QThread> viewerSide(QThread::create([&] {
        answer = qd::winmsg::deliver(endpoint.socketPath(), qd::review::waitIdentity(id), attempt,
                                     20000);
    }));
    viewerSide->start();
    const ccf::StartResult result = client::ReviewStart().run(endpoint);
    viewerSide->wait();

    QCOMPARE(answer, std::optional<QByteArray>(qd::review::kTaken));
    QVERIFY(!qEnvironmentVariableIsSet(qd::review::kPasswordVariable)); // no child inherits it
    QCOMPARE(m_prompter->inputRequests.size(), typed.size());
    for (const qd::InputRequest &r : m_prompter->inputRequests) {
        QCOMPARE(r.promptId, 1286);
        QVERIFY(r.password);
    }
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(result == ccf::StartResult::RunEventLoop, opens);
    QList<client::frmTest *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<client::frmTest *>(w); t && t->isVisible())
            windows << t;
    QCOMPARE(windows.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(ccf::g_Mode, ccf::ModeReview);
    qDeleteAll(windows);
    ccf::resetRunState();
}

QTEST_MAIN(TestReviewExchange)
#include "tst_review_exchange.moc"
