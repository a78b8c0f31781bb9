#include "client/result/share_store.h"

#include "common/mdlLanguage.h"
#include "common/mdlNtAutorise.h"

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

struct Credentials {
    QByteArray user, domain, password;
};

void copyOut(char *to, int size, const QByteArray &from) {
    if (size <= 0)
        return;
    const int n = std::min<int>(size - 1, static_cast<int>(from.size()));
    std::memcpy(to, from.constData(), static_cast<size_t>(n));
    to[n] = '\0';
}

void authenticate(SMBCCTX *ctx, const char *, const char *, char *workgroup, int wgLen, char *user,
                  int userLen, char *password, int passLen) {
    const auto *c = static_cast<const Credentials *>(smbc_getOptionUserData(ctx));
    if (!c)
        return;
    if (!c->domain.isEmpty())
        copyOut(workgroup, wgLen, c->domain);
    copyOut(user, userLen, c->user);
    copyOut(password, passLen, c->password);
}

QString errnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

class ShareStore;

class ShareLock : public StoreLock {
public:
    ShareLock(SMBCCTX *ctx, QByteArray url) : m_ctx(ctx), m_url(std::move(url)) {}
    ~ShareLock() override {
        // A waiter that reads the lock at this moment keeps it from being removed: try again.
        for (int i = 0; i < 100; ++i) {
            if (smbc_getFunctionUnlink(m_ctx)(m_ctx, m_url.constData()) == 0 || errno == ENOENT)
                return;
            QThread::msleep(20);
        }
    }

private:
    SMBCCTX *m_ctx;
    QByteArray m_url;
};

class ShareStore : public FileStore {
public:
    ShareStore(Credentials credentials, bool allowGuest) : m_creds(std::move(credentials)) {
        m_ctx = smbc_new_context();
        if (!m_ctx)
            return;
        smbc_setDebug(m_ctx, 0);
        smbc_setOptionUserData(m_ctx, &m_creds);
        smbc_setFunctionAuthDataWithContext(m_ctx, authenticate);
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

    ReadStatus readAll(const QString &path, QByteArray &bytes, QString *error) override {
        const QByteArray url = path.toUtf8();
        SMBCFILE *f = smbc_getFunctionOpen(m_ctx)(m_ctx, url.constData(), O_RDONLY, 0);
        if (!f) {
            const int err = errno;
            if (err == ENOENT)
                return ReadStatus::Missing;
            if (error)
                *error = errnoText(err);
            return ReadStatus::Failed;
        }
        bytes.clear();
        char buf[65536];
        for (;;) {
            const ssize_t n = smbc_getFunctionRead(m_ctx)(m_ctx, f, buf, sizeof buf);
            if (n < 0) {
                const int err = errno;
                smbc_getFunctionClose(m_ctx)(m_ctx, f);
                if (error)
                    *error = errnoText(err);
                return ReadStatus::Failed;
            }
            if (n == 0)
                break;
            bytes.append(buf, n);
        }
        smbc_getFunctionClose(m_ctx)(m_ctx, f);
        return ReadStatus::Ok;
    }

    bool writeFile(const QByteArray &url, const QByteArray &bytes, int flags, QString *error) {
        SMBCFILE *f = smbc_getFunctionOpen(m_ctx)(m_ctx, url.constData(), flags, 0666);
        if (!f) {
            if (error)
                *error = errnoText(errno);
            return false;
        }
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = smbc_getFunctionWrite(m_ctx)(
                m_ctx, f, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0) {
                const int err = n < 0 ? errno : EIO;
                smbc_getFunctionClose(m_ctx)(m_ctx, f);
                smbc_getFunctionUnlink(m_ctx)(m_ctx, url.constData());
                if (error)
                    *error = errnoText(err);
                return false;
            }
            done += n;
        }
        // The server reports a failed flush of the data at the close.
        if (smbc_getFunctionClose(m_ctx)(m_ctx, f) != 0) {
            const int err = errno;
            smbc_getFunctionUnlink(m_ctx)(m_ctx, url.constData());
            if (error)
                *error = errnoText(err);
            return false;
        }
        return true;
    }

    bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) override {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString temp =
            path.left(slash + 1) + u'.' + path.mid(slash + 1) +
            QStringLiteral(".tmp-%1-%2")
                .arg(getpid())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray tempUrl = temp.toUtf8();
        if (!writeFile(tempUrl, bytes, O_WRONLY | O_CREAT | O_EXCL, error))
            return false;
        const QByteArray target = path.toUtf8();
        if (smbc_getFunctionRename(m_ctx)(m_ctx, tempUrl.constData(), m_ctx, target.constData()) !=
            0) {
            const int err = errno;
            smbc_getFunctionUnlink(m_ctx)(m_ctx, tempUrl.constData());
            if (error)
                *error = errnoText(err);
            return false;
        }
        return true;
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

    std::unique_ptr<StoreLock> lock(const QString &path, int waitMs, QString *error,
                                    bool *busy) override {
        const QString lockPath = path + QStringLiteral(".lock");
        const QByteArray url = lockPath.toUtf8();
        QElapsedTimer waited, looked;
        waited.start();
        for (;;) {
            const QByteArray mine = lockContent();
            QString why;
            if (writeFile(url, mine, O_WRONLY | O_CREAT | O_EXCL, &why)) {
                m_seen.erase(lockPath);
                return std::make_unique<ShareLock>(m_ctx, url);
            }
            if (errno != EEXIST) {
                // Not there or not allowed: the share itself refuses us.
                QByteArray probe;
                const ReadStatus st = readAll(lockPath, probe, nullptr);
                if (st != ReadStatus::Ok) {
                    if (error)
                        *error = why;
                    return nullptr;
                }
            }
            // Reading the lock keeps its holder from removing it, so look only now and then.
            if (!looked.isValid() || looked.elapsed() >= 500) {
                looked.start();
                QByteArray content;
                if (readAll(lockPath, content, nullptr) == ReadStatus::Ok &&
                    (lockHolderGone(content) || staleByAge(lockPath, content))) {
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
