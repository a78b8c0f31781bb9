// The reader's handlers one by one: fonts, colours, decoding, formatting words, Unicode skips,
// fields, pictures and shape alternatives, each without a document around it.
#include "platform/codepage/codepage.h"
#include "platform/rtf/keywords.h"
#include "platform/rtf/reader_destinations.h"
#include "platform/rtf/reader_tables.h"

#include <QTest>

using namespace qd;
using namespace qd::rtf::detail;

namespace {

// Builds the word as the parser would hand it over. hasParam is kept apart from the value because
// "\b" and "\b0" both carry 0 but mean on and off. The name must be a known keyword: the assertion
// is gone in release builds, and the null pointer would then be dereferenced.
Word wordNamed(const char *name, bool hasParam = false, int param = 0) {
    const Keyword *k = findKeyword(name);
    Q_ASSERT(k);
    return wordOf(*k, hasParam, param);
}

} // namespace

// Each test drives one helper class or function directly, in the order in which a parser would
// call it, and builds its own objects. The only state they share is the code page set in
// initTestCase().
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { codepage::setCurrent(1251); }

    // Each underline kind is written with the word that reads back as that kind.
    void underlineNames() {
        // Pins the number of kinds, so the loop below cannot quietly cover fewer of them when the
        // table changes.
        QCOMPARE(underlineKindCount(), 17);
        for (int kind = 1; kind <= underlineKindCount(); ++kind) {
            const std::string_view name = underlineName(kind);
            const Keyword *k = findKeyword(name);
            QVERIFY2(k, name.data());
            QCOMPARE(k->id, Kw::Underline);
            QCOMPARE(k->arg, kind);
        }
        // Kinds outside 1 to 17 fall back to the plain underline word, so a writer gets a usable
        // word for them too.
        QCOMPARE(underlineName(0), std::string_view("ul"));
        QCOMPARE(underlineName(99), std::string_view("ul"));
    }

    // number() opens an entry, the following calls fill it, and a semicolon in the text completes
    // it. Until then the entry counts as pending.
    void fontTable() {
        FontTable fonts;
        fonts.begin();
        fonts.number(0);
        fonts.charset(204);
        fonts.text("Times New ", 1252);
        fonts.text("Roman; ", 1252); // a name may come in pieces; blanks around it go
        fonts.number(1);
        fonts.charset(204);
        // With character set 204 these two bytes are Cyrillic, read as "Аб". In code page 1252,
        // which the text() calls pass, the first of them would be "À".
        fonts.nameBytes("\xc0\xe1"); // \'c0\'e1 in the entry's code page
        fonts.unicode(0x0416, 1252); // a character outside it
        fonts.text("x;", 1252);
        fonts.number(2);
        fonts.text("Plain", 1252);
        // The name of font 2 has arrived but its semicolon has not, so the entry is still open.
        QVERIFY(fonts.pending());
        fonts.text(";", 1252); // no character set: the document's code page
        fonts.number(0);
        fonts.text(";", 1252); // an entry without a name keeps the one read before
        QVERIFY(!fonts.pending());
        QCOMPARE(fonts.find(0)->name, QStringLiteral("Times New Roman"));
        // Font 0 was opened a second time without a character set or a name; both values from its
        // first entry survive.
        QCOMPARE(fonts.find(0)->charset, 204);
        QCOMPARE(fonts.find(1)->name, QStringLiteral("Аб\u0416x"));
        // -1 marks an entry for which no character set was given, as opposed to 0, which is a
        // character set of its own.
        QCOMPARE(fonts.find(2)->charset, -1);
        // An unknown font number gives null, so callers must check the result before using it.
        QVERIFY(!fonts.find(3));
    }

    void colorTable() {
        ColorTable colors;
        colors.begin();
        colors.text(";"); // entry 0: the automatic colour
        // Components are limited to 0 to 255: 300 becomes 255 and -4 becomes 0.
        colors.component(Kw::Red, 300);
        colors.component(Kw::Green, -4);
        colors.component(Kw::Blue, 99);
        // The first semicolon ends entry 1, the second ends entry 2, which got no components.
        colors.text(";;");
        QVERIFY(!colors.at(0).isValid());
        QCOMPARE(colors.at(1), QColor(255, 0, 99));
        QVERIFY(!colors.at(2).isValid()); // no components: automatic
        // An index past the end gives the same invalid colour as an automatic entry, so a stray
        // colour number in a document needs no check by the caller.
        QVERIFY(!colors.at(3).isValid());
        colors.begin();
        // begin() drops the entries read before, so a second colour table does not add to the
        // first.
        QVERIFY(!colors.at(1).isValid());
    }

    void decoder() {
        FontTable fonts;
        fonts.number(1);
        fonts.charset(2);
        fonts.text("Symbol;", 1252);
        fonts.number(2);
        fonts.charset(204);
        fonts.text("Arial;", 1252);
        CharDecoder decoder(fonts);
        decoder.setCodePage(1252);
        // -1 asks for the default font. That is font 0 here, which the table does not contain, so
        // the code page set above decides.
        QCOMPARE(QChar(decoder.table(-1)[0xC0]), QChar(0x00C0)); // default font 0: code page
        QCOMPARE(QChar(decoder.table(1)[0x61]), QChar(0x03B1));  // Symbol: alpha
        QCOMPARE(QChar(decoder.table(2)[0xC0]), QChar(0x0410));  // charset 204: Cyrillic
        decoder.setDefaultFont(2);
        // The same request as the first one now goes through font 2 and its character set, so the
        // byte 0xC0 changes from "À" to Cyrillic "А".
        QCOMPARE(QChar(decoder.table(-1)[0xC0]), QChar(0x0410));
    }

    // "expected" names one field and its value, as in "ul=6", or is a bare word: "plain" and
    // "pard" check a whole state, and "none" stands for a word that is not a format.
    void formatWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("hasParam");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("expected");
        QTest::newRow("b") << "b" << false << 0 << "b=1";
        QTest::newRow("b0") << "b" << true << 0 << "b=0";
        QTest::newRow("uldb") << "uldb" << false << 0 << "ul=6";
        QTest::newRow("ul0") << "ul" << true << 0 << "ul=0";
        QTest::newRow("fs") << "fs" << true << 20 << "fs=20";
        // Sizes are in half points: without a number the size is 24, that is 12 points, and the
        // upper limit of 3276 is 1638 points.
        QTest::newRow("fs without size") << "fs" << false << 0 << "fs=24";
        QTest::newRow("fs huge") << "fs" << true << 99999 << "fs=3276";
        QTest::newRow("cf negative") << "cf" << true << -1 << "fg=0";
        QTest::newRow("highlight") << "highlight" << true << 3 << "bg=3";
        QTest::newRow("super") << "super" << false << 0 << "v=1";
        QTest::newRow("qc") << "qc" << false << 0 << "align=2";
        // Indents are in twips, so the limit of 31680 is 22 inches.
        QTest::newRow("li") << "li" << true << 99999 << "li=31680";
        QTest::newRow("sb negative") << "sb" << true << -5 << "sb=0";
        QTest::newRow("slmult") << "slmult" << true << 1 << "slmult=1";
        QTest::newRow("plain") << "plain" << false << 0 << "plain";
        QTest::newRow("pard") << "pard" << false << 0 << "pard";
        QTest::newRow("par is no format") << "par" << false << 0 << "none";
    }
    // Starts from a state that differs from the defaults, so that a reset has something to undo
    // and "b0" has a bold to switch off.
    void formatWords() {
        QFETCH(QString, word);
        QFETCH(bool, hasParam);
        QFETCH(int, param);
        QFETCH(QString, expected);
        CharState c;
        c.bold = true;
        c.underline = 2;
        c.link = 4;
        c.fs = 30;
        ParaState p;
        p.align = 1;
        p.sl = 240;
        const CharState c0 = c;
        const ParaState p0 = p;
        if (!applyFormatWord(c, p, wordNamed(word.toLatin1().constData(), hasParam, param))) {
            QCOMPARE(expected, QStringLiteral("none"));
            return;
        }
        // "ul=6" splits into the key "ul" and the value 6. The bare words have no second part,
        // which reads as 0 and is not used by the two branches for "plain" and "pard".
        const auto [key, value] = std::pair{expected.section(QLatin1Char('='), 0, 0),
                                            expected.section(QLatin1Char('='), 1).toInt()};
        const QMap<QString, int> got{
            {QStringLiteral("b"), c.bold},      {QStringLiteral("ul"), c.underline},
            {QStringLiteral("fs"), c.fs},       {QStringLiteral("fg"), c.fg},
            {QStringLiteral("bg"), c.bg},       {QStringLiteral("v"), c.vertical},
            {QStringLiteral("align"), p.align}, {QStringLiteral("li"), p.li},
            {QStringLiteral("sb"), p.sb},       {QStringLiteral("slmult"), p.slmult}};
        if (key == QStringLiteral("plain")) {
            CharState reset;
            reset.link = 4; // a link's text stays a link
            QVERIFY(c == reset);
            // Character and paragraph state are reset by different words: "plain" must leave the
            // paragraph alone, and "pard" below must leave the characters alone.
            QVERIFY(p == p0);
        } else if (key == QStringLiteral("pard")) {
            ParaState reset;
            reset.given = true; // the defaults, given by the RTF
            QVERIFY(p == reset);
            QVERIFY(c == c0);
        } else {
            QCOMPARE(got.value(key), value);
        }
    }

    // After a Unicode character, RTF carries substitute characters for older readers, which must
    // be passed over. start() sets how many, and drop() and skipOne() use up the same count.
    void unicodeSkip() {
        UnicodeSkip skip;
        skip.start(3);
        std::string_view bytes("ab");
        // Takes two of the three and shortens the view itself. The one left is used by the first
        // skipOne(), so the second finds nothing to skip.
        skip.drop(bytes);
        QVERIFY(bytes.empty());
        QVERIFY(skip.skipOne());
        QVERIFY(!skip.skipOne());
        skip.start(2);
        // reset() cancels the skip, so the bytes that follow come through whole.
        skip.reset();
        bytes = "xy";
        skip.drop(bytes);
        QCOMPARE(bytes, std::string_view("xy"));
        // RTF writes the character as a signed 16-bit number, so larger codes arrive negative:
        // -4064 + 65536 = 61472.
        QCOMPARE(unicodeParam(-4064), 61472);
        QCOMPARE(unicodeParam(1046), 1046);
        // Adding 65536 would still leave this below zero, so it is no 16-bit code and comes back
        // unchanged.
        QCOMPARE(unicodeParam(-70000), -70000);
    }

    void upr() {
        GroupState g;
        g.dest = Dest::FieldInst;
        startUpr(g);
        QCOMPARE(g.dest, Dest::Skip);
        QVERIFY(reopensSkipped(g, Kw::Ud));
        startUd(g);
        QCOMPARE(g.dest, Dest::FieldInst);
        GroupState outside;
        QVERIFY(!reopensSkipped(outside, Kw::Ud));
        startUd(outside);
        QCOMPARE(outside.dest, Dest::Text);
    }

    // \l gives an anchor, which is joined to the address with "#". \o takes an argument of its
    // own, which must not be mistaken for the address. An empty result means the field is not a
    // link.
    void hyperlinks_data() {
        QTest::addColumn<QString>("instruction");
        QTest::addColumn<QString>("address");
        QTest::newRow("quoted") << R"( HYPERLINK "http://x.org/a b" )"
                                << "http://x.org/a b";
        QTest::newRow("bare") << "hyperlink http://x.org"
                              << "http://x.org";
        QTest::newRow("anchor") << R"(HYPERLINK \l "top")"
                                << "#top";
        QTest::newRow("address and anchor") << R"(HYPERLINK "a.htm" \l "s2")"
                                            << "a.htm#s2";
        QTest::newRow("tip skipped") << R"(HYPERLINK \o "tip" "a.htm")"
                                     << "a.htm";
        QTest::newRow("unclosed quote") << R"(HYPERLINK "http://x)"
                                        << "http://x";
        QTest::newRow("other field") << R"(PAGE \* MERGEFORMAT)"
                                     << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void hyperlinks() {
        QFETCH(QString, instruction);
        QFETCH(QString, address);
        QCOMPARE(FieldTable::hyperlinkOf(instruction), address);
    }

    // Two fields are open at once and are told apart by the number open() returned, as nested
    // fields need. Instruction text arrives either as bytes with a decoding table or as characters
    // already decoded.
    void fieldLinks() {
        const FontTable noFonts;
        CharDecoder decoder(noFonts);
        FieldTable fields;
        const int link = fields.open();
        const int page = fields.open();
        fields.append(link, "HYPERLINK \"", decoder.table(-1));
        fields.append(link, QChar(0x0416));
        fields.append(link, QLatin1Char('"'));
        fields.append(page, "PAGE", decoder.table(-1));
        fields.append(-1, QLatin1Char('x')); // outside a field: nothing
        // A field that is no hyperlink gives -1 and takes no place in links(). Although it is
        // asked first, the real link still gets index 0.
        QCOMPARE(fields.resultLink(page), -1);
        QCOMPARE(fields.resultLink(link), 0);
        QCOMPARE(fields.resultLink(7), -1);
        QCOMPARE(fields.links(), std::vector<QString>{QStringLiteral("\u0416")});
    }

    void pictureReader() {
        PictureReader pict;
        pict.begin();
        pict.word("pngblip", false, 0, findKeyword("pngblip"));
        pict.word("picw", true, 10, findKeyword("picw"));
        pict.word("bliptag", true, -5, nullptr); // unknown: kept for writing back
        // "89" makes one byte and the 5 waits for its partner. In the next call 0 completes 0x50,
        // "x" is passed over, and 4 and 7 make 0x47 across the "g".
        pict.hex("89 5");
        pict.hex("0x4g7"); // a digit pair split between calls; other bytes ignored
        QCOMPARE(pict.info().kind, int(PicPng));
        QCOMPARE(pict.info().picw, 10);
        // The words are kept in the order they came, each with its number only if it had one, so
        // an unknown word can be written back as well.
        QCOMPARE(pict.info().header, QStringLiteral("\\pngblip\\picw10\\bliptag-5"));
        QCOMPARE(pict.info().data, QByteArray("\x89\x50\x47", 3));
        // The length is given because a view made from the bare literal would end at its leading
        // zero byte.
        pict.binary(std::string_view("\0\1", 2));
        const PictureInfo taken = pict.take();
        QCOMPARE(taken.data.size(), 5);
        // take() hands the picture over and leaves the reader empty, so nothing of it leaks into
        // the next picture.
        QVERIFY(pict.info().data.isEmpty());
        QVERIFY(pict.info().header.isEmpty());
    }

    // Of two alternatives in a row only the first shows; content between them resets that.
    void shapeAlternatives() {
        // The number passed along is a position in the content. The first group closes at 5 and
        // the second opens at 5, so nothing lies between them; the third opens at 6 and is shown.
        ShapeReader shapes;
        GroupState first, second, later;
        shapes.destination(first, Kw::Shppict, 0);
        QVERIFY(first.pairGroup);
        shapes.groupClosed(first, 5);
        shapes.destination(second, Kw::Nonshppict, 5);
        QCOMPARE(second.dest, Dest::Skip);
        shapes.destination(later, Kw::Nonshppict, 6);
        QCOMPARE(later.dest, Dest::Text);
    }

    // A shape shows its "pib" picture; then its result group is skipped.
    void shapePicture() {
        // Groups are copied from their parent before each call, as a nested group inherits its
        // state. What must pass between sibling groups, such as the property name and whether a
        // picture was shown, is therefore held by the ShapeReader.
        ShapeReader shapes;
        GroupState g;
        shapes.destination(g, Kw::Shp, 0);
        GroupState inst = g;
        shapes.destination(inst, Kw::Shpinst, 0);
        QVERIFY(inst.inShape);
        QCOMPARE(inst.dest, Dest::Skip);
        // The instruction group is hidden as a whole, yet a property name inside it must still be
        // read.
        QVERIFY(reopensSkipped(inst, Kw::Sn));
        GroupState name = inst, value = inst;
        shapes.destination(name, Kw::Sn, 0);
        QCOMPARE(name.dest, Dest::ShapeName);
        shapes.name("pib");
        shapes.destination(value, Kw::Sv, 0);
        // "value" was copied before the name was read, so it is the name kept in the reader that
        // opens this group.
        QCOMPARE(value.dest, Dest::Text);
        // Copied from the shape's group, not from "inst": the result stands beside the
        // instructions, not inside them.
        GroupState result = g;
        shapes.destination(result, Kw::Shprslt, 0);
        QCOMPARE(result.dest, Dest::Skip);
        // Another property's value stays hidden, and a new shape shows its result again.
        shapes.destination(name, Kw::Sn, 0);
        shapes.name("fillColor");
        GroupState other = inst;
        shapes.destination(other, Kw::Sv, 0);
        QCOMPARE(other.dest, Dest::Skip);
        shapes.destination(g, Kw::Shp, 0);
        GroupState result2 = g;
        shapes.destination(result2, Kw::Shprslt, 0);
        QCOMPARE(result2.dest, Dest::Text);
    }
};

QTEST_MAIN(TestRtfReader)
#include "tst_rtf_reader.moc"
