/*
 * Turns the answer records of a result document into plain rows and judges them without writing to
 * the document. readAnswerRows does the conversion, columnPositions checks that a column is a
 * permutation, and isAnswered relies on that check for matching and ordering questions.
 * neighbourItem works on a position list of the same form. Bad indexes and damaged columns give a
 * null node, nullopt, false or -1.
 */
#include "client/taking/answer_record.h"

namespace qd {

qd::xml::Node questRecord(const qd::xml::Document &result, int index) {
    if (index < 1)
        return {};
    const qd::xml::NodeList quests = questRecords(result);
    if (index > quests.size())
        return {};
    return quests.at(index - 1);
}

qd::xml::NodeList questRecords(const qd::xml::Document &result) {
    return result.selectNodes(u"results/result/quest");
}

std::vector<AnswerRow> readAnswerRows(const qd::xml::Node &quest) {
    std::vector<AnswerRow> rows;
    for (const qd::xml::Node &a : quest.children(u"a")) {
        AnswerRow row;
        row.pos = wholeNumber(a.child(u"pos").text());
        // Kept as text because isAnswered reads it as typed text in one question type and as the
        // mark "1" in choice questions.
        row.sel = a.child(u"sel").text();
        row.val1 = wholeNumber(a.child(u"val1").text());
        row.val2 = wholeNumber(a.child(u"val2").text());
        rows.push_back(row);
    }
    return rows;
}

std::optional<std::vector<int>> columnPositions(const std::vector<AnswerRow> &rows, bool second) {
    const int n = static_cast<int>(rows.size());
    std::vector<int> positions;
    std::vector<bool> taken(n + 1, false);
    positions.reserve(n);
    for (const AnswerRow &row : rows) {
        const int p = second ? row.val2 : row.val1;
        // The range is tested before `taken` is indexed. With n values in 1..n and no repeat, each
        // row is used once: 2, 1, 3 passes, while 1, 1, 3 fails at the second entry.
        if (p < 1 || p > n || taken[p])
            return std::nullopt;
        taken[p] = true;
        positions.push_back(p);
    }
    return positions;
}

bool isAnswered(QuestionType type, const std::vector<AnswerRow> &rows) {
    if (type == QuestionType::TextInput) {
        // The text is not trimmed, so a single space counts as an answer.
        for (const AnswerRow &row : rows)
            if (!row.sel.isEmpty())
                return true;
        return false;
    }
    if (type == QuestionType::Matching || type == QuestionType::Ordering) {
        const auto left = columnPositions(rows, false);
        if (!left)
            return false;
        // Stays unset for ordering questions, so only the left column is compared there.
        std::optional<std::vector<int>> right;
        if (type == QuestionType::Matching) {
            right = columnPositions(rows, true);
            if (!right)
                return false;
        }
        for (size_t j = 0; j < rows.size(); ++j) {
            const int row = static_cast<int>(j) + 1;
            // Untouched items stand in their own rows. Positions 1, 3, 2 differ at row 2 and count
            // as answered; items moved back to the start count as unanswered again.
            if ((*left)[j] != row || (right && (*right)[j] != row))
                return true;
        }
        return false;
    }
    for (const AnswerRow &row : rows)
        if (row.sel == u"1")
            return true;
    return false;
}

int neighbourItem(const std::vector<int> &positions, int index, bool up) {
    if (index < 0 || index >= static_cast<int>(positions.size()))
        return -1;
    // With positions 2, 1, 3, moving item 0 up looks for row 1 and returns index 1. From the top
    // row it looks for row 0, which no item has.
    const int wanted = positions[index] + (up ? -1 : 1);
    for (size_t j = 0; j < positions.size(); ++j)
        if (positions[j] == wanted)
            return static_cast<int>(j);
    return -1;
}

} // namespace qd
