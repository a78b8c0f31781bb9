// The CSV import: the parser's rules, line ends and encodings of files from spreadsheets, the
// test made from a grid and its column roles, and the files that are refused.
#include "common/mdlLanguage.h"
#include "editor/exchange/mdlImport_CSV.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"
#include "support/test_outline.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using qd::exchange::ColumnRole;
using qd::exchange::CsvGrid;

namespace {

// The grid as rows of cells joined by '|', rows joined by '/'.
QString shape(const QStringList &cells, int columns, int rows) {
    // With 2 columns and 3 rows the flat list is cut at 0, 2 and 4. The index is widened before
    // multiplying so that it cannot overflow int.
    QStringList out;
    for (int r = 0; r < rows; ++r)
        out << QStringList(cells.mid(qsizetype(r) * columns, columns)).join(u'|');
    return out.join(u'/');
}

} // namespace

// Follows an import from bytes to test: decoding, ParseCSV by itself, the grid built on it, the
// test made from grid and roles, then the refusals. Most cases are tables, where a _data slot
// feeds the slot of the same name, so a new rule usually needs only a new row.
class TestCsv : public QObject {
    Q_OBJECT
private slots:
    // The CP1251 row of decode_data depends on this code page.
    void initTestCase() { qd::codepage::setCurrent(1251); }

