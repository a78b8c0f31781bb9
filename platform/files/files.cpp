#include "platform/files/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qd::files {

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("qd::files", text);
}

// Closes a descriptor once, however the function that opened it ends.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void adopt(int fd) {
        reset();
        m_fd = fd;
    }
    // Hands the descriptor over, open.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now; returns close()'s errno (0 when it went well), which on some file systems is
    // the first word of a failed write.
    int reset() {
        int err = 0;
        if (m_fd >= 0 && ::close(m_fd) != 0)
            err = errno;
        m_fd = -1;
        return err == EINTR ? 0 : err;
    }

private:
    int m_fd;
};

int openRetrying(const char *path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes everything or returns the errno that stopped it. A short count is not the end: the next
// call says why the system took no more (ENOSPC, EFBIG, EDQUOT, EIO).
int writeAll(int fd, const char *data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

void syncFolder(const QByteArray &folder) {
    // Makes the rename itself durable. Some file systems cannot sync a folder; the file's data is
    // on disk already, so that is no reason to call the save failed.
    Fd dir(openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace

namespace {

// Opens a regular file for reading and checks its size against `maxSize` (< 0: none); on
// failure `out` says why and the descriptor is closed. The open does not block.
void openForReading(const QString &path, qint64 maxSize, Fd &fd, struct stat &st, ReadResult &out) {
    if (path.isEmpty()) {
        out.status = ReadStatus::Missing;
        out.error = errnoText(ENOENT);
        return;
    }
    // Non-blocking, so that a named pipe in the file's place cannot hang the open.
    fd.adopt(openRetrying(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        const int err = errno;
        out.status = err == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        out.error = errnoText(err);
        return;
    }
    if (::fstat(fd.get(), &st) != 0) {
        out.error = errnoText(errno);
        fd.reset();
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        out.error = S_ISDIR(st.st_mode) ? tr("It is a folder, not a file.") : tr("Not a file.");
        fd.reset();
        return;
    }
    if (maxSize >= 0 && st.st_size > maxSize) {
        out.status = ReadStatus::TooLarge;
        out.error = tr("The file is too large: more than %1 MB.")
                        .arg(QString::number(double(maxSize) / (1024.0 * 1024.0), 'g', 4));
        fd.reset();
        return;
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    out.status = ReadStatus::Ok;
}

} // namespace

ReadResult readFile(const QString &path, qint64 maxSize) {
    ReadResult out;
    Fd fd;
    struct stat st {};
    openForReading(path, maxSize, fd, st, out);
    if (!out.ok())
        return out;
    out.status = ReadStatus::Unreadable;
    auto tooLarge = [&] {
        out.status = ReadStatus::TooLarge;
        out.bytes.clear();
        out.error = tr("The file is too large: more than %1 MB.")
                        .arg(QString::number(double(maxSize) / (1024.0 * 1024.0), 'g', 4));
        return out;
    };
    // The size may change while we read (a writer that does not replace): read to the end, within
    // the limit. One byte more than the size, to see the end without a second round.
    const qint64 limit = maxSize >= 0 ? maxSize : qint64(std::numeric_limits<qsizetype>::max() / 2);
    QByteArray &buf = out.bytes;
    buf.resize(qsizetype(std::min<qint64>(st.st_size, limit)) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == buf.size()) {
            if (have > limit)
                return tooLarge();
            buf.resize(qsizetype(std::min<qint64>(qint64(have) * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd.get(), buf.data() + have, size_t(buf.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.error = errnoText(errno);
            buf.clear();
            return out;
        }
        if (n == 0)
            break;
        have += n;
    }
    if (have > limit)
        return tooLarge();
    buf.truncate(have);
    out.status = ReadStatus::Ok;
    return out;
}

PieceReader::~PieceReader() {
    if (m_fd >= 0)
        ::close(m_fd);
}

ReadResult PieceReader::open(const QString &path, qint64 maxSize) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = m_done = 0;
    ReadResult out;
    Fd fd;
    struct stat st {};
    openForReading(path, maxSize, fd, st, out);
    if (out.ok()) {
        m_size = st.st_size;
        m_fd = fd.release(); // open until this reader ends
    }
    return out;
}

qsizetype PieceReader::read(char *into, qsizetype max) {
    const qint64 left = m_size - m_done;
    if (m_fd < 0 || left <= 0 || max <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, into, size_t(std::min<qint64>(left, max)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_error = errnoText(errno);
            return -1;
        }
        if (n == 0) {
            m_error = tr("The file became shorter while it was read.");
            return -1;
        }
        m_done += n;
        return qsizetype(n);
    }
}

bool PieceReader::more() {
    if (m_fd < 0)
        return false;
    char c;
    ssize_t n;
    do {
        n = ::read(m_fd, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n != 0;
}

namespace {

ReadResult &tooLarge(ReadResult &out, qint64 maxSize) {
    out.status = ReadStatus::TooLarge;
    out.bytes.clear();
    out.error = tr("The file is too large: more than %1 MB.")
                    .arg(QString::number(double(maxSize) / (1024.0 * 1024.0), 'g', 4));
    return out;
}

// Fills `buf` from the file as far as it goes; the bytes read, or -1 with the errno in `err`.
qsizetype readPiece(int fd, char *buf, qsizetype room, int &err) {
    qsizetype have = 0;
    while (have < room) {
        const ssize_t n = ::read(fd, buf + have, size_t(room - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = errno;
            return -1;
        }
        if (n == 0)
            break;
        have += n;
    }
    return have;
}

enum class PieceEnd { Reading, End, Error, TooLarge };

// The pieces of a large file read and prepared on a second thread while the caller's thread
// takes the ones before: reading and deciphering overlap what is made of the text. A few
// buffers go round between the two, so the memory stays small whatever the file's size.
class PieceRing {
public:
    PieceRing(int fd, qint64 limit, const Pieces &to) : m_fd(fd), m_limit(limit), m_to(to) {
        for (int i = 0; i < kSlots; ++i) {
            m_slots[i].data.reset(new char[size_t(kPieceSize)]);
            m_free.push_back(i);
        }
    }

    // Hands every piece to the caller's `piece`; how the reading ended, and its errno.
    PieceEnd run(int &err) {
        std::thread reader([this] { read(); });
        for (;;) {
            int slot;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock,
                               [this] { return !m_ready.empty() || m_end != PieceEnd::Reading; });
                if (m_ready.empty())
                    break;
                slot = m_ready.front();
                m_ready.pop_front();
            }
            m_to.piece(m_slots[slot].data.get(), m_slots[slot].size);
            {
                const std::lock_guard lock(m_mutex);
                m_free.push_back(slot);
            }
            m_changed.notify_all();
        }
        reader.join();
        err = m_err;
        return m_end;
    }

private:
    static constexpr int kSlots = 4;
    struct Slot {
        std::unique_ptr<char[]> data;
        qsizetype size = 0;
    };

    void finish(PieceEnd end, int err = 0) {
        {
            const std::lock_guard lock(m_mutex);
            m_end = end;
            m_err = err;
        }
        m_changed.notify_all();
    }

    void read() {
        qint64 total = 0;
        for (;;) {
            int slot;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_free.empty(); });
                slot = m_free.front();
                m_free.pop_front();
            }
            int err = 0;
            const qsizetype n = readPiece(m_fd, m_slots[slot].data.get(), kPieceSize, err);
            if (n < 0)
                return finish(PieceEnd::Error, err);
            total += n;
            if (total > m_limit) // the file grew past the limit while it was read
                return finish(PieceEnd::TooLarge);
            if (n > 0) {
                if (m_to.prepare)
                    m_to.prepare(m_slots[slot].data.get(), n);
                m_slots[slot].size = n;
                {
                    const std::lock_guard lock(m_mutex);
                    m_ready.push_back(slot);
                }
                m_changed.notify_all();
            }
            if (n < kPieceSize)
                return finish(PieceEnd::End);
        }
    }

    const int m_fd;
    const qint64 m_limit;
    const Pieces &m_to;
    Slot m_slots[kSlots];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int> m_free, m_ready;
    PieceEnd m_end = PieceEnd::Reading;
    int m_err = 0;
};

} // namespace

ReadResult readFilePieces(const QString &path, qint64 maxSize, const Pieces &to) {
    ReadResult out;
    Fd fd;
    struct stat st {};
    openForReading(path, maxSize, fd, st, out);
    if (!out.ok())
        return out;
    out.status = ReadStatus::Unreadable;
    const qint64 size = st.st_size;
    if (to.opened)
        to.opened(size);
    const qint64 limit = maxSize >= 0 ? maxSize : qint64(std::numeric_limits<qsizetype>::max() / 2);
    int err = 0;
    PieceEnd end = PieceEnd::End;
    if (size >= 2 * kPieceSize) {
        end = PieceRing(fd.get(), limit, to).run(err);
    } else {
        // A small file (or one that grows: it is read to its end) on the caller's thread alone.
        const std::unique_ptr<char[]> buf(new char[size_t(kPieceSize)]);
        qint64 total = 0;
        for (;;) {
            const qsizetype n = readPiece(fd.get(), buf.get(), kPieceSize, err);
            if (n < 0) {
                end = PieceEnd::Error;
                break;
            }
            total += n;
            if (total > limit) {
                end = PieceEnd::TooLarge;
                break;
            }
            if (n > 0) {
                if (to.prepare)
                    to.prepare(buf.get(), n);
                to.piece(buf.get(), n);
            }
            if (n < kPieceSize)
                break;
        }
    }
    switch (end) {
    case PieceEnd::Error:
        out.error = errnoText(err);
        return out;
    case PieceEnd::TooLarge:
        return tooLarge(out, maxSize);
    case PieceEnd::Reading:
    case PieceEnd::End:
        break;
    }
    out.status = ReadStatus::Ok;
    return out;
}

bool writeFile(const QString &path, QByteArrayView bytes, QString *error) {
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(errnoText(ENOENT));
    // A link (a settings file kept with the user's other dot files) stays a link: what it points
    // to is replaced.
    QString real = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        real = canonical.isEmpty() ? info.symLinkTarget() : canonical;
    }
    const QByteArray target = QFile::encodeName(real);
    const QByteArray folder = QFile::encodeName(QFileInfo(real).absolutePath());

    // A temporary name beside the target (the same file system, so the rename is atomic), made
    // exclusively so that no one else's file is written through.
    QByteArray temp;
    Fd fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temp =
            target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd.adopt(openRetrying(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() < 0 && errno != EEXIST)
            return fail(errnoText(errno));
    }
    if (fd.get() < 0)
        return fail(errnoText(EEXIST));
    auto discard = [&](int err) {
        fd.reset();
        ::unlink(temp.constData());
        return fail(errnoText(err));
    };
    // The replacement keeps who may read the old file (a shared results file stays shared).
    struct stat old {};
    if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd.get(), old.st_mode & 07777);

    if (const int err = writeAll(fd.get(), bytes.data(), bytes.size()))
        return discard(err);
    if (::fsync(fd.get()) != 0)
        return discard(errno);
    if (const int err = fd.reset()) {
        ::unlink(temp.constData());
        return fail(errnoText(err));
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return fail(errnoText(err));
    }
    syncFolder(folder);
    if (error)
        error->clear();
    return true;
}

void writeErrorsForSizeLimits() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace qd::files
