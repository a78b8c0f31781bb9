#pragma once
// The .tst association, the freedesktop way and for this user only: a MIME type for test files
// (their name pattern and their leading bytes), a desktop entry that opens them in the client,
// and the default handler in the user's mimeapps.list. A previous default is remembered
// ("OldAppForTst", "OldDescForTst" of section "Client") and given back when the association is
// removed.
#include <QByteArray>
#include <QString>

class QWidget;

namespace editor {

namespace mdlAssociatingFile {

inline const QString MimeType = QStringLiteral("application/x-quadrell-test");
inline const QString DesktopFile = QStringLiteral("quadrell-client.desktop");

// Registers (true) or removes (false) the association. Registering over another program's
// default asks first (text 631).
void AssociateFile(bool Enable, QWidget *owner = nullptr);
// Whether test files open in the client now (the user's default handler is ours).
bool IsAssociated();
// The user's default handler of test files ("" when none).
QString CurrentDefault();

// Where the pieces go (under $XDG_DATA_HOME and $XDG_CONFIG_HOME).
QString desktopEntryPath();
QString mimePackagePath();
QString mimeAppsPath();

// The desktop entry's text for a client program.
QString desktopEntryText(const QString &clientProgram);
// The MIME package's text.
QString mimePackageText();
// The first bytes every test file starts with (its enciphered XML declaration).
QByteArray testFileMagic();
// One argument of a desktop entry's Exec line, quoted when it needs it.
QString execArgument(const QString &argument);

// Reads and sets one key of a section of a desktop-style INI text, keeping everything else.
QString iniValue(const QString &text, const QString &section, const QString &key);
QString withIniValue(const QString &text, const QString &section, const QString &key,
                     const QString &value); // empty value: the key is removed

} // namespace mdlAssociatingFile

} // namespace editor
