// The editor's model without a window: replacing the test, the change notices, resizing and the
// other changes of questions and answers.
#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/testdoc.h"
#include "editor/model/test_model.h"
#include "support/test_xml.h"

#include <QLocale>
#include <QTest>

using namespace qd::editor;
using qd::xml::Document;
using qd::xml::Node;
namespace cf = mdlCommonFunction;

namespace {

// Records what the model announces.
struct Notices {
    // The callback captures this, so a Notices object must stay where it was built and must not
    // outlive its model. Tests create it after replaceDocument when the setup's own Document
    // notice should not be counted.
    explicit Notices(TestModel &m) : model(m) {
        id = model.subscribe([this](const ChangeEvent &e) { events << e; });
    }
    // Unsubscribing here keeps the model from calling into a destroyed recorder. Declared after
    // the model, the recorder is destroyed first, so the model reference is still valid at this
    // point.
    ~Notices() { model.unsubscribe(id); }
    // Drops the question numbers, so comparing with a list checks which notices came, how many and
    // in what order. Tests that care about the number read events directly.
    QList<Change> kinds() const {
        QList<Change> out;
        for (const ChangeEvent &e : events)
            out << e.what;
        return out;
    }
    TestModel &model;
    int id = 0;
    QList<ChangeEvent> events;
};

// One question for the batch table: its type and its answers' right marks.
struct QuestionSpec {
    // 0 is multiple choice, 1 single choice, 2 text input, 3 matching and 4 ordering. Rows with 9
    // stand for a type the model does not know.
    int type = 0;
    // Texts rather than flags, so that a row can store an empty mark, as "a missing mark counts as
    // right" does.
    QStringList right; // is_right of each answer, in order
};

// A test of the given questions; answer texts are "{\rtf1 <q>.<m> {\b bold}\par}".
Document testOf(const QList<QuestionSpec> &specs) {
    // The fixture supplies complete numbered questions; the loop then overwrites the type and
    // replaces the answers, and leaves the other elements as the fixture made them.
    Document doc = fixture::numberedTest(int(specs.size()));
    for (int i = 0; i < specs.size(); ++i) {
        Node quest = qd::questNode(doc, i + 1);
        quest.child(u"type").setText(QString::number(specs[i].type));
        // The fixture's answers go first, so the answers are exactly those of the spec. An empty
        // list of marks gives a question without answers, which the removal and filling tests
        // need.
        for (Node a : quest.children(u"answer"))
            quest.removeChild(a);
        // Counted from 1 through the pre-increment below: the first answer of question 2 reads
        // "{\rtf1 2.1 {\b bold}\par}". Tests find an answer by such a number after others were
        // inserted or removed, and the bold part gives the conversion to plain text some
        // formatting to lose.
        int m = 0;
        for (const QString &r : specs[i].right) {
            Node a = cf::AddNode(quest, QStringLiteral("answer"), QString());
            cf::AddNode(a, QStringLiteral("text"),
                        QStringLiteral("{\\rtf1 %1.%2 {\\b bold}\\par}").arg(i + 1).arg(++m));
            cf::AddNode(a, QStringLiteral("is_right"), r);
        }
    }
    return doc;
}

// Marks in answer order, as stored. They are compared as texts, so an empty mark stays different
// from "0".
QStringList rightMarks(const TestModel &m, int n) {
    QStringList out;
    for (Node a : m.question(n).children(u"answer"))
        out << a.child(u"is_right").text();
    return out;
}

} // namespace

// QTest::addColumn and QFETCH pass values through Qt's metatype system, so the list types used as
// columns are declared here, at global scope and ahead of the class that uses them.
Q_DECLARE_METATYPE(QList<Change>)
Q_DECLARE_METATYPE(QList<LogLine>)

