#pragma once
// Handing an exported document to the word processor: the file goes to a folder of the user's
// own, and the installed word processor opens it as a new untitled document.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qd::exchange {

// The folder exports are written to: "quadrell-export" in the user's runtime folder (or cache
// folder), made 0700 and checked to be the user's own and no link. "" with `error` when there is
// none such; exports older than a day are removed from it.
QString exportFolder(QString *error = nullptr);
// Writes the document into a new file of the export folder; its path, or "" with `error`.
QString writeExportFile(const QByteArray &document, const QString &extension,
                        QString *error = nullptr);

struct OpenCommand {
    QString program;
    QStringList arguments;
};
// The command that opens `file` as a new document: the office suite's word processor when it is
// installed, else the desktop's program for the file's type; nullopt when there is neither.
std::optional<OpenCommand> wordProcessorCommand(const QString &file);

// Opens the file as a new document (detached); false when no word processor could be started.
bool openAsNewDocument(const QString &file);
// A test hook in place of the real start (an empty one: the real start). Returns the old one.
using DocumentOpener = std::function<bool(const QString &file)>;
DocumentOpener setDocumentOpener(DocumentOpener opener);

} // namespace qd::exchange
