// The message endpoints' frames: any bytes, arriving in any pieces, give whole frames within the
// size bound or are refused; a frame made of a payload reads back as that payload.
// Input: the bytes a peer sends; each NUL also ends a piece of arrival.
#include "fuzz_support.h"

#include "platform/winmsg/winmsg.h"

using namespace qd::winmsg::detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    const QByteArrayView input = qdfuzz::bytes(data, size);
    QByteArray buffer;
    qsizetype consumed = 0;
    for (const QByteArrayView piece : qdfuzz::parts(input, 64)) {
        buffer += piece;
        buffer += '\0';
        QByteArray payload;
        bool bad = false;
        while (takeFrame(buffer, payload, bad)) {
            QD_FUZZ_CHECK(quint32(payload.size()) <= kMaxFrame);
            consumed += 4 + payload.size();
            QByteArray again = frame(payload), back;
            bool badAgain = false;
            QD_FUZZ_CHECK(takeFrame(again, back, badAgain) && back == payload && again.isEmpty());
        }
        if (bad) {
            QD_FUZZ_CHECK(buffer.size() >= 4);
            return 0;
        }
        // What stays is an unfinished frame, never more than one frame can need.
        QD_FUZZ_CHECK(buffer.size() < 4 || qint64(buffer.size()) < 4 + qint64(kMaxFrame));
    }
    QD_FUZZ_CHECK(consumed <= input.size() + 64);
    return 0;
}