class tst_EditorModel : public QObject {
    Q_OBJECT
private slots:
    // Default-constructed QLocale objects would otherwise follow the machine's settings. With the
    // C locale, expected texts such as "2.6" do not depend on where the test runs.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Type conversion of the batch panel, one selected question each (question 1; question 2 is
    // never selected and stays as it is).
    void batchTypeConversion_data() {
        // Each row gives the question before, the target type and the state expected after. The
        // log column lists the expected lines in order, and skipped questions still end with a
        // summary line.
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<int>("target");
        QTest::addColumn<long>("choice"); // the answer to "several right answers" (0: not asked)
        QTest::addColumn<QString>("typeAfter");
        QTest::addColumn<QStringList>("rightAfter");
        QTest::addColumn<int>("converted");
        QTest::addColumn<QList<LogLine>>("log");
        // The closing summary of a batch: string 303 with the number of converted questions. It is
        // expected even when that number is 0, and the outcome's status must be the same text.
        const auto done = [](int n) {
            return LogLine{mdlLanguage::GetLangStringFormat(303, "|1", n), 1};
        };
        const LogLine filled{QStringLiteral("Был добавлен пустой вариант ответа в вопрос 1"), 0};
        const LogLine several{mdlLanguage::GetLangStringFormat(299, "|1", 1), 2};
        // The string may end in line breaks, while the expected log line has none. The comparison
        // is exact, so they are cut off before the question number is put in front.
        QString notSupported = mdlLanguage::GetLangString(273);
        while (notSupported.endsWith(u'\n') || notSupported.endsWith(u'\r'))
            notSupported.chop(1);
        const LogLine skipped{QStringLiteral("№1 - ") + notSupported, 0};
        // Reports an answer whose formatting was dropped, named as question-answer: lost(2) names
        // "1-2". One such line is expected per formatted answer, before the summary.
        const auto lost = [](int m) {
            return LogLine{
                mdlLanguage::GetLangStringFormat(1382, "|1", QStringLiteral("1-%1").arg(m)), 2};
        };
        QTest::newRow("single to multiple")
            << 1 << QStringList{"1", "0"} << 0 << 0L << "0" << QStringList{"1", "0"} << 1
            << QList<LogLine>{done(1)};
        // A lone answer "1" becomes "1", "0": the added answer is not right. The line about the
        // added answer precedes the summary.
        QTest::newRow("one answer gets an empty second")
            << 1 << QStringList{"1"} << 0 << 0L << "0" << QStringList{"1", "0"} << 1
            << QList<LogLine>{filled, done(1)};
        // Exactly one right answer already fits single choice, so the marks stay and the hook is
        // not called.
        QTest::newRow("multiple, one right, to single")
            << 0 << QStringList{"0", "1", "0"} << 1 << 0L << "1" << QStringList{"0", "1", "0"} << 1
            << QList<LogLine>{done(1)};
        // A reply of 1 converts the question and clears both marks, rather than keeping the first
        // right one.
        QTest::newRow("several right: the author clears them")
            << 0 << QStringList{"1", "1"} << 1 << 1L << "1" << QStringList{"0", "0"} << 1
            << QList<LogLine>{several, done(1)};
        // A reply of -1 leaves type and marks alone. The question counts as not converted, so the
        // log holds the warning and then a summary with 0.
        QTest::newRow("several right: the author keeps them")
            << 0 << QStringList{"1", "1"} << 1 << -1L << "0" << QStringList{"1", "1"} << 0
            << QList<LogLine>{several, done(0)};
        // Ordering marks each of its answers right, so two answers are enough to raise the
        // question. Here 11 clears the marks just as 1 does.
        QTest::newRow("ordering to single: all were right")
            << 4 << QStringList{"1", "1"} << 1 << 11L << "1" << QStringList{"0", "0"} << 1
            << QList<LogLine>{several, done(1)};
        // "{\rtf1 1.1 {\b bold}\par}" becomes "1.1 bold", and the wrong answer turns right too,
        // since each accepted text input counts as a right one. The marks "0", "1" therefore end
        // as "1", "1".
        QTest::newRow("to text input: plain texts, all right")
            << 0 << QStringList{"0", "1"} << 2 << 0L << "2" << QStringList{"1", "1"} << 1
            << QList<LogLine>{lost(1), lost(2), done(1)};
        QTest::newRow("to ordering: all right")
            << 1 << QStringList{"0", "1", "0"} << 4 << 0L << "4" << QStringList{"1", "1", "1"} << 1
            << QList<LogLine>{done(1)};
        QTest::newRow("matching is skipped")
            << 3 << QStringList{"1", "1"} << 0 << 0L << "3" << QStringList{"1", "1"} << 0
            << QList<LogLine>{skipped, done(0)};
        // Two right answers going to single choice would normally raise the question, but the
        // unsupported source type is ruled out first, so the hook stays silent.
        QTest::newRow("matching is skipped for single too")
            << 3 << QStringList{"1", "1"} << 1 << 0L << "3" << QStringList{"1", "1"} << 0
            << QList<LogLine>{skipped, done(0)};
        QTest::newRow("an unknown type is skipped")
            << 9 << QStringList{"0", "1"} << 4 << 0L << "9" << QStringList{"0", "1"} << 0
            << QList<LogLine>{skipped, done(0)};
        // Matching as a target is turned down for the batch as a whole: no line about the question
        // appears, just the summary with 0.
        QTest::newRow("to matching: nothing is converted")
            << 0 << QStringList{"0", "1"} << 3 << 0L << "0" << QStringList{"0", "1"} << 0
            << QList<LogLine>{done(0)};
    }
    void batchTypeConversion() {
        QFETCH(int, source);
        QFETCH(QStringList, right);
        QFETCH(int, target);
        QFETCH(long, choice);
        QFETCH(QString, typeAfter);
        QFETCH(QStringList, rightAfter);
        QFETCH(int, converted);
        QFETCH(QList<LogLine>, log);
        TestModel m;
        // Question 2 is a multiple-choice question with two right marks, so a batch that strayed
        // beyond the selection would meet something to convert. Its XML is kept here and compared
        // whole afterwards.
        m.replaceDocument(testOf({{source, right}, {0, {"1", "1"}}}), QString(), "t");
        const QString untouched = m.question(2).xml();
        BatchRequest request;
        request.questions = {1};
        request.type = target;
        QList<LogLine> lines;
        QList<int> asked;
        // The model reports and asks through these callbacks while applyBatch runs. They capture
        // locals by reference, so the hooks must not be used once the test function has returned.
        BatchHooks hooks;
        hooks.log = [&](const LogLine &line) { lines << line; };
        hooks.askSeveralRight = [&](int n) {
            asked << n;
            return choice;
        };
        const BatchOutcome out = m.applyBatch(request, hooks);
        QCOMPARE(out.converted, converted);
        QCOMPARE(m.question(1).child(u"type").text(), typeAfter);
        QCOMPARE(rightMarks(m, 1), rightAfter);
        // The sizes are compared before the loop. A failed QCOMPARE returns from the function, so
        // lines is not indexed past its end.
        QCOMPARE(lines.size(), log.size());
        for (int i = 0; i < log.size(); ++i) {
            QCOMPARE(lines[i].text, log[i].text);
            QCOMPARE(lines[i].kind, log[i].kind);
        }
        // The choice column doubles as an expectation: 0 means the hook must not be called, and
        // another value means it must be.
        QCOMPARE(asked.isEmpty(), choice == 0);
        QCOMPARE(m.question(2).xml(), untouched);
        QCOMPARE(out.status, mdlLanguage::GetLangStringFormat(303, "|1", converted));
        if (target == 2) {
            // Text input answers are plain text.
            QCOMPARE(m.answer(1, 1).child(u"text").text(), QStringLiteral("1.1 bold"));
        } else {
            // Other targets, and questions that were skipped or kept, must still hold their RTF
            // source and not a plain text.
            QVERIFY(m.answer(1, 1).child(u"text").text().startsWith(u"{\\rtf1"));
        }
    }

