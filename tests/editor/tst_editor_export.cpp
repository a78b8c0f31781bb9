// The export of a test to a word-processor document: the content by mode, the orders, the page
// header, the dialog's roads, and the document as LibreOffice and pandoc read it.
#include "editor/exchange/frmExport.h"
#include "editor/exchange/test_export.h"
#include "editor/exchange/word_processor.h"
#include "editor/main/frmmain.h"
#include "editor/settings/editor_windows.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"
#include "support/scripted_prompter.h"

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using qd::exchange::ExportMode;
using qd::exchange::ExportOutcome;
using qd::exchange::ExportRandom;
using qd::exchange::ExportSettings;
using qd::exchange::ExportTarget;

namespace {

// Qt replaces the angle brackets, the ampersand and the double quote with entities that XML
// predefines too, so question text, RTF source included, survives being placed inside an element.
QString escaped(const QString &s) {
    return s.toHtmlEscaped();
}

// One answer of a test question. text2 is the partner text of a matching pair, and whether it is
// null decides if quest() writes a text2 element.
struct Answer {
    // Literals are decoded as UTF-8. With the defaults, {"Париж"} is a wrong answer without a
    // partner, and {"A", true, "альфа"} is one matching pair.
    Answer(const char *t, bool r = false, const char *t2 = nullptr)
        : text(QString::fromUtf8(t)), right(r), text2(t2 ? QString::fromUtf8(t2) : QString()) {}
    // For texts built at run time. text2 stays null here, so such an answer has no partner.
    Answer(const QString &t, bool r) : text(t), right(r) {}
    QString text;
    bool right = false;
    QString text2;
};

// Builds the XML of one question. Question and answer texts are escaped, and the answers keep the
// order of the list, which for an ordering question is also the key.
QString quest(int type, const QString &question, const QList<Answer> &answers) {
    QString xml = QStringLiteral("<quest><type>%1</type><question>%2</question>")
                      .arg(type)
                      .arg(escaped(question));
    for (const Answer &a : answers) {
        xml += QStringLiteral("<answer><text>%1</text><is_right>%2</is_right>")
                   .arg(escaped(a.text))
                   .arg(a.right ? 1 : 0);
        // The check is for null and not for empty: an empty partner passed on purpose would still
        // be written, as an empty element.
        if (!a.text2.isNull())
            xml += QStringLiteral("<text2>%1</text2>").arg(escaped(a.text2));
        xml += QStringLiteral("</answer>");
    }
    return xml + QStringLiteral("<point>1</point></quest>");
}

// Wraps the quest elements in the smallest test document these cases need, with an empty options
// element. The order of the list is the stored question order.
qd::xml::Document testOf(const QStringList &quests) {
    qd::xml::Document d;
    d.loadXml(QStringLiteral("<?xml version=\"1.0\"?><test><questions>") + quests.join(QString()) +
              QStringLiteral("</questions><options/></test>"));
    return d;
}

// One question of each type, the answers in their stored order.
qd::xml::Document fiveTypes() {
    // Question n in this list has type n - 1, so heading number 4 is the matching question of type
    // 3 and heading number 5 the ordering question of type 4.
    return testOf(
        {quest(0, "Столица России?", {{"Москва", true}, {"Париж"}, {"Казань"}}),
         quest(1, "Два плюс два?", {{"четыре", true}, {"пять"}}),
         quest(2, "Напишите слово", {{"слово", true}, {"Слово", true}}),
         quest(3, "Сопоставьте", {{"A", true, "альфа"}, {"B", true, "бета"}, {"C", true, "гамма"}}),
         quest(4, "Упорядочьте", {{"первый", true}, {"второй", true}, {"третий", true}})});
}

// Settings shared by the cases. The target is left at its default, and a case that depends on the
// target sets it afterwards. The product text and site address are the values the page header
// checks look for.
ExportSettings settingsFor(ExportMode mode, bool random = false) {
    ExportSettings s;
    s.mode = mode;
    s.randomOrder = random;
    s.productText = QStringLiteral("Quadrell 1.2");
    s.siteAddress = QStringLiteral("https://quadrell.example/");
    return s;
}

// The exported document's paragraphs as read back from its RTF.
QStringList paragraphsOf(const QByteArray &rtf) {
    QTextDocument doc;
    // Reading the export back through the project's own RTF reader lets the cases compare plain
    // paragraphs instead of RTF source.
    qd::rtf::read(doc, QByteArrayView(rtf));
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// The paragraphs between heading `n` and the next heading.
QStringList questionLines(const QStringList &paragraphs, int n) {
    // indexOf on a string list compares whole strings, so looking for question 1 does not stop at
    // the heading of question 10.
    const int from = int(paragraphs.indexOf(QStringLiteral("Вопрос №%1").arg(n)));
    // A missing heading gives an empty list. Callers that take value(0) then get an empty string,
    // so their comparison with the expected text fails instead of reading out of range.
    if (from < 0)
        return {};
    QStringList out;
    for (int i = from + 1; i < paragraphs.size(); ++i) {
        if (paragraphs[i].startsWith(QStringLiteral("Вопрос №")))
            break;
        // Empty paragraphs are layout and are dropped. A paragraph holding a single space is not
        // empty and stays, which emptyTextsStandAsABlank relies on.
        if (!paragraphs[i].isEmpty())
            out << paragraphs[i];
    }
    return out;
}

// Strips one leading number, so "2. Париж" becomes "Париж". The list is taken by value, and the
// caller's lines keep their numbers.
QStringList withoutNumbers(QStringList lines) {
    for (QString &l : lines)
        l.remove(QRegularExpression(QStringLiteral("^\\d+\\. ")));
    return lines;
}

// Runs a program to its end and returns its standard output. A failed start, a timeout, a crash or
// a nonzero exit code all give a null string, which the callers test for.
QString run(const QString &program, const QStringList &args, int timeoutMs = 120000) {
    QProcess p;
    // The program's error output goes straight to the test's own, so a failure can be diagnosed
    // without mixing into the text that is returned.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// QtTest runs the private slots in the order declared, feeding a slot the rows of its _data
// partner where there is one. The content cases call exportTest directly and read the RTF back,
// the dialog cases replace the document opener and the prompts, and the last two hand the document
// to external programs.
class TestEditorExport : public QObject {
    Q_OBJECT
private slots:
    // Set once before the cases run. The byte that noWordProcessorOffersASave expects beside the
    // Unicode escape depends on this code page.
    void initTestCase() { qd::codepage::setCurrent(1251); }

    void contentByMode_data();
    void contentByMode();
    void rightNumbersAreRedAndBold();
    void emptyTextsStandAsABlank();
    void ordersComeFromOneGenerator();
    void randomQuestionOrderOnlyOnPaper();
    void abortStopsBeforeTheNextQuestion();
    void pageHeaderCarriesTheLink();

    void dialogModes();
    void dialogExportsAndOpens();
    void dialogAbortOpensNothing();
    void closingWhileRunningAborts();
    void noWordProcessorOffersASave();
    void exportFolderIsPrivate();
    void mainWindowOpensTheExport();

    void libreOfficeReadsTheDocument_data();
    void libreOfficeReadsTheDocument();
    void pandocReadsTheDocument();
};

// Each row names a mode, the heading number of a question in fiveTypes() and the lines expected
// below that heading. Rows with anyOrder set list answers without numbers, because their printed
// order depends on the draw. The other rows include the numbers and must match exactly.
void TestEditorExport::contentByMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("question");
    QTest::addColumn<QStringList>("lines"); // in order; "*" rows: any order, numbers dropped
    QTest::addColumn<bool>("anyOrder");
    const auto mark = int(ExportMode::MarkRight), right = int(ExportMode::RightOnly),
               paper = int(ExportMode::Paper);
    // The tab belongs to the paragraph text and is compared along with it.
    const QString caption = QStringLiteral("\tВарианты ответа:");
    QTest::newRow("mark: every answer")
        << mark << 1 << QStringList{"Столица России?", caption, "Москва", "Париж", "Казань"}
        << true;
    // A pair is compared as one line, so an answer printed with another answer's partner fails
    // even though the order of the lines is free.
    QTest::newRow("mark: matching pairs stay together")
        << mark << 4
        << QStringList{"Сопоставьте", caption, "A <=> альфа", "B <=> бета", "C <=> гамма"} << true;
    // The stored order of an ordering question is its key.
    QTest::newRow("mark: ordering keeps its order")
        << mark << 5 << QStringList{"Упорядочьте", caption, "1. первый", "2. второй", "3. третий"}
        << false;
    // Wrong answers take no number: with two of the three answers left out, the remaining one is
    // number 1.
    QTest::newRow("right only: wrong answers left out")
        << right << 1 << QStringList{"Столица России?", caption, "1. Москва"} << false;
    // Both stored answers of this question are right, so both are printed and numbered 1 and 2, in
    // either order.
    QTest::newRow("right only: numbers run over the right answers")
        << right << 3 << QStringList{"Напишите слово", caption, "слово", "Слово"} << true;
    QTest::newRow("right only: ordering keeps its order")
        << right << 5 << QStringList{"Упорядочьте", caption, "1. первый", "2. второй", "3. третий"}
        << false;
    // Two typed answers: fourteen ellipses in one run and no numbers.
    QTest::newRow("paper: blanks for typed answers")
        << paper << 3 << QStringList{"Напишите слово", caption, QString(14, QChar(0x2026))}
        << false;
    // Six numbered lines are expected, three left texts and then three partners, and each list
    // counts from 1 again.
    QTest::newRow("paper: left texts, then the partners")
        << paper << 4
        << QStringList{"Сопоставьте", caption, "A", "B", "C", "альфа", "бета", "гамма"} << true;
}

// Exports all five question types in one mode and checks a single question closely. The checks
// allow for the draw: fixed rows are compared as they are, while free rows are first checked for
// running numbers and then compared sorted.
void TestEditorExport::contentByMode() {
    QFETCH(int, mode);
    QFETCH(int, question);
    QFETCH(QStringList, lines);
    QFETCH(bool, anyOrder);
    ExportRandom random(7);
    const ExportOutcome out =
        qd::exchange::exportTest(fiveTypes(), settingsFor(ExportMode(mode)), random);
    QVERIFY(!out.aborted);
    QCOMPARE(out.written, 5);
    const QStringList paragraphs = paragraphsOf(out.rtf);
    // The five headings must be there in each mode, whichever question the row looks at.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(paragraphs.contains(QStringLiteral("Вопрос №%1").arg(i)));
    QStringList got = questionLines(paragraphs, question);
    if (!anyOrder) {
        QCOMPARE(got, lines);
        return;
    }
    // The question text and the caption come first even where the answers are shuffled.
    QCOMPARE(got.mid(0, 2), lines.mid(0, 2));
    // Numbers run 1..n in the order written.
    for (int i = 2; i < got.size(); ++i) {
        const QString prefix = QString::number(i - 1) + QStringLiteral(". ");
        // On paper the numbers start again halfway. With 8 lines there are 6 answer lines, 3 in
        // each list: index 4 must start with "3. ", index 5 is the first partner and must start
        // with "1. ", and index 7 with "3. ".
        if (mode == int(ExportMode::Paper) && i - 2 >= (got.size() - 2) / 2)
            QVERIFY2(got[i].startsWith(QString::number(i - 1 - (got.size() - 2) / 2) + ". "),
                     qPrintable(got[i]));
        else
            QVERIFY2(got[i].startsWith(prefix), qPrintable(got[i]));
    }
    QStringList rest = withoutNumbers(got.mid(2)), expected = lines.mid(2);
    if (mode == int(ExportMode::Paper) && question == 4) {
        // Each list holds its own texts, each in an order of its own.
        QStringList left = rest.mid(0, 3), partners = rest.mid(3);
        // Sorting removes the draw but not the split, so a partner text that strayed into the
        // first three lines would still fail.
        left.sort();
        partners.sort();
        QCOMPARE(left, expected.mid(0, 3));
        QCOMPARE(partners, (QStringList{"альфа", "бета", "гамма"}));
        return;
    }
    rest.sort();
    expected.sort();
    QCOMPARE(rest, expected);
}

// Reads the character format of the answer numbers for both targets. A right answer's number must
// be bold and red, a wrong one's neither.
void TestEditorExport::rightNumbersAreRedAndBold() {
    for (const ExportTarget target : {ExportTarget::WordProcessor, ExportTarget::OfficeWriter}) {
        ExportRandom random(1);
        ExportSettings s = settingsFor(ExportMode::MarkRight);
        s.target = target;
        const ExportOutcome out = qd::exchange::exportTest(
            testOf({quest(0, "Q", {{"верно", true}, {"неверно"}})}), s, random);
        QTextDocument doc;
        qd::rtf::read(doc, QByteArrayView(out.rtf));
        int checked = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            // "неверно" also ends with "верно", so this keeps both answer paragraphs. The longer
            // ending then tells the wrong one from the right one.
            if (!b.text().endsWith(QStringLiteral("верно")))
                continue;
            // A fragment is a run of text with one format, and the number stands first in the
            // paragraph, so the first fragment carries the number's format.
            const QTextCharFormat number = b.begin().fragment().charFormat();
            const bool right = !b.text().endsWith(QStringLiteral("неверно"));
            // Comparing two booleans checks both directions: a bold number on the wrong answer
            // fails just as a plain one on the right answer does.
            QCOMPARE(number.fontWeight() >= QFont::Bold, right);
            QCOMPARE(number.foreground().color() == QColor(Qt::red), right);
            QCOMPARE(number.fontPointSize(), 14.0);
            ++checked;
        }
        // Without this count the case would pass if no paragraph matched and the loop had compared
        // nothing.
        QCOMPARE(checked, 2);
    }
}

// An empty question or answer is printed as one space, so its paragraph still holds text. The
// answer line therefore ends in two spaces, one after the number and one for the blank.
void TestEditorExport::emptyTextsStandAsABlank() {
    ExportRandom random(1);
    const ExportOutcome out = qd::exchange::exportTest(testOf({quest(0, "", {{"", true}})}),
                                                       settingsFor(ExportMode::MarkRight), random);
    const QStringList lines = questionLines(paragraphsOf(out.rtf), 1);
    QCOMPARE(lines, (QStringList{" ", "\tВарианты ответа:", "1.  "}));
    // A question without a right answer in "right only": heading, body, caption, no line.
    const ExportOutcome none = qd::exchange::exportTest(testOf({quest(0, "Q", {{"a"}, {"b"}})}),
                                                        settingsFor(ExportMode::RightOnly), random);
    QCOMPARE(questionLines(paragraphsOf(none.rtf), 1), (QStringList{"Q", "\tВарианты ответа:"}));
}

// Exports the same test twice from the shared generator and compares the results, then checks the
// generator on its own: different seeds, equal seeds, and that a permutation is complete.
void TestEditorExport::ordersComeFromOneGenerator() {
    QStringList quests;
    QList<Answer> answers;
    // Eight answers have 40320 possible orders, so six questions coming out the same twice by
    // chance is practically excluded.
    for (int a = 1; a <= 8; ++a)
        answers << Answer{QStringLiteral("ответ %1").arg(a), a == 1};
    for (int q = 1; q <= 6; ++q)
        quests << quest(0, QStringLiteral("вопрос %1").arg(q), answers);
    const qd::xml::Document test = testOf(quests);
    // Two exports drawn one after the other (in the same second): the question order stays,
    // the answer orders differ.
    ExportRandom &random = qd::exchange::exportRandom();
    // Both exports draw from the same object, so the second goes on where the first stopped
    // instead of starting over.
    const QStringList first = paragraphsOf(
        qd::exchange::exportTest(test, settingsFor(ExportMode::MarkRight), random).rtf);
    const QStringList second = paragraphsOf(
        qd::exchange::exportTest(test, settingsFor(ExportMode::MarkRight), random).rtf);
    QStringList firstBodies, secondBodies;
    for (int q = 1; q <= 6; ++q) {
        // The first line below a heading is the question text, so these lists hold the question
        // order as printed.
        firstBodies << questionLines(first, q).value(0);
        secondBodies << questionLines(second, q).value(0);
    }
    QCOMPARE(firstBodies, secondBodies);
    QCOMPARE(firstBodies.first(), QStringLiteral("вопрос 1"));
    // One question with changed answers is enough, since a single question may draw the same order
    // twice.
    int differ = 0;
    for (int q = 1; q <= 6; ++q)
        differ += questionLines(first, q) != questionLines(second, q);
    QVERIFY(differ > 0);
    // Two generators seeded apart draw apart; one seed draws the same.
    QVERIFY(ExportRandom(1).permutation(20) != ExportRandom(2).permutation(20));
    QCOMPARE(ExportRandom(3).permutation(20), ExportRandom(3).permutation(20));
    // A permutation holds the numbers from 1 to n, once each. Sorted, position i must therefore
    // hold i + 1.
    QList<int> sorted = ExportRandom(4).permutation(20);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i)
        QCOMPARE(sorted[i], i + 1);
}

