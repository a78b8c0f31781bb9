// The marked-up text import: numbering styles, markers, the cut of questions and answers, the
// right-answer rule, the ignore texts, the colours and the questions written.
#include "common/testdoc.h"
#include "editor/exchange/markup_import.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using qd::exchange::MarkupPass;
using qd::exchange::MarkupSettings;

namespace {

// Settings by a short code: question style and suffix, answer style and suffix, flags.
MarkupSettings settings(int qStyle, const QString &qSuffix, int aStyle, const QString &aSuffix) {
    // Sets just the four numbering fields; the rest keep their MarkupSettings defaults. A test
    // that needs a prefix, another start number or an option changes it on the returned copy
    // before it runs the pass.
    MarkupSettings s;
    s.questionStyle = qStyle;
    s.questionSuffix = qSuffix;
    s.answerStyle = aStyle;
    s.answerSuffix = aSuffix;
    return s;
}

// A document from RTF body text (control words allowed) or from plain text.
void load(QTextDocument &doc, const QString &source) {
    // The choice rests on the opening characters alone, so a source that begins with the RTF
    // signature takes the byte route and everything else is read as a string. The byte view looks
    // into a temporary that lives until the end of the full expression, which is long enough for
    // the call to read.
    if (source.startsWith(u"{\\rtf"))
        qd::rtf::read(doc, QByteArrayView(qd::rtf::toRtfBytes(source)));
    else
        qd::rtf::read(doc, source);
}

// The body goes in unescaped, so its braces must balance and its backslashes are control words.
// The header declares code page 1251, which is what lets \'c2 in a body stand for a Cyrillic
// letter.
QString rtfBody(const QString &body) {
    return u"{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 "_qs +
           body + u"}"_qs;
}

// The pass as "question|answer|answer*" per question (* right), from the view's text.
QStringList outline(const MarkupPass &pass) {
    // Ranges are half-open offsets into the view's text, hence the length to - from: 3 to 8 is
    // five characters. They must be cut from that text and not from plainText of the document,
    // where a line break takes two characters.
    QStringList out;
    const QString &t = pass.view.text();
    for (const auto &q : pass.questions) {
        QStringList parts{t.mid(q.text.from, q.text.to - q.text.from)};
        for (const auto &a : q.answers)
            parts << t.mid(a.range.from, a.range.to - a.range.from) +
                         (a.right ? u"*"_qs : QString());
        out << parts.join(u'|');
    }
    return out;
}

} // namespace

