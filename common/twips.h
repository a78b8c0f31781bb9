#pragma once
// Window geometry of all three programs is designed in twips: 15 twips a pixel at 96 dpi.
#include <cmath>

namespace qd {

inline int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

} // namespace qd

namespace qd {

// The other way: a size on screen in the twips the layouts are written in.
inline int pixelsToTwips(int pixels) {
    return pixels * 15;
}

} // namespace qd
