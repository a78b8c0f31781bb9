// The rules behind the grade editor, the grade dialog, the question-count dialog and the test
// check, on test documents without a window.
#include "common/file_format.h"
#include "common/grade_rule.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"
#include "editor/model/test_model.h"
#include "editor/settings/grade_scale.h"
#include "editor/settings/question_count.h"
#include "editor/settings/test_check.h"
#include "platform/rtf/rtf.h"
#include "support/test_xml.h"

#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using qd::xml::Document;
using qd::xml::Node;
namespace cf = mdlCommonFunction;
using editor::GradeFields;
using editor::GradeScaleCopy;
namespace tc = editor::testcheck;

namespace {

// RTF that holds a font table, a size, bold, one blank and a paragraph mark. The string is long,
// yet a reader sees no letter in it, so it stands for a field that was formatted and left blank. A
// plain test for an empty string would miss it.
const QString kFormatOnly =
    QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24\\b  \\par }");

// The counterpart of kFormatOnly: a text without a single letter that must still count as filled,
// because it shows a picture. The picture goes through the project's own RTF writer, so the stored
// form is the one the check has to read.
QString pictureOnly() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QImage image(8, 8, QImage::Format_RGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before it is
    // written.
    image.fill(Qt::red);
    qd::rtf::insertPicture(cursor, image);
    return qd::rtf::writeString(doc);
}

// A grade named `name` with condition 3 (greater or equal) and the level.
GradeFields grade(const QString &name, int level = 0, int condition = 3) {
    // The level is kept as a string, as in the test's XML. The description is built from the name,
    // so it is never blank, and a grade made here fails no check unless the caller passes a bad
    // level, condition or name.
    return {QString::number(level), condition, name,
            fixture::plainRtf(name + QStringLiteral(" text"))};
}

// A test whose scale holds one grade per letter of `names` (level = position).
Document testWithScale(const QString &names) {
    // "ABC" gives A level 0, B level 1 and C level 2. The scale is built with GradeScaleCopy, the
    // class under test, so the tests that rely on the starting order compare it once more before
    // they go on.
    Document doc;
    cf::BuildNewTest(doc);
    GradeScaleCopy copy(doc);
    for (int i = 0; i < names.size(); ++i)
        copy.add(grade(names.mid(i, 1), i));
    // The grades live in the copy until this call; without it the document would keep the scale
    // that BuildNewTest made.
    copy.commitTo(doc);
    return doc;
}

// Joins the names without a separator, so one string shows both content and order: "ACB" means
// that B and C changed places. This works while names are single letters; a longer name such as "
// good " simply runs into the next one.
QString namesOf(const Node &category) {
    QString out;
    for (const Node &cat : category.children(u"cat"))
        out += cat.child(u"name").text();
    return out;
}

// Turns each log line into "kind|text", so that one list comparison covers severity, wording,
// order and number of lines at once, and a failure names the first entry that differs.
QStringList texts(const QList<tc::LogLine> &lines) {
    QStringList out;
    for (const tc::LogLine &l : lines)
        out << QString::number(l.kind) + u'|' + l.text;
    return out;
}

// Builds an expected entry in the same "kind|text" form as texts(); the two must be changed
// together.
QString line(int kind, const QString &text) {
    return QString::number(kind) + u'|' + text;
}
// Expected wording comes from the language table by number, so the tests hold in whatever language
// is loaded and fail on a wrong number rather than on a reworded text.
QString S(int id) {
    return mdlLanguage::GetLangString(id);
}
// The arguments come in pairs of placeholder and value: F(510, "|1", 2, "|2", 1) puts 2 in place
// of |1 and 1 in place of |2.
template <typename... A> QString F(int id, const A &...args) {
    return mdlLanguage::GetLangStringFormat(id, args...);
}
const QString kSep(45, u'-');

} // namespace

// Qt Test runs the private slots one by one, and a slot with a partner ending in _data once per
// row of it. The class has no fields: each run builds its own documents, so rows can be added or
// reordered freely.
class TestGradingRules : public QObject {
    Q_OBJECT

private slots:
    // --- The grade editor's working copy ---

