/*
 * Converts between twips and pixels by one factor; only twipsToPixels rounds: 22 twips give 1
 * pixel, 23 give 2.
 */
#include "platform/units/twips.h"

#include <cmath>

namespace qd {

int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}

int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

double twipsToPixelsExact(double twips) {
    return twips / kTwipsPerPixel;
}

double pixelsToTwipsExact(double pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace qd
