/*
 * Registers the test file type for the current user on a freedesktop desktop, and takes the
 * registration back. AssociateFile drives both directions: enabling writes a MIME package, a
 * desktop entry and the defaults in mimeapps.list, and disabling restores the earlier default and
 * removes what was added. Changes to mimeapps.list read the whole text, alter one key at a time
 * through withIniValue and write the text back, so other programs' lines survive. The earlier
 * default is kept in the settings between the two calls. The desktop's caches are refreshed last,
 * since their tools read the files written before.
 */
#include "editor/main/mdlAssociatingFile.h"

#include "common/CryptAPI.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/passwords.h"
#include "editor/main/shell_commands.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace editor {

namespace mdlAssociatingFile {

namespace {

// The first two are group names in mimeapps.list; kClient is the settings section that remembers
// the earlier default.
const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");
const QString kClient = QStringLiteral("Client");

// An unset and an empty variable both lead to the standard folder under the home directory.
QString dataHome() {
    const QString env = qEnvironmentVariable("XDG_DATA_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : env;
}

QString configHome() {
    const QString env = qEnvironmentVariable("XDG_CONFIG_HOME");
    return env.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : env;
}

// A file that cannot be opened reads as empty text, so a mimeapps.list that does not exist yet is
// handled like an empty one.
QString readText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// QSaveFile writes to a temporary file and replaces the target in commit, so a failed write leaves
// the old file intact. commit also reports errors from the write before it.
bool writeText(const QString &path, const QString &text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

// The desktop's caches, when their tools are there; they are not needed for the default itself.
void refreshCaches() {
    const auto run = [](const QString &tool, const QStringList &args) {
        const QString exe = QStandardPaths::findExecutable(tool);
        if (exe.isEmpty())
            return;
        qd::shell::runTool(exe, args, 10000);
    };
    // The first tool expects the mime folder itself, not the packages folder inside it where the
    // package is written.
    run(QStringLiteral("update-mime-database"), {dataHome() + QStringLiteral("/mime")});
    run(QStringLiteral("update-desktop-database"), {dataHome() + QStringLiteral("/applications")});
}

// Splits a mimeapps.list value ("a.desktop;b.desktop;") into its first entry.
QString firstEntry(const QString &value) {
    // value(0) gives an empty string when the list has no entries, so an empty value is accepted.
    return value.split(u';', Qt::SkipEmptyParts).value(0).trimmed();
}

// Looks up the display name of a desktop file. The user's folder comes before the system ones, so
// a user's own copy takes precedence, and the first file with any text decides the result.
QString entryName(const QString &desktopFile) {
    if (desktopFile.isEmpty())
        return {};
    QStringList dirs{dataHome() + QStringLiteral("/applications")};
    const QString system =
        qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &d : system.split(u':', Qt::SkipEmptyParts))
        dirs << d + QStringLiteral("/applications");
    for (const QString &d : dirs) {
        const QString text = readText(d + u'/' + desktopFile);
        if (!text.isEmpty())
            return iniValue(text, QStringLiteral("Desktop Entry"), QStringLiteral("Name"));
    }
    return {};
}

// An empty name removes the default line, because withIniValue treats an empty value as a removal.
void setDefault(const QString &desktopFile) {
    QString text = readText(mimeAppsPath());
    text = withIniValue(text, kDefaults, MimeType, desktopFile);
    writeText(mimeAppsPath(), text);
}

// The package and the desktop entry are written before mimeapps.list refers to them. Both keys are
// changed in one text and saved with one write.
void writeEntries() {
    writeText(mimePackagePath(), mimePackageText());
    writeText(desktopEntryPath(), desktopEntryText(qd::editor::clientProgram()));
    QString text = readText(mimeAppsPath());
    text = withIniValue(text, kDefaults, MimeType, DesktopFile);
    QString added = iniValue(text, kAdded, MimeType);
    // Puts this entry in front unless it is already listed, so repeated calls add no duplicates:
    // "b.desktop;" becomes this entry followed by "b.desktop;".
    if (!added.split(u';', Qt::SkipEmptyParts).contains(DesktopFile))
        added = DesktopFile + u';' + added;
    text = withIniValue(text, kAdded, MimeType, added);
    writeText(mimeAppsPath(), text);
    refreshCaches();
}

// A raw line break would end the entry in the desktop file, so it is written as an escape. Working
// character by character keeps the added backslashes from being escaped again.
QString escapeValue(const QString &value) {
    QString out;
    for (QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

} // namespace

QString desktopEntryPath() {
    return dataHome() + QStringLiteral("/applications/") + DesktopFile;
}
QString mimePackagePath() {
    return dataHome() + QStringLiteral("/mime/packages/quadrell-test.xml");
}
QString mimeAppsPath() {
    return configHome() + QStringLiteral("/mimeapps.list");
}

// Encrypts the XML header alone to get the opening bytes of an encrypted test. This depends on the
// cipher giving the same bytes for the header whatever text follows it.
QByteArray testFileMagic() {
    QByteArray head("<?xml version=\"1.0\"?>");
    CryptAPI().EncryptByte(head, qd::testFilePassword());
    return head;
}

QString mimePackageText() {
    QString magic;
    // unsigned char keeps bytes above 0x7F from turning negative, and padding gives two digits
    // each: 0x0A becomes \x0a.
    for (unsigned char b : testFileMagic())
        magic += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    // The text goes into an XML element, so markup characters in a translation have to be escaped.
    const QString comment = mdlLanguage::GetLangString(630).toHtmlEscaped();
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>%2</comment>\n"
               "    <glob pattern=\"*.tst\"/>\n"
               "    <magic priority=\"60\">\n"
               "      <match type=\"string\" offset=\"0\" value=\"%3\"/>\n"
               "    </magic>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(MimeType, comment, magic);
}

// Applies the quoting rule for one Exec argument. Each character that gets a backslash is also in
// the list that forces quotes, so an escape does not appear unquoted. For example, /opt/My App/q$1
// becomes "/opt/My App/q\$1". An empty argument needs quotes to remain an argument at all.
QString execArgument(const QString &argument) {
    bool needsQuotes = argument.isEmpty();
    QString inner;
    for (QChar c : argument) {
        if (QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c))
            needsQuotes = true;
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            inner += u'\\';
        inner += c;
    }
    // A single percent sign would start a field code such as %f, so a literal one is doubled. It
    // does not need quotes by itself.
    inner.replace(u'%', QStringLiteral("%%"));
    return needsQuotes ? u'"' + inner + u'"' : inner;
}

// The " /t %f" part is added after the program path has been quoted, which keeps %f a field code
// for the launcher to replace with the file. Escaping then doubles the backslashes that quoting
// put in.
QString desktopEntryText(const QString &clientProgram) {
    // Exec is a string value: its own escapes are applied before the quoting rule.
    const QString exec = escapeValue(execArgument(clientProgram) + QStringLiteral(" /t %f"));
    const QString name = escapeValue(mdlLanguage::GetLangString(630).trimmed());
    const QString action = escapeValue(mdlLanguage::GetLangString(632).trimmed());
    // The values are filled in by one arg call, so a "%2" inside a translated name is not taken
    // for a placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "MimeType=%3;\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "Actions=Open;\n"
                          "\n"
                          "[Desktop Action Open]\n"
                          "Name=%4\n"
                          "Exec=%2\n")
        .arg(name, exec, MimeType, action);
}

// Returns the first match in the section. A missing key and an empty value both give an empty
// string. The line is split at its first equals sign, so "Name=a=b" yields "a=b", and a translated
// key such as "Name[de]" does not match "Name".
QString iniValue(const QString &text, const QString &section, const QString &key) {
    bool inSection = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == u'[' + section + u']';
            continue;
        }
        if (!inSection)
            continue;
        const int eq = int(line.indexOf(u'='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

// Sets, replaces or, for an empty value, removes one key and keeps the other lines in order. If
// there is nothing to remove, the text is returned unchanged.
QString withIniValue(const QString &text, const QString &section, const QString &key,
                     const QString &value) {
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty last element after the split. Dropping it means the line
    // break added on return does not pile up with each call.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // sectionEnd is exclusive: it is the index of the next header, or the line count when the
    // section is the last one.
    int sectionStart = -1, sectionEnd = int(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.startsWith(u'['))
            continue;
        if (sectionStart >= 0) {
            sectionEnd = i;
            break;
        }
        if (line == u'[' + section + u']')
            sectionStart = i;
    }
    const QString entry = key + u'=' + value;
    if (sectionStart < 0) {
        if (value.isEmpty())
            return text;
        // A blank line separates the new section from existing text; an empty file starts directly
        // with the header.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << entry;
        return lines.join(u'\n') + u'\n';
    }
    for (int i = sectionStart + 1; i < sectionEnd; ++i) {
        const QString line = lines[i].trimmed();
        const int eq = int(line.indexOf(u'='));
        if (eq > 0 && line.left(eq).trimmed() == key) {
            // Removing a line makes sectionEnd out of date, which does no harm because the
            // function returns straight away.
            if (value.isEmpty())
                lines.removeAt(i);
            else
                lines[i] = entry;
            return lines.join(u'\n') + u'\n';
        }
    }
    if (value.isEmpty())
        return text;
    // Steps back over blank lines so the entry joins its section. With "[A]", "x=1", "" and "[B]",
    // insertAt goes from 3 to 2, and the blank line still precedes "[B]". The lower bound keeps
    // the entry below its own header.
    int insertAt = sectionEnd;
    while (insertAt > sectionStart + 1 && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, entry);
    return lines.join(u'\n') + u'\n';
}

QString CurrentDefault() {
    return firstEntry(iniValue(readText(mimeAppsPath()), kDefaults, MimeType));
}

// Both conditions are needed, since mimeapps.list can still name a desktop entry whose file has
// been deleted.
bool IsAssociated() {
    return CurrentDefault() == DesktopFile && QFileInfo::exists(desktopEntryPath());
}

// Enabling asks first if another program is the default, and any answer but Yes changes nothing.
// If this program is already the default, the files are written again without a question and the
// remembered earlier default is not overwritten.
void AssociateFile(bool Enable, QWidget *owner) {
    if (Enable) {
        const QString current = CurrentDefault();
        if (!current.isEmpty() && current != DesktopFile) {
            if (qd::msgBoxText(mdlLanguage::GetLangString(631), qd::MsgIcon::Question,
                               qd::MsgButtons::YesNo, QStringLiteral("Quadrell"), owner, 631,
                               0) != qd::MsgResult::Yes)
                return;
            // Saved before writeEntries replaces the default, because the old name could not be
            // read from the file afterwards.
            qd::settings::saveSetting(kClient, QStringLiteral("OldAppForTst"), current);
            qd::settings::saveSetting(kClient, QStringLiteral("OldDescForTst"), entryName(current));
        }
        writeEntries();
        return;
    }
    const QString previous =
        qd::settings::getSetting(kClient, QStringLiteral("OldAppForTst")).trimmed();
    if (!previous.isEmpty()) {
        setDefault(previous);
        // The remembered program is back in place, so its record is dropped and a later disable
        // does not restore it again.
        qd::settings::deleteSetting(kClient, QStringLiteral("OldAppForTst"));
        qd::settings::deleteSetting(kClient, QStringLiteral("OldDescForTst"));
    } else {
        setDefault(QString());
    }
    // Read again because setDefault has just rewritten the file; working from an older text would
    // undo that change.
    QString text = readText(mimeAppsPath());
    QStringList added = iniValue(text, kAdded, MimeType).split(u';', Qt::SkipEmptyParts);
    added.removeAll(DesktopFile);
    // An empty list is passed as an empty string so that the key disappears, instead of leaving a
    // lone semicolon as its value.
    text =
        withIniValue(text, kAdded, MimeType, added.isEmpty() ? QString() : added.join(u';') + u';');
    writeText(mimeAppsPath(), text);
    QFile::remove(desktopEntryPath());
    // The type stays known while another program is its default again.
    if (previous.isEmpty())
        QFile::remove(mimePackagePath());
    // Runs after the files are removed, so the rebuilt caches no longer include them.
    refreshCaches();
}

} // namespace mdlAssociatingFile

} // namespace editor