    void scaleOperations_data() {
        // An operation is written as "verb:argument", with a further ":value" for edit. For rem,
        // up and down the `selected` column is the row returned; for imp and rep it is the number
        // of grades taken over. The value -2 means that no operation returned anything, which
        // keeps it apart from the -1 of an emptied list.
        QTest::addColumn<QString>("start"); // grade names of the open test
        QTest::addColumn<QString>("ops");   // operations, blank-separated
        QTest::addColumn<QString>("names"); // the copy's grades afterwards
        QTest::addColumn<int>("selected");  // what the last operation selects
        QTest::addColumn<bool>("changed");
        QTest::newRow("nothing") << "ABC"
                                 << ""
                                 << "ABC" << -2 << false;
        QTest::newRow("add") << "AB"
                             << "add:X"
                             << "ABX" << -2 << true;
        QTest::newRow("edit counts as a change") << "ABC"
                                                 << "edit:1:Y"
                                                 << "AYC" << -2 << true;
        // Row 1 stays selected, and it is now C, which moved up into the place of B.
        QTest::newRow("remove selects the next") << "ABC"
                                                 << "rem:1"
                                                 << "AC" << 1 << true;
        // Row 2 no longer exists once C is gone, so the selection falls back to row 1, the new end
        // of the list.
        QTest::newRow("remove the last selects the new last") << "ABC"
                                                              << "rem:2"
                                                              << "AB" << 1 << true;
        QTest::newRow("remove the only one") << "A"
                                             << "rem:0"
                                             << "" << -1 << true;
        // Nothing is removed for -1, but the copy counts as changed all the same and the last row,
        // 1 of "AB", is returned.
        QTest::newRow("remove without a selection") << "AB"
                                                    << "rem:-1"
                                                    << "AB" << 1 << true;
        QTest::newRow("up") << "ABC"
                            << "up:2"
                            << "ACB" << 1 << true;
        // The order stays as it was, yet the move counts as a change. The window relies on this
        // when it decides whether Cancel has to ask.
        QTest::newRow("up on the first line") << "ABC"
                                              << "up:0"
                                              << "ABC" << 0 << true;
        QTest::newRow("down") << "ABC"
                              << "down:0"
                              << "BAC" << 1 << true;
        QTest::newRow("down on the last line") << "ABC"
                                               << "down:2"
                                               << "ABC" << 2 << true;
        // The 2 is the number of grades taken from "XY", not a row.
        QTest::newRow("import appends") << "AB"
                                        << "imp:XY"
                                        << "ABXY" << 2 << true;
        QTest::newRow("import of none") << "AB"
                                        << "imp:"
                                        << "AB" << 0 << false;
        QTest::newRow("replace") << "AB"
                                 << "rep:XYZ"
                                 << "XYZ" << 3 << true;
        // No grade is taken over, so the result is 0, but two were dropped and the copy is
        // therefore changed. The next row shows the other side: with nothing to drop and nothing
        // to take there is no change.
        QTest::newRow("replace by none empties") << "AB"
                                                 << "rep:"
                                                 << "" << 0 << true;
        QTest::newRow("replace of an empty scale by none") << ""
                                                           << "rep:"
                                                           << "" << 0 << false;
    }
    void scaleOperations() {
        QFETCH(QString, start);
        QFETCH(QString, ops);
        QFETCH(QString, names);
        QFETCH(int, selected);
        QFETCH(bool, changed);
        Document test = testWithScale(start);
        // The serialised test is kept as bytes, so that any write to it before the commit shows
        // up, even one that leaves the grade names alone.
        const QByteArray before = test.xmlAnsi();
        GradeScaleCopy copy(test);
        QCOMPARE(namesOf(copy.category()), start);
        // No operation returns -2, so this value survives only where none of those run returned a
        // result.
        int last = -2;
        // Empty parts are skipped because splitting "" would otherwise yield one empty operation,
        // which would fall through to the import branch and read a missing argument.
        for (const QString &op : ops.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList p = op.split(u':');
            if (p[0] == u"add") {
                copy.add(grade(p[1]));
            } else if (p[0] == u"edit") {
                // The grade is read whole, one field is changed and the whole is written back, so
                // level, condition and description pass through the edit unchanged.
                GradeFields f = copy.grade(p[1].toInt());
                f.name = p[2];
                copy.edit(p[1].toInt(), f);
            } else if (p[0] == u"rem") {
                last = copy.remove(p[1].toInt());
            } else if (p[0] == u"up") {
                last = copy.up(p[1].toInt());
            } else if (p[0] == u"down") {
                last = copy.down(p[1].toInt());
            } else {
                // Both import verbs end here. "imp:" still splits into two parts, the second one
                // empty, and so offers a scale without grades. The flag is true for "rep", which
                // drops the present grades first.
                Document other = testWithScale(p[1]);
                last = copy.import(other.documentElement().child(u"category"), p[0] == u"rep");
            }
        }
        QCOMPARE(namesOf(copy.category()), names);
        // The list shown in the window has one line per grade, so the number of lines has to
        // follow every operation.
        QCOMPARE(copy.lines().size(), names.size());
        QCOMPARE(last, selected);
        QCOMPARE(copy.isChanged(), changed);
        // Nothing reaches the test before the commit.
        QCOMPARE(test.xmlAnsi(), before);
        // The commit runs in the unchanged rows too, where it must leave the same names behind.
        copy.commitTo(test);
        QCOMPARE(namesOf(test.documentElement().child(u"category")), names);
        // The scale has to end up as the root's last element and exist once. The starting scale
        // was already committed by testWithScale, so a commit that added instead of replacing
        // would leave two.
        QCOMPARE(test.documentElement().lastChild().nodeName(), QStringLiteral("category"));
        QCOMPARE(test.documentElement().children(u"category").size(), 1);
    }

