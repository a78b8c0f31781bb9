// Files that LibreOffice writes, imported, saved and taken in the client: a Calc sheet saved as
// CSV (comma and UTF-8, semicolon and windows-1251; LibreOffice ends rows with LF here), and a
// Writer document saved as RTF with Cyrillic text, right answers in bold or underlined and an
// inline picture. The sheet and the document are written by the test as flat ODF files and
// converted with soffice --headless --convert-to, in a private profile.
#include "client/result/result_sheet.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/testdoc.h"
#include "editor/exchange/markup_import.h"
#include "editor/exchange/mdlImport_CSV.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"
#include "support/files.h"
#include "support/scripted_prompter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Leaves the body, spreadsheet and table elements open. sheet() adds the rows and closes them in
// the reverse order, so a change of nesting here needs the same change there.
const char *kSheetHead =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Вопросы">
)";

// Defines the text styles B and U, whose names textDocument() takes as its argument, and ends
// inside office:text, which textDocument() closes.
const char *kTextHead =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="U" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>
</office:automatic-styles>
<office:body><office:text>
)";

// The questions of the sheet: question, then answers; "ВЕРНО" marks the right ones.
const QList<QStringList> kRows = {
    {u"Столица России?"_qs, u"Москва ВЕРНО"_qs, u"Санкт-Петербург"_qs, u"Казань"_qs},
    {u"Что пишут в кавычках: \"да\", \"нет\"?"_qs, u"\"да\" ВЕРНО"_qs, u"нет, никогда"_qs,
     QString()},
    {u"Что растёт в лесу?"_qs, u"ёлка ВЕРНО"_qs, u"рыба"_qs, u"берёза ВЕРНО"_qs},
};

// The ampersand goes first; replaced later, it would also hit the entities just made and turn
// "&lt;" into "&amp;lt;". The text is taken by value, so the caller's string stays as it is.
QString escaped(QString t) {
    return t.replace(u'&', u"&amp;"_qs).replace(u'<', u"&lt;"_qs).replace(u'"', u"&quot;"_qs);
}

// Writes the rows of kRows as a flat ODF sheet. Their cells hold quotes and a comma ("нет,
// никогда") on purpose, so the CSV has to quote them and the import has to undo it.
QByteArray sheet() {
    QString out = QString::fromUtf8(kSheetHead);
    for (const QStringList &row : kRows) {
        out += u"<table:table-row>"_qs;
        // An empty cell is still written, as an element without content, so the second row keeps
        // its four columns.
        for (const QString &cell : row)
            out += cell.isEmpty() ? u"<table:table-cell/>"_qs
                                  : u"<table:table-cell office:value-type=\"string\"><text:p>"_qs +
                                        escaped(cell) + u"</text:p></table:table-cell>"_qs;
        out += u"</table:table-row>\n"_qs;
    }
    out += u"</table:table></office:spreadsheet></office:body></office:document>\n"_qs;
    return out.toUtf8();
}

