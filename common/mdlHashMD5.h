#pragma once
// Digest texts: MD5 of the ANSI bytes of a text as 32 upper-case hexadecimal digits. They tie
// results to the tests they were taken from.
#include <QByteArrayView>
#include <QString>

namespace qd::xml {
class Node;
class Document;
} // namespace qd::xml

namespace mdlHashMD5 {

QString HashMD5(const QString &Text);
// The digest of bytes already in the ANSI code page.
QString HashMD5Bytes(QByteArrayView Bytes);
// HashMD5(node.xml()) without building the text: the serialised bytes go straight to the digest.
QString HashMD5(const qd::xml::Node &Node);
QString HashMD5(const qd::xml::Document &Doc);

} // namespace mdlHashMD5
