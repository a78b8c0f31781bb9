#include "platform/xml/scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qd::xml {

namespace {

// The loader refuses deeper nesting.
constexpr int kMaxDepth = 256;

// What each byte may be in a name: bit 1 its first character, bit 2 any other.
constexpr std::array<unsigned char, 256> kNameBytes = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        // Every byte above ASCII is a letter of the code page or passes as one.
        const bool start =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool inside = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        t[size_t(c)] = (start ? 1 : 0) | (inside ? 2 : 0);
    }
    return t;
}();

bool startsName(char c) {
    return kNameBytes[static_cast<unsigned char>(c)] & 1;
}
bool inName(char c) {
    return kNameBytes[static_cast<unsigned char>(c)] & 2;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

class Scanner {
public:
    Scanner(QByteArrayView text, ScanHandler &handler, const ScanReady &ready)
        : m_p(text.data()), m_n(text.size()), m_handler(handler), m_ready(ready) {
        if (!m_ready) {
            m_avail = m_n;
            m_nul = m_n > 0 && std::memchr(m_p, 0, size_t(m_n));
        }
    }

    ScanResult run() {
        if (m_n == 0)
            return ScanResult::Unsure;
        qsizetype i = 0;
        if (startsWith(0, "<?xml") && has(5) && isSpace(m_p[5])) {
            i = attributes(5, true, nullptr);
            if (i < 0)
                return ScanResult::Unsure;
        }
        bool rootSeen = false;
        m_stack.reserve(kMaxDepth);
        while (i < m_n) {
            const char *lt = findChar(i, '<');
            const qsizetype at = lt ? lt - m_p : m_n;
            if (m_stack.empty() && !blank(i, at))
                return ScanResult::Unsure; // text beside the root
            if (!lt)
                break;
            if (!has(at + 1) || m_nul)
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
            } else if (startsName(c)) {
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
        return rootSeen && m_stack.empty() && !m_nul ? ScanResult::Read : ScanResult::Unsure;
    }

private:
    struct Open {
        qsizetype name;
        qint32 length;
        bool reported; // its start went to the handler
        bool quieting; // the elements inside it do not
    };

    // Whether byte i exists, waiting for it while it is still being made.
    bool has(qsizetype i) { return i < m_avail || (i < m_n && grow(i + 1)); }
    bool grow(qsizetype need) {
        const qsizetype got = std::min(m_n, m_ready(need));
        if (got > m_avail && std::memchr(m_p + m_avail, 0, size_t(got - m_avail)))
            m_nul = true;
        m_avail = std::max(m_avail, got);
        return need <= m_avail;
    }

    // The next `c` from i, or null; most texts between tags are a few bytes long.
    const char *findChar(qsizetype i, char c) {
        for (;;) {
            const qsizetype near = std::min(m_avail, i + 16);
            for (; i < near; ++i)
                if (m_p[i] == c)
                    return m_p + i;
            if (i < m_avail) {
                if (const void *hit = std::memchr(m_p + i, c, size_t(m_avail - i)))
                    return static_cast<const char *>(hit);
                i = m_avail;
            }
            if (!has(i))
                return nullptr;
        }
    }

    bool startsWith(qsizetype at, const char *s) {
        const qsizetype len = qsizetype(std::strlen(s));
        return has(at + len - 1) && std::memcmp(m_p + at, s, size_t(len)) == 0;
    }
    static bool sameBytes(const char *a, const char *b, qsizetype n) {
        for (qsizetype k = 0; k < n; ++k)
            if (a[k] != b[k])
                return false;
        return true;
    }
    // [from, to) is there already.
    bool blank(qsizetype from, qsizetype to) const {
        for (qsizetype k = from; k < to; ++k)
            if (!isSpace(m_p[k]))
                return false;
        return true;
    }
    qsizetype skipSpace(qsizetype i) {
        while (has(i) && isSpace(m_p[i]))
            ++i;
        return i;
    }
    // The end of a name starting at i (i itself when none starts there).
    qsizetype name(qsizetype i) {
        if (!has(i) || !startsName(m_p[i]))
            return i;
        ++i;
        while (has(i) && inName(m_p[i]))
            ++i;
        return i;
    }
    // The offset after `needle` searched from i; -1 when it does not come.
    qsizetype after(qsizetype i, const char *needle) {
        const qsizetype len = qsizetype(std::strlen(needle));
        for (;;) {
            const char *hit = findChar(i, needle[0]);
            if (!hit)
                return -1;
            const qsizetype at = hit - m_p;
            if (startsWith(at, needle))
                return at + len;
            i = at + 1;
        }
    }

    // name = "value" at i (a name starts there); the offset after the closing quote or -1.
    qsizetype attribute(qsizetype i) {
        i = skipSpace(name(i));
        if (!has(i) || m_p[i] != '=')
            return -1;
        i = skipSpace(i + 1);
        if (!has(i) || (m_p[i] != '"' && m_p[i] != '\''))
            return -1;
        const char *close = findChar(i + 1, m_p[i]);
        if (!close)
            return -1;
        const qsizetype end = close - m_p;
        if (std::memchr(m_p + i + 1, '<', size_t(end - i - 1)))
            return -1;
        return end + 1;
    }

    // Attributes from i up to the tag's end: "?>" in the declaration, else ">" or "/>" (which
    // `empty` tells). The offset just after the tag, or -1.
    qsizetype attributes(qsizetype i, bool declaration, bool *empty) {
        for (;;) {
            const bool spaced = has(i) && isSpace(m_p[i]);
            i = skipSpace(i);
            if (!has(i))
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
            if (!spaced || !startsName(m_p[i]))
                return -1;
            i = attribute(i);
            if (i < 0)
                return -1;
        }
    }

    qsizetype startTag(qsizetype at) {
        const qsizetype nameEnd = name(at + 1);
        bool empty = false;
        qsizetype end;
        if (has(nameEnd) && m_p[nameEnd] == '>')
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
        m_stack.push_back({at + 1, qint32(nameEnd - at - 1), reported, !wanted});
        return end;
    }

    qsizetype endTag(qsizetype at) {
        const Open &open = m_stack.back();
        const qsizetype nameEnd = at + 2 + open.length;
        if (!has(nameEnd) || !sameBytes(m_p + at + 2, m_p + open.name, open.length) ||
            inName(m_p[nameEnd]))
            return -1;
        const qsizetype close = m_p[nameEnd] == '>' ? nameEnd : skipSpace(nameEnd);
        if (!has(close) || m_p[close] != '>')
            return -1;
        const bool reported = open.reported;
        if (open.quieting)
            --m_quiet;
        m_stack.pop_back();
        if (reported)
            m_handler.endElement(at, close + 1);
        return close + 1;
    }

    // Comments and CDATA sections; a document type is not read.
    qsizetype markup(qsizetype at) {
        if (startsWith(at, "<!--"))
            return after(at + 4, "-->");
        if (startsWith(at, "<![CDATA[")) {
            if (m_stack.empty())
                return -1;
            return after(at + 9, "]]>");
        }
        return -1;
    }

    qsizetype instruction(qsizetype at) {
        const qsizetype nameEnd = name(at + 2);
        if (nameEnd == at + 2 || !has(nameEnd))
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
    qsizetype m_avail = 0; // bytes that can be read now
    bool m_nul = false;    // a NUL among them
    ScanHandler &m_handler;
    const ScanReady &m_ready;
    std::vector<Open> m_stack;
    int m_quiet = 0; // open elements that are quieting
};

} // namespace

ScanResult scanAnsi(QByteArrayView text, ScanHandler &handler, const ScanReady &ready) {
    return Scanner(text, handler, ready).run();
}

} // namespace qd::xml
