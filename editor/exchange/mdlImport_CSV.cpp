/*
 * Turns the bytes of a delimited text file into a new test through steps that feed one another:
 * readCsvFile gives the text, parseCsvGrid the cells, checkCsvGrid refuses a grid with too many
 * rows, and buildCsvTest writes one question per row. ParseCSV does the splitting in two passes,
 * first finding the row boundaries over the whole text, then cutting each row into cells. The
 * first row alone fixes the number of columns, so later rows are cut or filled up to that width.
 * No state is kept between the steps; everything passes through the arguments.
 */
#include "editor/exchange/mdlImport_CSV.h"

#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"
#include "platform/codepage/codepage.h"

#include <QStringDecoder>

#include <vector>

using mdlCommonFunction::AddNode;
using mdlLanguage::GetLangStringFormat;

namespace mdlImport_CSV {

namespace {

// The columns of the first row: the delimiters outside quotes among its characters and the first
// character of the boundary that ends it; every quote switches between outside and inside.
int countColumns(QStringView row0, QChar extra, bool hasExtra, QChar col, QChar quote) {
    // The count is one more than the delimiters found outside quotes: a,"b,c",d has three commas,
    // one of them quoted, and so three columns. A doubled quote switches twice and changes
    // nothing.
    int columns = 1;
    bool inside = false;
    const auto look = [&](QChar c) {
        if (c == quote)
            inside = !inside;
        else if (c == col && !inside)
            ++columns;
    };
    for (QChar c : row0)
        look(c);
    // This matters when the row delimiter begins with the column delimiter. With ";" between
    // columns and ";" plus a line feed between rows, the row a;b counts three columns, and its
    // third cell stays empty.
    if (hasExtra)
        look(extra);
    return columns;
}

// Splits one row into its cells (at most `columns`), written from `out` on.
void splitRow(QStringView row, int columns, QChar col, QChar quote, QString *out) {
    // The buffer collects one cell and is written out at each unquoted delimiter. A quote need not
    // stand at the start of a cell: ab"c,d"e becomes the single cell abc,de.
    QString buffer;
    buffer.reserve(row.size());
    int received = 0;
    bool inside = false;
    const qsizetype n = row.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = row[i];
        if (!inside) {
            if (c == quote) {
                inside = true;
            } else if (c == col) {
                out[received++] = buffer;
                buffer.clear();
                if (received == columns)
                    return; // the rest of the row has no column to go to
            } else {
                buffer += c;
            }
        } else if (c == quote) {
            // Only inside a quoted section does a pair of quotes mean a literal one, so "a""b"
            // gives a"b. The second quote is skipped, or it would close the section.
            if (i + 1 < n && row[i + 1] == quote) {
                buffer += quote;
                ++i;
            } else {
                inside = false;
            }
        } else {
            buffer += c;
        }
    }
    // The last cell has no delimiter after it. The early return above keeps received below columns
    // here, so the write stays within the row's own slots.
    out[received] = buffer;
}

} // namespace

void ParseCSV(const QString &Text, QStringList &Cells, int &Columns, int &Rows,
              QString &ColDelimiter, const QString &RowDelimiter, QString &Quote) {
    Cells.clear();
    if (ColDelimiter.isEmpty())
        ColDelimiter = QStringLiteral(",");
    else
        ColDelimiter.truncate(1);
    if (Quote.isEmpty())
        Quote = QStringLiteral("\"");
    else
        Quote.truncate(1);
    if (Text.isEmpty() || RowDelimiter.isEmpty()) {
        Columns = 0;
        Rows = 0;
        return;
    }
    const QChar col = ColDelimiter.at(0);
    const QChar quote = Quote.at(0);
    const QStringView text(Text);
    const qsizetype L = RowDelimiter.size();

    // Row boundaries: quotes pair up from the start of the whole text; a delimiter between an
    // opening quote and its partner is no boundary, and a quote without a partner protects
    // nothing from there on.
    std::vector<qsizetype> bounds;
    // Matches do not overlap, so there can be no more than size / L of them and the vector does
    // not grow during the search.
    bounds.reserve(size_t(Text.size() / L + 1));
    qsizetype r = text.indexOf(RowDelimiter);
    qsizetype q = text.indexOf(quote);
    while (r >= 0) {
        // In a,"x CRLF y" CRLF b the first line break lies between the quotes. The opening quote
        // comes before its end, so the search goes on after the closing quote and only the second
        // break becomes a boundary. A doubled quote closes here and reopens at once, which leaves
        // the outcome unchanged.
        if (q >= 0 && q < r + L) {
            const qsizetype close = text.indexOf(quote, q + 1);
            if (close < 0) {
                // The same r is tested again with no quote left, so it and all later delimiters
                // become boundaries.
                q = -1;
                continue;
            }
            r = text.indexOf(RowDelimiter, close + 1);
            q = text.indexOf(quote, close + 1);
        } else {
            bounds.push_back(r);
            r = text.indexOf(RowDelimiter, r + L);
        }
    }

    const qsizetype rows = qsizetype(bounds.size()) + 1;
    const auto rowText = [&](qsizetype k) {
        const qsizetype from = k == 0 ? 0 : bounds[size_t(k - 1)] + L;
        const qsizetype to = k < qsizetype(bounds.size()) ? bounds[size_t(k)] : text.size();
        return text.mid(from, to - from);
    };
    const int columns = countColumns(rowText(0), bounds.empty() ? QChar() : RowDelimiter.at(0),
                                     !bounds.empty(), col, quote);
    Rows = int(rows);
    Columns = columns;
    // All cells start out empty, which is what fills up short rows. The pointer taken next holds
    // only as long as the list is not resized.
    Cells = QStringList(qsizetype(columns) * rows);
    QString *cells = Cells.data();
    for (qsizetype k = 0; k < rows; ++k)
        splitRow(rowText(k), columns, col, quote, cells + k * columns);
}

} // namespace mdlImport_CSV

