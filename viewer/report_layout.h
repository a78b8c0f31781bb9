#pragma once
// Where the main window's controls go for a client size: the design rectangles and the resize
// rules, as a function without widgets.
#include <QRect>
#include <QSize>

#include <array>

namespace qd::viewer {

struct ReportLayout {
    std::array<QRect, 4> Label1; // step numbers
    std::array<QRect, 4> Label2; // step texts
    QRect cmdAddFile, lstResult, lvR, cmdExtendedView, cmdExportCSV, cmbLang, lblAbout, lblVersion,
        frmStatus;
};

// The design: client size and every rectangle as the window is drawn.
QSize designClientSize();
QSize minimumClientSize();
ReportLayout designLayout();

// Lays `layout` out for a client of `client` pixels. `tableShown`: whether the results table is
// visible (only then it is resized). The sizes of the language list and the labels are theirs.
void layoutFor(ReportLayout &layout, QSize client, bool tableShown);

} // namespace qd::viewer
