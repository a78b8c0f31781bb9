#pragma once
// Adding one more last child to the root of a serialised document without reading the whole
// document: what its first bytes say about the root, where the root's closing tag sits among its
// last bytes, and the bytes that replace the document's end. Result files grow this way: each
// attempt is written before the closing tag, so every byte before it stays as it was.
#include "platform/xml/xml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qd::xml {

// The root element as the first bytes of a document show it.
struct RootStart {
    enum class Kind {
        Unknown, // no start tag could be read (not XML, a document type, a head cut short)
        Open,    // <name ...> with content and a closing tag somewhere after
        Empty,   // <name .../>
    };
    Kind kind = Kind::Unknown;
    QByteArray name;
    // Open: the offset just after the start tag's '>'; Empty: the offset of its "/>".
    qsizetype end = -1;
};

// Reads past white space, the declaration, comments and processing instructions to the root's
// start tag. A document type declaration is not read: Unknown.
RootStart probeRoot(QByteArrayView head);

// The offset of the closing tag </name> in `tail`, the last bytes of a document, when only white
// space follows it; -1 otherwise.
qsizetype findRootClose(QByteArrayView tail, QByteArrayView name);

// `element` as the serialiser writes a child of the root: a TAB, the element one level down,
// CR LF.
QByteArray childLines(const Node &element);

// The bytes that replace a document's end from `offset` on.
struct Splice {
    qint64 offset = -1;
    QByteArray bytes;
    QString error; // why not, when offset < 0
    bool ok() const { return offset >= 0; }
};

// The end that makes `lines` (from childLines) the last child of the root named `rootName`.
// `head` is the document's first bytes, `tail` its bytes from `tailOffset` to its end, `size`
// its whole size (head and tail may overlap, or cover all of a small document). A root without
// content (<results/>) is opened, so the end reads as the serialiser writes it.
Splice appendChildSplice(QByteArrayView head, QByteArrayView tail, qint64 tailOffset, qint64 size,
                         QByteArrayView rootName, QByteArrayView lines);

} // namespace qd::xml