    void importStopsBeforeHundred_data() {
        // A scale takes imported grades up to 99 in all, so `taken` is the smaller of `offered`
        // and 99 - `have`: 95 + 10 takes 4, 0 + 120 takes 99, 99 + 1 takes none and 10 + 5 takes
        // all five.
        QTest::addColumn<int>("have");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("taken");
        QTest::newRow("95 + 10") << 95 << 10 << 4;
        QTest::newRow("0 + 120") << 0 << 120 << 99;
        QTest::newRow("99 + 1") << 99 << 1 << 0;
        QTest::newRow("10 + 5") << 10 << 5 << 5;
    }
    void importStopsBeforeHundred() {
        QFETCH(int, have);
        QFETCH(int, offered);
        QFETCH(int, taken);
        // A string of `have` equal letters makes a scale of that many grades, since testWithScale
        // adds one per letter.
        Document test = testWithScale(QString(have, u'a'));
        Document other = testWithScale(QString(offered, u'b'));
        GradeScaleCopy copy(test);
        // With false the grades are appended. The surplus is left out and the call reports how
        // many went in, which the window shows to the user.
        QCOMPARE(copy.import(other.documentElement().child(u"category"), false), taken);
        QCOMPARE(copy.count(), have + taken);
    }

    void lineAndFields() {
        Document test = testWithScale(QString());
        GradeScaleCopy copy(test);
        // The name has a blank on both sides on purpose: it must come through unchanged, in the
        // list line as well as in the XML.
        copy.add({QStringLiteral("70"), 3, QStringLiteral(" good "),
                  fixture::plainRtf(QStringLiteral("d"))});
        // A line is the condition's text, the level, a dash and the name. Two blanks follow the
        // dash because the second belongs to the name.
        QCOMPARE(copy.lines(), QStringList{S(643) + QStringLiteral(" 70 -  good ")});
        const Node cat = copy.category().child(u"cat");
        // The order of the child elements is part of the stored form, so it is compared as a list
        // and not only looked up by name.
        QStringList order;
        for (const Node &c : cat.children())
            order << c.nodeName();
        QCOMPARE(order, (QStringList{"level", "condition", "name", "descr"}));
        QCOMPARE(cat.child(u"name").text(), QStringLiteral(" good "));
        // Editing keeps the grade's place and its elements' order.
        copy.add(grade(QStringLiteral("B")));
        // Going from condition 3 to 0 rewrites one value in place; the names read afterwards, "
        // good " then "B", show that the grade did not move behind B.
        GradeFields f = copy.grade(0);
        f.condition = 0;
        copy.edit(0, f);
        QCOMPARE(copy.grade(0).condition, 0);
        QCOMPARE(namesOf(copy.category()), QStringLiteral(" good B"));
        // A grade lacking elements gets them when edited.
        Node bare = copy.category().appendChild(copy.CatDoc().createElement("cat"));
        Q_UNUSED(bare);
        // Index 2 is the bare element just appended behind " good " and "B". It has no level or
        // condition to overwrite, so edit has to create them, and reading the grade back gives 5
        // and 1.
        copy.edit(2, grade(QStringLiteral("C"), 5, 1));
        QCOMPARE(copy.grade(2).level, QStringLiteral("5"));
        QCOMPARE(copy.grade(2).condition, 1);
    }

