/*
 * Splits RTF bytes into tokens in one forward pass and reports each to the listener in input
 * order. The first byte of a token picks its branch, and finished() is asked before each one, so
 * the listener can stop the reading early. The views it receives point into the input or into a
 * short-lived local buffer, so it has to copy what it wants to keep. Damaged escapes are skipped
 * or cut short rather than reported as errors.
 */
#include "tokenizer.h"

#include <climits>

namespace qd::rtf::detail {
namespace {

// Letters past this length are consumed but not stored, so a longer word arrives cut to 32
// letters.
constexpr int kMaxNameLength = 32;

inline bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void tokenize(QByteArrayView input, Listener &listener) {
    const char *p = input.data();
    const char *const end = p + input.size();
    while (p < end && !listener.finished()) {
        const char c = *p;
        if (c == '{') {
            ++p;
            listener.groupStart();
        } else if (c == '}') {
            ++p;
            listener.groupEnd();
        } else if (c == '\r' || c == '\n') {
            ++p;
        } else if (c == '\\') {
            ++p;
            if (p == end)
                break;
            if (isLetter(*p)) {
                char name[kMaxNameLength];
                int length = 0;
                while (p < end && isLetter(*p)) {
                    // Setting bit 0x20 turns A-Z into a-z and leaves lower case alone.
                    if (length < kMaxNameLength)
                        name[length++] = char(*p | 0x20);
                    ++p;
                }
                bool hasParam = false;
                bool negative = false;
                long long value = 0;
                // A minus counts only before a digit: "\b-x" is the word b without a parameter,
                // then the text "-x".
                if (p < end && *p == '-' && p + 1 < end && isDigit(p[1])) {
                    negative = true;
                    ++p;
                }
                while (p < end && isDigit(*p)) {
                    hasParam = true;
                    // Further digits are consumed but no longer added, so value cannot overflow;
                    // it is then cut to INT_MAX.
                    if (value <= INT_MAX)
                        value = value * 10 + (*p - '0');
                    ++p;
                }
                if (value > INT_MAX)
                    value = INT_MAX;
                if (negative)
                    value = -value;
                // One space belongs to the word; a second one is text, or data after \bin.
                if (p < end && *p == ' ')
                    ++p;
                const std::string_view word(name, std::size_t(length));
                if (word == "bin") {
                    // The count is limited to what is left: \bin10 before the last 4 bytes
                    // delivers 4. Braces and backslashes among them are plain data.
                    const long long wanted = hasParam && value > 0 ? value : 0;
                    const long long available = end - p;
                    const long long n = wanted < available ? wanted : available;
                    listener.binary(std::string_view(p, std::size_t(n)));
                    p += n;
                } else {
                    listener.controlWord(word, hasParam, int(value));
                }
            } else if (*p == '\'') {
                // A run of \'hh escapes goes out in one piece.
                char run[256];
                int n = 0;
                // Back to the backslash, so that each round of the loop sees a whole escape.
                --p;
                // A full buffer ends the run, and the main loop takes up the rest: 300 escapes go
                // out as 256 and 44.
                while (p + 1 < end && p[0] == '\\' && p[1] == '\'' && n < int(sizeof run)) {
                    const int hi = p + 2 < end ? hexDigit(p[2]) : -1;
                    const int lo = p + 3 < end ? hexDigit(p[3]) : -1;
                    if (hi < 0 || lo < 0)
                        break;
                    run[n++] = char(hi * 16 + lo);
                    p += 4;
                }
                if (n > 0) {
                    listener.hexBytes(std::string_view(run, std::size_t(n)));
                } else {
                    // A broken escape: drop the backslash, the quote and a lone digit.
                    p += 2;
                    if (p < end && hexDigit(*p) >= 0)
                        ++p;
                }
            } else if (*p == '\r' || *p == '\n') {
                // A backslash before a line end is a paragraph mark.
                ++p;
                // In a CR LF pair only the CR is taken here; the main loop drops the LF, so one
                // mark results.
                listener.controlWord("par", false, 0);
            } else {
                listener.controlSymbol(*p);
                ++p;
            }
        } else {
            // The first byte is none of the stop characters, so the run holds at least one byte
            // and the main loop advances.
            const char *start = p;
            while (p < end && *p != '\\' && *p != '{' && *p != '}' && *p != '\r' && *p != '\n')
                ++p;
            listener.text(std::string_view(start, std::size_t(p - start)));
        }
    }
}

} // namespace qd::rtf::detail
