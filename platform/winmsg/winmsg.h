#pragma once
// Messages between our running programs (the stand-in for window messages and WM_COPYDATA), finding
// a window by caption among them, bringing it to the front, and the per-user single-instance lock.
//
// Every running program opens one Endpoint: a local socket in the per-user runtime folder, which
// only its owner can reach. Other programs of the same user ask it for its window captions, ask it
// to raise one of them, or hand it bytes addressed to a caption.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace qd::winmsg {

// The program names our programs' endpoints go by.
inline const QString kClientProgram = QStringLiteral("client");
inline const QString kReportProgram = QStringLiteral("report");

// The per-user runtime folder: a folder "quadrell" (mode 0700) in $XDG_RUNTIME_DIR when that is
// ours and short enough for socket paths; otherwise "quadrell/run-<host>" (mode 0700) in the
// user's cache folder ($XDG_CACHE_HOME, ~/.cache), where no other user can create anything; for
// a home too deep for socket paths, <temp>/quadrell-<uid> when it is ours and private. Empty, with
// a warning in the log, when no safe folder can be had: then no lock and no endpoint work.
QString runtimeDir();

// An exclusive lock on a file of the runtime folder, held while this object (or the process)
// lives; the kernel drops it when the process dies, however it dies.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this object now holds the lock `name` (or already did). False when another
    // process holds it or the lock file cannot be opened. The holder writes its process id into
    // the lock file, so that a second start knows whom to hand over to.
    bool tryLock(const QString &name);
    void unlock();
    bool held() const { return m_fd >= 0; }
    // Whether the last tryLock failed because another process holds the lock (not because the
    // lock file could not be had).
    bool busy() const { return m_busy; }

    // The process that holds lock `name`, as it wrote when it took it; 0 when unknown.
    static qint64 holder(const QString &name);

private:
    int m_fd = -1;
    bool m_busy = false;
};

// One top-level window of one of our running programs.
struct WindowRef {
    QString socket;  // the endpoint that owns it
    QString program; // "client", "admin", "report"
    qint64 pid = 0;
    QString caption;
};

// The receiving end of a program. Answers "list", "raise" and "send" requests from our other
// programs on the thread of the event loop.
class Endpoint : public QObject {
    Q_OBJECT
public:
    explicit Endpoint(const QString &program, QObject *parent = nullptr);
    ~Endpoint() override;

    // Opens the socket; false when the runtime folder or the socket cannot be had.
    bool listen();
    QString socketPath() const;

    // Captions offered to other programs; by default the visible top-level widgets' titles,
    // topmost first as far as the toolkit knows.
    void setCaptionSource(std::function<QStringList()> source);
    // Raising a caption; by default the visible top-level widget with that title is restored when
    // minimised, raised and activated. Returns whether a window was found.
    void setRaiser(std::function<bool(const QString &caption)> raiser);

    // Identities offered besides the window captions (addresses that are not windows, such as
    // those a program hands out for one conversation).
    void addIdentity(const QString &caption);
    void removeIdentity(const QString &caption);

    // Answers "deliver" requests: the handler's answer goes back to the sender; nullopt (or no
    // handler) tells the sender that nothing here took the message.
    using DeliverHandler =
        std::function<std::optional<QByteArray>(const QString &caption, const QByteArray &bytes)>;
    void setDeliverHandler(DeliverHandler handler);

    static QStringList visibleCaptions();
    // The active window, else the first visible top-level window with a caption; nullptr when
    // nothing is on screen.
    static QWidget *foremostWindow();
    static bool raiseWidget(QWidget *widget);

signals:
    void raiseRequested(const QString &caption);
    // Bytes another program sent to one of our windows; copied, so the sender may go on at once.
    void received(const QString &caption, const QByteArray &bytes);

private:
    void onConnection();
    void onReadyRead(QLocalSocket *socket);
    void forget(QLocalSocket *socket);
    QByteArray handle(const QByteArray &request);

    QString m_program;
    std::unique_ptr<QLocalServer> m_server;
    std::function<QStringList()> m_captions;
    std::function<bool(const QString &)> m_raiser;
    QStringList m_identities;
    DeliverHandler m_deliver;
    // The requests of open connections not yet complete, and their size all together.
    std::unordered_map<QLocalSocket *, QByteArray> m_pending;
    qint64 m_buffered = 0;
};

// Every window of our running programs of this user, endpoint by endpoint (newest endpoint first),
// each endpoint's windows in its own order. Endpoints of dead programs are removed. This process's
// own endpoint is skipped.
QList<WindowRef> listWindows(int timeoutMs = 1000);
// The first window whose caption satisfies `match`.
std::optional<WindowRef> findWindow(const std::function<bool(const QString &)> &match,
                                    int timeoutMs = 1000);
std::optional<WindowRef> findWindowByCaption(const QString &caption, int timeoutMs = 1000);
// Asks the endpoint of `program` in process `pid` to bring its foremost window to the front
// (restored when minimised); true when it said it did.
bool present(const QString &program, qint64 pid, int timeoutMs = 1000);
// Asks the owner of `window` to restore and raise it; true when it said it did.
bool raise(const WindowRef &window, int timeoutMs = 1000);
// Hands `bytes` to the window with exactly this caption; true when a program took them.
bool send(const QString &caption, const QByteArray &bytes, int timeoutMs = 1000);

// The socket of the endpoint of `program` in process `pid` (it need not exist).
QString endpointPath(const QString &program, qint64 pid);
// Hands `bytes` to the identity `caption` of the endpoint at `socketPath` and returns its
// receiver's own answer; nullopt when the endpoint cannot be reached, does not answer in time, or
// has no receiver that took the message.
std::optional<QByteArray> deliver(const QString &socketPath, const QString &caption,
                                  const QByteArray &bytes, int timeoutMs = 1000);
// The same to whichever endpoint offers `caption`.
std::optional<QByteArray> deliver(const QString &caption, const QByteArray &bytes,
                                  int timeoutMs = 1000);

namespace detail {
// The largest request or reply; one connection never holds more than one frame of it.
inline constexpr quint32 kMaxFrame = 64u * 1024u * 1024u;
// What all connections of an endpoint may hold together before the newest is dropped.
inline constexpr qint64 kMaxBuffered = 2LL * kMaxFrame;
// A connection that has not sent its whole request by then is dropped.
inline constexpr int kRequestTimeoutMs = 10000;
// A frame: the payload's length (4 bytes, big-endian) and the payload.
QByteArray frame(const QByteArray &payload);
// Takes one whole frame off the front of `buffer`; false when it is not complete yet. `bad` is
// set when the declared length is out of bounds.
bool takeFrame(QByteArray &buffer, QByteArray &payload, bool &bad);
} // namespace detail

} // namespace qd::winmsg
