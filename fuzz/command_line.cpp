// The client's command line: any text splits into tokens, the tokens joined again split into the
// same tokens, and the option readers take any tokens.
#include "fuzz_support.h"

#include "client/shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    const QString line = QString::fromUtf8(qdfuzz::bytes(data, size));
    const QStringList tokens = qd::cmdline::tokenize(line);
    for (const QString &t : tokens)
        QD_FUZZ_CHECK(!t.contains(u'"'));
    QD_FUZZ_CHECK(qd::cmdline::tokenize(qd::cmdline::joinArguments(tokens)) == tokens);
    (void)qd::cmdline::readLoginOptions(tokens);
    (void)qd::cmdline::readStartupOptions(tokens, [](const QString &path) {
        return path.size() % 2 == 0; // some previews open, some do not
    });
    return 0;
}
