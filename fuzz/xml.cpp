// XML load and the serialiser: any bytes either load or are refused, the same way whole or in
// pieces; the nesting counted on the way is the tree's; a loaded document written out loads
// again and writes the very same bytes.
#include "fuzz_support.h"

#include "platform/xml/markup_depth.h"
#include "platform/xml/xml.h"

namespace {

// The deepest level of elements (the root is level 1), walked on the tree.
int elementDepth(const qd::xml::Node &root) {
    int depth = 1, deepest = 1;
    qd::xml::Node n = root.firstChild();
    while (n && n != root) {
        if (n.isElement()) {
            deepest = std::max(deepest, depth + 1);
            if (n.firstChild()) {
                n = n.firstChild();
                ++depth;
                continue;
            }
        }
        while (n != root && !n.nextSibling()) {
            n = n.parentNode();
            --depth;
        }
        if (n == root)
            break;
        n = n.nextSibling();
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    const QByteArrayView input = qdfuzz::bytes(data, size);
    qd::xml::Document doc;
    const bool loaded = doc.loadAnsi(input);
    qd::xml::AnsiText text;
    for (qsizetype at = 0, n = 1; at < input.size(); at += n, n = n * 3 + 1)
        text.append(input.sliced(at, std::min(n, input.size() - at)));
    qd::xml::Document pieces;
    QD_FUZZ_CHECK(pieces.loadAnsi(std::move(text)) == loaded);
    if (!loaded) {
        QD_FUZZ_CHECK(!doc.parseError().reason.isEmpty());
        QD_FUZZ_CHECK(doc.documentElement().isNull());
        QD_FUZZ_CHECK(pieces.parseError().reason == doc.parseError().reason);
        return 0;
    }
    const QByteArray written = doc.xmlAnsi();
    QD_FUZZ_CHECK(pieces.xmlAnsi() == written);
    qd::xml::detail::MarkupDepth depth;
    depth.scan(input.data(), input.size());
    QD_FUZZ_CHECK(!depth.sure() || depth.deepest() == elementDepth(doc.documentElement()));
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
