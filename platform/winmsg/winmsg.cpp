/*
 * Lets the running programs of one user find each other's windows and exchange messages, and lets
 * a program hold a named lock that a second copy runs into. Lock files and sockets share the
 * folder runtimeDir() picks, with one socket per listening process, named after its program and
 * pid. To reach a caption, a sender asks the other sockets for their captions, then opens a new
 * connection for the request itself; a connection carries one length-prefixed frame each way.
 * Endpoint answers from its event loop, while the sending functions block their caller, so a busy
 * receiver shows up as a timeout.
 */
#include "platform/winmsg/winmsg.h"

#include <QApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd::winmsg {

using detail::frame;
using detail::kMaxFrame;
using detail::takeFrame;

namespace {

const QString kSocketPrefix = QStringLiteral("quadrell-");
const QString kSocketSuffix = QStringLiteral(".sock");

// A folder we own and nobody else may enter; created when missing.
bool ensurePrivateDir(const QByteArray &path) {
    // An existing entry is accepted for now; the checks below decide whether it can be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat, not stat: a symbolic link under this name must not pass for the folder it points to.
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // 077 covers every right of group and others, so a folder of ours found with mode 0755 is
    // brought to 0700 rather than refused.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

// Endpoint::handle() reads these three fields back in the same order and with the same stream
// version, so both sides must change together. Fields a verb does not need are sent empty, not
// left out.
QByteArray request(const QString &verb, const QString &caption = {}, const QByteArray &bytes = {}) {
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    ds.setVersion(QDataStream::Qt_6_4);
    ds << verb << caption << bytes;
    return out;
}

// One synchronous exchange with an endpoint. nullopt when it cannot be reached or does not answer
// in time; `refused` tells a socket nobody listens on any more.
std::optional<QByteArray> exchange(const QString &socketPath, const QByteArray &payload,
                                   int timeoutMs, bool *refused = nullptr) {
    if (refused)
        *refused = false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        // Only these two errors hint at a dead owner. A timeout leaves `refused` false, so
        // listWindows() keeps the socket of a program that is merely slow.
        if (refused)
            *refused = socket.error() == QLocalSocket::ConnectionRefusedError ||
                       socket.error() == QLocalSocket::ServerNotFoundError;
        return std::nullopt;
    }
    socket.write(frame(payload));
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QByteArray buffer;
    // This deadline covers the reply alone. Connecting and writing have their own timeoutMs each,
    // so one exchange can last about three times the value given.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QByteArray reply;
        bool bad = false;
        if (takeFrame(buffer, reply, bad))
            return reply;
        if (bad || deadline.hasExpired())
            return std::nullopt;
        // Data that arrived during the write is already buffered, and waitForReadyRead() would
        // wait for more on top of it, so bytesAvailable() is asked first. A peer that closes
        // before its frame is whole ends the loop here.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        buffer += socket.readAll();
    }
}

struct EndpointFile {
    QString path;
    QString program;
    qint64 pid = 0;
    QDateTime modified;
};

QList<EndpointFile> endpointFiles() {
    QList<EndpointFile> out;
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return out;
    // QDir::System is needed for the listing to include sockets, which are not regular files.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        {kSocketPrefix + QStringLiteral("*") + kSocketSuffix}, QDir::System | QDir::Files);
    for (const QFileInfo &fi : entries) {
        // quadrell-<program>-<pid>.sock
        const QString stem = fi.fileName().mid(kSocketPrefix.size()).chopped(kSocketSuffix.size());
        // The last dash separates the pid, so a program name may hold dashes itself: "my-tool-42"
        // gives program "my-tool" and pid 42. A stem with no dash, or with nothing before it, is
        // skipped.
        const qsizetype dash = stem.lastIndexOf(u'-');
        if (dash <= 0)
            continue;
        bool ok = false;
        const qint64 pid = stem.mid(dash + 1).toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        out.append({fi.filePath(), stem.left(dash), pid, fi.lastModified()});
    }
    // Newest socket first. listWindows() keeps this order and findWindow() takes the first match,
    // so of two programs with the same caption the one with the newer socket is chosen.
    std::stable_sort(out.begin(), out.end(), [](const EndpointFile &a, const EndpointFile &b) {
        return a.modified > b.modified;
    });
    return out;
}

