#include "xml.h"

#include "platform/codepage/codepage.h"
#include "platform/xml/markup_depth.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qd::xml {

namespace detail {

inline constexpr const char *kPoolName = "\x01pool";

// One pugixml document. Its first top-level child is a hidden element that holds the nodes that
// are in no tree (created, cloned or removed ones), because pugixml has no parentless nodes and
// freeing a removed subtree would leave the caller's handles dangling.
struct Storage {
    QByteArray source; // the parsed text; pugixml keeps pointers into it
    pugi::xml_document doc;
    pugi::xml_node pool;
    std::weak_ptr<DocState> owner;

    Storage() {
        pool = doc.append_child(pugi::node_element);
        pool.set_name(kPoolName);
    }
};

struct DocState {
    std::shared_ptr<Storage> storage;
    ParseError error;
};

} // namespace detail

using detail::DocState;
using detail::kPoolName;
using detail::Storage;

namespace {

// Fragment mode keeps text at the top level, so that it can be refused below.
const unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi |
                               pugi::parse_comments | pugi::parse_fragment;

// A loaded document that nests elements deeper than this is refused. It also bounds the
// indentation the serialiser writes.
constexpr int kMaxDepth = 256;

// The deepest level of elements below `top` (its children are level 1), measured on the tree:
// for the texts whose nesting the loader could not count as they passed.
int elementDepth(pugi::xml_node top) {
    int depth = 0, deepest = 0;
    pugi::xml_node n = top.first_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            deepest = std::max(deepest, depth + 1);
            if (pugi::xml_node c = n.first_child()) {
                n = c;
                ++depth;
                continue;
            }
        }
        while (n && n != top && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
    return deepest;
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(const char *s) {
    for (; *s; ++s)
        if (!isXmlSpace(*s))
            return false;
    return true;
}

bool isTextLike(pugi::xml_node_type t) {
    return t == pugi::node_pcdata || t == pugi::node_cdata;
}

// Text nodes that are empty or only white space are neither written nor counted.
bool isWritten(pugi::xml_node n) {
    if (isTextLike(n.type()))
        return !isBlank(n.value());
    return n.type() != pugi::node_doctype && n.type() != pugi::node_null;
}

QString fromPugi(const char *s) {
    return QString::fromUtf8(s, qsizetype(std::strlen(s)));
}

// The ANSI code page for the serialiser (the code-page module's own reverse table) and for the
// loader (each byte's character as UTF-8, which is what the parser reads), made once per code page.
struct CodePageTables {
    const codepage::ReverseTable *reverse = nullptr;
    // Byte -> its character in UTF-8 (up to 3 bytes) and that length.
    std::array<std::array<char, 3>, 256> utf8{};
    std::array<quint8, 256> utf8Len{};

    // The byte of a character, or -1 when the code page lacks it.
    int byteOf(char32_t cp) const { return cp < 0x10000 ? reverse->byteOf(char16_t(cp)) : -1; }
};

void appendUtf8(std::string &out, char32_t cp);

const CodePageTables &tablesFor(int cp) {
    static std::mutex lock;
    static std::vector<std::pair<int, std::unique_ptr<CodePageTables>>> cache;
    std::lock_guard guard(lock);
    for (auto &entry : cache)
        if (entry.first == cp)
            return *entry.second;
    auto t = std::make_unique<CodePageTables>();
    t->reverse = &codepage::reverseTable(cp);
    for (int b = 0; b < 256; ++b) {
        const QChar c = codepage::charOf(static_cast<unsigned char>(b), cp);
        std::string u;
        appendUtf8(u, c.unicode());
        t->utf8Len[b] = quint8(u.size());
        std::memcpy(t->utf8[b].data(), u.data(), u.size());
    }
    cache.emplace_back(cp, std::move(t));
    return *cache.back().second;
}

void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s (pugixml stores valid UTF-8; a stray byte is taken as is).
char32_t decodeUtf8(const unsigned char *&s) {
    const unsigned char c = *s++;
    if (c < 0xC0)
        return c;
    auto cont = [&s](char32_t acc) -> char32_t {
        if ((*s & 0xC0) != 0x80)
            return acc;
        return (acc << 6) | char32_t(*s++ & 0x3F);
    };
    if (c < 0xE0)
        return cont(c & 0x1F);
    if (c < 0xF0)
        return cont(cont(c & 0x0F));
    return cont(cont(cont(c & 0x07)));
}

// A character the code page cannot hold, as a character reference.
template <class W> void writeReference(W &w, char32_t cp) {
    char tmp[16];
    const int n = std::snprintf(tmp, sizeof tmp, "&#%u;", unsigned(cp));
    w.ascii(tmp, size_t(n));
}

// Output in ANSI bytes, handed to a sink in pieces when one is given. Bytes go into the buffer
// through a pointer: a serialisation makes millions of small writes.
class AnsiWriter {
public:
    AnsiWriter(const CodePageTables &t, const ByteSink *sink) : m_t(t), m_sink(sink) {
        if (m_sink)
            grow(kChunk);
    }
    void ascii(const char *s, size_t n) {
        if (n == 0 || (qsizetype(n) > m_end - m_at && !makeRoom(s, qsizetype(n))))
            return;
        std::memcpy(m_at, s, n);
        m_at += n;
    }
    void ascii(const char *s) { ascii(s, std::strlen(s)); }
    void ascii(char c) {
        if (m_at == m_end && !makeRoom(&c, 1))
            return;
        *m_at++ = c;
    }
    void codePoint(char32_t cp) {
        const int b = m_t.byteOf(cp);
        if (b >= 0)
            ascii(char(b));
        else
            writeReference(*this, cp);
    }
    void finish() {
        if (m_sink)
            flush();
    }
    QByteArray take() {
        m_buf.truncate(m_at - m_buf.constData());
        m_at = m_end = nullptr;
        return std::move(m_buf);
    }

private:
    static constexpr qsizetype kChunk = 1 << 16;
    void flush() {
        const char *begin = m_buf.constData();
        if (m_at != begin)
            (*m_sink)(begin, m_at - begin);
        m_at = m_buf.data();
    }
    void grow(qsizetype room) {
        const qsizetype used = m_at ? m_at - m_buf.constData() : 0;
        m_buf.resize(std::max(used + room, 2 * m_buf.size()));
        m_at = m_buf.data() + used;
        m_end = m_buf.data() + m_buf.size();
    }
    // Makes room for n more bytes; false when they went to the sink directly (more than a
    // piece).
    bool makeRoom(const char *s, qsizetype n) {
        if (!m_sink) {
            grow(n);
            return true;
        }
        flush();
        if (n <= m_end - m_at)
            return true;
        (*m_sink)(s, n);
        return false;
    }
    const CodePageTables &m_t;
    const ByteSink *m_sink;
    QByteArray m_buf; // its size is the room; [data, m_at) is written
    char *m_at = nullptr;
    char *m_end = nullptr;
};

class Utf16Writer {
public:
    explicit Utf16Writer(const CodePageTables &t) : m_t(t) {}
    void ascii(const char *s, size_t n) {
        const size_t at = m_buf.size();
        m_buf.resize(at + n);
        for (size_t i = 0; i < n; ++i)
            m_buf[at + i] = char16_t(static_cast<unsigned char>(s[i]));
    }
    void ascii(const char *s) { ascii(s, std::strlen(s)); }
    void ascii(char c) { m_buf.push_back(char16_t(static_cast<unsigned char>(c))); }
    void codePoint(char32_t cp) {
        if (m_t.byteOf(cp) >= 0)
            m_buf.push_back(char16_t(cp));
        else
            writeReference(*this, cp);
    }
    QString take() const {
        return QString(reinterpret_cast<const QChar *>(m_buf.data()), qsizetype(m_buf.size()));
    }

private:
    const CodePageTables &m_t;
    std::u16string m_buf;
};

// Escaped text: & < > (and " in attributes), every line end as CR LF (in attributes TAB, CR and
// LF as references), other characters through the code page or as references.
struct PlainBytes {
    // Bytes copied as they are: printable ASCII other than the escaped ones.
    std::array<bool, 256> text{}, attribute{};
    constexpr PlainBytes() {
        for (int b = 0x20; b < 0x80; ++b)
            text[size_t(b)] = attribute[size_t(b)] = b != '&' && b != '<' && b != '>';
        attribute['"'] = false;
    }
};
constexpr PlainBytes kPlain;

template <class W> void writeEscaped(W &w, const char *s, bool attribute) {
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const std::array<bool, 256> &plain = attribute ? kPlain.attribute : kPlain.text;
    while (*p) {
        const unsigned char *run = p;
        while (plain[*p])
            ++p;
        if (p != run)
            w.ascii(reinterpret_cast<const char *>(run), size_t(p - run));
        if (!*p)
            break;
        switch (*p) {
        case '&':
            w.ascii("&amp;");
            ++p;
            break;
        case '<':
            w.ascii("&lt;");
            ++p;
            break;
        case '>':
            w.ascii("&gt;");
            ++p;
            break;
        case '"':
            w.ascii("&quot;");
            ++p;
            break;
        case '\t':
        case '\r':
        case '\n':
            // A reader turns these into blanks in an attribute value (and folds line ends in
            // text), so an attribute keeps them only as references.
            if (attribute) {
                w.ascii(*p == '\t' ? "&#9;" : *p == '\r' ? "&#13;" : "&#10;");
                ++p;
            } else if (*p == '\r') {
                w.ascii("\r\n");
                ++p;
                if (*p == '\n')
                    ++p;
            } else if (*p == '\n') {
                w.ascii("\r\n");
                ++p;
            } else {
                w.ascii('\t');
                ++p;
            }
            break;
        default:
            if (*p < 0x80) {
                w.ascii(char(*p));
                ++p;
            } else {
                w.codePoint(decodeUtf8(p));
            }
        }
    }
}

// Names, comments, instruction data and CDATA: no escaping, characters through the code page.
template <class W> void writeRaw(W &w, const char *s) {
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    while (*p) {
        const unsigned char *run = p;
        while (*p && *p < 0x80)
            ++p;
        if (p != run)
            w.ascii(reinterpret_cast<const char *>(run), size_t(p - run));
        if (*p)
            w.codePoint(decodeUtf8(p));
    }
}

template <class W> void writeIndent(W &w, int depth) {
    for (int i = 0; i < depth; ++i)
        w.ascii('\t');
}

template <class W> void writeAttributes(W &w, pugi::xml_node n) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        w.ascii(' ');
        writeRaw(w, a.name());
        w.ascii("=\"");
        writeEscaped(w, a.value(), true);
        w.ascii('"');
    }
}

