/*
 * Checks an RTF reader, tokenizer and writer, and the range operations that work on a
 * QTextDocument, by feeding in small RTF strings and comparing plain text, formats and picture
 * data. Most cases take the same path: docOf from the support header reads RTF into a document,
 * one operation runs on it, and the result is read back through plainText, formatAt or a second
 * write and read. Positions are document positions, where a paragraph mark, a line break and a
 * picture each count as one character although plainText prints the first two as CR LF. Each test
 * builds its own documents, so the one state shared between tests is the current code page, set
 * once before they run.
 */
#include "support/rtf_documents.h"

#include "platform/codepage/codepage.h"
#include "platform/rtf/picture.h"
#include "platform/rtf/tokenizer.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace qd;
using namespace rtftest;

namespace {

// Common header whose outer group stays open, so a body can be appended. Font 0 is Calibri with
// charset 204 and font 1 is Arial with charset 0. The lone semicolon is colour 0, automatic, which
// makes \cf1 red and \cf2 blue in the bodies below.
const QString kHead =
    QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil"
                   "\\fcharset204 Calibri;}{\\f1\\fnil\\fcharset0 Arial;}}"
                   "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}");

// Adds the brace that closes the group opened by kHead, so the body must be balanced by itself.
QString rtfOf(const QString &body) {
    return kHead + body + QLatin1Char('}');
}

// Picture data goes into \pict groups in this form, two digits a byte.
QString hex(const QByteArray &b) {
    return QString::fromLatin1(b.toHex());
}

// Matches case, so that "A" and "a" can mark different runs. The text must be present: a miss
// gives -1, which is no position to hand to formatAt.
int firstPos(const QTextDocument &doc, const QString &text) {
    return rtf::find(doc, text, 0, -1, rtf::FindOption::MatchCase);
}

// QTextCursor::charFormat describes the character before the cursor, so the cursor goes one past
// pos to get the format of the character at pos. The cast is there because QTextCursor takes a
// non-const document; nothing is modified through it.
QTextCharFormat formatAt(const QTextDocument &doc, int pos) {
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Writes every token as text, so a whole token stream compares as one string.
struct Recorder : rtf::detail::Listener {
    QStringList out;
    // Negative means no limit: groupEnd counts down only while the value is positive, so -1 never
    // reaches the 0 that finished() tests for.
    int stopAfterGroups = -1;
    void groupStart() override { out << QStringLiteral("{"); }
    void groupEnd() override {
        out << QStringLiteral("}");
        if (stopAfterGroups > 0)
            --stopAfterGroups;
    }
    void controlWord(std::string_view name, bool hasParam, int param) override {
        out << QStringLiteral("\\") + QString::fromLatin1(name.data(), qsizetype(name.size())) +
                   (hasParam ? QString::number(param) : QString());
    }
    void controlSymbol(char c) override { out << QStringLiteral("sym(%1)").arg(QLatin1Char(c)); }
    // Shown as hex digits again, so bytes above 0x7F stay readable and cannot be confused with
    // text tokens.
    void hexBytes(std::string_view b) override {
        out << QStringLiteral("hex(%1)").arg(
            QString::fromLatin1(QByteArray(b.data(), qsizetype(b.size())).toHex()));
    }
    void text(std::string_view b) override {
        out << QStringLiteral("'%1'").arg(QString::fromLatin1(b.data(), qsizetype(b.size())));
    }
    void binary(std::string_view b) override {
        out << QStringLiteral("bin(%1)").arg(QString::fromLatin1(b.data(), qsizetype(b.size())));
    }
    // True only at exactly 0, that is, after the requested number of group ends has been seen.
    bool finished() const override { return stopAfterGroups == 0; }
};

} // namespace