    void scaleOfATestWithout() {
        Document test = testWithScale(QString());
        Node root = test.documentElement();
        // Takes the whole scale element away, which is a different case from a scale without
        // grades.
        root.removeChild(root.child(u"category"));
        GradeScaleCopy copy(test);
        // A missing scale reads as one with no grades, and the commit further down has to create
        // the element instead of looking for one to replace.
        QCOMPARE(copy.count(), 0);
        copy.add(grade(QStringLiteral("A")));
        copy.commitTo(test);
        QCOMPARE(namesOf(test.documentElement().child(u"category")), QStringLiteral("A"));
    }

    // --- The grade dialog's checks ---

    void gradeChecks_data() {
        // The level comes first in the columns but second in `passes`, which follows the order
        // condition, level, name, description. "1101" therefore means that the name alone was
        // refused.
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("descrPlain");
        QTest::addColumn<QString>("passes"); // condition, level, name, descr as 1/0
        QTest::newRow("all good") << "70" << 3 << "A"
                                  << "text"
                                  << "1111";
        // A condition of -1 is what a combo box reports when nothing is chosen.
        QTest::newRow("all empty") << "" << -1 << ""
                                   << ""
                                   << "0000";
        // Blanks alone are no name, while the next row shows that blanks around a letter do no
        // harm.
        QTest::newRow("blank name") << "1" << 0 << "   "
                                    << "x"
                                    << "1101";
        QTest::newRow("name with blanks") << "1" << 4 << " A "
                                          << "x"
                                          << "1111";
        // Line breaks count as blank too, so a description of empty paragraphs is refused.
        QTest::newRow("blank description") << "1" << 4 << "A"
                                           << " \r\n "
                                           << "1110";
        // The condition codes run from 0 to 4, so 5 is the first value outside them.
        QTest::newRow("condition past the codes") << "1" << 5 << "A"
                                                  << "x"
                                                  << "0111";
        // A level is one to four digits and nothing else. A sign, a fifth digit and a decimal
        // comma each break that in this and the next two rows, while 0 and 9999 are the ends of
        // the range and pass.
        QTest::newRow("level with a sign") << "-1" << 0 << "A"
                                           << "x"
                                           << "1011";
        QTest::newRow("level too long") << "12345" << 0 << "A"
                                        << "x"
                                        << "1011";
        QTest::newRow("level with a fraction") << "1,5" << 0 << "A"
                                               << "x"
                                               << "1011";
        QTest::newRow("level 0") << "0" << 0 << "A"
                                 << "x"
                                 << "1111";
        QTest::newRow("level 9999") << "9999" << 0 << "A"
                                    << "x"
                                    << "1111";
    }
    void gradeChecks() {
        QFETCH(QString, level);
        QFETCH(int, condition);
        QFETCH(QString, name);
        QFETCH(QString, descrPlain);
        QFETCH(QString, passes);
        // The description in the fields is left empty because the check judges the plain text
        // passed beside it; the rows with a good description pass regardless.
        const editor::GradeChecks c = editor::checkGrade({level, condition, name, {}}, descrPlain);
        // Each flag prints as 1 or 0, so a failing row shows at once which of the four checks went
        // wrong.
        const QString got = QString::number(c.condition) + QString::number(c.level) +
                            QString::number(c.name) + QString::number(c.descr);
        QCOMPARE(got, passes);
        QCOMPARE(c.all(), passes == u"1111");
        // What passes is what the rule reads.
        if (c.condition && c.level)
            QVERIFY(qd::grades::gradeReadable(level, QString::number(condition)));
    }

    // --- The question-count dialog's rules ---

    void countRules_data() {
        // `kept` is the typed count held within 2 to 1000. The status and the type list are worked
        // out from that value, not from what was typed: 1 typed for a test of 10 becomes 2, which
        // reports 8 fewer.
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("typeList");
        QTest::newRow("fewer") << 6 << 10 << 6 << F(291, "|1", 4) << false;
        QTest::newRow("more") << 14 << 10 << 14 << F(292, "|1", 4) << true;
        QTest::newRow("same") << 10 << 10 << 10 << QString() << false;
        QTest::newRow("below 2") << 1 << 10 << 2 << F(291, "|1", 8) << false;
        QTest::newRow("above 1000") << 5000 << 10 << 1000 << F(292, "|1", 990) << true;
        // The typed number equals the present one, but 1500 is held at 1000, so the dialog
        // announces 500 fewer questions instead of no change.
        QTest::newRow("a test beyond 1000") << 1500 << 1500 << 1000 << F(291, "|1", 500) << false;
    }
    void countRules() {
        QFETCH(int, typed);
        QFETCH(int, current);
        QFETCH(int, kept);
        QFETCH(QString, status);
        QFETCH(bool, typeList);
        namespace qc = editor::questioncount;
        const int n = qc::clampCount(typed);
        QCOMPARE(n, kept);
        QCOMPARE(qc::statusText(n, current), status);
        // The type list is open just when questions will be added, since a type is needed for new
        // questions alone.
        QCOMPARE(qc::typeListEnabled(n, current), typeList);
    }

