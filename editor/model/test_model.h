#pragma once
// The editor's model: the open test and every change the editor makes to it. No widgets.
//
// One TestModel holds the open test document (`qd::xml::Document`, root `test` with `questions`,
// `options` and `category`), its file path and title, and the current question and answer. The
// main window shows it and forwards the author's actions; the other windows (settings, grades,
// question count, check, imports, exports) receive it and work on it the same way.
//
// How a window uses it:
//  - Read anything through document() (a handle: reads and writes go to the open test itself),
//    question(n), answer(n, m), questionCount(), answerCount(n).
//  - Change the test through the model's operations where one exists (they keep the rules: the
//    question limit, the answer limits, the single-right rule, ...). A window that writes into
//    document() itself (the settings dialog writes `options`, the grade editor `category`) calls
//    markChanged() with what it changed when it has finished.
//  - Every change is announced to the observers (subscribe()), synchronously, after the
//    document holds it. The main window is one observer: it learns of changes made by other
//    windows and refreshes what it shows (the question list, the sums, the author, ...).
//  - An import or a command that makes a new test calls newTest() or replaceDocument().
//
// Questions and answers are numbered from 1 by their position, as everywhere in the editor.
#include "editor/model/points.h"
#include "editor/model/question_list.h"
#include "platform/xml/xml.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace qd::editor {

// What a change touched.
enum class Change {
    Document,  // the whole test was replaced (New, Open, an import that opens a new test)
    Questions, // questions were added, removed or moved: numbers may have changed
    Question,  // one question's content: text, answers, type, points, tip or theory part
    Options,   // the test settings under `options`
    Grades,    // the grading scale (`category`)
};

struct ChangeEvent {
    Change what = Change::Document;
    int question = 0; // the question of a Change::Question (1-based); 0 otherwise
};

// The most answers a question may have, by its type: 20 for matching and ordering, 100 for the
// others (the question limit is mdlCommonFunction::MaxQuestions).
int maxAnswers(int type);

// The outcome of resizeQuestions().
struct ResizeOutcome {
    int removed = 0;              // questions removed from the end
    int added = 0;                // questions appended
    bool fixedCountReset = false; // `fixedcountquest` was above the new count and became "0"
};

class TestModel {
public:
    // No test is open: an empty document, no path, no title.
    TestModel();
    TestModel(const TestModel &) = delete;
    TestModel &operator=(const TestModel &) = delete;

    // --- The open test ---

    // The open test. The handle shares the document: writes through it change the open test (call
    // markChanged() afterwards). Replaced by newTest() and replaceDocument().
    qd::xml::Document document() const { return m_doc; }
    // A test was created or opened (the document has a root element).
    bool isOpen() const;
    // Full path of the open test file; "" for a test never saved.
    QString path() const { return m_path; }
    // File title of the open test (text 190 "new test" for a new one); the caption shows it.
    QString title() const { return m_title; }
    // Save stores where it wrote the test; nothing is announced (the content did not change).
    void setPath(const QString &path) { m_path = path; }
    void setTitle(const QString &title) { m_title = title; }

    // Replaces the open test by a new one (two empty multiple-choice questions, the default
    // options, an empty grading scale): no path, the title text 190. Current question 1.
    // Announces Change::Document. Asks nothing and saves nothing: the caller offers to save first.
    void newTest();
    // Makes `doc` the open test with its path ("" for a new, unsaved test, as an import makes)
    // and title. Current question 1 (0 when it has none). Announces Change::Document.
    void replaceDocument(const qd::xml::Document &doc, const QString &path, const QString &title);

    // --- Reading ---

    int questionCount() const;
    // The n-th `quest` (null when there is none).
    qd::xml::Node question(int n) const;
    // `type` of question n as a whole number; 0 when missing.
    int questionType(int n) const;
    int answerCount(int n) const;
    // The m-th `answer` of question n (null when there is none).
    qd::xml::Node answer(int n, int m) const;

    // --- Current question and answer ---

    // The question the editor shows (1-based; 0 when no test is open). Setting it announces
    // nothing: it is where the editor is, not a change of the test.
    int currentQuestion() const { return m_currentQuestion; }
    void setCurrentQuestion(int n) { m_currentQuestion = n; }
    // The answer the editor shows of the current question (1-based).
    int currentAnswer() const { return m_currentAnswer; }
    void setCurrentAnswer(int m) { m_currentAnswer = m; }

    // --- Change notification ---

    using Observer = std::function<void(const ChangeEvent &)>;
    // Calls `observer` after every change; returns the id to unsubscribe with.
    int subscribe(Observer observer);
    void unsubscribe(int id);
    // Announces a change made directly in document().
    void markChanged(Change what, int question = 0);

    // --- Questions ---

    // Appends a question of the type with its default answers; returns its number, 0 when the
    // test already holds mdlCommonFunction::MaxQuestions questions. Announces Change::Questions.
    int addQuestion(int type);
    // Deletes the questions numbered in `selected` (numbers past the end are skipped), from the
    // highest down, never the last one; the current question stays or moves to the last one
    // left. Announces Change::Questions when one was deleted.
    DeleteOutcome removeQuestions(const QList<int> &selected);
    // Makes the test hold `count` questions (kept within 1..MaxQuestions): removes questions from
    // the end, or appends questions of `type`. When `fixedcountquest` of `options` is above the
    // new count it becomes "0" (the count dialog tells the author). Current question 1 when the
    // count changed. Announces Change::Questions (and Change::Options for fixedcountquest).
    ResizeOutcome resizeQuestions(int count, int type);

private:
    void announce(const ChangeEvent &event);

    qd::xml::Document m_doc;
    QString m_path;
    QString m_title;
    int m_currentQuestion = 0;
    int m_currentAnswer = 0;
    struct Subscriber {
        int id;
        Observer observer;
    };
    std::vector<Subscriber> m_observers;
    int m_nextObserver = 1;
};

// The editor's open test: the one model the main window and its windows share.
TestModel &openTest();

} // namespace qd::editor
