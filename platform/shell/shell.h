#pragma once
// What the programs ask of the desktop: web and mail addresses, local files, other programs, the
// file manager. Every such request of the three programs goes through here.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace qd::shell {

// A program to start, detached.
struct StartRequest {
    QString program;
    QStringList arguments;               // as they are: no shell sees them
    QString workingDirectory;            // empty: this program's
    QHash<QString, QString> environment; // added to this program's
};

// Where the requests end up: the real desktop, or a test's stand-in that records them. The
// address rules above it (which schemes are refused, how a mail address is made) stay the same
// whichever desktop answers.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens an address (web, mail, local file) with the desktop's program for it.
    virtual bool openUrl(const QUrl &url);
    // Starts the program detached; `pid` (when given) gets the new process's id.
    virtual bool startDetached(const StartRequest &request, qint64 *pid);
    // Shows the file selected in the desktop's file manager; false when none answers.
    virtual bool showItem(const QString &absolutePath);
};

// Puts `desktop` in place of the current one (nullptr: the real desktop again); returns the one
// it replaces (nullptr for the real one). The caller keeps ownership.
Desktop *setDesktop(Desktop *desktop);

// True for an http or https address with a host (blanks around it allowed).
bool isWebAddress(const QString &address);
// Opens a web address in the desktop's browser; anything but http and https is refused (false).
bool openWebAddress(const QString &address);
// Opens a mail address ("name@host", with or without "mailto:") in the desktop's mail program;
// anything but a mailto address is refused (false).
bool openMailAddress(const QString &address);
// Opens a local file with the desktop's program for its type.
bool openFile(const QString &path);

// Starts `program` detached with `arguments` as they are (no shell sees them), in
// `workingDirectory` (empty: this program's), with `environment` added to this program's.
// False when it could not be started; `pid` (when given) gets the new process's id.
bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory = QString(),
                   const QHash<QString, QString> &environment = {}, qint64 *pid = nullptr);

// Shows the file in the desktop's file manager (selected), else opens its folder.
bool showInFileManager(const QString &path);

// What a tool run to its end printed.
struct ToolOutput {
    int exitCode = 0;
    QByteArray standardOutput;
};
// Runs a tool of the system (arguments as they are) and waits for it, at most `timeoutMs`;
// nullopt when it could not be started or did not end in time (it is killed then).
std::optional<ToolOutput> runTool(const QString &program, const QStringList &arguments,
                                  int timeoutMs);

} // namespace qd::shell