bool processAlive(qint64 pid) {
    // Signal 0 sends nothing and only tests whether the pid exists; EPERM means that it does, but
    // belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Sockets of programs that were killed (no chance to remove their own): their process is gone
// and nobody answers on them.
void removeDeadEndpoints() {
    const qint64 self = QCoreApplication::applicationPid();
    for (const EndpointFile &ep : endpointFiles()) {
        if (ep.pid == self || processAlive(ep.pid))
            continue;
        QLocalSocket probe;
        // A missing pid is not enough to delete the file: a program in another pid namespace can
        // look gone by its number and still answer. Whoever accepts the connection keeps the
        // socket.
        probe.connectToServer(ep.path);
        if (probe.waitForConnected(100)) {
            probe.abort();
            continue;
        }
        QFile::remove(ep.path);
    }
}

} // namespace

namespace {

// A socket's whole path must fit in sun_path (108 bytes): room for our longest socket name.
constexpr qsizetype kMaxDirLength = 107 - 40;

// A folder of ours that nobody else may write to, so nobody else can swap what is inside.
bool ownedAndClosed(const QByteArray &path) {
    struct stat st {};
    // 022 is the write permission of group and others: 0755 passes, 0775 does not. Unlike
    // ensurePrivateDir(), this neither creates nor changes anything.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 022) == 0;
}

// The per-user cache folder (where only we can create anything), with a folder for this host:
// a home shared between machines must not mix their sockets.
QByteArray homeRuntimeDir() {
    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // A relative path would depend on the current folder, so it counts as unset. The home folder
    // must then pass the ownership test, because .cache may be created in it.
    if (cache.isEmpty() || !cache.startsWith('/')) {
        const QByteArray home = QFile::encodeName(QDir::homePath());
        if (home.isEmpty() || home == "/" || !ownedAndClosed(home))
            return {};
        cache = home + "/.cache";
    }
    while (cache.size() > 1 && cache.endsWith('/'))
        cache.chop(1);
    const QByteArray mine = cache + "/quadrell";
    // Cut to 16 bytes to keep the socket path short. A '/' would make two folders of one name, so
    // it becomes '_'; a host without a name uses "run-local".
    QByteArray host = QSysInfo::machineHostName().toUtf8().left(16);
    host.replace('/', '_');
    const QByteArray run = mine + "/run-" + (host.isEmpty() ? QByteArray("local") : host);
    if (run.size() > kMaxDirLength)
        return {};
    // mkdir makes one level only, so cache, mine and run are made in this order. If the parent of
    // the cache folder is missing, the result is empty.
    if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!ownedAndClosed(cache) || !ensurePrivateDir(mine) || !ensurePrivateDir(run))
        return {};
    return run;
}

} // namespace

// Tries the candidates in a fixed order and checks them anew on each call. Programs meet only when
// they arrive at the same folder, so a change to the order or the tests has to reach all of them
// together. An empty result means no folder: tryLock() and listen() then return false, and
// endpointFiles() finds nothing.
QString runtimeDir() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    // sizeof counts the closing zero, so 10 is added and the variable may hold at most 57 bytes to
    // stay within 67; /run/user/1000 has 14.
    if (!xdg.isEmpty() && xdg.size() + qsizetype(sizeof("/quadrell")) <= kMaxDirLength) {
        struct stat st {};
        if (::stat(xdg.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
            const QByteArray mine = xdg + "/quadrell";
            if (ensurePrivateDir(mine))
                return QString::fromLocal8Bit(mine);
        }
    }
    // Not in the shared temporary folder first: a name there can be taken by another user before
    // us, which would leave us without a lock and without messages.
    const QByteArray home = homeRuntimeDir();
    if (!home.isEmpty())
        return QString::fromLocal8Bit(home);
    // Last resort, for a home too deep for socket paths: a folder there is used only when it
    // turns out to be ours and private.
    const QByteArray temp =
        QFile::encodeName(QDir::tempPath()) + "/quadrell-" + QByteArray::number(::getuid());
    if (temp.size() <= kMaxDirLength && ensurePrivateDir(temp))
        return QString::fromLocal8Bit(temp);
    // runtimeDir() is called for each lock and lookup; the flag limits the warning to once per
    // process.
    static std::atomic_bool said{false};
    if (!said.exchange(true))
        qWarning("No private runtime folder could be had (XDG_RUNTIME_DIR is not set or not "
                 "usable, the home folder is not private or too deep, and %s is not ours): "
                 "a second copy of a program may start, and the programs cannot reach each "
                 "other.",
                 temp.constData());
    return {};
}

