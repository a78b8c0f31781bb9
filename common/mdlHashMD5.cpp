#include "mdlHashMD5.h"

#include "platform/codepage/codepage.h"
#include "platform/xml/xml.h"

#include <QCryptographicHash>

namespace mdlHashMD5 {

namespace {
QString hexOf(const QByteArray &digest) {
    return QString::fromLatin1(digest.toHex().toUpper());
}
} // namespace

QString HashMD5Bytes(QByteArrayView Bytes) {
    return hexOf(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5));
}

QString HashMD5(const QString &Text) {
    return HashMD5Bytes(qd::codepage::fromUnicode(Text));
}

QString HashMD5(const qd::xml::Node &Node) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    Node.writeAnsi(
        [&hash](const char *data, qsizetype size) { hash.addData(QByteArrayView(data, size)); });
    return hexOf(hash.result());
}

QString HashMD5(const qd::xml::Document &Doc) {
    return HashMD5(Doc.node());
}

} // namespace mdlHashMD5
