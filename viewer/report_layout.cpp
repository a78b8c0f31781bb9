/*
 * Computes the main window's control rectangles from a client size. designLayout gives the
 * starting rectangles and layoutFor adjusts them in place, keeping the edges and sizes it does not
 * set. What it sets comes from the client size and those kept values, so repeated resizes do not
 * accumulate drift.
 */
#include "viewer/report_layout.h"

#include "platform/units/twips.h"

namespace qd::viewer {

QSize designClientSize() {
    return {791, 563};
}

QSize minimumClientSize() {
    return {600, 400};
}

ReportLayout designLayout() {
    ReportLayout l;
    l.Label1 = {QRect(24, 8, 15, 28), QRect(24, 96, 15, 28), QRect(24, 456, 15, 28),
                QRect(24, 496, 15, 28)};
    l.Label2 = {QRect(240, 8, 545, 49), QRect(64, 104, 641, 25), QRect(248, 488, 401, 65),
                QRect(248, 456, 529, 41)};
    l.cmdAddFile = QRect(48, 8, 185, 33);
    l.lstResult = QRect(8, 48, 569, 52);
    l.lvR = QRect(8, 128, 777, 321);
    l.cmdExtendedView = QRect(48, 456, 185, 33);
    l.cmdExportCSV = QRect(48, 496, 185, 33);
    l.cmbLang = QRect(688, 504, 97, 24);
    l.lblAbout = QRect(688, 528, 94, 16);
    l.lblVersion = QRect(709, 544, 66, 16);
    l.frmStatus = QRect(168, 208, 473, 113);
    return l;
}

void layoutFor(ReportLayout &l, QSize client, bool tableShown) {
    const int W = client.width();
    const int H = client.height();
    const auto tw = [](int twips) { return qd::twipsToPixels(twips); };
    if (tableShown) {
        // At 15 twips a pixel, 3195 twips are 213 pixels: a client 563 high gives a table 350
        // high.
        l.lvR.setHeight(H - tw(3195));
        l.lvR.setWidth(W - tw(240));
    }
    l.lstResult.setWidth(W - tw(240));
    // Follows the table's bottom edge, so the height must be set first; a hidden table keeps its
    // last height.
    l.Label1[2].moveTop(l.lvR.top() + l.lvR.height() + tw(15));
    l.cmdExportCSV.moveTop(H - tw(615));
    l.Label1[3].moveTop(l.cmdExportCSV.top());
    l.cmbLang.moveTop(H - l.cmbLang.height() - 3);
    l.lblVersion.moveTop(l.cmbLang.top() - 40);
    l.lblAbout.moveTop(l.cmbLang.top() - 20);
    l.cmbLang.moveLeft(W - tw(120) - l.cmbLang.width());
    l.lblVersion.moveLeft(W - tw(120) - l.lblVersion.width());
    l.lblAbout.moveLeft(W - tw(120) - l.lblAbout.width());
    // This width and the next end 3 pixels short of the version label and the language list, so
    // both need their final left edges by now.
    l.Label2[3].setWidth(l.lblVersion.left() - l.Label2[3].left() - 3);
    l.Label2[2].setWidth(l.cmbLang.left() - l.Label2[2].left() - 3);
    l.frmStatus.moveTo((W - l.frmStatus.width()) / 2, (H - l.frmStatus.height()) / 2);
    // Label2[3] takes its top from this button, so the button moves first.
    l.cmdExtendedView.moveTop(l.cmdExportCSV.top() - 40);
    l.Label2[3].moveTop(l.cmdExtendedView.top());
    l.Label2[2].moveTop(l.cmdExportCSV.top() - 8);
}

} // namespace qd::viewer
