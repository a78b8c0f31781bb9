/*
 * Works out where the controls of the main editor window stand, and converts some texts and a zoom
 * value. designGeometry() supplies a starting rectangle for each named control, and layoutMain()
 * changes those rectangles in place for a given window size. Later steps of layoutMain() read
 * rectangles that earlier ones have set, so their order matters, and sizes it does not set, such
 * as the height of Frame4, carry over from the map passed in. The remaining functions depend on
 * neither.
 */
#include "editor/main/editor_rules.h"

#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <functional>

#include <cmath>
#include <cstdlib>

namespace qd::editor {

using qd::xml::Document;
using qd::xml::Node;

// Rectangles are left, top, width, height. Controls inside a frame count from the corner of that
// frame, not of the window: rtbQ is 5880 wide in Frame2, which is 6120, leaving 120 on each side.
MainGeometry designGeometry() {
    MainGeometry g;
    // Window level.
    g["Toolbar1"] = {0, 0, 12885, 870};
    g["Label3_0"] = {4080, 3600, 4725, 495};
    g["Label3_1"] = {4080, 4320, 4725, 495};
    g["Frame6"] = {0, 960, 1815, 7800};
    g["tbs2"] = {1680, 960, 6360, 7800};
    g["frmSelect"] = {1680, 960, 6360, 7800};
    // Frame2 ends at 1320 + 2842 = 4162 and Frame1 starts 120 below it, a gap that layoutMain()
    // keeps. Frame5 and Frame7 share one rectangle that covers the area of both.
    g["Frame2"] = {1800, 1320, 6120, 2842};
    g["Frame1"] = {1800, 4282, 6120, 4000};
    g["Frame7"] = {1800, 1320, 6120, 7200};
    g["Frame5"] = {1800, 1320, 6120, 7200};
    g["Frame3"] = {8160, 960, 4605, 3975};
    g["Frame4"] = {8160, 5055, 4605, 3855};
    // Navigation pane.
    g["lvwQ"] = {120, 600, 1575, 7080};
    g["lblAddQuest"] = {600, 345, 255, 255};
    g["lblRemQuest"] = {240, 345, 255, 255};
    // Question frame.
    g["rtbQ"] = {120, 240, 5880, 2482};
    // Answer frame.
    g["tbs1"] = {120, 240, 5400, 2680};
    // rtbA, txtInsertAnswer and the pair rtbCompl1 and rtbCompl2 occupy the same area; the pair
    // splits it with a gap of 105.
    g["rtbA"] = {240, 600, 5160, 1960};
    g["rtbCompl1"] = {240, 600, 2527, 1960};
    g["rtbCompl2"] = {2872, 600, 2527, 1960};
    g["txtInsertAnswer"] = {240, 600, 5160, 1960};
    g["cmdAddQuest"] = {5625, 600, 375, 375};
    g["cmdRemQuest"] = {5625, 1080, 375, 375};
    g["chkIsRight"] = {240, 2545, 4200, 300};
    g["lblPointCaption"] = {240, 3265, 3000, 285};
    g["txtPoint"] = {3240, 3235, 855, 315};
    g["lblPointRange"] = {240, 3625, 3000, 255};
    g["lblPoint"] = {3360, 3625, 2640, 255};
    // Tip frame.
    g["rtbTip"] = {120, 240, 5880, 3600};
    g["lblTipCost"] = {120, 3960, 2400, 285};
    g["txtTipPoint"] = {2640, 3930, 855, 315};
    g["lblTipRange"] = {3600, 3960, 2400, 285};
    g["Label13"] = {120, 4320, 5880, 480};
    g["Label10"] = {120, 4860, 5880, 480};
    g["Label14"] = {120, 5400, 5880, 720};
    // Theory frame.
    g["rtbInstr"] = {120, 240, 5880, 5400};
    g["lblInstr"] = {120, 5760, 5880, 720};
    // Batch panel.
    g["chkGSpoint"] = {240, 480, 3000, 300};
    g["txtPointForSelect"] = {3240, 465, 855, 315};
    g["lblGSpointRange"] = {4200, 480, 2040, 285};
    g["chkGStype"] = {240, 960, 3000, 300};
    g["cmbListTypeQ"] = {3240, 945, 2880, 315};
    g["chkGStipPoint"] = {240, 1440, 3000, 300};
    g["txtPointTipFS"] = {3240, 1425, 855, 315};
    g["lblGStipRange"] = {4200, 1440, 2040, 285};
    g["Label19"] = {240, 3720, 3955, 975};
    g["cmdApllyFormating"] = {4375, 3720, 1865, 420};
    g["prbAplly"] = {360, 5900, 5640, 255};
    g["lstLogGS"] = {120, 6495, 6120, 1185};
    // Preview.
    g["rtbView"] = {120, 240, 4365, 3375};
    g["chkAutoPreview"] = {120, 3600, 2160, 300};
    g["chkBackColour"] = {2400, 3600, 2160, 300};
    // Information pane.
    g["lblCaptionCurrent"] = {120, 360, 1860, 480};
    g["lblQountAllQuest"] = {2040, 360, 2400, 480};
    g["lblCaptionCount"] = {120, 900, 1860, 480};
    g["lblCount"] = {2040, 900, 2400, 480};
    g["lblCaptionPoints"] = {120, 1440, 1860, 480};
    g["lblCountPoint"] = {2040, 1440, 2400, 480};
    g["lblCaptionTipPoints"] = {120, 1980, 1860, 720};
    g["lblCountTipPoint"] = {2040, 1980, 2400, 720};
    g["lblCaptionAuthor"] = {120, 2760, 1860, 720};
    g["lblAuthor"] = {2040, 2760, 2445, 720};
    return g;
}

void layoutMain(MainGeometry &g, const LayoutInput &in) {
    // An outer width of zero or less means that the inner width is used for centring.
    const double outer = in.outerWidth > 0 ? in.outerWidth : in.width;
    for (const char *hint : {"Label3_0", "Label3_1"}) {
        QRectF &r = g[hint];
        r.moveLeft((outer - r.width()) / 2);
    }
    // The two hints are centred before this return, so they follow the window even with no test
    // open; all other rectangles keep their values.
    if (in.minimised || !in.testOpen)
        return;
    const double W = in.width, H = in.height, S = in.statusBar;
    if (in.navigationWidth > 0) {
        // The list keeps its margins inside the pane.
        const double margins = g["Frame6"].width() - g["lvwQ"].width();
        g["Frame6"].setWidth(std::max(1815.0, in.navigationWidth));
        g["lvwQ"].setWidth(g["Frame6"].width() - margins);
    }
    const double N = g["Frame6"].width();

    QRectF &tbs2 = g["tbs2"];
    tbs2.moveLeft(N + 120);
    // The middle column takes 60 percent of what the navigation pane leaves: a width of 12885 and
    // a pane of 1815 give 6642. The right column gets the rest further down.
    tbs2.setWidth((W - N) * 0.6);
    QRectF &sel = g["frmSelect"];
    sel.moveTopLeft(tbs2.topLeft());
    sel.setWidth(tbs2.width());

    QRectF &f2 = g["Frame2"];
    QRectF &f1 = g["Frame1"];
    QRectF &f5 = g["Frame5"];
    QRectF &f7 = g["Frame7"];
    f2.setHeight(H * 0.35 - 360);
    f2.moveLeft(tbs2.left() + 120);
    for (QRectF *r : {&f1, &f5, &f7})
        r->moveLeft(f2.left());
    f2.moveTop(tbs2.top() + 360);
    f5.moveTop(f2.top());
    f7.moveTop(f2.top());
    f2.setWidth(tbs2.width() - 240);
    for (QRectF *r : {&f5, &f7, &f1})
        r->setWidth(f2.width());

    QRectF &rtbQ = g["rtbQ"];
    rtbQ.setWidth(f2.width() - 240);
    rtbQ.setHeight(f2.height() - 360);

    f1.moveTop(f2.top() + f2.height() + 120);
    // With H = 9000, S = 300 and Frame2 at 1320 with height 2790, Frame1 starts at 4230 and is
    // 4230 high, so it ends at 8460, which is 240 above the status bar.
    f1.setHeight(H - f2.height() - f2.top() - 360 - S);

    // Continuing those numbers, the height is 4230 + 4230 - 1320 + 600 = 7740. From its top at
    // 960, tbs2 then ends at 8700, exactly where the status bar begins.
    tbs2.setHeight(f1.height() + f1.top() - f2.top() + 600);
    sel.setHeight(tbs2.height());
    // The 600 are the 360 above the frames and the 240 below them, so Frame5 and Frame7 end level
    // with Frame1.
    f5.setHeight(tbs2.height() - 600);
    f7.setHeight(tbs2.height() - 600);

    g["rtbInstr"].setWidth(rtbQ.width());
    g["lblInstr"].setWidth(rtbQ.width());
    g["rtbTip"].setWidth(rtbQ.width());
    for (const char *label : {"Label13", "Label10", "Label14"})
        g[label].setWidth(rtbQ.width());
    // The theory and tip editors take the frame's height that their labels leave.
    g["rtbInstr"].setHeight(std::max(600.0, f5.height() - 1200));
    g["lblInstr"].moveTop(g["rtbInstr"].bottom() + 120);
    {
        QRectF &tip = g["rtbTip"];
        // The 2760 cover the top margin of 240, the labels below and a bottom margin of 240. The
        // floor of 600 keeps the editor usable in a low window, where the labels may then pass the
        // frame's end.
        tip.setHeight(std::max(600.0, f7.height() - 2760));
        const double below = tip.bottom() + 120;
        g["lblTipCost"].moveTop(below);
        // Set 30 higher than its captions, as in the design rectangles.
        g["txtTipPoint"].moveTop(below - 30);
        g["lblTipRange"].moveTop(below);
        g["Label13"].moveTop(below + 360);
        g["Label10"].moveTop(below + 900);
        g["Label14"].moveTop(below + 1440);
    }

    QRectF &tbs1 = g["tbs1"];
    QRectF &rtbA = g["rtbA"];
    g["cmdAddQuest"].moveLeft(f1.width() - 495);
    g["cmdRemQuest"].moveLeft(f1.width() - 495);
    tbs1.setWidth(f1.width() - 720);
    rtbA.setWidth(f1.width() - 960);
    g["txtInsertAnswer"].setWidth(rtbA.width());
    tbs1.setHeight(f1.height() - 1320);
    rtbA.setHeight(tbs1.height() - 720);

    QRectF &c1 = g["rtbCompl1"];
    QRectF &c2 = g["rtbCompl2"];
    // With rtbA 5442 wide each half is 2668.5, and the second starts at 240 + 2668.5 + 105 =
    // 3013.5, so both together end where rtbA ends.
    c1.setWidth((rtbA.width() - 105) / 2);
    c2.setWidth((rtbA.width() - 105) / 2);
    c2.moveLeft(c1.left() + c1.width() + 105);
    c1.setHeight(rtbA.height());
    c2.setHeight(rtbA.height());
    g["txtInsertAnswer"].setHeight(rtbA.height());

    g["chkIsRight"].moveTop(tbs1.height() - 135);
    g["lblPointCaption"].moveTop(f1.height() - 735);
    g["txtPoint"].moveTop(f1.height() - 735);
    g["lblPoint"].moveTop(f1.height() - 375);
    g["lblPointRange"].moveTop(f1.height() - 375);

    QRectF &f4 = g["Frame4"];
    QRectF &f3 = g["Frame3"];
    f4.moveLeft(N + tbs2.width() + 240);
    // Leaves 30 free at the window's right edge, after the gap of 240 to the middle column.
    f4.setWidth(W - tbs2.width() - N - 270);
    f3.moveLeft(f4.left());
    f3.setWidth(f4.width());
    // Frame4 keeps its height and Frame3 takes the rest, so this must come before Frame4 is moved
    // below it. With H = 9000, S = 300 and the design values it is 9000 - 3855 - 120 - 960 - 300 =
    // 3765.
    f3.setHeight(H - f4.height() - 120 - f3.top() - S);

    QRectF &view = g["rtbView"];
    view.setWidth(f3.width() - 240);
    view.setHeight(f3.height() - 600);
    g["chkAutoPreview"].moveTop(f3.height() - 375);
    g["chkBackColour"].moveTop(f3.height() - 375);
    f4.moveTop(f3.top() + f3.height() + 120);

    QRectF &f6 = g["Frame6"];
    // Reads the height of tbs2, so it has to follow the step that sets it.
    f6.setHeight(tbs2.height());
    g["lvwQ"].setHeight(f6.height() - 720);

    // The information pane's values reach its right edge; in a narrow pane the captions give
    // the values up to half of it.
    const double valueLeft = std::min(2040.0, f4.width() / 2);
    for (const char *caption : {"lblCaptionCurrent", "lblCaptionCount", "lblCaptionPoints",
                                "lblCaptionTipPoints", "lblCaptionAuthor"})
        g[caption].setWidth(valueLeft - 180);
    for (const char *value :
         {"lblQountAllQuest", "lblCount", "lblCountPoint", "lblCountTipPoint", "lblAuthor"}) {
        QRectF &r = g[value];
        r.moveLeft(valueLeft);
        r.setWidth(f4.width() - r.left() - 120);
    }

    QRectF &log = g["lstLogGS"];
    QRectF &bar = g["prbAplly"];
    QRectF &hint = g["Label19"];
    QRectF &apply = g["cmdApllyFormating"];
    log.setWidth(sel.width() - 240);
    log.moveLeft(120);
    // The panel is stacked from the bottom up: the log keeps its height, and the bar and the hint
    // are placed by their distance from its top.
    log.moveTop(sel.height() - log.height() - 120);
    bar.moveLeft(360);
    bar.setWidth(sel.width() - 720);
    bar.moveTop(sel.height() - log.height() - 360 - bar.height());
    hint.moveTop(sel.height() - log.height() - 680 - hint.height());
    apply.moveLeft(sel.width() - 1985);
    // Uses the new left edge of the button, so the button moves first; the hint then ends 180
    // before it.
    hint.setWidth(apply.left() - 420);
    // The boxes of the panel reach its right edge.
    g["lblGSpointRange"].setWidth(std::max(600.0, sel.width() - 4320));
    // 4320 is the label's left edge, 4200, plus a margin of 120.
    g["lblGStipRange"].setWidth(std::max(600.0, sel.width() - 4320));
    g["cmbListTypeQ"].setWidth(std::max(1200.0, sel.width() - 3480));
}

QString rangeFromZero(const QString &range) {
    // Matches a whole number or one with a decimal part, so "0,5 - 3" becomes "0 - 3" and "1..10"
    // becomes "0..10". Only the first number is replaced, and text without one is returned as it
    // came.
    static const QRegularExpression number(QStringLiteral(R"(\d+(?:[.,]\d+)?)"));
    const QRegularExpressionMatch m = number.match(range);
    if (!m.hasMatch())
        return range;
    return range.left(m.capturedStart()) + u'0' + range.mid(m.capturedEnd());
}

QString withLocaleDecimals(const QString &text) {
    // The separator must have a digit on both sides, so the full stop of a sentence stays. Each
    // match uses up its digits: with a comma as the locale's sign, "1.2.3" becomes "1,2.3".
    static const QRegularExpression decimal(QStringLiteral(R"((\d)[.,](\d))"));
    QString out = text;
    out.replace(decimal, QStringLiteral("\\1") + QLocale().decimalPoint() + QStringLiteral("\\2"));
    return out;
}

std::optional<std::pair<int, int>> zoomFor(int percent) {
    if (percent < 5 || percent > 500)
        return std::nullopt;
    // No zoom is reported as (0, 0), not as a ratio, so a caller must not divide by the second
    // number here.
    if (percent == 100)
        return std::pair(0, 0);
    // 1.960784 is about 100 / 51, so the pair reads as a ratio over 51: 200 percent gives 102 / 51
    // and the upper limit of 500 gives 255 / 51. Rounding makes values in between approximate,
    // while those below 100 are exact over 100.
    if (percent > 100)
        return std::pair(int(std::lround(percent / 1.960784)), 51);
    return std::pair(percent, 100);
}

} // namespace qd::editor
