#pragma once
// The ANSI code page: the one place where text meets bytes (cipher, digest, RTF, file names).
// One byte per UTF-16 code unit, as the Windows programs did, so a text of n characters is n bytes.
#include <QByteArray>
#include <QString>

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

} // namespace qd::codepage
