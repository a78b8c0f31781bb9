// Damaged and hostile RTF: every input gives a document in bounded time and never crashes.
// Inputs: the files of tests/data/rtf/corpus, generated extremes, and mutations of the seed
// documents with a fixed seed, so a failure can be replayed.
#include "support/files.h"
#include "support/rtf_documents.h"

#include "platform/codepage/codepage.h"
#include "platform/rtf/picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

#include <random>

using namespace qd;
using namespace rtftest;

namespace {

// QD_TEST_DATA has to be a string literal macro: it is joined to the rest of the path at compile
// time.
const QString kCorpus = QStringLiteral(QD_TEST_DATA "/rtf/corpus");

// Everything we do with a document from outside: read it, take its text, write it and read that.
struct Outcome {
    QString text;
    // Stays false until the second read has been compared, so an Outcome that was not filled in
    // counts as a failure.
    bool stable = false; // what we wrote read back to the same text
    int pictures = 0;
    // Covers the whole of exercise(): both reads, the write, the search and the formatting query,
    // not just the first read.
    qint64 ms = 0;
};

// Reads the input, takes the text and the picture count, then writes the document and reads the
// result into a second one. The texts of the two are compared, not their bytes, so the writer may
// lay out its RTF differently from the input. The results of find() and rangeFormat() are dropped:
// they are called so that a hang or crash on a damaged document shows up, and their time counts
// too.
Outcome exercise(const QByteArray &input) {
    QElapsedTimer timer;
    timer.start();
    QTextDocument doc;
    rtf::read(doc, QByteArrayView(input));
    Outcome o;
    o.text = rtf::plainText(doc);
    o.pictures = int(pictures(doc).size());
    const QByteArray written = rtf::write(doc);
    QTextDocument again;
    rtf::read(again, QByteArrayView(written));
    o.stable = rtf::plainText(again) == o.text;
    rtf::find(doc, QStringLiteral("?01?"));
    rtf::rangeFormat(doc, 0, -1);
    o.ms = timer.elapsed();
    return o;
}

// Plain text in the form of the expectation files: LF for a paragraph or line break, "[picture]"
// for a picture.
QString expectationForm(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar::ObjectReplacementCharacter, QStringLiteral("[picture]"));
    return text;
}

} // namespace

