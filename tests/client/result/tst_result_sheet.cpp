// Scoring an attempt, the number texts of the sheet, and filling the result template.
#include "common/answers/answer_cases.h"

#include "client/result/result_sheet.h"
#include "common/grade_rule.h"
#include "platform/codepage/codepage.h"
#include "platform/xml/xml.h"

#include <QTextDocument>
#include <QtTest>

using qd::xml::Document;

namespace {

// A test of the given questions (with their points) and a result with one record per question.
struct Run {
    // Filling a sheet writes the points, the number of right answers and the grade's name into
    // result, even through a const Run, and the cases read them back from there.
    Document test, result;
};

// Writes both documents as XML text and parses them. A question with no entry in points is worth
// 1. The options text goes inside the options element, while category is a whole element placed
// after it, and info is the inner text of the attempt's info element.
Run makeRun(const std::vector<answercases::Case> &cases, const QStringList &points = {},
            const QString &options = {}, const QString &category = {},
            const QString &info = QStringLiteral("<username>Ivanov</username>"
                                                 "<testname>Physics</testname>")) {
    QString t = QStringLiteral("<test><questions>");
    for (size_t i = 0; i < cases.size(); ++i)
        t += answercases::testQuestXml(cases[i].question,
                                       points.value(static_cast<int>(i), QStringLiteral("1")));
    t += QStringLiteral("</questions><options>%1</options>%2</test>").arg(options, category);
    // The score elements start at zero or empty, so there is a place for the filled values and a
    // case can tell whether they were written.
    QString r = QStringLiteral("<results><result><info>%1<point>0</point><good_q>0</good_q>"
                               "<verdikt></verdikt></info>")
                    .arg(info);
    // Records are numbered from 1 in the order of the questions. The scorer pairs a record with
    // its question by this number.
    for (size_t i = 0; i < cases.size(); ++i)
        r += answercases::recordXml(static_cast<int>(i) + 1, cases[i].rows);
    r += QStringLiteral("</result></results>");
    Run run;
    // Stops the program at once, since a fixture that does not parse would otherwise look like a
    // wrong score.
    if (!run.test.loadXml(t) || !run.result.loadXml(r))
        qFatal("bad fixture");
    return run;
}

// The key marks the first of two answers, and the rows choose position 1 and leave position 2,
// which agrees with it.
answercases::Case rightCase() {
    return {"right", {"1", {"1", "0"}}, {{"1", "1"}, {"2", "0"}}, true};
}
// The same key with the choice turned round: position 1 is left and position 2 chosen.
answercases::Case wrongCase() {
    return {"wrong", {"1", {"1", "0"}}, {{"1", "0"}, {"2", "1"}}, false};
}

// Puts the template into the test's options, fills a sheet from it and returns the text without
// formatting. It relies on the options element that makeRun writes even when no options are given.
// Pass out to see the grade index and the minutes as well.
QString plainSheet(const Run &run, const QString &templ, const qd::report::SheetContext &ctx,
                   qd::report::SheetOutcome *out = nullptr) {
    Document test = run.test;
    test.documentElement()
        .child(u"options")
        .appendChild(test.createElement(QStringLiteral("template_result")))
        .setText(templ);
    QTextDocument sheet;
    const auto o = qd::report::fillResultSheet(sheet, test, run.result, ctx);
    if (out)
        *out = o;
    return sheet.toPlainText();
}

} // namespace

