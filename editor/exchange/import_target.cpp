/*
 * Keeps one import target, created on first use and shared by reference.
 */
#include "editor/exchange/import_target.h"

namespace qd::exchange {

ImportTarget &importTarget() {
    static ImportTarget target;
    return target;
}

} // namespace qd::exchange
