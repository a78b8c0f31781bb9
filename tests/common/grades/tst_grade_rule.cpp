// The grade rule over a grading scale, in the client's fixed-point form and the editor's whole
// points, and the condition captions.
#include "common/grade_rule.h"
#include "common/mdlLanguage.h"
#include "platform/xml/xml.h"

#include <QtTest>

using qd::xml::Document;
using qd::xml::Node;

namespace {

// A scale written as "condition:level" entries separated by blanks; "-" leaves a field out.
Node scale(Document &doc, const QString &spec) {
    // The XML is built as text so that fields can be missing or malformed. "3:90 -:0" gives g0
    // with both fields and g1 with a level but no condition. An empty spec gives a category
    // without grades.
    QString xml = QStringLiteral("<category>");
    int i = 0;
    for (const QString &entry : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u':');
        xml += QStringLiteral("<cat>");
        // "-" leaves the element out, while an entry such as "3:" writes an empty one.
        // QStringList::value yields an empty string past the end, so a missing colon does no harm
        // here.
        if (parts.value(1) != u"-")
            xml += QStringLiteral("<level>%1</level>").arg(parts.value(1));
        if (parts.value(0) != u"-")
            xml += QStringLiteral("<condition>%1</condition>").arg(parts.value(0));
        xml += QStringLiteral("<name>g%1</name><descr/></cat>").arg(i++);
    }
    xml += QStringLiteral("</category>");
    // A scale that does not parse is a mistake in the test table, so the run is aborted instead of
    // reporting a wrong grade.
    if (!doc.loadXml(xml))
        qFatal("bad scale");
    return doc.documentElement();
}

} // namespace

