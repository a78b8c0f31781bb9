// String tables of resource libraries (the language files): any bytes are read or refused.
#include "fuzz_support.h"

#include "platform/winres/winres.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    const auto table = qd::winres::StringTable::parse(qdfuzz::bytes(data, size));
    if (!table)
        return 0;
    qsizetype found = 0;
    for (int id = 0; id < 1 << 16 && found < table->size(); ++id) {
        if (const auto text = table->text(id)) {
            QD_FUZZ_CHECK(!text->isEmpty());
            ++found;
        }
    }
    return 0;
}
