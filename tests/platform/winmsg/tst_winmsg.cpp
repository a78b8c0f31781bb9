/*
 * Checks the instance lock, the messages between programs over local sockets, and the choice of a
 * private runtime folder. Tests across processes start the winmsg_peer program and follow it
 * through the lines it prints: they wait for "locked" or "ready" before acting, then for the line
 * that reports what arrived. The process environment is shared state: initTestCase, which Qt Test
 * runs first, points XDG_RUNTIME_DIR at a folder that both the tests and the peers they start use.
 * A test that changes the environment must put it back before the next one runs.
 */
#include "platform/winmsg/winmsg.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace qd::winmsg;

namespace {

// QD_BINARY_DIR is a string literal from the build, joined to the rest at compile time. The peer
// program has to be built before these tests run.
QString peerPath() {
    return QStringLiteral(QD_BINARY_DIR "/tests/winmsg_peer");
}

// Reads lines of the peer until one starts with `prefix`; the line, or "" after the timeout.
QString waitLine(QProcess &p, const QString &prefix, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        while (p.canReadLine()) {
            const QString line = QString::fromUtf8(p.readLine()).trimmed();
            // Other lines are read and dropped, so callers must wait for the peer's lines in the
            // order in which they are printed.
            if (line.startsWith(prefix))
                return line;
        }
        // Takes in the peer's output without an event loop. The short slices let the deadline be
        // checked between them.
        p.waitForReadyRead(50);
    }
    return {};
}

