#pragma once
// What the programs ask of the desktop: web and mail addresses, other programs, the file manager.
#include <QHash>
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

} // namespace qd::shell
