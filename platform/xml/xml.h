#pragma once
// A small DOM in the manner of the Windows XML library the test and result formats come from,
// over pugixml. Nodes are cheap handles; a null node is a valid object whose reads give empty
// values and whose writes do nothing, so callers need no checks at every step.
//
// One serialiser for everything (files, digests, window messages). xml() writes a tree by these
// rules, those of the Windows XML library for a document loaded with white space not preserved,
// so that a digest made here equals one made on Windows:
//   - a document: each top-level node followed by CR LF; a node's own xml(): that node at depth 0
//     and no CR LF after it;
//   - empty or white-space-only text nodes are not written and count as absent;
//   - an element without (written) children: <name/>;
//   - an element whose children are all elements: each child on its own line, one TAB per level;
//   - an element with any text child: written inline, nothing added inside it;
//   - & < > escaped in text (plus " in attributes), every line end written CR LF, characters the
//     ANSI code page cannot hold written as &#N;; in attribute values TAB, CR and LF are written
//     as &#9; &#13; &#10;, which a reload keeps (raw ones would come back as blanks).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

namespace pugi {
class xml_node;
struct xml_node_struct;
} // namespace pugi

namespace qd::xml {

namespace detail {
struct Storage;
struct DocState;
struct AnsiState;
} // namespace detail

class Document;
class Node;
using NodeList = QList<Node>;

enum class NodeType { Null, Document, Element, Text, CData, Comment, ProcessingInstruction };

// Receives serialised bytes in pieces (for digests and files of any size without one big buffer).
using ByteSink = std::function<void(const char *data, qsizetype size)>;

// What the serialiser does with the line break (CR LF or LF) that ends a text node. Files and our
// own digests keep it; the other form is how another serialiser of this format writes RTF texts
// (`}` CR LF at the end of an element), and only ever feeds a digest compared with stored ones.
enum class TextLineEnd { Kept, Dropped };

struct ParseError {
    bool ok = true;
    QString reason; // empty when ok
    // Where parsing stopped: characters of the text, bytes for ANSI input. For an AnsiText that
    // came in pieces, the start of the 4 KB block of input it stopped in, unless that block was
    // all ASCII.
    qsizetype offset = 0;
};

// Text in the ANSI code page made ready for Document::loadAnsi while it arrives in pieces (a file
// read and deciphered piece by piece): each piece is converted as it comes and not kept, so that
// a large file is held once, in the form the parser reads. The code page is the one current when
// the text is made. Loading takes the text; one moved from is empty.
class AnsiText {
public:
    // `expected`: the number of bytes that will come, when known (room is made for them at once).
    explicit AnsiText(qsizetype expected = 0);
    ~AnsiText();
    AnsiText(AnsiText &&other) noexcept;
    AnsiText &operator=(AnsiText &&other) noexcept;

    void append(QByteArrayView piece);
    qsizetype size() const; // bytes appended so far

private:
    friend class Document;
    std::unique_ptr<detail::AnsiState> m_state;
};

class Node {
public:
    Node() = default;

    bool isNull() const;
    explicit operator bool() const { return !isNull(); }
    NodeType type() const;
    bool isElement() const { return type() == NodeType::Element; }

    // Element name, "#text", "#cdata-section", "#comment", "#document" or the instruction target.
    QString nodeName() const;
    // Text of a text-like node, data of an instruction; empty for elements and documents.
    QString nodeValue() const;
    void setNodeValue(const QString &value);

    // Element or document: concatenated text of all descendants. Text-like node: its value.
    QString text() const;
    // Element: replaces every child with one text node holding `text` (created even when empty).
    // Text-like node: sets its value.
    void setText(const QString &text);

    Node parentNode() const; // null for a node not (or no longer) in a tree
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    NodeList childNodes() const;
    int childCount() const;
    bool hasChildNodes() const { return !firstChild().isNull(); }
    // First child element of that name.
    Node child(QStringView name) const;
    // Sets the text of the first child element `name` (as setText), appending that child holding
    // one text node when it is missing. Does nothing on a null node.
    void setChildText(QStringView name, const QString &text);
    // Child elements of that name ("*" or empty: every child element).
    NodeList children(QStringView name = {}) const;