// A text's value with its final line break (CR LF or LF) taken off; nullopt when it has none.
std::optional<std::string> withoutFinalLineBreak(const char *value) {
    const size_t n = std::strlen(value);
    if (n == 0 || value[n - 1] != '\n')
        return std::nullopt;
    return std::string(value, n >= 2 && value[n - 2] == '\r' ? n - 2 : n - 1);
}

// Output to two writers at once: everything to the first, and to the second what one node of
// the tree writes, indented as that node's own xml() would be (the digest of a document and of
// one of its parts in one walk).
class TeeWriter {
public:
    TeeWriter(AnsiWriter &all, AnsiWriter &part, pugi::xml_node tap)
        : m_all(all), m_part(part), m_tap(tap) {}
    void ascii(const char *s, size_t n) {
        m_all.ascii(s, n);
        if (m_on)
            m_part.ascii(s, n);
    }
    void ascii(const char *s) { ascii(s, std::strlen(s)); }
    void ascii(char c) {
        m_all.ascii(c);
        if (m_on)
            m_part.ascii(c);
    }
    void codePoint(char32_t cp) {
        m_all.codePoint(cp);
        if (m_on)
            m_part.codePoint(cp);
    }
    void indent(int depth) {
        for (int i = 0; i < depth; ++i)
            m_all.ascii('\t');
        if (m_on)
            for (int i = m_offset; i < depth; ++i)
                m_part.ascii('\t');
    }
    // The walk opens and closes a node; only a node in block context writes as its own xml().
    void opening(pugi::xml_node n, int depth, bool insideInline) {
        if (n == m_tap && !insideInline) {
            m_on = true;
            m_seen = true;
            m_offset = depth;
        }
    }
    void closed(pugi::xml_node n) {
        if (n == m_tap)
            m_on = false;
    }
    bool seen() const { return m_seen; }

private:
    AnsiWriter &m_all;
    AnsiWriter &m_part;
    pugi::xml_node m_tap;
    bool m_on = false;
    bool m_seen = false;
    int m_offset = 0;
};

