/*
 * Flattens a test document to one line per question, passing question and answer texts through
 * plain() so that RTF formatting does not affect a comparison.
 */
#include "support/test_outline.h"

#include "platform/rtf/rtf.h"

namespace fixture {

QString plain(const qd::xml::Node &n) {
    return qd::rtf::plainTextOf(n.text());
}

QStringList outline(const qd::xml::Document &doc, bool withPoints) {
    QStringList out;
    for (const qd::xml::Node &q : doc.selectNodes(u"test/questions/quest")) {
        QStringList parts{plain(q.child(u"question"))};
        // The star needs is_right to be exactly "1"; other text, blanks included, counts as wrong.
        for (const qd::xml::Node &a : q.children(u"answer"))
            parts << plain(a.child(u"text")) +
                         (a.child(u"is_right").text() == u"1" ? QStringLiteral("*") : QString());
        if (withPoints)
            parts << q.child(u"point").text();
        out << parts.join(u'|');
    }
    return out;
}

} // namespace fixture