namespace qd::exchange {

bool decodeCsvText(QByteArrayView bytes, QString &text) {
    for (char c : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // count as control characters.
        const uchar b = uchar(c);
        // Text files hold no control characters besides the line ends, tabs and page breaks
        // (and an end-of-file mark); anything else is binary data.
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' && b != 0x1A)
            return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.sliced(3));
        return true;
    }
    // Stateless makes a multi-byte sequence cut off at the end of the data an error, instead of
    // one the decoder holds back for a later call. Such a text then goes to the code page as well.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError()) {
        text = std::move(decoded);
        return true;
    }
    text = qd::codepage::toUnicode(bytes, qd::codepage::current());
    return true;
}

CsvGrid parseCsvGrid(const QString &text, QString &colDelimiter, const QString &rowDelimiter,
                     QString &quote) {
    QString normal;
    const QString crlf = QStringLiteral("\r\n");
    const bool anyLineEnd = rowDelimiter == crlf;
    const QString *source = &text;
    // Line breaks within quoted cells are changed too, since this runs before the quotes are
    // looked at. Any other row delimiter leaves the text as it is.
    if (anyLineEnd) {
        // One pass: CR LF, LF and a lone CR all become CR LF.
        normal.clear();
        normal.reserve(text.size() + text.size() / 16);
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (c == u'\r') {
                normal += crlf;
                if (i + 1 < n && text[i + 1] == u'\n')
                    ++i;
            } else if (c == u'\n') {
                normal += crlf;
            } else {
                normal += c;
            }
        }
        source = &normal;
    }
    CsvGrid grid;
    mdlImport_CSV::ParseCSV(*source, grid.cells, grid.columns, grid.rows, colDelimiter,
                            rowDelimiter, quote);
    // "a,b" followed by a line break parses as two rows, the second blank, and is cut to one. The
    // cells shrink along with the row count, so that their number stays rows times columns.
    if (grid.rows > 1 && source->endsWith(rowDelimiter)) {
        bool empty = true;
        for (int c = 0; c < grid.columns && empty; ++c)
            empty = grid.cell(grid.rows - 1, c).isEmpty();
        if (empty) {
            --grid.rows;
            grid.cells.resize(qsizetype(grid.rows) * grid.columns);
        }
    }
    return grid;
}

QString csvTextToRtf(const QString &text) {
    return textToRtf(text, QStringLiteral("MS Sans Serif"), 8.25);
}

qd::xml::Document buildCsvTest(const CsvGrid &grid, const QList<ColumnRole> &roles,
                               const QString &marker) {
    int questionColumn = -1;
    QList<int> answerColumns;
    // The first column marked Question wins and further ones are ignored. A column beyond the end
    // of the roles list counts as an answer.
    for (int c = 0; c < grid.columns; ++c) {
        const ColumnRole role = c < roles.size() ? roles.at(c) : ColumnRole::Answer;
        if (role == ColumnRole::Question && questionColumn < 0)
            questionColumn = c;
        else if (role == ColumnRole::Answer)
            answerColumns << c;
    }
    // A marker of one blank would otherwise make every answer with a space in it right.
    const bool marks = !marker.trimmed().isEmpty();
    const QString empty = csvTextToRtf(QString());
    qd::xml::Document doc;
    qd::xml::Node questions = beginVersion1Test(doc);
    for (int r = 0; r < grid.rows; ++r) {
        qd::xml::Node quest = AddNode(questions, QStringLiteral("quest"), QString());
        AddNode(quest, QStringLiteral("question"),
                questionColumn >= 0 ? csvTextToRtf(grid.cell(r, questionColumn)) : empty);
        int answers = 0;
        for (int c : answerColumns) {
            const QString cell = grid.cell(r, c);
            if (cell.isEmpty())
                continue;
            qd::xml::Node answer = AddNode(quest, QStringLiteral("answer"), QString());
            AddNode(answer, QStringLiteral("text"), csvTextToRtf(cell));
            AddNode(answer, QStringLiteral("is_right"),
                    marks && cell.contains(marker) ? QStringLiteral("1") : QStringLiteral("0"));
            ++answers;
        }
        // The point goes in before the filler answers, so a row with one answer gives question,
        // answer, point, answer. The fillers are empty and not right.
        AddNode(quest, QStringLiteral("point"), QStringLiteral("1"));
        for (; answers < 2; ++answers) {
            qd::xml::Node answer = AddNode(quest, QStringLiteral("answer"), QString());
            AddNode(answer, QStringLiteral("text"), empty);
            AddNode(answer, QStringLiteral("is_right"), QStringLiteral("0"));
        }
    }
    finishVersion1Test(doc, QString(), QString());
    return doc;
}

bool readCsvFile(const QString &path, QString &text, ImportError &error) {
    QByteArray bytes;
    if (!readImportFile(path, bytes, error))
        return false;
    if (!decodeCsvText(bytes, text)) {
        error.message = GetLangStringFormat(5258, "|1", shownPath(path));
        return false;
    }
    return true;
}

// The row count is known only after the parse, so this is a step apart from readCsvFile.
bool checkCsvGrid(const CsvGrid &grid, const QString &path, ImportError &error) {
    if (grid.rows > mdlCommonFunction::MaxQuestions) {
        error.message = GetLangStringFormat(5263, "|1", shownPath(path), "|2", grid.rows, "|3",
                                            mdlCommonFunction::MaxQuestions);
        return false;
    }
    return true;
}

} // namespace qd::exchange