void writeIndent(TeeWriter &w, int depth) {
    w.indent(depth);
}

// Writes one node and its subtree without recursion, as if it stood `startDepth` levels down.
template <class W>
void writeTree(W &w, pugi::xml_node top, TextLineEnd lineEnd = TextLineEnd::Kept,
               int startDepth = 0) {
    struct Frame {
        pugi::xml_node element;
        pugi::xml_node next; // next child to look at
        int depth;
        bool block; // children each on their own indented line
    };
    std::vector<Frame> stack;

    constexpr bool tapped = requires(pugi::xml_node n) {
        w.opening(n, 0, false);
        w.closed(n);
    };
    // Writes a leaf or the start tag of an element (pushing a frame when it has content).
    auto open = [&](pugi::xml_node n, int depth, bool insideInline) {
        if constexpr (tapped)
            w.opening(n, depth, insideInline);
        switch (n.type()) {
        case pugi::node_pcdata:
            if (lineEnd == TextLineEnd::Dropped) {
                if (const auto cut = withoutFinalLineBreak(n.value())) {
                    writeEscaped(w, cut->c_str(), false);
                    return;
                }
            }
            writeEscaped(w, n.value(), false);
            return;
        case pugi::node_cdata:
            w.ascii("<![CDATA[");
            writeRaw(w, n.value());
            w.ascii("]]>");
            return;
        case pugi::node_comment:
            w.ascii("<!--");
            writeRaw(w, n.value());
            w.ascii("-->");
            return;
        case pugi::node_pi:
            w.ascii("<?");
            writeRaw(w, n.name());
            if (*n.value()) {
                w.ascii(' ');
                writeRaw(w, n.value());
            }
            w.ascii("?>");
            return;
        case pugi::node_declaration:
            w.ascii("<?xml");
            writeAttributes(w, n);
            w.ascii("?>");
            return;
        case pugi::node_element:
            break;
        default:
            return;
        }
        w.ascii('<');
        writeRaw(w, n.name());
        writeAttributes(w, n);
        bool any = false;
        bool text = false;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (!isWritten(c))
                continue;
            any = true;
            if (isTextLike(c.type())) {
                text = true;
                break;
            }
        }
        if (!any) {
            w.ascii("/>");
            return;
        }
        w.ascii('>');
        stack.push_back({n, n.first_child(), depth, !insideInline && !text});
    };

    // A node that pushed no frame is complete once open() returns.
    auto opened = [&](pugi::xml_node n) {
        if constexpr (tapped)
            if (stack.empty() || stack.back().element != n)
                w.closed(n);
    };
    open(top, startDepth, false);
    opened(top);
    while (!stack.empty()) {
        Frame &f = stack.back();
        while (f.next && !isWritten(f.next))
            f.next = f.next.next_sibling();
        if (!f.next) {
            if (f.block) {
                w.ascii("\r\n");
                writeIndent(w, f.depth);
            }
            w.ascii("</");
            writeRaw(w, f.element.name());
            w.ascii('>');
            const pugi::xml_node done = f.element;
            stack.pop_back();
            if constexpr (tapped)
                w.closed(done);
            continue;
        }
        const pugi::xml_node c = f.next;
        f.next = c.next_sibling();
        const int depth = f.depth + 1;
        const bool block = f.block;
        if (block) {
            w.ascii("\r\n");
            writeIndent(w, depth);
        }
        open(c, depth, !block); // may reallocate the stack: f is not used after this
        opened(c);
    }
}

