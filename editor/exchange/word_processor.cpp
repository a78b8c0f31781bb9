/*
 * Puts a finished document into a file in a per-user folder and starts a program on it. The path
 * returned by writeExportFile, which gets its folder from exportFolder, is what openAsNewDocument
 * expects. That function passes it to the replacement in g_opener when one is set, and otherwise
 * starts the command chosen by wordProcessorCommand. The file outlives these calls because the
 * detached program reads it later, so old files are cleared when a later export asks for the
 * folder.
 */
#include "editor/exchange/word_processor.h"

#include "platform/shell/shell.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace qd::exchange {

namespace {

DocumentOpener g_opener;

// A folder of ours: a real folder (not a link), owned by this user, readable by nobody else.
bool isPrivateFolder(const QString &path, QString *why) {
    // lstat describes a link itself, not its target, so a link to a folder fails the S_ISDIR test
    // below.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        *why = QStringLiteral("%1: cannot be looked at").arg(path);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *why = QStringLiteral("%1 is not a folder of this user").arg(path);
        return false;
    }
    // The mask keeps the group and other bits: 0755 gives 055 and needs the chmod, 0700 gives 0
    // and skips it.
    if ((st.st_mode & 077) != 0 && ::chmod(QFile::encodeName(path).constData(), 0700) != 0) {
        *why = QStringLiteral("%1 is open to other users").arg(path);
        return false;
    }
    return true;
}

void removeOldExports(const QString &folder) {
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("export-*")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo &f : files)
        if (f.lastModified() < dayAgo)
            QFile::remove(f.absoluteFilePath());
}

} // namespace

QString exportFolder(QString *error) {
    QString why;
    for (const auto location : {QStandardPaths::RuntimeLocation, QStandardPaths::CacheLocation}) {
        const QString base = QStandardPaths::writableLocation(location);
        if (base.isEmpty())
            continue;
        const QString folder = QDir(base).filePath(QStringLiteral("quadrell-export"));
        // Only the base is made by mkpath; mkdir creates the last folder with 0700 from the start.
        // Its result is ignored because the folder usually exists already, and isPrivateFolder
        // judges whatever is there.
        QDir().mkpath(base);
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (isPrivateFolder(folder, &why)) {
            removeOldExports(folder);
            return folder;
        }
    }
    // The reason is that of the last folder refused; it is empty only when neither location gave a
    // base path.
    if (error)
        *error = why.isEmpty() ? QStringLiteral("no folder for exports") : why;
    return {};
}

QString writeExportFile(const QByteArray &document, const QString &extension, QString *error) {
    const QString folder = exportFolder(error);
    if (folder.isEmpty())
        return {};
    // The "export-" prefix must match the filter in removeOldExports, or files would pile up. The
    // extension comes without its dot.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("export-XXXXXX.") + extension));
    file.setAutoRemove(false);
    // A short write counts as a failure, and flush brings out a full disk here, while the file can
    // still be removed.
    if (!file.open() || file.write(document) != document.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.remove();
        return {};
    }
    file.close();
    return file.fileName();
}

std::optional<OpenCommand> wordProcessorCommand(const QString &file) {
    // "-n": a new document made from the file, so nothing is saved over it by mistake.
    for (const QString &name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return OpenCommand{program, {QStringLiteral("--writer"), QStringLiteral("-n"), file}};
    }
    const QString lowriter = QStandardPaths::findExecutable(QStringLiteral("lowriter"));
    if (!lowriter.isEmpty())
        return OpenCommand{lowriter, {QStringLiteral("-n"), file}};
    // The desktop's program for the type, when the desktop names one.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgMime.isEmpty() && !xdgOpen.isEmpty()) {
        const auto query = qd::shell::runTool(
            xdgMime,
            {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/rtf")},
            5000);
        // An empty answer means no default program, even with exit code 0.
        if (query && query->exitCode == 0 && !query->standardOutput.trimmed().isEmpty())
            return OpenCommand{xdgOpen, {file}};
    }
    return std::nullopt;
}

bool openAsNewDocument(const QString &file) {
    if (g_opener)
        return g_opener(file);
    const std::optional<OpenCommand> command = wordProcessorCommand(file);
    if (!command)
        return false;
    // The path is one argument: no shell sees it.
    return qd::shell::startDetached(command->program, command->arguments,
                                    QFileInfo(file).absolutePath());
}

DocumentOpener setDocumentOpener(DocumentOpener opener) {
    // Returning the previous opener lets a caller put it back afterwards.
    return std::exchange(g_opener, std::move(opener));
}

} // namespace qd::exchange
