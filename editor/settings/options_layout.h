#pragma once
// Geometry of the test settings dialog, in twips: the rows its tab strip needs for the nine
// captions, and where the frames, the buttons and the window go once the rows are known.
#include <QList>

namespace qd::editor {

// The base design, for one row of tabs.
inline constexpr int kOptionsWidth = 7320;  // window
inline constexpr int kOptionsHeight = 7395; // window, title bar and borders included
inline constexpr int kOptionsFrameLeft = 120;
inline constexpr int kOptionsFrameTop = 360;
inline constexpr int kOptionsFrameHeight = 5895;
inline constexpr int kOptionsFrameWidth = 6975;
inline constexpr int kOptionsStripLeft = 60;
inline constexpr int kOptionsStripTop = 0;
inline constexpr int kOptionsStripWidth = 7095;
inline constexpr int kOptionsStripHeight = 6315;
inline constexpr int kOptionsButtonTop = 6405;
inline constexpr int kOptionsButtonHeight = 375;
inline constexpr int kOptionsButtonWidth = 1335;
inline constexpr int kOptionsAcceptLeft = 4365;
inline constexpr int kOptionsCancelLeft = 5820;
inline constexpr int kOptionsNonClient = 510; // title bar and borders of the window's height

struct OptionsLayout {
    int extra = 0; // height the additional rows of tabs take
    int frameLeft = kOptionsFrameLeft, frameTop = kOptionsFrameTop,
        frameHeight = kOptionsFrameHeight;
    int windowWidth = kOptionsWidth, windowHeight = kOptionsHeight;
    int buttonTop = kOptionsButtonTop;
    int stripHeight = kOptionsStripHeight;
};

// The layout step: `firstTabTop` and `lastTabTop` are the tops of tab 1 and of the last tab.
OptionsLayout optionsLayout(int firstTabTop, int lastTabTop);

// Tabs placed in rows of at most `available` width, in order (a tab wider than the row gets a
// row of its own). Returns the row of each tab, 0 the row of the first tab.
QList<int> tabRows(const QList<int> &widths, int available);

} // namespace qd::editor
