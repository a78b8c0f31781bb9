// RTF read, write and replace: any bytes give a document; what is written reads back to the
// same plain text; a fragment (the input's second part) replaces a range of it.
#include "fuzz_support.h"

#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(true);
    const QList<QByteArrayView> in = qdfuzz::parts(qdfuzz::bytes(data, size), 2);

    QTextDocument doc;
    qd::rtf::read(doc, in.at(0));
    const QString text = qd::rtf::plainText(doc);
    const QByteArray written = qd::rtf::write(doc);
    QD_FUZZ_CHECK(qd::rtf::isRtf(written));
    QTextDocument again;
    qd::rtf::read(again, QByteArrayView(written));
    QD_FUZZ_CHECK(qd::rtf::plainText(again) == text);

    qd::rtf::find(doc, QStringLiteral("?01?"));
    qd::rtf::rangeFormat(doc, 0, -1);
    if (in.size() > 1) {
        // The range comes from the fragment's first bytes, so the fuzzer steers it too.
        const int length = int(qd::rtf::storyText(doc).size());
        const QByteArrayView fragment = in.at(1);
        const int from = fragment.isEmpty() ? 0 : int(uchar(fragment.at(0))) % (length + 1);
        const int to =
            fragment.size() < 2 ? from : from + int(uchar(fragment.at(1))) % (length - from + 1);
        const int end = qd::rtf::replaceRtf(doc, from, to, qd::codepage::toUnicode(fragment));
        QD_FUZZ_CHECK(end >= from);
        qd::rtf::replaceText(doc, 0, std::min(end, int(qd::rtf::storyText(doc).size())),
                             QStringLiteral("x\r\ny"));
        qd::rtf::write(doc);
    }
    return 0;
}