template <class W>
void writeNode(W &w, pugi::xml_node n, pugi::xml_node pool,
               TextLineEnd lineEnd = TextLineEnd::Kept) {
    if (n.type() == pugi::node_document) {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c == pool || !isWritten(c))
                continue;
            writeTree(w, c, lineEnd);
            w.ascii("\r\n");
        }
        return;
    }
    if (isWritten(n))
        writeTree(w, n, lineEnd);
}

// Concatenated text of the descendants, in document order, without recursion.
std::string collectText(pugi::xml_node top, pugi::xml_node pool) {
    std::string out;
    pugi::xml_node n = top.first_child();
    while (n) {
        if (isTextLike(n.type()))
            out += n.value();
        if (n.type() == pugi::node_element && n.first_child() && n != pool) {
            n = n.first_child();
            continue;
        }
        while (n && n != top && !n.next_sibling())
            n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
    return out;
}

struct Step {
    enum Kind { Name, Any, Self, Parent } kind = Name;
    QString name;
    int index = 0; // 1-based; 0 = all
};

bool parsePath(QStringView path, bool &absolute, std::vector<Step> &steps) {
    path = path.trimmed();
    absolute = path.startsWith(u'/');
    if (absolute)
        path = path.mid(1);
    if (path.isEmpty())
        return true;
    for (QStringView part : path.split(u'/')) {
        part = part.trimmed();
        Step s;
        const qsizetype open = part.indexOf(u'[');
        if (open >= 0) {
            if (!part.endsWith(u']'))
                return false;
            bool ok = false;
            s.index = part.mid(open + 1, part.size() - open - 2).trimmed().toInt(&ok);
            if (!ok || s.index < 1)
                return false;
            part = part.left(open).trimmed();
        }
        if (part.isEmpty())
            return false;
        if (part == u"*")
            s.kind = Step::Any;
        else if (part == u".")
            s.kind = Step::Self;
        else if (part == u"..")
            s.kind = Step::Parent;
        else
            s.name = part.toString();
        steps.push_back(std::move(s));
    }
    return true;
}

} // namespace

// Builds handles from pugixml nodes and back; the hidden pool never shows as a node.
struct NodeAccess {
    static Node make(const std::shared_ptr<Storage> &storage, pugi::xml_node n) {
        Node out;
        if (!storage || !n || n == storage->pool)
            return out;
        out.m_storage = storage;
        out.m_node = n.internal_object();
        return out;
    }
    static pugi::xml_node raw(const Node &n) { return pugi::xml_node(n.m_node); }
    static const std::shared_ptr<Storage> &storage(const Node &n) { return n.m_storage; }
    static bool detached(const Node &n) {
        const pugi::xml_node r = raw(n);
        return r.parent() == n.m_storage->pool;
    }
};

namespace {

// Whether `ancestor` is `n` or one of its ancestors.
bool isAncestorOrSelf(pugi::xml_node ancestor, pugi::xml_node n) {
    for (; n; n = n.parent())
        if (n == ancestor)
            return true;
    return false;
}

pugi::xml_node_type pugiTypeOf(pugi::xml_node n) {
    return n ? n.type() : pugi::node_null;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Node

bool Node::isNull() const {
    return m_node == nullptr;
}

NodeType Node::type() const {
    switch (pugiTypeOf(NodeAccess::raw(*this))) {
    case pugi::node_document:
        return NodeType::Document;
    case pugi::node_element:
        return NodeType::Element;
    case pugi::node_pcdata:
        return NodeType::Text;
    case pugi::node_cdata:
        return NodeType::CData;
    case pugi::node_comment:
        return NodeType::Comment;
    case pugi::node_pi:
    case pugi::node_declaration:
        return NodeType::ProcessingInstruction;
    default:
        return NodeType::Null;
    }
}

QString Node::nodeName() const {
    const pugi::xml_node n = NodeAccess::raw(*this);
    switch (pugiTypeOf(n)) {
    case pugi::node_document:
        return QStringLiteral("#document");
    case pugi::node_pcdata:
        return QStringLiteral("#text");
    case pugi::node_cdata:
        return QStringLiteral("#cdata-section");
    case pugi::node_comment:
        return QStringLiteral("#comment");
    case pugi::node_element:
    case pugi::node_pi:
    case pugi::node_declaration:
        return fromPugi(n.name());
    default:
        return {};
    }
}

QString Node::nodeValue() const {
    const pugi::xml_node n = NodeAccess::raw(*this);
    switch (pugiTypeOf(n)) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        return fromPugi(n.value());
    case pugi::node_declaration: {
        QString out;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            if (!out.isEmpty())
                out += u' ';
            out += fromPugi(a.name()) + QStringLiteral("=\"") + fromPugi(a.value()) + u'"';
        }
        return out;
    }
    default:
        return {};
    }
}

void Node::setNodeValue(const QString &value) {
    pugi::xml_node n = NodeAccess::raw(*this);
    switch (pugiTypeOf(n)) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi: {
        const QByteArray u = value.toUtf8();
        n.set_value(u.constData(), size_t(u.size()));
        break;
    }
    default:
        break;
    }
}