// ---- InstanceLock ----

InstanceLock::~InstanceLock() {
    unlock();
}

// The lock is the flock on the open file, not the file's existence, so a .lock file left by a
// killed program blocks nobody: the kernel drops the lock with the last descriptor. On false,
// m_busy tells a lock held elsewhere from any other failure. An object that already holds a lock
// returns true whatever name it is given.
bool InstanceLock::tryLock(const QString &name) {
    m_busy = false;
    if (m_fd >= 0)
        return true;
    const QString dir = runtimeDir();
    if (dir.isEmpty() || name.isEmpty() || name.contains(u'/'))
        return false;
    const QByteArray path = QFile::encodeName(dir + u'/' + name + QStringLiteral(".lock"));
    // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited copy would
    // hold the lock after this one has ended.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before close(), which may change it.
        m_busy = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Emptied first, or a shorter pid would leave old digits behind: "123" written over "98765"
    // would read as "123", a line break and "5". The pid only serves holder(); the lock stands
    // even if writing it fails.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    return true;
}

// Reads the pid without testing the lock. unlock() leaves the file and its text in place, so the
// number names a current holder only while the lock is known to be taken. 0 stands for no usable
// pid.
qint64 InstanceLock::holder(const QString &name) {
    const QString dir = runtimeDir();
    if (dir.isEmpty() || name.isEmpty() || name.contains(u'/'))
        return 0;
    const QByteArray path = QFile::encodeName(dir + u'/' + name + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    ::close(fd);
    if (n <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(buffer, int(n)).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

// Does nothing without a lock, so the destructor can follow an explicit call. The file is not
// deleted: otherwise one program could hold the lock on the removed file while another locks a new
// one of the same name.
void InstanceLock::unlock() {
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

// ---- Endpoint ----

Endpoint::Endpoint(const QString &program, QObject *parent)
    : QObject(parent), m_program(program), m_captions(&Endpoint::visibleCaptions) {
    // The default raiser takes the first visible window with exactly this title. If
    // setCaptionSource() supplies captions that are not window titles, setRaiser() has to match,
    // or raising a listed caption fails.
    m_raiser = [](const QString &caption) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == caption)
                return raiseWidget(w);
        }
        return false;
    };
}

Endpoint::~Endpoint() {
    if (m_server) {
        // The name is fetched before close(), which clears it.
        const QString path = m_server->fullServerName();
        m_server->close();
        QFile::remove(path);
    }
}

QString Endpoint::socketPath() const {
    return endpointPath(m_program, QCoreApplication::applicationPid());
}

QString endpointPath(const QString &program, qint64 pid) {
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return {};
    // endpointFiles() takes this name apart again, so the two must agree: program "client" with
    // pid 42 gives quadrell-client-42.sock.
    return dir + u'/' + kSocketPrefix + program + u'-' + QString::number(pid) + kSocketSuffix;
}

// An identity is a caption without a window: handle() adds it to the captions it lists and accepts
// for "send" and "deliver", while "present" and the default raiser look at windows only.
void Endpoint::addIdentity(const QString &caption) {
    if (!m_identities.contains(caption))
        m_identities.append(caption);
}

void Endpoint::removeIdentity(const QString &caption) {
    m_identities.removeAll(caption);
}

void Endpoint::setDeliverHandler(DeliverHandler handler) {
    m_deliver = std::move(handler);
}

// A repeated call while listening changes nothing. The socket options and the removal of an old
// file must come before listen(): options set later have no effect on the socket, and an existing
// file blocks the address. After a failure m_server is empty again, so a later call starts afresh.
bool Endpoint::listen() {
    if (m_server && m_server->isListening())
        return true;
    const QString path = socketPath();
    if (path.isEmpty())
        return false;
    removeDeadEndpoints();
    m_server = std::make_unique<QLocalServer>();
    // The folder is private already; the socket is too, in case the folder's mode is changed.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path); // a socket left by a dead process of the same pid
    if (!m_server->listen(path)) {
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &Endpoint::onConnection);
    return true;
}

void Endpoint::setCaptionSource(std::function<QStringList()> source) {
    m_captions = std::move(source);
}

void Endpoint::setRaiser(std::function<bool(const QString &)> raiser) {
    m_raiser = std::move(raiser);
}

QStringList Endpoint::visibleCaptions() {
    QStringList out;
    // The active window first: it is the one a user would expect to come forward.
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        out.append(active->windowTitle());
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The active window was handled above and is skipped here, so it is not listed twice.
        // Other windows that share a title each get an entry.
        if (w->isVisible() && w->isWindow() && w != QApplication::activeWindow() &&
            !w->windowTitle().isEmpty())
            out.append(w->windowTitle());
    }
    return out;
}

