#pragma once
// Text forms of values the client reads from a test or a result and writes into the result.
#include "common/test_format.h"

#include <QDateTime>
#include <QString>

namespace qd {

// The locale's general date form: short date, a blank, long time (without a time zone).
QString generalDateText(const QDateTime &when);
// A fixed-point value (four decimals) with the local decimal separator: no grouping, no trailing
// zeros. The same form as every decimal written into a test.
QString decimalText(double value);

} // namespace qd