// A case builds a Run, then either scores it with countResultPoint or fills a sheet through
// plainSheet and compares the text. Points are whole numbers of ten-thousandths, so 75000 stands
// for 7,5 and sums of fractions stay exact. The expected texts depend on the default locale set in
// initTestCase, so a case that changes it must put it back.
class TestResultSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        qd::codepage::setCurrent(1251);
        // Gives the decimal comma, the day.month.year dates and the grouping space that the
        // expected texts use, whatever the machine's own locale is.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // The scorer agrees with the rule on every case of the rule's table.
    void scoringFollowsTheRule() {
        const auto &cases = answercases::cases();
        QStringList points;
        qint64 expectedPoints = 0;
        int expectedRight = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            // Worth goes 1, 2, 3, 1, 2, 3 and so on, so crediting the wrong question can show in
            // the sum even when the number of right answers agrees.
            const int p = static_cast<int>(i % 3) + 1;
            points << QString::number(p);
            if (cases[i].right) {
                ++expectedRight;
                // Score.points is in the fixed scale, so a right question worth 2 adds 2 *
                // FixedScale.
                expectedPoints += p * qd::grades::FixedScale;
            }
        }
        const Run run = makeRun(cases, points);
        const qd::report::Score s = qd::report::countResultPoint(run.test, run.result);
        QCOMPARE(s.rightCount, expectedRight);
        QCOMPARE(s.points, expectedPoints);
    }

    void scoring_data() {
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QString>("pattern"); // R right, W wrong, per question
        QTest::addColumn<QString>("scored");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("possible");
        QTest::newRow("all or nothing") << QStringList{"2", "3"} << "RW"
                                        << "2" << 1 << "5";
        // Points may be written with a comma or a point; the texts that come out have the locale's
        // comma in both cases.
        QTest::newRow("fractions with a comma") << QStringList{"1,25", "0,5"} << "RR"
                                                << "1,75" << 2 << "1,75";
        // 0.0001 is the smallest step the fixed scale holds: 12500 + 1 = 12501, shown as 1,2501.
        QTest::newRow("fractions with a point") << QStringList{"1.25", "0.0001"} << "RR"
                                                << "1,2501" << 2 << "1,2501";
        // The question whose points do not read still counts as answered right, which is why right
        // is 2 while only the 2 points of the other are scored.
        QTest::newRow("garbage points are 0") << QStringList{"abc", "2"} << "RR"
                                              << "2" << 2 << "2";
        // The lowered worth counts in both totals: 0,7 scored, and 0,7 + 1 = 1,7 possible.
        QTest::newRow("lowered by a tip") << QStringList{"0,7", "1"} << "RW"
                                          << "0,7" << 1 << "1,7";
        QTest::newRow("three of five") << QStringList{"1", "1", "1", "1", "1"} << "RWRWR"
                                       << "3" << 3 << "5";
        QTest::newRow("nothing right") << QStringList{"1"} << "W"
                                       << "0" << 0 << "1";
    }
    void scoring() {
        QFETCH(QStringList, points);
        QFETCH(QString, pattern);
        QFETCH(QString, scored);
        QFETCH(int, right);
        QFETCH(QString, possible);
        std::vector<answercases::Case> cases;
        // One letter makes one question, so the pattern must be as long as the list of points; a
        // question beyond the list would be worth 1.
        for (QChar c : pattern)
            cases.push_back(c == u'R' ? rightCase() : wrongCase());
        const Run run = makeRun(cases, points);
        const qd::report::Score s = qd::report::countResultPoint(run.test, run.result);
        QCOMPARE(qd::report::numberText(s.points), scored);
        QCOMPARE(s.rightCount, right);
        QCOMPARE(qd::report::numberText(s.possible), possible);
    }

    void recordOfAQuestionTheTestLacks() {
        Run run = makeRun({rightCase()});
        // The test has one question, so record 7 matches none. The answer in it is right, yet it
        // must earn nothing.
        run.result.documentElement().child(u"result").child(u"quest").child(u"rn").setText(
            QStringLiteral("7"));
        const auto s = qd::report::countResultPoint(run.test, run.result);
        QCOMPARE(s.rightCount, 0);
        QCOMPARE(s.points, 0);
    }

    void numberText_data() {
        QTest::addColumn<qint64>("fixed");
        QTest::addColumn<QString>("text");
        // 70000 / 10000 = 7, with no comma and no trailing zeros.
        QTest::newRow("whole") << qint64(70000) << "7";
        QTest::newRow("half") << qint64(75000) << "7,5";
        QTest::newRow("four places") << qint64(12345) << "1,2345";
        QTest::newRow("zero") << qint64(0) << "0";
        // The value is beyond 32 bits, and the text has no spaces between thousands, unlike the
        // percent text.
        QTest::newRow("no grouping") << qint64(123456780000) << "12345678";
        QTest::newRow("negative") << qint64(-5000) << "-0,5";
    }
    void numberText() {
        QFETCH(qint64, fixed);
        QFETCH(QString, text);
        QCOMPARE(qd::report::numberText(fixed), text);
    }

    void percentText_data() {
        QTest::addColumn<qint64>("points");
        QTest::addColumn<qint64>("possible");
        QTest::addColumn<QString>("text");
        // Percents are rounded to whole numbers, halves up: 66,67 gives 67, 12,5 gives 13 and 0,5
        // gives 1. Only the ratio counts, so small plain numbers do here in place of scaled
        // points.
        QTest::newRow("2 of 3") << qint64(2) << qint64(3) << "67";
        QTest::newRow("1 of 8") << qint64(1) << qint64(8) << "13";
        QTest::newRow("all") << qint64(8) << qint64(8) << "100";
        // With nothing possible there is no ratio to take, and the text is 0 instead of a division
        // by zero.
        QTest::newRow("nothing possible") << qint64(0) << qint64(0) << "0";
        QTest::newRow("half rounds up") << qint64(1) << qint64(200) << "1";
        // 50 of 1 is 5000 percent, written with a no-break space between the thousands.
        QTest::newRow("grouped") << qint64(50) << qint64(1) << QStringLiteral("5\u00a0000");
    }
    void percentText() {
        QFETCH(qint64, points);
        QFETCH(qint64, possible);
        QFETCH(QString, text);
        QCOMPARE(qd::report::percentText(points, possible), text);
    }

    void sheetTokens() {
        const QString templ = QStringLiteral(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 N=?01? G=?02? D=?03? T=?04? Q=?05? R=?06? "
            "P=?07? A=?08? M=?09? %=?10? d=?11? t=?12? g=?13? again ?01?\\par}");
        // The sheet below comes to 71 percent, which misses the grade at 90 and gets the one at 0.
        const QString category = QStringLiteral(
            "<category><cat><level>90</level><condition>3</condition><name>five</name>"
            "<descr>{\\rtf1\\ansi excellent}</descr></cat><cat><level>0</level><condition>3"
            "</condition><name>three</name><descr>{\\rtf1\\ansi fair}</descr></cat></category>");
        // Questions one and three are right: 1 + 1,5 = 2,5 points of 3,5, which is 71,4 percent
        // and prints as 71. The start and end are one second apart but on two sides of a full
        // minute, and M=2 is expected: neither the time elapsed nor the plain difference of the
        // minutes, which is 1.
        const Run run =
            makeRun({rightCase(), wrongCase(), rightCase()}, {"1", "1", "1,5"}, {}, category,
                    QStringLiteral("<starttime>05.03.2024 10:00:59</starttime>"
                                   "<endtime>05.03.2024 10:01:00</endtime>"
                                   "<testname>Physics</testname>"
                                   "<username>Ivanov ?13?</username>"));
        qd::report::SheetContext ctx;
        ctx.countQuest = 3;
        ctx.group = QStringLiteral("7B");
        // A fixed moment makes the date and time tokens predictable.
        ctx.now = QDateTime(QDate(2024, 3, 6), QTime(9, 5, 7));
        qd::report::SheetOutcome out;
        const QString text = plainSheet(run, templ, ctx, &out);
        // A value holding a token is not searched again; a second token stays as written.
        QCOMPARE(text.trimmed(),
                 QStringLiteral("N=Ivanov ?13? G=three D=fair T=Physics Q=3 R=2 P=2,5 "
                                "A=3,5 M=2 %=71 d=06.03.2024 t=09:05:07 g=7B again ?01?"));
        // Grades are counted from 0, so 1 is the second in the list, "three".
        QCOMPARE(out.grade, 1);
        // Filling the sheet also stores the score in the result, as the same texts the sheet
        // shows.
        const auto info = run.result.documentElement().child(u"result").child(u"info");
        QCOMPARE(info.child(u"point").text(), QStringLiteral("2,5"));
        QCOMPARE(info.child(u"good_q").text(), QStringLiteral("2"));
        QCOMPARE(info.child(u"verdikt").text(), QStringLiteral("three"));
    }

    // The author's grade texts may use the later variables and get them filled; what the learner
    // typed stays as typed, whatever it holds.
    void gradeTextsFillTheLaterVariables() {
        // Variables are filled in the order of their numbers, so ?09?, ?11? and ?13? in these
        // texts are still to come when the grade is put in. ?01? has had its turn by then and
        // stays as written.
        const QString category = QStringLiteral(
            "<category><cat><level>0</level><condition>3</condition><name>pass ?11?</name>"
            "<descr>in ?09? min, ?13?, ?01?</descr></cat></category>");
        const Run run = makeRun({rightCase()}, {}, {}, category,
                                QStringLiteral("<starttime>05.03.2024 10:00:59</starttime>"
                                               "<endtime>05.03.2024 10:01:00</endtime>"
                                               "<testname>Physics</testname>"
                                               "<username>?04? Ivanov</username>"));
        qd::report::SheetContext ctx;
        // The group goes in after ?12? has been filled, and the token typed in it must stay. The
        // ?04? in the user name is the harder case, because that variable's turn comes after the
        // name is in the sheet.
        ctx.group = QStringLiteral("?12? 7B");
        ctx.now = QDateTime(QDate(2024, 3, 6), QTime(9, 5, 7));
        // The grade stands ahead of the template's own ?09?, ?11? and ?13? and uses up their one
        // filling, so those three stay as written. ?12? is not in the grade, so the template's own
        // gets the time.
        const QString text =
            plainSheet(run, QStringLiteral("{\\rtf1 ?01?|?02?|?03?|?09?|?11?|?12?|?13?}"), ctx);
        // Each variable once, the first remaining one: those in the grade come first.
        QCOMPARE(text, QStringLiteral("?04? Ivanov|pass 06.03.2024|in 2 min, ?12? 7B, ?01?|?09?|"
                                      "?11?|09:05:07|?13?"));
    }

    // "?11?" is the date as the programs write dates: a four-digit year in every locale.
    void dateHasItsFourDigitYear_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::newRow("ru_RU") << "ru_RU"
                               << "06.03.2024";
        // The order and the missing leading zeros are the locale's own; only the year is made
        // longer than in its short form.
        QTest::newRow("en_US") << "en_US"
                               << "3/6/2024";
        QTest::newRow("de_DE") << "de_DE"
                               << "06.03.2024";
    }
    void dateHasItsFourDigitYear() {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const Run run = makeRun({rightCase()});
        qd::report::SheetContext ctx;
        ctx.now = QDateTime(QDate(2024, 3, 6), QTime(9, 5, 7));
        const QString text = plainSheet(run, QStringLiteral("{\\rtf1 ?11?}"), ctx);
        // Put back before the comparison, because a failing QCOMPARE returns from the function and
        // would leave the later cases with this locale.
        QLocale::setDefault(before);
        QCOMPARE(text, date);
    }

    void withoutGradesTheGradeTokensStay() {
        // An empty category element means there are no grades at all: the name and description
        // tokens stay as written, while the points are still filled in.
        const Run run = makeRun({rightCase()}, {}, {}, QStringLiteral("<category/>"));
        const QString text = plainSheet(run, QStringLiteral("{\\rtf1 ?02?|?03?|?07?}"), {});
        QCOMPARE(text, QStringLiteral("?02?|?03?|1"));
        QCOMPARE(
            run.result.documentElement().child(u"result").child(u"info").child(u"verdikt").text(),
            QString());
    }

    void noGradeHoldsGivesTheFirst() {
        const QString category = QStringLiteral(
            "<category><cat><level>10</level><condition>0</condition><name>ten</name><descr/>"
            "</cat></category>");
        // The wrong answer gives 0 percent, which does not meet the only grade, yet the sheet
        // names that grade instead of leaving the token.
        const Run run = makeRun({wrongCase()}, {}, {}, category);
        QCOMPARE(plainSheet(run, QStringLiteral("{\\rtf1 ?02?}"), {}), QStringLiteral("ten"));
    }

    void datesThatDoNotReadLeaveTheMinutesEmpty() {
        // Only the start fails to read, and that is enough to leave no duration.
        const Run run = makeRun({rightCase()}, {}, {}, {},
                                QStringLiteral("<starttime>sometime</starttime>"
                                               "<endtime>05.03.2024 10:01:00</endtime>"));
        qd::report::SheetOutcome out;
        QCOMPARE(plainSheet(run, QStringLiteral("{\\rtf1 [?09?]}"), {}, &out),
                 QStringLiteral("[]"));
        // The token is replaced by nothing, not left as written, and the outcome holds no value,
        // which is different from 0 minutes.
        QVERIFY(!out.minutes);
    }

    void templateThatIsNotRtfUsesTheBuiltInOne_data() {
        QTest::addColumn<QString>("templ");
        QTest::newRow("empty") << "";
        QTest::newRow("plain text") << "Name: ?01?";
    }
    void templateThatIsNotRtfUsesTheBuiltInOne() {
        QFETCH(QString, templ);
        const Run run = makeRun({rightCase()});
        const QString text = plainSheet(run, templ, {});
        QVERIFY2(text.contains(QStringLiteral("Ivanov")), qPrintable(text));
        // The plain text template has no place for the test's name, so finding it shows that the
        // built-in template was used and not this one with its token filled.
        QVERIFY(text.contains(QStringLiteral("Physics")));
        QVERIFY(!text.contains(QStringLiteral("?01?")));
    }

    void tokenAcrossFormattingRuns() {
        const Run run = makeRun({rightCase()});
        // The bold 1 splits the token into three runs of different format, so it can only be found
        // in the text of the whole document, not in one run or in the RTF source.
        const QString text = plainSheet(run, QStringLiteral("{\\rtf1 [?0{\\b 1}?]}"), {});
        QCOMPARE(text, QStringLiteral("[Ivanov]"));
    }
};

QTEST_MAIN(TestResultSheet)
#include "tst_result_sheet.moc"
