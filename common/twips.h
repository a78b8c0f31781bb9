#pragma once
// Window geometry of all three programs is designed in twips: 15 twips a pixel at 96 dpi.
#include <cmath>

namespace qd {

inline int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

} // namespace qd
