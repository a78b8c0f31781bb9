#pragma once
// Text forms of values the client writes into the result document.
#include <QDateTime>
#include <QString>

namespace qd {

// The locale's general date form: short date, a blank, long time (without a time zone).
QString generalDateText(const QDateTime &when);
// A number read from a test (points): either decimal separator; 0 for anything else.
double parseDecimal(const QString &text);
// A fixed-point value (four decimals) in the locale's form: no grouping, no trailing zeros.
QString decimalText(double value);

} // namespace qd