    // Paths: steps separated by '/', each a name or "*" with an optional 1-based [n]; a leading
    // '/' starts at the document. "." is the node itself, ".." its parent.
    // Examples: "questions/quest", "options/version", "questions/quest[3]/answer".
    Node selectSingleNode(QStringView path) const;
    NodeList selectNodes(QStringView path) const;

    // Tree changes. A node of another document is copied in (deep); the copy is returned and the
    // node passed in stays where it was. A node that is already in a tree is moved. Returns the
    // node now in the tree, or a null node when the change is not possible (e.g. into a
    // descendant).
    Node appendChild(const Node &newChild);
    Node insertBefore(const Node &newChild, const Node &refChild); // null ref: append
    Node replaceChild(const Node &newChild, const Node &oldChild);
    // Detaches a child. The node stays usable (it may be inserted again) while its document lives.
    Node removeChild(const Node &oldChild);
    // A copy not in any tree, owned by the same document.
    Node cloneNode(bool deep) const;

    Document ownerDocument() const;

    QString attribute(QStringView name) const;
    bool hasAttribute(QStringView name) const;
    void setAttribute(QStringView name, const QString &value);
    void removeAttribute(QStringView name);

    // The serialiser (see the top of this file).
    QString xml() const;
    // The same text as bytes of the ANSI code page (never lossy: unencodable characters are
    // references already), i.e. codepage::fromUnicode(xml()).
    QByteArray xmlAnsi() const;
    // xmlAnsi() of the node as it is written `depth` levels below the top (its inner lines get
    // that many more TABs); the first line carries no indent of its own.
    QByteArray xmlAnsiAt(int depth) const;
    void writeAnsi(const ByteSink &sink, TextLineEnd lineEnd = TextLineEnd::Kept) const;
    // The same, and in the same walk `part` (a node of this tree) to partSink as part.writeAnsi
    // would write it: the digests of a document and of one of its parts from one serialisation.
    // False when the walk does not write the part so (not below this node, or inside text): the
    // part's sink then got nothing, and the caller writes the part alone.
    bool writeAnsi(const ByteSink &sink, const Node &part, const ByteSink &partSink) const;

    friend bool operator==(const Node &a, const Node &b);
    friend bool operator!=(const Node &a, const Node &b) { return !(a == b); }

private:
    friend class Document;
    friend struct NodeAccess;
    std::shared_ptr<detail::Storage> m_storage;
    pugi::xml_node_struct *m_node = nullptr;
};

// A document object. Copies share the same document (like object references); a default-made
// Document is a new, empty document.
class Document {
public:
    Document();

    // Replaces the content with the parsed text. On failure the document is empty and
    // parseError() says why; nothing is thrown. Whitespace-only text is dropped, no DTD is read
    // and no external entity is expanded. Nodes taken from the old content stay valid handles.
    bool loadXml(QStringView text);
    // The same from bytes in the ANSI code page.
    bool loadAnsi(QByteArrayView bytes);
    bool loadAnsi(AnsiText &&text);
    const ParseError &parseError() const;

    // The document node (type Document): top-level children, appendChild of the declaration, ...
    Node node() const;
    // The root element; null when the document has none.
    Node documentElement() const;

    // New nodes belong to this document and are in no tree until appended somewhere.
    Node createElement(const QString &name);
    Node createTextNode(const QString &text);
    Node createComment(const QString &text);
    Node createProcessingInstruction(const QString &target, const QString &data);

    Node appendChild(const Node &newChild) { return node().appendChild(newChild); }
    Node selectSingleNode(QStringView path) const { return node().selectSingleNode(path); }
    NodeList selectNodes(QStringView path) const { return node().selectNodes(path); }
    NodeList childNodes() const { return node().childNodes(); }

    QString xml() const { return node().xml(); }
    QByteArray xmlAnsi() const { return node().xmlAnsi(); }
    void writeAnsi(const ByteSink &sink, TextLineEnd lineEnd = TextLineEnd::Kept) const {
        node().writeAnsi(sink, lineEnd);
    }

    bool isSame(const Document &other) const { return m_state == other.m_state; }

private:
    friend class Node;
    friend struct NodeAccess;
    explicit Document(std::shared_ptr<detail::DocState> state);
    std::shared_ptr<detail::DocState> m_state;
};

} // namespace qd::xml