QString Node::text() const {
    const pugi::xml_node n = NodeAccess::raw(*this);
    switch (pugiTypeOf(n)) {
    case pugi::node_element:
    case pugi::node_document: {
        const std::string s = collectText(n, m_storage->pool);
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    default:
        return nodeValue();
    }
}

void Node::setText(const QString &text) {
    pugi::xml_node n = NodeAccess::raw(*this);
    if (pugiTypeOf(n) != pugi::node_element) {
        setNodeValue(text);
        return;
    }
    const QByteArray u = text.toUtf8();
    pugi::xml_node first = n.first_child();
    // The common case, an element holding one text node, is changed in place.
    if (first && first.type() == pugi::node_pcdata && !first.next_sibling()) {
        first.set_value(u.constData(), size_t(u.size()));
        return;
    }
    // The old children go to the pool rather than being freed, so handles to them stay valid.
    while (pugi::xml_node c = n.first_child())
        m_storage->pool.append_move(c);
    n.append_child(pugi::node_pcdata).set_value(u.constData(), size_t(u.size()));
}

Node Node::parentNode() const {
    if (isNull() || NodeAccess::detached(*this))
        return {};
    return NodeAccess::make(m_storage, NodeAccess::raw(*this).parent());
}

Node Node::firstChild() const {
    pugi::xml_node first = NodeAccess::raw(*this).first_child();
    if (!isNull() && first == m_storage->pool)
        first = first.next_sibling();
    return NodeAccess::make(m_storage, first);
}

Node Node::lastChild() const {
    return NodeAccess::make(m_storage, NodeAccess::raw(*this).last_child());
}

Node Node::nextSibling() const {
    if (isNull() || NodeAccess::detached(*this))
        return {};
    return NodeAccess::make(m_storage, NodeAccess::raw(*this).next_sibling());
}

Node Node::previousSibling() const {
    if (isNull() || NodeAccess::detached(*this))
        return {};
    return NodeAccess::make(m_storage, NodeAccess::raw(*this).previous_sibling());
}

NodeList Node::childNodes() const {
    NodeList out;
    for (pugi::xml_node c = NodeAccess::raw(*this).first_child(); c; c = c.next_sibling())
        if (c != m_storage->pool)
            out.append(NodeAccess::make(m_storage, c));
    return out;
}

int Node::childCount() const {
    int count = 0;
    for (pugi::xml_node c = NodeAccess::raw(*this).first_child(); c; c = c.next_sibling())
        if (c != m_storage->pool)
            ++count;
    return count;
}

Node Node::child(QStringView name) const {
    if (isNull())
        return {};
    const QByteArray u = name.toUtf8();
    for (pugi::xml_node c = NodeAccess::raw(*this).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && c != m_storage->pool && u == c.name())
            return NodeAccess::make(m_storage, c);
    return {};
}

void Node::setChildText(QStringView name, const QString &text) {
    if (isNull())
        return;
    Node existing = child(name);
    if (!existing.isNull()) {
        existing.setText(text);
        return;
    }
    Document doc = ownerDocument();
    Node element = doc.createElement(name.toString());
    element.appendChild(doc.createTextNode(text));
    appendChild(element);
}

NodeList Node::children(QStringView name) const {
    NodeList out;
    if (isNull())
        return out;
    const bool any = name.isEmpty() || name == u"*";
    const QByteArray u = name.toUtf8();
    for (pugi::xml_node c = NodeAccess::raw(*this).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && c != m_storage->pool && (any || u == c.name()))
            out.append(NodeAccess::make(m_storage, c));
    return out;
}

NodeList Node::selectNodes(QStringView path) const {
    NodeList current;
    if (isNull())
        return current;
    bool absolute = false;
    std::vector<Step> steps;
    if (!parsePath(path, absolute, steps))
        return current;
    if (absolute)
        current.append(NodeAccess::make(m_storage, NodeAccess::raw(*this).root()));
    else
        current.append(*this);
    for (const Step &s : steps) {
        NodeList next;
        for (const Node &ctx : current) {
            NodeList found;
            switch (s.kind) {
            case Step::Self:
                found.append(ctx);
                break;
            case Step::Parent:
                if (Node p = ctx.parentNode())
                    found.append(p);
                break;
            case Step::Any:
                found = ctx.children();
                break;
            case Step::Name:
                found = ctx.children(s.name);
                break;
            }
            if (s.index > 0) {
                if (s.index <= found.size())
                    next.append(found.at(s.index - 1));
            } else {
                next.append(found);
            }
        }
        current = std::move(next);
        if (current.isEmpty())
            break;
    }
    return current;
}

Node Node::selectSingleNode(QStringView path) const {
    const NodeList all = selectNodes(path);
    return all.isEmpty() ? Node() : all.first();
}

Node Node::insertBefore(const Node &newChild, const Node &refChild) {
    pugi::xml_node parent = NodeAccess::raw(*this);
    pugi::xml_node child = NodeAccess::raw(newChild);
    if (!parent || !child || child.type() == pugi::node_document)
        return {};
    pugi::xml_node ref = NodeAccess::raw(refChild);
    if (ref && (refChild.m_storage != m_storage || ref.parent() != parent))
        return {};
    if (ref == pugi::xml_node(child))
        return newChild;
    pugi::xml_node placed;
    if (newChild.m_storage != m_storage) {
        // A node of another document comes in as a copy.
        placed = ref ? parent.insert_copy_before(child, ref) : parent.append_copy(child);
    } else {
        // Only a node with children can hold the new parent; the walk up is skipped for leaves.
        if (child == parent || (child.first_child() && isAncestorOrSelf(child, parent)))
            return {};
        placed = ref ? parent.insert_move_before(child, ref) : parent.append_move(child);
    }
    return NodeAccess::make(m_storage, placed);
}

Node Node::appendChild(const Node &newChild) {
    return insertBefore(newChild, Node());
}

Node Node::replaceChild(const Node &newChild, const Node &oldChild) {
    pugi::xml_node old = NodeAccess::raw(oldChild);
    if (isNull() || !old || oldChild.m_storage != m_storage ||
        old.parent() != NodeAccess::raw(*this))
        return {};
    if (newChild == oldChild)
        return oldChild;
    if (insertBefore(newChild, oldChild).isNull())
        return {};
    return removeChild(oldChild);
}

Node Node::removeChild(const Node &oldChild) {
    pugi::xml_node old = NodeAccess::raw(oldChild);
    if (isNull() || !old || oldChild.m_storage != m_storage ||
        old.parent() != NodeAccess::raw(*this))
        return {};
    m_storage->pool.append_move(old);
    return oldChild;
}

Node Node::cloneNode(bool deep) const {
    pugi::xml_node n = NodeAccess::raw(*this);
    if (!n || n.type() == pugi::node_document)
        return {};
    pugi::xml_node pool = m_storage->pool;
    if (deep)
        return NodeAccess::make(m_storage, pool.append_copy(n));
    pugi::xml_node copy = pool.append_child(n.type());
    copy.set_name(n.name());
    copy.set_value(n.value());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        copy.append_copy(a);
    return NodeAccess::make(m_storage, copy);
}

Document Node::ownerDocument() const {
    if (isNull())
        return Document(std::shared_ptr<DocState>());
    std::shared_ptr<DocState> state = m_storage->owner.lock();
    if (!state || state->storage != m_storage) {
        // The document was reloaded or dropped since: this tree is a document of its own now.
        state = std::make_shared<DocState>();
        state->storage = m_storage;
        m_storage->owner = state;
    }
    return Document(state);
}

QString Node::attribute(QStringView name) const {
    const QByteArray u = name.toUtf8();
    return fromPugi(NodeAccess::raw(*this).attribute(u.constData()).value());
}

bool Node::hasAttribute(QStringView name) const {
    const QByteArray u = name.toUtf8();
    return bool(NodeAccess::raw(*this).attribute(u.constData()));
}

void Node::setAttribute(QStringView name, const QString &value) {
    pugi::xml_node n = NodeAccess::raw(*this);
    if (pugiTypeOf(n) != pugi::node_element || name.isEmpty())
        return;
    const QByteArray key = name.toUtf8();
    const QByteArray v = value.toUtf8();
    pugi::xml_attribute a = n.attribute(key.constData());
    if (!a)
        a = n.append_attribute(key.constData());
    a.set_value(v.constData(), size_t(v.size()));
}

void Node::removeAttribute(QStringView name) {
    const QByteArray key = name.toUtf8();
    NodeAccess::raw(*this).remove_attribute(key.constData());
}

QString Node::xml() const {
    if (isNull())
        return {};
    Utf16Writer w(tablesFor(codepage::current()));
    writeNode(w, NodeAccess::raw(*this), m_storage->pool);
    return w.take();
}

QByteArray Node::xmlAnsi() const {
    if (isNull())
        return {};
    AnsiWriter w(tablesFor(codepage::current()), nullptr);
    writeNode(w, NodeAccess::raw(*this), m_storage->pool);
    return w.take();
}

QByteArray Node::xmlAnsiAt(int depth) const {
    if (isNull() || type() == NodeType::Document)
        return xmlAnsi();
    AnsiWriter w(tablesFor(codepage::current()), nullptr);
    if (isWritten(NodeAccess::raw(*this)))
        writeTree(w, NodeAccess::raw(*this), TextLineEnd::Kept, depth);
    return w.take();
}

void Node::writeAnsi(const ByteSink &sink, TextLineEnd lineEnd) const {
    if (isNull() || !sink)
        return;
    AnsiWriter w(tablesFor(codepage::current()), &sink);
    writeNode(w, NodeAccess::raw(*this), m_storage->pool, lineEnd);
    w.finish();
}

bool Node::writeAnsi(const ByteSink &sink, const Node &part, const ByteSink &partSink) const {
    if (isNull() || !sink || !partSink || part.isNull() || part.m_storage != m_storage)
        return false;
    const CodePageTables &tables = tablesFor(codepage::current());
    AnsiWriter all(tables, &sink);
    AnsiWriter inner(tables, &partSink);
    TeeWriter w(all, inner, NodeAccess::raw(part));
    writeNode(w, NodeAccess::raw(*this), m_storage->pool);
    all.finish();
    inner.finish();
    return w.seen();
}

bool operator==(const Node &a, const Node &b) {
    return a.m_node == b.m_node;
}

// ---------------------------------------------------------------------------------------------
// Document

Document::Document() : m_state(std::make_shared<DocState>()) {
    m_state->storage = std::make_shared<Storage>();
    m_state->storage->owner = m_state;
}

Document::Document(std::shared_ptr<DocState> state) : m_state(std::move(state)) {
    if (!m_state) {
        m_state = std::make_shared<DocState>();
        m_state->storage = std::make_shared<Storage>();
        m_state->storage->owner = m_state;
    }
}

namespace {

QString describe(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_no_document_element:
        return QStringLiteral("The document has no root element.");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("An end tag does not match its start tag, or an element is not "
                              "closed.");
    case pugi::status_out_of_memory:
        return QStringLiteral("Not enough memory.");
    default:
        return QStringLiteral("The text is not well-formed XML.");
    }
}

// Parses `utf8` (taken over) into a new storage; the document switches to it, or to an empty one
// when the text does not parse. `depth`: the nesting counted while the text was made.
bool loadInto(DocState &state, const std::shared_ptr<DocState> &self, QByteArray utf8,
              const detail::MarkupDepth &depth,
              const std::function<qsizetype(qsizetype)> &mapOffset) {
    auto storage = std::make_shared<Storage>();
    storage->source = std::move(utf8);
    ParseError error;
    pugi::xml_parse_result r;
    if (storage->source.isEmpty())
        r = storage->doc.load_string("", kParseOptions);
    else
        r = storage->doc.load_buffer_inplace(storage->source.data(), // detaches: parsed in place
                                             size_t(storage->source.size()), kParseOptions,
                                             pugi::encoding_utf8);
    if (!r) {
        error.ok = false;
        error.reason = describe(r.status);
        error.offset = r.offset >= 0 ? mapOffset(qsizetype(r.offset)) : 0;
    } else {
        // A document has exactly one root element and no text beside it; anything else is refused.
        int elements = 0;
        for (pugi::xml_node c = storage->doc.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element)
                ++elements;
            else if (isTextLike(c.type()) && !isBlank(c.value()))
                elements = 2;
        }
        if (elements != 1) {
            error.ok = false;
            error.reason = elements == 0 ? describe(pugi::status_no_document_element)
                                         : QStringLiteral("Only one top level element is allowed.");
        } else if ((depth.sure() ? depth.deepest() : elementDepth(storage->doc)) > kMaxDepth) {
            error.ok = false;
            error.reason = QStringLiteral("Elements are nested too deeply.");
        }
    }
    if (!error.ok) {
        storage = std::make_shared<Storage>();
    } else {
        // Loading replaced the document's children, the pool among them.
        storage->pool = storage->doc.prepend_child(pugi::node_element);
        storage->pool.set_name(kPoolName);
    }
    storage->owner = self;
    state.storage = std::move(storage);
    state.error = std::move(error);
    return state.error.ok;
}