// Most tests push bytes through exercise() and check three things: the expected text where it is
// known, a stable round trip, and a time limit. The picture tests call read() and write()
// themselves, because they also look at the stored picture bytes and at the images held as
// document resources.
class TestRtfCorpus : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the first test and runs none of them if it fails, so each test can
    // rely on code page 1251 and on the corpus folder.
    void initTestCase() {
        codepage::setCurrent(1251);
        QVERIFY(QDir(kCorpus).exists());
    }

    void files_data() {
        QTest::addColumn<QString>("path");
        const QStringList names = QDir(kCorpus).entryList({QStringLiteral("*.rtf")}, QDir::Files);
        // Without this floor a corpus folder that lost some of its files would still pass, just
        // with fewer rows.
        QVERIFY(names.size() >= 10);
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << kCorpus + QLatin1Char('/') + n;
    }
    // Each file's text is compared with the one read by hand beside it (README.md there).
    void files() {
        QFETCH(QString, path);
        const QByteArray input = fixture::readBytes(path);
        QVERIFY(!input.isEmpty());
        QString expectedPath = path;
        expectedPath.replace(QStringLiteral(".rtf"), QStringLiteral(".txt"));
        QFile expected(expectedPath);
        // Opened without the Text flag, so line ends are not translated. The expectation files
        // must hold plain LF: one saved with CRLF would differ from the text, which
        // expectationForm() has reduced to LF.
        QVERIFY2(expected.open(QIODevice::ReadOnly), qPrintable(expectedPath));
        const Outcome o = exercise(input);
        QCOMPARE(expectationForm(o.text), QString::fromUtf8(expected.readAll()));
        QVERIFY(o.stable);
        QVERIFY2(o.ms < 5000, qPrintable(QString::number(o.ms)));
    }

    // Compares the raw text, with its CRLF line ends and U+FFFC for a picture, which files() sees
    // only after conversion. Stability and time are left out here, since the pattern in
    // files_data() takes in both seeds as well.
    void seedsReadAsExpected() {
        const Outcome editor =
            exercise(fixture::readBytes(kCorpus + QStringLiteral("/seed-editor.rtf")));
        QCOMPARE(editor.text, QStringLiteral("Вопрос первый ?01?\r\nВарианты ответа:\r\n"
                                             "\tItalic € \u2713marked\r\n\uFFFC\r\n"));
        QCOMPARE(editor.pictures, 1);
        const Outcome wp =
            exercise(fixture::readBytes(kCorpus + QStringLiteral("/seed-wordprocessor.rtf")));
        QCOMPARE(wp.text, QStringLiteral("Привет, мир! italic underlined\r\n•\tFirst item\r\n"
                                         "•\tSecond item\r\nCell A\r\nячейка B\r\nexample\r\n"
                                         "\uFFFC\r\n"));
        QCOMPARE(wp.pictures, 1);
    }

    void deepNesting_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("closed");
        QTest::newRow("100000 closed") << 100000 << true;
        QTest::newRow("100000 never closed") << 100000 << false;
        // Twenty times the depth of the first row: work that grew with the square of the depth
        // would take four hundred times as long and run into the limit.
        QTest::newRow("2000000 closed") << 2000000 << true;
    }
    // A reader that called itself once for each group would need a stack frame per brace here, so
    // depths like these call for group state kept off the call stack.
    void deepNesting() {
        QFETCH(int, depth);
        QFETCH(bool, closed);
        QByteArray input("{\\rtf1 a");
        // The blank after \b ends the control word and is not text, which is why "ax" is expected
        // and not "a x".
        input += QByteArray(depth, '{') + "\\b x";
        // The added braces close just the inner groups. "y" then belongs to the outer group, and
        // the last brace ends the document. In the unclosed row the input stops after "x".
        if (closed)
            input += QByteArray(depth, '}') + "y}";
        const Outcome o = exercise(input);
        QCOMPARE(o.text, closed ? QStringLiteral("axy") : QStringLiteral("ax"));
        QVERIFY(o.stable);
        QVERIFY2(o.ms < 20000, qPrintable(QString::number(o.ms)));
    }

    void hugePicture_data() {
        QTest::addColumn<bool>("binary");
        QTest::newRow("hex") << false;
        QTest::newRow("bin") << true;
    }
    void hugePicture() {
        QFETCH(bool, binary);
        // 20,971,520 bytes; as hex digits the picture takes twice that in the input.
        const qsizetype size = 20 << 20;
        QByteArray data(size, '\0');
        std::mt19937 rng(7);
        // One random byte in each 4096 makes misplaced or lost blocks visible without the cost of
        // filling 20 MB. The result is no valid PNG, so the test is about keeping the bytes, not
        // about decoding them.
        for (qsizetype i = 0; i < size; i += 4096)
            data[i] = char(rng());
        QByteArray input("{\\rtf1 a{\\pict\\pngblip\\picw4000\\pich4000 ");
        if (binary)
            input += "\\bin" + QByteArray::number(size) + ' ' + data;
        else
            input += data.toHex();
        input += "}b}";
        QElapsedTimer timer;
        timer.start();
        QTextDocument doc;
        rtf::read(doc, QByteArrayView(input));
        QCOMPARE(rtf::plainText(doc), QStringLiteral("a\uFFFCb"));
        const auto pics = pictures(doc);
        QCOMPARE(pics.size(), 1);
        QCOMPARE(pics[0].property(rtf::detail::PropPicData).toByteArray().size(), size);
        // Frees the large input before the next copies are made. The view given to read() owns
        // nothing, so write() has to work from what the document itself kept.
        input.clear();
        const QByteArray written = rtf::write(doc);
        QTextDocument again;
        rtf::read(again, QByteArrayView(written));
        // value(0) gives an empty format if the picture was lost, so that case fails the
        // comparison instead of indexing past the end.
        QVERIFY(pictures(again).value(0).property(rtf::detail::PropPicData).toByteArray() == data);
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    }

    // Pictures that cannot be shown cost a few bytes of input each, whatever size they claim;
    // their placeholders must not cost a bitmap of that size each.
    void manyPlaceholders() {
        // The claimed widths run from 30000 down to 29701, so no two pictures ask for the same
        // size and placeholders cannot be shared merely because their sizes match.
        QByteArray input("{\\rtf1 ");
        for (int i = 0; i < 300; ++i)
            input += "{\\pict\\wmetafile8\\picwgoal" + QByteArray::number(30000 - i) +
                     "\\pichgoal30000 0102}";
        input += "}";
        QTextDocument doc;
        rtf::read(doc, QByteArrayView(input));
        const auto pics = pictures(doc);
        QCOMPARE(pics.size(), 300);
        // Goal sizes are in twips, 1440 to the inch: 30000 twips at 96 pixels to the inch are 2000
        // pixels. The placeholder keeps its claimed size in the layout even though its bitmap is
        // small.
        QCOMPARE(qRound(pics[0].width()), 2000);
        QSet<qint64> seen;
        qint64 bytes = 0;
        for (const QTextImageFormat &p : pics) {
            const QImage image =
                doc.resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>();
            QVERIFY(!image.isNull());
            // Copies of a QImage that share their pixels have the same cache key, so a shared
            // bitmap is counted once. At full size one 32-bit bitmap of 2000 by 2000 would take 16
            // MB; all 300 together must stay below 4 MB.
            if (!seen.contains(image.cacheKey())) {
                seen.insert(image.cacheKey());
                bytes += image.sizeInBytes();
            }
        }
        QVERIFY2(bytes < (4 << 20), qPrintable(QString::number(bytes)));
    }

    // Small compressed pictures that decode big: past the document's budget they become
    // placeholders, and every picture still writes back byte for byte.
    void decodedPictureBudget() {
        const QByteArray png = pngBytes(1000, 1000, qRgb(10, 20, 30)); // 4 MB once decoded
        QByteArray input("{\\rtf1 ");
        for (int i = 0; i < 10; ++i)
            input += "{\\pict\\pngblip\\picw1000\\pich1000 " + png.toHex() + "}";
        input += "}";
        const qint64 oldLimit = rtf::pictureMemoryLimit();
        // 10,485,760 bytes: two pictures of 4,000,000 fit, a third would bring the sum to
        // 12,000,000.
        rtf::setPictureMemoryLimit(10 << 20);
        QTextDocument doc;
        rtf::read(doc, QByteArrayView(input));
        int decoded = 0;
        for (const QTextImageFormat &p : pictures(doc)) {
            const QImage image =
                doc.resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>();
            // The size tells a decoded picture from a placeholder, whose bitmap does not measure
            // 1000 by 1000.
            if (image.size() == QSize(1000, 1000))
                ++decoded;
        }
        QCOMPARE(decoded, 2);
        QTextDocument again;
        // The array returned by write() is a temporary that lives until the end of this statement,
        // just long enough for the view to stay valid during read().
        rtf::read(again, QByteArrayView(rtf::write(doc)));
        const auto pics = pictures(again);
        QCOMPARE(pics.size(), 10);
        for (const QTextImageFormat &p : pics)
            QCOMPARE(p.property(rtf::detail::PropPicData).toByteArray(), png);
        // A document read anew has its whole budget again.
        rtf::read(doc, QByteArrayView(input));
        // If the 8,000,000 bytes of the first read still counted, not one picture would fit and
        // this would end at 0.
        decoded = 0;
        for (const QTextImageFormat &p : pictures(doc)) {
            if (doc.resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>().size() ==
                QSize(1000, 1000))
                ++decoded;
        }
        QCOMPARE(decoded, 2);
        // The limit belongs to no document, so it is put back for the tests that follow.
        rtf::setPictureMemoryLimit(oldLimit);
    }

    void truncatedPicture() {
        const QByteArray png = pngBytes(4, 4, qRgb(1, 1, 1));
        const QByteArray whole = "{\\rtf1{\\pict\\pngblip\\picw4\\pich4\\bin" +
                                 QByteArray::number(png.size()) + ' ' + png + "}}";
        // Every cut of the document still reads; the picture keeps what arrived of its bytes.
        for (qsizetype cut = 0; cut < whole.size(); ++cut)
            QVERIFY(exercise(whole.left(cut)).stable);
        // The last 10 bytes are the two closing braces and 8 bytes of the picture, so png.size() -
        // 8 bytes remain although \bin still announces the full count.
        QTextDocument doc;
        rtf::read(doc, QByteArrayView(whole.left(whole.size() - 10)));
        QCOMPARE(pictures(doc).value(0).property(rtf::detail::PropPicData).toByteArray(),
                 png.left(png.size() - 8));
    }

    void randomBytes() {
        std::mt19937 rng(20261221);
        for (int round = 0; round < 200; ++round) {
            QByteArray input(int(rng() % 4096), '\0');
            for (char &c : input)
                c = char(rng());
            // Odd rounds get an RTF opening so that the noise reaches the parser behind the
            // header; even rounds test input that starts with noise, or that is empty.
            if (round % 2)
                input.prepend("{\\rtf1 ");
            const Outcome o = exercise(input);
            QVERIFY(o.stable);
            QVERIFY(o.ms < 5000);
        }
    }

    // Mutations of the seed documents: flipped, inserted, deleted and duplicated bytes, with a
    // bias to the characters RTF gives meaning to.
    void mutatedSeeds() {
        // The round number picks its seed through the length of this list, so adding a seed file
        // changes what each round does.
        QList<QByteArray> seeds;
        for (const QString &n :
             QDir(kCorpus).entryList({QStringLiteral("seed-*.rtf")}, QDir::Files))
            seeds << fixture::readBytes(kCorpus + QLatin1Char('/') + n);
        QVERIFY(seeds.size() >= 2);
        static const char special[] = "{}\\'*;0123456789- \r\nabfu";
        std::mt19937 rng(4242);
        QElapsedTimer total;
        total.start();
        for (int round = 0; round < 4000; ++round) {
            QByteArray doc = seeds[int(rng() % seeds.size())];
            const int edits = 1 + int(rng() % 8);
            for (int e = 0; e < edits && !doc.isEmpty(); ++e) {
                const qsizetype at = qsizetype(rng() % doc.size());
                // Half of the characters come from the list above, the rest are arbitrary bytes.
                // The - 1 leaves out the string's closing zero.
                const char c = rng() % 2 ? special[rng() % (sizeof special - 1)] : char(rng());
                // The loop stops once the document is empty, since a remainder by its size would
                // then divide by zero. Removing or copying past the end takes just what is there.
                switch (rng() % 5) {
                case 0:
                    doc[at] = c;
                    break;
                case 1:
                    doc.insert(at, c);
                    break;
                case 2:
                    doc.remove(at, qsizetype(1 + rng() % 16));
                    break;
                case 3:
                    doc.insert(at, doc.mid(qsizetype(rng() % doc.size()), 1 + rng() % 64));
                    break;
                default:
                    doc.truncate(at);
                    break;
                }
            }
            const Outcome o = exercise(doc);
            // To replay a failing round, run the loop from the start: each round depends on all
            // the numbers drawn before it.
            QVERIFY2(o.stable, qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(o.ms < 5000, qPrintable(QStringLiteral("round %1").arg(round)));
        }
        qInfo("mutations: %lld ms", total.elapsed());
    }
};

// The class is defined in a .cpp file, so its moc output has to be included below, after the
// definition.
QTEST_MAIN(TestRtfCorpus)
#include "tst_rtf_corpus.moc"