// A red 24 by 24 square encoded in memory, so the test needs no picture file.
QByteArray picturePng() {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Right answers carry the style `right` (B bold, U underlined); one wrong answer carries it on a
// part only.
QByteArray textDocument(const QString &right) {
    // The opening tag is put before each marked answer, and the closing tag stands in the text
    // after it. Its style name must be one that kTextHead defines.
    const QString span = u"<text:span text:style-name=\""_qs + right + u"\">"_qs;
    QString out = QString::fromUtf8(kTextHead);
    // The numbers and letters are typed as plain text, not made with list styles, since the import
    // looks for them in the text. The picture is anchored as a character, so it keeps its place
    // between the words of question 2. In "круг синий" only the first word is marked, so that
    // answer must not count as right.
    out += u"<text:p>1. Какой город — столица России?</text:p>\n"
           "<text:p>а) "_qs +
           span +
           u"Москва</text:span></text:p>\n"
           "<text:p>б) Париж</text:p>\n"
           "<text:p>2. Что изображено на рисунке "
           "<draw:frame draw:name=\"p1\" text:anchor-type=\"as-char\" svg:width=\"0.6cm\" "
           "svg:height=\"0.6cm\"><draw:image><office:binary-data>"_qs +
           QString::fromLatin1(picturePng().toBase64()) +
           u"</office:binary-data></draw:image></draw:frame>?</text:p>\n"
           "<text:p>а) квадрат</text:p>\n"
           "<text:p>б) "_qs +
           span +
           u"красный квадрат</text:span></text:p>\n"
           "<text:p>в) "_qs +
           span +
           u"круг</text:span> синий</text:p>\n"
           "</office:text></office:body></office:document>\n"_qs;
    return out.toUtf8();
}

// True only if the file was opened and every byte accepted. It is closed on return, so soffice
// finds it complete.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An attempt at every question of a saved test: `right` ticks exactly the right answers, else
// only the wrong ones. Scored by the client's rule.
qd::report::Score take(const qd::xml::Document &test, bool right) {
    // Builds the result document by hand: for each question its number, then for each answer a
    // position and whether it is ticked.
    QString xml = u"<results><result><info><point>0</point></info>"_qs;
    const qd::xml::NodeList quests = test.selectNodes(u"test/questions/quest");
    // Numbers in the result start at 1 while the node list starts at 0, hence the n - 1 and k - 1.
    for (int n = 1; n <= quests.size(); ++n) {
        xml += u"<quest><rn>%1</rn>"_qs.arg(n);
        const qd::xml::NodeList answers = quests[n - 1].children(u"answer");
        for (int k = 1; k <= answers.size(); ++k) {
            // The comparison with `right` covers both cases: with true the right answers get 1 and
            // the wrong ones 0, with false it is the other way round.
            const bool isRight = answers[k - 1].child(u"is_right").text() == u"1";
            xml += u"<a><pos>%1</pos><sel>%2</sel></a>"_qs.arg(k).arg(isRight == right ? 1 : 0);
        }
        xml += u"</quest>"_qs;
    }
    xml += u"</result></results>"_qs;
    qd::xml::Document result;
    result.loadXml(xml);
    return qd::report::countResultPoint(test, result);
}

} // namespace

// Each test writes a flat ODF file, converts it, imports the result, then saves and takes the
// test. All of them share one temporary folder, so every row needs a file name of its own.
class TestLibreOffice : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the converter, found in initTestCase().
    QString m_soffice;

    // Converts the files (in the temporary folder) with one filter; false with the reason.
    bool convert(const QStringList &files, const QString &filter, QString &why) {
        // Needs the "out" folder and m_soffice from initTestCase(). The results land in "out"
        // under the name of the source with the new extension.
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        // A profile inside the temporary folder keeps the run apart from the user's own settings
        // and from an office that is already open. The folder's path starts with a slash, so the
        // address gets its three slashes.
        QStringList args{u"-env:UserInstallation=file://"_qs + m_dir.filePath(u"profile"_qs),
                         u"--headless"_qs,
                         u"--convert-to"_qs,
                         filter,
                         u"--outdir"_qs,
                         m_dir.filePath(u"out"_qs)};
        for (const QString &f : files)
            args << m_dir.filePath(f);
        p.start(m_soffice, args);
        // Waits up to four minutes, as a first start also has to create the profile. A program
        // that can't be started ends up here as well.
        if (!p.waitForFinished(240000)) {
            p.kill();
            why = u"soffice did not finish"_qs;
            return false;
        }
        // Filled on success too: calcCsv() prints it when the exit code was 0 but no output file
        // appeared.
        why = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode() == 0;
    }

    // Saves a test as the editor's Save does (no password: the boxes are answered by default),
    // then opens it in the client and scores a right and a wrong attempt.
    void saveAndTake(qd::xml::Document doc, const QString &name, int questions) {
        // A failed check in here leaves only this function, not the test that called it, so both
        // tests call it as their last step.
        qd::ScriptedPrompter prompter;
        QString path, title;
        const QString target = m_dir.filePath(name);
        // Whatever file the save asks for, it gets the same target path; no dialog opens.
        prompter.onFile = [&](const qd::FileRequest &) -> std::optional<qd::FileAnswer> {
            return qd::FileAnswer{target, 0};
        };
        const mdlCommonFunction::SaveResult saved = mdlCommonFunction::SaveTest(doc, path, title);
        // Compared as numbers so that a failure can print both values.
        QCOMPARE(int(saved.outcome), int(mdlCommonFunction::SaveResult::Outcome::Saved));
        // The save may add the extension .tst to the name or leave it as given, so the longer name
        // is tried first.
        QVERIFY(client::mdlCommonFunction::OpenTest(target + u".tst"_qs) ||
                client::mdlCommonFunction::OpenTest(target));
        // OpenTest() puts the test in this shared variable, so both attempts are scored on what
        // was read back from the file, not on `doc`.
        const qd::xml::Document &test = client::mdlCommonFunction::g_oTest;
        QCOMPARE(int(test.selectNodes(u"test/questions/quest").size()), questions);
        const qd::report::Score good = take(test, true);
        QCOMPARE(good.rightCount, questions);
        // Without this check the next one would also pass on a test worth nothing, as 0 equals 0.
        QVERIFY(good.points > 0);
        QCOMPARE(good.points, good.possible);
        const qd::report::Score bad = take(test, false);
        // With only wrong answers ticked no question may count and no points may be left over.
        QCOMPARE(bad.rightCount, 0);
        QCOMPARE(bad.points, qint64(0));
    }