// Input is converted in blocks of this many bytes; where each block's text starts is kept, to
// map a parse error back to the input.
constexpr qsizetype kAnsiBlock = 4096;

} // namespace

namespace detail {

struct AnsiState {
    const CodePageTables *tables = nullptr;
    QByteArray utf8; // its size is the room made; `used` bytes of it are text
    qsizetype used = 0;
    qsizetype ansiSize = 0;
    std::vector<qsizetype> blockStarts; // where the text of each input block starts in utf8
    MarkupDepth depth;

    // Appends the text of `n` bytes that lie within one block.
    void convert(const char *in, qsizetype n) {
        if (ansiSize % kAnsiBlock == 0)
            blockStarts.push_back(used);
        const CodePageTables &t = *tables;
        // Up to three bytes of text per byte (the code page's characters are all in the BMP);
        // when the room left may not do, the block's own size says.
        if (utf8.size() - used < 3 * n) {
            qsizetype need = 0;
            for (qsizetype i = 0; i < n; ++i)
                need += t.utf8Len[static_cast<unsigned char>(in[i])];
            if (utf8.size() - used < need)
                utf8.resize(std::max(used + need, utf8.size() + utf8.size() / 2));
        }
        char *out = utf8.data() + used;
        // Eight bytes at a time while they are all ASCII (most of a test: RTF, pictures as
        // hex), which stay as they are.
        qsizetype i = 0;
        while (i < n) {
            std::uint64_t word;
            if (i + 8 <= n) {
                std::memcpy(&word, in + i, sizeof word);
                if ((word & 0x8080808080808080ULL) == 0) {
                    std::memcpy(out, &word, sizeof word);
                    out += 8;
                    i += 8;
                    continue;
                }
            }
            const unsigned char b = static_cast<unsigned char>(in[i++]);
            if (b < 0x80) {
                *out++ = char(b);
            } else {
                const auto &seq = t.utf8[b];
                for (int k = 0; k < t.utf8Len[b]; ++k)
                    *out++ = seq[size_t(k)];
            }
        }
        used = out - utf8.constData();
        ansiSize += n;
    }