// Compares the printed question order for three combinations of mode and random flag. The flag may
// change the order in paper mode and has no effect when right answers are marked.
void TestEditorExport::randomQuestionOrderOnlyOnPaper() {
    QStringList quests;
    for (int q = 1; q <= 12; ++q)
        quests << quest(1, QStringLiteral("вопрос %1").arg(q), {{"a", true}});
    const qd::xml::Document test = testOf(quests);
    auto bodies = [&](ExportMode mode, bool random) {
        // A fresh generator with the same seed for each call leaves the mode and the flag as the
        // only differences between the exports.
        ExportRandom r(11);
        const QStringList p =
            paragraphsOf(qd::exchange::exportTest(test, settingsFor(mode, random), r).rtf);
        QStringList out;
        // Headings are numbered in printed order, so reading them from 1 to 12 gives the order in
        // which the questions were written.
        for (int q = 1; q <= 12; ++q)
            out << questionLines(p, q).value(0);
        return out;
    };
    QStringList stored;
    for (int q = 1; q <= 12; ++q)
        stored << QStringLiteral("вопрос %1").arg(q);
    QCOMPARE(bodies(ExportMode::MarkRight, true), stored); // ignored outside paper mode
    QCOMPARE(bodies(ExportMode::Paper, false), stored);
    QStringList shuffled = bodies(ExportMode::Paper, true);
    QVERIFY(shuffled != stored);
    // Sorting shows that no question was lost or repeated. It goes by text, which puts "вопрос 10"
    // before "вопрос 2", so the stored list needs the same sort before the comparison.
    shuffled.sort();
    QStringList sortedStored = stored;
    sortedStored.sort();
    QCOMPARE(shuffled, sortedStored);
}

