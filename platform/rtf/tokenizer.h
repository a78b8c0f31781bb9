#pragma once
// RTF tokenizer: separates groups, control words with their parameters, control symbols, hex
// bytes, binary data and text, and hands them to a listener. It keeps no state of the document.
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <string_view>

namespace qd::rtf::detail {

class Listener {
public:
    virtual ~Listener() = default;
    virtual void groupStart() = 0;
    virtual void groupEnd() = 0;
    // name: 1..32 lowercase letters; param valid only when hasParam.
    virtual void controlWord(std::string_view name, bool hasParam, int param) = 0;
    // A control symbol other than \' (e.g. '~', '-', '_', '*', '\\', '{', '}').
    virtual void controlSymbol(char symbol) = 0;
    // One or more bytes written as \'hh in a row.
    virtual void hexBytes(std::string_view bytes) = 0;
    // A run of text bytes; CR and LF are never part of it (RTF ignores them).
    virtual void text(std::string_view bytes) = 0;
    // The data of \binN (cut short at the end of the input).
    virtual void binary(std::string_view bytes) = 0;
    // Checked after every token; true stops the tokenizer.
    virtual bool finished() const = 0;
};

void tokenize(QByteArrayView input, Listener &listener);

// The value of a hexadecimal digit, -1 for any other byte (\'hh escapes, picture data).
inline constexpr std::array<signed char, 256> kHexDigits = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 10; ++i)
        t[std::size_t('0' + i)] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i) {
        t[std::size_t('a' + i)] = static_cast<signed char>(10 + i);
        t[std::size_t('A' + i)] = static_cast<signed char>(10 + i);
    }
    return t;
}();
inline int hexDigit(char c) {
    return kHexDigits[static_cast<unsigned char>(c)];
}

} // namespace qd::rtf::detail