private slots:
    void initTestCase() {
        qd::codepage::setCurrent(1251);
        m_soffice = QStandardPaths::findExecutable(u"soffice"_qs);
        // A skip in initTestCase() skips all tests of the class, so a machine without LibreOffice
        // reports no failure.
        if (m_soffice.isEmpty())
            QSKIP("LibreOffice is not installed (scripts/install-deps installs it)");
        QVERIFY(m_dir.isValid());
        QDir().mkpath(m_dir.filePath(u"out"_qs));
    }

    void calcCsv_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter"); // field separator, text delimiter, character set
        QTest::addColumn<QString>("col");
        QTest::addColumn<bool>("utf8");
        // The three numbers are read by position. 44 is the comma, 34 the double quote and 76
        // UTF-8; in the other row 59 is the semicolon, the first 34 again the quote and the last
        // 34 windows-1251.
        QTest::newRow("comma, UTF-8") << "comma"
                                      << "csv:Text - txt - csv (StarCalc):44,34,76"
                                      << "," << true;
        QTest::newRow("semicolon, windows-1251") << "semicolon"
                                                 << "csv:Text - txt - csv (StarCalc):59,34,34"
                                                 << ";" << false;
    }
    void calcCsv() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, col);
        QFETCH(bool, utf8);
        QVERIFY(writeFile(m_dir.filePath(name + u".fods"_qs), sheet()));
        QString why;
        QVERIFY2(convert({name + u".fods"_qs}, filter, why), qPrintable(why));
        const QString csvPath = m_dir.filePath(u"out/"_qs + name + u".csv"_qs);
        const QByteArray bytes = fixture::readBytes(csvPath);
        // The conversion can report success and still write nothing, so an empty or absent file is
        // caught here with the converter's own message.
        QVERIFY2(!bytes.isEmpty(), qPrintable(why));
        // What LibreOffice wrote: rows ending in LF alone, the encoding asked for.
        QVERIFY(bytes.endsWith('\n'));
        QVERIFY(!bytes.contains("\r\n"));
        // The word must be found in the one encoding and not in the other, which proves that the
        // filter's character set took effect.
        QCOMPARE(bytes.contains(u"Москва"_qs.toUtf8()), utf8);
        QCOMPARE(bytes.contains(qd::codepage::fromUnicode(u"Москва"_qs, 1251)), !utf8);

        QString text;
        qd::exchange::ImportError error;
        // The reader is not told the encoding, so it has to handle UTF-8 and windows-1251 by
        // itself.
        QVERIFY2(qd::exchange::readCsvFile(csvPath, text, error), qPrintable(error.message));
        QString c = col, quote;
        // The row break passed is CR LF although the file has LF alone, so this also checks that
        // such rows are still split.
        const qd::exchange::CsvGrid grid = qd::exchange::parseCsvGrid(text, c, u"\r\n"_qs, quote);
        QCOMPARE(grid.rows, int(kRows.size())); // no empty question for the last line break
        QCOMPARE(grid.columns, 4);
        // Every cell is compared with its source, quotes and commas included. The empty fourth
        // cell of the second row has to come back as empty, not be lost.
        for (int r = 0; r < grid.rows; ++r)
            for (int k = 0; k < 4; ++k)
                QCOMPARE(grid.cell(r, k), kRows[r].value(k));
        // One role for each of the four columns: the question first, then three answers.
        QList<qd::exchange::ColumnRole> roles{qd::exchange::ColumnRole::Question};
        roles << qd::exchange::ColumnRole::Answer << qd::exchange::ColumnRole::Answer
              << qd::exchange::ColumnRole::Answer;
        const qd::xml::Document doc = qd::exchange::buildCsvTest(grid, roles, u"ВЕРНО"_qs);
        // XPath counts from 1, so this is the last row, whose three answers are all filled and two
        // of them right.
        QCOMPARE(doc.selectNodes(u"test/questions/quest[3]/answer").size(), 3);
        saveAndTake(doc, u"csv-"_qs + name, 3);
    }

    void writerRtf_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("bold") << "B";
        QTest::newRow("underlined") << "U";
    }
    void writerRtf() {
        QFETCH(QString, style);
        const QString name = u"writer-"_qs + style;
        // The style is part of the file name, so the bold and the underlined run do not overwrite
        // each other.
        QVERIFY(writeFile(m_dir.filePath(name + u".fodt"_qs), textDocument(style)));
        QString why;
        QVERIFY2(convert({name + u".fodt"_qs}, u"rtf"_qs, why), qPrintable(why));
        const QString rtfPath = m_dir.filePath(u"out/"_qs + name + u".rtf"_qs);
        QByteArray rtf;
        qd::exchange::ImportError error;
        QVERIFY2(qd::exchange::readMarkupFile(rtfPath, rtf, error), qPrintable(error.message));
        // What makes this file a real check: Cyrillic as \uN with a fallback, the picture twice.
        QVERIFY(rtf.contains("\\u1052"));
        QVERIFY(rtf.contains("\\shppict"));
        QVERIFY(rtf.contains("\\nonshppict"));

        QTextDocument source;
        qd::rtf::read(source, QByteArrayView(rtf));
        // Describes the numbering typed in textDocument(): "1." for questions and Cyrillic "а)"
        // for answers, each on a new line.
        qd::exchange::MarkupSettings s;
        s.questionSuffix = u"."_qs;
        s.questionNewLine = true;
        s.answerStyle = int(qd::exchange::NumberingStyle::Cyrillic);
        s.answerSuffix = u")"_qs;
        s.answerNewLine = true;
        // Only the style used in this row marks right answers; the other flag stays off.
        s.rightBold = style == u"B";
        s.rightUnderline = style == u"U";
        const qd::exchange::MarkupPass pass = qd::exchange::runMarkupPass(source, s);
        QCOMPARE(pass.questions.size(), 2);
        // The ranges of the pass are offsets into this text with an exclusive end, so `from` 3 and
        // `to` 7 give 4 characters.
        const QString &t = pass.view.text();
        const auto textOf = [&](const qd::exchange::ViewRange &r) {
            return t.mid(r.from, r.to - r.from);
        };
        // The range leaves out the number and its suffix: "1. Какой город" starts at "Какой".
        QCOMPARE(textOf(pass.questions[0].text), u"Какой город — столица России?"_qs);
        // U+FFFC is the character that stands for an inline picture in a QTextDocument, so this
        // shows the picture kept its place in the sentence.
        QCOMPARE(textOf(pass.questions[1].text), u"Что изображено на рисунке \uFFFC?"_qs);
        QStringList answers;
        // Puts the answers of both questions into one list with a star on the right ones, so a
        // single comparison checks the texts, their order and the marks.
        for (const auto &q : pass.questions)
            for (const auto &a : q.answers)
                answers << textOf(a.range) + (a.right ? u"*"_qs : QString());
        QCOMPARE(answers, QStringList({u"Москва*"_qs, u"Париж"_qs, u"квадрат"_qs,
                                       u"красный квадрат*"_qs, u"круг синий"_qs}));

        const qd::xml::Document doc = qd::exchange::buildMarkupTest(source, pass);
        // The picture travels once into the question's RTF.
        const QString question = doc.selectSingleNode(u"test/questions/quest[2]/question").text();
        // The backslash is part of the search, so \shppict and \nonshppict do not count; only a
        // picture itself does.
        QCOMPARE(question.count(u"\\pict"_qs), 1);
        QTextDocument back;
        // Reads the stored question back to show that its RTF is whole and the picture still
        // stands before the question mark.
        qd::rtf::read(back, question);
        QCOMPARE(qd::rtf::plainText(back), u"Что изображено на рисунке \uFFFC?"_qs);
        saveAndTake(doc, name, 2);
    }
};

QTEST_MAIN(TestLibreOffice)
#include "tst_libreoffice.moc"