void TestEditorExport::abortStopsBeforeTheNextQuestion() {
    QStringList quests;
    for (int q = 1; q <= 10; ++q)
        quests << quest(1, QStringLiteral("вопрос %1").arg(q), {{"a", true}});
    ExportRandom random(1);
    QList<int> seen;
    // The abort is asked for while the 5th question is written: it is finished, no 6th.
    const ExportOutcome out = qd::exchange::exportTest(
        testOf(quests), settingsFor(ExportMode::MarkRight), random, [&](int position, int count) {
            // The callback is asked before each question, and false stops the export. It agrees to
            // positions 1 to 5 and refuses 6, which leaves five questions written but six
            // positions seen. Testing count as well means a wrong total would stop the export at
            // the first call.
            seen << position;
            return count == 10 && position <= 5;
        });
    QVERIFY(out.aborted);
    QCOMPARE(out.written, 5);
    // An aborted export hands back no partial document.
    QVERIFY(out.rtf.isEmpty());
    QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 6}));
}

// Searches the RTF source itself, since the reader behind paragraphsOf leaves the page header out
// of the body.
void TestEditorExport::pageHeaderCarriesTheLink() {
    ExportRandom random(1);
    const ExportOutcome out =
        qd::exchange::exportTest(fiveTypes(), settingsFor(ExportMode::MarkRight), random);
    const int header = int(out.rtf.indexOf("{\\header "));
    QVERIFY(header > 0);
    // indexOf gives -1 when nothing is found, so comparing with the header's position covers both
    // a missing text and one that stands before the header.
    QVERIFY(out.rtf.indexOf("HYPERLINK \"https://quadrell.example/\"", header) > header);
    QVERIFY(out.rtf.indexOf("Quadrell 1.2", header) > header);
    QVERIFY(out.rtf.indexOf("\\fs20", header) > header); // 10 point
    // The header is not part of the body.
    QVERIFY(!paragraphsOf(out.rtf).join('\n').contains(QStringLiteral("Quadrell 1.2")));
    // The product text keeps two parts of the version: "1.2.3" is cut to 1.2 and "4" is filled up
    // to 4.0.
    QCOMPARE(qd::exchange::productText(QStringLiteral("1.2.3")), QStringLiteral("Quadrell 1.2"));
    QCOMPARE(qd::exchange::productText(QStringLiteral("4")), QStringLiteral("Quadrell 4.0"));
}

