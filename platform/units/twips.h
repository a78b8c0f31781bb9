#pragma once
// Twips, the unit window layouts and RTF are written in: 15 twips a pixel at 96 dpi. Every
// conversion of the three programs goes through here.

namespace qd {

inline constexpr int kTwipsPerPixel = 15;

// Whole pixels of a layout size (halves away from zero).
int twipsToPixels(int twips);
// A size on screen in twips.
int pixelsToTwips(int pixels);
// The same without rounding, for document geometry (margins, indents, picture sizes).
double twipsToPixelsExact(double twips);
double pixelsToTwipsExact(double pixels);

} // namespace qd
