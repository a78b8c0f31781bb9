/*
 * Passes values to the shared decimal writer with four places.
 */
#include "client/taking/run_texts.h"

namespace qd {

QString decimalText(double value) {
    return qd::writeDecimal(value, 4);
}

} // namespace qd
