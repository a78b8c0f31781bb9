#pragma once
// The question box's zoom as the ratio the rich-text view takes.
#include <optional>
#include <utility>

namespace qd {

// Percent 100 gives (0, 0), zoom off; below 100 Percent/100; above 100 the nearest whole
// (halves to even) of Percent / 1.960784 over 51. Outside 5..500 nothing.
std::optional<std::pair<int, int>> zoomRatio(int percent);

} // namespace qd