// Walks the dialog's options without starting an export: the initial state, then paper mode with
// the random box, then a mode where the box does not apply.
void TestEditorExport::dialogModes() {
    editor::frmExport w(fiveTypes(), ExportTarget::OfficeWriter);
    QCOMPARE(w.windowTitle(), QStringLiteral("Экспорт в OpenOffice Writer"));
    QVERIFY(w.optExportMode[0]->isChecked());
    QVERIFY(!w.chkRandom->isEnabled());
    QVERIFY(!w.Command1->isEnabled());
    QVERIFY(w.Command2->isDefault());
    const QString on_paper =
        QStringLiteral("В случае если необходимо провести тестирование на бумажном носителе.");
    w.optExportMode[2]->click();
    QVERIFY(w.chkRandom->isEnabled());
    QCOMPARE(w.txtDescription->toPlainText(), on_paper);
    // Ticking the box adds a further paragraph below the mode's description, so the beginning and
    // the end are checked separately.
    w.chkRandom->click();
    QVERIFY(w.txtDescription->toPlainText().startsWith(on_paper + "\n"));
    QVERIFY(w.txtDescription->toPlainText().endsWith(QStringLiteral(
        "При каждом новом экспорте - будет генерироваться новый порядок вопросов и ответов.")));
    // The box is still ticked at this point, so this shows that leaving paper mode clears it as
    // well as disabling it.
    w.optExportMode[1]->click();
    QVERIFY(!w.chkRandom->isEnabled());
    QVERIFY(!w.chkRandom->isChecked());
    QCOMPARE(w.txtDescription->toPlainText(),
             QStringLiteral("При экспорте будут пропущены ответы которые не являются правильными"));
}

