// The editor's model without a window: replacing the test, the change notices, resizing and the
// other changes of questions and answers.
#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/testdoc.h"
#include "editor/model/test_model.h"

#include <QTest>

using namespace qd::editor;
using qd::xml::Document;
using qd::xml::Node;
namespace cf = mdlCommonFunction;

namespace {

// A test of `questions` questions of one type, each question's text its number.
Document testWith(int questions, int type = 0) {
    Document doc;
    cf::BuildNewTest(doc);
    Node q = doc.documentElement().child(u"questions");
    while (cf::GetQuestionCount(doc) > 0)
        q.removeChild(qd::questNode(doc, 1));
    while (cf::GetQuestionCount(doc) < questions)
        cf::AddQuestion(q, qd::QuestionType(type));
    for (int i = 1; i <= questions; ++i)
        qd::questNode(doc, i).child(u"question").setText(QString::number(i));
    return doc;
}

// Records what the model announces.
struct Notices {
    explicit Notices(TestModel &m) : model(m) {
        id = model.subscribe([this](const ChangeEvent &e) { events << e; });
    }
    ~Notices() { model.unsubscribe(id); }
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

} // namespace

Q_DECLARE_METATYPE(QList<Change>)

class tst_EditorModel : public QObject {
    Q_OBJECT
private slots:
    void noTestAtFirst() {
        TestModel m;
        QVERIFY(!m.isOpen());
        QCOMPARE(m.questionCount(), 0);
        QCOMPARE(m.currentQuestion(), 0);
        QVERIFY(m.question(1).isNull());
        QVERIFY(m.answer(1, 1).isNull());
        // Changes on no test change nothing and announce nothing.
        Notices n(m);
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

        const Document other = testWith(4);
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
        int second = 0;
        // An observer that leaves while it is told is told no more; the others still are.
        second = m.subscribe([&](const ChangeEvent &) {
            ++secondCalls;
            m.unsubscribe(second);
        });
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
        QTest::addColumn<QString>("fixedAfter");
        QTest::addColumn<QList<Change>>("notices");
        const QList<Change> q{Change::Questions}, qo{Change::Questions, Change::Options};
        QTest::newRow("grow, matching") << 3 << "0" << 6 << 3 << 0 << 3 << "0" << q;
        QTest::newRow("shrink from the end") << 6 << "0" << 2 << 0 << 4 << 0 << "0" << q;
        QTest::newRow("same count: nothing")
            << 4 << "0" << 4 << 0 << 0 << 0 << "0" << QList<Change>{};
        QTest::newRow("fixed count above the new count")
            << 6 << "5" << 3 << 0 << 3 << 0 << "0" << qo;
        QTest::newRow("fixed count equal to the new count")
            << 6 << "3" << 3 << 0 << 3 << 0 << "3" << q;
        QTest::newRow("fixed count below") << 2 << "2" << 5 << 1 << 0 << 3 << "2" << q;
        QTest::newRow("never below one question") << 3 << "0" << 0 << 0 << 2 << 0 << "0" << q;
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
        Document doc = testWith(present);
        qd::testoptions::setValue(doc, QStringLiteral("fixedcountquest"), fixedCount);
        m.replaceDocument(doc, QString(), QStringLiteral("t"));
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
        QCOMPARE(m.currentQuestion(), removed || added ? 1 : present);
    }

    void addAndRemoveQuestions() {
        TestModel m;
        m.replaceDocument(testWith(3), QString(), QStringLiteral("t"));
        Notices n(m);
        QCOMPARE(m.addQuestion(4), 4);
        QCOMPARE(m.questionType(4), 4);
        QCOMPARE(m.answerCount(4), 2);
        m.setCurrentQuestion(4);
        const DeleteOutcome out = m.removeQuestions({4, 1, 9});
        QCOMPARE(out.deleted, (QList<int>{4, 1}));
        QCOMPARE(m.currentQuestion(), 2); // stays within the questions left
        QCOMPARE(m.question(1).child(u"question").text(), QStringLiteral("2"));
        // The last question is never removed; nothing removed, nothing announced.
        m.replaceDocument(testWith(1), QString(), QStringLiteral("t"));
        n.events.clear();
        QVERIFY(m.removeQuestions({1}).keptLast);
        QCOMPARE(m.questionCount(), 1);
        QVERIFY(n.events.isEmpty());
        // At the question limit nothing is added.
        m.replaceDocument(testWith(cf::MaxQuestions), QString(), QStringLiteral("t"));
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
        QTest::newRow("unknown type") << 9 << 100;
    }
    void answerLimits() {
        QFETCH(int, type);
        QFETCH(int, limit);
        QCOMPARE(maxAnswers(type), limit);
    }

    void answerByNumber() {
        TestModel m;
        Document doc = testWith(1);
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
        QVERIFY(m.answer(1, 0).isNull());
        QVERIFY(m.answer(2, 1).isNull());
    }
};

QTEST_MAIN(tst_EditorModel)
#include "tst_editor_model.moc"
