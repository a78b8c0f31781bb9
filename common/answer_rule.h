#pragma once
// The one right-answer rule of the system: whether an asked question of a result was answered
// right, the partner row of a matching question, the labels of matching and ordering items, and
// the minutes a run took. The review marks of the test window, the scoring of the result page
// and every other reader of results ask these functions, so they always agree.
//
// Results come from files, so every field is checked: a field the rule needs that is not a whole
// number, a matching row without a partner, an answer number outside the question make the
// question wrong. Nothing here throws or touches a widget.
#include "common/file_format.h"
#include "platform/xml/xml.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qd::answers {

// A whole number as the result and test files write it (blanks around it allowed); nullopt for
// any other text, an empty one included, and for a value outside 32 bits.
std::optional<int> readLong(const QString &text);

// The question number (`rn`) of a result record; 0 when it is not a positive whole number.
int questionNumber(const qd::xml::Node &record);

// Whether the result record `record` (a `quest` of a result) holds a right answer to the test
// question `testQuest` (a `quest` under `questions`). All or nothing; a null test question (the
// record names a question the test lacks) is wrong.
bool isGoodAnswer(const qd::xml::Node &testQuest, const qd::xml::Node &record);

// Matching: the row of the right-hand item that belongs to the left-hand item standing in `row`,
// by the record's answers; 0 when there is none.
int equalSel(const qd::xml::Node &record, int row);

// The label of item n of a matching or ordering question: digits, Latin or
// Cyrillic capitals by options/compl_num_type or options/order_num_type. A missing option is
// added to `options` with "0". A letter the code page cannot give (past its 255th character)
// falls back to the digits.
QString letterByNum(int n, qd::QuestionType questType, qd::xml::Node options);

// Minutes spent from start to end: the minute boundaries between the two, seconds dropped, plus
// one. nullopt when either time is not valid.
std::optional<int> minutesSpent(const QDateTime &start, const QDateTime &end);

} // namespace qd::answers
