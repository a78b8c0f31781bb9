#pragma once
// Pieces shared by the reader, the writer and the operations.
#include "platform/units/twips.h"
#include "rtf.h"

#include <QByteArray>
#include <QTextCharFormat>

class QTextDocument;

namespace qd::rtf::detail {

// Characters a text run never holds: controls other than TAB, and those that would change the
// document's structure (paragraph separator, table frame marks, a picture's placeholder).
inline bool isNonTextChar(char32_t c) {
    return (c < 0x20 && c != '\t') || c == 0xFDD0 || c == 0xFDD1 || c == 0xFDEF ||
           c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter;
}

// The code page of a font's character set (\fcharset), and back; `fallback` for a character set
// that names no single-byte code page.
int codePageOfCharset(int charset, int fallback);
int charsetOfCodePage(int codePage);

Qt::Alignment alignmentToQt(Alignment a);
Alignment alignmentFromQt(Qt::Alignment a);
QTextCharFormat::UnderlineStyle underlineStyleOf(int kind);

// An RTF held in a QString as bytes: characters the code page lacks become \uN escapes.
QByteArray rtfStringToBytes(const QString &rtf);

// The format a text gets when it is typed in place of a character of this format (a picture's
// format without the picture).
QTextCharFormat textFormatOf(QTextCharFormat format);
// Effective font name and size of a format, the document's default filling what it leaves open.
QString fontNameOf(const QTextCharFormat &format, const QTextDocument &doc);
double fontSizeOf(const QTextCharFormat &format, const QTextDocument &doc);

} // namespace qd::rtf::detail
