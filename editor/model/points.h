#pragma once
// Points and tip costs as the editor reads, writes and sums them: exact decimal values typed in
// any locale, the corrections of the points boxes, and the sums of the information pane.
#include "platform/xml/xml.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace qd::editor {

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

} // namespace qd::editor
