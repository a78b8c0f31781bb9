// The right-answer rule, the partner lookup of matching rows, item labels and the minutes spent.
#include "answer_cases.h"

#include "common/answer_rule.h"
#include "platform/codepage/codepage.h"
#include "platform/xml/xml.h"

#include <QtTest>

using qd::xml::Document;
using qd::xml::Node;

namespace {

// The caller owns the Document, so it still exists while the returned Node is in use.
Node parsed(Document &doc, const QString &xml) {
    // A fixture that does not parse is a mistake in the test itself, so the whole program stops
    // and prints the XML. QVERIFY is no option here, since it returns without a value.
    if (!doc.loadXml(xml))
        qFatal("fixture does not parse: %s", qPrintable(xml));
    return doc.documentElement();
}

} // namespace

// QtTest runs the private slots as tests; a slot with the suffix _data fills the table for its
// namesake, which then runs once for each row.
class TestAnswerRule : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before the other slots. The Cyrillic labels expected in letterByNum_data
    // follow this code page, where А to я take codes 192 to 255.
    void initTestCase() { qd::codepage::setCurrent(1251); }

    void isGoodAnswer_data() {
        QTest::addColumn<int>("index");
        // Only the index goes through the data table. Both slots read the same constant table, so
        // the index leads back to the case that named the row.
        const auto &table = answercases::cases();
        for (int i = 0; i < static_cast<int>(table.size()); ++i)
            QTest::newRow(table[i].name) << i;
    }
    void isGoodAnswer() {
        QFETCH(int, index);
        const answercases::Case &c = answercases::cases()[index];
        Document test, result;
        const Node quest = parsed(test, answercases::testQuestXml(c.question));
        const Node record = parsed(result, answercases::recordXml(1, c.rows));
        QCOMPARE(qd::answers::isGoodAnswer(quest, record), c.right);
    }

    // The record has no rows and the question is a choice question, a pair the shared table
    // expects to be right. A verdict of wrong can therefore only come from the null Node.
    void missingQuestionOrRecordIsWrong() {
        Document result;
        const Node record = parsed(result, answercases::recordXml(1, {}));
        QVERIFY(!qd::answers::isGoodAnswer(Node(), record));
        Document test;
        const Node quest = parsed(test, answercases::testQuestXml({"0", {"1"}}));
        QVERIFY(!qd::answers::isGoodAnswer(quest, Node()));
    }

    // 0 stands for each value that is not a positive whole number, so a stored "0" and unreadable
    // text give the same result. Blanks around the number are accepted.
    void questionNumber_data() {
        QTest::addColumn<QString>("rn");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("blanks") << " 3 " << 3;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-2" << 0;
        QTest::newRow("text") << "two" << 0;
        QTest::newRow("decimal") << "1.5" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void questionNumber() {
        QFETCH(QString, rn);
        QFETCH(int, expected);
        Document doc;
        // rn goes in unescaped, so a new data row must not contain markup characters such as < or
        // &.
        const Node record = parsed(doc, QStringLiteral("<quest><rn>%1</rn></quest>").arg(rn));
        QCOMPARE(qd::answers::questionNumber(record), expected);
    }

    // The result is the row that holds the partner text, counted from 1, and 0 when there is none.
    void equalSel_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("expected");
        // Row 1: left item 2; answer 2's partner text (sel 2) stands in row 3. Row 2: left item 1,
        // whose partner text no row holds. Row 3: left item 3; its partner (sel 3) stands in row 1.
        QTest::newRow("partner found") << 1 << 3;
        QTest::newRow("partner nowhere") << 2 << 0;
        QTest::newRow("partner in first row") << 3 << 1;
        QTest::newRow("no left item in the row") << 4 << 0;
        QTest::newRow("row zero") << 0 << 0;
    }
    void equalSel() {
        QFETCH(int, row);
        QFETCH(int, expected);
        Document doc;
        // Each a element carries two separate placements. The first one puts left item 2 in row 1
        // (pos 2, val1 1) and right text 3 also in row 1 (sel 3, val2 1). The "x" takes the place
        // of text 1, which leaves left item 1 without a partner.
        const Node record =
            parsed(doc, answercases::recordXml(
                            1, {{"2", "3", "1", "1"}, {"1", "x", "2", "2"}, {"3", "2", "3", "3"}}));
        QCOMPARE(qd::answers::equalSel(record, row), expected);
    }

    void equalSelGoesOnToTheNextLeftItem() {
        // Two rows claim row 1 on the left (a damaged file); the first has no partner, the
        // second has.
        Document doc;
        // Both elements have val1 1. Left item 5 finds no sel 5, then left item 2 finds sel 2 with
        // val2 4, so the answer is 4. A search that gave up at the first left item would return 0.
        const Node record =
            parsed(doc, answercases::recordXml(1, {{"5", "9", "1", "1"}, {"2", "2", "1", "4"}}));
        QCOMPARE(qd::answers::equalSel(record, 1), 4);
    }

    void letterByNum_data() {
        QTest::addColumn<QString>("option"); // null: missing
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // The Latin rows match code 64 + n: 5 gives 69, E, and 27 gives 91, the bracket. The
        // Cyrillic rows match 191 + n: 5 gives 196, Д, and 64 gives 255, я. Once the code would
        // pass 255, as with 64 + 192 = 256, the plain number is expected instead.
        QTest::newRow("ordering digits") << "0" << 5 << 4 << "5";
        QTest::newRow("ordering Latin") << "1" << 5 << 4 << "E";
        QTest::newRow("ordering Cyrillic") << "2" << 5 << 4 << "Д";
        QTest::newRow("Latin Z") << "1" << 26 << 4 << "Z";
        QTest::newRow("Latin past Z") << "1" << 27 << 4 << "[";
        QTest::newRow("Cyrillic Я") << "2" << 32 << 4 << "Я";
        QTest::newRow("Cyrillic small а") << "2" << 33 << 4 << "а";
        QTest::newRow("Cyrillic last") << "2" << 64 << 4 << "я";
        QTest::newRow("Cyrillic past the code page") << "2" << 65 << 4 << "65";
        QTest::newRow("Latin past the code page") << "1" << 192 << 4 << "192";
        // Only the exact texts "1" and "2" select letters in these rows; other spellings of the
        // same number fall back to digits.
        QTest::newRow("text 1.0") << "1.0" << 3 << 4 << "3";
        QTest::newRow("text 02") << "02" << 3 << 4 << "3";
        QTest::newRow("text 3") << "3" << 3 << 4 << "3";
        QTest::newRow("empty") << "" << 3 << 4 << "3";
        QTest::newRow("missing") << QString() << 5 << 4 << "5";
        QTest::newRow("choice type ignores the option") << "1" << 5 << 1 << "5";
    }
    void letterByNum() {
        QFETCH(QString, option);
        QFETCH(int, n);
        QFETCH(int, type);
        QFETCH(QString, expected);
        Document doc;
        QString xml = QStringLiteral("<options><version>2</version>");
        // A null option leaves the element out, while an empty one writes it without text; the
        // "missing" and "empty" rows need this difference.
        if (!option.isNull())
            xml += QStringLiteral("<order_num_type>%1</order_num_type>").arg(option);
        xml += QStringLiteral("</options>");
        const Node options = parsed(doc, xml);
        QCOMPARE(qd::answers::letterByNum(n, qd::QuestionType(type), options), expected);
        // The fixture had no such element, yet it must read 0 after the call. Asking for a label
        // can thus change the options, even through a const Node.
        if (option.isNull() && type == 4)
            QCOMPARE(options.child(u"order_num_type").text(), QStringLiteral("0"));
    }

    void letterByNumMatchingUsesItsOwnOption() {
        Document doc;
        // order_num_type asks for letters here, so the plain "2" expected below shows that
        // matching does not look at it.
        const Node options = parsed(doc, QStringLiteral("<options><order_num_type>1"
                                                        "</order_num_type></options>"));
        QCOMPARE(qd::answers::letterByNum(2, qd::QuestionType::Matching, options),
                 QStringLiteral("2"));
        QCOMPARE(options.child(u"compl_num_type").text(), QStringLiteral("0"));
        // The same options node is used again, so the second call must read the option afresh: 2
        // now becomes B.
        options.child(u"compl_num_type").setText(QStringLiteral("1"));
        QCOMPARE(qd::answers::letterByNum(2, qd::QuestionType::Matching, options),
                 QStringLiteral("B"));
    }

    // Clock minutes touched are counted, both ends included, not the time elapsed. From 10:00:59
    // to 10:01:00 is one second but touches two minutes; from 23:58:30 to 00:02:10 touches 23:58,
    // 23:59, 00:00, 00:01 and 00:02, which makes 5.
    void minutesSpent_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("expected"); // -1: unknown
        const QDate d(2024, 3, 5);
        QTest::newRow("across a minute boundary")
            << QDateTime(d, QTime(10, 0, 59)) << QDateTime(d, QTime(10, 1, 0)) << 2;
        QTest::newRow("within one minute")
            << QDateTime(d, QTime(10, 0, 0)) << QDateTime(d, QTime(10, 0, 59)) << 1;
        QTest::newRow("same moment")
            << QDateTime(d, QTime(10, 0)) << QDateTime(d, QTime(10, 0)) << 1;
        QTest::newRow("past midnight")
            << QDateTime(d, QTime(23, 58, 30)) << QDateTime(d.addDays(1), QTime(0, 2, 10)) << 5;
        QTest::newRow("end before start")
            << QDateTime(d, QTime(10, 5)) << QDateTime(d, QTime(10, 0)) << -1;
        QTest::newRow("no end") << QDateTime(d, QTime(10, 5)) << QDateTime() << -1;
        QTest::newRow("no start") << QDateTime() << QDateTime(d, QTime(10, 5)) << -1;
    }
    void minutesSpent() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, expected);
        // The result is empty for a missing or reversed time. Since the smallest count expected is
        // 1, -1 can stand for it without a clash.
        QCOMPARE(qd::answers::minutesSpent(start, end).value_or(-1), expected);
    }
};

// This main creates no GUI application, so the tests run without a display. The moc include after
// it is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestAnswerRule)
#include "tst_answer_rule.moc"
