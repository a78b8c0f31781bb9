#pragma once
// The delimited-text parser of the CSV import, and the import itself: bytes of a file to text,
// the text to a grid, the grid with the roles of its columns to a new version-1 test.
#include "editor/exchange/import_document.h"
#include "platform/xml/xml.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace mdlImport_CSV {

// Splits Text into Columns x Rows cells, row by row (cell of row r, column c at r * Columns + c).
// RowDelimiter is matched whole; ColDelimiter and Quote use their first character (empty: ","
// and the double quote), which is written back. Quoted sections may hold both delimiters; a
// doubled quote inside one is one quote character. A text without a row delimiter is one row.
void ParseCSV(const QString &Text, QStringList &Cells, int &Columns, int &Rows,
              QString &ColDelimiter, const QString &RowDelimiter, QString &Quote);

} // namespace mdlImport_CSV

namespace qd::exchange {

// The text of a CSV file: UTF-8 when the bytes start with its byte-order mark or are valid UTF-8,
// else the ANSI code page of the settings. Null bytes or other binary control characters make it
// no text (false).
bool decodeCsvText(QByteArrayView bytes, QString &text);

struct CsvGrid {
    QStringList cells;
    int columns = 0;
    int rows = 0;
    QString cell(int row, int column) const {
        return row < rows && column < columns ? cells.at(row * columns + column) : QString();
    }
};

// The wizard's parse: the text split by the delimiters. The row delimiter CR LF stands for any
// line end (CR LF, LF or a lone CR, as spreadsheets on any system write them); a row break at
// the very end makes no empty last row. The column delimiter and the quote are written back cut
// to one character, as ParseCSV does.
CsvGrid parseCsvGrid(const QString &text, QString &colDelimiter, const QString &rowDelimiter,
                     QString &quote);

enum class ColumnRole { Question = 0, Answer = 1, Unused = 2 };

// frmImport_CSV.TextToRTF: the wizard's rich-text box's own font.
QString csvTextToRtf(const QString &text);

// The test of a grid: one question per row, its text from the question column (empty without
// one), one answer per non-empty answer cell in column order, right when the cell contains the
// marker exactly as typed (a marker of blanks marks nothing), at least two answers per question.
qd::xml::Document buildCsvTest(const CsvGrid &grid, const QList<ColumnRole> &roles,
                               const QString &marker);

// The whole road from a file: read, decode, parse. False with a message naming the file when the
// file cannot be read, is no text, or holds more rows than a test may have questions.
bool readCsvFile(const QString &path, QString &text, ImportError &error);
bool checkCsvGrid(const CsvGrid &grid, const QString &path, ImportError &error);

} // namespace qd::exchange