// The successful road: the document is written to a file, the opener receives that file once, one
// information message is shown and the dialog closes as accepted.
void TestEditorExport::dialogExportsAndOpens() {
    qd::ScriptedPrompter prompter;
    QStringList opened;
    // setDocumentOpener returns the opener it replaces. The new one holds references to local
    // variables, so the old one must be back before this function ends.
    const auto previous = qd::exchange::setDocumentOpener([&](const QString &file) {
        opened << file;
        return true;
    });
    editor::frmExport w(fiveTypes(), ExportTarget::WordProcessor);
    w.show();
    // The click returns after the whole export has run, so the results can be checked directly
    // below.
    w.Command2->click();
    // Restored before the checks, because a failing QVERIFY or QCOMPARE returns from the function
    // and would skip it.
    qd::exchange::setDocumentOpener(previous);
    QCOMPARE(opened.size(), 1);
    QFile file(opened[0]);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(qd::rtf::isRtf(file.readAll()));
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].textId, 342);
    QCOMPARE(prompter.messages[0].icon, qd::MsgIcon::Information);
    // The bar ends at the number of questions, which is five here.
    QCOMPARE(w.ProgressBar1->value(), 5);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // The file outlives the dialog, so the case deletes it itself.
    file.remove();
}

void TestEditorExport::dialogAbortOpensNothing() {
    qd::ScriptedPrompter prompter;
    int opened = 0;
    const auto previous = qd::exchange::setDocumentOpener([&](const QString &) {
        ++opened;
        return true;
    });
    editor::frmExport w(fiveTypes(), ExportTarget::WordProcessor);
    w.show();
    // The click on Command2 blocks until the export ends, so the abort has to be queued first. The
    // timer fires once the running export lets events through. If it did not, the export would
    // finish and the opener would be called.
    QTimer::singleShot(0, w.Command1, [&] {
        // These checks hold during the run: Command1 becomes usable, Command2 is locked, and
        // Frame1 is shown in place of Frame2. A failing check leaves just the lambda, so the abort
        // click is then skipped.
        QVERIFY(w.Command1->isEnabled());
        QVERIFY(!w.Command2->isEnabled());
        QVERIFY(w.Frame1->isVisible());
        QVERIFY(!w.Frame2->isVisible());
        w.Command1->click();
    });
    w.Command2->click();
    qd::exchange::setDocumentOpener(previous);
    QCOMPARE(opened, 0);
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].textId, 340);
    QCOMPARE(prompter.messages[0].icon, qd::MsgIcon::Exclamation);
}

