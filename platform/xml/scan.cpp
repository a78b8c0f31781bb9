#include "platform/xml/scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qd::xml {

namespace {

// The loader refuses deeper nesting.
constexpr int kMaxDepth = 256;

struct CharClasses {
    std::array<bool, 256> nameStart{};
    std::array<bool, 256> name{};
    CharClasses() {
        for (int c = 0; c < 256; ++c) {
            // Every byte above ASCII is a letter of the code page or passes as one.
            const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                               c == ':' || c >= 0x80;
            nameStart[size_t(c)] = start;
            name[size_t(c)] = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        }
    }
};

const CharClasses &classes() {
    static const CharClasses t;
    return t;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class Scanner {
public:
    Scanner(QByteArrayView text, ScanHandler &handler)
        : m_p(text.data()), m_n(text.size()), m_handler(handler), m_cls(classes()) {}

    ScanResult run() {
        if (m_n == 0 || std::memchr(m_p, 0, size_t(m_n)))
            return ScanResult::Unsure;
        qsizetype i = 0;
        if (startsWith(0, "<?xml") && m_n > 5 && isSpace(m_p[5])) {
            i = declaration(5);
            if (i < 0)
                return ScanResult::Unsure;
        }
        bool rootSeen = false;
        m_stack.reserve(kMaxDepth);
        while (i < m_n) {
            const char *lt = findLess(i);
            const qsizetype at = lt ? lt - m_p : m_n;
            if (m_stack.empty() && !blank(i, at))
                return ScanResult::Unsure; // text beside the root
            if (!lt)
                break;
            if (at + 1 >= m_n)
                return ScanResult::Unsure;
            const char c = m_p[at + 1];
            if (c == '/') {
                if (m_stack.empty())
                    return ScanResult::Unsure;
                i = endTag(at);
            } else if (c == '!') {
                i = markup(at);
            } else if (c == '?') {
                i = instruction(at);
            } else if (m_cls.nameStart[byte(c)]) {
                if (m_stack.empty() && rootSeen)
                    return ScanResult::Unsure; // a second root
                rootSeen = true;
                i = startTag(at);
            } else {
                return ScanResult::Unsure;
            }
            if (i < 0)
                return ScanResult::Unsure;
        }
        return rootSeen && m_stack.empty() ? ScanResult::Read : ScanResult::Unsure;
    }

private:
    struct Open {
        qsizetype name;
        qsizetype length;
        bool reported; // its start went to the handler
        bool quieting; // the elements inside it do not
    };

    static unsigned char byte(char c) { return static_cast<unsigned char>(c); }

    // The next '<' from i; most texts between tags are a few bytes long.
    const char *findLess(qsizetype i) const {
        const qsizetype near = std::min(m_n, i + 16);
        for (; i < near; ++i)
            if (m_p[i] == '<')
                return m_p + i;
        return i < m_n ? static_cast<const char *>(std::memchr(m_p + i, '<', size_t(m_n - i)))
                       : nullptr;
    }

    bool startsWith(qsizetype at, const char *s) const {
        const size_t len = std::strlen(s);
        return at + qsizetype(len) <= m_n && std::memcmp(m_p + at, s, len) == 0;
    }
    static bool sameBytes(const char *a, const char *b, qsizetype n) {
        for (qsizetype k = 0; k < n; ++k)
            if (a[k] != b[k])
                return false;
        return true;
    }
    bool blank(qsizetype from, qsizetype to) const {
        for (qsizetype k = from; k < to; ++k)
            if (!isSpace(m_p[k]))
                return false;
        return true;
    }
    qsizetype skipSpace(qsizetype i) const {
        while (i < m_n && isSpace(m_p[i]))
            ++i;
        return i;
    }
    // The end of a name starting at i (i itself when none starts there).
    qsizetype name(qsizetype i) const {
        if (i >= m_n || !m_cls.nameStart[byte(m_p[i])])
            return i;
        ++i;
        while (i < m_n && m_cls.name[byte(m_p[i])])
            ++i;
        return i;
    }
    // The offset after `needle` searched from i; -1 when it does not come.
    qsizetype after(qsizetype i, const char *needle) const {
        const size_t len = std::strlen(needle);
        while (i < m_n) {
            const char *hit =
                static_cast<const char *>(std::memchr(m_p + i, needle[0], size_t(m_n - i)));
            if (!hit)
                return -1;
            const qsizetype at = hit - m_p;
            if (startsWith(at, needle))
                return at + qsizetype(len);
            i = at + 1;
        }
        return -1;
    }

    // name = "value" at i (a name starts there); the offset after the closing quote or -1.
    qsizetype attribute(qsizetype i) const {
        i = skipSpace(name(i));
        if (i >= m_n || m_p[i] != '=')
            return -1;
        i = skipSpace(i + 1);
        if (i >= m_n || (m_p[i] != '"' && m_p[i] != '\''))
            return -1;
        const char quote = m_p[i];
        const char *close =
            static_cast<const char *>(std::memchr(m_p + i + 1, quote, size_t(m_n - i - 1)));
        if (!close)
            return -1;
        const qsizetype end = close - m_p;
        if (std::memchr(m_p + i + 1, '<', size_t(end - i - 1)))
            return -1;
        return end + 1;
    }

    // Attributes from i up to `terminator` (">" or "?>" or "/>"); returns the offset just after
    // the terminator and whether it was "/>" in `empty`.
    qsizetype attributes(qsizetype i, bool declaration, bool *empty) const {
        for (;;) {
            const bool spaced = i < m_n && isSpace(m_p[i]);
            i = skipSpace(i);
            if (i >= m_n)
                return -1;
            if (declaration) {
                if (startsWith(i, "?>"))
                    return i + 2;
            } else if (m_p[i] == '>') {
                *empty = false;
                return i + 1;
            } else if (startsWith(i, "/>")) {
                *empty = true;
                return i + 2;
            }
            if (!spaced || !m_cls.nameStart[byte(m_p[i])])
                return -1;
            i = attribute(i);
            if (i < 0)
                return -1;
        }
    }

    qsizetype declaration(qsizetype i) const {
        bool empty = false;
        return attributes(i, true, &empty);
    }

    qsizetype startTag(qsizetype at) {
        const qsizetype nameEnd = name(at + 1);
        bool empty = false;
        qsizetype end;
        if (nameEnd < m_n && m_p[nameEnd] == '>')
            end = nameEnd + 1;
        else
            end = attributes(nameEnd, false, &empty);
        if (end < 0 || qsizetype(m_stack.size()) >= kMaxDepth)
            return -1;
        const bool reported = m_quiet == 0;
        const bool wanted =
            reported &&
            m_handler.startElement(QByteArrayView(m_p + at + 1, nameEnd - at - 1), at, end);
        if (empty) {
            if (reported)
                m_handler.endElement(end, end);
            return end;
        }
        if (!wanted)
            ++m_quiet;
        m_stack.push_back({at + 1, nameEnd - at - 1, reported, !wanted});
        return end;
    }

    qsizetype endTag(qsizetype at) {
        const Open open = m_stack.back();
        const qsizetype nameEnd = at + 2 + open.length;
        if (nameEnd >= m_n || !sameBytes(m_p + at + 2, m_p + open.name, open.length) ||
            m_cls.name[byte(m_p[nameEnd])])
            return -1;
        const qsizetype close = m_p[nameEnd] == '>' ? nameEnd : skipSpace(nameEnd);
        if (close >= m_n || m_p[close] != '>')
            return -1;
        m_stack.pop_back();
        if (open.quieting)
            --m_quiet;
        if (open.reported)
            m_handler.endElement(at, close + 1);
        return close + 1;
    }

    // Comments and CDATA sections; a document type is not read.
    qsizetype markup(qsizetype at) const {
        if (startsWith(at, "<!--"))
            return after(at + 4, "-->");
        if (startsWith(at, "<![CDATA[")) {
            if (m_stack.empty())
                return -1;
            return after(at + 9, "]]>");
        }
        return -1;
    }

    qsizetype instruction(qsizetype at) const {
        const qsizetype nameEnd = name(at + 2);
        if (nameEnd == at + 2 || nameEnd >= m_n)
            return -1;
        // Only the declaration may be called xml, and it comes first.
        if (nameEnd - at - 2 == 3 && (m_p[at + 2] | 0x20) == 'x' && (m_p[at + 3] | 0x20) == 'm' &&
            (m_p[at + 4] | 0x20) == 'l')
            return -1;
        if (!isSpace(m_p[nameEnd]) && !startsWith(nameEnd, "?>"))
            return -1;
        return after(nameEnd, "?>");
    }

    const char *m_p;
    qsizetype m_n;
    ScanHandler &m_handler;
    const CharClasses &m_cls;
    std::vector<Open> m_stack;
    int m_quiet = 0; // open elements that are quieting
};

} // namespace

ScanResult scanAnsi(QByteArrayView text, ScanHandler &handler) {
    return Scanner(text, handler).run();
}

} // namespace qd::xml
