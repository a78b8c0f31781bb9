#include "client/result/result_store.h"

#include "common/CryptAPI.h"
#include "common/mdlLanguage.h"
#include "common/resultfile.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"
#include "platform/xml/splice.h"
#include "platform/xml/xml.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd::report {

namespace {

using qd::files::errnoText;

QByteArray hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "?";
    return QByteArray(name);
}

void step(FileStore &store, const char *name) {
    if (store.onStep)
        store.onStep(name);
}

} // namespace

QByteArray lockContent() {
    return QByteArray::number(static_cast<qint64>(getpid())) + ' ' + hostName() + ' ' +
           QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n';
}

bool lockHolderGone(const QByteArray &content) {
    const QList<QByteArray> parts = content.trimmed().split(' ');
    if (parts.size() < 2 || parts[1] != hostName())
        return false;
    bool ok = false;
    const qint64 pid = parts[0].toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool FileStore::staleByAge(const QString &lockPath, const QByteArray &content) {
    auto it = m_seen.find(lockPath);
    if (it == m_seen.end() || it->second.content != content) {
        Seen &s = m_seen[lockPath];
        s.content = content;
        s.since.start();
        return false;
    }
    return it->second.since.elapsed() >= staleMs;
}

// --- Local folders ---

namespace {

int openRetrying(const char *path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// New files get the write rights their folder gives: a folder shared for writing (a sticky
// 1777 one) gets files the other users can append to as well.
void shareLikeFolder(int fd, const QByteArray &path) {
    struct stat st {
    }, folder{};
    const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    if (::fstat(fd, &st) != 0 || st.st_uid != geteuid() || ::stat(dir.constData(), &folder) != 0)
        return;
    const mode_t wanted = (st.st_mode & 0666) | ((folder.st_mode & 0020) ? 0060 : 0) |
                          ((folder.st_mode & 0002) ? 0006 : 0);
    if (wanted != (st.st_mode & 07777))
        ::fchmod(fd, wanted);
}

class LocalFile : public StoreFile {
public:
    explicit LocalFile(int fd) : m_fd(fd) {}
    ~LocalFile() override {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool size(qint64 &size, QString *error) override {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return fail(errno, error);
        size = st.st_size;
        return true;
    }
    bool readAt(qint64 offset, char *data, qint64 size, QString *error) override {
        while (size > 0) {
            const ssize_t n = ::pread(m_fd, data, size_t(size), off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(errno, error);
            if (n == 0)
                return fail(EIO, error);
            data += n;
            offset += n;
            size -= n;
        }
        return true;
    }
    bool writeAt(qint64 offset, const char *data, qint64 size, QString *error) override {
        while (size > 0) {
            const ssize_t n = ::pwrite(m_fd, data, size_t(size), off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(errno, error);
            if (n == 0)
                return fail(ENOSPC, error);
            data += n;
            offset += n;
            size -= n;
        }
        return true;
    }
    bool truncate(qint64 size, QString *error) override {
        return ::ftruncate(m_fd, off_t(size)) == 0 || fail(errno, error);
    }
    bool sync(QString *error) override { return ::fsync(m_fd) == 0 || fail(errno, error); }
    bool close(QString *error) override {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0 || errno == EINTR || fail(errno, error);
    }

private:
    static bool fail(int err, QString *error) {
        if (error)
            *error = errnoText(err);
        return false;
    }
    int m_fd;
};

class LocalLock : public StoreLock {
public:
    LocalLock(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    ~LocalLock() override {
        // Removed while still held (a waiter that opened it sees it gone and opens anew). In a
        // sticky folder another user's lock file stays: it is only a name to lock on.
        ::unlink(m_path.constData());
        ::close(m_fd);
    }

private:
    int m_fd;
    QByteArray m_path;
};

void pause() {
    QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
}

} // namespace

std::unique_ptr<StoreFile> LocalFileStore::open(const QString &path, bool create,
                                                OpenStatus &status, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    int flags = O_RDWR | O_CLOEXEC | O_NONBLOCK;
    // A link is followed only when it is the user's own (one made on purpose); one another user
    // planted is not, so nothing is ever written or made where it points.
    struct stat link {};
    if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (link.st_uid != geteuid()) {
            status = OpenStatus::Foreign;
            if (error)
                *error = mdlLanguage::GetLangStringFormat(5400, "|1", path);
            return nullptr;
        }
    } else {
        flags |= O_NOFOLLOW;
    }
    // An existing file is opened without O_CREAT: in a sticky folder the system refuses O_CREAT
    // on another user's file even where its rights allow writing.
    int fd = openRetrying(name.constData(), flags, 0666);
    while (fd < 0 && errno == ENOENT && create) {
        fd = openRetrying(name.constData(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            fd = openRetrying(name.constData(), flags, 0666);
    }
    if (fd < 0) {
        const int err = errno;
        status = err == ENOENT                                   ? OpenStatus::Missing
                 : err == ELOOP || err == EISDIR || err == ENXIO ? OpenStatus::Foreign
                                                                 : OpenStatus::Failed;
        if (error)
            *error =
                err == ELOOP ? mdlLanguage::GetLangStringFormat(5400, "|1", path) : errnoText(err);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        status = OpenStatus::Foreign;
        if (error)
            *error = mdlLanguage::GetLangString(S_ISDIR(st.st_mode) ? 5012 : 5013);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (create)
        shareLikeFolder(fd, name);
    status = OpenStatus::Ok;
    return std::make_unique<LocalFile>(fd);
}

std::unique_ptr<StoreFile> LocalFileStore::createNew(const QString &path, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        openRetrying(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = errnoText(errno);
        return nullptr;
    }
    shareLikeFolder(fd, name);
    return std::make_unique<LocalFile>(fd);
}

bool LocalFileStore::placeNew(const QString &from, const QString &to, QString *error) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    // Atomic and never over a file (nor over a link planted in its place).
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // A file system without it: a second name, which fails as well where a name is.
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return true;
        }
        err = errno;
    }
    if (error)
        *error = errnoText(err);
    return false;
}

bool LocalFileStore::remove(const QString &path, QString *error) {
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    if (error)
        *error = errnoText(errno);
    return false;
}

bool LocalFileStore::exists(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QStringList LocalFileStore::list(const QString &folder, const QString &prefix) {
    QStringList out;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.startsWith(prefix))
            out << name;
    return out;
}

bool LocalFileStore::makeFolders(const QString &folder) {
    return folder.isEmpty() || QDir().mkpath(folder);
}

void LocalFileStore::syncFolder(const QString &folder) {
    const int fd =
        openRetrying(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::unique_ptr<StoreLock> LocalFileStore::lock(const QString &path, int waitMs, QString *error,
                                                bool *busy, bool *foreign) {
    const QString lockPath = path + QStringLiteral(".lock");
    const QByteArray lockName = QFile::encodeName(lockPath);
    auto refuse = [&](const QString &why, bool isForeign) -> std::unique_ptr<StoreLock> {
        if (error)
            *error = why;
        if (foreign)
            *foreign = isForeign;
        return nullptr;
    };
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Never through a link, never a file with other names: a lock planted to make us write
        // somewhere else is not used.
        const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        int fd = openRetrying(lockName.constData(), flags);
        if (fd < 0 && errno == ENOENT) {
            fd = openRetrying(lockName.constData(), flags | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
        }
        // Another user's lock that we may not write is locked all the same: flock needs no
        // right to write.
        if (fd < 0 && errno == EACCES)
            fd = openRetrying(lockName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            const int err = errno;
            const bool planted = err == ELOOP || err == EISDIR || err == ENXIO;
            return refuse(
                mdlLanguage::GetLangStringFormat(5401, "|1", lockPath, "|2", errnoText(err)),
                planted || err == EACCES);
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
            ::close(fd);
            return refuse(mdlLanguage::GetLangStringFormat(5401, "|1", lockPath, "|2",
                                                           mdlLanguage::GetLangString(5402)),
                          true);
        }
        shareLikeFolder(fd, lockName);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the file of that name (its holder may have removed it meanwhile)?
            struct stat now {};
            if (::lstat(lockName.constData(), &now) == 0 && now.st_ino == st.st_ino &&
                now.st_dev == st.st_dev) {
                const QByteArray mine = lockContent();
                if (::ftruncate(fd, 0) == 0)
                    (void)!::pwrite(fd, mine.constData(), size_t(mine.size()), 0);
                return std::make_unique<LocalLock>(fd, lockName);
            }
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (waited.elapsed() >= waitMs) {
            if (busy)
                *busy = true;
            return refuse(mdlLanguage::GetLangStringFormat(5004, "|1", lockPath), false);
        }
        pause();
    }
}

// --- The append ---

namespace {

QString folderOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QString() : path.left(slash);
}

QString nameOf(const QString &path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString besideFile(const QString &path, const QString &name) {
    const QString folder = folderOf(path);
    return folder.isEmpty() && !path.startsWith(u'/') ? name : folder + u'/' + name;
}

QString journalPath(const QString &path) {
    return qd::resultJournalPath(path);
}

// A new file is made under this name and put in place when whole.
QString newFilePath(const QString &path) {
    return besideFile(path,
                      u'.' + nameOf(path) +
                          QStringLiteral(".new-%1").arg(QRandomGenerator::global()->generate64(),
                                                        16, 16, QLatin1Char('0')));
}

// Temporary files writers of this file may have left: our new files, and the full copies that
// writers which replaced the whole file made (beside it, and on shares hidden).
bool isLeftover(const QString &name, const QString &file) {
    return name.startsWith(u'.' + file + QStringLiteral(".new-")) ||
           name.startsWith(u'.' + file + QStringLiteral(".tmp-")) ||
           (name.startsWith(file + u'.') && name.endsWith(QLatin1String(".tmp"))) ||
           name.startsWith(file + QStringLiteral(".lock.new-"));
}

// The attempt's `result` as the writer lays it out one level below the root, with its line end.
std::optional<QByteArray> attemptLines(const AttemptText &attempt) {
    qd::xml::Document one;
    if (!one.loadXml(attempt.result) || one.documentElement().isNull())
        return std::nullopt;
    return qd::xml::childLines(one.documentElement());
}

using Journal = qd::ResultJournal;

bool readWhole(StoreFile &f, QByteArray &out, qint64 limit, QString *error) {
    qint64 size = 0;
    if (!f.size(size, error))
        return false;
    if (size > limit) {
        if (error)
            *error = mdlLanguage::GetLangStringFormat(5014, "|1",
                                                      QString::number(limit / (1024 * 1024)));
        return false;
    }
    out.resize(qsizetype(size));
    return f.readAt(0, out.data(), size, error);
}

// Clears a journal: removed, or (another user's, in a sticky folder) emptied, which reads as none.
// Our own open of it is closed first: on a share an open file cannot be removed.
bool clearJournal(FileStore &store, const QString &path, std::unique_ptr<StoreFile> open,
                  QString *error) {
    if (open)
        open->close(nullptr);
    open.reset();
    if (store.remove(journalPath(path), nullptr)) {
        store.syncFolder(folderOf(path));
        return true;
    }
    FileStore::OpenStatus st;
    open = store.open(journalPath(path), false, st, error);
    if (!open)
        return st == FileStore::OpenStatus::Missing;
    return open->truncate(0, error) && open->sync(error);
}

struct Step {
    AppendOutcome outcome = AppendOutcome::Appended;
    QString error;
    bool ok = true;
    bool redo = false; // the lock was taken over meanwhile: start again
};

Step redo() {
    Step s;
    s.ok = false;
    s.redo = true;
    s.outcome = AppendOutcome::Busy;
    return s;
}

Step failed(AppendOutcome outcome, const QString &error) {
    return {outcome, error, false};
}

Step openFailed(FileStore::OpenStatus st, const QString &why, AppendOutcome otherwise) {
    return failed(st == FileStore::OpenStatus::Foreign ? AppendOutcome::Foreign
                  : st == FileStore::OpenStatus::Busy  ? AppendOutcome::Busy
                                                       : otherwise,
                  why);
}

// The file opened for a change (see FileStore::openForChange); while another client holds it so
// (it is in the middle of its own change), waits up to waitMs.
std::unique_ptr<StoreFile> openForChange(FileStore &store, const QString &path, int waitMs,
                                         FileStore::OpenStatus &st, QString *why) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::unique_ptr<StoreFile> f = store.openForChange(path, st, why);
        if (f || st != FileStore::OpenStatus::Busy)
            return f;
        if (waited.elapsed() >= waitMs) {
            if (why)
                *why = mdlLanguage::GetLangStringFormat(5004, "|1", path);
            return nullptr;
        }
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
    }
}

// Undoes the append a journal describes (a writer died after the journal was synced). The
// journal is read again once the file is held for the change: only a writer that held it so
// writes a journal, so one found then was left by a writer that is gone.
Step rollBack(FileStore &store, const QString &path, int waitMs) {
    FileStore::OpenStatus st;
    QString why;
    if (!store.exists(journalPath(path)))
        return {};
    std::unique_ptr<StoreFile> f = openForChange(store, path, waitMs, st, &why);
    if (!f && st != FileStore::OpenStatus::Missing)
        return openFailed(st, why, AppendOutcome::Unavailable);
    std::unique_ptr<StoreFile> j = store.openRead(journalPath(path), st, &why);
    if (!j) {
        if (st == FileStore::OpenStatus::Missing)
            return {};
        return openFailed(st, why, AppendOutcome::Unavailable);
    }
    QByteArray bytes;
    if (!readWhole(*j, bytes, 64LL * 1024 * 1024, &why))
        return failed(AppendOutcome::Unavailable, why);
    const std::optional<Journal> journal = qd::parseResultJournal(bytes);
    if (journal && !f) {
        // The file went away with an append unfinished: what remains cannot make it whole,
        // and a new file would hide that. The journal stays for whoever looks.
        return failed(AppendOutcome::Unavailable,
                      mdlLanguage::GetLangStringFormat(5403, "|1", journalPath(path)));
    }
    if (journal) {
        step(store, "rollback");
        if (!f->writeAt(journal->offset, journal->old.constData(), journal->old.size(), &why) ||
            !f->truncate(journal->size, &why) || !f->sync(&why))
            return failed(AppendOutcome::WriteFailed, why);
    }
    if (!clearJournal(store, path, std::move(j), &why))
        return failed(AppendOutcome::WriteFailed, why);
    if (f && !f->close(&why))
        return failed(AppendOutcome::WriteFailed, why);
    return {};
}

// The attempts of a complete leftover copy, as their written lines; nullopt when it does not read
// as a whole result file.
std::optional<QList<QByteArray>> leftoverAttempts(FileStore &store, const QString &path) {
    FileStore::OpenStatus st;
    std::unique_ptr<StoreFile> f = store.openRead(path, st, nullptr);
    if (!f)
        return std::nullopt;
    QByteArray bytes;
    if (!readWhole(*f, bytes, qd::kMaxResultFileSize, nullptr))
        return std::nullopt;
    qd::xml::Document doc;
    if (!qd::loadResultBytes(doc, std::move(bytes)).ok())
        return std::nullopt;
    QList<QByteArray> out;
    for (const qd::xml::Node &r : doc.documentElement().childNodes())
        if (r.isElement())
            out << qd::xml::childLines(r);
    return out;
}

Step appendLines(FileStore &store, const QString &path, const QByteArray &lines,
                 const QString &password, int waitMs, bool remember);

bool isEmptyFile(FileStore &store, const QString &path) {
    FileStore::OpenStatus st;
    const std::unique_ptr<StoreFile> f = store.openRead(path, st, nullptr);
    qint64 size = -1;
    return f && f->size(size, nullptr) && size == 0;
}

// Cleans what killed writers left beside the file. A missing file is put back from the fullest
// complete copy; attempts a copy holds that the file lacks are added to it.
Step useLeftovers(FileStore &store, const QString &path, const QString &password, int waitMs) {
    const QString file = nameOf(path);
    QStringList names;
    for (const QString &name : store.list(folderOf(path), QString()))
        if (isLeftover(name, file))
            names << name;
    if (names.isEmpty())
        return {};
    struct Copy {
        QString path;
        QList<QByteArray> attempts;
    };
    std::vector<Copy> copies;
    for (const QString &name : names) {
        const QString leftover = besideFile(path, name);
        std::optional<QList<QByteArray>> attempts = leftoverAttempts(store, leftover);
        if (attempts)
            copies.push_back({leftover, std::move(*attempts)});
        else
            store.remove(leftover, nullptr); // cut short: its writer never put it in place
    }
    if (copies.empty())
        return {};
    std::sort(copies.begin(), copies.end(),
              [](const Copy &a, const Copy &b) { return a.attempts.size() > b.attempts.size(); });
    size_t first = 0;
    if (!store.exists(path)) {
        step(store, "recover");
        QString why;
        if (!store.placeNew(copies[0].path, path, &why))
            return failed(AppendOutcome::WriteFailed, why);
        store.syncFolder(folderOf(path));
        first = 1;
    }
    if (first == copies.size())
        return {};
    // An empty file is one whose making was cut short: it holds none of the attempts.
    const std::optional<QList<QByteArray>> present =
        isEmptyFile(store, path) ? QList<QByteArray>() : leftoverAttempts(store, path);
    if (!present)
        return {}; // the file itself does not read: the copies stay for whoever looks
    QSet<QByteArray> have(present->begin(), present->end());
    QByteArray missing;
    for (size_t i = first; i < copies.size(); ++i)
        for (const QByteArray &a : copies[i].attempts)
            if (!have.contains(a)) {
                have.insert(a);
                missing += a;
            }
    if (!missing.isEmpty()) {
        const Step added = appendLines(store, path, missing, password, waitMs, false);
        if (!added.ok)
            return added;
    }
    for (size_t i = first; i < copies.size(); ++i)
        store.remove(copies[i].path, nullptr);
    return {};
}

// Whether an append that was not reported stored reached the file all the same.
bool pendingReached(FileStore &store, const QString &path, const QByteArray &lines) {
    auto it = store.pending.find(path);
    if (it == store.pending.end() || it->second.attempt != lines)
        return false;
    const FileStore::Pending p = it->second;
    store.pending.erase(it);
    FileStore::OpenStatus st;
    std::unique_ptr<StoreFile> f = store.openRead(path, st, nullptr);
    QByteArray there(p.kept.size(), '\0');
    return f && f->readAt(p.offset, there.data(), there.size(), nullptr) && there == p.kept;
}

Step createFile(FileStore &store, const QString &path, const AttemptText &attempt,
                const QByteArray &lines, const QString &password) {
    QByteArray bytes = qd::codepage::fromUnicode(attempt.document);
    const qsizetype close = bytes.lastIndexOf("</");
    CryptAPI().EncryptByte(bytes, password);
    const QString temp = newFilePath(path);
    QString why;
    std::unique_ptr<StoreFile> f = store.createNew(temp, &why);
    if (!f)
        return failed(AppendOutcome::WriteFailed, why);
    step(store, "create");
    if (!f->writeAt(0, bytes.constData(), bytes.size(), &why) || !f->sync(&why) ||
        !f->close(&why)) {
        f.reset();
        store.remove(temp, nullptr);
        return failed(AppendOutcome::WriteFailed, why);
    }
    store.pending[path] = {lines, 0, bytes.first(std::max<qsizetype>(close, 0))};
    step(store, "place");
    if (!store.placeNew(temp, path, &why)) {
        store.remove(temp, nullptr);
        return failed(AppendOutcome::WriteFailed, why);
    }
    store.syncFolder(folderOf(path));
    store.pending.erase(path);
    return {AppendOutcome::Created, {}, true};
}

// Adds `lines` before the root's closing tag, through the journal.
Step appendLines(FileStore &store, const QString &path, const QByteArray &lines,
                 const QString &password, int waitMs, bool remember) {
    FileStore::OpenStatus st;
    QString why;
    qint64 size = 0;
    qd::ResultAppendPlan plan;
    Journal journal;
    {
        const std::unique_ptr<StoreFile> f = store.openRead(path, st, &why);
        if (!f)
            return openFailed(st, why, AppendOutcome::Unavailable);
        if (!f->size(size, &why))
            return failed(AppendOutcome::Unavailable, why);
        // The file stays one the viewer reads: beyond the limit the attempt goes elsewhere.
        if (size + lines.size() + 64 > qd::kMaxResultFileSize)
            return failed(AppendOutcome::WriteFailed,
                          mdlLanguage::GetLangStringFormat(
                              5014, "|1", QString::number(qd::kMaxResultFileSize / (1024 * 1024))));
        if (size == 0) {
            // An empty file holds no attempt (a creation cut short elsewhere): it gets the
            // document.
            QByteArray whole =
                "<?xml version=\"1.0\"?>\r\n<results>\r\n" + lines + "</results>\r\n";
            plan.offset = 0;
            plan.kept = whole.lastIndexOf("</");
            CryptAPI().EncryptByte(whole, password);
            plan.enciphered = std::move(whole);
        } else {
            const qint64 headSize = std::min<qint64>(size, qd::kResultHeadSize);
            const qint64 tailFrom = std::max<qint64>(0, size - qd::kResultTailSize);
            QByteArray head(qsizetype(headSize), '\0'), tail(qsizetype(size - tailFrom), '\0');
            if (!f->readAt(0, head.data(), head.size(), &why) ||
                !f->readAt(tailFrom, tail.data(), tail.size(), &why))
                return failed(AppendOutcome::Unavailable, why);
            plan = qd::planResultAppend(head, tail, tailFrom, size, lines, password);
            if (!plan.ok())
                return failed(AppendOutcome::NotAResultFile, mdlLanguage::GetLangString(5005));
        }
        journal = {size, plan.offset, QByteArray(qsizetype(size - plan.offset), '\0')};
        if (!f->readAt(plan.offset, journal.old.data(), journal.old.size(), &why))
            return failed(AppendOutcome::Unavailable, why);
    }

    // Only over what was read, and with no other writer between the check and the write: a
    // holder that was stopped while others took its lock over and appended finds the file
    // changed and appends again.
    step(store, "check");
    const std::unique_ptr<StoreFile> f = openForChange(store, path, waitMs, st, &why);
    if (!f)
        return st == FileStore::OpenStatus::Missing
                   ? redo()
                   : openFailed(st, why, AppendOutcome::Unavailable);
    qint64 now = -1;
    QByteArray end(journal.old.size(), '\0');
    if (!f->size(now, &why) || now != size ||
        !f->readAt(plan.offset, end.data(), end.size(), &why) || end != journal.old)
        return redo();

    std::unique_ptr<StoreFile> j = store.open(journalPath(path), true, st, &why);
    if (!j)
        return openFailed(st, why, AppendOutcome::WriteFailed);
    const QByteArray jbytes = qd::resultJournalBytes(journal);
    if (!j->truncate(0, &why) || !j->writeAt(0, jbytes.constData(), jbytes.size(), &why) ||
        !j->sync(&why)) {
        clearJournal(store, path, std::move(j), nullptr);
        return failed(AppendOutcome::WriteFailed, why);
    }
    store.syncFolder(folderOf(path));
    step(store, "journal");

    if (remember)
        store.pending[path] = {lines, plan.offset, plan.enciphered.first(plan.kept)};
    if (!f->writeAt(plan.offset, plan.enciphered.constData(), plan.enciphered.size(), &why) ||
        !f->sync(&why)) {
        // Undone at once where it can be (a size limit refuses even the old bytes, but then
        // nothing was written); otherwise the next holder rolls it back.
        QString ignored;
        qint64 after = -1;
        QByteArray there(journal.old.size(), '\0');
        const bool untouched = f->size(after, &ignored) && after == journal.size &&
                               f->readAt(journal.offset, there.data(), there.size(), &ignored) &&
                               there == journal.old;
        if (untouched ||
            (f->writeAt(journal.offset, journal.old.constData(), journal.old.size(), &ignored) &&
             f->truncate(journal.size, &ignored) && f->sync(&ignored)))
            clearJournal(store, path, std::move(j), nullptr);
        if (remember)
            store.pending.erase(path);
        return failed(AppendOutcome::WriteFailed, why);
    }
    step(store, "commit");
    // The journal goes while the file is still held: no one rolls back a finished append.
    if (!clearJournal(store, path, std::move(j), &why) || !f->close(&why))
        return failed(AppendOutcome::WriteFailed, why);
    if (remember)
        store.pending.erase(path);
    Step done;
    if (size == 0)
        done.outcome = AppendOutcome::Created;
    return done;
}

} // namespace

AppendResult appendAttempt(FileStore &store, const QString &path, const AttemptText &attempt,
                           const QString &password, bool makeFolder, int lockWaitMs) {
    AppendResult result;
    const std::optional<QByteArray> lines = attemptLines(attempt);
    if (!lines) {
        result.outcome = AppendOutcome::WriteFailed;
        result.error = mdlLanguage::GetLangString(5006);
        return result;
    }
    if (makeFolder)
        store.makeFolders(folderOf(path));
    // A holder that finds the file changed under it (its lock taken over) starts again.
    for (int round = 0; round < 3; ++round) {
        bool busy = false, foreign = false;
        const std::unique_ptr<StoreLock> held =
            store.lock(path, lockWaitMs, &result.error, &busy, &foreign);
        if (!held) {
            result.outcome = busy      ? AppendOutcome::Busy
                             : foreign ? AppendOutcome::Foreign
                                       : AppendOutcome::Unavailable;
            return result;
        }
        step(store, "locked");
        Step done = rollBack(store, path, lockWaitMs);
        if (done.ok)
            done = useLeftovers(store, path, password, lockWaitMs);
        if (!done.ok) {
            result.outcome = done.outcome;
            result.error = done.error;
            return result;
        }
        if (pendingReached(store, path, *lines)) {
            result.outcome = AppendOutcome::Appended;
            result.error.clear();
            return result;
        }
        if (!store.exists(path)) {
            done = createFile(store, path, attempt, *lines, password);
            if (!done.ok && store.exists(path))
                continue; // made by someone else meanwhile: appended to instead
        } else {
            done = appendLines(store, path, *lines, password, lockWaitMs, true);
        }
        if (done.redo)
            continue;
        result.outcome = done.outcome;
        result.error = done.error;
        if (done.ok)
            result.error.clear();
        return result;
    }
    result.outcome = AppendOutcome::Busy;
    result.error = mdlLanguage::GetLangStringFormat(5004, "|1", path + QStringLiteral(".lock"));
    return result;
}

bool isSharePath(const QString &path) {
    const QString p = path.trimmed();
    return p.startsWith(QLatin1String("\\\\")) ||
           p.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive);
}

QString localPath(const QString &path) {
    QString p = path.trimmed();
    p.replace(u'\\', u'/');
    return p;
}

QString writeSideFile(const QString &folder, const AttemptText &attempt, const QString &password,
                      QString *error) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    LocalFileStore store;
    QString why;
    for (int n = 0; n < 100; ++n) {
        QString name = QStringLiteral("result-unsaved-%1-%2").arg(stamp).arg(getpid());
        if (n > 0)
            name += QStringLiteral("-%1").arg(n);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".rst"));
        if (QFileInfo::exists(path))
            continue;
        const AppendResult r = appendAttempt(store, path, attempt, password, true, 1000);
        if (r.ok())
            return path;
        why = r.error;
        break;
    }
    if (error)
        *error = why;
    return {};
}

} // namespace qd::report
