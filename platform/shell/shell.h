#pragma once
// What the programs ask of the desktop: web and mail addresses, other programs, the file manager.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qd::shell {

// True for an http or https address with a host (blanks around it allowed).
bool isWebAddress(const QString &address);
// Opens a web address in the desktop's browser; anything but http and https is refused (false).
bool openWebAddress(const QString &address);
// Opens a mail address ("name@host", with or without "mailto:") in the desktop's mail program;
// anything but a mailto address is refused (false).
bool openMailAddress(const QString &address);

// Starts `program` detached with `arguments` as they are (no shell sees them), in
// `workingDirectory` (empty: this program's), with `environment` added to this program's.
// False when it could not be started; `pid` (when given) gets the new process's id.
bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory = QString(),
                   const QHash<QString, QString> &environment = {}, qint64 *pid = nullptr);

// Shows the file in the desktop's file manager (selected), else opens its folder.
bool showInFileManager(const QString &path);

// What would be handed to the desktop, once the checks above have passed.
struct Request {
    enum class Kind { WebAddress, MailAddress, Program, FileManager };
    Kind kind = Kind::Program;
    QString target; // the address as opened, the program, or the file's absolute path
    QStringList arguments;
    QString workingDirectory;
    QHash<QString, QString> environment;
};

// While a recorder lives, the requests are kept in it instead of reaching the desktop, so that
// a test sees what a command would start. Recorders nest; the newest one records.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    QList<Request> requests;
    bool succeeds = true; // what every request answers
    qint64 pid = 0;       // the process id a started program gets

private:
    Recorder *m_previous;
};

} // namespace qd::shell
