#pragma once
// The CSV text of the results table and its writing. Every row reads back whole with a strict
// CSV reader, and no text a learner typed can run as a spreadsheet formula.
#include <QList>
#include <QString>
#include <QStringList>

namespace qd::viewer {

struct CsvOptions {
    QChar separator = u';';
    QString qualifier = QStringLiteral("\""); // "" = none: only fields that need it are quoted
};

// One field as written. Qualified (qualifier doubled inside) when a qualifier is chosen, or,
// without one, when the field holds the separator, a quote or a line break. A text field that a
// spreadsheet would run as a formula gets a leading apostrophe; `numeric` fields that read as
// numbers never do.
QString csvField(const QString &text, const CsvOptions &options, bool numeric);

// Whether a text starts as a formula would (=, +, -, @, TAB, CR).
bool looksLikeFormula(const QString &text);

// The whole file: the header line (line breaks inside the titles become blanks), then one line
// per row; every line ends with CR LF. Each row is the fifteen fields of the export (running
// number first).
QString csvText(const QStringList &headers, const QList<QStringList> &rows,
                const CsvOptions &options);

// Whether column `column` (0-based) of the export holds numbers.
bool isNumericColumn(int column);

// Whether every character of `text` has its place in the ANSI code page.
bool fitsCodePage(const QString &text);

// How the file's text becomes bytes: the ANSI code page, or UTF-8 with a byte-order mark (which
// spreadsheet programs read as UTF-8) for a text the code page cannot hold.
enum class CsvEncoding { CodePage, Utf8 };

// Writes `text` whole, through a temporary file beside the target. False with a reason when it
// could not be written; the old file then stays.
bool writeCsvFile(const QString &path, const QString &text, QString *error,
                  CsvEncoding encoding = CsvEncoding::CodePage);

} // namespace qd::viewer
