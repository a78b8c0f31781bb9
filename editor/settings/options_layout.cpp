/*
 * Works out how far the dialog grows for extra tab rows and assigns tabs to rows in order, without
 * touching widgets.
 */
#include "editor/settings/options_layout.h"

namespace qd::editor {

OptionsLayout optionsLayout(int firstTabTop, int lastTabTop) {
    OptionsLayout l;
    l.extra = firstTabTop - lastTabTop;
    l.frameTop = kOptionsFrameTop + l.extra;
    l.windowHeight = kOptionsHeight + l.extra;
    l.buttonTop = kOptionsButtonTop + l.extra;
    l.stripHeight = kOptionsStripHeight + l.extra;
    return l;
}

QList<int> tabRows(const QList<int> &widths, int available) {
    QList<int> rows;
    int row = 0, used = 0;
    for (const int w : widths) {
        // Widths 50, 60, 40 in 100 give rows 0, 1, 1. Testing used > 0 keeps an oversized first
        // tab on row 0.
        if (used > 0 && used + w > available) {
            ++row;
            used = 0;
        }
        rows << row;
        used += w;
    }
    return rows;
}

} // namespace qd::editor
