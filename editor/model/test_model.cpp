/*
 * Changes the open test in place: a method finds its question or answer by position, edits the XML
 * node and then calls announce(), which runs the observers before the method returns. Observers
 * therefore read the finished change, and the cursor and other members must be up to date before
 * the call. Numbers typed by the author pass through validatedPointsText() before they are stored.
 * applyBatch() makes up to three passes over the selected questions and reports through hooks
 * while it runs. Positions shift when questions or answers are removed, so numbers and nodes kept
 * across such a change need looking up again.
 */
#include "editor/model/test_model.h"

#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/testdoc.h"

#include "platform/rtf/rtf.h"

#include <QTextDocument>

#include <algorithm>

namespace qd::editor {

using qd::xml::Document;
using qd::xml::Node;
namespace cf = mdlCommonFunction;

namespace {

// A string-table text without the line end some texts carry.
QString lineText(int id) {
    QString t = mdlLanguage::GetLangString(id);
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return t;
}

// Every answer of these types counts: a new one is a right one.
bool allAnswersRight(int type) {
    // A range test: it depends on the enumerators from TextInput to Ordering staying together,
    // with no choice type between them.
    return type >= int(qd::QuestionType::TextInput) && type <= int(qd::QuestionType::Ordering);
}

} // namespace

int maxAnswers(int type) {
    const auto t = qd::QuestionType(type);
    // A number outside the known types falls into the group of 100.
    return t == qd::QuestionType::Matching || t == qd::QuestionType::Ordering ? 20 : 100;
}

TestModel::TestModel() = default;

bool TestModel::isOpen() const {
    return !m_doc.documentElement().isNull();
}

void TestModel::newTest() {
    // Built in a local document, so the open test stays whole until replaceDocument() swaps it and
    // announces once.
    Document doc;
    cf::BuildNewTest(doc);
    replaceDocument(doc, QString(), mdlLanguage::GetLangString(190));
}

void TestModel::replaceDocument(const Document &doc, const QString &path, const QString &title) {
    m_doc = doc;
    m_path = path;
    m_title = title;
    // Must follow the assignment of m_doc, because questionCount() reads it.
    m_currentQuestion = questionCount() > 0 ? 1 : 0;
    m_currentAnswer = 1;
    announce({Change::Document, 0});
}

int TestModel::questionCount() const {
    return cf::GetQuestionCount(m_doc);
}

Node TestModel::question(int n) const {
    return qd::questNode(m_doc, n);
}

int TestModel::questionType(int n) const {
    // The qualified name is needed: inside the class, plain questionType would find the member
    // that takes a number.
    return qd::editor::questionType(question(n));
}

int TestModel::answerCount(int n) const {
    return cf::GetAnswerCount(m_doc, n);
}

Node TestModel::answer(int n, int m) const {
    if (m < 1)
        return Node();
    // Walks the siblings once instead of listing every answer: a question may hold thousands.
    int k = 0;
    // The order of the tests matters: k grows only on an `answer` element. Among the children
    // question, answer, tip, answer, the answer with m = 2 is the fourth child.
    for (Node child = question(n).firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.isElement() && child.nodeName() == u"answer" && ++k == m)
            return child;
    return Node();
}

// --- Change notification ---

int TestModel::subscribe(Observer observer) {
    // Ids only count up and are not handed out again, so an old id cannot remove a later
    // subscriber.
    const int id = m_nextObserver++;
    m_observers.push_back({id, std::move(observer)});
    return id;
}

void TestModel::unsubscribe(int id) {
    std::erase_if(m_observers, [id](const Subscriber &s) { return s.id == id; });
}

void TestModel::markChanged(Change what, int question) {
    // Drops the number for other kinds of change, which keeps the rule that only a
    // Change::Question carries one.
    announce({what, what == Change::Question ? question : 0});
}

void TestModel::announce(const ChangeEvent &event) {
    // An observer may subscribe or unsubscribe while it is told: tell a copy of the list, and
    // only those still subscribed.
    const std::vector<Subscriber> observers = m_observers;
    // An observer removed by an earlier one in this round is skipped; one added during the round
    // first hears the next event. If an observer changes the test, that change is announced in
    // full before the remaining observers hear this one.
    for (const Subscriber &s : observers)
        if (std::any_of(m_observers.begin(), m_observers.end(),
                        [&](const Subscriber &still) { return still.id == s.id; }))
            s.observer(event);
}

// --- Questions ---

int TestModel::addQuestion(int type) {
    if (!appendQuestion(m_doc, type))
        return 0;
    // The new question is the last, so the count is its number. The current question does not
    // move; the caller selects the new one if it wants to.
    const int n = questionCount();
    announce({Change::Questions, 0});
    return n;
}

DeleteOutcome TestModel::removeQuestions(const QList<int> &selected) {
    const DeleteOutcome out = deleteQuestions(m_doc, selected, m_currentQuestion);
    // Set before the announcement, so observers don't read a current question past the new end.
    m_currentQuestion = out.current;
    if (!out.deleted.isEmpty())
        announce({Change::Questions, 0});
    return out;
}

ResizeOutcome TestModel::resizeQuestions(int count, int type) {
    ResizeOutcome out;
    Node questions = m_doc.documentElement().child(u"questions");
    if (questions.isNull())
        return out;
    // Zero or a negative count becomes 1, so a resize never empties the test.
    count = std::clamp(count, 1, cf::MaxQuestions);
    int present = questionCount();
    // Takes the last question each time, so the lower numbers stay valid: going from 5 to 3
    // removes 5, then 4.
    while (present > count) {
        questions.removeChild(question(present));
        --present;
        ++out.removed;
    }
    while (present < count) {
        cf::AddQuestion(questions, qd::QuestionType(type));
        ++present;
        ++out.added;
    }
    Node options = m_doc.documentElement().child(u"options");
    // Both sides are scaled by CurrencyUnit: a stored 10 against a new count of 8 is reset, a
    // stored 8 is kept. The check also runs when the number of questions did not change.
    if (readCurrency(options.child(u"fixedcountquest").text()).value_or(0) >
        Currency(count) * CurrencyUnit) {
        qd::testoptions::setValue(options, QStringLiteral("fixedcountquest"), QStringLiteral("0"));
        out.fixedCountReset = true;
    }
    // Both announcements wait until the questions and the option are written, so an observer of
    // the first already sees the reset option.
    if (out.removed || out.added) {
        m_currentQuestion = 1;
        m_currentAnswer = 1;
        announce({Change::Questions, 0});
    }
    if (out.fixedCountReset)
        announce({Change::Options, 0});
    return out;
}

int TestModel::merge(const Document &other) {
    const int copied = mergeQuestions(m_doc, other);
    if (copied > 0)
        announce({Change::Questions, 0});
    return copied;
}

// --- One question ---

void TestModel::setQuestionText(int n, const QString &rtf) {
    Node quest = question(n);
    if (quest.isNull())
        return;
    quest.setChildText(QStringLiteral("question"), rtf);
    announce({Change::Question, n});
}

QString TestModel::setPoints(int n, const QString &typed) {
    // Validated before the question is looked up, so the caller gets the normalised text back even
    // when there is no such question.
    const QString points = validatedPointsText(typed);
    Node quest = question(n);
    if (quest.isNull())
        return points;
    quest.setChildText(QStringLiteral("point"), points);
    announce({Change::Question, n});
    return points;
}

void TestModel::setTip(int n, const QString &rtf, const QString &typedCost) {
    Node quest = question(n);
    Node tip = quest.child(u"tip");
    // The only guard here: a missing question has to be caught by it as well as a missing tip.
    if (tip.isNull())
        return;
    tip.setText(rtf);
    Node cost = quest.child(u"tip_point");
    // Unlike setTipCost(), this leaves a tip without a cost node as it is.
    if (!cost.isNull())
        cost.setText(validatedPointsText(typedCost));
    announce({Change::Question, n});
}

QString TestModel::setTipCost(int n, const QString &typedCost) {
    Node quest = question(n);
    if (quest.child(u"tip").isNull())
        return QString();
    const QString cost = validatedPointsText(typedCost);
    // A cost typed for a tip stored without one is kept all the same.
    quest.setChildText(QStringLiteral("tip_point"), cost);
    announce({Change::Question, n});
    return cost;
}

void TestModel::setInstruction(int n, const QString &rtf) {
    Node instruction = question(n).child(u"instruction");
    if (instruction.isNull())
        return;
    instruction.setText(rtf);
    announce({Change::Question, n});
}

bool TestModel::addTip(int n) {
    Node quest = question(n);
    if (quest.isNull() || !quest.child(u"tip").isNull())
        return false;
    cf::AddNode(quest, QStringLiteral("tip"), QString());
    // A `tip_point` already present keeps its value, so a stored cost of 2 is not reset to 0.
    if (quest.child(u"tip_point").isNull())
        cf::AddNode(quest, QStringLiteral("tip_point"), QStringLiteral("0"));
    announce({Change::Question, n});
    return true;
}

bool TestModel::removeTip(int n) {
    Node quest = question(n);
    Node tip = quest.child(u"tip");
    if (tip.isNull())
        return false;
    quest.removeChild(tip);
    // The cost goes with the tip, so a tip added later starts at "0" and not at the old cost.
    Node cost = quest.child(u"tip_point");
    if (!cost.isNull())
        quest.removeChild(cost);
    announce({Change::Question, n});
    return true;
}

bool TestModel::addInstruction(int n) {
    Node quest = question(n);
    if (quest.isNull() || !quest.child(u"instruction").isNull())
        return false;
    cf::AddNode(quest, QStringLiteral("instruction"), QString());
    announce({Change::Question, n});
    return true;
}

bool TestModel::removeInstruction(int n) {
    Node quest = question(n);
    Node instruction = quest.child(u"instruction");
    if (instruction.isNull())
        return false;
    quest.removeChild(instruction);
    announce({Change::Question, n});
    return true;
}

// --- Answers ---

int TestModel::insertAnswer(int n, int position) {
    Node quest = question(n);
    if (quest.isNull())
        return 0;
    const int type = questionType(n);
    const qd::xml::NodeList answers = quest.children(u"answer");
    if (answers.size() >= maxAnswers(type))
        return 0;
    Node answer;
    // Zero and negative positions append too. With three answers, position 2 puts the new one
    // before the old second, while 0 or 9 puts it at the end.
    if (position < 1 || position > answers.size()) {
        answer = cf::AddNode(quest, QStringLiteral("answer"), QString());
        position = answers.size() + 1;
    } else {
        answer = cf::InsertNodeBefore(quest, answers.at(position - 1), QStringLiteral("answer"),
                                      QString());
    }
    cf::AddNode(answer, QStringLiteral("text"), QString());
    if (type == int(qd::QuestionType::Matching))
        cf::AddNode(answer, QStringLiteral("text2"), QString());
    cf::AddNode(answer, QStringLiteral("is_right"),
                allAnswersRight(type) ? QStringLiteral("1") : QStringLiteral("0"));
    announce({Change::Question, n});
    return position;
}

RemoveAnswerOutcome TestModel::removeAnswer(int n, int m) {
    RemoveAnswerOutcome out;
    // The editor always shows one answer tab at least, so a question without answers counts
    // as one of one answer.
    const int shown = std::max(1, answerCount(n));
    // The minimum is one answer for text input and two for the other types: a choice question with
    // two answers is refused with text 181, a text-input question with two may drop to one.
    if (shown <= 1 || (questionType(n) != int(qd::QuestionType::TextInput) && shown == 2)) {
        out.refused = true;
        out.status = mdlLanguage::GetLangString(shown <= 1 ? 180 : 181);
        return out;
    }
    Node a = answer(n, m);
    if (!a.isNull()) {
        // The answers behind m move down by one; m_currentAnswer is left as it was.
        question(n).removeChild(a);
        announce({Change::Question, n});
    }
    out.status = mdlLanguage::GetLangStringFormat(182, "|1", m);
    return out;
}

void TestModel::storeAnswer(int n, int m, const QString &text, const QString &text2) {
    const int type = questionType(n);
    Node a = answer(n, m);
    if (a.isNull()) {
        Node quest = question(n);
        // Only the next free number may create an answer, so no gap can arise: with three answers,
        // 4 is made and 5 is ignored.
        if (quest.isNull() || m != answerCount(n) + 1)
            return;
        a = cf::AddNode(quest, QStringLiteral("answer"), QString());
        cf::AddNode(a, QStringLiteral("text"), QString());
        if (type == int(qd::QuestionType::Matching))
            cf::AddNode(a, QStringLiteral("text2"), QString());
        cf::AddNode(a, QStringLiteral("is_right"),
                    allAnswersRight(type) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    a.setChildText(QStringLiteral("text"), text);
    if (type == int(qd::QuestionType::Matching))
        a.setChildText(QStringLiteral("text2"), text2);
    announce({Change::Question, n});
}

void TestModel::setAnswerRight(int n, int m, bool right) {
    Node a = answer(n, m);
    if (a.isNull())
        return;
    // Does not enforce the single-right rule. The caller asks tickNeedsSingleRightChoice() first
    // and uses makeOnlyRightAnswer() when the others must be cleared.
    a.setChildText(QStringLiteral("is_right"), right ? QStringLiteral("1") : QStringLiteral("0"));
    announce({Change::Question, n});
}

bool TestModel::tickNeedsSingleRightChoice(int n, int m) const {
    if (questionType(n) != int(qd::QuestionType::SingleChoice))
        return false;
    int k = 0;
    // The increment comes first in the condition, so answer m itself is counted but not examined.
    // A stored text other than "0" counts as right.
    for (Node a : question(n).children(u"answer"))
        if (++k != m && a.child(u"is_right").text() != u"0")
            return true;
    return false;
}

void TestModel::makeOnlyRightAnswer(int n, int m) {
    int k = 0;
    // Rewrites the mark of each answer; an m that matches none, such as 0, leaves the question
    // without a right answer.
    for (Node a : question(n).children(u"answer"))
        a.setChildText(QStringLiteral("is_right"),
                       ++k == m ? QStringLiteral("1") : QStringLiteral("0"));
    announce({Change::Question, n});
}

QString TestModel::fillEmptyAnswer(int n) {
    Node quest = question(n);
    // Exactly one: a question with no answers is not filled. The new answer gets no `text2`, since
    // the callers use this for choice types.
    if (quest.children(u"answer").size() != 1)
        return QString();
    Node a = cf::AddNode(quest, QStringLiteral("answer"), QString());
    cf::AddNode(a, QStringLiteral("text"), QString());
    cf::AddNode(a, QStringLiteral("is_right"), QStringLiteral("0"));
    announce({Change::Question, n});
    // Fixed text: the string table has no entry for this log line.
    return QStringLiteral("Был добавлен пустой вариант ответа в вопрос ") + QString::number(n);
}

// --- The batch panel ---

BatchOutcome TestModel::applyBatch(const BatchRequest &request, const BatchHooks &hooks) {
    BatchOutcome out;
    // Hooks may be empty; these wrappers test them, so the passes below can report without
    // checking.
    const auto log = [&](const QString &text, int kind) {
        if (hooks.log)
            hooks.log({text, kind});
    };
    const auto done = [&](int n) {
        if (hooks.progress)
            hooks.progress(n);
    };
    const auto fill = [&](int n) {
        const QString line = fillEmptyAnswer(n);
        if (!line.isEmpty())
            log(line, 0);
    };
    // Only logs. With no part set, the three blocks below are skipped and the outcome stays empty.
    if (!request.points && !request.type && !request.tipCost)
        log(mdlLanguage::GetLangString(296), 0);

    if (request.points) {
        // Zero, empty or unreadable points are refused as a whole: no question is touched and
        // out.points stays "". The type and tip cost parts still run.
        if (readCurrency(*request.points).value_or(0) == 0) {
            log(mdlLanguage::GetLangString(298), 0);
        } else {
            out.points = validatedPointsText(*request.points);
            for (int n : request.questions) {
                if (!question(n).isNull()) {
                    question(n).setChildText(QStringLiteral("point"), out.points);
                    announce({Change::Question, n});
                }
                // Reported for a missing question too, so progress covers the whole selection in
                // this pass.
                done(n);
            }
            log(mdlLanguage::GetLangString(297), 1);
            out.status = mdlLanguage::GetLangString(297);
        }
    }

    if (request.type) {
        const int target = *request.type;
        // Lives outside the loop so that an answer of 9 or 11 holds for the questions that follow.
        long choice = 0;
        for (int n : request.questions) {
            Node quest = question(n);
            if (quest.isNull()) {
                done(n);
                continue;
            }
            Node type = quest.child(u"type");
            // Makes sure there is a node to write the new type into; a question without one is
            // then treated as type 0.
            if (type.isNull())
                type = cf::AddNode(quest, QStringLiteral("type"), QStringLiteral("0"));
            const int source = qd::editor::questionType(quest);
            // Type 3 and types above 4 are logged and left alone; 0, 1, 2 and 4 can be converted.
            if (source >= 3 && source != 4) {
                log(QStringLiteral("№") + QString::number(n) + QStringLiteral(" - ") +
                        lineText(273),
                    0);
                done(n);
                continue;
            }
            // Keeps the right marks as they are, since this type may have several.
            if (target == 0) {
                type.setText(QStringLiteral("0"));
                ++out.converted;
                fill(n);
            } else if (target == 1) {
                // Runs at most twice. Marks 1, 1, 0 give two right answers, so the author is
                // asked; if they are cleared, the second pass counts none and converts.
                for (;;) {
                    int right = 0;
                    for (Node a : quest.children(u"answer"))
                        if (readCurrency(a.child(u"is_right").text()).value_or(0) == CurrencyUnit)
                            ++right;
                    if (right < 2) {
                        type.setText(QStringLiteral("1"));
                        ++out.converted;
                        fill(n);
                        break;
                    }
                    log(mdlLanguage::GetLangStringFormat(299, "|1", n), 2);
                    // Asks again while the last reply was below 9. Without a hook the choice stays
                    // 0 and the question keeps its type.
                    if (choice < 9 && hooks.askSeveralRight)
                        choice = hooks.askSeveralRight(n);
                    if (choice == 1 || choice == 11) {
                        for (Node a : quest.children(u"answer"))
                            a.setChildText(QStringLiteral("is_right"), QStringLiteral("0"));
                        continue;
                    }
                    // The declined question keeps its type and is not counted as converted, but a
                    // lone answer still gets its empty companion.
                    fill(n);
                    break;
                }
            } else if (target == 2) {
                type.setText(QStringLiteral("2"));
                int m = 0;
                for (Node a : quest.children(u"answer")) {
                    ++m;
                    // A text-input answer is plain text on one line.
                    QTextDocument plain;
                    // The stored answer is RTF, so it is rendered through a document to get its
                    // text without formatting.
                    qd::rtf::read(plain, a.child(u"text").text());
                    QString text = qd::rtf::plainText(plain);
                    // Trailing line ends go before the inner ones are replaced, or they would
                    // leave a space at the end: "a\r\nb\r\n" becomes "a b".
                    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
                        text.chop(1);
                    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                    a.setChildText(QStringLiteral("text"), text);
                    // Matches what insertAnswer() gives a new answer of this type, where all
                    // answers count.
                    a.setChildText(QStringLiteral("is_right"), QStringLiteral("1"));
                    log(mdlLanguage::GetLangStringFormat(1382, "|1",
                                                         QStringLiteral("%1-%2").arg(n).arg(m)),
                        2);
                }
                ++out.converted;
            } else if (target == 4) {
                ++out.converted;
                type.setText(QStringLiteral("4"));
                // As for text input, all answers count as right; their texts stay in RTF.
                for (Node a : quest.children(u"answer"))
                    a.setChildText(QStringLiteral("is_right"), QStringLiteral("1"));
            }
            announce({Change::Question, n});
            done(n);
        }
        log(mdlLanguage::GetLangStringFormat(303, "|1", out.converted), 1);
        // Replaces the status of the points pass when both parts were requested; the log keeps
        // both lines.
        out.status = mdlLanguage::GetLangStringFormat(303, "|1", out.converted);
    }

    if (request.tipCost) {
        int changed = 0;
        // Validated once and returned even when no selected question has a tip to take it.
        out.tipCost = validatedPointsText(*request.tipCost);
        for (int n : request.questions) {
            Node quest = question(n);
            Node tipPoint = quest.child(u"tip_point");
            // Both nodes must exist; this pass creates none, unlike setTipCost(), which writes the
            // cost whenever there is a tip.
            if (quest.child(u"tip").isNull() || tipPoint.isNull())
                continue;
            tipPoint.setText(out.tipCost);
            announce({Change::Question, n});
            ++changed;
            done(n);
        }
        log(mdlLanguage::GetLangStringFormat(304, "|1", changed), 1);
    }
    return out;
}

TestModel &openTest() {
    // Created on the first call and kept until the program ends, so it outlives the windows. A
    // window whose observer refers to itself must unsubscribe before it is destroyed.
    static TestModel model;
    return model;
}

} // namespace qd::editor
