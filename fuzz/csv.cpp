// CSV files: any bytes are text or refused as binary; the grid always has columns x rows cells
// whatever the delimiters (taken from the first bytes); a small grid becomes one question a row.
#include "fuzz_support.h"

#include "editor/exchange/mdlImport_CSV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(true);
    QByteArrayView input = qdfuzz::bytes(data, size);
    // The first three bytes choose the delimiters: row (a few lengths), column, quote.
    static const char *const rows[] = {"\r\n", ";", "\t", ",", " ", "||", "\n"};
    QString row = QStringLiteral("\r\n"), col = QStringLiteral(","), quote;
    if (input.size() >= 3) {
        row = QString::fromLatin1(rows[uchar(input[0]) % 7]);
        col = QString(QChar(uchar(input[1]) % 2 ? u';' : char16_t(uchar(input[1]))));
        quote = QString(QChar(char16_t(uchar(input[2]))));
        input = input.sliced(3);
    }
    QString text;
    if (!qd::exchange::decodeCsvText(input, text))
        return 0;

    QStringList cells;
    int columns = -1, rowsCount = -1;
    QString c = col, q = quote;
    mdlImport_CSV::ParseCSV(text, cells, columns, rowsCount, c, row, q);
    QD_FUZZ_CHECK(cells.size() == qsizetype(columns) * rowsCount);
    QD_FUZZ_CHECK(c.size() == 1 && q.size() == 1);
    QD_FUZZ_CHECK(text.isEmpty() == (rowsCount == 0));
    QD_FUZZ_CHECK(rowsCount == 0 || columns >= 1);

    const qd::exchange::CsvGrid grid = qd::exchange::parseCsvGrid(text, col, row, quote);
    QD_FUZZ_CHECK(grid.cells.size() == qsizetype(grid.columns) * grid.rows);
    if (grid.rows <= 64 && grid.columns <= 16) {
        QList<qd::exchange::ColumnRole> roles;
        for (int k = 0; k < grid.columns; ++k)
            roles << qd::exchange::ColumnRole(k % 3);
        const qd::xml::Document doc = qd::exchange::buildCsvTest(grid, roles, QStringLiteral("+"));
        QD_FUZZ_CHECK(doc.selectNodes(u"test/questions/quest").size() == grid.rows);
        for (const qd::xml::Node &quest : doc.selectNodes(u"test/questions/quest"))
            QD_FUZZ_CHECK(quest.children(u"answer").size() >= 2);
    }
    return 0;
}
