#include "platform/winmsg/winmsg.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qd::winmsg;

namespace {

QString peerPath() {
    return QStringLiteral(QD_BINARY_DIR "/tests/winmsg_peer");
}

// Reads lines of the peer until one starts with `prefix`; the line, or "" after the timeout.
QString waitLine(QProcess &p, const QString &prefix, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
        p.waitForReadyRead(50);
    }
    return {};
}

struct Peer {
    QProcess process;
    explicit Peer(const QStringList &args) {
        process.start(peerPath(), args);
        process.waitForStarted();
    }
    ~Peer() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestWinMsg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void runtimeDirIsPrivate();
    void longRuntimeDirStillGivesSockets();
    void lockIsExclusiveInProcess();
    void lockHeldByOtherProcessFreedWhenItDies();
    void findRaiseAndSendAcrossProcesses();
    void sendToUnknownCaptionFails();
    void socketIsPrivate();
    void badFrameDoesNotStopEndpoint();
    void staleSocketIsRemoved();
};

// The build tree's runtime folder is too long for socket paths, and the shared fallback under
// /tmp would let test programs running side by side see each other: a short folder of our own.
void TestWinMsg::initTestCase() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qdrt-XXXXXX"));
    QVERIFY(dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    QVERIFY(runtimeDir().startsWith(dir.path()));
}

void TestWinMsg::runtimeDirIsPrivate() {
    const QString dir = runtimeDir();
    QVERIFY(!dir.isEmpty());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(dir).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::getuid());
}

void TestWinMsg::longRuntimeDirStillGivesSockets() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir base;
    const QString deep = base.filePath(QString(90, u'r'));
    QVERIFY(QDir().mkpath(deep));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    const QString dir = runtimeDir();
    Endpoint ep(QStringLiteral("client"));
    const bool listening = ep.listen();
    qputenv("XDG_RUNTIME_DIR", saved);
    QVERIFY(!dir.isEmpty());
    QVERIFY(!dir.startsWith(deep)); // a socket path there would not fit
    QVERIFY(listening);
    QVERIFY(QFileInfo(ep.socketPath()).fileName().startsWith(QLatin1String("quadrell-client-")));
}

void TestWinMsg::lockIsExclusiveInProcess() {
    InstanceLock a, b;
    QVERIFY(a.tryLock(QStringLiteral("t_inproc")));
    QVERIFY(a.tryLock(QStringLiteral("t_inproc"))); // holding it already
    QVERIFY(!b.tryLock(QStringLiteral("t_inproc")));
    a.unlock();
    QVERIFY(b.tryLock(QStringLiteral("t_inproc")));
    QVERIFY(!a.tryLock(QStringLiteral("../escape")));
}

void TestWinMsg::lockHeldByOtherProcessFreedWhenItDies() {
    Peer peer({QStringLiteral("lock"), QStringLiteral("t_proc")});
    QCOMPARE(waitLine(peer.process, QStringLiteral("locked")), QStringLiteral("locked"));
    InstanceLock mine;
    QVERIFY(!mine.tryLock(QStringLiteral("t_proc")));
    peer.process.kill(); // no chance to clean up: the kernel must free the lock
    QVERIFY(peer.process.waitForFinished());
    QVERIFY(mine.tryLock(QStringLiteral("t_proc")));
}

void TestWinMsg::findRaiseAndSendAcrossProcesses() {
    const QString caption = QStringLiteral("Quadrell - Идентификация - Тест");
    Peer peer({QStringLiteral("window"), caption});
    QCOMPARE(waitLine(peer.process, QStringLiteral("ready")), QStringLiteral("ready"));

    const auto window = findWindow(
        [](const QString &c) { return c.size() > 8 && c.startsWith(QLatin1String("Quadrell")); });
    QVERIFY(window.has_value());
    QCOMPARE(window->caption, caption);
    QCOMPARE(window->program, QStringLiteral("peer"));
    QCOMPARE(window->pid, peer.process.processId());

    QVERIFY(raise(*window));
    QCOMPARE(waitLine(peer.process, QStringLiteral("raised")), "raised " + caption + " normal");

    const QByteArray bytes("\x00<results/>\xff", 12);
    QVERIFY(send(caption, bytes));
    QCOMPARE(waitLine(peer.process, QStringLiteral("received")),
             "received " + caption + " " + QString::fromLatin1(bytes.toHex()));
}

void TestWinMsg::sendToUnknownCaptionFails() {
    Peer peer({QStringLiteral("window"), QStringLiteral("Quadrell - report")});
    QCOMPARE(waitLine(peer.process, QStringLiteral("ready")), QStringLiteral("ready"));
    QVERIFY(!send(QStringLiteral("Quadrell - reporT"), "x"));
    QVERIFY(!findWindowByCaption(QStringLiteral("nothing")).has_value());
}

void TestWinMsg::socketIsPrivate() {
    Endpoint ep(QStringLiteral("selftest"));
    QVERIFY(ep.listen());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(ep.socketPath()).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(int(st.st_mode & 077), 0);
}

void TestWinMsg::badFrameDoesNotStopEndpoint() {
    Peer peer({QStringLiteral("window"), QStringLiteral("Quadrell - robust")});
    QCOMPARE(waitLine(peer.process, QStringLiteral("ready")), QStringLiteral("ready"));
    const auto window = findWindowByCaption(QStringLiteral("Quadrell - robust"));
    QVERIFY(window.has_value());
    {
        QLocalSocket s;
        s.connectToServer(window->socket);
        QVERIFY(s.waitForConnected(1000));
        s.write(QByteArray("\xff\xff\xff\xff garbage", 12)); // a length far past the limit
        s.waitForBytesWritten(1000);
        s.waitForDisconnected(2000);
        QCOMPARE(s.state(), QLocalSocket::UnconnectedState);
    }
    {
        QLocalSocket s; // a well-framed request that is no valid request
        s.connectToServer(window->socket);
        QVERIFY(s.waitForConnected(1000));
        s.write(QByteArray("\x00\x00\x00\x03"
                           "abc",
                           7));
        s.waitForBytesWritten(1000);
        QVERIFY(s.waitForReadyRead(2000));
    }
    QVERIFY(send(QStringLiteral("Quadrell - robust"), "ok"));
}

void TestWinMsg::staleSocketIsRemoved() {
    // A pid that cannot be running (above the kernel's limit) left a socket file behind.
    const QString stale = runtimeDir() + QStringLiteral("/quadrell-client-2147483646.sock");
    {
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    listWindows();
    QVERIFY(!QFile::exists(stale));
}

QTEST_MAIN(TestWinMsg)
#include "tst_winmsg.moc"
