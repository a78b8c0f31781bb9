#pragma once
// What the editor asks of the desktop: web pages, the client program, the file manager.
#include <QString>
#include <QStringList>

namespace qd::editor {

// Opens a web address in the desktop's browser; only http and https addresses are opened.
bool openWebAddress(const QString &address);
bool isWebAddress(const QString &address);
// The maker's home page and donation page (settings "SiteAddress", "DonateAddress" of "Admin").
QString siteAddress();
QString donationAddress();

// The client program of the program folder.
QString clientProgram();
// The client's arguments for a test: "/t" and the path (one argument, blanks and all).
QStringList clientArguments(const QString &testPath);
// Starts the client on the test, detached. False when it could not be started.
bool startClient(const QString &testPath);

// Shows the file in the desktop's file manager (selected), else opens its folder.
bool showInFileManager(const QString &path);

} // namespace qd::editor