    // ParseCSV by its rules (row delimiter CR LF, "," and the double quote unless given).
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("col");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("cells");
        // The column delimiter is passed in and written back; this is the value expected
        // afterwards.
        QTest::addColumn<QString>("colBack");
        const QString crlf = u"\r\n"_qs;
        QTest::newRow("empty") << ""
                               << "" << crlf << 0 << 0 << ""
                               << ",";
        // Without a row delimiter nothing is parsed and the grid is 0 by 0, yet the column
        // delimiter is still filled in.
        QTest::newRow("no row delimiter given") << "a,b"
                                                << ""
                                                << "" << 0 << 0 << ""
                                                << ",";
        QTest::newRow("two by two") << "a,b\r\nc,d"
                                    << "," << crlf << 2 << 2 << "a|b/c|d"
                                    << ",";
        // The raw parser takes the nothing after the last break as a third row, padded to two
        // empty cells. parseCsvGrid drops that row, see grid_data.
        QTest::newRow("trailing break: empty row") << "a,b\r\nc,d\r\n"
                                                   << "," << crlf << 2 << 3 << "a|b/c|d/|"
                                                   << ",";
        // The first row sets the width, 3 here, and the missing cell is filled in empty.
        QTest::newRow("short second row") << "a,b,c\r\nx,y"
                                          << "," << crlf << 3 << 2 << "a|b|c/x|y|"
                                          << ",";
        // The width is 2 from the first row, so the 3 is dropped.
        QTest::newRow("long second row cut") << "a,b\r\n1,2,3"
                                             << "," << crlf << 2 << 2 << "a|b/1|2"
                                             << ",";
        QTest::newRow("quoted delimiter") << "\"a,b\",c"
                                          << "," << crlf << 2 << 1 << "a,b|c"
                                          << ",";
        // Inside quotes a doubled quote stands for one: the outer pair goes and x"y remains.
        QTest::newRow("doubled quote") << "\"x\"\"y\""
                                       << "," << crlf << 1 << 1 << "x\"y"
                                       << ",";
        QTest::newRow("quoted row break") << "\"a\r\nb\",c\r\nd,e"
                                          << "," << crlf << 2 << 2 << "a\r\nb|c/d|e"
                                          << ",";
        // A quote works in the middle of a cell too. The pair around c,d protects the comma and
        // both marks are removed, which leaves one cell, abc,de.
        QTest::newRow("quote inside a cell") << "ab\"c,d\"e"
                                             << "," << crlf << 1 << 1 << "abc,de"
                                             << ",";
        // The unclosed quote still protects the comma, giving the cell b,c, but with no closing
        // mark later in the text the row break ends the row.
        QTest::newRow("lone quote protects no break") << "a,\"b,c\r\nd,e"
                                                      << "," << crlf << 2 << 2 << "a|b,c/d|e"
                                                      << ",";
        // Here a second quote follows in the next line, so the break between the two is protected
        // and both lines become one row, with ab, the break and cd in its first cell.
        QTest::newRow("odd quote joins rows") << "a\"b\r\nc\"d,e\r\nf,g"
                                              << "," << crlf << 2 << 2 << "ab\r\ncd|e/f|g"
                                              << ",";
        QTest::newRow("blanks kept") << " a , b "
                                     << "," << crlf << 2 << 1 << " a | b "
                                     << ",";
        // Only the CR is kept as column delimiter. The text still splits into two rows, but the
        // width comes out as 2, with an empty second cell in each.
        QTest::newRow("column delimiter CR LF is CR") << "a\r\nb"
                                                      << "\r\n"
                                                      << crlf << 2 << 2 << "a|/b|"
                                                      << "\r";
        // A row delimiter is used whole, unlike the other two. The bar in the first cell is text,
        // and the column count of 1 tells it from the bar that shape puts between cells.
        QTest::newRow("several-character row delimiter") << "a|b||c|d"
                                                         << ";"
                                                         << "||" << 1 << 2 << "a|b/c|d"
                                                         << ";";
        QTest::newRow("semicolon, first character only") << "a;b;c"
                                                         << ";x" << crlf << 3 << 1 << "a|b|c"
                                                         << ";";
        QTest::newRow("one line without a break") << "a,b,c"
                                                  << "," << crlf << 3 << 1 << "a|b|c"
                                                  << ",";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, col);
        QFETCH(QString, row);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(QString, cells);
        QFETCH(QString, colBack);
        QStringList out;
        // Starting at -1 makes a count that the parser leaves unset fail, even where 0 is
        // expected.
        int c = -1, r = -1;
        QString quote;
        mdlImport_CSV::ParseCSV(text, out, c, r, col, row, quote);
        QCOMPARE(c, columns);
        QCOMPARE(r, rows);
        // The list holds a cell for every place in the grid, so short rows must have been padded
        // and long ones cut.
        QCOMPARE(out.size(), qsizetype(columns) * rows);
        QCOMPARE(shape(out, columns, rows), cells);
        QCOMPARE(col, colBack);
        QCOMPARE(quote, u"\""_qs);
    }

    void quoteWrittenBack() {
        QStringList cells;
        int c = 0, r = 0;
        // Variables and not literals, because the parser writes both back. The quote is cut to its
        // first character, so the x is dropped.
        QString col = u";"_qs, quote = u"'x"_qs;
        mdlImport_CSV::ParseCSV(u"'a;b';c"_qs, cells, c, r, col, u"\r\n"_qs, quote);
        QCOMPARE(quote, u"'"_qs);
        QCOMPARE(cells, QStringList({u"a;b"_qs, u"c"_qs}));
    }

    // The wizard's parse: any line end counts as the Enter delimiter; a break at the very end
    // makes no empty row.
    void grid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("cells");
        const QString crlf = u"\r\n"_qs;
        // The final break adds no third row, although ParseCSV alone would make one.
        QTest::newRow("LF rows") << "a,b\nc,d\n" << crlf << "a|b/c|d";
        QTest::newRow("CR rows") << "a,b\rc,d\r" << crlf << "a|b/c|d";
        QTest::newRow("CR LF rows") << "a,b\r\nc,d\r\n" << crlf << "a|b/c|d";
        QTest::newRow("mixed") << "a,b\nc,d\r\ne,f\rg,h" << crlf << "a|b/c|d/e|f/g|h";
        // Line ends are made alike inside quotes as well, so the LF in the cell comes out as CR
        // LF.
        QTest::newRow("LF in a quoted cell") << "\"a\nb\",c\n" << crlf << "a\r\nb|c";
        // Only a break at the very end is dropped; an empty line between rows becomes a row of
        // empty cells.
        QTest::newRow("empty line inside stays") << "a,b\n\nc,d\n" << crlf << "a|b/|/c|d";
        // With another row delimiter line ends are left alone, so c, LF and d stay one cell, and
        // the final semicolon makes no row.
        QTest::newRow("other delimiter: LF is text") << "a,b;c\nd;" << u";"_qs << "a|b/c\nd|";
    }
    void grid() {
        QFETCH(QString, text);
        QFETCH(QString, row);
        QFETCH(QString, cells);
        QString col = u","_qs, quote;
        const CsvGrid g = qd::exchange::parseCsvGrid(text, col, row, quote);
        QCOMPARE(shape(g.cells, g.columns, g.rows), cells);
    }

    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("a,b\n") << true << "a,b\n";
        QTest::newRow("UTF-8") << u"Вопрос,ответ"_qs.toUtf8() << true << "Вопрос,ответ";
        // The three mark bytes are removed and do not become part of the first cell.
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF") + u"Ёж"_qs.toUtf8() << true << "Ёж";
        // These bytes are not valid UTF-8, so the text has to be read in the current code page.
        QTest::newRow("CP1251") << qd::codepage::fromUnicode(u"Вопрос;ответ"_qs, 1251) << true
                                << "Вопрос;ответ";
        // The length is given because the literal would otherwise end at the NUL: a, comma, NUL
        // and b make 4 bytes.
        QTest::newRow("NUL") << QByteArray("a,\0b", 4) << false << "";
        QTest::newRow("control bytes") << QByteArray("a,\x01\x02\x03") << false << "";
        QTest::newRow("tab and page break") << QByteArray("a\tb\f") << true << "a\tb\f";
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QString out;
        // The text is compared only on success; what out holds after a refusal is left open.
        QCOMPARE(qd::exchange::decodeCsvText(bytes, out), ok);
        if (ok)
            QCOMPARE(out, text);
    }

    // The test of a grid: roles, the right-answer marker, fillers.
    void build_data() {
        QTest::addColumn<QString>("csv");
        // 0 is the question, 1 an answer and 2 an unused column. build casts these numbers to
        // ColumnRole, so they depend on the order of its values.
        QTest::addColumn<QList<int>>("roles"); // ColumnRole per column
        QTest::addColumn<QString>("marker");
        // One line per question: its text, then the answers, with a star after each right one.
        QTest::addColumn<QStringList>("outline");
        const QString two = u"Q1,a,b,c ВЕРНО\r\nQ2,d,e ВЕРНО,f"_qs;
        // The marker decides which answer is right but stays in the answer's text.
        QTest::newRow("marker") << two << QList<int>{0, 1, 1, 1} << "ВЕРНО"
                                << QStringList{u"Q1|a|b|c ВЕРНО*"_qs, u"Q2|d|e ВЕРНО*|f"_qs};
        QTest::newRow("no marker") << two << QList<int>{0, 1, 1, 1} << ""
                                   << QStringList{u"Q1|a|b|c ВЕРНО"_qs, u"Q2|d|e ВЕРНО|f"_qs};
        // Blanks alone count as no marker, so no answer is right.
        QTest::newRow("marker of blanks")
            << two << QList<int>{0, 1, 1, 1} << "  "
            << QStringList{u"Q1|a|b|c ВЕРНО"_qs, u"Q2|d|e ВЕРНО|f"_qs};
        // A blank next to other characters is part of the marker and does not stop it from
        // matching.
        QTest::newRow("marker with a blank")
            << two << QList<int>{0, 1, 1, 1} << " ВЕРНО"
            << QStringList{u"Q1|a|b|c ВЕРНО*"_qs, u"Q2|d|e ВЕРНО*|f"_qs};
        // The comparison minds upper and lower case, so nothing matches.
        QTest::newRow("marker in other case")
            << two << QList<int>{0, 1, 1, 1} << "верно"
            << QStringList{u"Q1|a|b|c ВЕРНО"_qs, u"Q2|d|e ВЕРНО|f"_qs};
        // The question moves to the front and the other cells keep their order. In the second row
        // the marker stands in the question's cell, where it has no effect, so that question has
        // no right answer.
        QTest::newRow("question in column 3")
            << two << QList<int>{1, 1, 0, 1} << "ВЕРНО"
            << QStringList{u"b|Q1|a|c ВЕРНО*"_qs, u"e ВЕРНО|Q2|d|f"_qs};
        QTest::newRow("unused column") << two << QList<int>{0, 2, 1, 1} << ""
                                       << QStringList{u"Q1|b|c ВЕРНО"_qs, u"Q2|e ВЕРНО|f"_qs};
        // The question text is left empty and all four cells become answers.
        QTest::newRow("no question column")
            << two << QList<int>{1, 1, 1, 1} << ""
            << QStringList{u"|Q1|a|b|c ВЕРНО"_qs, u"|Q2|d|e ВЕРНО|f"_qs};
        // Empty cells in answer columns still give answers, so both questions have two.
        QTest::newRow("fillers") << u"Q1,,\r\nQ2,x,"_qs << QList<int>{0, 1, 1} << ""
                                 << QStringList{u"Q1||"_qs, u"Q2|x|"_qs};
        QTest::newRow("several right")
            << u"Q,+a,+b,c"_qs << QList<int>{0, 1, 1, 1} << "+" << QStringList{u"Q|+a*|+b*|c"_qs};
        QTest::newRow("trailing break makes no question")
            << u"Q1,a,b\r\nQ2,c,d\r\n"_qs << QList<int>{0, 1, 1} << ""
            << QStringList{u"Q1|a|b"_qs, u"Q2|c|d"_qs};
    }
    void build() {
        QFETCH(QString, csv);
        QFETCH(QList<int>, roles);
        QFETCH(QString, marker);
        QFETCH(QStringList, outline);
        QString col, quote;
        const CsvGrid g = qd::exchange::parseCsvGrid(csv, col, u"\r\n"_qs, quote);
        QList<ColumnRole> r;
        for (int x : roles)
            r << ColumnRole(x);
        const qd::xml::Document doc = qd::exchange::buildCsvTest(g, r, marker);
        QCOMPARE(fixture::outline(doc), outline);
        QCOMPARE(doc.selectSingleNode(u"test/options/version").text(), u"1"_qs);
        QCOMPARE(doc.selectSingleNode(u"test/options/pass").text(), QString());
        // The grid has no column for points, so each question gets 1.
        for (const qd::xml::Node &q : doc.selectNodes(u"test/questions/quest"))
            QCOMPARE(q.child(u"point").text(), u"1"_qs);
    }

    // Filler answers stand after the points, as the old wizard wrote them.
    void fillerOrder() {
        // One answer column is too few: a second, empty answer is added to make two. It comes
        // after point, so code reading the children by position would miss it.
        QString col, quote;
        const CsvGrid g = qd::exchange::parseCsvGrid(u"Q,a"_qs, col, u"\r\n"_qs, quote);
        const qd::xml::Document doc =
            qd::exchange::buildCsvTest(g, {ColumnRole::Question, ColumnRole::Answer}, {});
        QStringList names;
        for (const qd::xml::Node &c : doc.selectSingleNode(u"test/questions/quest").children())
            names << c.nodeName();
        QCOMPARE(names, QStringList({u"question"_qs, u"answer"_qs, u"point"_qs, u"answer"_qs}));
    }

    // Files refused with a message naming them.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        // -1 writes the bytes as they are, -2 makes no file at all, and a positive number
        // stretches the file to that size.
        QTest::addColumn<qint64>("size"); // a sparse file of this size instead of bytes
        QTest::addColumn<int>("textId");
        QTest::newRow("empty") << QByteArray() << qint64(-1) << 5251;
        // The length of 10 keeps the bytes from the NUL onward, which the literal alone would
        // lose.
        QTest::newRow("binary junk")
            << QByteArray("Q,a\r\n\x00\x01\x02\xff\xfe", 10) << qint64(-1) << 5258;
        // Multiplied as qint64 from the first factor on, giving 104857600 bytes.
        QTest::newRow("100 MB") << QByteArray() << qint64(100) * 1024 * 1024 << 5252;
        QTest::newRow("missing") << QByteArray() << qint64(-2) << 5250;
    }
    void refusedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(int, textId);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"таблица.csv"_qs);
        // The file is closed at the end of this block, before readCsvFile opens it. The "empty"
        // row still creates a file, of no bytes, which sets it apart from "missing".
        if (size != -2) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            if (size > 0)
                QVERIFY(f.resize(size));
        }
        QString text;
        qd::exchange::ImportError error;
        QVERIFY(!qd::exchange::readCsvFile(path, text, error));
        QVERIFY2(error.message.contains(path), qPrintable(error.message));
        // The message text has |1 where the path goes, so only the part before it can be compared.
        // Taking it from the language table keeps the check independent of the wording.
        const QString head = mdlLanguage::GetLangString(textId).section(u"|1"_qs, 0, 0);
        QVERIFY2(error.message.startsWith(head), qPrintable(error.message));
    }

    void tooManyRows() {
        QString csv;
        // Each line is 6 characters long, which the cut further down relies on.
        for (int i = 0; i < 2001; ++i)
            csv += u"Q,a,b\n"_qs;
        QString col, quote;
        const CsvGrid g = qd::exchange::parseCsvGrid(csv, col, u"\r\n"_qs, quote);
        // Parsing itself sets no limit; the refusal comes from checkCsvGrid.
        QCOMPARE(g.rows, 2001);
        qd::exchange::ImportError error;
        QVERIFY(!qd::exchange::checkCsvGrid(g, u"/x/big.csv"_qs, error));
        QVERIFY(error.message.contains(u"/x/big.csv"_qs));
        QVERIFY(error.message.contains(u"2001"_qs));
        // Cutting 6 characters removes exactly one line. The 2000 rows left are accepted, so the
        // limit lies between 2000 and 2001.
        const CsvGrid ok =
            qd::exchange::parseCsvGrid(csv.left(csv.size() - 6), col, u"\r\n"_qs, quote);
        QVERIFY(qd::exchange::checkCsvGrid(ok, u"/x/big.csv"_qs, error));
    }
};

QTEST_MAIN(TestCsv)
#include "tst_csv.moc"