// Without a visible active window, as when another program has the focus, the first visible window
// with a title is taken, in Qt's list order rather than stacking order. nullptr when there is
// none.
QWidget *Endpoint::foremostWindow() {
    QWidget *target = QApplication::activeWindow();
    if (!target || !target->isVisible()) {
        target = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isWindow() && !w->windowTitle().isEmpty()) {
                target = w;
                break;
            }
        }
    }
    return target;
}

bool Endpoint::raiseWidget(QWidget *widget) {
    if (!widget)
        return false;
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized.
    if (widget->isMinimized())
        widget->setWindowState((widget->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    widget->show();
    widget->raise();
    widget->activateWindow();
    return true;
}

// The length is four bytes, big-endian, and does not count itself: "1" becomes 00 00 00 01 31. The
// size limit is applied by the reader in takeFrame().
QByteArray detail::frame(const QByteArray &payload) {
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

// Takes one whole frame off the front of `buffer`. False with `bad` unset means that more bytes
// are needed, and the buffer is untouched; `bad` means the stream cannot be used. With length 5
// and 7 bytes buffered, 7 - 4 = 3 is less than 5, so the caller reads on.
bool detail::takeFrame(QByteArray &buffer, QByteArray &payload, bool &bad) {
    bad = false;
    if (buffer.size() < 4)
        return false;
    const quint32 len = qFromBigEndian<quint32>(buffer.constData());
    // Judged from the first four bytes alone, so an oversized frame is refused without waiting for
    // its payload.
    if (len > kMaxFrame) {
        bad = true;
        return false;
    }
    if (quint32(buffer.size()) - 4 < len)
        return false;
    payload = buffer.mid(4, len);
    buffer.remove(0, 4 + len);
    return true;
}

void Endpoint::onConnection() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Creates the empty buffer. An entry in m_pending means "not answered yet", which
        // onReadyRead() and the timer test, so it must exist before either can run.
        m_pending[socket];
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Covers sockets that go away before their request is complete. By then the object is
        // being destroyed, so forget() uses the pointer only as a key.
        connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A peer that never finishes its request does not keep the connection for ever.
        QTimer::singleShot(detail::kRequestTimeoutMs, socket, [this, socket] {
            // An answered request has left m_pending, so the timer does not cut off a reply still
            // on its way. With the socket as context, the timer ends with it.
            if (m_pending.count(socket)) {
                forget(socket);
                socket->abort();
            }
        });
        // Bytes that arrived before readyRead was connected may not raise the signal again, so
        // they are fetched here.
        if (socket->bytesAvailable())
            onReadyRead(socket);
    }
}

void Endpoint::forget(QLocalSocket *socket) {
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    m_buffered -= it->second.size();
    m_pending.erase(it);
}

void Endpoint::onReadyRead(QLocalSocket *socket) {
    const auto it = m_pending.find(socket);
    if (it == m_pending.end()) {
        socket->readAll(); // answered already: whatever follows is not read
        return;
    }
    QByteArray &buffer = it->second;
    // One request per connection, of one frame at most; and all connections together hold no
    // more than a bound, so a peer cannot make the program buffer without end.
    const qint64 room = 4 + qint64(detail::kMaxFrame) - buffer.size();
    // Compared with `room` before anything is read. With 10 bytes held, `room` is kMaxFrame - 6,
    // so a payload of exactly kMaxFrame still fits beside its length.
    const qint64 available = socket->bytesAvailable();
    if (available > room || m_buffered + available > detail::kMaxBuffered) {
        forget(socket);
        socket->abort();
        return;
    }
    const QByteArray more = socket->read(available);
    buffer += more;
    m_buffered += more.size();
    QByteArray payload;
    bool bad = false;
    if (!takeFrame(buffer, payload, bad)) {
        if (bad) {
            forget(socket);
            socket->abort();
        }
        return;
    }
    // Done before handle(), so a handler that runs its own event loop does not get the same
    // request read or timed out again. `it` and `buffer` are invalid from here on; `payload` is a
    // copy.
    forget(socket);
    // The reply ends the connection.
    socket->write(frame(handle(payload)));
    socket->flush();
    // Lets unsent bytes go out before closing, where abort() would drop them.
    socket->disconnectFromServer();
}

// Carries out one request and returns the bare reply, whose form depends on the verb: a caption
// list, "1" or "0", or the "A"/"N" form. An unreadable payload or unknown verb gives "0", which
// deliver() takes as not delivered because it lacks the "A".
QByteArray Endpoint::handle(const QByteArray &payload) {
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_4);
    QString verb, caption;
    QByteArray bytes;
    in >> verb >> caption >> bytes;
    if (in.status() != QDataStream::Ok)
        return "0";
    // Asked anew for each request, so a title that changed after the sender's lookup makes "send"
    // and "deliver" fail.
    QStringList captions = m_captions ? m_captions() : QStringList();
    captions += m_identities;
    if (verb == u"list") {
        QByteArray out;
        QDataStream ds(&out, QIODevice::WriteOnly);
        ds.setVersion(QDataStream::Qt_6_4);
        ds << captions;
        return out;
    }
    if (verb == u"present") {
        QWidget *target = foremostWindow();
        // Emitted even without a window, then with an empty title; the reply is "0" in that case,
        // since raiseWidget() refuses nullptr.
        emit raiseRequested(target ? target->windowTitle() : QString());
        return raiseWidget(target) ? "1" : "0";
    }
    if (verb == u"raise") {
        // The signal comes before the raiser, so a directly connected slot can still show the
        // window the raiser then looks for.
        emit raiseRequested(caption);
        return m_raiser && m_raiser(caption) ? "1" : "0";
    }
    if (verb == u"send") {
        if (!captions.contains(caption))
            return "0";
        // Answered first and delivered from the event loop, so a receiver that shows a box does not
        // keep the sender waiting into its timeout.
        QMetaObject::invokeMethod(
            this, [this, caption, bytes] { emit received(caption, bytes); }, Qt::QueuedConnection);
        // Says that the caption is known and the message queued, not that a receiver has acted on
        // it.
        return "1";
    }
    if (verb == u"deliver") {
        // "A" and the receiver's answer, or "N": nobody here took it.
        std::optional<QByteArray> answer;
        // The handler runs before the reply is written, so its time counts against the sender's
        // timeout.
        if (m_deliver && captions.contains(caption))
            answer = m_deliver(caption, bytes);
        // A handler that takes the message but has nothing to say returns an empty array, sent as
        // "A" alone; nullopt becomes "N".
        return answer ? QByteArray("A") + *answer : QByteArray("N");
    }
    return "0";
}

