// XML load and the serialiser: any bytes either load or are refused; a loaded document written
// out loads again and writes the very same bytes.
#include "fuzz_support.h"

#include "platform/xml/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    qd::xml::Document doc;
    if (!doc.loadAnsi(qdfuzz::bytes(data, size))) {
        QD_FUZZ_CHECK(!doc.parseError().reason.isEmpty());
        QD_FUZZ_CHECK(doc.documentElement().isNull());
        return 0;
    }
    const QByteArray written = doc.xmlAnsi();
    qd::xml::Document again;
    QD_FUZZ_CHECK(again.loadAnsi(written));
    QD_FUZZ_CHECK(again.xmlAnsi() == written);
    QD_FUZZ_CHECK(again.xml() == doc.xml());

    // The reads the programs make of a test.
    const qd::xml::Node root = doc.documentElement();
    for (const qd::xml::Node &n : root.selectNodes(u"questions/quest"))
        (void)n.child(u"question").text();
    (void)root.selectSingleNode(u"options/version").text();
    (void)root.text();
    return 0;
}
