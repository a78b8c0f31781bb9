#include "client/result/share_store.h"

#include "common/smb_credentials.h"

#include "common/mdlLanguage.h"
#include "common/mdlNtAutorise.h"
#include "platform/files/files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef QD_HAVE_SMBCLIENT
#include <libsmbclient.h>
#endif

namespace qd::report {

QString shareUrl(const QString &path) {
    QString p = path.trimmed();
    if (p.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive))
        p = p.mid(6);
    else
        p = p.mid(2); // the two leading backslashes
    p.replace(u'\\', u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    QString url = QStringLiteral("smb://");
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += u'/';
        // The host part may carry a port; the other parts are names.
        url += i == 0 ? parts[i] : QString::fromLatin1(QUrl::toPercentEncoding(parts[i]));
    }
    return url;
}

#ifdef QD_HAVE_SMBCLIENT

namespace {

using Credentials = qd::SmbCredentials;

using qd::files::errnoText;

class ShareFile : public StoreFile {
public:
    ShareFile(SMBCCTX *ctx, SMBCFILE *file) : m_ctx(ctx), m_file(file) {}
    ~ShareFile() override {
        if (m_file)
            smbc_getFunctionClose(m_ctx)(m_ctx, m_file);
    }
    bool size(qint64 &size, QString *error) override {
        struct stat st {};
        if (smbc_getFunctionFstat(m_ctx)(m_ctx, m_file, &st) != 0)
            return fail(errno, error);
        size = st.st_size;
        return true;
    }
    bool readAt(qint64 offset, char *data, qint64 size, QString *error) override {
        if (!seek(offset, error))
            return false;
        while (size > 0) {
            const ssize_t n = smbc_getFunctionRead(m_ctx)(m_ctx, m_file, data,
                                                          size_t(std::min<qint64>(size, 1 << 20)));
            if (n < 0)
                return fail(errno, error);
            if (n == 0)
                return fail(EIO, error);
            data += n;
            size -= n;
        }
        return true;
    }
    bool writeAt(qint64 offset, const char *data, qint64 size, QString *error) override {
        if (!seek(offset, error))
            return false;
        while (size > 0) {
            const ssize_t n = smbc_getFunctionWrite(m_ctx)(m_ctx, m_file, data,
                                                           size_t(std::min<qint64>(size, 1 << 20)));
            if (n <= 0)
                return fail(n < 0 ? errno : EIO, error);
            data += n;
            size -= n;
        }
        return true;
    }
    bool truncate(qint64 size, QString *error) override {
        return smbc_getFunctionFtruncate(m_ctx)(m_ctx, m_file, off_t(size)) == 0 ||
               fail(errno, error);
    }
    // Each write was acknowledged by the server; the client library keeps nothing back.
    bool sync(QString *) override { return true; }
    bool close(QString *error) override {
        SMBCFILE *f = m_file;
        m_file = nullptr;
        return !f || smbc_getFunctionClose(m_ctx)(m_ctx, f) == 0 || fail(errno, error);
    }

private:
    bool seek(qint64 offset, QString *error) {
        return smbc_getFunctionLseek(m_ctx)(m_ctx, m_file, off_t(offset), SEEK_SET) == offset ||
               fail(errno, error);
    }
    static bool fail(int err, QString *error) {
        if (error)
            *error = errnoText(err);
        return false;
    }
    SMBCCTX *m_ctx;
    SMBCFILE *m_file;
};

// Opens with the share mode that lets no one else write the file while it is open (others may
// read it): the one change of the server that is all or nothing between clients.
SMBCFILE *openSharing(SMBCCTX *ctx, const QByteArray &url, int flags, bool exclusive) {
    if (exclusive)
        smbc_setOptionOpenShareMode(ctx, SMBC_SHAREMODE_DENY_WRITE);
    SMBCFILE *f = smbc_getFunctionOpen(ctx)(ctx, url.constData(), flags, 0666);
    const int err = errno;
    if (exclusive)
        smbc_setOptionOpenShareMode(ctx, SMBC_SHAREMODE_DENY_NONE);
    errno = err;
    return f;
}

// The lock file's content, read under an exclusive open, replaced by `to` only while it says
// `from`: two clients taking one stale lock over never both get it, and a holder that still
// reads its lock (or a waiter stopped while it reads one) does not keep it from being taken.
enum class Swap { Done, Changed, Busy };
Swap swapLock(SMBCCTX *ctx, const QByteArray &url, const QByteArray &from, const QByteArray &to) {
    SMBCFILE *f = openSharing(ctx, url, O_RDWR, true);
    if (!f)
        return errno == EBUSY ? Swap::Busy : Swap::Changed;
    ShareFile file(ctx, f);
    qint64 size = 0;
    if (!file.size(size, nullptr) || size != from.size())
        return Swap::Changed;
    QByteArray now(qsizetype(size), '\0');
    if (size > 0 && !file.readAt(0, now.data(), size, nullptr))
        return Swap::Changed;
    if (now != from || !file.truncate(0, nullptr) ||
        (!to.isEmpty() && !file.writeAt(0, to.constData(), to.size(), nullptr)))
        return Swap::Changed;
    return file.close(nullptr) ? Swap::Done : Swap::Changed;
}

class ShareLock : public StoreLock {
public:
    ShareLock(SMBCCTX *ctx, QByteArray url, QByteArray content)
        : m_ctx(ctx), m_url(std::move(url)), m_content(std::move(content)) {}
    ~ShareLock() override {
        // Emptied only while it is ours (a lock taken over belongs to its new holder); an empty
        // lock is a free one. Then removed, unless someone reads it at this moment.
        for (int i = 0;; ++i) {
            const Swap done = swapLock(m_ctx, m_url, m_content, QByteArray());
            if (done == Swap::Done)
                break;
            if (done == Swap::Changed || i == 50)
                return;
            QThread::msleep(10);
        }
        for (int i = 0; i < 5; ++i) {
            if (smbc_getFunctionUnlink(m_ctx)(m_ctx, m_url.constData()) == 0 || errno != EBUSY)
                return;
            QThread::msleep(10);
        }
    }

private:
    SMBCCTX *m_ctx;
    QByteArray m_url;
    QByteArray m_content;
};

class ShareStore : public FileStore {
public:
    ShareStore(Credentials credentials, bool allowGuest) : m_creds(std::move(credentials)) {
        m_ctx = smbc_new_context();
        if (!m_ctx)
            return;
        smbc_setDebug(m_ctx, 0);
        qd::useSmbCredentials(m_ctx, &m_creds);
        // A wrong password must fail, not fall back to an anonymous log-on.
        smbc_setOptionNoAutoAnonymousLogin(m_ctx, allowGuest ? 0 : 1);
        smbc_setOptionUseKerberos(m_ctx, 0);
        smbc_setOptionFallbackAfterKerberos(m_ctx, 1);
        // A share that went away must not hold the saving for long.
        smbc_setTimeout(m_ctx, 5000);
        if (!smbc_init_context(m_ctx)) {
            smbc_free_context(m_ctx, 1);
            m_ctx = nullptr;
        }
    }
    ~ShareStore() override {
        if (m_ctx)
            smbc_free_context(m_ctx, 1);
    }
    bool valid() const { return m_ctx != nullptr; }

