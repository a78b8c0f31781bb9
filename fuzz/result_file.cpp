// The result-file reader and the append's plan: any bytes either read as a result file or are
// refused; where the plan takes the attempt, the grown file reads with exactly one attempt more
// whenever the old one read, and the plan never touches a byte before its offset.
// Input: the file's plain text, a NUL, then two bytes choosing the head and tail sizes looked at.
#include "fuzz_support.h"

#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "common/resultfile.h"
#include "platform/xml/splice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    const QList<QByteArrayView> parts = qdfuzz::parts(qdfuzz::bytes(data, size), 2);
    QByteArray file = parts[0].toByteArray();
    const QByteArrayView sizes = parts.size() > 1 ? parts[1] : QByteArrayView();
    const QString password = qd::resultFilePassword();
    CryptAPI().EncryptByte(file, password);

    qd::xml::Document before;
    const bool read = qd::loadResultBytes(before, file).ok();
    QD_FUZZ_CHECK(read == (before.documentElement().nodeName() == u"results"));

    const qsizetype headSize =
        std::min<qsizetype>(file.size(), sizes.size() > 0 ? 1 + quint8(sizes[0]) * 16 : 4096);
    const qsizetype tailSize =
        std::min<qsizetype>(file.size(), sizes.size() > 1 ? 1 + quint8(sizes[1]) * 16 : 65536);
    const qsizetype tailFrom = file.size() - tailSize;
    const QByteArray lines = "\t<result><info><username>fuzz</username></info></result>\r\n";
    const qd::ResultAppendPlan plan = qd::planResultAppend(QByteArrayView(file).first(headSize),
                                                           QByteArrayView(file).sliced(tailFrom),
                                                           tailFrom, file.size(), lines, password);
    if (!plan.ok()) {
        QD_FUZZ_CHECK(!plan.error.isEmpty());
        return 0;
    }
    QD_FUZZ_CHECK(plan.offset >= 0 && plan.offset <= file.size());
    QD_FUZZ_CHECK(plan.kept >= 0 && plan.kept <= plan.enciphered.size());
    const QByteArray grown = file.first(plan.offset) + plan.enciphered;
    qd::xml::Document after;
    const bool readAfter = qd::loadResultBytes(after, grown).ok();
    if (read) {
        QD_FUZZ_CHECK(readAfter);
        QD_FUZZ_CHECK(after.documentElement().childNodes().size() ==
                      before.documentElement().childNodes().size() + 1);
        QD_FUZZ_CHECK(
            after.documentElement().lastChild().child(u"info").child(u"username").text() ==
            u"fuzz");
    }
    return 0;
}