// Each slot feeds a small source through the same path: load a document, fill the settings, run
// the pass, then compare the ranges found by way of outline(). The later slots take the pass
// further, into colouring and into the XML test. Every pass gets a document of its own, because a
// pass may delete ignore texts from it and colouring changes its formats.
class TestMarkup : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the other slots. The code page is a global setting, so all slots share it.
    void initTestCase() { qd::codepage::setCurrent(1251); }

    // Qt Test pairs this with symbols() by name and calls symbols() once per row. The style
    // numbers used throughout these tests are fixed here: 0 decimal, 1 Roman, 2 Latin, 3 Cyrillic.
    // An empty symbol means that the number cannot be written in that style.
    void symbols_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("decimal 12") << qint64(12) << 0 << "12";
        QTest::newRow("roman 4") << qint64(4) << 1 << "IV";
        QTest::newRow("roman 9") << qint64(9) << 1 << "IX";
        QTest::newRow("roman 40") << qint64(40) << 1 << "XL";
        // M, CM, XC and IV: the subtractive pairs for 900, 90 and 4 all occur in one number.
        QTest::newRow("roman 1994") << qint64(1994) << 1 << "MCMXCIV";
        // There is no sign above M, so thousands repeat it: 4000 is four times M.
        QTest::newRow("roman 4000") << qint64(4000) << 1 << "MMMM";
        QTest::newRow("roman 0") << qint64(0) << 1 << "";
        QTest::newRow("latin 1") << qint64(1) << 2 << "A";
        QTest::newRow("latin 26") << qint64(26) << 2 << "Z";
        // Numbering stops at Z and does not go on with AA; the empty symbol is what later ends a
        // pass.
        QTest::newRow("latin 27") << qint64(27) << 2 << "";
        QTest::newRow("cyrillic 1") << qint64(1) << 3 << "А";
        QTest::newRow("cyrillic 6 (no Ё)") << qint64(6) << 3 << "Е";
        // Я is number 32 because Ё is left out; with Ё counted it would be 33, and each letter
        // after Е would move by one.
        QTest::newRow("cyrillic 32") << qint64(32) << 3 << "Я";
        QTest::newRow("cyrillic 33") << qint64(33) << 3 << "";
        QTest::newRow("style 4") << qint64(1) << 4 << "";
    }
    void symbols() {
        QFETCH(qint64, n);
        QFETCH(int, style);
        QFETCH(QString, symbol);
        QCOMPARE(qd::exchange::numberSymbol(n, style), symbol);
    }

    // A marker is built as line break, prefix, symbol, suffix. The second argument is the number
    // itself and not an offset from startFrom, so 3 gives "3." even though numbering starts at 3.
    void markers() {
        MarkupSettings s = settings(0, u"."_qs, 3, u")"_qs);
        s.questionPrefix = u"Вопрос "_qs;
        s.startFrom = 3;
        s.questionNewLine = true;
        // Number 3 equals startFrom, so this is the first question and gets no line break although
        // questionNewLine is set: nothing need stand before it in the text. Number 4 does get the
        // break.
        QCOMPARE(qd::exchange::questionMarker(s, 3), u"Вопрос 3."_qs);
        QCOMPARE(qd::exchange::questionMarker(s, 4), u"\r\nВопрос 4."_qs);
        QCOMPARE(qd::exchange::answerMarker(s, 2), u"Б)"_qs);
        s.answerNewLine = true;
        QCOMPARE(qd::exchange::answerMarker(s, 2), u"\r\nБ)"_qs);
        // Past the alphabet there is no marker at all, not the suffix alone.
        QCOMPARE(qd::exchange::answerMarker(s, 33), QString());
    }

    // The pass over small sources.
    void parse_data() {
        // The blocks column counts the pieces cut at question markers, the outline column the
        // questions made of them. The two differ when a piece yields no question.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("qStyle");
        QTest::addColumn<QString>("qSuffix");
        QTest::addColumn<int>("aStyle");
        QTest::addColumn<QString>("aSuffix");
        QTest::addColumn<QString>("flags"); // Q: question markers on new lines, A: answers,
                                            // B/I/U: right by format, ?: trim ?:, .: trim ;.,
                                            // 9: the first question is number 9
        QTest::addColumn<QStringList>("outline");
        QTest::addColumn<int>("blocks");

        // The second question holds digits of its own, but "2+" and "2=" are not the marker "2.",
        // so the text is cut just once for question 2.
        const QString twoQ = u"1. Столица России?\r\nа) Москва\r\nб) Париж\r\n"
                             "2. 2+2=\r\nа) 3\r\nб) 4"_qs;
        QTest::newRow("two questions")
            << twoQ << 0 << "." << 3 << ")"
            << "" << QStringList{u"Столица России?|Москва|Париж"_qs, u"2+2=|3|4"_qs} << 2;
        QTest::newRow("no marker") << u"Просто текст"_qs << 0 << "." << 3 << ")"
                                   << "" << QStringList() << 0;
        // Trimming works on the end of the question: "Столица России?" loses its mark, while
        // "2+2=" stays whole because "=" is not among the trimmed characters.
        QTest::newRow("trim question marks")
            << twoQ << 0 << "." << 3 << ")"
            << "?" << QStringList{u"Столица России|Москва|Париж"_qs, u"2+2=|3|4"_qs} << 2;
        // The text begins with "1." and has no break before it, so this row fails if the first
        // question's marker demands one. The answer markers do include the break and are found as
        // "\r\nA." and "\r\nB.".
        QTest::newRow("one question, markers on new lines: nothing lost")
            << u"1. Вопрос\r\nA. да\r\nB. нет"_qs << 0 << "." << 2 << "."
            << "QA" << QStringList{u"Вопрос|да|нет"_qs} << 1;
        // Answers on the question's line: the question keeps its last characters.
        QTest::newRow("answers on the same line")
            << u"1. Сколько? а) один б) два"_qs << 0 << "." << 3 << ")"
            << "" << QStringList{u"Сколько?|один|два"_qs} << 1;
        // Each cut must skip the length of its own marker. "9." opens the text and is two
        // characters long, while "\r\n10." is five; one length used for both would leave part of a
        // marker in the text or eat into it.
        QTest::newRow("markers of different lengths")
            << u"9. Девять\r\nа) x\r\n10. Десять\r\nа) y"_qs << 0 << "." << 3 << ")"
            << "Q9" << QStringList{u"Девять|x"_qs, u"Десять|y"_qs} << 2;
        // The first answer's marker inside the question text: the question runs to its last
        // occurrence, and the answers start there.
        QTest::newRow("first answer marker in the question")
            << u"1. Число 1.5 больше 1?\r\n1. да\r\n2. нет"_qs << 0 << ")" << 0 << "."
            << "" << QStringList() << 0;
        // "1." occurs twice, first inside "1.5" and then before "да". Taking the last occurrence
        // keeps "1.5 > 1?" in the question; taking the first would end the question at "что" and
        // make "5 > 1?" part of an answer.
        QTest::newRow("decimal in the question, answers from the cut")
            << u"1) Верно ли, что 1.5 > 1?\r\n1. да\r\n2. нет"_qs << 0 << ")" << 0 << "."
            << "" << QStringList{u"Верно ли, что 1.5 > 1?|да|нет"_qs} << 1;
        // The first piece has no "а)" and is dropped, but it still counts, hence two blocks and
        // one question.
        QTest::newRow("a block without a first answer gives no question")
            << u"1. Без ответов\r\n2. Вопрос\r\nа) x"_qs << 0 << "." << 3 << ")"
            << "" << QStringList{u"Вопрос|x"_qs} << 2;
        // With no "б)" to end it, the answer runs to the end of its block.
        QTest::newRow("one answer marker: the last answer")
            << u"1. Q\r\nа) только"_qs << 0 << "." << 3 << ")"
            << "" << QStringList{u"Q|только"_qs} << 1;
        // All trailing points and semicolons go, not just one: "y.;." becomes "y".
        QTest::newRow("trim answer points")
            << u"1. Q\r\nа) x;\r\nб) y.;."_qs << 0 << "." << 3 << ")"
            << "." << QStringList{u"Q|x|y"_qs} << 1;
        QTest::newRow("points kept without the option")
            << u"1. Q\r\nа) x;\r\nб) y."_qs << 0 << "." << 3 << ")"
            << "" << QStringList{u"Q|x;|y."_qs} << 1;
        QTest::newRow("letters without regard to case")
            << u"1. Q\r\nA) x\r\nb) y"_qs << 0 << "." << 2 << ")"
            << "" << QStringList{u"Q|x|y"_qs} << 1;
        // "I." is also the tail of "II." and "III.", and "II." the tail of "III.". The line break
        // in the later markers keeps them apart: "\r\nII." cannot match inside "\r\nIII.".
        QTest::newRow("roman questions")
            << u"I. Первый\r\n1) a\r\nII. Второй\r\n1) b\r\nIII. Третий\r\n1) c"_qs << 1 << "." << 0
            << ")"
            << "Q" << QStringList{u"Первый|a"_qs, u"Второй|b"_qs, u"Третий|c"_qs} << 3;
        // An answer is right when its whole range is bold. "half not" is bold only in part, so it
        // stays wrong.
        QTest::newRow("bold right answer")
            << rtfBody(u"1. Q\\par a) {\\b right}\\par b) wrong\\par c) {\\b half} not\\par"_qs)
            << 0 << "." << 2 << ")"
            << "B" << QStringList{u"Q|right*|wrong|half not"_qs} << 1;
        // With two boxes ticked both formats are required: the underlined and italic answer is
        // right, the one that is merely underlined is not.
        QTest::newRow("underline and italic")
            << rtfBody(u"1. Q\\par a) {\\ul\\i both}\\par b) {\\ul only}\\par"_qs) << 0 << "." << 2
            << ")"
            << "UI" << QStringList{u"Q|both*|only"_qs} << 1;
        QTest::newRow("no box ticked: none right")
            << rtfBody(u"1. Q\\par a) {\\b right}\\par"_qs) << 0 << "." << 2 << ")"
            << "" << QStringList{u"Q|right"_qs} << 1;
        // The marker lies outside the range tested. "right" counts although its "a)" is plain, and
        // the bold "b)" lends nothing to an answer whose last word is plain.
        QTest::newRow("marker formatting does not count")
            << rtfBody(u"1. Q\\par a) {\\b right}\\par {\\b b) bold marker} plain\\par"_qs) << 0
            << "." << 2 << ")"
            << "B" << QStringList{u"Q|right*|bold marker plain"_qs} << 1;
    }
    void parse() {
        QFETCH(QString, source);
        QFETCH(int, qStyle);
        QFETCH(QString, qSuffix);
        QFETCH(int, aStyle);
        QFETCH(QString, aSuffix);
        QFETCH(QString, flags);
        QFETCH(QStringList, outline);
        QFETCH(int, blocks);
        MarkupSettings s = settings(qStyle, qSuffix, aStyle, aSuffix);
        s.questionNewLine = flags.contains(u'Q');
        s.answerNewLine = flags.contains(u'A');
        s.rightBold = flags.contains(u'B');
        s.rightItalic = flags.contains(u'I');
        s.rightUnderline = flags.contains(u'U');
        s.trimQuestionMarks = flags.contains(u'?');
        s.trimAnswerPoints = flags.contains(u'.');
        // Rows without this flag rely on the default start, which finds their first question at
        // number 1.
        if (flags.contains(u'9'))
            s.startFrom = 9;
        QTextDocument doc;
        load(doc, source);
        const MarkupPass pass = qd::exchange::runMarkupPass(doc, s);
        // The fetched column named outline hides the helper of the same name, so the helper needs
        // the leading "::".
        QCOMPARE(::outline(pass), outline);
        QCOMPARE(pass.blocks, blocks);
    }

    // Letters past the end of the alphabet have no marker, so a pass over letters ends even when
    // prefix and suffix are empty and every answer is found.
    void passEndsPastTheAlphabet() {
        // Forty answer lines are more than the alphabet has letters, so the text itself never runs
        // out of candidates before the markers do.
        QString text = u"1.Q\r\n"_qs;
        // The 32 capitals from 0x0410 are contiguous and leave out Ё, as the numbering does. The
        // remainder starts the alphabet again: k = 33 gives А, and k = 40 gives З.
        for (int k = 1; k <= 40; ++k)
            text += QString(QChar(char16_t(0x0410 + (k - 1) % 32))) + u"x\r\n"_qs;
        // Without a suffix the marker is the bare letter. Marker 33 is then an empty string, and a
        // search for an empty string succeeds everywhere, so the pass has to stop at it instead of
        // searching.
        MarkupSettings s = settings(0, u"."_qs, 3, QString());
        QTextDocument doc;
        load(doc, text);
        QElapsedTimer clock;
        clock.start();
        const MarkupPass pass = qd::exchange::runMarkupPass(doc, s);
        QCOMPARE(pass.questions.size(), 1);
        QVERIFY(pass.questions[0].answers.size() <= 32);
        // Questions numbered by letters, with nothing around the letters.
        s = settings(2, QString(), 0, u")"_qs);
        QTextDocument letters;
        load(letters, u"A q 1) a B r 1) b"_qs);
        const MarkupPass l = qd::exchange::runMarkupPass(letters, s);
        // One block per Latin letter at most, the same limit as for answers but now on the outer
        // loop over questions.
        QVERIFY(l.blocks <= 26);
    }

    // A picture is one character; with the option a trailing one is dropped from the last
    // answer, one inside stays.
    void pictures() {
        // Built through a cursor because the pictures must be put between pieces of text. The
        // newline in insertText starts a new paragraph, so the result has the same shape as a
        // loaded text.
        QTextDocument doc;
        QTextCursor c(&doc);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        c.insertText(u"1. Q\nа) x"_qs);
        qd::rtf::insertPicture(c, image);
        c.insertText(u" y\nб) z."_qs);
        qd::rtf::insertPicture(c, image);
        MarkupSettings s = settings(0, u"."_qs, 3, u")"_qs);
        s.trimAnswerPoints = true;
        const MarkupPass pass = qd::exchange::runMarkupPass(doc, s);
        // The inner picture shows up as the object replacement character U+FFFC. The last answer
        // starts as "z.", then the picture; the picture must go first, because only then is the
        // point at the end and trimmed, which leaves "z".
        QCOMPARE(::outline(pass), QStringList{u"Q|x\uFFFC y|z"_qs});
    }

    // Ignore texts are deleted from the source, letter case aside, joined ones too.
    void ignoreTexts() {
        QTextDocument doc;
        load(doc, u"1. Q (2 балла)\r\nа) x (2 БАЛЛА)\r\nб) y лишнее"_qs);
        MarkupSettings s = settings(0, u"."_qs, 3, u")"_qs);
        // The leading space belongs to the ignore text, so its removal leaves no blank behind "Q"
        // or "x".
        s.ignore1 = u" (2 балла)"_qs;
        s.ignore2 = u" лишнее"_qs;
        const MarkupPass pass = qd::exchange::runMarkupPass(doc, s);
        QCOMPARE(::outline(pass), QStringList{u"Q|x|y"_qs});
        // The deletion happens in the document and not just in the pass's view, and it leaves the
        // line breaks and markers in place.
        QCOMPARE(qd::rtf::plainText(doc), u"1. Q\r\nа) x\r\nб) y"_qs);
        QTextDocument joined;
        // Deleting the inner "ab" of "aabb" joins the outer letters into a new "ab", which must go
        // too. A single sweep that carried on behind the first deletion would leave "ab".
        load(joined, u"aabb"_qs);
        s.ignore1 = u"ab"_qs;
        s.ignore2.clear();
        qd::exchange::deleteIgnoreTexts(joined, s);
        QCOMPARE(qd::rtf::plainText(joined), QString());
    }

    // Colours of the analysis and of the live highlighting.
    void colours() {
        QTextDocument doc;
        // Q, r and w each occur once in the text, so indexOf finds exactly the character meant.
        load(doc, rtfBody(u"1. Q\\par a) {\\b r}\\par b) w\\par"_qs));
        MarkupSettings s = settings(0, u"."_qs, 2, u")"_qs);
        s.rightBold = true;
        const MarkupPass pass = qd::exchange::runMarkupPass(doc, s);
        qd::exchange::colourPass(doc, pass);
        // A cursor's charFormat describes the character before it, so the format of the character
        // at pos is read from pos + 1.
        const auto background = [&](int pos) {
            QTextCursor c(&doc);
            c.setPosition(pos + 1);
            return c.charFormat().background().color();
        };
        // Offsets in the story text serve directly as cursor positions. Those of plainText would
        // not, since it writes each paragraph end as two characters: "r" would be looked up one
        // place too far.
        const QString story = qd::rtf::storyText(doc);
        QCOMPARE(background(int(story.indexOf(u'Q'))), qd::exchange::kQuestionColour);
        QCOMPARE(background(int(story.indexOf(u'r'))), qd::exchange::kRightAnswerColour);
        QCOMPARE(background(int(story.indexOf(u'w'))), qd::exchange::kAnswerColour);
        QVERIFY(!QTextCursor(&doc).charFormat().hasProperty(QTextFormat::BackgroundBrush) ||
                background(0) != qd::exchange::kQuestionColour);
        qd::exchange::clearColours(doc);
        QVERIFY(!qd::rtf::rangeFormat(doc, 0, -1).color.has_value() ||
                background(int(story.indexOf(u'Q'))) != qd::exchange::kQuestionColour);
        // Overlapping occurrences are all coloured.
        QTextDocument aaa;
        load(aaa, u"xaaay"_qs);
        // The trailing "\r" is ignored and letter case does not matter, so "AA\r" matches "aa". It
        // occurs at 1 and at 2; a search that jumped past each hit would miss the second and leave
        // character 3 uncoloured.
        qd::exchange::highlightOccurrences(aaa, u"AA\r"_qs, qd::exchange::kMarkerColour);
        for (int p : {1, 2, 3}) {
            QTextCursor c(&aaa);
            c.setPosition(p + 1);
            QCOMPARE(c.charFormat().background().color(), qd::exchange::kMarkerColour);
        }
        QTextCursor y(&aaa);
        // Position 5 reads character 4, the "y" just behind the last match, so colouring that runs
        // one too far is caught.
        y.setPosition(5);
        QVERIFY(y.charFormat().background().color() != qd::exchange::kMarkerColour);
    }

    // The questions written: RTF of each range with its formatting, type 0, point 1; a new test
    // drops its two empty questions only when something was found.
    void creation() {
        QTextDocument doc;
        load(doc, rtfBody(u"1. \\'c2\\'ee\\'ef\\'f0\\'ee\\'f1\\par a) {\\b r}\\par b) w\\par "
                          "2. Q2\\par a) x"_qs));
        MarkupSettings s = settings(0, u"."_qs, 2, u")"_qs);
        s.rightBold = true;
        const MarkupPass pass = qd::exchange::runMarkupPass(doc, s);
        // The pass supplies the ranges and the document their formatting, so the document must
        // still be as the pass left it; an edit in between would shift the text under the offsets.
        const qd::xml::Document test = qd::exchange::buildMarkupTest(doc, pass);
        const qd::xml::NodeList quests = test.selectNodes(u"test/questions/quest");
        // Two found questions and no more: had the two empty ones of a new test been kept, there
        // would be four.
        QCOMPARE(quests.size(), 2);
        QCOMPARE(quests[0].child(u"type").text(), u"0"_qs);
        QCOMPARE(qd::rtf::plainTextOf(quests[0].child(u"question").text()), u"Вопрос"_qs);
        const qd::xml::NodeList answers = quests[0].children(u"answer");
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[0].child(u"is_right").text(), u"1"_qs);
        QCOMPARE(answers[1].child(u"is_right").text(), u"0"_qs);
        // Reading the stored RTF back into a fresh document proves that the formatting went
        // through the XML and not just the letters.
        QTextDocument back;
        qd::rtf::read(back, answers[0].child(u"text").text());
        QCOMPARE(qd::rtf::plainText(back), u"r"_qs);
        // An unset bold value counts as a failure here, so the answer has to be reported as bold
        // over its full length.
        QVERIFY(qd::rtf::rangeFormat(back, 0, -1).bold.value_or(false));
        QCOMPARE(quests[1].child(u"point").text(), u"1"_qs);
        // The rest of the test is the new-test builder's.
        QVERIFY(test.selectSingleNode(u"test/options/allow_print_button"));

        QTextDocument nothing;
        load(nothing, u"без разметки"_qs);
        const MarkupPass none = qd::exchange::runMarkupPass(nothing, s);
        // No marker is found, so the new test keeps its two empty questions and is still a usable
        // test.
        QCOMPARE(qd::exchange::buildMarkupTest(nothing, none)
                     .selectNodes(u"test/questions/quest")
                     .size(),
                 2);

        // Appending to an open test: after its last question.
        qd::xml::Document open;
        mdlCommonFunction::BuildNewTest(open);
        QCOMPARE(qd::exchange::appendMarkupQuestions(open.selectSingleNode(u"test/questions"), doc,
                                                     pass),
                 1);
        // Two questions from BuildNewTest and two appended. Unlike building a new test, appending
        // leaves the empty questions where they are.
        QCOMPARE(open.selectNodes(u"test/questions/quest").size(), 4);
    }
};

// The class is declared in a source file, so the generated moc code has to be included below it;
// without that the meta-object code would be missing at link time.
QTEST_MAIN(TestMarkup)
#include "tst_markup.moc"
