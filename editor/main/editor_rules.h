#pragma once
// The editor's rules that touch no widget: the main window's layout, numbers typed by the author,
// the sums of the information pane, and the commands of the question list on a test document.
#include "platform/xml/xml.h"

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
};

// Lays the window out for its size: the start hints always; the panes only while a test is open
// and the window is not minimised. Rules read values set by the rules before them.
void layoutMain(MainGeometry &g, const LayoutInput &in);

// The smallest size of the main window and of the test check window, in pixels.
inline constexpr int MinWindowWidth = 730;
inline constexpr int MinWindowHeight = 540;

// The preview's zoom for a percentage as numerator and denominator (0/0: zoom off); nullopt
// outside 5..500, which changes nothing.
std::optional<std::pair<int, int>> zoomFor(int percent);

// --- Points and tip costs ---

// A currency value: ten-thousandths, exact (what the sums add up).
using Currency = qint64;
inline constexpr Currency CurrencyUnit = 10000;

// Reads a decimal number as written in any locale: either "," or "." separates the decimals
// (grouping is not accepted). Places past the fourth are rounded half to even. nullopt for text
// that is not a number (empty text included).
std::optional<Currency> readCurrency(const QString &text);
// Plain decimal text with the locale's separator, no grouping and no trailing zeros ("2", "2,5").
QString writeCurrency(Currency value);
// One decimal place, halves away from zero (12,25 -> 12,3).
Currency roundToOneDecimal(Currency value);

// What the points or tip-cost box shows after a change: empty or unreadable text and values
// below 0 become "0", values above 100 become "100"; other text stays as typed. The bool is
// whether the text had to be corrected.
QString clampPointsText(const QString &text, bool *changed = nullptr);
// The text a box stores on validation: one decimal, plain decimal text.
QString validatedPointsText(const QString &text);
// Whether a typed character may enter a points box: digits, Backspace, and the decimal
// separators of this and other locales ("," and ".").
bool pointsKeyAllowed(QChar c);

struct PointSums {
    Currency points = 0;    // sum of `point` over all questions
    Currency tipPoints = 0; // sum of `tip_point` over the questions that have one
    int tipCount = 0;       // questions that have a `tip_point`
};
PointSums pointSums(const qd::xml::Document &test);
// "1,5   (в 2 вопросах\r\n)" as the information pane shows the tip-cost sum.
QString tipSumText(const PointSums &sums);

// --- Question list commands ---

// The question type as the editor reads it: `type` as a whole number; 0 when missing.
int questionType(qd::xml::Node quest);

struct DeleteOutcome {
    QList<int> deleted;    // question numbers removed, highest first
    bool keptLast = false; // stopped because one question was left
    int current = 0;       // the current question afterwards
    QString status;        // the last status text
};
// Deletes the selected questions (numbers from 1), from the highest down, never the last one.
DeleteOutcome deleteQuestions(const qd::xml::Document &test, QList<int> selected, int current);

// Appends a question of the type; false when the test already holds the most questions allowed.
bool appendQuestion(const qd::xml::Document &test, int type);

struct MergePlan {
    int present = 0; // questions of the open test
    int offered = 0; // questions of the other test
    int fitting = 0; // how many will be copied
    bool overLimit = false;
    QString question; // the confirmation text
};
MergePlan planMerge(const qd::xml::Document &test, const qd::xml::Document &other);
// Copies the other test's questions (deep copies, in order) until all are copied or the limit is
// reached. Returns the number copied.
int mergeQuestions(const qd::xml::Document &test, const qd::xml::Document &other);

// Question numbers (from 1) of the questions whose type the older program versions cannot read.
QList<int> questionsOldVersionsCannotKeep(const qd::xml::Document &test);

} // namespace qd::editor