// ---- the sending side ----

QList<WindowRef> listWindows(int timeoutMs) {
    QList<WindowRef> out;
    const qint64 self = QCoreApplication::applicationPid();
    // Programs are asked one after another, each with its own timeouts, so every hung one adds to
    // the wait.
    for (const EndpointFile &ep : endpointFiles()) {
        // Our own endpoint could not answer while this thread is blocked in exchange(). Searches
        // by caption therefore do not find this program's own windows.
        if (ep.pid == self)
            continue;
        bool refused = false;
        const auto reply = exchange(ep.path, request(QStringLiteral("list")), timeoutMs, &refused);
        if (!reply) {
            // Both signs are required before the file is deleted: nobody listens and the process
            // is gone.
            if (refused && !processAlive(ep.pid))
                QFile::remove(ep.path);
            continue;
        }
        QDataStream in(*reply);
        in.setVersion(QDataStream::Qt_6_4);
        QStringList captions;
        in >> captions;
        if (in.status() != QDataStream::Ok)
            continue;
        for (const QString &c : captions)
            out.append({ep.path, ep.program, ep.pid, c});
    }
    return out;
}

std::optional<WindowRef> findWindow(const std::function<bool(const QString &)> &match,
                                    int timeoutMs) {
    // The whole list is gathered before the first comparison, so an early match does not shorten
    // the wait.
    for (const WindowRef &w : listWindows(timeoutMs)) {
        if (match(w.caption))
            return w;
    }
    return std::nullopt;
}

