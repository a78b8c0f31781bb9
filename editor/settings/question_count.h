#pragma once
// The rules of the question-count dialog: the bounds of the new count, what OK will do, and the
// change itself on a test document. No widgets.
#include "common/file_format.h"
#include "platform/xml/xml.h"

#include <QString>

namespace editor::questioncount {

inline constexpr int MinCount = 2;
inline constexpr int MaxCount = 1000;

// The count held within MinCount..MaxCount.
int clampCount(int n);
// The status line for a new count n over the current count c: "", 291 or 292 filled.
QString statusText(int n, int c);
// Whether the type list is open (only when questions will be added).
bool typeListEnabled(int n, int c);

struct Outcome {
    int removed = 0;
    int added = 0;
    bool fixedCountSwitchedOff = false; // fixedcountquest was above n and is now "0"
};
// Sets the test to n questions: removes the last ones, or appends empty questions of `type`.
// The current count is read from the test itself.
Outcome apply(qd::xml::Document &test, int n, qd::QuestionType type);

} // namespace editor::questioncount
