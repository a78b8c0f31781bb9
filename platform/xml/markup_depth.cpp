/*
 * Counts element nesting with a state machine that looks at the raw bytes once. scan cuts each
 * piece at a NUL and scanTo runs the states over the rest. All progress lives in the members, so a
 * tag, comment or quoted value may be split between calls, provided the pieces arrive in order.
 */
#include "markup_depth.h"

#include <algorithm>
#include <cstring>

namespace qd::xml::detail {

namespace {

// The first `c` in [p, end), or end.
const char *find(const char *p, const char *end, char c) {
    const void *at = std::memchr(p, c, size_t(end - p));
    return at ? static_cast<const char *>(at) : end;
}

} // namespace

void MarkupDepth::scan(const char *data, qsizetype size) {
    // Both states are final: later pieces change nothing.
    if (m_state == State::Unsure || m_state == State::Ended)
        return;
    // The parser takes a NUL byte for the end of the text: nothing after it counts.
    const void *nul = std::memchr(data, 0, size_t(size));
    scanTo(data, nul ? static_cast<const char *>(nul) : data + size);
    // A declaration met before the NUL keeps its Unsure state, so sure() still answers false.
    if (nul && m_state != State::Unsure)
        m_state = State::Ended;
}

void MarkupDepth::scanTo(const char *p, const char *const end) {
    while (p < end) {
        switch (m_state) {
        case State::Text:
            p = find(p, end, '<');
            if (p < end) {
                ++p;
                m_state = State::Open;
            }
            break;
        case State::Open:
            if (*p == '/') {
                ++p;
                --m_depth;
                m_state = State::EndTag;
            } else if (*p == '!') {
                ++p;
                m_state = State::Bang;
            } else if (*p == '?') {
                ++p;
                m_run = 0;
                m_state = State::Instruction;
            } else {
                // The name's first byte is the tag's own: left for the tag state.
                m_deepest = std::max(m_deepest, ++m_depth);
                m_slash = false;
                m_state = State::Tag;
            }
            break;
        case State::Bang:
            if (*p == '-') {
                m_state = State::BangDash;
            } else if (*p == '[') {
                m_run = 0;
                m_state = State::CData;
            } else {
                m_state = State::Unsure;
                return;
            }
            ++p;
            break;
        case State::BangDash:
            if (*p != '-') {
                m_state = State::Unsure;
                return;
            }
            ++p;
            // The dashes of the opener do not count towards the end, so "<!-->" leaves the comment
            // open.
            m_run = 0;
            m_state = State::Comment;
            break;
        case State::Tag:
            for (; p < end; ++p) {
                const char c = *p;
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_state = State::Quote;
                    ++p;
                    // This leaves only the for loop, without its ++p, hence the step over the
                    // quote just before. The outer loop then goes on in the new state.
                    break;
                }
                if (c == '>') {
                    // For <a/> the slash is the last byte before '>', so the level is given back
                    // at once; in <a b="x/"> the slash lies inside the quotes and is not seen
                    // here.
                    if (m_slash)
                        --m_depth;
                    m_state = State::Text;
                    ++p;
                    break;
                }
                m_slash = c == '/';
            }
            break;
        case State::Quote:
            p = find(p, end, m_quote);
            if (p < end) {
                ++p;
                m_slash = false;
                m_state = State::Tag;
            }
            break;
        case State::EndTag:
            p = find(p, end, '>');
            if (p < end) {
                ++p;
                m_state = State::Text;
            }
            break;
        case State::Comment:
        // After "<![" the letters "CDATA[" are read as content; they only reset the run.
        case State::CData: {
            // Ends at "-->" or "]]>": two or more of the dash or bracket, then '>'.
            const char mark = m_state == State::Comment ? '-' : ']';
            for (; p < end; ++p) {
                if (*p == mark) {
                    // Longer runs also end the section: "]]]>" counts to 3 and closes. The count
                    // outlives the call, so "--" may end one piece and '>' begin the next.
                    ++m_run;
                } else if (*p == '>' && m_run >= 2) {
                    m_state = State::Text;
                    ++p;
                    break;
                } else {
                    m_run = 0;
                }
            }
            break;
        }
        case State::Instruction:
            for (; p < end; ++p) {
                if (*p == '>' && m_run) {
                    m_state = State::Text;
                    ++p;
                    break;
                }
                // Only the byte directly before '>' matters here, so the run is just 0 or 1.
                m_run = *p == '?';
            }
            break;
        case State::Unsure:
        case State::Ended:
            return;
        }
    }
}

} // namespace qd::xml::detail
