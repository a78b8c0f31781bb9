#pragma once
// The spreadsheet export of the results table: what each cell receives (the cell plan), the
// .xlsx and OpenDocument writers, and opening the written file as a new, untitled document in
// the spreadsheet program. No widgets here.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qd::viewer {

enum class SheetKind { Excel, Calc };

struct SheetCell {
    enum class Type { Blank, Text, Number, DateTime };
    Type type = Type::Blank;
    QString text;
    double number = 0;
    QDateTime when;
    // "@" (text), "0" (whole number), "datetime", or "" (the sheet's default).
    QString format;
};

// The cell of column `column` (0-based, the table's order) for a display text. A value that does
// not read as its column's kind (a number, a date) goes in as text: one bad value never stops the
// export.
SheetCell planCell(SheetKind kind, int column, const QString &text);
QList<SheetCell> planRow(SheetKind kind, const QStringList &cells);

// Column widths of the sheet: Excel's in characters, Calc's in 1/100 mm; negative: unchanged.
double excelColumnWidth(int column);
int calcColumnWidth(int column);

// The number format of date-time cells in an .xlsx, after the user's locale.
QString excelDateFormat();

// Called after each row is written with (rows done, rows in all); false stops the export, and
// the rows written so far stay in the file.
using RowProgress = std::function<bool(int done, int total)>;

enum class SheetResult { Written, Cancelled, Failed };

// Writes the header and rows (display texts of the table, fifteen per row) to `path`.
SheetResult writeXlsx(const QString &path, const QStringList &headers,
                      const QList<QStringList> &rows, const RowProgress &progress, QString *error);
SheetResult writeOds(const QString &path, const QStringList &headers,
                     const QList<QStringList> &rows, const RowProgress &progress, QString *error);

// The folder of the exports: "exports" in the per-user runtime folder of our programs, the
// user's own and closed to others (0700); empty when none can be had.
QString sheetExportFolder();
// A new file name in that folder for an export of this kind (empty without the folder). Exports
// of earlier days are removed.

QString temporarySheetPath(SheetKind kind);

// Opens `path` as a new, untitled document: LibreOffice when it is installed, else the desktop's
// program for the type. False when there is none or it cannot be started.
bool openAsNewDocument(const QString &path);
// Replaces how files are opened (tests); an empty function restores the real one.
using SheetOpener = std::function<bool(const QString &path)>;
SheetOpener setSheetOpener(SheetOpener opener);

} // namespace qd::viewer
