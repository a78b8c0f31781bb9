// The older program's test files: every tagged value, the version-1 test made of them, and the
// files that are refused (each message names the file; the document passed in stays as it was).
#include "old_file_builder.h"
#include "support/test_outline.h"

#include "common/mdlLanguage.h"
#include "editor/exchange/old_format.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"

#include <QLocale>
#include <QtTest>

using qd::exchange::OldValue;
using qd::exchange::OldValueReader;
using qdtest::OldFile;
using qdtest::OldQuestion;

namespace {

// The builder takes texts as the bytes they have in a file. The page is named outright, so the
// test data does not depend on the current code page.
QByteArray cp(const QString &text) {
    return qd::codepage::fromUnicode(text, 1251);
}

} // namespace

// The slots go from the inside out: single tagged values through OldValueReader, then whole files
// through importOldTest, then files that must be refused. The rows share one layout: 20 header
// values, then 10 values for each question. The value numbers and totals expected in the messages
// follow from that.
class TestOldFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qd::codepage::setCurrent(1251); }
    // Qt Test calls this before every slot and every data row. The Russian locale gives the
    // decimal comma in "2,5" and the date form "01.01.1900"; under another default locale those
    // rows would fail.
    void init() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Every type code: how much it reads, its text and whether it is a number.
    void values_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QString>("number"); // "" when it is none
        QTest::newRow("empty") << OldFile().empty().bytes() << 0 << "" << true << "";
        QTest::newRow("null") << OldFile().null().bytes() << 1 << "" << true << "";
        QTest::newRow("integer") << OldFile().integer(-7).bytes() << 2 << "-7" << false << "-7";
        // Blank and numeric are independent: zero is blank and still has a number, whereas empty
        // and null are blank and have none.
        QTest::newRow("integer zero") << OldFile().integer(0).bytes() << 2 << "0" << true << "0";
        QTest::newRow("long") << OldFile().longValue(100000).bytes() << 3 << "100000" << false
                              << "100000";
        QTest::newRow("single") << OldFile().single(2.5f).bytes() << 4 << "2,5" << false << "2.5";
        QTest::newRow("double") << OldFile().doubleValue(0.125).bytes() << 5 << "0,125" << false
                                << "0.125";
        // Currency is a whole number of ten-thousandths, so 15000 reads as 1.5. The next row shows
        // that -30000 gives "-3" with no empty decimals.
        QTest::newRow("currency") << OldFile().currency(15000).bytes() << 6 << "1,5" << false
                                  << "1.5";
        QTest::newRow("currency whole")
            << OldFile().currency(-30000).bytes() << 6 << "-3" << false << "-3";
        // A date is a count of days: 2 is 1 January 1900, so day 0 is 30 December 1899.
        QTest::newRow("date") << OldFile().date(2.0).bytes() << 7 << "01.01.1900" << false << "2";
        QTest::newRow("text") << OldFile().text(cp(u"Вопрос"_qs)).bytes() << 8 << "Вопрос" << false
                              << "";
        // A text that spells a number also serves as one, which lets a count or a right answer be
        // stored as text.
        QTest::newRow("text number") << OldFile().text("2").bytes() << 8 << "2" << false << "2";
        QTest::newRow("text empty") << OldFile().text("").bytes() << 8 << "" << true << "";
        // True is -1 as a number, not 1. False on the next row is 0 and counts as blank. Both
        // words stay English under the Russian locale.
        QTest::newRow("yes") << OldFile().boolean(true).bytes() << 11 << "True" << false << "-1";
        QTest::newRow("no") << OldFile().boolean(false).bytes() << 11 << "False" << true << "0";
        // 200 does not fit a signed byte, so a signed read would show up here as -56.
        QTest::newRow("byte") << OldFile().byte(200).bytes() << 17 << "200" << false << "200";
    }
    void values() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QFETCH(QString, number);
        // Followed by a marker value, so a wrong length shows as a wrong second value.
        const QByteArray file = bytes + OldFile().integer(4242).bytes();
        OldValueReader reader(file);
        OldValue v;
        QCOMPARE(reader.next(v), OldValueReader::Status::Ok);
        QCOMPARE(int(v.type), type);
        QCOMPARE(v.text(), text);
        QCOMPARE(v.isBlank(), blank);
        const std::optional<double> n = v.asNumber();
        // An empty string in the number column means that the value must have no number at all,
        // which is not the same as 0.
        QCOMPARE(n.has_value(), !number.isEmpty());
        if (n)
            QCOMPARE(*n, number.toDouble());
        // The offset includes the type code as well as the data, so after one value it equals all
        // the bytes built for that value.
        QCOMPARE(reader.offset(), bytes.size());
        QCOMPARE(reader.next(v), OldValueReader::Status::Ok);
        QCOMPARE(v.number, 4242.0);
        // Running out of bytes exactly between two values is a normal end, with a status of its
        // own.
        QCOMPARE(reader.next(v), OldValueReader::Status::End);
    }

    // A text's count is unsigned: a text longer than 32767 bytes is read whole.
    void longText() {
        // The count takes two bytes. Read as signed, 40000 would become -25536.
        const QByteArray big(40000, 'x');
        const QByteArray file = OldFile().text(big).integer(1).bytes();
        OldValueReader reader(file);
        OldValue v;
        QCOMPARE(reader.next(v), OldValueReader::Status::Ok);
        QCOMPARE(v.textBytes.size(), 40000);
        // The integer behind the text proves that the reader moved on by the full 40000 bytes.
        QCOMPARE(reader.next(v), OldValueReader::Status::Ok);
        QCOMPARE(v.number, 1.0);

        // And as a question of a test.
        OldQuestion q{big, {"a", "b", "", ""}, 2};
        qd::xml::Document doc;
        qd::exchange::ImportError error;
        QVERIFY(qd::exchange::importOldTest(qdtest::oldTest("", {q}).bytes(), u"big.dat"_qs, doc,
                                            error));
        QCOMPARE(fixture::plain(doc.selectSingleNode(u"test/questions/quest/question")).size(),
                 40000);
    }

    // Ties go to the even neighbour: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. Plain rounding away
    // from zero would give 1, 2 and 3. The question count follows the same rule, see the rows with
    // counts 1.5 and 2.5.
    void roundHalfEven_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("1.5") << 1.5 << 2.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        // Just above the tie the nearest whole number wins again, so the even rule must apply to
        // exact halves alone.
        QTest::newRow("2.5001") << 2.5001 << 3.0;
        QTest::newRow("-1.5") << -1.5 << -2.0;
        QTest::newRow("3.49") << 3.49 << 3.0;
    }
    void roundHalfEven() {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(qd::exchange::roundHalfEven(value), rounded);
    }

    // The whole document: its skeleton, the options in order, the questions.
    void document() {
        // The right answer is numbered from 1: 1 marks "Москва" and 2 marks "4". There are four
        // answer places in each question, and the unused ones are filled with empty texts.
        const QList<OldQuestion> qs = {
            {cp(u"Столица России?"_qs), {cp(u"Москва"_qs), "Paris", "", ""}, 1},
            {"2+2", {"3", "4", "5", ""}, 2},
        };
        qd::xml::Document doc;
        qd::exchange::ImportError error;
        QVERIFY(qd::exchange::importOldTest(
            qdtest::oldTest(cp(u"Подсказка"_qs), qs, "secret").bytes(), u"t.dat"_qs, doc, error));
        QVERIFY(error.isNull());
        // Each outline entry is question, answers and points, with a star on the right answer. The
        // empty answer places leave no trace in it.
        QCOMPARE(fixture::outline(doc, true),
                 QStringList({u"Столица России?|Москва*|Paris|1"_qs, u"2+2|3|4*|5|1"_qs}));
        const QString xml = doc.xml();
        // Declaration, line ends and tab indents are compared character for character, so a change
        // in how the document is laid out fails here even when the nodes are the same.
        QVERIFY(xml.startsWith(u"<?xml version=\"1.0\"?>\r\n<test>\r\n\t<questions>"_qs));
        const qd::xml::Node test = doc.documentElement();
        QStringList top;
        for (const qd::xml::Node &c : test.children())
            top << c.nodeName();
        QCOMPARE(top, QStringList({u"questions"_qs, u"options"_qs, u"category"_qs}));
        // This kind of test has no type node in its questions, so one must not be added.
        QVERIFY(doc.selectNodes(u"test/questions/quest/type").isEmpty());
        QStringList keys;
        for (const qd::xml::Node &c : test.child(u"options").children())
            keys << c.nodeName();
        // The order of the options is compared too, not only their presence; a new or moved option
        // has to be entered here at its place.
        QCOMPARE(keys.join(u','),
                 u"version,description,finish,randomquest,randomansw,pass,published,tip_pass,"
                 "fixedcountquest,tip,waitonresult,can_drop_test,button_previos,type_limit,"
                 "time_limit,author,template_result,template_common,template_answer,"
                 "dis_st_result,mirror"_qs);
        QCOMPARE(doc.selectSingleNode(u"test/options/version").text(), u"1"_qs);
        QCOMPARE(doc.selectSingleNode(u"test/options/pass").text(), u"secret"_qs);
        QCOMPARE(doc.selectSingleNode(u"test/options/tip").text(), u"Подсказка"_qs);
        // This template comes from the language strings and not from the old file, so the expected
        // text is looked up the same way.
        QCOMPARE(doc.selectSingleNode(u"test/options/template_common").text(),
                 mdlLanguage::GetLangStringLong(55));
        QCOMPARE(doc.selectNodes(u"test/options/mirror/*").size(), 3);
        QVERIFY(!test.child(u"category").hasChildNodes() ||
                test.child(u"category").text().isEmpty());
        // Each text is a whole RTF document in the box's font.
        const QString rtf = doc.selectSingleNode(u"test/questions/quest/question").text();
        QVERIFY(qd::rtf::isRtf(rtf));
        QVERIFY(rtf.contains(u"Times New Roman"_qs));
        // RTF font sizes are in half-points: 29 is 14.5 points and 28 is 14. Both are accepted.
        QVERIFY(rtf.contains(u"\\fs29"_qs) || rtf.contains(u"\\fs28"_qs));
    }

    // What the values of one question become (the Part's edge cases).
    void questions_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("outline");
        QTest::addColumn<QString>("tip");
        // Appends the 10 values of one question: its text, four answers, three unused values, the
        // points and the right answer. Points and right answer come as ready-made values so that a
        // row can give them any type.
        const auto one = [](OldFile &f, const QList<QByteArray> &answers, OldFile points,
                            OldFile right) {
            f.text("Q");
            for (const QByteArray &a : answers)
                f.text(a);
            f.empties(3).raw(points.bytes()).raw(right.bytes());
        };
        // The 20 header values: the hint, the question count, one more text and 17 unused ones.
        // Rows that need another type for the hint or the count write the header out themselves.
        const auto head = [](int n) {
            OldFile f;
            f.text("").integer(qint16(n)).text("").empties(17);
            return f;
        };
        {
            // A count of 0 is valid and gives a test without questions, not an error.
            OldFile f = head(0);
            QTest::newRow("no questions") << f.bytes() << QStringList() << "";
        }
        {
            // The list ends at the first empty answer, here at once, so b, c and d are lost. Right
            // answer 1 then has nothing to mark, and the question is still kept.
            OldFile f = head(1);
            one(f, {"", "b", "c", "d"}, OldFile().integer(1), OldFile().integer(1));
            QTest::newRow("answer 1 empty") << f.bytes() << QStringList{u"Q|1"_qs} << "";
        }
        {
            // "d" stands behind the gap and is dropped, while right answer 2 still marks "b".
            OldFile f = head(1);
            one(f, {"a", "b", "", "d"}, OldFile().integer(1), OldFile().integer(2));
            QTest::newRow("answers end at the first empty")
                << f.bytes() << QStringList{u"Q|a|b*|1"_qs} << "";
        }
        {
            OldFile f = head(1);
            one(f, {"a", "b", "c", ""}, OldFile().integer(1), OldFile().integer(0));
            QTest::newRow("right 0") << f.bytes() << QStringList{u"Q|a|b|c|1"_qs} << "";
        }
        {
            // Three answers and right answer 4: a number outside 1 to 3 marks none, and the file
            // is still accepted. The row before shows the same for 0.
            OldFile f = head(1);
            one(f, {"a", "b", "c", ""}, OldFile().integer(1), OldFile().integer(4));
            QTest::newRow("right past the answers")
                << f.bytes() << QStringList{u"Q|a|b|c|1"_qs} << "";
        }
        {
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().integer(1), OldFile().text("2"));
            QTest::newRow("right as a text") << f.bytes() << QStringList{u"Q|a|b*|1"_qs} << "";
        }
        {
            // A word has no numeric value, so no answer is marked. A bad right answer never
            // refuses the file, unlike a bad question count.
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().integer(1), OldFile().text("two"));
            QTest::newRow("right as a word") << f.bytes() << QStringList{u"Q|a|b|1"_qs} << "";
        }
        {
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().integer(1), OldFile().empty());
            QTest::newRow("right empty") << f.bytes() << QStringList{u"Q|a|b|1"_qs} << "";
        }
        {
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().integer(1), OldFile().doubleValue(2.0));
            QTest::newRow("right as a float") << f.bytes() << QStringList{u"Q|a|b*|1"_qs} << "";
        }
        {
            // A blank points value becomes 1, and zero is blank. The rows with an empty text and
            // with null reach the same result through the other kinds of blank.
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().integer(0), OldFile().integer(1));
            QTest::newRow("points 0") << f.bytes() << QStringList{u"Q|a*|b|1"_qs} << "";
        }
        {
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().text(""), OldFile().integer(1));
            QTest::newRow("points empty text") << f.bytes() << QStringList{u"Q|a*|b|1"_qs} << "";
        }
        {
            // Points are not rounded, and they are written in the locale's form, so 2.5 becomes
            // "2,5".
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().single(2.5f), OldFile().integer(1));
            QTest::newRow("points 2.5") << f.bytes() << QStringList{u"Q|a*|b|2,5"_qs} << "";
        }
        {
            OldFile f = head(1);
            one(f, {"a", "b", "", ""}, OldFile().null(), OldFile().integer(1));
            QTest::newRow("points null") << f.bytes() << QStringList{u"Q|a*|b|1"_qs} << "";
        }
        {
            // A hint of 0 is blank and gives an empty tip, whereas the 5 in the next row is kept
            // as the text "5".
            OldFile f;
            f.integer(0).integer(0).text("").empties(17);
            QTest::newRow("hint 0") << f.bytes() << QStringList() << "";
        }
        {
            OldFile f;
            f.longValue(5).integer(0).text("").empties(17);
            QTest::newRow("hint a number") << f.bytes() << QStringList() << "5";
        }
        {
            OldFile f;
            f.text("").doubleValue(1.5).text("").empties(17);
            one(f, {"a", "", "", ""}, OldFile().integer(1), OldFile().integer(1));
            one(f, {"b", "", "", ""}, OldFile().integer(1), OldFile().integer(1));
            QTest::newRow("count 1.5 is 2")
                << f.bytes() << QStringList{u"Q|a*|1"_qs, u"Q|b*|1"_qs} << "";
        }
        {
            // 2.5 rounds to the even 2, so two questions are read. The 10 values of the third are
            // left over, and values left over at the end do not refuse the file.
            OldFile f;
            f.text("").doubleValue(2.5).text("").empties(17);
            one(f, {"a", "", "", ""}, OldFile().integer(1), OldFile().integer(1));
            one(f, {"b", "", "", ""}, OldFile().integer(1), OldFile().integer(1));
            one(f, {"c", "", "", ""}, OldFile().integer(1), OldFile().integer(1));
            QTest::newRow("count 2.5 is 2, the rest ignored")
                << f.bytes() << QStringList{u"Q|a*|1"_qs, u"Q|b*|1"_qs} << "";
        }
        {
            OldFile f;
            f.text("").text("1").text("").empties(17);
            one(f, {"a", "", "", ""}, OldFile().integer(1), OldFile().integer(1));
            QTest::newRow("count as a text") << f.bytes() << QStringList{u"Q|a*|1"_qs} << "";
        }
        {
            // An empty count stands for 0 questions. A null count is refused instead, see "count
            // null" below.
            OldFile f;
            f.text("").empty().text("").empties(17);
            QTest::newRow("count empty") << f.bytes() << QStringList() << "";
        }
    }
    void questions() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, outline);
        QFETCH(QString, tip);
        qd::xml::Document doc;
        qd::exchange::ImportError error;
        // The importer's own message is printed on failure, which tells why a row was refused.
        QVERIFY2(qd::exchange::importOldTest(file, u"t.dat"_qs, doc, error),
                 qPrintable(error.message));
        QCOMPARE(fixture::outline(doc, true), outline);
        QCOMPARE(doc.selectSingleNode(u"test/options/tip").text(), tip);
        // The questions node must be there even when the file holds no question.
        QVERIFY(doc.selectSingleNode(u"test/questions"));
    }

    // Files that are not (whole) old tests: refused with a message naming the file; the
    // document passed in is not touched.
    void refused_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says"); // a piece of the message besides the file name
        // Two questions make 20 + 2 * 10 = 40 values, the last being the right answer of "R" as an
        // integer of 4 bytes: 2 for the type code and 2 for the data. The cut rows are measured
        // from that end. Cutting 4 bytes leaves 39 whole values, and cutting 1 byte breaks value
        // 40.
        const QByteArray good =
            qdtest::oldTest("hint", {{"Q", {"a", "b", "", ""}, 1}, {"R", {"c", "d", "", ""}, 2}})
                .bytes();
        QTest::newRow("empty") << QByteArray() << mdlLanguage::GetLangString(5251).left(8);
        // A type code takes two bytes, so a lone 8 is half a code and already breaks value 1.
        QTest::newRow("one byte") << QByteArray("\x08", 1) << u"№ 1"_qs;
        // Cut at a value boundary: the last question's right answer is missing.
        QTest::newRow("cut at a boundary") << good.left(good.size() - 4) << u"№ 39"_qs;
        // Cut inside a value: inside the last value's data, inside a text, inside a type code.
        QTest::newRow("cut in a number") << good.left(good.size() - 1) << u"№ 40"_qs;
        // The raw bytes are a complete text code, 8 and 0, and then one of the two count bytes.
        // Two whole values come before, so the broken one is number 3.
        QTest::newRow("cut in a text count")
            << OldFile().text("").integer(0).raw(QByteArray("\x08\x00\x05", 3)).bytes()
            << u"№ 3"_qs;
        // A whole value would be 2 + 2 + 6 = 10 bytes. Six bytes leave the code, the count of 6
        // and just "ab", so the count has to be checked against what is left before the text is
        // taken.
        QTest::newRow("cut in a text") << OldFile().text("abcdef").bytes().left(6) << u"№ 1"_qs;
        QTest::newRow("cut in a type code")
            << OldFile().text("").integer(0).raw(QByteArray("\x02", 1)).bytes() << u"№ 3"_qs;
        QTest::newRow("unknown type 9") << OldFile().text("").integer(0).code(9).bytes() << u"9"_qs;
        // 0x2008 is 8200 in decimal, the form in which the message gives the code. It must not be
        // taken for a text because its low byte is 8.
        QTest::newRow("an array type") << OldFile().text("").code(0x2008).bytes() << u"8200"_qs;
        QTest::newRow("count negative")
            << OldFile().text("").integer(-1).text("").empties(17).bytes() << u"-1"_qs;
        // -0.6 rounds to -1 and is refused as negative. The message quotes the value as it stood
        // in the file, with the locale's comma, and not the rounded one.
        QTest::newRow("count -0.6")
            << OldFile().text("").doubleValue(-0.6).text("").empties(17).bytes() << u"-0,6"_qs;
        // NaN passes neither a "less than 0" nor a "greater than the limit" test, so it has to be
        // caught on its own before the count becomes an integer.
        QTest::newRow("count NaN")
            << OldFile().text("").doubleValue(std::nan("")).text("").empties(17).bytes()
            << mdlLanguage::GetLangString(5255).right(20);
        QTest::newRow("count a word")
            << OldFile().text("").text("many").text("").empties(17).bytes() << u"many"_qs;
        QTest::newRow("count null") << OldFile().text("").null().text("").empties(17).bytes()
                                    << mdlLanguage::GetLangString(5255).right(20);
        // 30 questions need 20 + 30 * 10 = 320 values, and the message states that total. The file
        // has just the 20 of the header.
        QTest::newRow("count beyond the file")
            << OldFile().text("").longValue(30).text("").empties(17).bytes() << u"320"_qs;
        // The message must contain 2000 and not the 10000020 values such a count would need, so
        // the limit on questions is checked before the length of the file.
        QTest::newRow("count beyond a test")
            << OldFile().text("").longValue(1000000).text("").empties(17).bytes() << u"2000"_qs;
        QTest::newRow("header short")
            << OldFile().text("").integer(0).text("").bytes() << u"№ 3"_qs;
        // The bytes come from a fixed formula, so the file is the same on every run. The first two
        // are 13 and 151; low byte first, that is type code 38669, which no value has.
        QByteArray junk(4096, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("binary junk") << junk << QString();
    }
    void refused() {
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        qd::xml::Document doc;
        // The document starts with content of its own, so both clearing it and half filling it
        // would show in the comparison at the end.
        doc.loadXml(u"<test><questions/></test>");
        const QString before = doc.xml();
        qd::exchange::ImportError error;
        QVERIFY(!qd::exchange::importOldTest(file, u"/tmp/folder/old test.dat"_qs, doc, error));
        QVERIFY2(error.message.contains(u"/tmp/folder/old test.dat"_qs), qPrintable(error.message));
        QVERIFY2(error.message.contains(says), qPrintable(error.message));
        // A refused import must leave no partial result. The header may be read without trouble
        // before the error comes, so nothing may reach the caller's document until the whole file
        // has been accepted.
        QCOMPARE(doc.xml(), before);
    }

    // A file cut anywhere is refused or read, never read past its end (checked by the
    // sanitizers), and no cut gives a test with more questions than the file holds.
    void everyCut() {
        const QByteArray good =
            qdtest::oldTest("hint", {{"Q", {"a", "b", "", ""}, 1}, {"R", {"c", "d", "", ""}, 2}})
                .bytes();
        // Runs from the empty file to one byte short of the whole. Both questions need all 40
        // values, so every one of these prefixes must be refused, wherever the cut falls.
        for (qsizetype n = 0; n < good.size(); ++n) {
            const QByteArray cut = good.left(n); // a copy: its end is the allocation's
            qd::xml::Document doc;
            qd::exchange::ImportError error;
            QVERIFY2(!qd::exchange::importOldTest(cut, u"cut.dat"_qs, doc, error),
                     qPrintable(QString::number(n)));
            // The message has to name the file at every cut, not just at those listed in
            // refused_data().
            QVERIFY(error.message.contains(u"cut.dat"_qs));
        }
    }
};

QTEST_MAIN(TestOldFormat)
#include "tst_old_format.moc"