    void append(QByteArrayView piece) {
        const char *p = piece.data();
        qsizetype left = piece.size();
        // Block by block, so that the nesting is counted while the block is in the cache.
        while (left > 0) {
            const qsizetype n = std::min(left, kAnsiBlock - ansiSize % kAnsiBlock);
            depth.scan(p, n);
            convert(p, n);
            p += n;
            left -= n;
        }
    }

    // The block of input whose text holds byte `at` of the text.
    qsizetype blockOf(qsizetype at) const {
        const auto it = std::upper_bound(blockStarts.begin(), blockStarts.end(), at);
        return it == blockStarts.begin() ? 0 : qsizetype(it - blockStarts.begin()) - 1;
    }
    qsizetype blockTextSize(qsizetype block) const {
        const qsizetype next =
            block + 1 < qsizetype(blockStarts.size()) ? blockStarts[size_t(block + 1)] : used;
        return next - blockStarts[size_t(block)];
    }

    // The input offset of text byte `at`: exact when the input is at hand or the block was all
    // ASCII, else the block's start.
    qsizetype inputOffset(qsizetype at, QByteArrayView input) const {
        if (blockStarts.empty())
            return 0;
        const qsizetype block = blockOf(at);
        const qsizetype start = block * kAnsiBlock;
        const qsizetype length = std::min(kAnsiBlock, ansiSize - start);
        const qsizetype into = at - blockStarts[size_t(block)];
        if (blockTextSize(block) == length)
            return start + std::min(into, length);
        if (input.size() != ansiSize)
            return start;
        qsizetype n = 0;
        for (qsizetype i = start; i < start + length; ++i) {
            n += tables->utf8Len[static_cast<unsigned char>(input[i])];
            if (n > into)
                return i;
        }
        return start + length;
    }
};

} // namespace detail