std::optional<WindowRef> findWindowByCaption(const QString &caption, int timeoutMs) {
    return findWindow([&](const QString &c) { return c == caption; }, timeoutMs);
}

bool present(const QString &program, qint64 pid, int timeoutMs) {
    const QString path = endpointPath(program, pid);
    if (path.isEmpty())
        return false;
    const auto reply = exchange(path, request(QStringLiteral("present")), timeoutMs);
    return reply && *reply == "1";
}

bool raise(const WindowRef &window, int timeoutMs) {
    // The caption goes along as it was when listed; if the title has changed since, the default
    // raiser finds nothing and the result is false.
    const auto reply =
        exchange(window.socket, request(QStringLiteral("raise"), window.caption), timeoutMs);
    return reply && *reply == "1";
}

std::optional<QByteArray> deliver(const QString &socketPath, const QString &caption,
                                  const QByteArray &bytes, int timeoutMs) {
    if (socketPath.isEmpty())
        return std::nullopt;
    const auto reply =
        exchange(socketPath, request(QStringLiteral("deliver"), caption, bytes), timeoutMs);
    // nullopt also covers a timeout, after which the receiver may still have handled the message,
    // so sending it again can deliver it twice. An empty array means taken, with an empty answer.
    if (!reply || !reply->startsWith('A'))
        return std::nullopt;
    return reply->mid(1);
}

std::optional<QByteArray> deliver(const QString &caption, const QByteArray &bytes, int timeoutMs) {
    // Lookup and delivery are separate connections with separate timeouts. A window closed in
    // between makes the second one fail, and the caller gets nullopt.
    const auto window = findWindowByCaption(caption, timeoutMs);
    if (!window)
        return std::nullopt;
    return deliver(window->socket, caption, bytes, timeoutMs);
}

bool send(const QString &caption, const QByteArray &bytes, int timeoutMs) {
    const auto window = findWindowByCaption(caption, timeoutMs);
    if (!window)
        return false;
    const auto reply =
        exchange(window->socket, request(QStringLiteral("send"), caption, bytes), timeoutMs);
    // True as soon as the receiver has queued the message; use deliver() when its answer matters.
    return reply && *reply == "1";
}

} // namespace qd::winmsg
