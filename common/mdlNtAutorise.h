#pragma once
// Accounts named by a test for writing its mirror file: "user@domain" split into its parts, and
// the editor's test of such an account against the share the mirror file lies on.
#include <QString>

class QWidget;

namespace mdlNtAutorise {

// The part before the first at sign; the whole text when it has none; "" for "".
QString GetLoginUser(const QString &Login);
// The part after the first at sign; "localhost" when it has none; "" for "".
QString GetLoginDomain(const QString &Login);

enum class LogonOutcome {
    Success,     // the share opened under the account
    Refused,     // the share refused the account or its password
    Unreachable, // the server or the share could not be reached
    NotShare,    // the path is a local one: an account does not apply
    Unavailable, // this build cannot reach shares
};
struct LogonResult {
    LogonOutcome outcome = LogonOutcome::Unreachable;
    QString detail; // why, for Unreachable
};

// True for \\host\share\... and smb://host/share/... paths.
bool IsSharePath(const QString &Path);
// smb://host[:port]/share of a share path ("" when it names no share).
QString ShareRootUrl(const QString &Path);

// Opens the share of Path under Login (user@domain) and Password. Never logs on as guest: an
// empty login is refused without asking the server. The password is only handed to the library.
LogonResult ProbeShareLogon(const QString &Path, const QString &Login, const QString &Password);
// The same, with the outcome told in a message box (the editor's account test).
void TestNtLogon(const QString &Path, const QString &Login, const QString &Password,
                 QWidget *Owner = nullptr);

} // namespace mdlNtAutorise
