// The older program's test files: any bytes are refused with a message naming the file or give a
// test no larger than the file can hold; the value reader never goes past the end.
#include "fuzz_support.h"

#include "common/testdoc.h"
#include "editor/exchange/old_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(true);
    const QByteArrayView bytes = qdfuzz::bytes(data, size);

    qd::exchange::OldValueReader reader(bytes);
    qd::exchange::OldValue value;
    qsizetype last = 0;
    while (reader.next(value) == qd::exchange::OldValueReader::Status::Ok) {
        QD_FUZZ_CHECK(reader.offset() > last && reader.offset() <= bytes.size());
        last = reader.offset();
        value.text();
        value.asNumber();
    }

    qd::xml::Document doc;
    qd::exchange::ImportError error;
    const QString name = QStringLiteral("fuzz.dat");
    if (qd::exchange::importOldTest(bytes, name, doc, error)) {
        QD_FUZZ_CHECK(error.isNull());
        const qsizetype questions = doc.selectNodes(u"test/questions/quest").size();
        QD_FUZZ_CHECK(questions <= mdlCommonFunction::MaxQuestions);
        // Every question takes ten values of at least two bytes each.
        QD_FUZZ_CHECK(questions * 20 <= bytes.size());
        QD_FUZZ_CHECK(doc.selectSingleNode(u"test/options/version").text() == u"1");
    } else {
        QD_FUZZ_CHECK(error.message.contains(name));
        QD_FUZZ_CHECK(doc.documentElement().isNull());
    }
    return 0;
}
