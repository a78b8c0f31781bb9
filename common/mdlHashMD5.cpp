#include "mdlHashMD5.h"

#include "platform/codepage/codepage.h"
#include "platform/xml/xml.h"

#include <QCryptographicHash>

namespace mdlHashMD5 {

namespace {
QString hexOf(const QByteArray &digest) {
    return QString::fromLatin1(digest.toHex().toUpper());
}

QString digestOf(const qd::xml::Node &node, qd::xml::TextLineEnd lineEnd) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    node.writeAnsi(
        [&hash](const char *data, qsizetype size) { hash.addData(QByteArrayView(data, size)); },
        lineEnd);
    return hexOf(hash.result());
}

} // namespace

QString HashMD5Bytes(QByteArrayView Bytes) {
    return hexOf(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5));
}

QString HashMD5(const QString &Text) {
    return HashMD5Bytes(qd::codepage::fromUnicode(Text));
}

QString HashMD5(const qd::xml::Node &Node) {
    return digestOf(Node, qd::xml::TextLineEnd::Kept);
}

QString HashMD5(const qd::xml::Document &Doc) {
    return HashMD5(Doc.node());
}

DocumentDigest::DocumentDigest(qd::xml::Node node) : m_node(std::move(node)) {}

const QString &DocumentDigest::ours() const {
    if (!m_ours)
        m_ours = m_node.isNull() ? QString() : HashMD5(m_node);
    return *m_ours;
}

const QString &DocumentDigest::withoutTextLineEnds() const {
    if (!m_other)
        m_other = m_node.isNull() ? QString() : digestOf(m_node, qd::xml::TextLineEnd::Dropped);
    return *m_other;
}

bool DocumentDigest::matches(const QString &stored) const {
    if (stored.isEmpty() || m_node.isNull())
        return false;
    return stored == ours() || stored == withoutTextLineEnds();
}

} // namespace mdlHashMD5
