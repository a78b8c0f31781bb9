// Imports at their largest: a CSV file of 2000 questions (the most a test holds) with five answer
// columns, and a marked-up RTF document of 300 pages (five questions a page, four answers each,
// right answers in bold, a picture on every tenth page). Each import runs from the file's bytes to
// the finished test document, beside its floor, the bare parse (the CSV split into cells; the RTF
// read into a document), in one run. Prints the medians in milliseconds.
// Usage: bench_import [runs]
#include "editor/exchange/markup_import.h"
#include "editor/exchange/mdlImport_CSV.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

// Generates both input files once, writes them to a temporary folder and imports them again in
// every round. Each round has four timed blocks, a floor and a full import for CSV and then for
// RTF, followed by a highlighting pass over the RTF document just imported. The import settings in
// main repeat by hand what the generators write, namely the separator, the right-answer word, the
// numbering and the bold type, so the two sides must change together. The numbers of questions
// found decide the exit status, so a run that loses questions does not count as a success.
QByteArray csvFile(int rows) {
    QString out;
    for (int r = 1; r <= rows; ++r) {
        out += QStringLiteral("\"Вопрос номер %1: что из этого, по-вашему, верно?\",").arg(r);
        for (int a = 1; a <= 5; ++a) {
            // The doubled quotes and the comma inside the cell make the parser do real quote
            // handling. Row 1, answer 2 comes out as "Ответ 2, вариант ""1"" ВЕРНО", and only that
            // second answer carries the marker word.
            out += QStringLiteral("\"Ответ %1, вариант \"\"%2\"\"%3\"")
                       .arg(a)
                       .arg(r)
                       .arg(a == 2 ? QStringLiteral(" ВЕРНО") : QString());
            // The question cell ends with its own comma, so a row has six cells and the line break
            // follows the fifth answer.
            out += a < 5 ? u',' : u'\n';
        }
    }
    return out.toUtf8();
}

QByteArray pictureHex() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // RTF holds picture data as hex digits unless told otherwise, so the PNG doubles in length
    // here.
    return png.toHex();
}

// Cyrillic as \uN with a fallback, as word processors write it; the picture in both forms.
QByteArray rtfFile(int pages) {
    const auto cyr = [](const QString &t) {
        QByteArray out;
        for (QChar c : t) {
            if (c.unicode() < 128)
                out += char(c.unicode());
            else
                out += "\\u" + QByteArray::number(c.unicode()) + '?';
        }
        return out;
    };
    // Encoded once and pasted into each page that needs it, since the picture is the same
    // everywhere.
    const QByteArray picture = pictureHex();
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                     "\\uc1\\pard\\f0\\fs24 ";
    // Runs on across pages: page 2 begins with question 6, and 300 pages end at 1500.
    int n = 0;
    for (int p = 1; p <= pages; ++p) {
        for (int q = 0; q < 5; ++q) {
            ++n;
            out += QByteArray::number(n) + ". " +
                   cyr(QStringLiteral("Текст вопроса номер %1, в котором несколько слов, чтобы "
                                      "он занимал строку или две, как в настоящем тесте")
                           .arg(n));
            // The first question of pages 10, 20 and so on, which makes 30 pictures in 300 pages;
            // the first of them is in question 46.
            if (q == 0 && p % 10 == 0)
                out += " {\\*\\shppict{\\pict\\pngblip\\picw64\\pich48 " + picture +
                       "}}{\\nonshppict{\\pict\\wmetafile8\\picw64\\pich48 00}}";
            // The question mark comes after the picture, so the picture lies inside the question's
            // paragraph.
            out += "?\\par ";
            for (int a = 0; a < 4; ++a) {
                // The second element ends the string, which the QByteArray constructor below needs
                // to find its length.
                const char letter[] = {"abcd"[a], 0};
                out += QByteArray(letter) + ") ";
                const QByteArray text = cyr(QStringLiteral("вариант ответа %1").arg(a + 1));
                // Only the second answer's text is bold. Its letter and bracket stay outside the
                // group, so the paragraph starts in normal weight.
                out += a == 1 ? "{\\b " + text + "}" : text;
                out += "\\par ";
            }
        }
        out += "\\page ";
    }
    // Closes the group opened at the start of the header.
    return out + "}";
}

