#pragma once
// The ANSI code page: the one place where text meets bytes (cipher, digest, RTF, file names).
// One byte per UTF-16 code unit, as the Windows programs did, so a text of n characters is n bytes.
#include <QByteArray>
#include <QString>

#include <array>

namespace qd::codepage {

// Code page in use; 1251 unless changed (settings, environment QUADRELL_CODEPAGE).
int current();
// Switches to a Windows single-byte code page (874, 1250-1258). Returns false and keeps the old
// one when the number is not supported.
bool setCurrent(int codePage);
bool isSupported(int codePage);

// Text to bytes: a character the code page cannot hold becomes `replacement`.
QByteArray fromUnicode(QStringView text, char replacement = '?');
QByteArray fromUnicode(QStringView text, int codePage, char replacement = '?');
// Bytes to text: every byte gives exactly one character (undefined bytes map to U+0080..U+00FF).
QString toUnicode(QByteArrayView bytes);
QString toUnicode(QByteArrayView bytes, int codePage);

// Whether a character has a byte in the code page.
bool canEncode(QChar c);
bool canEncode(QChar c, int codePage);
// The byte of one character, or -1 when the code page lacks it.
int byteOf(QChar c, int codePage);
// The character of one byte.
QChar charOf(unsigned char byte, int codePage);

// The reverse table of one code page, for encoders that look up many characters (the XML
// writer): made once per code page and kept while the program runs, so a reference stays valid.
class ReverseTable {
public:
    // The byte of one UTF-16 code unit, or -1 when the code page lacks it.
    int byteOf(char16_t unit) const {
        const unsigned char entry = (*m_entries)[unit];
        if (entry == 0)
            return -1;
        return unit < 0x80 ? entry - 1 : entry + 0x7F;
    }
    int codePage() const { return m_codePage; }

    // Entries hold byte + 1 (lower half) or byte - 0x7F (upper half), so 0 can mean "none".
    using Entries = std::array<unsigned char, 65536>;
    ReverseTable(int codePage, const Entries *entries) : m_codePage(codePage), m_entries(entries) {}

private:
    int m_codePage;
    const Entries *m_entries;
};
// The table of a supported code page (of 1251 for any other number).
const ReverseTable &reverseTable(int codePage);

} // namespace qd::codepage
