#pragma once
// The test window's one door to the system's right-answer rule and its two helpers, so that the
// review marks, the strip and the review navigation ask the same rule as the result page.
#include "platform/xml/xml.h"

#include <QString>

#include <optional>

namespace qd {

// Matching: the row of the right-hand item belonging to the left item standing in `row`; 0 none.
int partnerRow(const qd::xml::Node &record, int row);
// The label of item n of a matching (3) or ordering (4) question, by the test's options (a
// missing option is added with "0").
QString itemLabel(int n, int questType, const qd::xml::Node &options);

} // namespace qd

namespace qd {

// The minutes a stored run took, as the review shows them: the minute boundaries between its
// start and end texts plus one; none when either text is not a date.
std::optional<int> minutesOfRun(const QString &start, const QString &end);

} // namespace qd