// Closing the window during an export is a request to abort. The dialog stays open until the
// export has stopped, then reports the abort once and hides itself.
void TestEditorExport::closingWhileRunningAborts() {
    qd::ScriptedPrompter prompter;
    const auto previous = qd::exchange::setDocumentOpener([](const QString &) { return true; });
    editor::frmExport w(fiveTypes(), ExportTarget::WordProcessor);
    w.show();
    bool stayedOpen = false;
    QTimer::singleShot(0, &w, [&] {
        w.close();
        // Taken right after the first close(), while the export is still unwinding. It also proves
        // that the timer fired during the run, because stayedOpen would otherwise remain false.
        stayedOpen = w.isVisible() && w.running();
        w.close(); // a second close while the abort is pending changes nothing
    });
    w.Command2->click();
    qd::exchange::setDocumentOpener(previous);
    QVERIFY(stayedOpen);
    QCOMPARE(prompter.messageTexts(),
             QStringList{QStringLiteral("Экспорт прерван пользователем.")});
    QVERIFY(!w.isVisible());
}

// An opener that returns false stands for a word processor that cannot be started. The dialog then
// shows one critical message, asks for a file name and saves the document there.
void TestEditorExport::noWordProcessorOffersASave() {
    QTemporaryDir dir;
    qd::ScriptedPrompter prompter;
    const auto previous = qd::exchange::setDocumentOpener([](const QString &) { return false; });
    const QString target = dir.filePath("test.rtf");
    // Answers save requests with the target path and declines other kinds of file request, so the
    // document can reach the target through a save dialog alone.
    prompter.onFile = [&](const qd::FileRequest &r) -> std::optional<qd::FileAnswer> {
        if (r.kind != qd::FileKind::Save)
            return std::nullopt;
        return qd::FileAnswer{target, 0};
    };
    editor::frmExport w(fiveTypes(), ExportTarget::OfficeWriter);
    w.show();
    w.Command2->click();
    qd::exchange::setDocumentOpener(previous);
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages[0].text,
             QStringLiteral("Невозможно запустить экземпляр OpenOffice Writer."));
    QCOMPARE(prompter.messages[0].title, QStringLiteral("Экспорт невозможен"));
    QCOMPARE(prompter.messages[0].icon, qd::MsgIcon::Critical);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The byte follows from code page 1251 set in initTestCase, where this letter is D1. Under
    // another code page the fallback would differ.
    QVERIFY(saved.readAll().contains("\\u1057\\'d1")); // "С" as Unicode and as its byte
    QVERIFY(!w.isVisible());
}

