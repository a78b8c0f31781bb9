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
#include <optional>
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

// What removeAnswer() did.
struct RemoveAnswerOutcome {
    bool refused = false; // the answers the question keeps at least
    QString status;       // for the status bar: refused (180, 181) or removed (182)
};

// A line of the batch panel's log. Kind 0: information (white), 1: done (green), 2: warning (red).
struct LogLine {
    QString text;
    int kind = 0;
};

// The batch panel's changes to the selected questions: each part is done when it is set.
struct BatchRequest {
    QList<int> questions;           // the selected questions
    std::optional<QString> points;  // `point` of each, as the author typed it
    std::optional<int> type;        // convert to this question type (0, 1, 2 or 4)
    std::optional<QString> tipCost; // `tip_point` of each that has a tip
};

struct BatchHooks {
    // Each log line as it is made (the panel shows them while the batch runs).
    std::function<void(const LogLine &line)> log;
    // Question n has several right answers and is to become single choice: 1 or 11 clears its
    // right answers and converts it, anything else leaves it as it is; 9 and above (11, 9:
    // "the same for the rest") is not asked again for the questions that follow.
    std::function<long(int n)> askSeveralRight;
    // Question n is done.
    std::function<void(int n)> progress;
};

struct BatchOutcome {
    QString points;  // the points as stored ("" when they were not set)
    QString tipCost; // the tip cost as stored ("" when it was not set)
    QString status;  // for the status bar ("" for none)
    int converted = 0;
};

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

    // Copies the other test's questions (deep copies, in order) after the last question until all
    // are copied or the question limit is reached; the other test stays as it was. Returns the
    // number copied; announces Change::Questions when one was. planMerge() asks the author first.
    int merge(const qd::xml::Document &other);

    // --- One question ---
    // Each announces Change::Question for its question when it changed something.

    // `question` (RTF) of question n.
    void setQuestionText(int n, const QString &rtf);
    // `point` of question n: the text as the points box stores it (validatedPointsText()).
    // Returns the stored text.
    QString setPoints(int n, const QString &typed);
    // `tip` (RTF) and, when the question has one, its `tip_point` (validated as the points).
    // Nothing for a question without a tip.
    void setTip(int n, const QString &rtf, const QString &typedCost);
    // `tip_point` alone, when question n has one; returns the stored text ("" for none).
    QString setTipCost(int n, const QString &typedCost);
    // `instruction` (RTF, the theory part), when question n has one.
    void setInstruction(int n, const QString &rtf);
    // Gives question n a tip: an empty `tip` and, when it has none, `tip_point` "0". False when
    // it had a tip already (nothing changes).
    bool addTip(int n);
    // Removes `tip` and `tip_point`; false when the question had no tip.
    bool removeTip(int n);
    // Gives question n an empty theory part; false when it had one.
    bool addInstruction(int n);
    // Removes the theory part; false when it had none.
    bool removeInstruction(int n);

    // --- Answers of one question ---

    // Inserts a new answer at `position` (1-based; past the end: appended): empty `text`,
    // `text2` in a matching question, `is_right` "1" in the text, matching and ordering types
    // (all their answers count), "0" in the others. Returns its number, 0 when the question holds
    // maxAnswers() of its type already.
    int insertAnswer(int n, int position);
    // Removes answer m, keeping at least one answer (two in every type but text input).
    RemoveAnswerOutcome removeAnswer(int n, int m);
    // Stores the texts of answer m (`text2` only in a matching question). An answer one past
    // the last is made first (a question stored without answers gets the one typed).
    void storeAnswer(int n, int m, const QString &text, const QString &text2 = QString());
    // `is_right` of answer m.
    void setAnswerRight(int n, int m, bool right);
    // The single-right rule: ticking answer m of a single-choice question whose other answers
    // include a right one needs the author's choice; true then.
    bool tickNeedsSingleRightChoice(int n, int m) const;
    // Makes answer m the only right answer of question n.
    void makeOnlyRightAnswer(int n, int m);
    // A question of one answer gets a second, empty one (a choice needs two). Returns the log
    // line saying so; "" when nothing was added.
    QString fillEmptyAnswer(int n);

    // --- The batch panel ---

    // Points, type conversion and tip costs of the selected questions, with the log lines of the
    // panel. Matching questions (and types above ordering) are never converted.
    BatchOutcome applyBatch(const BatchRequest &request, const BatchHooks &hooks);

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