    std::unique_ptr<StoreFile> openFlags(const QString &path, int flags, OpenStatus &status,
                                         QString *error, bool exclusive = false) {
        const QByteArray url = path.toUtf8();
        SMBCFILE *f = openSharing(m_ctx, url, flags, exclusive);
        if (!f) {
            const int err = errno;
            status = err == ENOENT   ? OpenStatus::Missing
                     : err == EISDIR ? OpenStatus::Foreign
                     : err == EBUSY  ? OpenStatus::Busy
                                     : OpenStatus::Failed;
            if (error)
                *error = err == EISDIR ? mdlLanguage::GetLangString(5012) : errnoText(err);
            return nullptr;
        }
        status = OpenStatus::Ok;
        return std::make_unique<ShareFile>(m_ctx, f);
    }

    std::unique_ptr<StoreFile> open(const QString &path, bool create, OpenStatus &status,
                                    QString *error) override {
        return openFlags(path, O_RDWR | (create ? O_CREAT : 0), status, error);
    }

    std::unique_ptr<StoreFile> openRead(const QString &path, OpenStatus &status,
                                        QString *error) override {
        return openFlags(path, O_RDONLY, status, error);
    }

    std::unique_ptr<StoreFile> openForChange(const QString &path, OpenStatus &status,
                                             QString *error) override {
        return openFlags(path, O_RDWR, status, error, true);
    }

