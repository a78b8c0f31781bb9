#pragma once
// What the three imports share: the layout of the test files they make (a version-1 test:
// questions without a type, the options from `version` to `mirror`, an empty grading scale), the
// plain text to rich text step, the limits on what they read, and the refusal they report.
#include "platform/xml/xml.h"

#include <QByteArray>
#include <QString>

namespace qd::exchange {

// Files larger than this are refused before they are read: a real test, table or document is a
// small fraction of it, and the import keeps everything in memory several times over.
inline constexpr qint64 kMaxImportSize = 32LL * 1024 * 1024;

// Why an import made no test: a message for the user (it names the file), and nothing else.
struct ImportError {
    QString message;
    bool isNull() const { return message.isEmpty(); }
};

// A new document holding the declaration, `test` (with its leading CR LF TAB text) and
// `questions` (with its own). Returns `questions`.
qd::xml::Node beginVersion1Test(qd::xml::Document &doc);
// Appends the version-1 options (with the given password and hint) and the empty `category` to
// the `test` of doc.
void finishVersion1Test(qd::xml::Document &doc, const QString &pass, const QString &tip);

// A plain text as a complete RTF document in a font of the given name and size.
QString textToRtf(const QString &text, const QString &fontName, double pointSize);

// Reads a file for an import: the whole file, or a message naming it (missing, unreadable, empty,
// larger than kMaxImportSize).
bool readImportFile(const QString &path, QByteArray &bytes, ImportError &error);

// The file's name as the messages show it: the full path, native separators.
QString shownPath(const QString &path);

} // namespace qd::exchange
