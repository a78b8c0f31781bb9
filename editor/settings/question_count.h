#pragma once
// The rules of the question-count dialog: the bounds of the new count and what OK will do (the
// change itself is the model's resizeQuestions). No widgets.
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

} // namespace editor::questioncount