// Qt Test runs each private slot as a test. A slot named like another plus _data fills the table
// for it, and the test then runs once per row with QFETCH picking up the columns by name.
class TestRtf : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. Fixing the code page at 1251 keeps the results independent
    // of the machine's locale, for instance where bytes that are not RTF have to be decoded
    // without any \ansicpg to go by.
    void initTestCase() { codepage::setCurrent(1251); }

    // ---- tokenizer ---------------------------------------------------------------------------
    void tokenize_data() {
        // The expected column uses the notation of Recorder, with the tokens joined by single
        // spaces.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("groups and text") << QByteArray("{a{b}c}") << "{ 'a' { 'b' } 'c' }";
        // The one space after a control word ends it and is swallowed, while the y after -300 ends
        // the number and stays as text. Words are reported in lower case, so \B2 arrives as \b2.
        QTest::newRow("word, parameter, delimiter")
            << QByteArray("\\b\\fs24 x\\li-300y\\B2") << "\\b \\fs24 'x' \\li-300 'y' \\b2";
        // A minus belongs to the parameter only if a digit follows; here the word ends without a
        // parameter and the minus starts the text.
        QTest::newRow("minus without digits is text") << QByteArray("\\li-x") << "\\li '-x'";
        // CR and LF split the text into separate pieces but produce no token of their own.
        QTest::newRow("line ends are not text") << QByteArray("a\r\nb\rc") << "'a' 'b' 'c'";
        // A backslash before a line end is reported as an ordinary \par, so listeners need no case
        // for it.
        QTest::newRow("backslash line end is par") << QByteArray("a\\\nb") << "'a' \\par 'b'";
        QTest::newRow("symbols") << QByteArray("\\~\\*\\\\\\{") << "sym(~) sym(*) sym(\\) sym({)";
        // Neighbouring \'hh escapes arrive in one hexBytes call, with either case of digit
        // accepted. A space after an escape is text, unlike the space after a control word.
        QTest::newRow("hex run in one piece")
            << QByteArray("\\'c0\\'E1\\'ff x") << "hex(c0e1ff) ' x'";
        // The first escape has one good digit, c, and is dropped with it. The second has none, so
        // only the backslash and quote go and zz stays as text in front of A.
        QTest::newRow("broken hex dropped") << QByteArray("\\'c\\'zzA") << "'zzA'";
        QTest::newRow("hex cut at the end") << QByteArray("a\\'4") << "'a'";
        // The three bytes after the delimiter, an opening brace, a closing brace and a backslash,
        // are data and not syntax. Tokenizing resumes at x, which is therefore plain text.
        QTest::newRow("bin takes raw bytes") << QByteArray("\\bin3 {}\\x") << "bin({}\\) 'x'";
        // A count larger than the rest of the input is cut to what is there, 10 to 2 here.
        QTest::newRow("bin past the end") << QByteArray("\\bin10 ab") << "bin(ab)";
        // A negative count acts as zero: the listener still gets a call, with no bytes, and the
        // text after it is kept.
        QTest::newRow("bin negative") << QByteArray("\\bin-4 ab") << "bin() 'ab'";
        // The name has 36 letters. The last four are consumed but not reported, and the parameter
        // after them is still read, so the tokenizer stays in step with the input.
        QTest::newRow("long word cut to 32")
            << QByteArray("\\abcdefghijklmnopqrstuvwxyzabcdefghij1 x")
            << "\\abcdefghijklmnopqrstuvwxyzabcdef1 'x'";
        // Digits beyond the range of int saturate at 2147483647 instead of wrapping round.
        QTest::newRow("huge parameter clamps")
            << QByteArray("\\fs99999999999999999999") << "\\fs2147483647";
        QTest::newRow("trailing backslash") << QByteArray("a\\") << "'a'";
    }
    void tokenize() {
        QFETCH(QByteArray, input);
        QFETCH(QString, tokens);
        Recorder r;
        rtf::detail::tokenize(input, r);
        QCOMPARE(r.out.join(QLatin1Char(' ')), tokens);
    }

    void tokenizerStopsWhenTold() {
        Recorder r;
        // The limit is reached at the first closing brace, so neither b nor the second group may
        // be reported.
        r.stopAfterGroups = 1;
        rtf::detail::tokenize("{a}b{c}", r);
        QCOMPARE(r.out.join(QLatin1Char(' ')), QStringLiteral("{ 'a' }"));
    }

    // ---- reading: text -------------------------------------------------------------------
    void readText_data() {
        // The expected text is what plainText returns, with CR LF for paragraph marks and line
        // breaks alike.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        auto row = [](const char *name, const QByteArray &rtf, const QString &text) {
            QTest::newRow(name) << rtf << text;
        };
        row("empty", "", QString());
        // Input without an RTF signature is taken as text. CR LF, a lone CR and a lone LF each end
        // one paragraph, so all three come out as CR LF.
        row("not rtf is plain text", "line one\r\nline two\rthree\nfour",
            QStringLiteral("line one\r\nline two\r\nthree\r\nfour"));
        row("plain text in the code page", "\xc0\xe1", QStringLiteral("Аб"));
        row("simple", "{\\rtf1 Hello}", QStringLiteral("Hello"));
        row("leading white space", "  \r\n{\\rtf1 Hi}", QStringLiteral("Hi"));
        // Reading ends when the outermost group closes; whatever stands behind it is ignored, even
        // if it looks like RTF.
        row("after the outer group", "{\\rtf1 A}B{\\b C}", QStringLiteral("A"));
        // \par ends a paragraph, so a final one leaves an empty last paragraph and the text ends
        // in CR LF.
        row("paragraphs", "{\\rtf1 A\\par B\\par}", QStringLiteral("A\r\nB\r\n"));
        row("backslash line end is a paragraph", "{\\rtf1 A\\\r\nB}", QStringLiteral("A\r\nB"));
        row("line ends ignored", "{\\rtf1 A\r\nB}", QStringLiteral("AB"));
        // Only the first of the two spaces is the delimiter of \b; the second belongs to the text.
        row("control word delimiter space", "{\\rtf1\\b  A}", QStringLiteral(" A"));
        row("symbols",
            "{\\rtf1 a\\tab b\\line c\\emdash\\endash\\~\\{\\}\\\\\\bullet\\lquote\\rquote"
            "\\ldblquote\\rdblquote\\_}",
            QStringLiteral("a\tb\r\nc\u2014\u2013\u00A0{}\\\u2022\u2018\u2019\u201C\u201D\u2011"));
        row("ansicpg1251 hex", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1\\'b9}",
            QStringLiteral("Аб№"));
        // Plain \ansi without \ansicpg means 1252, whatever the current code page is. Byte 80 is
        // the euro sign there.
        row("ansi without code page is 1252", "{\\rtf1\\ansi \\'e9\\'80}", QStringLiteral("é€"));
        // One byte, E0, read under four fonts. The charset of the font decides: 0 gives the
        // Western letter, 204 the Cyrillic one and 238 the Central European one. Font 9 is not in
        // the table, so the document's code page 1251 applies and the Cyrillic letter comes back.
        row("font charsets",
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 "
            "Arial;}{\\f2\\fcharset238 Arial;}}\\f0\\'e0\\f1\\'e0\\f2\\'e0\\f9\\'e0}",
            QStringLiteral("àаŕа"));
        // In the Symbol font even ordinary letters are remapped: a becomes alpha, B7 a bullet and
        // E5 a sum sign. Wingdings has the same charset 2 but gets no such mapping, so its B7
        // stays a middle dot.
        row("symbol font",
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 C;}{\\f1\\fcharset2 Symbol;}"
            "{\\f2\\fcharset2 Wingdings;}}{\\f1\\'b7 a\\'e5}{\\f2\\'b7}}",
            QStringLiteral("\u2022 \u03B1\u2211\u00B7"));
        // No \f is given, so the font named by \deff supplies the charset. Without that step E0
        // would be read as 1252 and give a Latin letter.
        row("default font charset", "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f1\\fcharset204 X;}}\\'e0}",
            QStringLiteral("а"));
        row("unicode with uc1", "{\\rtf1\\uc1\\u1046?\\u1078?}", QStringLiteral("Жж"));
        // The parameter is a signed 16-bit number, so code units from 0x8000 up are written as
        // negatives: -3 + 65536 = 65533, which is U+FFFD.
        row("unicode negative form", "{\\rtf1\\u-3?\\u-1?}", QStringLiteral("\uFFFD\uFFFF"));
        // Values that fit neither signed nor unsigned 16 bits give no character, but their
        // fallback character is still skipped. Otherwise two question marks would appear between a
        // and b.
        row("unicode out of range", "{\\rtf1 a\\u70000?\\u-40000?b}", QStringLiteral("ab"));
        // -10179 is D83D and -8704 is DE00, the two halves of U+1F600. They must join although a
        // skipped fallback character stands between them.
        row("unicode surrogate pair", "{\\rtf1\\u-10179?\\u-8704?}", QStringLiteral("\U0001F600"));
        row("uc2 skips hex", "{\\rtf1\\uc2\\u1046\\'3f\\'3fX}", QStringLiteral("ЖX"));
        row("uc0 skips nothing", "{\\rtf1\\uc0\\u1046 X}", QStringLiteral("ЖX"));
        row("uc is scoped by group", "{\\rtf1{\\uc3\\u1046abcX}\\u1047?Y}", QStringLiteral("ЖXЗY"));
        // A skip that is still pending when its group closes is dropped. If it carried over, ab
        // would be lost.
        row("skip stops at group end", "{\\rtf1\\uc5{\\u1046}ab}", QStringLiteral("Жab"));
        row("upr takes the unicode part", "{\\rtf1{\\upr{\\'c0NSI}{\\*\\ud{\\u1046?nicode}}}}",
            QStringLiteral("Жnicode"));
        // The star marks a destination that may be ignored, so an unknown one is skipped with its
        // contents. An unknown word without a star, as in the next row, loses only itself.
        row("unknown starred destination", "{\\rtf1{\\*\\unknownthing junk}A}",
            QStringLiteral("A"));
        row("unknown word kept text", "{\\rtf1\\unknownword A}", QStringLiteral("A"));
        row("known skipped destinations",
            "{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H}A{\\footnote F}}",
            QStringLiteral("A"));
        // The list marker is stored ready to show in \listtext or \pntext and is kept as text. The
        // \pn group that describes the same numbering is skipped, so the marker does not appear
        // twice.
        row("listtext literal", "{\\rtf1{\\listtext 1.\\tab}Item\\par}",
            QStringLiteral("1.\tItem\r\n"));
        row("pntext literal, pn skipped",
            "{\\rtf1\\ansi{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}Item}",
            QStringLiteral("\u00B7\tItem"));
        row("shape text and properties skipped",
            "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn wzName}{\\sv Picture1}}{\\shptxt inner}}}b"
            "{\\header{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv x}}}}}}",
            QStringLiteral("ab"));
        row("old pn without star skipped", "{\\rtf1{\\pn\\pnlvlbody{\\pntxta .}}A}",
            QStringLiteral("A"));
        // Cells turn into paragraphs. \row adds no mark after \cell has already ended the
        // paragraph, but ends one itself if the row has no cell marks, as the next row checks.
        row("table flattened",
            "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row\\pard C\\par}",
            QStringLiteral("A\r\nB\r\nC\r\n"));
        row("row without cell marks", "{\\rtf1\\trowd A\\row B}", QStringLiteral("A\r\nB"));
        // A page break in the middle of a line ends the paragraph; right after \par it adds
        // nothing, so no empty line appears between B and C.
        row("page breaks", "{\\rtf1 A\\page B\\par\\page\\pard C\\page}",
            QStringLiteral("A\r\nB\r\nC\r\n"));
        row("hyperlink result text",
            "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"http://x.org/\"}}{\\fldrslt{\\ul "
            "Link}}} after}",
            QStringLiteral("Link after"));
        row("field without result", "{\\rtf1{\\field{\\*\\fldinst PAGE}}x}", QStringLiteral("x"));
        // The three bytes x}y are skipped as data. If the brace among them were taken as syntax,
        // the group would close early and B would be lost.
        row("bin outside a picture", "{\\rtf1 A\\bin3 x}yB}", QStringLiteral("AB"));
        row("bin past the end", "{\\rtf1 A\\bin99999 xy", QStringLiteral("A"));
        // The second header stands inside the same outer group. Its font table replaces the
        // meaning of \f0, so byte E0 is Cyrillic before it and Latin after it.
        row("repeated header mid-body",
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 C;}}\\f0 \\'e0\\par "
            "\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}}{\\colortbl ;}\\f0 \\'e0}",
            QStringLiteral("а\r\nà"));
        // The literal is split because the letter b would otherwise be read as part of the \x01
        // escape. The zero byte is added by count, since a QByteArray built from a C string ends
        // at the first zero.
        row("control characters dropped", QByteArray("{\\rtf1 a\x01") + QByteArray(1, '\0') + "b}",
            QStringLiteral("ab"));
        // Groups still open at the end of the input are closed silently and their text is kept.
        row("unbalanced open", "{\\rtf1 A{\\b B{\\i C", QStringLiteral("ABC"));
        row("unbalanced close", "{\\rtf1 A}}}}B", QStringLiteral("A"));
        row("cut inside hex", "{\\rtf1 A\\'", QStringLiteral("A"));
        row("long parameter", "{\\rtf1\\fs99999999999999999999 A}", QStringLiteral("A"));
    }
    void readText() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        const auto doc = docOf(rtf);
        QCOMPARE(rtf::plainText(*doc), text);
    }

    void readFromString() {
        // An RTF in a string holds code-page bytes as characters; others become \u escapes.
        const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 "
                                           "C;}}\\f0 Жж \u2713}");
        QCOMPARE(rtf::plainText(*docOf(rtf)), QStringLiteral("Жж \u2713"));
        // A string that is not RTF is not squeezed through a code page, so characters outside 1251
        // survive as they are.
        QCOMPARE(rtf::plainText(*docOf(QStringLiteral("plain \u2713\r\nx"))),
                 QStringLiteral("plain \u2713\r\nx"));
        QCOMPARE(rtf::plainTextOf(QStringLiteral("{\\rtf1 a\\par b}")), QStringLiteral("a\r\nb"));
    }

    // ---- reading: formats ------------------------------------------------------------------
    void readCharFormats() {
        // The probes below find a run by its letter, so each probed letter must occur only once in
        // the visible text. The groups restore the font 0, 12-point base after each run, which
        // keeps the formats from leaking into one another.
        const auto doc = docOf(rtfOf(QStringLiteral(
            "\\f0\\fs24 n{\\b b}{\\i i}{\\ul u}{\\uldb d}{\\ulwave w}{\\ul\\ulnone x}{\\strike s}"
            "{\\f1\\fs40 a}{\\cf1 r}{\\highlight2 h}{\\cb1 c}{\\chcbpat2 p}{\\super 2}{\\sub 3}"
            "{\\b\\plain q}{\\b0 z}")));
        const QTextDocument &d = *doc;
        auto at = [&](const char *ch) { return formatAt(d, firstPos(d, QString::fromLatin1(ch))); };
        QCOMPARE(at("n").fontFamilies().toStringList(), QStringList{QStringLiteral("Calibri")});
        // \fs counts half points, so 24 gives 12 points, and the 40 used for the Arial run gives
        // 20.
        QCOMPARE(at("n").fontPointSize(), 12.0);
        QCOMPARE(at("n").fontWeight(), int(QFont::Normal));
        QCOMPARE(at("b").fontWeight(), int(QFont::Bold));
        QVERIFY(at("i").fontItalic());
        QCOMPARE(at("u").underlineStyle(), QTextCharFormat::SingleUnderline);
        QCOMPARE(at("d").underlineStyle(), QTextCharFormat::SingleUnderline);
        QCOMPARE(at("w").underlineStyle(), QTextCharFormat::WaveUnderline);
        QCOMPARE(at("x").underlineStyle(), QTextCharFormat::NoUnderline);
        QVERIFY(at("s").fontStrikeOut());
        QCOMPARE(at("a").fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
        QCOMPARE(at("a").fontPointSize(), 20.0);
        QCOMPARE(at("r").foreground().color(), QColor(255, 0, 0));
        // A run without \cf carries no foreground property at all. That is how automatic colour is
        // told apart from explicit black.
        QVERIFY(!at("n").hasProperty(QTextFormat::ForegroundBrush));
        // \highlight, \cb and \chcbpat all end up in the one background brush, each taking its
        // colour by index from the colour table.
        QCOMPARE(at("h").background().color(), QColor(0, 0, 255));
        QCOMPARE(at("c").background().color(), QColor(255, 0, 0));
        QCOMPARE(at("p").background().color(), QColor(0, 0, 255));
        QCOMPARE(at("2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QCOMPARE(at("3").verticalAlignment(), QTextCharFormat::AlignSubScript);
        // \plain drops the bold set just before it inside the same group.
        QCOMPARE(at("q").fontWeight(), int(QFont::Normal));
        QCOMPARE(at("z").fontWeight(), int(QFont::Normal));
    }

    void readParagraphFormats() {
        const auto doc = docOf(rtfOf(QStringLiteral(
            "\\pard\\qc c\\par\\pard\\qr r\\par\\pard\\qj j\\par\\pard\\li300\\ri150\\fi-150"
            "\\sb45\\sa200\\sl276\\slmult1 m\\par\\pard\\sl-300\\slmult0 e\\par\\pard l")));
        // Five \par marks make six blocks, the last being the text after the final mark. Each
        // paragraph format is looked up by its place in this list.
        QList<QTextBlockFormat> f;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            f << b.blockFormat();
        QCOMPARE(f.size(), 6);
        // The mask removes the vertical alignment bits, which are not under test here.
        QCOMPARE(f[0].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(f[1].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(f[2].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
        // Twips are divided by 15, that is 1440 to the inch against 96 pixels: 300 gives 20, -150
        // gives -10 and 45 gives 3. The result is not rounded, as the space after of 200 / 15
        // shows.
        QCOMPARE(f[3].leftMargin(), 20.0);
        QCOMPARE(f[3].rightMargin(), 10.0);
        QCOMPARE(f[3].textIndent(), -10.0);
        QCOMPARE(f[3].topMargin(), 3.0);
        QCOMPARE(f[3].bottomMargin(), 200 / 15.0);
        QCOMPARE(f[3].lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        // With \slmult1 the value is in 240ths of a line: 276 / 240 = 1.15, or 115 percent.
        QCOMPARE(f[3].lineHeight(), 115.0);
        QCOMPARE(f[4].lineHeightType(), int(QTextBlockFormat::FixedHeight));
        // A negative \sl without \slmult is an exact height, so the sign picks the type and 300 /
        // 15 = 20 pixels is the value.
        QCOMPARE(f[4].lineHeight(), 20.0);
        // \pard must have cleared the alignment, indents and spacing of the paragraphs before it.
        QCOMPARE(f[5].alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    void readHyperlink() {
        // The first instruction sits in a group of its own and its quoted address contains a
        // space. The second stands directly in \fldinst and uses the \l switch, whose target
        // becomes a fragment, #top.
        const auto doc = docOf(QByteArray(
            "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"http://x.org/a b\"}}{\\fldrslt{\\ul Link}}}"
            " {\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt T}} plain}"));
        const QTextCharFormat link = formatAt(*doc, 0);
        QVERIFY(link.isAnchor());
        QCOMPARE(link.anchorHref(), QStringLiteral("http://x.org/a b"));
        QCOMPARE(formatAt(*doc, firstPos(*doc, QStringLiteral("T"))).anchorHref(),
                 QStringLiteral("#top"));
        // The anchor format has to end with the field and must not run on into the text behind it.
        QVERIFY(!formatAt(*doc, firstPos(*doc, QStringLiteral("plain"))).isAnchor());
    }

    void repeatedHeaderRedefinesTables() {
        // The page builder joins complete documents; the second header's tables rule after it.
        const QString first = rtfOf(QStringLiteral("\\f1\\cf1 A\\par"));
        const QString second = QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f1\\fnil\\fcharset204 Tahoma;}}{\\colortbl "
            ";\\red0\\green128\\blue0;}\\f1\\cf1 B\\par}");
        // Dropping the closing brace of the first document and the opening brace of the second
        // leaves one outer group with a complete header in its middle.
        const QString joined = first.chopped(1) + second.mid(1);
        const auto doc = docOf(joined);
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("A\r\nB\r\n"));
        // A stands at 0, its paragraph mark at 1 and B at 2. Both runs use \f1 and \cf1, so any
        // difference between them comes from the tables.
        const QTextCharFormat a = formatAt(*doc, 0), b = formatAt(*doc, 2);
        QCOMPARE(a.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
        QCOMPARE(a.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(b.fontFamilies().toStringList().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(b.foreground().color(), QColor(0, 128, 0));
    }

    // ---- writing ---------------------------------------------------------------------------
    void writeHeader() {
        QTextDocument doc;
        // The inserted text has no font of its own, so the document's default font has to become
        // font 0 in the written table.
        doc.setDefaultFont(QFont(QStringLiteral("Calibri"), 11));
        QTextCursor(&doc).insertText(QStringLiteral("Привет"));
        const QByteArray out = rtf::write(doc);
        QVERIFY(out.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil"
                               "\\fcharset204 Calibri;}}"));
        // No colours are used, but the table still holds the empty entry for index 0, the
        // automatic colour.
        QVERIFY(out.contains("{\\colortbl ;}"));
        QVERIFY(out.contains("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"));
        QVERIFY(out.endsWith('}'));
        // The output is pure 7-bit ASCII, anything else being escaped. That is why the string form
        // can be compared through fromLatin1 without loss.
        for (const char c : out)
            QVERIFY(uchar(c) < 0x80);
        QCOMPARE(rtf::writeString(doc), QString::fromLatin1(out));
    }

    void writeEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("braces and backslash")
            << QStringLiteral("{a}\\") << QByteArray("\\{a\\}\\\\");
        QTest::newRow("outside the code page")
            << QStringLiteral("\u2713\u00E9") << QByteArray("\\u10003?\\u233?");
        // 0xFB01 is 64257, above the signed 16-bit range, and is written as 64257 - 65536 = -1279.
        QTest::newRow("high half negative") << QStringLiteral("\uFB01") << QByteArray("\\u-1279?");
        QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
        // Without the space the digit would be read as the parameter of the control word before
        // it.
        QTest::newRow("digit after a word") << QStringLiteral("1") << QByteArray(" 1");
    }
    void writeEscapes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QTextDocument doc;
        QTextCursor(&doc).insertText(text);
        const QByteArray out = rtf::write(doc);
        QVERIFY2(out.contains(expected), out.constData());
        // The escapes are also read back, since a plausible looking escape that the reader takes
        // differently would still lose text.
        QCOMPARE(rtf::plainText(*docOf(out)), text);
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("rtf");
        // The rows hold source RTF, but the test compares the documents read from it and not the
        // strings, so the writer is free to choose its own spelling.
        QTest::newRow("formats") << rtfOf(
            QStringLiteral("\\f0\\fs24 n{\\b b}{\\i i}{\\ul u}{\\uldb d}{\\uld o}{\\ulwave "
                           "w}{\\strike s}{\\f1\\fs40 "
                           "a}{\\cf1 r}{\\highlight2 h}{\\super 2}{\\sub 3}{\\b\\i\\ul\\cf2 all}"));
        QTest::newRow("paragraphs") << rtfOf(QStringLiteral(
            "\\pard\\qc c\\par\\pard\\qr r\\par\\pard\\qj\\li300\\ri150\\fi-150\\sb45\\sa200\\sl276"
            "\\slmult1 m\\par\\pard\\sl-300\\slmult0 e\\par\\pard\\sl300\\slmult0 x\\par\\fs20\\par"
            "\\pard l"));
        QTest::newRow("cyrillic and unicode") << rtfOf(QStringLiteral(
            "\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 \\u10003? \\u-10179?\\u-8704? \\'b9"));
        // An empty paragraph has no characters to carry a font size, so the size must be kept with
        // the paragraph itself. The three empty ones have 8, 16 and 10 points, so a size that
        // slips to a neighbour is noticed.
        QTest::newRow("empty paragraphs keep their size")
            << rtfOf(QStringLiteral("\\fs24 a\\par\\fs16\\par\\fs32\\par\\fs20 "));
        QTest::newRow("hyperlink") << rtfOf(QStringLiteral(
            "x {\\field{\\*\\fldinst{HYPERLINK \"http://a.b/c?d=1\"}}{\\fldrslt{\\cf2\\ul "
            "link}}} y"));
        QTest::newRow("symbols") << rtfOf(QStringLiteral("a\\tab b\\line c\\{\\}\\\\\\~d"));
        // Starts from kHead instead of rtfOf because the second half brings its own closing brace.
        QTest::newRow("repeated header") << kHead + QStringLiteral("\\f1 A\\par ") +
                                                QStringLiteral("\\rtf1\\ansi{\\fonttbl{\\f1\\fnil "
                                                               "Tahoma;}}\\f1 B\\par}");
    }
    void roundTrip() {
        QFETCH(QString, rtf);
        const auto first = docOf(rtf);
        const QByteArray written = rtf::write(*first);
        const auto second = docOf(written);
        QCOMPARE(rtf::plainText(*second), rtf::plainText(*first));
        // Equal text would not reveal a lost format, so the runs of both documents are compared as
        // well.
        QCOMPARE(runs(*second), runs(*first));
        // Writing is stable: the second writing equals the first.
        QCOMPARE(rtf::write(*second), written);
    }

    // Font names outside the code page go out as \\uN? and come back whole.
    void fontNameOutsideTheCodePage() {
        QTextDocument doc;
        QTextCharFormat f;
        // The name mixes Latin, Chinese and Greek. The first Chinese character is 0x5B8B = 23435,
        // below 32768, so it is written as a positive number.
        f.setFontFamilies(QStringList{QStringLiteral("Schrift \u5B8B\u4F53 Ω")});
        QTextCursor(&doc).insertText(QStringLiteral("x"), f);
        const QByteArray written = rtf::write(doc);
        QVERIFY2(written.contains("\\u23435?"), written.constData());
        QCOMPARE(formatAt(*docOf(written), 0).fontFamilies().toStringList().value(0),
                 QStringLiteral("Schrift \u5B8B\u4F53 Ω"));
        // Read as others write it: between escaped bytes of the code page.
        const auto other =
            docOf(QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 "
                             "\\'c0\\u937?\\'c1;}}\\f0 x}"));
        // The fallback question mark must be skipped inside the font table too, and the bytes
        // around the escape are decoded by the font's charset 204.
        QCOMPARE(formatAt(*other, 0).fontFamilies().toStringList().value(0), QStringLiteral("АΩБ"));
    }

    // Bold fills positions 0 to 3, tail 5 to 8, the paragraph mark is at 9 and next starts at 10.
    // The end of a range is exclusive.
    void writeRange() {
        const auto doc = docOf(rtfOf(QStringLiteral("\\pard\\qc {\\b Bold} tail\\par\\pard next")));
        QTextCursor c(doc.get());
        c.setPosition(2);
        c.setPosition(7, QTextCursor::KeepAnchor); // "ld ta"
        const auto part = docOf(rtf::write(c));
        QCOMPARE(rtf::plainText(*part), QStringLiteral("ld ta"));
        QCOMPARE(formatAt(*part, 0).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(*part, 3).fontWeight(), int(QFont::Normal));
        // The range takes in no paragraph mark, yet the alignment of its paragraph is written with
        // it.
        QCOMPARE(part->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        // A range over a paragraph mark carries it.
        QTextDocument into;
        rtf::replaceRtf(into, 0, 0, rtf::writeString(*doc, 5, 10));
        QCOMPARE(rtf::plainText(into), QStringLiteral("tail\r\n"));
        // An empty range still gives a readable document with no text. In the next check an end of
        // -1 stands for the end of the text.
        QCOMPARE(rtf::plainText(*docOf(rtf::write(*doc, 3, 3))), QString());
        QCOMPARE(rtf::plainText(*docOf(rtf::write(*doc, 12, -1))), QStringLiteral("xt"));
    }

    // A range written and put into another text gives that range: paragraph marks at its end
    // included, although the fragment's own last mark is dropped.
    void rangeInsertsAsItself_data() {
        // Positions in the text used: ab at 0 and 1, mark at 2, cd at 3 and 4, mark at 5, the mark
        // of the empty line at 6, ef at 7 and 8.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::newRow("line with its mark") << 0 << 3 << "ab\r\n";
        QTest::newRow("across a mark") << 1 << 4 << "b\r\nc";
        QTest::newRow("two lines") << 0 << 6 << "ab\r\ncd\r\n";
        QTest::newRow("a mark alone") << 2 << 3 << "\r\n";
        QTest::newRow("empty line") << 6 << 7 << "\r\n";
        QTest::newRow("last line") << 7 << 9 << "ef";
        QTest::newRow("whole text") << 0 << -1 << "ab\r\ncd\r\n\r\nef";
    }
    void rangeInsertsAsItself() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        const auto doc = docOf(rtfOf(QStringLiteral("ab\\par cd\\par\\par ef")));
        QCOMPARE(rtf::plainText(*doc, from, to), text);
        // The range goes in between X and its paragraph mark. That mark must survive, so the
        // expected text has a CR LF after the inserted part even if the range already ends in one.
        const auto target = docOf(rtfOf(QStringLiteral("X\\par Y")));
        rtf::replaceRtf(*target, 1, 1, rtf::writeString(*doc, from, to));
        QCOMPARE(rtf::plainText(*target), QStringLiteral("X") + text + QStringLiteral("\r\nY"));
    }

    void plainTextToRtf() {
        const QString out =
            rtf::plainTextToRtf(QStringLiteral("Ответ {1}\r\nвторая"), QStringLiteral("Arial"), 14);
        // The braces in the text have to be escaped, or {1} would be read as a group and lose its
        // braces.
        QVERIFY(rtf::isRtf(out));
        const auto doc = docOf(out);
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("Ответ {1}\r\nвторая"));
        // The first line takes positions 0 to 8 and its mark 9, so 11 lies in the second
        // paragraph. The font and size must hold beyond the first one.
        for (int pos : {0, 11}) {
            QCOMPARE(formatAt(*doc, pos).fontFamilies().toStringList().value(0),
                     QStringLiteral("Arial"));
            QCOMPARE(formatAt(*doc, pos).fontPointSize(), 14.0);
        }
    }

    // ---- pictures --------------------------------------------------------------------------
    // \binN: the picture's bytes stand raw in the RTF, so the RTF is built and read as bytes (a
    // QString would re-encode them).
    void pictureAsBinary() {
        const QByteArray png = pngBytes(20, 10, qRgb(200, 10, 10));
        QByteArray bytes = rtfOf(QStringLiteral("{\\pict\\pngblip\\bin0 ")).toLatin1();
        // The \bin word only marks the place: everything from it on is cut away and replaced by
        // the real length, the raw bytes and the two braces that close the picture and the
        // document.
        bytes.truncate(bytes.indexOf("\\bin"));
        bytes += "\\bin" + QByteArray::number(png.size()) + ' ' + png + "}}";
        const auto doc = docOf(bytes);
        const auto pics = pictures(*doc);
        QCOMPARE(pics.size(), 1);
        // The source bytes are kept beside the decoded image, so they can be written back without
        // encoding the picture anew.
        QCOMPARE(pics[0].property(rtf::detail::PropPicData).toByteArray(), png);
        const auto again = docOf(rtf::write(*doc));
        QCOMPARE(pictures(*again)[0].property(rtf::detail::PropPicData).toByteArray(), png);
    }

    void pictureRoundTrip_data() {
        // Width and height are the expected display size in pixels. The decoded column is false
        // where the picture format cannot be drawn and a placeholder image takes its place.
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("decoded");
        const QByteArray png = pngBytes(20, 10, qRgb(200, 10, 10));
        QByteArray jpeg;
        {
            QImage image(16, 8, QImage::Format_RGB32);
            image.fill(qRgb(200, 10, 10));
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG");
        }
        // Without a goal size, \picw and \pich of a bitmap are used directly as pixels.
        QTest::newRow("jpeg")
            << rtfOf(QStringLiteral("{\\pict\\jpegblip\\picw16\\pich8 %1}").arg(hex(jpeg))) << 16
            << 8 << true;
        // The goal size is in twips and wins over the pixel size: 600 / 15 = 40 and 300 / 15 = 20.
        QTest::newRow("png with goal") << rtfOf(QStringLiteral("a{\\pict\\pngblip\\picw20\\pich10"
                                                               "\\picwgoal600\\pichgoal300 %1}b")
                                                    .arg(hex(png)))
                                       << 40 << 20 << true;
        // The scale is in percent and applies to each direction by itself: 20 at 50 percent is 10,
        // and 10 at 200 percent is 20.
        QTest::newRow("png scaled") << rtfOf(QStringLiteral("{\\pict\\pngblip\\picw20\\pich10"
                                                            "\\picscalex50\\picscaley200 %1}")
                                                 .arg(hex(png)))
                                    << 10 << 20 << true;
        QByteArray wmf("\x01\x00\x09\x00\x00\x03\x22\x00\x00\x00", 10);
        // A metafile is not drawn, but its size is still known from the goal: 1500 / 15 = 100 and
        // 750 / 15 = 50.
        QTest::newRow("wmf placeholder")
            << rtfOf(QStringLiteral("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1500"
                                    "\\pichgoal750 %1}")
                         .arg(hex(wmf)))
            << 100 << 50 << false;
        // Without a goal size the extents of a metafile count as hundredths of a millimetre: 2540
        // is 25.4 mm, one inch, or 96 pixels.
        QTest::newRow("emf placeholder from extents")
            << rtfOf(QStringLiteral("{\\pict\\emfblip\\picw2540\\pich2540 0102030405}")) << 96 << 96
            << false;
        // Both groups hold the same picture for newer and older readers. Taking both would give
        // two pictures and fail the count.
        QTest::newRow("shppict pair gives one picture")
            << rtfOf(QStringLiteral("{\\*\\shppict{\\pict\\pngblip\\picw20\\pich10 %1}}"
                                    "{\\nonshppict{\\pict\\wmetafile8\\picw10\\pich10 0102}}")
                         .arg(hex(png)))
            << 20 << 10 << true;
        // Of the four groups with picture data or values in this shape only the pib property
        // counts. The fill picture and the fallback in \shprslt must not add a second one.
        QTest::newRow("picture of a shape")
            << rtfOf(QStringLiteral("{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 75}}"
                                    "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw20\\pich10 %1}}}"
                                    "{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip 00}}}}"
                                    "{\\shprslt{\\pict\\wmetafile8 0102}}}")
                         .arg(hex(png)))
            << 20 << 10 << true;
        // With no picture among the shape's properties, the one in \shprslt is used instead of
        // being skipped.
        QTest::newRow("shape without picture falls back to its result")
            << rtfOf(QStringLiteral("{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}}"
                                    "{\\shprslt{\\pict\\pngblip\\picw20\\pich10 %1}}}")
                         .arg(hex(png)))
            << 20 << 10 << true;
        // The digits of the \blipuid group must not leak into the data. The break falls after
        // seven whole bytes, and the data has to continue across it.
        QTest::newRow("hex with line breaks and junk")
            << rtfOf(QStringLiteral("{\\pict\\pngblip\\picw20\\pich10\\bliptag5{\\*\\blipuid 00ff}"
                                    "\r\n%1\r\n%2}")
                         .arg(hex(png.left(7)), hex(png.mid(7))))
            << 20 << 10 << true;
    }
    void pictureRoundTrip() {
        QFETCH(QString, rtf);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, decoded);
        const auto doc = docOf(rtf);
        const auto pics = pictures(*doc);
        QCOMPARE(pics.size(), 1);
        // Sizes are stored as floating-point values, so they are rounded before the comparison
        // with whole pixels.
        QCOMPARE(qRound(pics[0].width()), width);
        QCOMPARE(qRound(pics[0].height()), height);
        // The image itself is a resource of the document, looked up by the name in the character
        // format. A placeholder is registered in the same way, so this must not be null for any
        // row.
        const QImage image =
            doc->resource(QTextDocument::ImageResource, QUrl(pics[0].name())).value<QImage>();
        QVERIFY(!image.isNull());
        // A decoded picture shows its own colour; a placeholder is light grey.
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        // The sources are filled with red 200. The tolerance covers JPEG losses, and comparing
        // with the flag also demands that a placeholder does not look red.
        QCOMPARE(qAbs(qRed(centre) - 200) < 20 && qGreen(centre) < 40, decoded);
        const QByteArray data = pics[0].property(rtf::detail::PropPicData).toByteArray();
        QVERIFY(!data.isEmpty());
        // read -> write -> read keeps the bytes and the picture words.
        const auto again = docOf(rtf::write(*doc));
        const auto pics2 = pictures(*again);
        QCOMPARE(pics2.size(), 1);
        QCOMPARE(pics2[0].property(rtf::detail::PropPicData).toByteArray(), data);
        // The picture words are kept as a string next to the data, so size and type come back
        // unchanged even for a format that was not decoded.
        QCOMPARE(pics2[0].property(rtf::detail::PropPicHeader).toString(),
                 pics[0].property(rtf::detail::PropPicHeader).toString());
        QCOMPARE(pics2[0].width(), pics[0].width());
        QCOMPARE(rtf::plainText(*again), rtf::plainText(*doc));
    }

    // A picture without bytes stays one: writing must not make a picture of its placeholder.
    void emptyPictureStaysEmpty() {
        const auto doc = docOf(rtfOf(QStringLiteral("a{\\pict\\wmetafile8\\picw100\\pich50}b")));
        // A picture occupies one position, shown in the text as U+FFFC.
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("a\uFFFCb"));
        const QByteArray written = rtf::write(*doc);
        // The picture words are followed directly by the closing brace after a line break, with no
        // data digits in between.
        QVERIFY2(written.contains("{\\pict\\wmetafile8\\picw100\\pich50\r\n}"),
                 written.constData());
        QVERIFY(!written.contains("\\pngblip"));
        const auto again = docOf(written);
        QCOMPARE(rtf::plainText(*again), QStringLiteral("a\uFFFCb"));
        QVERIFY(
            pictures(*again).value(0).property(rtf::detail::PropPicData).toByteArray().isEmpty());
    }

    void bitmapPictures() {
        // A 2x2 24-bit DIB (bottom-up) and the same as a device-dependent bitmap (top-down).
        QByteArray dib(40, '\0');
        // Stores a 32-bit number with its lowest byte first, the order a bitmap header uses.
        auto put32 = [&](int at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                dib[at + i] = char(v >> (8 * i));
        };
        // Header size at offset 0, width at 4 and height at 8. The positive height is what makes
        // the rows run bottom-up. The fields at 12 and 14 are 16 bits wide, so setting their low
        // byte is enough for 1 plane and 24 bits.
        put32(0, 40);
        put32(4, 2);
        put32(8, 2);
        dib[12] = 1;
        dib[14] = 24;
        // Pixels are stored blue, green, red. Two of them take 6 bytes, so 2 zero bytes pad each
        // row to a multiple of 4.
        const QByteArray rows = QByteArray::fromHex("0000ff00ff000000"
                                                    "ff000000ff000000");
        dib += rows; // bottom row red, green; top row blue, red
        const auto doc =
            docOf(rtfOf(QStringLiteral("{\\pict\\dibitmap0\\picw2\\pich2 %1}").arg(hex(dib))));
        QImage image =
            doc->resource(QTextDocument::ImageResource, QUrl(pictures(*doc).value(0).name()))
                .value<QImage>();
        QCOMPARE(image.size(), QSize(2, 2));
        // The first stored row has to appear at the bottom, at y = 1. The mask removes the alpha
        // byte, which the comparison leaves open.
        QCOMPARE(image.pixel(0, 1) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(image.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);

        // Here the first stored row is the top one: red and blue, then two green pixels below. No
        // header describes the data, so size, depth and the row length of 8 bytes come from the
        // control words.
        const QByteArray ddb = QByteArray::fromHex("0000ffff0000"
                                                   "0000"
                                                   "00ff0000ff00"
                                                   "0000");
        const auto doc2 =
            docOf(rtfOf(QStringLiteral("{\\pict\\wbitmap0\\picw2\\pich2"
                                       "\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes8 %1}")
                            .arg(hex(ddb))));
        image = doc2->resource(QTextDocument::ImageResource, QUrl(pictures(*doc2).value(0).name()))
                    .value<QImage>();
        QCOMPARE(image.size(), QSize(2, 2));
        QCOMPARE(image.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
        QCOMPARE(image.pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
        QCOMPARE(image.pixel(0, 1) & 0xFFFFFF, 0x00FF00u);
    }

    void insertedPictureIsWritten() {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("x"));
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(qRgb(0, 0, 255));
        // This picture never came from RTF, so there are no source words or bytes to repeat and
        // the writer has to work from what insertPicture stored.
        rtf::insertPicture(c, image);
        const auto again = docOf(rtf::write(doc));
        QCOMPARE(rtf::plainText(*again), QStringLiteral("x\uFFFC"));
        const auto pics = pictures(*again);
        QCOMPARE(pics.size(), 1);
        QCOMPARE(pics[0].width(), 8.0);
        const QImage back =
            again->resource(QTextDocument::ImageResource, QUrl(pics[0].name())).value<QImage>();
        // The colour is compared exactly, so the stored form must not be lossy for this image.
        QCOMPARE(back.pixel(3, 3) & 0xFFFFFF, 0x0000FFu);
    }

    // ---- plain text and find ---------------------------------------------------------------
    void plainTextPositions() {
        // Positions in the text: a and b at 0 and 1, mark at 2, picture at 3, c at 4, line break
        // at 5, d at 6, mark at 7.
        const QByteArray png = pngBytes(2, 2, qRgb(0, 0, 0));
        const auto doc = docOf(
            rtfOf(QStringLiteral("ab\\par {\\pict\\pngblip %1}c\\line d\\par").arg(hex(png))));
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("ab\r\n\uFFFCc\r\nd\r\n"));
        // storyText uses one character per position, CR for a paragraph mark and VT for a line
        // break, so its indexes are document positions. plainText gives two characters for each of
        // these and cannot be indexed that way.
        QCOMPARE(rtf::storyText(*doc), QStringLiteral("ab\r\uFFFCc\vd\r"));
        // characterCount also includes the closing separator of the last block, which is not part
        // of the text.
        QCOMPARE(rtf::storyText(*doc).size(), doc->characterCount() - 1);
        QCOMPARE(rtf::plainText(*doc, 1, 4), QStringLiteral("b\r\n\uFFFC"));
        QCOMPARE(rtf::find(*doc, QStringLiteral("c")), 4);
    }

    void find_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("expected");
        // Reads as x ?01? y ?01? with the tokens at 2 and 9. The first one changes from bold to
        // normal in its middle, so a search run by run would miss it.
        const QString split = QStringLiteral("x {\\b ?0}1? y ?01?");
        QTest::newRow("token split across runs") << split << "?01?" << 0 << -1 << true << 2;
        QTest::newRow("from after the first") << split << "?01?" << 3 << -1 << true << 9;
        // The end is exclusive and the whole match must lie before it. The second token covers 9
        // to 12, so 12 is too small and 13 is just enough.
        QTest::newRow("to cuts it off") << split << "?01?" << 3 << 12 << true << -1;
        QTest::newRow("to exactly at the end") << split << "?01?" << 3 << 13 << true << 9;
        QTest::newRow("not found") << split << "?02?" << 0 << -1 << true << -1;
        // An empty search text is a miss, not a match at the start position.
        QTest::newRow("empty") << split << "" << 0 << -1 << true << -1;
        QTest::newRow("case ignored") << "Ab{\\i CD}"
                                      << "bc" << 0 << -1 << false << 1;
        QTest::newRow("case matched") << "Ab{\\i CD}"
                                      << "bc" << 0 << -1 << true << -1;
        QTest::newRow("cyrillic case") << "\\'c0\\'c1"
                                       << "аб" << 0 << -1 << false << 0;
        // A CR LF in the search text matches the single position of a paragraph mark, so the
        // result is 1 and the match is three positions long. A lone LF and a line break in the
        // document are treated alike in the next rows.
        QTest::newRow("across a paragraph") << "ab\\par cd"
                                            << "b\r\nc" << 0 << -1 << true << 1;
        QTest::newRow("lone lf is a paragraph") << "ab\\par cd"
                                                << "b\nc" << 0 << -1 << true << 1;
        QTest::newRow("across a line break") << "ab\\line cd"
                                             << "b\r\nc" << 0 << -1 << true << 1;
        QTest::newRow("from past the end") << "ab"
                                           << "a" << 50 << -1 << true << -1;
    }
    void find() {
        QFETCH(QString, body);
        QFETCH(QString, what);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, matchCase);
        QFETCH(int, expected);
        const auto doc = docOf(rtfOf(body));
        QCOMPARE(rtf::find(*doc, what, from, to,
                           matchCase ? rtf::FindOption::MatchCase : rtf::FindOption::None),
                 expected);
    }

    // ---- replace ---------------------------------------------------------------------------
    void replaceText() {
        const auto doc = docOf(rtfOf(QStringLiteral("Name: {\\b\\ul ?0}1? end")));
        const int at = rtf::find(*doc, QStringLiteral("?01?"));
        const int end = rtf::replaceText(*doc, at, at + 4, QStringLiteral("Иванов"));
        // The return value is the position behind the inserted text. The four characters of the
        // token become six, so the caller goes on from there and not from the old end.
        QCOMPARE(end, at + 6);
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("Name: Иванов end"));
        // The token is bold only in its first half. The format of its first character is used for
        // the whole new text, checked here at the last letter.
        const QTextCharFormat f = formatAt(*doc, at + 5);
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        QCOMPARE(f.underlineStyle(), QTextCharFormat::SingleUnderline);
        // The formatting must stop at the end of the new text.
        QCOMPARE(formatAt(*doc, end).fontWeight(), int(QFont::Normal));

        // Several lines give paragraphs; an empty text removes the range.
        rtf::replaceText(*doc, 0, 4, QStringLiteral("a\r\nb\nc"));
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("a\r\nb\r\nc: Иванов end"));
        // The first five positions are a, mark, b, mark, c, so the two paragraph marks go as well
        // and one line remains.
        rtf::replaceText(*doc, 0, 5, QString());
        QCOMPARE(rtf::plainText(*doc), QStringLiteral(": Иванов end"));
    }

    void replaceTextAfterPicture() {
        // A picture's format must not turn the inserted text into pictures.
        const auto doc = docOf(rtfOf(
            QStringLiteral("{\\b {\\pict\\pngblip %1}}x").arg(hex(pngBytes(2, 2, qRgb(0, 0, 0))))));
        // Only the picture part of the format is dropped: bold stays, and the three letters must
        // not turn into three pictures.
        rtf::replaceText(*doc, 0, 1, QStringLiteral("pic"));
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("picx"));
        QVERIFY(pictures(*doc).isEmpty());
        QCOMPARE(formatAt(*doc, 0).fontWeight(), int(QFont::Bold));
    }

    void replaceRtf_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // The token is alone between two marks, which shows whether a value adds or swallows a
        // paragraph.
        const QString line = QStringLiteral("A\\par ?02?\\par B");
        // The fragment's last mark is dropped because the token's own line already has one.
        QTest::newRow("token alone on a line gains no paragraph")
            << line << rtfOf(QStringLiteral("X\\par")) << QStringLiteral("A\r\nX\r\nB");
        QTest::newRow("fragment without a final mark")
            << line << rtfOf(QStringLiteral("X")) << QStringLiteral("A\r\nX\r\nB");
        // Only one final mark is dropped. The second \par at the end is a real empty line and
        // stays.
        QTest::newRow("several paragraphs") << line << rtfOf(QStringLiteral("X\\par Y\\par\\par"))
                                            << QStringLiteral("A\r\nX\r\nY\r\n\r\nB");
        // The text before the token joins the first paragraph of the value and the text after it
        // joins the last.
        QTest::newRow("inside a line")
            << QStringLiteral("a?02?b") << rtfOf(QStringLiteral("X\\par Y\\par"))
            << QStringLiteral("aX\r\nYb");
        // The characters of the token go but its line remains, here as an empty one. An RTF
        // document without text behaves the same way.
        QTest::newRow("empty value removes the token")
            << line << QString() << QStringLiteral("A\r\n\r\nB");
        QTest::newRow("plain value")
            << line << QStringLiteral("p\r\nq") << QStringLiteral("A\r\np\r\nq\r\nB");
        QTest::newRow("empty rtf document")
            << line << rtfOf(QString()) << QStringLiteral("A\r\n\r\nB");
    }
    void replaceRtf() {
        QFETCH(QString, body);
        QFETCH(QString, value);
        QFETCH(QString, text);
        const auto doc = docOf(rtfOf(body));
        const int at = rtf::find(*doc, QStringLiteral("?02?"));
        QVERIFY(at >= 0);
        rtf::replaceRtf(*doc, at, at + 4, value);
        QCOMPARE(rtf::plainText(*doc), text);
    }

    void replaceRtfKeepsFragmentFormats() {
        const auto doc =
            docOf(rtfOf(QStringLiteral("\\pard\\qc\\f0\\fs24 [{\\b ?01?}]\\par\\pard end")));
        // \f0 and \cf1 mean Tahoma and green here, but Calibri and red in the target. Formats
        // therefore have to be carried over as resolved values, not as table indexes.
        const QString value = QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}}{\\colortbl "
            ";\\red0\\green128\\blue0;}\\pard\\qr\\f0\\fs32\\cf1 \\'c7\\par\\pard\\qj Z\\par}");
        const int at = rtf::find(*doc, QStringLiteral("?01?"));
        const int end = rtf::replaceRtf(*doc, at, at + 4, value);
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("[З\r\nZ]\r\nend"));
        // The inserted text is a letter, a paragraph mark and a letter, three positions in all.
        QCOMPARE(end, at + 3);
        const QTextCharFormat z = formatAt(*doc, at);
        QCOMPARE(z.fontFamilies().toStringList().value(0), QStringLiteral("Tahoma"));
        QCOMPARE(z.fontPointSize(), 16.0);
        QCOMPARE(z.foreground().color(), QColor(0, 128, 0));
        QCOMPARE(z.fontWeight(), int(QFont::Normal)); // its own format, not the token's
        // The first paragraph takes the fragment's mark; the rest stays in the template's.
        QCOMPARE(doc->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // The justified alignment of the fragment's last paragraph is lost with its mark, so the
        // line keeps the centring of the template.
        QCOMPARE(doc->begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        QCOMPARE(formatAt(*doc, end).fontWeight(), int(QFont::Normal)); // "]"
    }

    void replaceRtfPlainValueTakesTokenFormat() {
        const auto doc = docOf(rtfOf(QStringLiteral("a {\\b\\cf1 ?01?} b")));
        const int at = rtf::find(*doc, QStringLiteral("?01?"));
        // A value that is not RTF has no formats of its own and takes those of the token, unlike
        // the fragment in the test above.
        rtf::replaceRtf(*doc, at, at + 4, QStringLiteral("42"));
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("a 42 b"));
        QCOMPARE(formatAt(*doc, at + 1).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(*doc, at + 1).foreground().color(), QColor(255, 0, 0));
    }

    void replaceRtfCarriesPictures() {
        const QByteArray png = pngBytes(6, 3, qRgb(9, 9, 9));
        const auto doc = docOf(rtfOf(QStringLiteral("[?02?]")));
        rtf::replaceRtf(*doc, 1, 5,
                        rtfOf(QStringLiteral("p{\\pict\\pngblip\\picw6\\pich3 %1}").arg(hex(png))));
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("[p\uFFFC]"));
        const auto pics = pictures(*doc);
        QCOMPARE(pics.size(), 1);
        // The image has to be copied into the target's resources, since the character format holds
        // only its name.
        QVERIFY(!doc->resource(QTextDocument::ImageResource, QUrl(pics[0].name())).isNull());
        const auto again = docOf(rtf::write(*doc));
        QCOMPARE(pictures(*again).value(0).property(rtf::detail::PropPicData).toByteArray(), png);
    }

    // The question page: the answer template joined per answer, then tokens replaced in turn.
    void pageBuild() {
        const QString page = rtfOf(QStringLiteral(
            "\\pard\\f0\\fs24 ?01?\\par\\pard\\qc\\b \\'c2\\'e0\\'f0\\'e8\\'e0\\'ed\\'f2\\'fb:\\par"
            "\\pard\\b0 ?02?\\par"));
        const QString answer = QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 "
            "Calibri;}}\\pard\\f0\\fs24\\tab\\b \\'ce\\'f2\\'e2\\'e5\\'f2 \\'b9?01?\\b0\\par "
            "?02?\\par"
            "\\fs20\\par}");
        // Each further answer is a complete document, joined with the same brace trimming as in
        // the repeated header test, so its header ends up in the middle of the block.
        QString block;
        for (int i = 0; i < 3; ++i)
            block = block.isEmpty() ? answer : block.chopped(1) + answer.mid(1);
        QTextDocument doc;
        rtf::read(doc, page);
        // The tokens used here are four characters long, hence at + 4. Returns where the value now
        // begins, or -1 if the token is absent.
        auto rep = [&](const QString &token, const QString &value) {
            const int at = rtf::find(doc, token);
            if (at >= 0)
                rtf::replaceRtf(doc, at, at + 4, value);
            return at;
        };
        rep(QStringLiteral("?01?"), rtfOf(QStringLiteral("Question?\\par")));
        // From here on the page contains three pairs of the same two tokens, one for each answer.
        rep(QStringLiteral("?02?"), block);
        QList<int> spans;
        // Each search starts at the beginning and finds the first token left, so the answers are
        // filled in order. This works only because no value contains a token itself.
        for (int k = 1; k <= 3; ++k) {
            rep(QStringLiteral("?01?"), QString::number(k));
            spans << rep(QStringLiteral("?02?"), rtfOf(QStringLiteral("answer %1\\par").arg(k)));
        }
        QCOMPARE(rtf::plainText(doc), QStringLiteral("Question?\r\nВарианты:\r\n"
                                                     "\tОтвет №1\r\nanswer 1\r\n\r\n"
                                                     "\tОтвет №2\r\nanswer 2\r\n\r\n"
                                                     "\tОтвет №3\r\nanswer 3\r\n\r\n"));
        // The common start of both tokens is enough to show that none is left.
        QCOMPARE(rtf::find(doc, QStringLiteral("?0")), -1);
        // Later replacements happen behind the earlier ones, so the collected positions stay
        // valid. storyText is used because its indexes are positions.
        QCOMPARE(rtf::storyText(doc).mid(spans[2], 8), QStringLiteral("answer 3"));
        // The number took the bold format of its token; the answer kept its own.
        const int one = rtf::find(doc, QStringLiteral("№1")) + 1;
        QCOMPARE(formatAt(doc, one).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(doc, spans[0]).fontWeight(), int(QFont::Normal));
        // The empty 10-point paragraph after each answer keeps its size through a write.
        const auto again = docOf(rtf::write(doc));
        QCOMPARE(rtf::plainText(*again), rtf::plainText(doc));
        QCOMPARE(runs(*again), runs(doc));
    }

    // ---- range formats ---------------------------------------------------------------------
    void rangeFormat_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected"); // b i u font size colour align; '*' = mixed
        // Positions: ab 0, cd 2, ef 4, gh 6, ij 8, kl 10, the paragraph mark 12 and the centred mn
        // 13.
        const QString body = QStringLiteral("\\pard\\f0\\fs24 ab{\\b cd}{\\i\\ul ef}{\\f1 "
                                            "gh}{\\fs30 ij}{\\cf1 kl}\\par\\pard\\qc mn");
        QTest::newRow("plain run") << body << 0 << 2 << "0 0 0 Calibri 12 auto 0";
        QTest::newRow("bold run") << body << 2 << 4 << "1 0 0 Calibri 12 auto 0";
        QTest::newRow("partly bold") << body << 1 << 3 << "* 0 0 Calibri 12 auto 0";
        QTest::newRow("italic underline") << body << 4 << 6 << "0 1 1 Calibri 12 auto 0";
        // Takes in f and g, the last italic underlined Calibri letter and the first Arial one, so
        // three attributes differ while bold, size and colour agree.
        QTest::newRow("mixed font") << body << 5 << 7 << "0 * * * 12 auto 0";
        QTest::newRow("mixed size") << body << 7 << 9 << "0 0 0 * * auto 0";
        QTest::newRow("colour") << body << 10 << 12 << "0 0 0 Calibri 12 #ff0000 0";
        QTest::newRow("mixed colour") << body << 9 << 11 << "0 0 0 Calibri * * 0";
        QTest::newRow("mixed alignment") << body << 11 << 14 << "0 0 0 Calibri 12 * *";
        QTest::newRow("centred paragraph") << body << 13 << 15 << "0 0 0 Calibri 12 auto 2";
        // An empty range reports the format of the character before it, which is what typing there
        // would use.
        QTest::newRow("insertion point in bold") << body << 3 << 3 << "1 0 0 Calibri 12 auto 0";
        // The mark lies outside the red group but still reports red: like an insertion point, it
        // takes the format of the text in front of it.
        QTest::newRow("only a paragraph mark") << body << 12 << 13 << "0 0 0 Calibri 12 #ff0000 0";
    }
    void rangeFormat() {
        QFETCH(QString, body);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        const auto doc = docOf(rtfOf(body));
        const rtf::RangeFormat f = rtf::rangeFormat(*doc, from, to);
        // An optional without a value means that the range is mixed. This is different from false.
        auto b = [](const std::optional<bool> &v) {
            return v ? QString::number(int(*v)) : QStringLiteral("*");
        };
        // Colour has three outcomes: no value is mixed, an invalid QColor is automatic, and
        // anything else is a real colour. Alignment is printed as its enum number, 0 for the first
        // paragraph and 2 for the centred one.
        const QString got =
            QStringList{b(f.bold),
                        b(f.italic),
                        b(f.underline),
                        f.fontName ? *f.fontName : QStringLiteral("*"),
                        f.fontSize ? QString::number(*f.fontSize) : QStringLiteral("*"),
                        f.color ? (f.color->isValid() ? f.color->name() : QStringLiteral("auto"))
                                : QStringLiteral("*"),
                        f.alignment ? QString::number(int(*f.alignment)) : QStringLiteral("*")}
                .join(QLatin1Char(' '));
        QCOMPARE(got, expected);
    }

    void applyFormat() {
        const auto doc =
            docOf(rtfOf(QStringLiteral("\\pard\\f0\\fs24 ab{\\b cd}{\\cf1 ef}\\par\\pard\\qc gh")));
        rtf::RangeFormat set;
        set.bold = true;
        set.fontName = QStringLiteral("Tahoma");
        set.fontSize = 18;
        // An invalid colour asks for automatic. Leaving the field without a value would keep the
        // existing colours instead.
        set.color = QColor();
        set.alignment = rtf::Alignment::Right;
        // Covers b, cd and e, so it starts and ends inside runs and has to split them. Alignment
        // cannot be split and applies to the whole paragraph.
        rtf::applyFormat(*doc, 1, 5, set);
        rtf::RangeFormat got = rtf::rangeFormat(*doc, 1, 5);
        QCOMPARE(got.bold, std::optional<bool>(true));
        QCOMPARE(got.fontName, std::optional<QString>(QStringLiteral("Tahoma")));
        QCOMPARE(got.fontSize, std::optional<double>(18));
        QVERIFY(got.color && !got.color->isValid());
        QCOMPARE(got.alignment, std::optional<rtf::Alignment>(rtf::Alignment::Right));
        // Outside the range nothing changed.
        QCOMPARE(rtf::rangeFormat(*doc, 0, 1).bold, std::optional<bool>(false));
        // The letter f is the second half of the red run and keeps its colour.
        QCOMPARE(rtf::rangeFormat(*doc, 5, 6).color, std::optional<QColor>(QColor(255, 0, 0)));
        QCOMPARE(rtf::rangeFormat(*doc, 7, 9).alignment,
                 std::optional<rtf::Alignment>(rtf::Alignment::Center));

        // Whole text; off switches clear what was on.
        rtf::RangeFormat off;
        off.bold = false;
        off.underline = true;
        off.italic = true;
        off.color = QColor(0, 0, 255);
        rtf::applyFormat(*doc, 0, -1, off);
        // With 0 and -1 the range is the whole text, including the second paragraph, which the
        // first call did not touch.
        got = rtf::rangeFormat(*doc, 0, -1);
        QCOMPARE(got.bold, std::optional<bool>(false));
        QCOMPARE(got.italic, std::optional<bool>(true));
        QCOMPARE(got.underline, std::optional<bool>(true));
        QCOMPARE(got.color, std::optional<QColor>(QColor(0, 0, 255)));
        QVERIFY(!got.fontName); // Tahoma and Calibri
        QVERIFY(!got.alignment);
        // The applied formats survive a write.
        const auto again = docOf(rtf::write(*doc));
        QCOMPARE(runs(*again), runs(*doc));
    }

    // An empty paragraph changes with a range over its mark, as selected text would.
    void applyFormatReachesEmptyParagraphs_data() {
        // Positions: a at 0, its mark at 1, the mark of the empty paragraph 1 at 2, b at 3, its
        // mark at 4. Paragraph 3 is empty, is last and has no mark of its own.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<double>>("sizes"); // of the empty paragraphs 1 and 3
        QTest::newRow("whole text") << 0 << -1 << QList<double>{30, 30};
        // A range that ends in front of the mark at 2 leaves the empty paragraph alone; one
        // position more, as in the next row, changes it.
        QTest::newRow("up to the mark") << 0 << 2 << QList<double>{10, 10};
        QTest::newRow("over the mark") << 0 << 3 << QList<double>{30, 10};
        // Paragraph 3 has no mark to cover, so a range that reaches the end of the text counts as
        // covering it.
        QTest::newRow("to the end") << 3 << 5 << QList<double>{10, 30};
        QTest::newRow("empty range") << 2 << 2 << QList<double>{10, 10};
    }
    void applyFormatReachesEmptyParagraphs() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<double>, sizes);
        const auto doc = docOf(rtfOf(QStringLiteral("\\fs20 a\\par\\par b\\par")));
        QCOMPARE(rtf::plainText(*doc), QStringLiteral("a\r\n\r\nb\r\n"));
        rtf::RangeFormat f;
        f.fontSize = 30;
        rtf::applyFormat(*doc, from, to, f);
        const auto again = docOf(rtf::write(*doc));
        // Both the changed document and its written and reread copy are checked. With no
        // characters present, the size can only come from the character format of the block.
        for (const QTextDocument *d : {doc.get(), again.get()}) {
            QCOMPARE(d->findBlockByNumber(1).charFormat().fontPointSize(), sizes[0]);
            QCOMPARE(d->findBlockByNumber(3).charFormat().fontPointSize(), sizes[1]);
        }
    }

    void applyFormatAtInsertionPoint() {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("ab"));
        rtf::RangeFormat set;
        set.bold = true;
        set.alignment = rtf::Alignment::Center;
        // Without a selection, character formats are kept in the cursor for the next insertion and
        // existing text stays as it is. Alignment belongs to the paragraph and changes at once.
        rtf::applyFormat(c, set);
        c.insertText(QStringLiteral("C"));
        QCOMPARE(rtf::rangeFormat(doc, 2, 3).bold, std::optional<bool>(true));
        QCOMPARE(rtf::rangeFormat(doc, 0, 2).bold, std::optional<bool>(false));
        QCOMPARE(rtf::rangeFormat(doc, 0, 0).alignment,
                 std::optional<rtf::Alignment>(rtf::Alignment::Center));
    }

    void background() {
        const auto doc = docOf(rtfOf(QStringLiteral("one {\\b two} {\\highlight1 three}")));
        // The text is one two three, so this covers the e, the space and the first two letters of
        // two. The range crosses from normal into bold and ends in the middle of a word.
        rtf::setBackground(*doc, 2, 6, QColor(255, 255, 128));
        auto bg = [&](int pos) {
            const QTextCharFormat f = formatAt(*doc, pos);
            return colorName(f.background(), f.hasProperty(QTextFormat::BackgroundBrush));
        };
        QCOMPARE(bg(1), QStringLiteral("auto"));
        QCOMPARE(bg(2), QStringLiteral("#ffff80"));
        QCOMPARE(bg(5), QStringLiteral("#ffff80"));
        QCOMPARE(formatAt(*doc, 5).fontWeight(), int(QFont::Bold)); // other formats stay
        QCOMPARE(bg(6), QStringLiteral("auto"));
        QCOMPARE(bg(9), QStringLiteral("#ff0000"));
        // Clearing also removes the \highlight1 that came with the document, not just colours set
        // by setBackground, and nothing may be left for the writer to put out.
        rtf::clearBackground(*doc, 0, -1);
        for (int pos : {2, 5, 9})
            QCOMPARE(bg(pos), QStringLiteral("auto"));
        QCOMPARE(rtf::write(*doc).contains("\\highlight"), false);
        // A range running past the end marks up to the end; one wholly past it marks nothing.
        rtf::setBackground(*doc, 10, 1000, QColor(255, 255, 128));
        QCOMPARE(bg(12), QStringLiteral("#ffff80"));
        QCOMPARE(bg(9), QStringLiteral("auto"));
        // Wholly past the end, so neither call may mark or clear anything. The colour set just
        // before at the last letter shows that.
        rtf::setBackground(*doc, 500, 600, QColor(1, 2, 3));
        rtf::clearBackground(*doc, 500, 600);
        QCOMPARE(bg(12), QStringLiteral("#ffff80"));
    }

    // ---- colours ---------------------------------------------------------------------------
    void colors_data() {
        // An OLE colour keeps red in the lowest byte: 0x336699 has red 99, green 66 and blue 33,
        // which reads #996633. The set top bit turns the value into a system colour index.
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("color"); // "" = none
        QTest::addColumn<qint32>("back");   // colorToOle of the result
        QTest::newRow("black") << qint64(0) << "#000000" << 0;
        QTest::newRow("red") << qint64(255) << "#ff0000" << 255;
        QTest::newRow("blue") << qint64(0xFF0000) << "#0000ff" << 0xFF0000;
        QTest::newRow("mixed") << qint64(0x336699) << "#996633" << 0x336699;
        QTest::newRow("none") << qint64(-1) << "" << -1;
        // The same value can arrive sign-extended from a 32-bit variable or as a positive 64-bit
        // number, and both forms must give the same colour. The way back yields the plain colour,
        // not the index.
        QTest::newRow("window, signed") << qint64(qint32(0x80000005)) << "#ffffff" << 0xFFFFFF;
        QTest::newRow("window, unsigned") << qint64(0x80000005LL) << "#ffffff" << 0xFFFFFF;
        QTest::newRow("button face") << qint64(0x8000000FLL) << "#f0f0f0" << 0xF0F0F0;
        QTest::newRow("window text") << qint64(0x80000008LL) << "#000000" << 0;
        QTest::newRow("highlight") << qint64(0x8000000DLL) << "#0078d7" << 0xD77800;
        // An index without a known colour counts as none. None is an invalid QColor and goes back
        // as -1.
        QTest::newRow("unknown system index") << qint64(0x80000040LL) << "" << -1;
        QTest::newRow("automatic of the object model") << qint64(-9999997) << "" << -1;
    }
    void colors() {
        QFETCH(qint64, value);
        QFETCH(QString, color);
        QFETCH(qint32, back);
        const QColor c = rtf::colorFromOle(value);
        QCOMPARE(c.isValid() ? c.name() : QString(), color);
        QCOMPARE(rtf::colorToOle(c), back);
    }
};

// Supplies main() with the application object that fonts and images need. The .moc file has to be
// included at the end because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