// Ties a peer process to a scope: a failed check returns from the test early, and the destructor
// still ends the process then.
struct Peer {
    QProcess process;
    explicit Peer(const QStringList &args) {
        process.start(peerPath(), args);
        // A started process need not hold its lock or listen on its socket yet, which is why tests
        // also wait for its first line.
        process.waitForStarted();
    }
    ~Peer() {
        if (process.state() != QProcess::NotRunning) {
            // Killing gives the peer no chance to tidy up, so its socket file can stay behind in
            // the runtime folder.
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
    void socketOfKilledProgramIsRemovedAtStart();
    void fallbackNobodyElseCanClaim_data();
    void fallbackNobodyElseCanClaim();
    void noSafeFolderIsSaid();
};

namespace {

// Sets environment variables for one scope and puts the old values back.
class EnvScope {
public:
    void set(const char *name, const QByteArray &value) {
        // Only the first call for a name saves the value, so setting a variable twice still
        // restores the original. An empty optional records that the variable was not set, which
        // differs from being set to nothing.
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                 : std::nullopt);
        // A null array, QByteArray(), removes the variable; an empty but non-null one sets it to
        // an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Runs on an early return from a failed check as well, so later tests find the environment
    // unchanged.
    ~EnvScope() {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace

// The build tree's runtime folder is too long for socket paths, and the shared fallback under
// /tmp would let test programs running side by side see each other: a short folder of our own.
void TestWinMsg::initTestCase() {
    // Static, because the folder must outlive this method: the tests that follow put their locks
    // and sockets in it.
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
    // The mask drops the file type bits and leaves the permissions; 0700 gives the owner full
    // access and others none.
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::getuid());
}

void TestWinMsg::longRuntimeDirStillGivesSockets() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir base;
    // A Unix socket path has room for 107 bytes and a terminator on Linux. These 90 characters and
    // "/quadrell-client-1.sock" already make 113, before the base folder is counted.
    const QString deep = base.filePath(QString(90, u'r'));
    QVERIFY(QDir().mkpath(deep));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    const QString dir = runtimeDir();
    Endpoint ep(QStringLiteral("client"));
    const bool listening = ep.listen();
    // Restored before the checks, since a failing one returns at once and would leave the deep
    // folder set for the tests after it.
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
    // The lock belongs to the object, not to the process: a second object is refused even here.
    QVERIFY(!b.tryLock(QStringLiteral("t_inproc")));
    a.unlock();
    QVERIFY(b.tryLock(QStringLiteral("t_inproc")));
    // A name that would lead out of the folder is refused, although nobody holds such a lock.
    QVERIFY(!a.tryLock(QStringLiteral("../escape")));
}

void TestWinMsg::lockHeldByOtherProcessFreedWhenItDies() {
    Peer peer({QStringLiteral("lock"), QStringLiteral("t_proc")});
    // Without this wait the test could take the lock before the peer does.
    QCOMPARE(waitLine(peer.process, QStringLiteral("locked")), QStringLiteral("locked"));
    InstanceLock mine;
    QVERIFY(!mine.tryLock(QStringLiteral("t_proc")));
    peer.process.kill(); // no chance to clean up: the kernel must free the lock
    QVERIFY(peer.process.waitForFinished());
    // Tried after waitForFinished, because the lock is sure to be free only once the process is
    // gone.
    QVERIFY(mine.tryLock(QStringLiteral("t_proc")));
}

void TestWinMsg::findRaiseAndSendAcrossProcesses() {
    // The Cyrillic letters have to survive the socket and the peer's output, both ways of passing
    // the caption.
    const QString caption = QStringLiteral("Quadrell - Идентификация - Тест");
    Peer peer({QStringLiteral("window"), caption});
    QCOMPARE(waitLine(peer.process, QStringLiteral("ready")), QStringLiteral("ready"));

    // "Quadrell" has 8 letters, so the size check leaves out a window titled with the bare name.
    const auto window = findWindow(
        [](const QString &c) { return c.size() > 8 && c.startsWith(QLatin1String("Quadrell")); });
    QVERIFY(window.has_value());
    QCOMPARE(window->caption, caption);
    // The name the peer program gave to its Endpoint, not the name of its executable.
    QCOMPARE(window->program, QStringLiteral("peer"));
    QCOMPARE(window->pid, peer.process.processId());

    QVERIFY(raise(*window));
    // The peer starts minimised, so "normal" shows that raising it also restored the window.
    QCOMPARE(waitLine(peer.process, QStringLiteral("raised")), "raised " + caption + " normal");

    // The length is given because the leading zero byte would end a C string: 1 zero, 10
    // characters of text and 1 byte 0xff make 12. Neither end byte may be lost or converted on the
    // way.
    const QByteArray bytes("\x00<results/>\xff", 12);
    QVERIFY(send(caption, bytes));
    QCOMPARE(waitLine(peer.process, QStringLiteral("received")),
             "received " + caption + " " + QString::fromLatin1(bytes.toHex()));
}

void TestWinMsg::sendToUnknownCaptionFails() {
    Peer peer({QStringLiteral("window"), QStringLiteral("Quadrell - report")});
    QCOMPARE(waitLine(peer.process, QStringLiteral("ready")), QStringLiteral("ready"));
    // Differs from the open window in the case of its last letter alone; a caption must match
    // exactly.
    QVERIFY(!send(QStringLiteral("Quadrell - reporT"), "x"));
    QVERIFY(!findWindowByCaption(QStringLiteral("nothing")).has_value());
}

void TestWinMsg::socketIsPrivate() {
    Endpoint ep(QStringLiteral("selftest"));
    QVERIFY(ep.listen());
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(ep.socketPath()).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    // 077 covers the bits of group and others: 0600 passes, while 0640 would leave 040.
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
        // The result is not checked, because the wait also returns false when the socket is
        // already disconnected. The state below decides.
        s.waitForDisconnected(2000);
        QCOMPARE(s.state(), QLocalSocket::UnconnectedState);
    }
    {
        QLocalSocket s; // a well-framed request that is no valid request
        s.connectToServer(window->socket);
        QVERIFY(s.waitForConnected(1000));
        // A frame is a four-byte length, highest byte first, then the body: here 3 and "abc", 7
        // bytes in all. The literal is split because a, b and c are hex digits and would otherwise
        // be taken into the \x03 escape.
        s.write(QByteArray("\x00\x00\x00\x03"
                           "abc",
                           7));
        s.waitForBytesWritten(1000);
        // A readable frame gets an answer even when its content makes no sense, unlike the one
        // with the impossible length, whose connection is closed.
        QVERIFY(s.waitForReadyRead(2000));
    }
    QVERIFY(send(QStringLiteral("Quadrell - robust"), "ok"));
}

void TestWinMsg::staleSocketIsRemoved() {
    // A pid that cannot be running (above the kernel's limit) left a socket file behind.
    const QString stale = runtimeDir() + QStringLiteral("/quadrell-client-2147483646.sock");
    {
        // A plain file is enough here, so the clean-up must not depend on the entry being a
        // socket.
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Called for its side effect: listing the windows clears away files whose process is gone.
    listWindows();
    QVERIFY(!QFile::exists(stale));
}

void TestWinMsg::socketOfKilledProgramIsRemovedAtStart() {
    Peer peer({QStringLiteral("window"), QStringLiteral("Quadrell - killed")});
    QCOMPARE(waitLine(peer.process, QStringLiteral("ready")), QStringLiteral("ready"));
    const QString left =
        runtimeDir() + QStringLiteral("/quadrell-peer-%1.sock").arg(peer.process.processId());
    QVERIFY(QFile::exists(left));
    peer.process.kill(); // no chance to remove its own socket
    QVERIFY(peer.process.waitForFinished());
    // Shows that the file outlives its process, so that its absence below is the work of listen().
    QVERIFY(QFile::exists(left));
    // Has another program name than the peer, so the clean-up must reach beyond an endpoint's own
    // kind of socket.
    Endpoint next(QStringLiteral("client"));
    QVERIFY(next.listen());
    QVERIFY(!QFile::exists(left));
    QVERIFY(QFile::exists(next.socketPath()));
}

// Without XDG_RUNTIME_DIR the folder is one under the user's home, which no other user can
// create first, whatever another user left in the shared temporary folder.
void TestWinMsg::fallbackNobodyElseCanClaim_data() {
    QTest::addColumn<QString>("claim"); // what sits at <temp>/quadrell-<uid>
    QTest::newRow("nothing") << "";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link elsewhere") << "link";
    // Giving a folder to another user takes root's rights, so for other users the row is left out.
    if (::getuid() == 0)
        QTest::newRow("another user's folder") << "other";
}

void TestWinMsg::fallbackNobodyElseCanClaim() {
    QFETCH(QString, claim);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/qdh-XXXXXX"));
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/qdt-XXXXXX"));
    const QString claimed = temp.path() + QStringLiteral("/quadrell-%1").arg(::getuid());
    if (claim == u"file") {
        QFile f(claimed);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (claim == u"link") {
        QVERIFY(QFile::link(home.path(), claimed));
    } else if (claim == u"other") {
        QVERIFY(QDir().mkdir(claimed));
        QCOMPARE(::chown(QFile::encodeName(claimed).constData(), 65534, 65534), 0);
    }
    // Set up after both folders, because QDir::tempPath() follows TMPDIR. Being declared last it
    // is also destroyed first, so the old environment is back before the folders are removed.
    EnvScope env;
    env.set("XDG_RUNTIME_DIR", QByteArray());
    // If set, this would take the place of ~/.cache, which the check below expects.
    env.set("XDG_CACHE_HOME", QByteArray());
    env.set("HOME", QFile::encodeName(home.path()));
    env.set("TMPDIR", QFile::encodeName(temp.path()));

    const QString dir = runtimeDir();
    QVERIFY2(dir.startsWith(home.path() + QStringLiteral("/.cache/quadrell/")), qPrintable(dir));
    struct stat st {};
    // lstat looks at the entry itself, so a link to a suitable folder would not pass as a folder.
    QCOMPARE(::lstat(QFile::encodeName(dir).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0700);
    QCOMPARE(st.st_uid, ::getuid());
    InstanceLock a, b;
    QVERIFY(a.tryLock(QStringLiteral("t_fallback")));
    QVERIFY(!b.tryLock(QStringLiteral("t_fallback")));
    Endpoint ep(QStringLiteral("client"));
    QVERIFY(ep.listen());
    QVERIFY(ep.socketPath().startsWith(dir));
}

void TestWinMsg::noSafeFolderIsSaid() {
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/qdn-XXXXXX"));
    const QString deepHome = base.filePath(QString(80, u'h')); // too deep for socket paths
    QVERIFY(QDir().mkpath(deepHome));
    const QString temp = base.filePath(QStringLiteral("t"));
    QVERIFY(QDir().mkpath(temp));
    // A plain file now sits at the name used under the temporary folder, so with the home too deep
    // no place is left for a runtime folder.
    QFile taken(temp + QStringLiteral("/quadrell-%1").arg(::getuid()));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    EnvScope env;
    env.set("XDG_RUNTIME_DIR", QByteArray());
    env.set("XDG_CACHE_HOME", QByteArray());
    env.set("HOME", QFile::encodeName(deepHome));
    env.set("TMPDIR", QFile::encodeName(temp));
    // Has to come before the call that warns. Qt Test also fails the test if the announced message
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No private runtime folder"));
    QCOMPARE(runtimeDir(), QString());
    InstanceLock lock;
    // With no folder, locking and listening must fail rather than fall back to a place others can
    // reach.
    QVERIFY(!lock.tryLock(QStringLiteral("t_none")));
    Endpoint ep(QStringLiteral("client"));
    QVERIFY(!ep.listen());
}

QTEST_MAIN(TestWinMsg)
#include "tst_winmsg.moc"
