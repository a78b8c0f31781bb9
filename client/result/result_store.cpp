#include "client/result/result_store.h"

#include "common/CryptAPI.h"
#include "common/mdlLanguage.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"
#include "platform/xml/xml.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <pugixml.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd::report {

namespace {

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "?";
    return QByteArray(name);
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

namespace {

bool writeAllFd(int fd, const char *data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QByteArray readFd(int fd) {
    QByteArray out;
    char buf[256];
    if (lseek(fd, 0, SEEK_SET) < 0)
        return out;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
        if (out.size() > 4096)
            break;
    }
    return out;
}

class LocalLock : public StoreLock {
public:
    LocalLock(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    ~LocalLock() override {
        // Removed while still held, so no waiter can take a lock that is about to vanish.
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

QString folderOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QString() : path.left(slash);
}

// The attempt's `result` as the writer lays it out one level below the root, with its line end.
std::optional<QByteArray> attemptBlock(const AttemptText &attempt) {
    qd::xml::Document one;
    if (!one.loadXml(attempt.result) || one.documentElement().isNull())
        return std::nullopt;
    qd::xml::Document wrapper;
    qd::xml::Node root = wrapper.appendChild(wrapper.createElement(QStringLiteral("results")));
    root.appendChild(one.documentElement());
    const QByteArray text = wrapper.xmlAnsi();
    const QByteArray open = "<results>\r\n";
    const qsizetype from = text.indexOf(open);
    const qsizetype to = text.lastIndexOf("</results>");
    if (from < 0 || to < from + open.size())
        return std::nullopt;
    return text.mid(from + open.size(), to - from - open.size());
}

} // namespace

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

FileStore::ReadStatus LocalFileStore::readAll(const QString &path, QByteArray &bytes,
                                              QString *error) {
    // A result file the viewer would refuse is not made bigger still: the attempt goes elsewhere.
    qd::files::ReadResult read = qd::files::readFile(path, qd::files::kMaxDocumentSize);
    if (read.status == qd::files::ReadStatus::Missing)
        return ReadStatus::Missing;
    if (!read.ok()) {
        if (error)
            *error = read.error;
        return ReadStatus::Failed;
    }
    bytes = std::move(read.bytes);
    return ReadStatus::Ok;
}

bool LocalFileStore::writeWhole(const QString &path, const QByteArray &bytes, QString *error) {
    return qd::files::writeFile(path, bytes, error);
}

bool LocalFileStore::makeFolders(const QString &folder) {
    return folder.isEmpty() || QDir().mkpath(folder);
}

std::unique_ptr<StoreLock> LocalFileStore::lock(const QString &path, int waitMs, QString *error,
                                                bool *busy) {
    const QString lockPath = path + QStringLiteral(".lock");
    const QByteArray lockName = QFile::encodeName(lockPath);
    const QByteArray tempPattern = lockName + ".new-XXXXXX";
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // A lock appears with its holder's name in it and already flocked: made under another
        // name, then linked, which fails when a lock exists.
        QByteArray temp = tempPattern;
        const int fd = mkstemp(temp.data());
        if (fd < 0) {
            if (error)
                *error = errnoText(errno);
            return nullptr;
        }
        fchmod(fd, 0666);
        const QByteArray mine = lockContent();
        flock(fd, LOCK_EX | LOCK_NB);
        writeAllFd(fd, mine.constData(), mine.size());
        const int linked = ::link(temp.constData(), lockName.constData());
        const int linkErr = errno;
        ::unlink(temp.constData());
        if (linked == 0)
            return std::make_unique<LocalLock>(fd, lockName);
        ::close(fd);
        if (linkErr != EEXIST) {
            if (error)
                *error = errnoText(linkErr);
            return nullptr;
        }

        const int held = ::open(lockName.constData(), O_RDWR | O_CLOEXEC);
        if (held >= 0) {
            if (flock(held, LOCK_EX | LOCK_NB) == 0) {
                // No process of this machine holds it: its holder is gone, or is elsewhere.
                struct stat a {
                }, b{};
                const QByteArray content = readFd(held);
                const bool same = fstat(held, &a) == 0 && ::stat(lockName.constData(), &b) == 0 &&
                                  a.st_ino == b.st_ino && a.st_dev == b.st_dev;
                if (same && (lockHolderGone(content) || staleByAge(lockPath, content))) {
                    if (ftruncate(held, 0) == 0 && lseek(held, 0, SEEK_SET) == 0 &&
                        writeAllFd(held, mine.constData(), mine.size())) {
                        m_seen.erase(lockPath);
                        return std::make_unique<LocalLock>(held, lockName);
                    }
                }
            }
            ::close(held);
        }
        if (waited.elapsed() >= waitMs) {
            if (busy)
                *busy = true;
            if (error)
                *error = mdlLanguage::GetLangStringFormat(5004, "|1", lockPath);
            return nullptr;
        }
        pause();
    }
}

AppendResult appendAttempt(FileStore &store, const QString &path, const AttemptText &attempt,
                           const QString &password, bool makeFolder, int lockWaitMs) {
    AppendResult result;
    if (makeFolder)
        store.makeFolders(folderOf(path));
    bool busy = false;
    const std::unique_ptr<StoreLock> held = store.lock(path, lockWaitMs, &result.error, &busy);
    if (!held) {
        result.outcome = busy ? AppendOutcome::Busy : AppendOutcome::Unavailable;
        return result;
    }
    CryptAPI crypt;
    auto write = [&](QByteArray plain, AppendOutcome done) {
        crypt.EncryptByte(plain, password);
        result.outcome =
            store.writeWhole(path, plain, &result.error) ? done : AppendOutcome::WriteFailed;
        return result;
    };

    QByteArray bytes;
    switch (store.readAll(path, bytes, &result.error)) {
    case FileStore::ReadStatus::Missing:
        return write(qd::codepage::fromUnicode(attempt.document), AppendOutcome::Created);
    case FileStore::ReadStatus::Failed:
        result.outcome = AppendOutcome::Unavailable;
        return result;
    case FileStore::ReadStatus::Ok:
        break;
    }
    // An empty file holds no attempt (a creation cut short): it is written anew.
    if (bytes.isEmpty())
        return write(qd::codepage::fromUnicode(attempt.document), AppendOutcome::Created);

    crypt.DecryptByte(bytes, password);
    // Only a well-formed document whose root is `results` takes the attempt.
    {
        pugi::xml_document check;
        const pugi::xml_parse_result parsed =
            check.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                              pugi::parse_default, pugi::encoding_latin1);
        if (!parsed || std::strcmp(check.document_element().name(), "results") != 0) {
            result.outcome = AppendOutcome::NotAResultFile;
            result.error = mdlLanguage::GetLangString(5005);
            return result;
        }
    }
    const std::optional<QByteArray> block = attemptBlock(attempt);
    if (!block) {
        result.outcome = AppendOutcome::WriteFailed;
        result.error = mdlLanguage::GetLangString(5006);
        return result;
    }
    // The attempt goes in as the root's last child: its lines before the closing tag, as the
    // writer lays out a root whose children are all elements. A root written without a closing
    // tag of its own (<results/>) is written anew through the document.
    const qsizetype close = bytes.lastIndexOf("</results>");
    if (close < 0) {
        qd::xml::Document doc;
        doc.loadAnsi(bytes);
        qd::xml::Document one;
        one.loadXml(attempt.result);
        qd::xml::Node root = doc.documentElement();
        root.appendChild(one.documentElement());
        return write(doc.xmlAnsi(), AppendOutcome::Appended);
    }
    QByteArray out;
    out.reserve(bytes.size() + block->size() + 2);
    out.append(bytes.constData(), close);
    if (close > 0 && bytes.at(close - 1) != '\n')
        out.append("\r\n");
    out.append(*block);
    out.append(bytes.constData() + close, bytes.size() - close);
    bytes = QByteArray();
    return write(std::move(out), AppendOutcome::Appended);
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
