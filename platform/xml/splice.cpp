/*
 * Works on the two ends of a serialised document, so the middle never has to be held.
 * appendChildSplice first checks that the pieces fit the stated size, then asks probeRoot for the
 * root's name and form. For a root with content it gets the place of the closing tag from
 * findRootClose. The result is an offset and the bytes to put from there on; nothing is written
 * here, and a refusal leaves the offset at -1 with an error text.
 */
#include "platform/xml/splice.h"

namespace qd::xml {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Any byte that is not a delimiter passes, so bytes above ASCII can be part of a name.
bool isNameChar(char c) {
    return !isSpace(c) && c != '>' && c != '/' && c != '<' && c != '=' && c != '?' && c != '!';
}

// True for no bytes at all, which lets a document end right after its "/>".
bool onlySpace(QByteArrayView bytes) {
    for (char c : bytes)
        if (!isSpace(c))
            return false;
    return true;
}

} // namespace

RootStart probeRoot(QByteArrayView head) {
    RootStart out;
    const qsizetype n = head.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && isSpace(head[i]))
            ++i;
        if (i >= n || head[i] != '<')
            return out;
        const QByteArrayView rest = head.sliced(i);
        if (rest.startsWith("<?")) {
            const qsizetype close = head.indexOf("?>", i + 2);
            if (close < 0)
                return out;
            i = close + 2;
            continue;
        }
        // Tested before the plain "<!" below, which would match a comment too. The search starts
        // after the four opening bytes, so their dashes cannot count towards "-->".
        if (rest.startsWith("<!--")) {
            const qsizetype close = head.indexOf("-->", i + 4);
            if (close < 0)
                return out;
            i = close + 3;
            continue;
        }
        if (rest.startsWith("<!"))
            return out; // a document type: not ours to read
        break;
    }
    qsizetype nameEnd = i + 1;
    while (nameEnd < n && isNameChar(head[nameEnd]))
        ++nameEnd;
    // A name that runs to the end of the head may be cut short, so it is not reported.
    if (nameEnd == i + 1 || nameEnd >= n)
        return out;
    // The start tag ends at the first '>' outside an attribute value.
    char quote = 0;
    for (qsizetype j = nameEnd; j < n; ++j) {
        const char c = head[j];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '<') {
            return out;
        } else if (c == '>') {
            out.name = head.sliced(i + 1, nameEnd - i - 1).toByteArray();
            // For <r/> the '>' is at 3 and the '/' at 2, so end is 2.
            if (head[j - 1] == '/') {
                out.kind = RootStart::Kind::Empty;
                out.end = j - 1;
            } else {
                out.kind = RootStart::Kind::Open;
                out.end = j + 1;
            }
            return out;
        }
    }
    return out;
}

qsizetype findRootClose(QByteArrayView tail, QByteArrayView name) {
    qsizetype end = tail.size();
    while (end > 0 && isSpace(tail[end - 1]))
        --end;
    // The name plus "</" and ">": 10 bytes for results. The match is exact, so </results > gives
    // -1.
    const qsizetype tagSize = name.size() + 3;
    if (end < tagSize)
        return -1;
    const qsizetype at = end - tagSize;
    const QByteArrayView tag = tail.sliced(at, tagSize);
    if (!tag.startsWith("</") || tag.back() != '>' || tag.sliced(2, name.size()) != name)
        return -1;
    return at;
}

QByteArray childLines(const Node &element) {
    QByteArray out = element.xmlAnsiAt(1);
    if (out.isEmpty())
        return out;
    // The serialiser indents only the lines after the first, so the first TAB is added here.
    out.prepend('\t');
    out.append("\r\n");
    return out;
}

Splice appendChildSplice(QByteArrayView head, QByteArrayView tail, qint64 tailOffset, qint64 size,
                         QByteArrayView rootName, QByteArrayView lines) {
    Splice out;
    if (tailOffset < 0 || tailOffset + tail.size() != size || head.size() > size) {
        out.error = QStringLiteral("The pieces do not make up the document.");
        return out;
    }
    const RootStart root = probeRoot(head);
    if (root.kind == RootStart::Kind::Unknown || root.name != rootName) {
        out.error = QStringLiteral("The document does not start with its root.");
        return out;
    }
    if (root.kind == RootStart::Kind::Empty) {
        // <name/> and white space after it: the tag is opened, the child and a closing tag follow.
        const qint64 after = root.end + 2;
        // White space can only be checked in the tail, so a tail starting after the tag's end is
        // refused.
        if (after < tailOffset || !onlySpace(tail.sliced(after - tailOffset))) {
            out.error = QStringLiteral("The document does not end with its root.");
            return out;
        }
        // Writing starts over the '/': <r/> becomes <r, then ">", CR LF, the lines and </r>.
        out.offset = root.end;
        out.bytes.reserve(lines.size() + rootName.size() + 8);
        out.bytes.append(">\r\n").append(lines).append("</").append(rootName).append('>');
        out.bytes.append(tail.sliced(after - tailOffset));
        return out;
    }
    const qsizetype close = findRootClose(tail, rootName);
    // Compared as document offsets, since head and tail may overlap.
    if (close < 0 || tailOffset + close < root.end) {
        out.error = QStringLiteral("The document does not end with its root.");
        return out;
    }
    out.offset = tailOffset + close;
    // The child starts a line of its own (a document written on one line gets a line break).
    char before = '\n';
    // The byte before the closing tag may lie in the tail, in the head or in neither. An unknown
    // one counts as no line break, so CR LF is added.
    if (close > 0)
        before = tail[close - 1];
    else if (out.offset > 0 && out.offset <= head.size())
        before = head[out.offset - 1];
    else if (out.offset > 0)
        before = 0;
    out.bytes.reserve(lines.size() + tail.size() - close + 2);
    if (before != '\n')
        out.bytes.append("\r\n");
    // The tail from the closing tag on is repeated, which keeps any white space after it.
    out.bytes.append(lines).append(tail.sliced(close));
    return out;
}

} // namespace qd::xml