// The result of the rule is the zero-based position of the first grade whose condition holds, or 0
// if none does. The rows fix the condition codes: 0 equal, 1 greater, 2 less, 3 greater or equal,
// 4 less or equal, each comparing the points with the level.
class TestGradeRule : public QObject {
    Q_OBJECT

private slots:
    void resultBall_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("points"); // a decimal with a point
        QTest::addColumn<int>("expected");
        const QString abc = QStringLiteral("3:90 3:70 3:0");
        QTest::newRow("middle grade") << abc << "75" << 1;
        // 95 meets all three conditions of the scale, and the order of the grades decides, not the
        // closest level.
        QTest::newRow("first match wins") << abc << "95" << 0;
        QTest::newRow("last grade covers the rest") << abc << "0" << 2;
        QTest::newRow("just below a level") << abc << "89.9999" << 1;
        QTest::newRow("exactly a level") << abc << "70" << 1;
        // Falling back to 0 means that the result cannot tell a match with the first grade from no
        // match.
        QTest::newRow("none holds gives the first") << "0:10"
                                                    << "9.5" << 0;
        // 9.5 is neither below 9 nor at least 10 but is above 9, so the third grade applies.
        // Points rounded to 10 would give position 1 instead.
        QTest::newRow("fraction below a level") << "2:9 3:10 1:9"
                                                << "9.5" << 2;
        QTest::newRow("less skips the equal level") << "2:5 3:5"
                                                    << "5" << 1;
        QTest::newRow("less holds below") << "2:5 3:5"
                                          << "4.9999" << 0;
        QTest::newRow("greater") << "1:5 4:5"
                                 << "5.0001" << 0;
        QTest::newRow("less or equal") << "1:5 4:5"
                                       << "5" << 1;
        QTest::newRow("equal zero only for zero") << "0:0 3:0"
                                                  << "0" << 0;
        // The smallest fractions count: rounding 0.0001 to 0 would make the first grade match.
        QTest::newRow("equal zero not for a fraction") << "0:0 3:0"
                                                       << "0.0001" << 1;
        QTest::newRow("condition 7 never holds") << "7:0 3:0"
                                                 << "5" << 1;
        QTest::newRow("condition -1 never holds") << "-1:0 3:0"
                                                  << "5" << 1;
        QTest::newRow("condition not a number") << "x:0 3:0"
                                                << "5" << 1;
        QTest::newRow("condition missing") << "-:0 3:0"
                                           << "5" << 1;
        // Taking the missing level as 0 would let 5 pass the first grade. The expected 1 shows
        // that the grade is skipped; the unreadable and the empty level below work the same way.
        QTest::newRow("level missing") << "3:- 3:0"
                                       << "5" << 1;
        QTest::newRow("level not a number") << "3:ten 3:0"
                                            << "5" << 1;
        QTest::newRow("level empty") << "3: 3:0"
                                     << "5" << 1;
        QTest::newRow("level with a comma") << "3:7,5 3:0"
                                            << "7.5" << 0;
        QTest::newRow("level with a point") << "3:7.5 3:0"
                                            << "7.4999" << 1;
        QTest::newRow("overlapping grades: first") << "3:10 3:20"
                                                   << "25" << 0;
        QTest::newRow("negative points") << "2:0 3:0"
                                         << "-1" << 0;
        // 0 is returned even though the scale has no grade at that position.
        QTest::newRow("empty scale") << ""
                                     << "5" << 0;
    }
    void resultBall() {
        QFETCH(QString, scale);
        QFETCH(QString, points);
        QFETCH(int, expected);
        Document doc;
        // The leading :: is needed because QFETCH declares a local variable named scale, which
        // hides the helper function.
        const Node category = ::scale(doc, scale);
        // The points are scaled first and then rounded to the nearest unit. A decimal such as
        // 89.9999 is not exact in a double, and plain truncation could land one unit too low.
        const qint64 fixed = std::llround(points.toDouble() * qd::grades::FixedScale);
        QCOMPARE(qd::grades::resultBall(category, fixed), expected);
    }

    // Here points are whole and the level is rounded to a whole number before the comparison.
    void resultBallWhole_data() {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("expected");
        QTest::newRow("middle grade") << "3:90 3:70 3:0" << 75 << 1;
        QTest::newRow("level with a half rounds to even") << "0:2 3:0" << 2 << 0;
        // With the next row this pins rounding half to even. Rounding up would make 2.5 a 3 and
        // truncating would make 3.5 a 3; either would miss the equal condition and give 1.
        QTest::newRow("level 2.5 is 2") << "0:2.5 3:0" << 2 << 0;
        QTest::newRow("level 3.5 is 4") << "0:3.5 3:0" << 4 << 0;
        QTest::newRow("none holds") << "0:10" << 9 << 0;
        // Code 9 is unknown, so that grade is passed over, and 1 <= 1 holds for the second.
        QTest::newRow("bad condition skipped") << "9:1 4:1" << 1 << 1;
    }
    void resultBallWhole() {
        QFETCH(QString, scale);
        QFETCH(int, points);
        QFETCH(int, expected);
        Document doc;
        QCOMPARE(qd::grades::resultBallWhole(::scale(doc, scale), points), expected);
    }

    // Positions start at 0, so in a scale of two grades 2 is already outside. Positions outside
    // give a null node, and a null category counts as having no grades.
    void gradeCountAndGradeAt() {
        Document doc;
        const Node category = scale(doc, QStringLiteral("3:90 3:70"));
        QCOMPARE(qd::grades::gradeCount(category), 2);
        QCOMPARE(qd::grades::gradeAt(category, 1).child(u"name").text(), QStringLiteral("g1"));
        QVERIFY(qd::grades::gradeAt(category, 2).isNull());
        QVERIFY(qd::grades::gradeAt(category, -1).isNull());
        QCOMPARE(qd::grades::gradeCount(Node()), 0);
    }

    // Codes without a caption give an empty string, below the range as well as above it.
    void conditionName_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::newRow("0") << 0 << "Равно";
        QTest::newRow("3") << 3 << "Больше/равно";
        QTest::newRow("4") << 4 << "Меньше/равно";
        QTest::newRow("5") << 5 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void conditionName() {
        QFETCH(int, code);
        QFETCH(QString, caption);
        QCOMPARE(qd::grades::conditionName(code), caption);
    }
};

// The rule needs no windows, so the test runs with a QCoreApplication and no display.
QTEST_GUILESS_MAIN(TestGradeRule)
#include "tst_grade_rule.moc"