    std::unique_ptr<StoreFile> createNew(const QString &path, QString *error) override {
        OpenStatus status;
        return openFlags(path, O_RDWR | O_CREAT | O_EXCL, status, error);
    }

    bool placeNew(const QString &from, const QString &to, QString *error) override {
        // Not by renaming: where the name is taken the client library deletes the file there
        // first, and a writer stopped after looking would delete one made meanwhile. The new
        // file is made where none is, held for the change while the copy is written into it.
        OpenStatus status;
        std::unique_ptr<StoreFile> source = openRead(from, status, error);
        if (!source)
            return false;
        QByteArray bytes;
        qint64 size = 0;
        if (!source->size(size, error))
            return false;
        bytes.resize(qsizetype(size));
        if (!source->readAt(0, bytes.data(), size, error))
            return false;
        source.reset();
        std::unique_ptr<StoreFile> target =
            openFlags(to, O_RDWR | O_CREAT | O_EXCL, status, error, true);
        if (!target)
            return false;
        if (!target->writeAt(0, bytes.constData(), bytes.size(), error) || !target->close(error)) {
            // Left empty, which the next writer fills; the copy stays beside it.
            target->truncate(0, nullptr);
            return false;
        }
        target.reset();
        remove(from, nullptr);
        return true;
    }

    bool remove(const QString &path, QString *error) override {
        const QByteArray url = path.toUtf8();
        if (smbc_getFunctionUnlink(m_ctx)(m_ctx, url.constData()) == 0 || errno == ENOENT)
            return true;
        if (error)
            *error = errnoText(errno);
        return false;
    }

    bool exists(const QString &path) override {
        const QByteArray url = path.toUtf8();
        struct stat st {};
        return smbc_getFunctionStat(m_ctx)(m_ctx, url.constData(), &st) == 0;
    }

    QStringList list(const QString &folder, const QString &prefix) override {
        QStringList out;
        const QByteArray url = folder.toUtf8();
        SMBCFILE *dir = smbc_getFunctionOpendir(m_ctx)(m_ctx, url.constData());
        if (!dir)
            return out;
        while (struct smbc_dirent *e = smbc_getFunctionReaddir(m_ctx)(m_ctx, dir)) {
            if (e->smbc_type != SMBC_FILE)
                continue;
            // The entry's name is a trailing array declared with one element: read it up to its
            // end, not as an array of that size.
            const char *entry = e->name;
            const QString name = QString::fromUtf8(entry, qsizetype(std::strlen(entry)));
            if (name.startsWith(prefix))
                out << name;
        }
        smbc_getFunctionClosedir(m_ctx)(m_ctx, dir);
        return out;
    }

    bool writeFile(const QByteArray &url, const QByteArray &bytes, int flags, QString *error) {
        SMBCFILE *f = smbc_getFunctionOpen(m_ctx)(m_ctx, url.constData(), flags, 0666);
        if (!f) {
            const int err = errno;
            if (error)
                *error = errnoText(err);
            errno = err;
            return false;
        }
        ShareFile file(m_ctx, f);
        if (!file.writeAt(0, bytes.constData(), bytes.size(), error) || !file.close(error)) {
            smbc_getFunctionUnlink(m_ctx)(m_ctx, url.constData());
            return false;
        }
        return true;
    }

    QByteArray readSmall(const QByteArray &url, bool *ok) {
        SMBCFILE *f = smbc_getFunctionOpen(m_ctx)(m_ctx, url.constData(), O_RDONLY, 0);
        *ok = f != nullptr;
        if (!f)
            return {};
        char buf[512];
        const ssize_t n = smbc_getFunctionRead(m_ctx)(m_ctx, f, buf, sizeof buf);
        smbc_getFunctionClose(m_ctx)(m_ctx, f);
        *ok = n >= 0;
        return n > 0 ? QByteArray(buf, n) : QByteArray();
    }