using detail::AnsiState;

AnsiText::AnsiText(qsizetype expected) : m_state(std::make_unique<AnsiState>()) {
    m_state->tables = &tablesFor(codepage::current());
    if (expected > 0)
        m_state->utf8.resize(expected);
    m_state->blockStarts.reserve(size_t(expected / kAnsiBlock + 1));
}

AnsiText::~AnsiText() = default;
AnsiText::AnsiText(AnsiText &&other) noexcept = default;
AnsiText &AnsiText::operator=(AnsiText &&other) noexcept = default;

void AnsiText::append(QByteArrayView piece) {
    if (!m_state) // moved from: starts again
        *this = AnsiText();
    m_state->append(piece);
}

qsizetype AnsiText::size() const {
    return m_state ? m_state->ansiSize : 0;
}

bool Document::loadXml(QStringView text) {
    QByteArray utf8 = text.toUtf8();
    detail::MarkupDepth depth;
    depth.scan(utf8.constData(), utf8.size());
    auto mapOffset = [text](qsizetype byteOffset) {
        qsizetype bytes = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : (QChar::isHighSurrogate(c) ? 2 : 3);
            if (bytes > byteOffset)
                return i;
        }
        return text.size();
    };
    return loadInto(*m_state, m_state, std::move(utf8), depth, mapOffset);
}

namespace {

bool loadAnsiText(DocState &state, const std::shared_ptr<DocState> &self, AnsiState &text,
                  QByteArrayView input) {
    QByteArray utf8 = std::move(text.utf8);
    utf8.truncate(text.used);
    // Room made for text that did not come (a file shorter than announced, wider characters
    // than feared) is given back before the parser keeps the buffer for the document's life.
    if (utf8.capacity() - utf8.size() > utf8.size() / 8 + 16 * kAnsiBlock)
        utf8.squeeze();
    auto mapOffset = [&text, input](qsizetype at) { return text.inputOffset(at, input); };
    return loadInto(state, self, std::move(utf8), text.depth, mapOffset);
}

} // namespace

bool Document::loadAnsi(QByteArrayView bytes) {
    AnsiText text(bytes.size());
    text.append(bytes);
    return loadAnsiText(*m_state, m_state, *text.m_state, bytes);
}

bool Document::loadAnsi(AnsiText &&text) {
    AnsiText taken(std::move(text));
    if (!taken.m_state)
        taken = AnsiText();
    return loadAnsiText(*m_state, m_state, *taken.m_state, {});
}

const ParseError &Document::parseError() const {
    return m_state->error;
}

Node Document::node() const {
    return NodeAccess::make(m_state->storage, m_state->storage->doc);
}

Node Document::documentElement() const {
    const auto &s = m_state->storage;
    for (pugi::xml_node c = s->doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && c != s->pool)
            return NodeAccess::make(s, c);
    return {};
}

Node Document::createElement(const QString &name) {
    const auto &s = m_state->storage;
    pugi::xml_node n = s->pool.append_child(pugi::node_element);
    n.set_name(name.toUtf8().constData());
    return NodeAccess::make(s, n);
}

Node Document::createTextNode(const QString &text) {
    const auto &s = m_state->storage;
    pugi::xml_node n = s->pool.append_child(pugi::node_pcdata);
    const QByteArray u = text.toUtf8();
    n.set_value(u.constData(), size_t(u.size()));
    return NodeAccess::make(s, n);
}

Node Document::createComment(const QString &text) {
    const auto &s = m_state->storage;
    pugi::xml_node n = s->pool.append_child(pugi::node_comment);
    n.set_value(text.toUtf8().constData());
    return NodeAccess::make(s, n);
}

Node Document::createProcessingInstruction(const QString &target, const QString &data) {
    const auto &s = m_state->storage;
    pugi::xml_node n = s->pool.append_child(pugi::node_pi);
    n.set_name(target.toUtf8().constData());
    n.set_value(data.toUtf8().constData());
    return NodeAccess::make(s, n);
}

} // namespace qd::xml