    // "The same for the rest" (9 or more) is asked once for the whole batch.
    void batchAsksOnceForTheRest() {
        // Each of the three questions has two right answers, so each one by itself would raise the
        // question.
        TestModel m;
        m.replaceDocument(testOf({{0, {"1", "1"}}, {0, {"1", "1", "0"}}, {0, {"1", "1"}}}),
                          QString(), "t");
        BatchRequest request;
        request.questions = {1, 2, 3};
        request.type = 1;
        int asked = 0;
        BatchHooks hooks;
        // The reply to question 1 also settles questions 2 and 3: asked ends at 1, yet three
        // questions are converted and their marks cleared. The log hook is left unset, so a batch
        // has to work without it.
        hooks.askSeveralRight = [&](int) {
            ++asked;
            return 11L;
        };
        QList<int> progress;
        hooks.progress = [&](int n) { progress << n; };
        QCOMPARE(m.applyBatch(request, hooks).converted, 3);
        QCOMPARE(asked, 1);
        QCOMPARE(progress, (QList<int>{1, 2, 3}));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(!rightMarks(m, n).contains(QStringLiteral("1")));
    }

    // A null QString in a column means that the field is not part of the request, while an empty
    // one means that nothing was typed. The tip cost rows depend on this difference.
    void batchPointsAndTipCosts_data() {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("tipCost");
        QTest::addColumn<QStringList>("pointsAfter");
        QTest::addColumn<QStringList>("tipCostsAfter"); // "-": no tip_point
        QTest::addColumn<QList<LogLine>>("log");
        const LogLine pointsSet{mdlLanguage::GetLangString(297), 1};
        const LogLine pointsZero{mdlLanguage::GetLangString(298), 0};
        // Counts the questions whose cost was set, not those selected. Of the selected questions 1
        // and 3 only question 1 has a tip, so the expected number is 1.
        const auto tips = [](int n) {
            return LogLine{mdlLanguage::GetLangStringFormat(304, "|1", n), 1};
        };
        // Questions 1 and 3 are selected; 1 and 2 have tips, 3 has none, 4 a tip without a cost.
        QTest::newRow("points, rounded to one place")
            << "2.55" << QString() << QStringList{"2.6", "1", "2.6", "1"}
            << QStringList{"0.5", "0.5", "-", "-"} << QList<LogLine>{pointsSet};
        // Points are limited to 100, so 250 is stored as 100 and still reported as set.
        QTest::newRow("points above the range")
            << "250" << QString() << QStringList{"100", "1", "100", "1"}
            << QStringList{"0.5", "0.5", "-", "-"} << QList<LogLine>{pointsSet};
        // Zero is refused for points: the stored "1" stays and string 298 is logged. A tip cost
        // may be zero, as a row below shows.
        QTest::newRow("zero points change nothing")
            << "0" << QString() << QStringList{"1", "1", "1", "1"}
            << QStringList{"0.5", "0.5", "-", "-"} << QList<LogLine>{pointsZero};
        // A comma is accepted as the decimal separator and the result is rounded to one place:
        // "1,25" gives 1.3. Question 3 is selected but has no tip, so no cost element is made for
        // it.
        QTest::newRow("tip costs of the selected questions with a tip")
            << QString() << "1,25" << QStringList{"1", "1", "1", "1"}
            << QStringList{"1.3", "0.5", "-", "-"} << QList<LogLine>{tips(1)};
        QTest::newRow("tip cost of nothing typed is 0")
            << QString() << "" << QStringList{"1", "1", "1", "1"}
            << QStringList{"0", "0.5", "-", "-"} << QList<LogLine>{tips(1)};
        // Both parts of a request are applied in one call, and the line about points comes before
        // the one about tips.
        QTest::newRow("points and tip costs")
            << "3"
            << "7" << QStringList{"3", "1", "3", "1"} << QStringList{"7", "0.5", "-", "-"}
            << QList<LogLine>{pointsSet, tips(1)};
    }
    void batchPointsAndTipCosts() {
        QFETCH(QString, points);
        QFETCH(QString, tipCost);
        QFETCH(QStringList, pointsAfter);
        QFETCH(QStringList, tipCostsAfter);
        QFETCH(QList<LogLine>, log);
        TestModel m;
        m.replaceDocument(fixture::numberedTest(4), QString(), "t");
        // Questions 1 and 2 start with equal tips and costs, but only question 1 gets selected, so
        // question 2 shows whether a cost leaks to an unselected question.
        for (int n : {1, 2}) {
            cf::AddNode(m.question(n), QStringLiteral("tip"), QStringLiteral("tip"));
            cf::AddNode(m.question(n), QStringLiteral("tip_point"), QStringLiteral("0.5"));
        }
        cf::AddNode(m.question(4), QStringLiteral("tip"), QStringLiteral("tip"));
        BatchRequest request;
        request.questions = {1, 3, 4};
        // The request field stays unset for a null column. Assigning the null text instead would
        // count as a typed value.
        if (!points.isNull())
            request.points = points;
        if (!tipCost.isNull())
            request.tipCost = tipCost;
        QList<LogLine> lines;
        BatchHooks hooks;
        hooks.log = [&](const LogLine &line) { lines << line; };
        request.questions = {1, 3};
        m.applyBatch(request, hooks);
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(m.question(n).child(u"point").text(), pointsAfter[n - 1]);
            // "-" tells a missing element from one with an empty text, which text() alone would
            // not show.
            const Node cost = m.question(n).child(u"tip_point");
            QCOMPARE(cost.isNull() ? QStringLiteral("-") : cost.text(), tipCostsAfter[n - 1]);
        }
        QCOMPARE(lines.size(), log.size());
        for (int i = 0; i < log.size(); ++i)
            QCOMPARE(lines[i].text, log[i].text);
        // Nothing chosen: one line says so.
        lines.clear();
        // Question 1 is selected but no change is chosen for it. The same hooks are used again, so
        // lines has to be emptied first to hold this call's single message.
        m.applyBatch(BatchRequest{{1}, {}, {}, {}}, hooks);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].text, mdlLanguage::GetLangString(296));
    }

    // Tip costs of one question: stored validated; a question without a tip gets none.
    void tipCosts_data() {
        // The tip and its cost are stored as separate elements, so the rows can combine them
        // freely, including a tip whose cost is absent.
        QTest::addColumn<bool>("hasTip");
        QTest::addColumn<bool>("hasCost");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "-": no tip_point afterwards
        // A typed cost is rounded to one place and kept within 0 to 100: 2.25 gives 2.3, -3 gives
        // 0 and 101 gives 100. Text that is not a number counts as 0.
        QTest::newRow("a cost") << true << true << "2.25"
                                << "2.3";
        QTest::newRow("below zero") << true << true << "-3"
                                    << "0";
        QTest::newRow("above 100") << true << true << "101"
                                   << "100";
        QTest::newRow("not a number") << true << true << "abc"
                                      << "0";
        // The tip decides whether a cost may be stored. Here the missing tip_point is created with
        // 4, while the row without a tip must not gain one.
        QTest::newRow("a tip stored without a cost keeps the typed one") << true << false << "4"
                                                                         << "4";
        QTest::newRow("no tip: no cost") << false << false << "4"
                                         << "-";
    }
    void tipCosts() {
        QFETCH(bool, hasTip);
        QFETCH(bool, hasCost);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestModel m;
        m.replaceDocument(fixture::numberedTest(1), QString(), "t");
        if (hasTip)
            cf::AddNode(m.question(1), QStringLiteral("tip"), QStringLiteral("t"));
        if (hasCost)
            cf::AddNode(m.question(1), QStringLiteral("tip_point"), QStringLiteral("1"));
        // Subscribed after the setup, so the count below covers setTipCost alone: one notice when
        // the cost was stored, none when there was no tip to store it for.
        Notices n(m);
        m.setTipCost(1, typed);
        const Node cost = m.question(1).child(u"tip_point");
        QCOMPARE(cost.isNull() ? QStringLiteral("-") : cost.text(), stored);
        QCOMPARE(n.events.size(), hasTip ? 1 : 0);
        // Replaces the tip's text and cost together. Without a tip it must create neither, so the
        // tip's text still reads as empty.
        m.setTip(1, QStringLiteral("{\\rtf1 new}"), QStringLiteral("5"));
        QCOMPARE(m.question(1).child(u"tip").text(),
                 hasTip ? QStringLiteral("{\\rtf1 new}") : QString());
        if (hasTip)
            QCOMPARE(m.question(1).child(u"tip_point").text(), QStringLiteral("5"));
    }

    void tipsAndTheory() {
        TestModel m;
        m.replaceDocument(fixture::numberedTest(2), QString(), "t");
        // A new tip brings an empty text and a cost of "0". The return values tell whether
        // anything changed, so a second add or remove gives false.
        QVERIFY(m.addTip(1));
        QCOMPARE(m.question(1).child(u"tip").text(), QString());
        QCOMPARE(m.question(1).child(u"tip_point").text(), QStringLiteral("0"));
        QVERIFY(!m.addTip(1)); // already there
        QVERIFY(m.addInstruction(2));
        QVERIFY(!m.addInstruction(2));
        m.setInstruction(2, QStringLiteral("theory"));
        QCOMPARE(m.question(2).child(u"instruction").text(), QStringLiteral("theory"));
        // Removing the tip takes its cost along, so both elements must be gone.
        QVERIFY(m.removeTip(1));
        QVERIFY(m.question(1).child(u"tip").isNull());
        QVERIFY(m.question(1).child(u"tip_point").isNull());
        QVERIFY(!m.removeTip(1));
        QVERIFY(m.removeInstruction(2));
        QVERIFY(!m.removeInstruction(2));
        // A question that keeps a cost of a removed tip gets the cost kept when the tip returns.
        cf::AddNode(m.question(2), QStringLiteral("tip_point"), QStringLiteral("3"));
        QVERIFY(m.addTip(2));
        // The old cost is reused. A second tip_point with "0" beside it would leave two costs in
        // the question.
        QCOMPARE(m.question(2).children(u"tip_point").size(), 1);
        QCOMPARE(m.question(2).child(u"tip_point").text(), QStringLiteral("3"));
    }

    // New answers up to each type's limit, placed after the one shown, right by type.
    void insertAnswers_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("newRight");
        QTest::addColumn<bool>("text2");
        QTest::newRow("multiple choice") << 0 << "0" << false;
        QTest::newRow("single choice") << 1 << "0" << false;
        QTest::newRow("text input") << 2 << "1" << false;
        QTest::newRow("matching") << 3 << "1" << true;
        QTest::newRow("ordering") << 4 << "1" << false;
    }
    void insertAnswers() {
        QFETCH(int, type);
        QFETCH(QString, newRight);
        QFETCH(bool, text2);
        TestModel m;
        m.replaceDocument(testOf({{type, {"1", "1"}}}), QString(), "t");
        // With answers 1.1 and 1.2 the new one takes place 2 and 1.2 moves to place 3. The return
        // value is the new answer's number.
        QCOMPARE(m.insertAnswer(1, 2), 2); // between the two
        QCOMPARE(m.answerCount(1), 3);
        QCOMPARE(m.answer(1, 2).child(u"text").text(), QString());
        QCOMPARE(m.answer(1, 2).child(u"is_right").text(), newRight);
        // Matching needs a second text for its pair, so just that type gets a text2 element.
        QCOMPARE(m.answer(1, 2).child(u"text2").isNull(), !text2);
        QVERIFY(m.answer(1, 3).child(u"text").text().contains(u"1.2"));
        // 0 names no existing answer, so the new one goes to the end and becomes number 4.
        QCOMPARE(m.insertAnswer(1, 0), 4); // past the end: appended
        // Fills the question up to its limit, 20 for matching and ordering and 100 for the rest. A
        // return value of 0 means refused, and QVERIFY then ends the test, so the loop cannot run
        // forever.
        while (m.answerCount(1) < maxAnswers(type))
            QVERIFY(m.insertAnswer(1, 1) != 0);
        // Subscribed once the question is full, so that an empty list proves the refused insertion
        // announced nothing.
        Notices n(m);
        QCOMPARE(m.insertAnswer(1, 1), 0);
        QCOMPARE(m.answerCount(1), maxAnswers(type));
        QVERIFY(n.events.isEmpty());
    }

    void removeAnswers_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("answers");
        // These are string numbers, also used to pick the expectation. Text input may go down to
        // one answer, the other types tested here to two; with no answers at all the message is
        // 180 even for a choice question.
        QTest::addColumn<int>("status"); // 180, 181: refused; 182: removed
        QTest::newRow("text input keeps one") << 2 << 1 << 180;
        QTest::newRow("text input of two") << 2 << 2 << 182;
        QTest::newRow("choice keeps two") << 0 << 2 << 181;
        QTest::newRow("choice of three") << 0 << 3 << 182;
        QTest::newRow("ordering keeps two") << 4 << 2 << 181;
        QTest::newRow("none at all") << 0 << 0 << 180;
    }
    void removeAnswers() {
        QFETCH(int, type);
        QFETCH(int, answers);
        QFETCH(int, status);
        QStringList right;
        for (int i = 0; i < answers; ++i)
            right << QStringLiteral("0");
        TestModel m;
        m.replaceDocument(testOf({{type, right}}), QString(), "t");
        const RemoveAnswerOutcome out = m.removeAnswer(1, 1);
        QCOMPARE(out.refused, status != 182);
        QCOMPARE(out.status, status == 182 ? mdlLanguage::GetLangStringFormat(182, "|1", 1)
                                           : mdlLanguage::GetLangString(status));
        QCOMPARE(m.answerCount(1), status == 182 ? answers - 1 : answers);
        // After answer 1 is removed the former second one must have moved up to place 1.
        if (status == 182)
            QVERIFY(m.answer(1, 1).child(u"text").text().contains(u"1.2"));
    }

    // Ticking a right answer of a single-choice question while another one is right.
    void singleRightRule_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("right");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<bool>("needsChoice");
        QTest::newRow("another is right") << 1 << QStringList{"1", "0", "0"} << 2 << true;
        QTest::newRow("none other is right") << 1 << QStringList{"0", "0", "1"} << 3 << false;
        // Answer 1 has an empty mark and answer 2 is ticked. The empty mark is taken as right, so
        // the choice is needed.
        QTest::newRow("a missing mark counts as right") << 1 << QStringList{"", "0"} << 2 << true;
        QTest::newRow("multiple choice never asks") << 0 << QStringList{"1", "0"} << 2 << false;
    }
    void singleRightRule() {
        QFETCH(int, type);
        QFETCH(QStringList, right);
        QFETCH(int, ticked);
        QFETCH(bool, needsChoice);
        TestModel m;
        m.replaceDocument(testOf({{type, right}}), QString(), "t");
        QCOMPARE(m.tickNeedsSingleRightChoice(1, ticked), needsChoice);
        // Called for each row, whatever tickNeedsSingleRightChoice said and whatever the type.
        // Afterwards the ticked answer holds "1" and the others an explicit "0", the empty mark
        // included.
        m.makeOnlyRightAnswer(1, ticked);
        for (int a = 1; a <= right.size(); ++a)
            QCOMPARE(m.answer(1, a).child(u"is_right").text(),
                     a == ticked ? QStringLiteral("1") : QStringLiteral("0"));
        m.setAnswerRight(1, 1, true);
        QCOMPARE(m.answer(1, 1).child(u"is_right").text(), QStringLiteral("1"));
    }

    void storeAndFillAnswers() {
        TestModel m;
        // Question 1 is matching with one answer, question 2 has none and question 3 has two,
        // which covers storing a pair, making an answer and leaving a full question alone.
        m.replaceDocument(testOf({{3, {"1"}}, {0, {}}, {0, {"1", "0"}}}), QString(), "t");
        m.storeAnswer(1, 1, QStringLiteral("left"), QStringLiteral("right"));
        QCOMPARE(m.answer(1, 1).child(u"text").text(), QStringLiteral("left"));
        QCOMPARE(m.answer(1, 1).child(u"text2").text(), QStringLiteral("right"));
        // An answer one past the last is made; further ones are not.
        m.storeAnswer(2, 2, QStringLiteral("x"));
        QCOMPARE(m.answerCount(2), 0);
        m.storeAnswer(2, 1, QStringLiteral("typed"));
        QCOMPARE(m.answerCount(2), 1);
        // An answer made by storing starts as not right in a multiple-choice question, and without
        // a second text it gets no text2 element.
        QCOMPARE(m.answer(2, 1).child(u"is_right").text(), QStringLiteral("0"));
        QVERIFY(m.answer(2, 1).child(u"text2").isNull());
        // One answer gets an empty second one; two stay as they are.
        QCOMPARE(m.fillEmptyAnswer(2),
                 QStringLiteral("Был добавлен пустой вариант ответа в вопрос 2"));
        QCOMPARE(m.answerCount(2), 2);
        // An empty result means that nothing was added, so there is no line to log.
        QCOMPARE(m.fillEmptyAnswer(3), QString());
        QCOMPARE(m.answerCount(3), 2);
    }

    void mergeWithinTheLimit() {
        TestModel m;
        // Two places are left below the limit, so the first two of the other test's five questions
        // fit and the rest are left out.
        m.replaceDocument(fixture::numberedTest(cf::MaxQuestions - 2), QString(), "t");
        const Document other = fixture::numberedTest(5);
        Notices n(m);
        QCOMPARE(m.merge(other), 2);
        QCOMPARE(m.questionCount(), cf::MaxQuestions);
        // The merged questions are copied: the source test still has its five.
        QCOMPARE(cf::GetQuestionCount(other), 5);
        QCOMPARE(m.question(cf::MaxQuestions).child(u"question").text(), QStringLiteral("2"));
        QCOMPARE(n.kinds(), QList<Change>{Change::Questions});
        // A full test takes nothing more and announces nothing, so the event count stays at 1.
        QCOMPARE(m.merge(other), 0);
        QCOMPARE(n.events.size(), 1);
    }

    void noTestAtFirst() {
        TestModel m;
        QVERIFY(!m.isOpen());
        QCOMPARE(m.questionCount(), 0);
        QCOMPARE(m.currentQuestion(), 0);
        QVERIFY(m.question(1).isNull());
        QVERIFY(m.answer(1, 1).isNull());
        // Changes on no test change nothing and announce nothing.
        Notices n(m);
        // 0 is the question type, not a number. The result 0 means that no question was added.
        QCOMPARE(m.addQuestion(0), 0);
        QCOMPARE(m.resizeQuestions(5, 0).added, 0);
        QVERIFY(n.events.isEmpty());
    }

    void newAndReplacedTests() {
        TestModel m;
        Notices n(m);
        m.newTest();
        QVERIFY(m.isOpen());
        QCOMPARE(m.questionCount(), 2);
        QCOMPARE(m.currentQuestion(), 1);
        QVERIFY(m.path().isEmpty());
        QCOMPARE(m.title(), mdlLanguage::GetLangString(190));

        const Document other = fixture::numberedTest(4);
        // Moves off question 1 so that the return to it after the replacement can be seen. The
        // move itself is not announced: the two notices expected below come from newTest and
        // replaceDocument.
        m.setCurrentQuestion(2);
        m.replaceDocument(other, QStringLiteral("/tmp/a.tst"), QStringLiteral("a"));
        QVERIFY(m.document().isSame(other)); // the very document, not a copy
        QCOMPARE(m.path(), QStringLiteral("/tmp/a.tst"));
        QCOMPARE(m.title(), QStringLiteral("a"));
        QCOMPARE(m.currentQuestion(), 1);
        QCOMPARE(m.questionCount(), 4);
        QCOMPARE(n.kinds(), (QList<Change>{Change::Document, Change::Document}));
    }

    void observers() {
        TestModel m;
        m.newTest();
        Notices a(m);
        int secondCalls = 0;
        // Declared ahead of the subscription because the callback captures it by reference. By the
        // time the first notice arrives it holds the id to unsubscribe.
        int second = 0;
        // An observer that leaves while it is told is told no more; the others still are.
        second = m.subscribe([&](const ChangeEvent &) {
            ++secondCalls;
            m.unsubscribe(second);
        });
        // Unsubscribing happens inside this notice, while the model is going through its
        // observers. The second notice shows that the departed observer is not called again.
        m.markChanged(Change::Question, 2);
        m.markChanged(Change::Options, 7); // only a question change carries a number
        QCOMPARE(secondCalls, 1);
        QCOMPARE(a.events.size(), 2);
        QCOMPARE(a.events[0].what, Change::Question);
        QCOMPARE(a.events[0].question, 2);
        QCOMPARE(a.events[1].what, Change::Options);
        QCOMPARE(a.events[1].question, 0);
    }

    void resizeQuestions_data() {
        QTest::addColumn<int>("present");
        QTest::addColumn<QString>("fixedCount");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        // A fixed count larger than the number of questions cannot be met. It is then reset to
        // "0", not lowered to the new count.
        QTest::addColumn<QString>("fixedAfter");
        QTest::addColumn<QList<Change>>("notices");
        const QList<Change> q{Change::Questions}, qo{Change::Questions, Change::Options};
        QTest::newRow("grow, matching") << 3 << "0" << 6 << 3 << 0 << 3 << "0" << q;
        QTest::newRow("shrink from the end") << 6 << "0" << 2 << 0 << 4 << 0 << "0" << q;
        QTest::newRow("same count: nothing")
            << 4 << "0" << 4 << 0 << 0 << 0 << "0" << QList<Change>{};
        // 5 is above the 3 questions left, so the option changes as well and an Options notice
        // follows the Questions one. An equal count, as in the next row, still fits and stays.
        QTest::newRow("fixed count above the new count")
            << 6 << "5" << 3 << 0 << 3 << 0 << "0" << qo;
        QTest::newRow("fixed count equal to the new count")
            << 6 << "3" << 3 << 0 << 3 << 0 << "3" << q;
        QTest::newRow("fixed count below") << 2 << "2" << 5 << 1 << 0 << 3 << "2" << q;
        QTest::newRow("never below one question") << 3 << "0" << 0 << 0 << 2 << 0 << "0" << q;
        // 1998 questions can grow by 2 before the limit of 2000, so a request for 5000 adds just
        // those.
        QTest::newRow("never above the question limit")
            << 1998 << "0" << 5000 << 2 << 0 << 2 << "0" << q;
    }
    void resizeQuestions() {
        QFETCH(int, present);
        QFETCH(QString, fixedCount);
        QFETCH(int, count);
        QFETCH(int, type);
        QFETCH(int, removed);
        QFETCH(int, added);
        QFETCH(QString, fixedAfter);
        QFETCH(QList<Change>, notices);
        TestModel m;
        Document doc = fixture::numberedTest(present);
        // The model holds this very document, so the option can also be read back through doc
        // after the resize.
        qd::testoptions::setValue(doc, QStringLiteral("fixedcountquest"), fixedCount);
        m.replaceDocument(doc, QString(), QStringLiteral("t"));
        // The last question is made current, so a reset to question 1 can be told from an
        // untouched position.
        m.setCurrentQuestion(present);
        Notices n(m);
        const ResizeOutcome out = m.resizeQuestions(count, type);
        QCOMPARE(out.removed, removed);
        QCOMPARE(out.added, added);
        QCOMPARE(out.fixedCountReset, fixedAfter != fixedCount);
        const int now = present - removed + added;
        QCOMPARE(m.questionCount(), now);
        QCOMPARE(qd::testoptions::value(doc, u"fixedcountquest"), fixedAfter);
        QCOMPARE(n.kinds(), notices);
        // The questions kept are the first ones; the new ones are of the chosen type.
        for (int i = 1; i <= std::min(present, now); ++i)
            QCOMPARE(m.question(i).child(u"question").text(), QString::number(i));
        for (int i = present + 1; i <= now; ++i)
            QCOMPARE(m.questionType(i), type);
        // Adding or removing questions puts the author back on question 1; a resize to the same
        // count leaves the position alone.
        QCOMPARE(m.currentQuestion(), removed || added ? 1 : present);
    }

    void addAndRemoveQuestions() {
        TestModel m;
        m.replaceDocument(fixture::numberedTest(3), QString(), QStringLiteral("t"));
        Notices n(m);
        // The argument is the type, ordering, and the result is the new question's number, which
        // is also 4 since three were there.
        QCOMPARE(m.addQuestion(4), 4);
        QCOMPARE(m.questionType(4), 4);
        QCOMPARE(m.answerCount(4), 2);
        m.setCurrentQuestion(4);
        // The numbers refer to the test as it was before the call, and 9, which does not exist, is
        // passed over. Removing 4 and 1 leaves the old questions 2 and 3, so the current position
        // 4 is brought down to 2.
        const DeleteOutcome out = m.removeQuestions({4, 1, 9});
        QCOMPARE(out.deleted, (QList<int>{4, 1}));
        QCOMPARE(m.currentQuestion(), 2); // stays within the questions left
        QCOMPARE(m.question(1).child(u"question").text(), QStringLiteral("2"));
        // The last question is never removed; nothing removed, nothing announced.
        m.replaceDocument(fixture::numberedTest(1), QString(), QStringLiteral("t"));
        // Replacing the document is announced too, so the recorder is emptied to see just what the
        // refused removal does.
        n.events.clear();
        QVERIFY(m.removeQuestions({1}).keptLast);
        QCOMPARE(m.questionCount(), 1);
        QVERIFY(n.events.isEmpty());
        // At the question limit nothing is added.
        m.replaceDocument(fixture::numberedTest(cf::MaxQuestions), QString(), QStringLiteral("t"));
        n.events.clear();
        QCOMPARE(m.addQuestion(0), 0);
        QCOMPARE(m.questionCount(), cf::MaxQuestions);
        QVERIFY(n.events.isEmpty());
    }

    void answerLimits_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("limit");
        QTest::newRow("multiple choice") << 0 << 100;
        QTest::newRow("single choice") << 1 << 100;
        QTest::newRow("text input") << 2 << 100;
        QTest::newRow("matching") << 3 << 20;
        QTest::newRow("ordering") << 4 << 20;
        // A type the model does not know falls back to the larger limit.
        QTest::newRow("unknown type") << 9 << 100;
    }
    void answerLimits() {
        QFETCH(int, type);
        QFETCH(int, limit);
        QCOMPARE(maxAnswers(type), limit);
    }

    void answerByNumber() {
        TestModel m;
        Document doc = fixture::numberedTest(1);
        m.replaceDocument(doc, QString(), QStringLiteral("t"));
        Node quest = m.question(1);
        // Answers are counted among the elements only, whatever lies between them.
        quest.insertBefore(doc.createTextNode(QStringLiteral("x")), quest.firstChild());
        int k = 0;
        for (Node a : quest.children(u"answer"))
            a.child(u"text").setText(QString::number(++k));
        QCOMPARE(m.answer(1, 1).child(u"text").text(), QStringLiteral("1"));
        QCOMPARE(m.answer(1, 2).child(u"text").text(), QStringLiteral("2"));
        QVERIFY(m.answer(1, 3).isNull());
        // Numbers start at 1, and one outside the range gives a null node and not the nearest
        // answer. The same goes for a question that does not exist.
        QVERIFY(m.answer(1, 0).isNull());
        QVERIFY(m.answer(2, 1).isNull());
    }
};

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(tst_EditorModel)
#include "tst_editor_model.moc"