    void countApply_data() {
        // `fixed` is the test's fixed question count, with 0 for off. It is reset when the new
        // count falls below it: 8 fixed with 7 left goes to 0, 8 with 8 left stays. Where it was 0
        // from the start, no reset is reported.
        QTest::addColumn<int>("have");
        QTest::addColumn<int>("fixed");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fixedAfter");
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("10 to 7") << 10 << 0 << 7 << 0 << "0" << false;
        QTest::newRow("fixed 8, to 7") << 10 << 8 << 7 << 0 << "0" << true;
        QTest::newRow("fixed 8, to 8") << 10 << 8 << 8 << 0 << "8" << false;
        QTest::newRow("2 to 5 matching") << 2 << 0 << 5 << 3 << "0" << false;
        QTest::newRow("10 to 14 ordering") << 10 << 5 << 14 << 4 << "5" << false;
        // The fixed count of 12 exceeds the 10 questions and still stays, because an unchanged
        // count never reaches resizeQuestions.
        QTest::newRow("unchanged") << 10 << 12 << 10 << 0 << "12" << false;
    }
    void countApply() {
        QFETCH(int, have);
        QFETCH(int, fixed);
        QFETCH(int, n);
        QFETCH(int, type);
        QFETCH(QString, fixedAfter);
        QFETCH(bool, switchedOff);
        // Question i of this test has the text i, which lets the loops below tell which questions
        // survived.
        Document doc = fixture::numberedTest(have);
        Node options = doc.documentElement().child(u"options");
        options.child(u"fixedcountquest").setText(QString::number(fixed));
        const QByteArray before = doc.xmlAnsi();
        qd::editor::TestModel model;
        // The model works on the same tree as `doc` and `options`, so the results can be read
        // through these two after the resize.
        model.replaceDocument(doc, QString(), QStringLiteral("t"));
        // The dialog changes the test only when the count differs.
        const auto out = n != have ? model.resizeQuestions(n, type) : qd::editor::ResizeOutcome{};
        QCOMPARE(cf::GetQuestionCount(doc), n);
        QCOMPARE(out.removed, std::max(0, have - n));
        QCOMPARE(out.added, std::max(0, n - have));
        QCOMPARE(out.fixedCountReset, switchedOff);
        QCOMPARE(options.child(u"fixedcountquest").text(), fixedAfter);
        // Questions are cut from the end: going from 10 to 7 has to leave the texts 1 to 7 in
        // their places.
        for (int i = 1; i <= std::min(have, n); ++i)
            QCOMPARE(cf::GetQuestionText(doc, i), QString::number(i));
        // Runs only when the test grew. A new question has the chosen type, no text and one point,
        // so it adds to the total from the start.
        for (int i = have + 1; i <= n; ++i) {
            const Node q = qd::questNode(doc, i);
            QCOMPARE(int(qd::questionType(q)), type);
            QVERIFY(q.child(u"question").text().isEmpty());
            QCOMPARE(q.child(u"point").text(), QStringLiteral("1"));
        }
        if (n == have)
            QCOMPARE(doc.xmlAnsi(), before);
    }

    // --- The test check ---

    void checkOfANewTest() {
        // A new test has two questions with nothing filled in. The whole log is written out here,
        // so a line added to the check or moved in it has to be entered in this list too.
        Document doc;
        cf::BuildNewTest(doc);
        const tc::Result r = tc::run(doc);
        QVERIFY(!r.changed);
        QStringList expected{
            line(0,
                 QStringLiteral("------------- ") + S(502) + QStringLiteral(" -----------------")),
            line(0, QStringLiteral("    1.") + S(503)),
            line(0, S(504)),
            line(2, S(505)),
            line(0, S(507)),
            line(0, kSep),
            line(0, QStringLiteral("    2.") + S(508)),
        };
        // An untouched question yields four lines of kind 2: no question text, answer 1 empty,
        // answer 2 empty and no right answer.
        for (int q = 1; q <= 2; ++q) {
            expected << line(2, F(509, "|1", q)) << line(2, F(510, "|1", q, "|2", 1))
                     << line(2, F(510, "|1", q, "|2", 2)) << line(2, F(511, "|1", q));
        }
        // The total is 2, one point from each of the two questions. There are no tips and no
        // grades, so those sections close after a line each.
        expected << line(0, F(513, "|1", 2)) << line(0, kSep)
                 << line(0, QStringLiteral("    3. ") + S(524)) << line(1, F(527, "|1", 0))
                 << line(0, kSep) << line(0, QStringLiteral("    4. ") + S(549)) << line(0, S(567))
                 << line(0, kSep) << line(0, QStringLiteral("    5.") + S(514)) << line(0, S(515))
                 << line(0, kSep) << line(0, QStringLiteral("    6.") + S(519));
        // These five placeholders do not occur in the result template of a new test, and the check
        // names them one by one in rising order.
        for (const char *v : {"?02?", "?03?", "?10?", "?11?", "?12?"})
            expected << line(0, F(522, "|1", QString::fromLatin1(v)));
        expected << line(0, QString()) << line(0, S(523));
        QCOMPARE(texts(r.lines), expected);
    }

