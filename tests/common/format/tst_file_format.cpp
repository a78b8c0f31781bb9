/*
 * Checks how numbers, question types and question positions are read from and written to a test
 * document. The number tests feed plain texts to qd::wholeNumber, readDecimal and writeDecimal.
 * The others build small XML documents and look questions up through qd::QuestionIndex, which
 * counts from 1 and has to be told with follow() when its document was loaded anew. Tables in the
 * _data functions supply the rows for the slots of the same name.
 */
#include "common/file_format.h"
#include "common/testdoc.h"

#include <QLocale>
#include <QTest>

#include <climits>

using qd::QuestionType;
using qd::xml::Document;

class TestTestFormat : public QObject {
    Q_OBJECT
private slots:
    // The rule behind the rows: skip blanks, take one sign, then read digits up to the first other
    // character. No digits gives 0, and there is no error flag.
    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "42" << 42;
        QTest::newRow("written as a decimal") << "1.0" << 1;
        // The fraction is cut off, not rounded: 3,7 gives 3.
        QTest::newRow("decimal comma") << "3,7" << 3;
        QTest::newRow("leading blanks") << "  \t7" << 7;
        QTest::newRow("trailing text") << "12abc" << 12;
        QTest::newRow("minus") << "-1" << -1;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("not a number") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sign alone") << "-" << 0;
        QTest::newRow("blank between sign and digits") << "- 3" << 0;
        // Values outside int stop at the nearest limit instead of wrapping.
        QTest::newRow("too large") << "99999999999999999999" << INT_MAX;
        QTest::newRow("too small") << "-99999999999999999999" << INT_MIN;
        // The digits alone, 2147483648, are one more than INT_MAX, so the sign has to be
        // considered before the limit is applied.
        QTest::newRow("smallest int") << "-2147483648" << INT_MIN;
        // Five above INT_MIN: a large negative value that fits must come through unchanged.
        QTest::newRow("colour") << "-2147483643" << -2147483643;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(qd::wholeNumber(text), value);
    }

    void decimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("comma") << "1,5" << 1.5 << true;
        QTest::newRow("point") << "1.5" << 1.5 << true;
        QTest::newRow("whole") << "3" << 3.0 << true;
        QTest::newRow("blanks") << " 2 " << 2.0 << true;
        QTest::newRow("negative") << "-0,5" << -0.5 << true;
        QTest::newRow("not a number") << "abc" << 0.0 << false;
        QTest::newRow("empty") << "" << 0.0 << false;
        // The text is a well-formed number but too large for a double; it counts as a failure with
        // value 0, not as infinity.
        QTest::newRow("infinite") << "1e999" << 0.0 << false;
    }
    void decimals() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so the test fails if readDecimal leaves it
        // untouched.
        bool parsed = !ok;
        QCOMPARE(qd::readDecimal(text, &parsed), value);
        QCOMPARE(parsed, ok);
    }

    void writtenDecimals_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        // This is the largest number of places, not a fixed one: 2.0 with one place is "2", and
        // 2.125 with four is "2,125".
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("ru one place") << ru << 1.5 << 1 << "1,5";
        QTest::newRow("ru whole") << ru << 2.0 << 1 << "2";
        // 0.25 is exact in binary, so this is a true tie; rounding half to even would give 0,2.
        QTest::newRow("ru half up") << ru << 0.25 << 1 << "0,3";
        QTest::newRow("ru negative half away") << ru << -0.25 << 1 << "-0,3";
        QTest::newRow("ru four places") << ru << 2.125 << 4 << "2,125";
        QTest::newRow("ru no grouping") << ru << 12345.5 << 1 << "12345,5";
        // -0.01 rounds to zero at one place, and the minus sign must go with it.
        QTest::newRow("minus zero") << ru << -0.01 << 1 << "0";
        QTest::newRow("us") << us << 1.5 << 1 << "1.5";
    }
    void writtenDecimals() {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // writeDecimal takes no locale and follows the default one, so the row's locale is
        // installed for the two calls.
        QLocale::setDefault(locale);
        const QString written = qd::writeDecimal(value, decimals);
        const double back = qd::readDecimal(written);
        // The default goes back before the comparisons, because a failing QCOMPARE leaves the
        // function at once and the locale would stay set for the tests that follow.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(written, text);
        QCOMPARE(back, text.replace(u',', u'.').toDouble());
    }

    void questionTypes_data() {
        QTest::addColumn<QString>("quest");
        QTest::addColumn<int>("type");
        QTest::newRow("no type") << "<quest/>" << 0;
        QTest::newRow("empty type") << "<quest><type/></quest>" << 0;
        QTest::newRow("single") << "<quest><type>1</type></quest>" << 1;
        QTest::newRow("written as a decimal") << "<quest><type>4.0</type></quest>" << 4;
        // A number outside the known types is passed on as it is, not turned into 0; the column is
        // an int so that it can be stated.
        QTest::newRow("unknown kept") << "<quest><type>7</type></quest>" << 7;
    }
    void questionTypes() {
        QFETCH(QString, quest);
        QFETCH(int, type);
        Document doc;
        QVERIFY(doc.loadXml(quest));
        QCOMPARE(static_cast<int>(qd::questionType(doc.documentElement())), type);
    }

    // What the builder writes for each type reads back as that type.
    void typesRoundTrip() {
        Document doc;
        QVERIFY(doc.loadXml(u"<test><questions/></test>"));
        const auto questions = doc.documentElement().child(u"questions");
        // The order matters: question n in the document is compared with entry n - 1 here.
        const QuestionType all[] = {QuestionType::MultipleChoice, QuestionType::SingleChoice,
                                    QuestionType::TextInput, QuestionType::Matching,
                                    QuestionType::Ordering};
        for (QuestionType t : all)
            mdlCommonFunction::AddQuestion(questions, t);
        const qd::QuestionIndex index(doc);
        QCOMPARE(index.count(), 5);
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(qd::questionType(index.quest(n)), all[n - 1]);
    }

    void questionIndex() {
        Document doc;
        // The element between the two quests must not be counted, so question 2 is the third
        // child.
        QVERIFY(doc.loadXml(u"<test><questions><quest><question>1</question></quest><other/>"
                            "<quest><question>2</question></quest></questions></test>"));
        // An index that follows no document yet must answer with 0 questions and null nodes.
        qd::QuestionIndex index;
        QCOMPARE(index.count(), 0);
        QVERIFY(index.quest(1).isNull());
        index.follow(doc);
        QCOMPARE(index.count(), 2);
        QCOMPARE(index.quest(2).child(u"question").text(), QString("2"));
        // Numbers just outside 1 to count give a null node.
        QVERIFY(index.quest(0).isNull());
        QVERIFY(index.quest(3).isNull());
        // questNode uses the same numbering but searches the document directly, without an index.
        QCOMPARE(qd::questNode(doc, 1).child(u"question").text(), QString("1"));
        QVERIFY(qd::questNode(doc, 3).isNull());

        // A document loaded anew (a new root) or another document is indexed again.
        QVERIFY(doc.loadXml(u"<test><questions><quest><question>only</question></quest>"
                            "</questions></test>"));
        // The Document object is the same as before but its tree was replaced, so comparing the
        // object alone would keep the two old questions.
        index.follow(doc);
        QCOMPARE(index.count(), 1);
        QCOMPARE(index.quest(1).child(u"question").text(), QString("only"));
        // An empty document has no root, and following it must clear the earlier questions.
        Document other;
        index.follow(other);
        QCOMPARE(index.count(), 0);
    }
};

QTEST_MAIN(TestTestFormat)
#include "tst_file_format.moc"
