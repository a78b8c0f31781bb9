#include "editor/model/test_model.h"

#include "common/file_format.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/testdoc.h"

#include <algorithm>

namespace qd::editor {

using qd::xml::Document;
using qd::xml::Node;
namespace cf = mdlCommonFunction;

int maxAnswers(int type) {
    const auto t = qd::QuestionType(type);
    return t == qd::QuestionType::Matching || t == qd::QuestionType::Ordering ? 20 : 100;
}

TestModel::TestModel() = default;

bool TestModel::isOpen() const {
    return !m_doc.documentElement().isNull();
}

void TestModel::newTest() {
    Document doc;
    cf::BuildNewTest(doc);
    replaceDocument(doc, QString(), mdlLanguage::GetLangString(190));
}

void TestModel::replaceDocument(const Document &doc, const QString &path, const QString &title) {
    m_doc = doc;
    m_path = path;
    m_title = title;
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
    for (Node child = question(n).firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.isElement() && child.nodeName() == u"answer" && ++k == m)
            return child;
    return Node();
}

// --- Change notification ---

int TestModel::subscribe(Observer observer) {
    const int id = m_nextObserver++;
    m_observers.push_back({id, std::move(observer)});
    return id;
}

void TestModel::unsubscribe(int id) {
    std::erase_if(m_observers, [id](const Subscriber &s) { return s.id == id; });
}

void TestModel::markChanged(Change what, int question) {
    announce({what, what == Change::Question ? question : 0});
}

void TestModel::announce(const ChangeEvent &event) {
    // An observer may subscribe or unsubscribe while it is told: tell a copy of the list, and
    // only those still subscribed.
    const std::vector<Subscriber> observers = m_observers;
    for (const Subscriber &s : observers)
        if (std::any_of(m_observers.begin(), m_observers.end(),
                        [&](const Subscriber &still) { return still.id == s.id; }))
            s.observer(event);
}

// --- Questions ---

int TestModel::addQuestion(int type) {
    if (!appendQuestion(m_doc, type))
        return 0;
    const int n = questionCount();
    announce({Change::Questions, 0});
    return n;
}

DeleteOutcome TestModel::removeQuestions(const QList<int> &selected) {
    const DeleteOutcome out = deleteQuestions(m_doc, selected, m_currentQuestion);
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
    count = std::clamp(count, 1, cf::MaxQuestions);
    int present = questionCount();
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
    if (readCurrency(options.child(u"fixedcountquest").text()).value_or(0) >
        Currency(count) * CurrencyUnit) {
        qd::testoptions::setValue(options, QStringLiteral("fixedcountquest"), QStringLiteral("0"));
        out.fixedCountReset = true;
    }
    if (out.removed || out.added) {
        m_currentQuestion = 1;
        m_currentAnswer = 1;
        announce({Change::Questions, 0});
    }
    if (out.fixedCountReset)
        announce({Change::Options, 0});
    return out;
}

TestModel &openTest() {
    static TestModel model;
    return model;
}

} // namespace qd::editor
