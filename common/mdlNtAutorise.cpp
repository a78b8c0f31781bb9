/*
 * Splits an account written as user@domain and tests it by opening the root of the share a path
 * lies on. TestNtLogon passes its input to ProbeShareLogon and turns the outcome into a message
 * box. The probe reduces the path to a share URL, sets up an SMB context of its own for the one
 * attempt, and frees it before returning. Builds without the SMB client library get a second
 * ProbeShareLogon that only tells share paths from other paths.
 */
#include "common/mdlNtAutorise.h"

#include "common/smb_credentials.h"

#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "platform/files/files.h"

#include <QUrl>

#include <cerrno>
#include <cstring>

#ifdef QD_HAVE_SMBCLIENT
#include <libsmbclient.h>
#endif

namespace mdlNtAutorise {

QString GetLoginUser(const QString &Login) {
    const qsizetype at = Login.indexOf(u'@');
    return at < 0 ? Login : Login.left(at);
}

QString GetLoginDomain(const QString &Login) {
    // Without this test an empty login would come out as "localhost", since it has no at sign
    // either.
    if (Login.isEmpty())
        return {};
    // The first at sign splits, so "a@b@c" gives the domain "b@c", matching the user "a" from
    // GetLoginUser.
    const qsizetype at = Login.indexOf(u'@');
    return at < 0 ? QStringLiteral("localhost") : Login.mid(at + 1);
}

bool IsSharePath(const QString &Path) {
    const QString p = Path.trimmed();
    return p.startsWith(QLatin1String("\\\\")) ||
           p.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive);
}

QString ShareRootUrl(const QString &Path) {
    if (!IsSharePath(Path))
        return {};
    QString p = Path.trimmed();
    p = p.startsWith(u'\\') ? p.mid(2) : p.mid(6);
    p.replace(u'\\', u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return {};
    return QStringLiteral("smb://") + parts[0] + u'/' +
           QString::fromLatin1(QUrl::toPercentEncoding(parts[1]));
}

#ifdef QD_HAVE_SMBCLIENT

namespace {

using Credentials = qd::SmbCredentials;

} // namespace

LogonResult ProbeShareLogon(const QString &Path, const QString &Login, const QString &Password) {
    LogonResult result;
    const QString url = ShareRootUrl(Path);
    if (url.isEmpty()) {
        result.outcome = LogonOutcome::NotShare;
        return result;
    }
    const QString login = Login.trimmed();
    // This also refuses a login such as "@corp", whose user part is empty.
    if (GetLoginUser(login).isEmpty()) {
        result.outcome = LogonOutcome::Refused;
        return result;
    }
    Credentials creds;
    creds.user = GetLoginUser(login).toUtf8();
    QString domain = GetLoginDomain(login);
    // "localhost" is what GetLoginDomain gives for a login without an at sign, so it is sent as no
    // domain.
    if (domain == u"localhost")
        domain.clear();
    creds.domain = domain.toUtf8();
    creds.password = Password.toUtf8();

    SMBCCTX *ctx = smbc_new_context();
    if (!ctx) {
        // The outcome keeps its initial value, Unreachable, so only the reason is filled in.
        result.detail = qd::files::errnoText(errno);
        return result;
    }
    smbc_setDebug(ctx, 0);
    qd::useSmbCredentials(ctx, &creds);
    // A refused account must be reported, never replaced by an anonymous log-on.
    smbc_setOptionNoAutoAnonymousLogin(ctx, 1);
    smbc_setOptionUseKerberos(ctx, 0);
    smbc_setOptionFallbackAfterKerberos(ctx, 1);
    // The timeout is in milliseconds. Like the other options, it is set before smbc_init_context.
    smbc_setTimeout(ctx, 5000);
    if (!smbc_init_context(ctx)) {
        result.detail = qd::files::errnoText(errno);
        smbc_free_context(ctx, 1);
        return result;
    }
    const QByteArray u = url.toUtf8();
    SMBCFILE *dir = smbc_getFunctionOpendir(ctx)(ctx, u.constData());
    // Saved at once, because closing the directory or any later call may overwrite errno.
    const int err = errno;
    if (dir) {
        smbc_getFunctionClosedir(ctx)(ctx, dir);
        result.outcome = LogonOutcome::Success;
    } else if (err == EACCES || err == EPERM || (err == EINVAL && Password.isEmpty())) {
        // The library gives up on an empty password before asking the server.
        result.outcome = LogonOutcome::Refused;
    } else {
        result.outcome = LogonOutcome::Unreachable;
        result.detail = qd::files::errnoText(err);
    }
    creds.password.fill('\0');
    smbc_free_context(ctx, 1);
    return result;
}

#else

LogonResult ProbeShareLogon(const QString &Path, const QString &, const QString &) {
    LogonResult result;
    result.outcome = IsSharePath(Path) ? LogonOutcome::Unavailable : LogonOutcome::NotShare;
    return result;
}

#endif

void TestNtLogon(const QString &Path, const QString &Login, const QString &Password,
                 QWidget *Owner) {
    const LogonResult r = ProbeShareLogon(Path, Login, Password);
    using qd::MsgIcon;
    switch (r.outcome) {
    case LogonOutcome::Success:
        qd::msgBox(534, MsgIcon::Information, qd::MsgButtons::Ok, 531, Owner);
        break;
    case LogonOutcome::Refused:
        qd::msgBox(532, MsgIcon::Critical, qd::MsgButtons::Ok, 531, Owner);
        break;
    case LogonOutcome::Unreachable:
        // The reason replaces "|1" in the text, so the finished text is passed on; the ids go
        // along for an installed prompter.
        qd::msgBoxText(mdlLanguage::GetLangStringFormat(5302, "|1", r.detail), MsgIcon::Critical,
                       qd::MsgButtons::Ok, mdlLanguage::GetLangString(531), Owner, 5302, 531);
        break;
    case LogonOutcome::NotShare:
        qd::msgBox(5301, MsgIcon::Information, qd::MsgButtons::Ok, 531, Owner);
        break;
    case LogonOutcome::Unavailable:
        qd::msgBox(5008, MsgIcon::Critical, qd::MsgButtons::Ok, 531, Owner);
        break;
    }
}

} // namespace mdlNtAutorise