void TestEditorExport::exportFolderIsPrivate() {
    QString error;
    const QString file = qd::exchange::writeExportFile("{\\rtf1 x}", "rtf", &error);
    QVERIFY2(!file.isEmpty(), qPrintable(error));
    const QFileInfo folder(QFileInfo(file).absolutePath());
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther |
                                     QFile::ExeOther | QFile::ExeGroup),
             QFile::Permissions());
    QVERIFY(!folder.isSymLink());
    QFile::remove(file);
    // Another user's folder, or a link, in its place is refused.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QTemporaryDir elsewhere;
    // This must be the same path that writeExportFile uses, otherwise the link below would stand
    // in the way of nothing.
    const QString ours = QDir(base).filePath("quadrell-export");
    // A link cannot be created over an existing folder, so the folder left by the first write has
    // to go first.
    QVERIFY(QDir(ours).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), ours));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString second = qd::exchange::writeExportFile("x", "rtf", &error);
    QVERIFY(!second.startsWith(elsewhere.path()));
    // Two outcomes are accepted: no file at all, or a file under the cache location instead.
    QVERIFY(second.isEmpty() || second.startsWith(cache));
    // This removes the link itself and leaves the folder it points to, which QTemporaryDir cleans
    // up.
    QFile::remove(ours);
    QFile::remove(second);
}

// The main window's two export entries open the dialog for their word processor.
void TestEditorExport::mainWindowOpensTheExport() {
    qd::ScriptedPrompter prompter;
    // A copy, not a reference: install() changes the shared set of windows, and the copy puts it
    // back at the end for whatever runs later. The inner block makes sure the main window is gone
    // before that.
    const qd::editor::EditorWindows before = qd::editor::editorWindows();
    editor::frmExport::install();
    {
        editor::frmmain window;
        // The two entries are expected to be enabled even with this flag off.
        window.TestIsOpen = false;
        QCOMPARE(int(window.mnuExportWord.size()), 2);
        QStringList captions;
        for (QAction *entry : window.mnuExportWord) {
            QVERIFY(entry->isEnabled());
            // trigger() does not return while the modal dialog is open, so the look at the dialog
            // is queued beforehand. It runs in the dialog's own event loop, notes the title and
            // closes the dialog, which lets trigger() return.
            QTimer::singleShot(0, &window, [&] {
                auto *dialog = qobject_cast<editor::frmExport *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                captions << dialog->windowTitle();
                dialog->close();
            });
            entry->trigger();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("Экспорт в Microsoft Word"),
                                        QStringLiteral("Экспорт в OpenOffice Writer")}));
    }
    qd::editor::editorWindows() = before;
}

void TestEditorExport::libreOfficeReadsTheDocument_data() {
    QTest::addColumn<int>("target");
    QTest::newRow("word processor") << int(ExportTarget::WordProcessor);
    QTest::newRow("office writer") << int(ExportTarget::OfficeWriter);
}

