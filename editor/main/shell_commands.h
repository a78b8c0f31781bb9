#pragma once
// What the editor asks of the desktop: web pages, the client program, the file manager.
#include "platform/shell/shell.h"

#include <QString>
#include <QStringList>

namespace qd::editor {

// Web pages and the file manager are the shell layer's.
using qd::shell::isWebAddress;
using qd::shell::openWebAddress;
using qd::shell::showInFileManager;

// The maker's home page and donation page (settings "SiteAddress", "DonateAddress" of "Admin").
QString siteAddress();
QString donationAddress();

// The client program of the program folder.
QString clientProgram();
// The client's arguments for a test: "/t" and the path (one argument, blanks and all).
QStringList clientArguments(const QString &testPath);
// Starts the client on the test, detached. False when it could not be started.
bool startClient(const QString &testPath);

} // namespace qd::editor