    // The faulty test: one question of each fault, a picture-only question, tips and theory.
    void checkOfAFaultyTest() {
        // Each of the first five questions has one fault and the sixth shows what must not count
        // as one, so every reported line can be traced to a single cause.
        Document doc;
        cf::BuildNewTest(doc);
        Node root = doc.documentElement();
        Node options = root.child(u"options");
        options.child(u"tip").setText(fixture::plainRtf(QStringLiteral("About")));
        options.child(u"pass").setText(QStringLiteral("secret"));
        options.child(u"author").setText(QStringLiteral("Me"));
        options.child(u"show_answer").setText(QStringLiteral("1"));
        options.child(u"template_common").setText(fixture::plainRtf(QStringLiteral("?01? only")));
        options.child(u"template_answer").setText(fixture::plainRtf(QStringLiteral("?02?")));
        QString all;
        // Puts all placeholders from ?01? to ?12? into the result template except ?07?. The number
        // is padded to two digits, so 3 becomes "?03?". The log must then name ?07? and no other.
        for (int v = 1; v <= 12; ++v)
            if (v != 7)
                all += QStringLiteral("?%1? ").arg(v, 2, 10, QChar(u'0'));
        options.child(u"template_result").setText(fixture::plainRtf(all));
        Node questions = root.child(u"questions");
        while (cf::GetQuestionCount(doc) < 6)
            cf::AddQuestion(questions, qd::QuestionType::MultipleChoice);
        // Fills a question and its first two answers and returns its node, so that tip elements
        // can be added. The right mark is set on answer 1 alone; question 3 has no right answer
        // because answer 2 keeps the unmarked state it was created with.
        const auto fill = [&](int q, const QString &text, const QString &a1, const QString &a2,
                              bool right, const QString &point) {
            Node quest = qd::questNode(doc, q);
            quest.child(u"question").setText(text);
            const auto answers = quest.children(u"answer");
            answers[0].child(u"text").setText(a1);
            answers[1].child(u"text").setText(a2);
            answers[0]
                .child(u"is_right")
                .setText(right ? QStringLiteral("1") : QStringLiteral("0"));
            quest.child(u"point").setText(point);
            return quest;
        };
        const QString ok = fixture::plainRtf(QStringLiteral("fine"));
        fill(1, kFormatOnly, ok, ok, true, QStringLiteral("1"));   // empty question
        // Points are read with a comma as well as with a dot, so questions 2 and 3 use one each.
        // The total is 1 + 1.5 + 2.5 + 0 + 1 + 2 = 8.
        fill(2, ok, ok, kFormatOnly, true, QStringLiteral("1,5")); // empty answer 2
        fill(3, ok, ok, ok, false, QStringLiteral("2.5"));         // no right answer
        fill(4, ok, ok, ok, true, QStringLiteral("0"));            // no points
        // The cost of a tip that does not exist is what the check removes from the test, so it
        // must not enter the sum of tip costs either.
        Node q5 = fill(5, ok, ok, ok, true, QStringLiteral("1"));  // a tip cost, no tip
        cf::AddNode(q5, "tip_point", "0,5");
        // Question and first answer consist of a picture only and must not be reported as empty.
        // The tip here has a text, so its cost of 0.5 stays.
        Node q6 = fill(6, pictureOnly(), pictureOnly(), ok, true, QStringLiteral("2"));
        cf::AddNode(q6, "tip", fixture::plainRtf(QStringLiteral("hint")));
        cf::AddNode(q6, "tip_point", "0.5");
        cf::AddNode(q6, "instruction", kFormatOnly); // an empty theory part
        GradeScaleCopy copy(doc);
        // The higher grade goes first because the first one that fits is taken: 8 points satisfy
        // "at least 0" as well as "at least 5", and the order decides for "good".
        copy.add(grade(QStringLiteral("good"), 5, 3));
        copy.add(grade(QStringLiteral("bad"), 0, 3));
        copy.commitTo(doc);

        // The check both reports and repairs, so the document has to be looked at after the run:
        // the cost in question 5 is gone and the one in question 6 is still there.
        const tc::Result r = tc::run(doc);
        QVERIFY(r.changed);
        QVERIFY(!qd::questNode(doc, 5).child(u"tip_point"));
        QVERIFY(qd::questNode(doc, 6).child(u"tip_point"));
        // The one remaining tip costs 0.5, which leaves 8 - 0.5 = 7.5 points for someone who uses
        // it. The removal of the cost in question 5 leaves no line of its own in the log.
        QStringList expected{
            line(0,
                 QStringLiteral("------------- ") + S(502) + QStringLiteral(" -----------------")),
            line(0, QStringLiteral("    1.") + S(503)),
            line(0, S(506)),
            line(0, kSep),
            line(0, QStringLiteral("    2.") + S(508)),
            line(2, F(509, "|1", 1)),
            line(2, F(510, "|1", 2, "|2", 2)),
            line(2, F(511, "|1", 3)),
            line(2, F(512, "|1", 4)),
            line(0, F(513, "|1", qd::writeDecimal(8.0, 4))),
            line(0, kSep),
            line(0, QStringLiteral("    3. ") + S(524)),
            line(1, F(527, "|1", 1)),
            line(0, F(528, "|1", qd::writeDecimal(0.5, 4))),
            line(0, F(529, "|1", qd::writeDecimal(7.5, 4))),
            line(0, kSep),
            line(0, QStringLiteral("    4. ") + S(549)),
            line(0, S(564)),
            line(0, F(565, "|1", 6)),
            line(1, F(566, "|1", 1)),
            line(0, kSep),
            line(0, QStringLiteral("    5.") + S(514)),
            line(0, S(516)),
        };
        // Every whole number of points up to the total of 8 is listed with its grade: 1 to 4 give
        // "bad" and 5 to 8 give "good".
        for (int p = 1; p <= 8; ++p)
            expected << line(0, QString::number(p) + QStringLiteral(" = ") +
                                    (p >= 5 ? QStringLiteral("good") : QStringLiteral("bad")));
        expected << line(0, QStringLiteral("-------- ") + S(517) + QStringLiteral(" ---------"))
                 << line(0, S(518)) << line(0, kSep) << line(0, QStringLiteral("    6.") + S(519))
                 << line(0, F(520, "|1", QStringLiteral("?02?")))
                 << line(0, F(521, "|1", QStringLiteral("?01?")))
                 << line(0, F(522, "|1", QStringLiteral("?07?"))) << line(0, QString())
                 << line(0, S(523));
        QCOMPARE(texts(r.lines), expected);
        // A second check finds nothing more to remove.
        QVERIFY(!tc::run(doc).changed);
    }

