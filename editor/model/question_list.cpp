/*
 * Edits the `quest` elements directly in the document it is given: a Document is a handle, so a
 * const argument still lets the test change. A question's number is its position, so removing one
 * renumbers those behind it. Nothing is announced here; TestModel calls the delete, append and
 * merge functions and notifies its observers from what they return.
 */
#include "editor/model/question_list.h"

#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"
#include "editor/model/points.h"

#include <algorithm>
#include <functional>

namespace qd::editor {

using qd::xml::Document;
using qd::xml::Node;

// --- Question list ---

int questionType(Node quest) {
    return int(qd::questionType(quest));
}

DeleteOutcome deleteQuestions(const Document &test, QList<int> selected, int current) {
    DeleteOutcome out;
    Node questions = test.documentElement().child(u"questions");
    // Highest first, so a removal never shifts a number still waiting: {2, 5} of five questions
    // removes 5, then 2.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    // Relies on the sorted order to find repeats; a number left in twice could delete the question
    // that moved into its place.
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    for (int n : selected) {
        const qd::xml::NodeList quests = questions.children(u"quest");
        if (n < 1 || n > quests.size())
            continue;
        // Selecting all of three questions deletes 3 and 2, then stops here and keeps 1.
        if (quests.size() <= 1) {
            out.keptLast = true;
            out.status = mdlLanguage::GetLangString(186);
            break;
        }
        questions.removeChild(quests.at(n - 1));
        out.deleted << n;
        out.status = mdlLanguage::GetLangStringFormat(185, "|1", n);
    }
    const int count = questions.children(u"quest").size();
    // Clamped, not shifted: after deleting 2 of five, current 4 stays 4 and now means the former
    // question 5.
    out.current = std::min(current, count);
    if (out.current < 1 && count > 0)
        out.current = 1;
    return out;
}

bool appendQuestion(const Document &test, int type) {
    Node questions = test.documentElement().child(u"questions");
    if (questions.isNull() ||
        questions.children(u"quest").size() >= mdlCommonFunction::MaxQuestions)
        return false;
    mdlCommonFunction::AddQuestion(questions, qd::QuestionType(type));
    return true;
}

MergePlan planMerge(const Document &test, const Document &other) {
    MergePlan p;
    p.present = mdlCommonFunction::GetQuestionCount(test);
    p.offered = mdlCommonFunction::GetQuestionCount(other);
    const int limit = mdlCommonFunction::MaxQuestions;
    p.overLimit = p.present + p.offered > limit;
    // With room for 3 and 5 offered this is 3; the outer max gives 0 when the test is already
    // above the limit.
    p.fitting = std::max(0, std::min(p.offered, limit - p.present));
    if (!p.overLimit) {
        p.question = mdlLanguage::GetLangStringFormat(220, "|1", p.offered, "|2", p.present);
    } else {
        p.question = mdlLanguage::GetLangStringFormat(245, "|1", limit) + QStringLiteral("\r\n") +
                     mdlLanguage::GetLangStringFormat(244, "|1", p.offered, "|2", p.fitting, "|3",
                                                      p.present);
    }
    return p;
}

int mergeQuestions(const Document &test, const Document &other) {
    Node questions = test.documentElement().child(u"questions");
    if (questions.isNull())
        return 0;
    int present = questions.children(u"quest").size();
    int copied = 0;
    for (Node quest : other.documentElement().child(u"questions").children(u"quest")) {
        if (present >= mdlCommonFunction::MaxQuestions)
            break;
        // A node of the other document comes in as a deep copy; the other test stays as it was.
        if (questions.appendChild(quest).isNull())
            continue;
        // Counted only after a successful append, so a failed one uses up none of the limit.
        ++present;
        ++copied;
    }
    return copied;
}

QList<int> questionsOldVersionsCannotKeep(const Document &test) {
    QList<int> out;
    int n = 0;
    for (Node child : test.documentElement().child(u"questions").childNodes()) {
        if (!child.isElement())
            continue;
        ++n;
        Node type = child.child(u"type");
        // Values are scaled by CurrencyUnit, so this means a type above 2; an unreadable one
        // counts as 0 and is not listed.
        if (!type.isNull() && readCurrency(type.text()).value_or(0) > 2 * CurrencyUnit)
            out << n;
    }
    return out;
}

} // namespace qd::editor