    bool makeFolders(const QString &folder) override {
        // smb://host/share/a/b: the levels below the share.
        const QStringList parts = folder.mid(6).split(u'/', Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return false;
        QString level = QStringLiteral("smb://") + parts[0] + u'/' + parts[1];
        for (int i = 2; i < parts.size(); ++i) {
            level += u'/' + parts[i];
            const QByteArray url = level.toUtf8();
            struct stat st {};
            if (smbc_getFunctionStat(m_ctx)(m_ctx, url.constData(), &st) == 0)
                continue;
            if (smbc_getFunctionMkdir(m_ctx)(m_ctx, url.constData(), 0777) != 0 && errno != EEXIST)
                return false;
        }
        return true;
    }

    std::unique_ptr<StoreLock> lock(const QString &path, int waitMs, QString *error, bool *busy,
                                    bool *foreign) override {
        const QString lockPath = path + QStringLiteral(".lock");
        const QByteArray url = lockPath.toUtf8();
        QElapsedTimer waited, looked;
        waited.start();
        for (;;) {
            const QByteArray mine = lockContent();
            QString why;
            if (writeFile(url, mine, O_WRONLY | O_CREAT | O_EXCL, &why)) {
                m_seen.erase(lockPath);
                return std::make_unique<ShareLock>(m_ctx, url, mine);
            }
            if (errno != EEXIST) {
                // Not there or not allowed: the share itself refuses us.
                bool readable = false;
                readSmall(url, &readable);
                if (!readable) {
                    if (error)
                        *error = why;
                    if (foreign)
                        *foreign = errno == EISDIR;
                    return nullptr;
                }
            }
            // An empty lock is free (its holder could not remove it); a lock whose holder is
            // gone, or that stayed the same for the stale time, is taken over.
            if (!looked.isValid() || looked.elapsed() >= 500) {
                looked.start();
                bool readable = false;
                const QByteArray content = readSmall(url, &readable);
                if (readable && (content.isEmpty() || lockHolderGone(content) ||
                                 staleByAge(lockPath, content))) {
                    if (swapLock(m_ctx, url, content, mine) == Swap::Done) {
                        m_seen.erase(lockPath);
                        return std::make_unique<ShareLock>(m_ctx, url, mine);
                    }
                    continue;
                }
            }
            if (waited.elapsed() >= waitMs) {
                if (busy)
                    *busy = true;
                if (error)
                    *error = mdlLanguage::GetLangStringFormat(5004, "|1", lockPath);
                return nullptr;
            }
            QThread::msleep(10 + QRandomGenerator::global()->bounded(30));
        }
    }

private:
    Credentials m_creds;
    SMBCCTX *m_ctx = nullptr;
};

} // namespace

bool shareStoreAvailable() {
    return true;
}

std::unique_ptr<FileStore> makeShareStore(const QString &user, const QString &domain,
                                          const QString &password, QString *error) {
    auto store = std::make_unique<ShareStore>(
        Credentials{user.toUtf8(), domain.toUtf8(), password.toUtf8()}, user.isEmpty());
    if (!store->valid()) {
        if (error)
            *error = mdlLanguage::GetLangString(5007);
        return nullptr;
    }
    return store;
}

#else

bool shareStoreAvailable() {
    return false;
}

std::unique_ptr<FileStore> makeShareStore(const QString &, const QString &, const QString &,
                                          QString *error) {
    if (error)
        *error = mdlLanguage::GetLangString(5008);
    return nullptr;
}

#endif

std::unique_ptr<FileStore> storeFor(const QString &path, const QString &account,
                                    const QString &password, QString *error) {
    if (!isSharePath(path))
        return std::make_unique<LocalFileStore>();
    const QString login = account.trimmed();
    // No account: the guest log-on of the share.
    QString domain = mdlNtAutorise::GetLoginDomain(login);
    if (domain == u"localhost")
        domain.clear();
    return makeShareStore(mdlNtAutorise::GetLoginUser(login), domain, password, error);
}

QString storePath(const QString &path) {
    return isSharePath(path) ? shareUrl(path) : localPath(path);
}

} // namespace qd::report
