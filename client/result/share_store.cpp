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

class ShareLock : public StoreLock {
public:
    ShareLock(SMBCCTX *ctx, QByteArray url, QByteArray content, int staleMs)
        : m_ctx(ctx), m_url(std::move(url)), m_content(std::move(content)), m_staleMs(staleMs) {
        m_since.start();
    }
    ~ShareLock() override {
        // Only our own: a lock taken over (we were stopped too long) belongs to its new holder.
        if (!ours())
            return;
        // A waiter that reads the lock at this moment keeps it from being removed: try again.
        for (int i = 0; i < 100; ++i) {
            if (smbc_getFunctionUnlink(m_ctx)(m_ctx, m_url.constData()) == 0 || errno == ENOENT)
                return;
            QThread::msleep(20);
        }
    }
    // Others take a lock over once it stayed unchanged for the stale time while they waited: a
    // holder near that age, or whose lock file says someone else, may have lost it.
    bool stillHeld() override { return m_since.elapsed() < m_staleMs / 2 && ours(); }

private:
    bool ours() {
        SMBCFILE *f = smbc_getFunctionOpen(m_ctx)(m_ctx, m_url.constData(), O_RDONLY, 0);
        if (!f)
            return false;
        char buf[512];
        const ssize_t n = smbc_getFunctionRead(m_ctx)(m_ctx, f, buf, sizeof buf);
        smbc_getFunctionClose(m_ctx)(m_ctx, f);
        return n > 0 && QByteArray(buf, n) == m_content;
    }
    SMBCCTX *m_ctx;
    QByteArray m_url;
    QByteArray m_content;
    int m_staleMs;
    QElapsedTimer m_since;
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
                                         QString *error) {
        const QByteArray url = path.toUtf8();
        SMBCFILE *f = smbc_getFunctionOpen(m_ctx)(m_ctx, url.constData(), flags, 0666);
        if (!f) {
            const int err = errno;
            status = err == ENOENT   ? OpenStatus::Missing
                     : err == EISDIR ? OpenStatus::Foreign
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

    std::unique_ptr<StoreFile> createNew(const QString &path, QString *error) override {
        OpenStatus status;
        return openFlags(path, O_RDWR | O_CREAT | O_EXCL, status, error);
    }

    bool placeNew(const QString &from, const QString &to, QString *error) override {
        // The client library replaces a file that is there by deleting it first: only where
        // there is none.
        if (exists(to)) {
            if (error)
                *error = errnoText(EEXIST);
            return false;
        }
        const QByteArray a = from.toUtf8(), b = to.toUtf8();
        if (smbc_getFunctionRename(m_ctx)(m_ctx, a.constData(), m_ctx, b.constData()) == 0)
            return true;
        if (error)
            *error = errnoText(errno);
        return false;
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
            const QString name = QString::fromUtf8(e->name);
            if (name.startsWith(prefix))
                out << name;
        }
        smbc_getFunctionClosedir(m_ctx)(m_ctx, dir);
        return out;
    }

    bool writeFile(const QByteArray &url, const QByteArray &bytes, int flags, QString *error) {
        SMBCFILE *f = smbc_getFunctionOpen(m_ctx)(m_ctx, url.constData(), flags, 0666);
        if (!f) {
            if (error)
                *error = errnoText(errno);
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
                return std::make_unique<ShareLock>(m_ctx, url, mine, staleMs);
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
            // Reading the lock keeps its holder from removing it, so look only now and then.
            if (!looked.isValid() || looked.elapsed() >= 500) {
                looked.start();
                bool readable = false;
                const QByteArray content = readSmall(url, &readable);
                if (readable && (lockHolderGone(content) || staleByAge(lockPath, content))) {
                    // Taken over only while it still says the same.
                    bool again = false;
                    if (readSmall(url, &again) == content && again)
                        smbc_getFunctionUnlink(m_ctx)(m_ctx, url.constData());
                    m_seen.erase(lockPath);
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
