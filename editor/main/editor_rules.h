#pragma once
// The main window's rules that touch no widget: its layout and the preview's zoom. The rules of
// the test document itself (points, question list commands) are the model's, included here.
#include "editor/model/points.h"
#include "editor/model/question_list.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace qd::editor {

// --- Layout of the main window (twips) ---

// Geometry of the main window's controls by object name. Rectangles of controls inside a frame
// are relative to that frame, as the window was designed.
struct MainGeometry {
    QHash<QString, QRectF> rects;
    QRectF &operator[](const QString &name) { return rects[name]; }
    QRectF value(const QString &name) const { return rects.value(name); }
};

// The design geometry (the window's inner area 12885 x 9150).
MainGeometry designGeometry();

struct LayoutInput {
    double width = 12885;   // inner width W
    double height = 9150;   // inner height H
    double outerWidth = 0;  // outer width (0: the inner width)
    double statusBar = 300; // status bar height S
    bool testOpen = false;  // the panes are laid out only while a test is open
    bool minimised = false;
    double navigationWidth = 0; // the question list pane's width its texts need (0: as designed)
};

// Lays the window out for its size: the start hints always; the panes only while a test is open
// and the window is not minimised. Rules read values set by the rules before them.
void layoutMain(MainGeometry &g, const LayoutInput &in);

// The smallest size of the main window and of the test check window, in pixels.
inline constexpr int MinWindowWidth = 730;
inline constexpr int MinWindowHeight = 540;

// A range text ("от 0,1 до 100 кратно 0,1", "from 0.1 to 100 in steps of 0.1") with its first
// number made 0.
QString rangeFromZero(const QString &range);

// A text's decimal numbers written with this machine's decimal separator, as the points boxes
// and sums write theirs ("0,1" or "0.1").
QString withLocaleDecimals(const QString &text);

// The preview's zoom for a percentage as numerator and denominator (0/0: zoom off); nullopt
// outside 5..500, which changes nothing.
std::optional<std::pair<int, int>> zoomFor(int percent);

} // namespace qd::editor