    void tipsSwitchedOff() {
        Document doc;
        cf::BuildNewTest(doc);
        Node options = doc.documentElement().child(u"options");
        // With this option set, the check has to pass over the tips entirely.
        cf::AddNode(options, "disable_tip", "1");
        Node q = qd::questNode(doc, 1);
        cf::AddNode(q, "tip", "");
        cf::AddNode(q, "tip_point", "1");
        // A cost without a tip would be removed if tips were on, so question 2 shows whether the
        // switch is respected.
        cf::AddNode(qd::questNode(doc, 2), "tip_point", "1");
        const tc::Result r = tc::run(doc);
        const QStringList t = texts(r.lines);
        // The part on tips shrinks to one remark followed directly by the separator, with no count
        // and no sums. Should the heading be missing, indexOf gives -1 and the comparison fails on
        // the first lines of the log.
        const int at = t.indexOf(line(0, QStringLiteral("    3. ") + S(524)));
        QCOMPARE(t.mid(at + 1, 2), (QStringList{line(0, S(525)), line(0, kSep)}));
        // Switched off, nothing is removed.
        QVERIFY(!r.changed);
        QVERIFY(qd::questNode(doc, 2).child(u"tip_point"));
    }

    void gradeWalk_data() {
        // `walked` is the number of points listed. A total with a half goes to the even neighbour:
        // 1 + 1.5 = 2.5 lists 2 points and 1.5 + 2 = 3.5 lists 4.
        QTest::addColumn<QString>("points"); // of the two questions
        QTest::addColumn<int>("walked");
        QTest::addColumn<bool>("cut");
        QTest::newRow("3") << "1 2" << 3 << false;
        QTest::newRow("2.5 goes to 2") << "1 1.5" << 2 << false;
        QTest::newRow("3.5 goes to 4") << "1,5 2" << 4 << false;
        // A total equal to the limit is still listed in full and ends in the normal way; the cut
        // begins above it.
        QTest::newRow("the limit itself") << "1000 1000" << tc::WalkLimit << false;
        QTest::newRow("10^9 is cut") << "999999999 1" << tc::WalkLimit << true;
        // The sum does not fit a 32-bit int, so the limit has to be applied before the total is
        // turned into one.
        QTest::newRow("beyond the int range") << "3000000000 1" << tc::WalkLimit << true;
    }
    void gradeWalk() {
        QFETCH(QString, points);
        QFETCH(int, walked);
        QFETCH(bool, cut);
        Document doc;
        cf::BuildNewTest(doc);
        const QStringList p = points.split(u' ');
        qd::questNode(doc, 1).child(u"point").setText(p[0]);
        qd::questNode(doc, 2).child(u"point").setText(p[1]);
        GradeScaleCopy copy(doc);
        // "top" from 3 points and "low" from 0 make the listed grade change between 2 and 3, so a
        // list that starts one point off shows up.
        copy.add(grade(QStringLiteral("top"), 3, 3));
        copy.add(grade(QStringLiteral("low"), 0, 3));
        copy.commitTo(doc);
        const QStringList t = texts(tc::run(doc).lines);
        // The listing starts right after this heading, so entry `first + i` belongs to i + 1
        // points.
        const int first = t.indexOf(line(0, S(516))) + 1;
        for (int i = 0; i < walked; ++i)
            QCOMPARE(t[first + i],
                     line(0, QString::number(i + 1) + QStringLiteral(" = ") +
                                 (i + 1 >= 3 ? QStringLiteral("top") : QStringLiteral("low"))));
        // The line behind the last listed point tells the two endings apart: a notice of kind 1
        // that contains the limit, or the usual closing line. The remark that follows is the same
        // in both cases.
        const QString after = t[first + walked];
        if (cut)
            QVERIFY2(after.startsWith(u"1|") && after.contains(QString::number(tc::WalkLimit)),
                     qPrintable(after));
        else
            QCOMPARE(after,
                     line(0, QStringLiteral("-------- ") + S(517) + QStringLiteral(" ---------")));
        QCOMPARE(t[first + walked + 1], line(0, S(518)));
    }

