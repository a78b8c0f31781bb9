#pragma once
// Reading a whole document held as bytes of the ANSI code page in one pass, without building a
// tree: the element starts and ends, as byte offsets into the text. Large documents that are
// only looked at (result files in the viewer) are read this way and keep their text as it is.
//
// The reader checks a plain form of XML: elements with quoted attributes, text, comments, CDATA
// sections, processing instructions and a declaration at the very start. It answers Read only
// for a text that Document::loadAnsi accepts with the same elements; anything else it does not
// vouch for (a document type, a second root, text beside the root, a stray '<', nesting deeper
// than the loader allows, a NUL) is Unsure, and the caller asks loadAnsi.
#include <QByteArrayView>

#include <functional>

namespace qd::xml {

class ScanHandler {
public:
    virtual ~ScanHandler() = default;
    // An element's start tag at `tagBegin` (its '<'); its content starts at `contentBegin`, just
    // after the tag (an empty element <a/> has no content: both its offsets are the tag's end).
    // Returns whether the elements inside it are wanted; when not, they are checked but not
    // reported.
    virtual bool startElement(QByteArrayView name, qsizetype tagBegin, qsizetype contentBegin) = 0;
    // The end of the element started last and not ended yet: its content ends at `contentEnd`
    // (the '<' of its end tag) and the element at `tagEnd`, just after it.
    virtual void endElement(qsizetype contentEnd, qsizetype tagEnd) = 0;
};

enum class ScanResult {
    Read,   // well formed; every element was reported (up to those not wanted)
    Unsure, // not in the form this reader checks; the events so far mean nothing
};

// For a text still being made (deciphered on another thread while it is read): blocks until the
// text's first `n` bytes can be read and returns how many can, at least n.
using ScanReady = std::function<qsizetype(qsizetype n)>;

// Reads `text`; with `ready`, a byte is looked at only once ready has vouched for it.
ScanResult scanAnsi(QByteArrayView text, ScanHandler &handler, const ScanReady &ready = {});

} // namespace qd::xml
