#pragma once
// Digest texts: MD5 of the ANSI bytes of a text as 32 upper-case hexadecimal digits. They tie
// results to the tests they were taken from.
#include "platform/xml/xml.h"

#include <QByteArrayView>
#include <QString>

#include <utility>

#include <optional>

namespace mdlHashMD5 {

QString HashMD5(const QString &Text);
// The digest of bytes already in the ANSI code page.
QString HashMD5Bytes(QByteArrayView Bytes);
// HashMD5(node.xml()) without building the text: the serialised bytes go straight to the digest.
QString HashMD5(const qd::xml::Node &Node);
QString HashMD5(const qd::xml::Document &Doc);
// HashMD5(Doc) and HashMD5(Part) of a node of it, from one serialisation of the document.
std::pair<QString, QString> HashMD5WithPart(const qd::xml::Document &Doc,
                                            const qd::xml::Node &Part);

// The digest of a test or of a part of it, as a stored digest (a result's `testhash`) may give
// it. Ours is HashMD5(Node). Files written by the other serialiser of this format carry the
// digest of the same text with the line break that ends each text node left out; a stored
// digest matches when it equals either form. The second form costs one more pass over the
// document, made only when a stored digest does not equal ours.
class DocumentDigest {
public:
    explicit DocumentDigest(qd::xml::Node node);
    explicit DocumentDigest(const qd::xml::Document &doc) : DocumentDigest(doc.node()) {}

    const QString &ours() const;
    const QString &withoutTextLineEnds() const;
    // An empty stored digest matches nothing.
    bool matches(const QString &stored) const;

private:
    qd::xml::Node m_node;
    mutable std::optional<QString> m_ours;
    mutable std::optional<QString> m_other;
};

} // namespace mdlHashMD5
