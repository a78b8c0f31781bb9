#pragma once
// The learner's answer to one asked question as the result document holds it: reading a record
// safely (it may come from a file), the rule that says whether the question has an answer, and
// the exchanges of ordering and matching items. No widgets, so every rule runs in a table test.
#include "common/file_format.h"
#include "platform/xml/xml.h"

#include <QString>

#include <optional>
#include <vector>

namespace qd {

// One `a` of a record. Numbers that do not read are 0, which no row or answer number is.
struct AnswerRow {
    int pos = 0;
    QString sel;
    int val1 = 0;
    int val2 = 0;
};

// The `quest` record of asked position index (1-based) of the document's first result.
qd::xml::Node questRecord(const qd::xml::Document &result, int index);
// All of them in asked order, for a pass over every question (selected once, not per question).
qd::xml::NodeList questRecords(const qd::xml::Document &result);
// Entry index (1-based) of such a list; a null node outside it.
inline qd::xml::Node recordAt(const qd::xml::NodeList &records, int index) {
    return index >= 1 && index <= records.size() ? records.at(index - 1) : qd::xml::Node();
}
// Its `a` elements in display order, read.
std::vector<AnswerRow> readAnswerRows(const qd::xml::Node &quest);

// The rows where the items of one column stand (val1, or val2 for the right-hand column of a
// matching question), entry k for the item of record row k; none when they are not a
// permutation of 1..n (a damaged record), so that a screen never shows two items in one row.
std::optional<std::vector<int>> columnPositions(const std::vector<AnswerRow> &rows, bool second);

// Multiple and single choice, and every code outside the five, are answered by choosing rows.
inline bool isChoiceType(QuestionType type) {
    return type != QuestionType::TextInput && type != QuestionType::Matching &&
           type != QuestionType::Ordering;
}

// Whether the question has an answer: a chosen row, a typed text, an item moved from its
// starting row. A damaged ordering or matching record counts as unanswered.
bool isAnswered(QuestionType type, const std::vector<AnswerRow> &rows);

// The item of a column that an up (or down) button exchanges item `index` with: the one in the
// row above (below) it; -1 when there is none.
int neighbourItem(const std::vector<int> &positions, int index, bool up);

} // namespace qd