    void emptiness_data() {
        // `stored` is the text as it lies in the XML, where RTF and plain text both occur. What
        // counts is what a reader would see, so markup and blanks are empty while a picture or one
        // letter is not.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("formatting only") << kFormatOnly << true;
        QTest::newRow("blanks") << fixture::plainRtf(QStringLiteral("  \t ")) << true;
        QTest::newRow("a word") << fixture::plainRtf(QStringLiteral("x")) << false;
        QTest::newRow("a picture") << pictureOnly() << false;
        // A text without RTF markup is taken as it stands, not treated as unreadable and therefore
        // empty.
        QTest::newRow("plain text") << QStringLiteral("answer") << false;
    }
    void emptiness() {
        QFETCH(QString, stored);
        QFETCH(bool, empty);
        QCOMPARE(tc::isEmptyText(stored), empty);
    }

    void kindColours() {
        // A colour is packed with red in the lowest byte, then green, then blue: a fault is 231,
        // 107, 107. Swapping red and blue would go unseen in white but not in the summary colour,
        // 187, 231, 107.
        QCOMPARE(tc::kindColour(tc::Fault), 231 + 107 * 256 + 107 * 65536);
        QCOMPARE(tc::kindColour(tc::Summary), 187 + 231 * 256 + 107 * 65536);
        QCOMPARE(tc::kindColour(tc::Remark), 0xFFFFFF);
        // A kind that has no colour of its own gets the same white as a remark.
        QCOMPARE(tc::kindColour(7), 0xFFFFFF);
    }
};

// The macro supplies main with an application object. The moc output is included below it because
// the class with Q_OBJECT is declared in a .cpp and not in a header.
QTEST_MAIN(TestGradingRules)
#include "tst_grading_rules.moc"
