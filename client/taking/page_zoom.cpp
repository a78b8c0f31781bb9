/*
 * Turns a zoom percentage into a numerator and a denominator.
 */
#include "client/taking/page_zoom.h"

#include <cmath>

namespace qd {

std::optional<std::pair<int, int>> zoomRatio(int percent) {
    if (percent < 5 || percent > 500)
        return std::nullopt;
    if (percent == 100)
        return std::pair{0, 0};
    if (percent < 100)
        return std::pair{percent, 100};
    // For 200 the quotient rounds to 102, and 102/51 is double size.
    return std::pair{static_cast<int>(std::nearbyint(percent / 1.960784)), 51};
}

} // namespace qd