// LibreOffice converts the document to flat OpenDocument (its styles read by a script) and to
// PDF (its text read by pdftotext): the header link, the headings' style, the red bold number,
// the separator's colour, the picture and the text in order.
void TestEditorExport::libreOfficeReadsTheDocument() {
    QFETCH(int, target);
    const QString soffice = QStandardPaths::findExecutable("soffice");
    // A missing program fails the case instead of skipping it.
    QVERIFY2(!soffice.isEmpty(), "LibreOffice is installed by scripts/install-deps");
    QTemporaryDir dir;
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QTextDocument body;
    QTextCursor c(&body);
    c.insertText(QStringLiteral("Что на рисунке? "));
    // The picture is registered under the same name that the image format uses below, which is how
    // the document finds its data.
    body.addResource(QTextDocument::ImageResource, QUrl("pic"), picture);
    QTextImageFormat image;
    image.setName("pic");
    c.insertImage(image);
    // The question text can itself be RTF, as here, or plain text as in fiveTypes(). This one
    // brings a picture into the export.
    const QString bodyRtf = qd::rtf::writeString(body);
    const qd::xml::Document test = testOf({quest(0, bodyRtf, {{"Трава", true}, {"Небо"}}),
                                           quest(3, "Сопоставьте", {{"A", true, "альфа"}}),
                                           quest(2, "Напишите", {{"ответ", true}})});
    ExportRandom random(5);
    ExportSettings s = settingsFor(ExportMode::MarkRight);
    s.target = ExportTarget(target);
    const ExportOutcome out = qd::exchange::exportTest(test, s, random);
    const QString rtf = dir.filePath("export.rtf");
    QFile f(rtf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(out.rtf);
    f.close();
    // A profile of its own keeps this run apart from a LibreOffice that is already open under the
    // user's profile, which could otherwise take over the request.
    const QStringList office = {"-env:UserInstallation=file://" + dir.filePath("profile"),
                                "--headless", "--convert-to"};
    QVERIFY(!run(soffice, office + QStringList{"fodt", "--outdir", dir.path(), rtf}).isNull());
    QVERIFY(!run(soffice, office + QStringList{"pdf", "--outdir", dir.path(), rtf}).isNull());
    // QD_SOURCE_DIR must be a string literal, because it is joined to the path at compile time.
    const QString script = QStringLiteral(QD_SOURCE_DIR "/tests/editor/export_read_back.py");
    const QString json = run("python3", {script, dir.filePath("export.fodt")});
    QVERIFY2(!json.isEmpty(), "the read-back script failed");
    const QJsonObject read = QJsonDocument::fromJson(json.toUtf8()).object();
    QCOMPARE(read["header_link"].toString(), QStringLiteral("https://quadrell.example/"));
    QCOMPARE(read["header_text"].toString(), QStringLiteral("Создано в Quadrell 1.2"));
    const QJsonArray headings = read["headings"].toArray();
    QCOMPARE(headings.size(), 3);
    for (const auto &h : headings) {
        const QJsonObject o = h.toObject();
        QCOMPARE(o["align"].toString(), QStringLiteral("center"));
        QCOMPARE(o["italic"].toBool(), true);
        QCOMPARE(o["size"].toString(), QStringLiteral("14pt"));
        QCOMPARE(o["color"].toString(), QStringLiteral("#333333"));
    }
    // One right answer in each question: three red bold numbers, the wrong one's plain.
    const QJsonArray redBold = read["red_bold"].toArray();
    QCOMPARE(redBold.size(), 3);
    // The first question has two answers, so its right one may be number 1 or 2. In the other two
    // it can be number 1 alone.
    for (const auto &number : redBold)
        QVERIFY(QRegularExpression("^[12]\\. $").match(number.toString()).hasMatch());
    const QString separator = read["separator_color"].toString();
    // The two targets differ in the separator's colour and, further down, in the alignment of the
    // body text.
    QCOMPARE(separator, target == int(ExportTarget::OfficeWriter) ? QStringLiteral("#3333cc")
                                                                  : QStringLiteral("#0000ff"));
    QCOMPARE(read["images"].toInt(), 1);
    QCOMPARE(read["body_align"].toString(), target == int(ExportTarget::OfficeWriter)
                                                ? QStringLiteral("justify")
                                                : QStringLiteral("start"));

    const QString text = run("pdftotext", {"-layout", dir.filePath("export.pdf"), "-"});
    // "1. Трава" before "2. Небо" depends on the order drawn from seed 5. Another seed, or another
    // draw made before the first question's answers, can swap them and break this list without any
    // fault in the export.
    QStringList inOrder = {
        "Quadrell 1.2", "Вопрос №1", "Что на рисунке?", "Варианты ответа:", "1. Трава",
        "2. Небо",      "Вопрос №2", "A <=> альфа",     "Вопрос №3",        "1. ответ"};
    qsizetype at = 0;
    for (const QString &piece : inOrder) {
        const qsizetype found = text.indexOf(piece, at);
        QVERIFY2(found >= 0,
                 qPrintable(piece + " not found after " + QString::number(at) + " in:\n" + text));
        // The search goes on behind the piece just found, so the pieces must appear one after the
        // other.
        at = found + piece.size();
    }
}

// A second, independent reader for the mode that prints right answers only. It checks the order of
// the text and that a wrong answer does not appear.
void TestEditorExport::pandocReadsTheDocument() {
    const QString pandoc = QStandardPaths::findExecutable("pandoc");
    QVERIFY2(!pandoc.isEmpty(), "pandoc is installed by scripts/install-deps");
    QTemporaryDir dir;
    ExportRandom random(5);
    const ExportOutcome out =
        qd::exchange::exportTest(fiveTypes(), settingsFor(ExportMode::RightOnly), random);
    const QString rtf = dir.filePath("export.rtf");
    QFile f(rtf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(out.rtf);
    f.close();
    // Without wrapping, a paragraph stays on one line, so a searched piece cannot be split by a
    // line break.
    const QString text = run(pandoc, {"-f", "rtf", "-t", "plain", "--wrap=none", rtf});
    QVERIFY(!text.isEmpty());
    qsizetype at = 0;
    // The matching pair is searched without its number because the pairs are shuffled. The
    // ordering question keeps its stored order, so its numbers can be part of the search.
    for (const char *piece : {"Вопрос №1", "Столица России?", "1. Москва", "Вопрос №4",
                              "A <=> альфа", "Вопрос №5", "1. первый", "2. второй", "3. третий"}) {
        const qsizetype found = text.indexOf(QString::fromUtf8(piece), at);
        QVERIFY2(found >= 0, qPrintable(QString::fromUtf8(piece) + " not found in:\n" + text));
        at = found;
    }
    QVERIFY(!text.contains(QStringLiteral("Париж")));
}

// The dialogs need the QApplication that this macro creates. The class is declared in a source
// file, so the moc output has to be included below for its slots to be found.
QTEST_MAIN(TestEditorExport)
#include "tst_editor_export.moc"
