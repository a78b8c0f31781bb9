#pragma once
// Rich text: RTF <-> QTextDocument, and the text operations the programs need on a rich text
// (plain text, find, replace by text or by RTF, formats of a range, background marks).
//
// Positions are QTextDocument positions: a paragraph break and a picture count one character
// each. Ranges are [from, to); to = -1 means the end of the text.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>
#include <span>

class QImage;
class QTextCursor;
class QTextDocument;

namespace qd::rtf {

// ---------------------------------------------------------------------------------------------
// Reading

// Whether the bytes begin (after optional white space) with "{\rtf".
bool isRtf(QByteArrayView bytes);
bool isRtf(QStringView text);

// Replaces the whole content of doc by the RTF. Input that is not RTF is read as plain text
// (CR LF, CR or LF break paragraphs); an empty input gives an empty document. Never fails: damaged
// input gives as much of the document as can be read.
// The byte form decodes plain text with the current ANSI code page; the string form takes
// characters as they are (an RTF held in a QString is the code page's bytes as characters).
void read(QTextDocument &doc, QByteArrayView rtf);
void read(QTextDocument &doc, const QString &rtf);

// An RTF held in a QString (the code page's bytes as characters) as the bytes read() takes:
// characters the code page lacks become \uN escapes.
QByteArray toRtfBytes(const QString &rtf);

// Reads an RTF given in pieces as if they were one text, without joining them (a page made of
// many copies of one template). A piece should end between two tokens.
void read(QTextDocument &doc, std::span<const QByteArrayView> pieces);

// Decoded pictures of one document take at most this many bytes (default 512 MB); the pictures
// beyond it show as placeholders of their size and keep their bytes for writing.
void setPictureMemoryLimit(qint64 bytes);
qint64 pictureMemoryLimit();
// A document built of fragments keeps one budget: pictures read into fragment from now on are
// counted against target's budget (target must outlive those reads). Inserting an RTF into a
// document does this for its own fragment.
void chargePicturesTo(QTextDocument &fragment, QTextDocument &target);

// Inserts the RTF at the cursor, replacing its selection, the way a rich-text box takes an RTF
// selection: the fragment keeps its own formats, and its last paragraph mark is dropped. Plain
// text (not RTF) is inserted with the character format of the selection's first character.
// On return the cursor stands after the inserted text, without a selection.
void insert(QTextCursor &cursor, QByteArrayView rtf);
void insert(QTextCursor &cursor, const QString &rtf);
// The same for a fragment already read into a document of its own (its pictures come along).
void insert(QTextCursor &cursor, const QTextDocument &fragment);
// Pastes an RTF (or a plain text) as insert() does, with one difference: the RTF's last
// paragraph keeps the paragraph format the RTF gives it (alignment, indents, spacing) when it
// lands in a paragraph of its own, that is with none of the target's text before or after it
// in that paragraph (a paste into an empty box or over the whole text among them). Where the
// target's text shares the paragraph, that paragraph keeps its format.
void paste(QTextCursor &cursor, QByteArrayView rtf);

// ---------------------------------------------------------------------------------------------
// Writing: a complete RTF document in the current ANSI code page
// ({\rtf1\ansi\ansicpg1251\deff0\deflang1049{\fonttbl...}{\colortbl...} ...}). Characters the
// code page lacks become \uN?. The result is pure ASCII, so the string forms hold the same text.

QByteArray write(const QTextDocument &doc);
// A document for other programs: with a page header ({\header ...}) holding the text of
// `pageHeader`, and every character outside ASCII also as \uN (before its code-page byte), for
// readers that do not follow the code page.
QByteArray write(const QTextDocument &doc, const QTextDocument &pageHeader);
QByteArray write(const QTextDocument &doc, int from, int to);
QByteArray write(const QTextCursor &selection); // the cursor's selection (empty: no text)
QString writeString(const QTextDocument &doc);
QString writeString(const QTextDocument &doc, int from, int to);
QString writeString(const QTextCursor &selection);

// A plain text as a complete RTF document in the given font and size (points).
QString plainTextToRtf(const QString &text, const QString &fontName, double pointSize);

// ---------------------------------------------------------------------------------------------
// Plain text

// The text with CR LF between paragraphs, CR LF for a line break and U+FFFC for a picture.
QString plainText(const QTextDocument &doc);
QString plainText(const QTextDocument &doc, int from, int to);
// The text one character per position: '\r' for a paragraph break, '\v' for a line break,
// U+FFFC for a picture. Its indexes are document positions.
QString storyText(const QTextDocument &doc);
// Plain text of an RTF (or of a plain text) without a document at hand.
QString plainTextOf(const QString &rtf);

// ---------------------------------------------------------------------------------------------
// Find and replace

enum class FindOption { None = 0, MatchCase = 1 };

// The position of the first occurrence of what at or after from (and ending at or before to),
// across formatting runs; -1 when there is none or what is empty. In what, CR LF, CR or LF stands
// for a paragraph or line break (one position). Without MatchCase letters compare without regard
// to case.
int find(const QTextDocument &doc, const QString &what, int from = 0, int to = -1,
         FindOption options = FindOption::None);

// Replaces [from, to) by a plain text (CR LF, CR or LF break paragraphs) in the character format
// of the range's first character (of the character before an empty range). Returns the position
// after the inserted text.
int replaceText(QTextDocument &doc, int from, int to, const QString &text);
// Replaces [from, to) by an RTF fragment (see insert()); its fonts and colours come with it.
// Returns the position after the inserted text.
int replaceRtf(QTextDocument &doc, int from, int to, const QString &rtf);

// ---------------------------------------------------------------------------------------------
// Formats. Alignment codes are those of the rich-text control: 0 left, 1 right, 2 centre
// (3 justified, read from RTF and kept).

enum class Alignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

// The format of a range. In a result, an empty optional means "mixed": the range holds more than
// one value. colour: an invalid QColor is the automatic colour. For an empty range the format is
// the one text typed there would get (the character before it; the paragraph's alignment).
// As an argument of applyFormat, an empty optional means "leave as it is".
struct RangeFormat {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<QString> fontName;
    std::optional<double> fontSize; // points
    std::optional<QColor> color;
    std::optional<Alignment> alignment;
};

RangeFormat rangeFormat(const QTextDocument &doc, int from, int to);
RangeFormat rangeFormat(const QTextCursor &selection);

// Applies the set members to [from, to) (alignment to every paragraph the range touches);
// to the whole text with from = 0, to = -1.
void applyFormat(QTextDocument &doc, int from, int to, const RangeFormat &format);
// Applies to the cursor's selection; without a selection, to the cursor's insertion format (and
// the alignment to the cursor's paragraph).
void applyFormat(QTextCursor &cursor, const RangeFormat &format);

// Background (highlight) colour of [from, to); clearBackground restores the automatic background.
void setBackground(QTextDocument &doc, int from, int to, const QColor &color);
void clearBackground(QTextDocument &doc, int from, int to);

// ---------------------------------------------------------------------------------------------
// Colour values as the programs store them (a Long): &H00BBGGRR; system colours &H800000nn
// (a negative Long) mapped to a fixed Windows-like palette; -1 for "none". Other high bytes
// (the automatic colour of the text object model among them) read as none.

QColor colorFromOle(qint64 value);
// An invalid colour gives -1; alpha is dropped.
qint32 colorToOle(const QColor &color);
// The palette entry of system colour index nn (0..30); invalid for an unknown index.
QColor systemColor(int index);

// ---------------------------------------------------------------------------------------------
// Pictures

// Inserts an image at the cursor as a picture (kept as PNG bytes, written as \pngblip).
void insertPicture(QTextCursor &cursor, const QImage &image);

} // namespace qd::rtf
