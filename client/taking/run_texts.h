#pragma once
// Text forms of values the client reads from a test or a result and writes into the result.
#include "common/file_format.h"

#include <QString>

namespace qd {

// A fixed-point value (four decimals) with the local decimal separator: no grouping, no trailing
// zeros. The same form as every decimal written into a test.
QString decimalText(double value);

} // namespace qd
