#pragma once
// Row colours of the results table, kept by row position outside the table: a rebuild of the
// table keeps them, so colours stay with the positions while the tags are emptied.
#include <QList>

namespace viewer {

namespace mdlListView {

// Entry k belongs to row k + 1; 0 = the table's own colours (0x00BBGGRR otherwise).
inline QList<int> g_RowColour;

// Stores the colour of a 1-based row; rows beyond the store are added.
inline void SetRowColour(int Row, int Colour) {
    if (Row < 1)
        return;
    if (g_RowColour.size() < Row)
        g_RowColour.resize(Row);
    g_RowColour[Row - 1] = Colour;
}

inline int RowColour(int Row) {
    return Row >= 1 && Row <= g_RowColour.size() ? g_RowColour[Row - 1] : 0;
}

} // namespace mdlListView

} // namespace viewer
