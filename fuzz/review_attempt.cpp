// The review's check of a received attempt against the opened test: any pair of texts gives one
// of the three answers, and an attempt that is accepted carries the digest it was checked by.
// Input: the received text, a NUL, the test's text.
#include "fuzz_support.h"

#include "common/ReviewExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    const QList<QByteArrayView> parts = qdfuzz::parts(qdfuzz::bytes(data, size), 2);
    qd::xml::Document received, test;
    received.loadAnsi(parts[0]);
    if (parts.size() > 1)
        test.loadAnsi(parts[1]);
    const qd::review::Fit fit = qd::review::examineAttempt(received, test);
    QD_FUZZ_CHECK(fit == qd::review::Fit::Accept || fit == qd::review::Fit::WarnGrading ||
                  fit == qd::review::Fit::Refuse);
    if (fit != qd::review::Fit::Refuse) {
        const qd::xml::Node info = received.documentElement().child(u"result").child(u"info");
        QD_FUZZ_CHECK(!info.child(u"testhash").isNull());
    }
    // What is sent back for a review reads as the attempt again.
    const qd::xml::Node result = received.documentElement().child(u"result");
    if (!result.isNull()) {
        qd::xml::Document again;
        QD_FUZZ_CHECK(again.loadXml(qd::review::attemptText(result)));
        QD_FUZZ_CHECK(again.documentElement().nodeName() == u"results");
    }
    return 0;
}