// An even number of runs gives the upper middle value, and the list must hold at least one.
qint64 median(QList<qint64> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qd::codepage::setCurrent(1251);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // The folder is removed when this object goes at the end of main, so the file sizes printed
    // below can still be read.
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("big.csv"));
    const QString rtfPath = dir.filePath(QStringLiteral("big.rtf"));
    for (const auto &[path, bytes] :
         {std::pair{csvPath, csvFile(2000)}, std::pair{rtfPath, rtfFile(300)}}) {
        QFile f(path);
        // A short write counts as a failure too, since a cut file would give times for a smaller
        // import.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    QList<qint64> csvFloor, csvImport, rtfFloor, rtfImport, highlight;
    int csvQuestions = 0, rtfQuestions = 0, rtfRight = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        {
            // Floor: the text split into cells.
            QFile f(csvPath);
            f.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(f.readAll());
            // Started after the file is read and decoded, so the floor holds the split alone,
            // while the import below also pays for the reading.
            t.start();
            QStringList cells;
            int columns = 0, rows = 0;
            QString col = QStringLiteral(","), quote;
            mdlImport_CSV::ParseCSV(text, cells, columns, rows, col, QStringLiteral("\n"), quote);
            csvFloor << t.elapsed();
        }
        {
            t.start();
            QString text;
            qd::exchange::ImportError error;
            qd::exchange::readCsvFile(csvPath, text, error);
            QString col = QStringLiteral(","), quote;
            const qd::exchange::CsvGrid grid =
                qd::exchange::parseCsvGrid(text, col, QStringLiteral("\r\n"), quote);
            // The first column is the question and all later ones are answers, taken from the
            // grid's own column count: six columns give one question role and five answer roles.
            QList<qd::exchange::ColumnRole> roles{qd::exchange::ColumnRole::Question};
            for (int k = 1; k < grid.columns; ++k)
                roles << qd::exchange::ColumnRole::Answer;
            const qd::xml::Document doc =
                qd::exchange::buildCsvTest(grid, roles, QStringLiteral("ВЕРНО"));
            // The time is taken before the questions are counted, so the XPath query is not part
            // of it.
            csvImport << t.elapsed();
            csvQuestions = int(doc.selectNodes(u"test/questions/quest").size());
        }
        {
            QFile f(rtfPath);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            // As with the CSV, the bytes are already in memory when the floor begins.
            t.start();
            QTextDocument doc;
            qd::rtf::read(doc, QByteArrayView(bytes));
            rtfFloor << t.elapsed();
        }
        {
            t.start();
            QByteArray bytes;
            qd::exchange::ImportError error;
            qd::exchange::readMarkupFile(rtfPath, bytes, error);
            QTextDocument source;
            qd::rtf::read(source, QByteArrayView(bytes));
            // These settings describe the paragraphs rtfFile writes: "1. " before a question, "a)
            // " before an answer, each on a new line, and bold for the right one.
            qd::exchange::MarkupSettings s;
            s.questionSuffix = QStringLiteral(".");
            s.questionNewLine = true;
            s.answerStyle = int(qd::exchange::NumberingStyle::Latin);
            s.answerSuffix = QStringLiteral(")");
            s.answerNewLine = true;
            s.rightBold = true;
            const qd::exchange::MarkupPass pass = qd::exchange::runMarkupPass(source, s);
            // Takes the same document the pass was made from, so nothing may edit it between the
            // two calls. The highlighting, which changes colours, comes after for that reason.
            const qd::xml::Document test = qd::exchange::buildMarkupTest(source, pass);
            rtfImport << t.elapsed();
            rtfQuestions = int(test.selectNodes(u"test/questions/quest").size());
            rtfRight = pass.rightAnswers;
            // The wizard's live highlighting of a typed suffix, over the whole document.
            t.start();
            // Counted in the time, as the clock was started just before it.
            qd::exchange::clearColours(source);
            qd::exchange::highlightOccurrences(source, QStringLiteral("."),
                                               qd::exchange::kMarkerColour);
            highlight << t.elapsed();
        }
    }
    const auto ratio = [](qint64 a, qint64 b) {
        // A floor under a millisecond reads as 0 and is taken as 1, so an import of 12 ms then
        // prints 12.0.
        return double(a) / double(std::max<qint64>(b, 1));
    };
    std::printf("CSV, %d questions, 6 columns (%lld KB): import %lld ms; floor (split into cells) "
                "%lld ms; ratio %.1f\n",
                csvQuestions, QFile(csvPath).size() / 1024, median(csvImport), median(csvFloor),
                ratio(median(csvImport), median(csvFloor)));
    std::printf("Marked-up RTF, 300 pages, %d questions, %d right (%lld KB): import %lld ms; floor "
                "(RTF read) %lld ms; ratio %.1f\n",
                rtfQuestions, rtfRight, QFile(rtfPath).size() / 1024, median(rtfImport),
                median(rtfFloor), ratio(median(rtfImport), median(rtfFloor)));
    std::printf("Highlighting \".\" over the 300 pages (one keystroke in the wizard): %lld ms\n",
                median(highlight));
    // 1500 is 300 pages of five questions. The number of right answers is printed but does not
    // affect the status.
    return csvQuestions == 2000 && rtfQuestions == 1500 ? 0 : 1;
}
