// The one-pass reader against the parser: any bytes it reads, the parser accepts with the same
// elements in the same nesting.
#include "fuzz_support.h"

#include "platform/codepage/codepage.h"
#include "platform/xml/scan.h"
#include "platform/xml/xml.h"

namespace {

// Both outlines use one form, so a plain byte comparison settles names, order and nesting:
// `<a><b/>text<c/></a>` gives `a(b()c())`.
class Outline : public qd::xml::ScanHandler {
public:
    bool startElement(QByteArrayView name, qsizetype, qsizetype) override {
        outline += name.toByteArray() + '(';
        return true;
    }
    void endElement(qsizetype, qsizetype) override { outline += ')'; }
    QByteArray outline;
};

void outlineOf(const qd::xml::Node &n, QByteArray &out) {
    for (qd::xml::Node c = n.firstChild(); c; c = c.nextSibling()) {
        if (!c.isElement())
            continue;
        // The tree holds Unicode names while the scanner reports raw bytes, so names go back
        // through the current code page before they can match.
        out += qd::codepage::fromUnicode(c.nodeName()) + '(';
        outlineOf(c, out);
        out += ')';
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    const QByteArrayView text = qdfuzz::bytes(data, size);
    Outline events;
    // The check goes one way: input that does not end in Read is left alone, whatever the parser
    // would make of it.
    if (qd::xml::scanAnsi(text, events) != qd::xml::ScanResult::Read)
        return 0;
    qd::xml::Document doc;
    QD_FUZZ_CHECK(doc.loadAnsi(text));
    QByteArray tree;
    // Starting at the document node rather than the root element puts the root's own name into the
    // outline.
    outlineOf(doc.node(), tree);
    QD_FUZZ_CHECK(tree == events.outline);
    return 0;
}
