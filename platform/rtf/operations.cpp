// Text operations on documents: plain text, find, replace, formats of ranges, background marks.
#include "rtf.h"

#include "keywords.h"
#include "picture.h"
#include "rtf_internal.h"

#include "platform/codepage/codepage.h"

#include <QFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <functional>
#include <vector>

namespace qd::rtf::detail {

// Any value without a case of its own, Left included, becomes AlignLeft, so the result is never
// empty.
Qt::Alignment alignmentToQt(Alignment a) {
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Justify:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// The inverse of alignmentToQt. The mask drops the vertical bits first, so AlignRight combined
// with AlignVCenter still reads as Right. No horizontal bit at all reads as Left.
Alignment alignmentFromQt(Qt::Alignment a) {
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        return Alignment::Center;
    if (h & Qt::AlignJustify)
        return Alignment::Justify;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return Alignment::Right;
    return Alignment::Left;
}

// Maps an underline kind to the nearest style Qt can draw. Several kinds share a style (3 and 14
// both give DashUnderline), so the kind cannot be recovered from the style. Kind 0 is no
// underline; a kind without a case, such as 1, draws as a single line.
QTextCharFormat::UnderlineStyle underlineStyleOf(int kind) {
    switch (kind) {
    case 0:
        return QTextCharFormat::NoUnderline;
    case 2: // dotted
        return QTextCharFormat::DotLine;
    case 3:  // dash
    case 8:  // long dash
    case 11: // thick dash
    case 14: // thick long dash
        return QTextCharFormat::DashUnderline;
    case 4:
    case 12:
        return QTextCharFormat::DashDotLine;
    case 5:
    case 13:
        return QTextCharFormat::DashDotDotLine;
    case 7:
    case 15:
    case 17:
        return QTextCharFormat::WaveUnderline;
    default:
        return QTextCharFormat::SingleUnderline;
    }
}

namespace {
// Character sets of the single-byte code pages, as fonts in RTF name them.
constexpr struct {
    // The table is searched in both directions. No code page and no charset appears twice, so 1251
    // gives 204 and 204 gives 1251 back. Keep both columns free of duplicates when adding a row,
    // because the first match wins.
    int codePage;
    int charset;
} kCharsets[] = {{1252, 0},   {1253, 161}, {1254, 162}, {1258, 163}, {1255, 177},
                 {1256, 178}, {1257, 186}, {1251, 204}, {874, 222},  {1250, 238}};
} // namespace

// Charset 2 has no row in the table and is answered before the search. A charset that is not found
// gives the caller's fallback, so the caller decides what unknown fonts are read as.
int codePageOfCharset(int charset, int fallback) {
    if (charset == 2) // symbol fonts: their bytes are glyph numbers; Latin-1-like is the best guess
        return 1252;
    for (const auto &row : kCharsets)
        if (row.charset == charset)
            return row.codePage;
    return fallback;
}

// A code page without a row gives 0, which is also the charset of 1252. A result of 0 therefore
// does not prove that the page was 1252.
int charsetOfCodePage(int codePage) {
    for (const auto &row : kCharsets)
        if (row.codePage == codePage)
            return row.charset;
    return 0;
}

// Turns a picture's format into one that text can carry, keeping font, colour and the rest.
// Without this, text typed or inserted beside a picture would inherit the image object type and a
// second copy of the picture's stored bytes. A plain text format comes back unchanged.
QTextCharFormat textFormatOf(QTextCharFormat f) {
    if (f.isImageFormat() || f.objectType() != QTextFormat::NoObject) {
        f.setObjectType(QTextFormat::NoObject);
        f.clearProperty(QTextFormat::ImageName);
        f.clearProperty(QTextFormat::ImageWidth);
        f.clearProperty(QTextFormat::ImageHeight);
        f.clearProperty(QTextFormat::ImageQuality);
        f.clearProperty(PropPicData);
        f.clearProperty(PropPicHeader);
        f.clearProperty(PropPicKind);
    }
    return f;
}

// Tries the family list first, then the single-family property, then the document's default font,
// so a run that names no font still reports the one it is drawn with.
QString fontNameOf(const QTextCharFormat &f, const QTextDocument &doc) {
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    const QString family = f.stringProperty(QTextFormat::FontFamily);
    if (!family.isEmpty())
        return family;
    return doc.defaultFont().family();
}

// Falls back from the run's own size to the default font's size. QFont reports -1 points when its
// size was set in pixels, and then 12 is the answer.
double fontSizeOf(const QTextCharFormat &f, const QTextDocument &doc) {
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    const QFont font = doc.defaultFont();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return 12.0;
}

void insertDocument(QTextCursor &cursor, const QTextDocument &fragment, bool lastKeepsFormat);

namespace {

// characterCount includes the final paragraph mark, which cannot be removed. The result is thus
// the last valid cursor position: 0 for an empty document, 3 for one that holds "abc".
int endOf(const QTextDocument &doc) {
    return doc.characterCount() - 1;
}

// Makes any pair of positions usable by a cursor, with a negative end meaning the end of the
// document. With 10 characters of text, (4, -1) becomes (4, 10), (-5, 99) becomes (0, 10), and (7,
// 3) becomes the empty range (7, 7).
void clampRange(const QTextDocument &doc, int &from, int &to) {
    const int last = endOf(doc);
    if (to < 0 || to > last)
        to = last;
    from = qBound(0, from, last);
    if (to < from)
        to = from;
}

// A cursor selecting [from, to).
QTextCursor rangeCursor(QTextDocument &doc, int from, int to) {
    QTextCursor c(&doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c;
}

// The format of the character at pos (the paragraph mark takes the last character's format).
QTextCharFormat charFormatAt(const QTextDocument &doc, int pos) {
    const QTextBlock block = doc.findBlock(pos);
    // An empty paragraph has no fragments, so the loop never runs and the format of its mark is
    // the answer.
    QTextCharFormat last = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.contains(pos))
            return frag.charFormat();
        last = frag.charFormat();
    }
    return last;
}

// The format text typed at pos would get.
QTextCharFormat insertionFormat(const QTextDocument &doc, int pos) {
    // The cursor's constructor wants a non-const document. This cursor only moves and reads, so
    // the document stays as it was.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(pos);
    return textFormatOf(c.charFormat());
}

// Calls f(start, end, format) for every formatting run inside [from, to).
void forEachRun(const QTextDocument &doc, int from, int to,
                const std::function<void(int, int, const QTextCharFormat &)> &f) {
    for (QTextBlock block = doc.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Clips the run to the range: with runs [0, 5) and [5, 9) and the range [3, 7), f gets
            // (3, 5) and then (5, 7). Paragraph marks belong to no fragment, so a range holding
            // nothing but marks makes no call at all.
            const int s = qMax(from, frag.position());
            const int e = qMin(to, frag.position() + frag.length());
            if (s < e)
                f(s, e, frag.charFormat());
        }
    }
}

// Writes text at the cursor, turning its line ends into paragraphs. CR LF is reduced to LF before
// the split so that it counts as one break: "a\r\nb\rc" gives three lines. A new paragraph takes
// over the block format of the one the cursor is in.
void insertPlain(QTextCursor &cursor, const QString &text, const QTextCharFormat &format) {
    const QStringList lines = QString(text)
                                  .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(cursor.blockFormat(), format);
        QString line = lines.at(i);
        // Characters that isNonTextChar rejects are dropped after the split, so the CR and LF that
        // mark the line ends have done their work by then.
        line.removeIf([](QChar c) { return isNonTextChar(c.unicode()); });
        if (!line.isEmpty())
            cursor.insertText(line, format);
    }
}

// Gives replacement text the look of what it replaces: the first selected character's format, or
// without a selection the format typing would use. Picture properties are stripped in both cases.
QTextCharFormat selectionFirstFormat(const QTextCursor &cursor) {
    const QTextDocument &doc = *cursor.document();
    if (cursor.hasSelection())
        return textFormatOf(charFormatAt(doc, cursor.selectionStart()));
    return insertionFormat(doc, cursor.position());
}

void insertPlainReplacing(QTextCursor &cursor, const QString &text) {
    // The format must be read before the removal, since the characters it comes from are gone
    // afterwards. The edit block makes removal and insertion a single undo step.
    const QTextCharFormat format = selectionFirstFormat(cursor);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertPlain(cursor, text, format);
    cursor.endEditBlock();
}

// Rewrites the character format of every run in the range through the callback. The whole format
// is set back instead of merged, because a merge cannot remove a property, which clearing a
// background or a colour needs. All changes form one undo step.
void modifyRuns(QTextDocument &doc, int from, int to,
                const std::function<void(QTextCharFormat &)> &change) {
    struct Run {
        int s, e;
        QTextCharFormat f;
    };
    // The runs are collected before any is changed: setting a format splits and joins fragments,
    // which would upset an iteration in progress. The stored positions stay valid because no text
    // is added or removed.
    std::vector<Run> runs;
    forEachRun(doc, from, to, [&](int s, int e, const QTextCharFormat &f) {
        runs.push_back({s, e, f});
    });
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (Run &r : runs) {
        change(r.f);
        c.setPosition(r.s);
        c.setPosition(r.e, QTextCursor::KeepAnchor);
        c.setCharFormat(r.f);
    }
    // An empty paragraph has no run; its mark's format gives its height and is what text typed
    // there gets, so a range over the mark changes it too (the final mark with the end).
    const int last = endOf(doc);
    for (QTextBlock b = doc.findBlock(from); from < to && b.isValid() && b.position() <= to;
         b = b.next()) {
        // Take "abc", an empty paragraph at position 4, then "def". The range [0, 4) stops before
        // the empty paragraph's mark and leaves it alone, while [0, 5) covers the mark and changes
        // it. At the document's end, to can go no further than the final mark's position, hence
        // the exception for last.
        if (b.length() != 1 || b.position() < from || (b.position() == to && to != last))
            continue;
        QTextCharFormat f = b.charFormat();
        change(f);
        c.setPosition(b.position());
        c.setBlockCharFormat(f);
    }
    c.endEditBlock();
}

// An unset field leaves that property of the run as it is, so a run keeps whatever the caller did
// not mention.
void applyChar(QTextCharFormat &f, const RangeFormat &r) {
    if (r.bold)
        f.setFontWeight(*r.bold ? QFont::Bold : QFont::Normal);
    if (r.italic)
        f.setFontItalic(*r.italic);
    if (r.underline) {
        f.setFontUnderline(*r.underline);
        // The stored kind described the previous underline. Left in place, it would contradict the
        // plain on or off set here.
        f.clearProperty(PropUnderlineKind);
    }
    if (r.fontName) {
        // The single-family property is removed so that the old font name does not linger beside
        // the new family list.
        f.clearProperty(QTextFormat::FontFamily);
        f.setFontFamilies(QStringList{*r.fontName});
    }
    if (r.fontSize && *r.fontSize > 0)
        f.setFontPointSize(*r.fontSize);
    // A colour that is set but invalid means "no colour of its own", which is different from an
    // unset field that keeps the present colour.
    if (r.color) {
        if (r.color->isValid())
            f.setForeground(*r.color);
        else
            f.clearForeground();
    }
}

// Tests whether the fields are set, not their values: a request for bold = false is a change too.
// Alignment is left out because it belongs to paragraphs and takes another path.
bool hasCharChange(const RangeFormat &r) {
    return r.bold || r.italic || r.underline || r.fontName || r.fontSize || r.color;
}

void applyAlignment(QTextDocument &doc, int from, int to, Alignment a) {
    QTextCursor c = rangeCursor(doc, from, to);
    // The format holds nothing but the alignment, so merging it leaves indents and spacing of the
    // paragraphs alone. With from equal to to, the paragraph around that position is changed.
    QTextBlockFormat f;
    f.setAlignment(alignmentToQt(a));
    c.mergeBlockFormat(f);
}

// Folds one more value into a result that stays set only while all values agree. For true, true,
// false the result is true, still true, then unset; mixed then blocks later values from setting it
// again. The first flag is cleared here, so it can't be shared between properties without a copy.
template <typename T> void merge(std::optional<T> &into, bool &first, bool &mixed, const T &value) {
    if (mixed)
        return;
    if (first) {
        into = value;
        first = false;
    } else if (!(*into == value)) {
        into.reset();
        mixed = true;
    }
}

// An invalid colour stands for text without its own colour, so rangeFormat can tell it from text
// that is explicitly black.
QColor foregroundOf(const QTextCharFormat &f) {
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        return f.foreground().color();
    return QColor();
}

} // namespace
} // namespace qd::rtf::detail

namespace qd::rtf {

using namespace detail;

// ---------------------------------------------------------------------------------------------
// Plain text

QString storyText(const QTextDocument &doc) {
    // Each document position maps to one character here, which lets find use string indexes as
    // document positions. Replacements in this function must therefore stay one for one.
    QString raw = doc.toRawText();
    // The final paragraph mark is not part of the text, so anything from it onward is cut off.
    const int count = endOf(doc);
    if (raw.size() > count)
        raw.truncate(count);
    for (QChar &c : raw) {
        if (c == QChar::ParagraphSeparator)
            c = QLatin1Char('\r');
        else if (c == QChar::LineSeparator)
            c = QLatin1Char('\v');
    }
    return raw;
}

// The range is in document positions, but the result can be longer: a paragraph mark or line break
// takes one position and comes out as two characters, so "a", a mark and "b" give "a\r\nb".
// Indexes into the result are not document positions.
QString plainText(const QTextDocument &doc, int from, int to) {
    clampRange(doc, from, to);
    const QString story = storyText(doc);
    QString out;
    out.reserve(to - from + 16);
    for (int i = from; i < to && i < story.size(); ++i) {
        const QChar c = story.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\v'))
            out.append(QLatin1String("\r\n"));
        else if (c.unicode() != 0xFDD0 && c.unicode() != 0xFDD1) // table frame marks
            out.append(c);
    }
    return out;
}

QString plainText(const QTextDocument &doc) {
    // The -1 is turned into the end of the document by clampRange.
    return plainText(doc, 0, -1);
}

// Reads into a temporary document, so the cost is that of a full read, pictures included.
QString plainTextOf(const QString &rtf) {
    QTextDocument doc;
    read(doc, rtf);
    return plainText(doc);
}

// ---------------------------------------------------------------------------------------------
// Find and replace

int find(const QTextDocument &doc, const QString &what, int from, int to, FindOption options) {
    if (what.isEmpty())
        return -1;
    // Clamped copies are used for the search, so a negative to searches up to the end of the
    // document.
    int f = from, t = to;
    clampRange(doc, f, t);
    QString needle = what;
    // CR LF is replaced first. Handled after the single LF, a pair would turn into two CRs and
    // look for two paragraph ends instead of one.
    needle.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    needle.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    needle.replace(QLatin1Char('\v'), QLatin1Char('\r'));
    // A line break reads as CR LF in the plain text, so a line end in what finds it too.
    QString story = storyText(doc);
    story.replace(QLatin1Char('\v'), QLatin1Char('\r'));
    const Qt::CaseSensitivity cs =
        options == FindOption::MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype at = story.indexOf(needle, f, cs);
    // indexOf gives the earliest match, and later ones would end later still. If this one runs
    // past the end of the range, no other can fit, and the search is over.
    if (at < 0 || at + needle.size() > t)
        return -1;
    return int(at);
}

// Returns the position just after the new text, where a search for the next match can go on.
// Replacing with an empty string deletes the range and returns its start.
int replaceText(QTextDocument &doc, int from, int to, const QString &text) {
    clampRange(doc, from, to);
    QTextCursor c = rangeCursor(doc, from, to);
    insertPlainReplacing(c, text);
    return c.position();
}

// Like replaceText, but with formatted content. A string that isRtf does not accept goes in as
// plain text, because insert makes that choice.
int replaceRtf(QTextDocument &doc, int from, int to, const QString &rtf) {
    clampRange(doc, from, to);
    QTextCursor c = rangeCursor(doc, from, to);
    insert(c, rtf);
    return c.position();
}

namespace {
// Reads the RTF as a fragment in the target's default font and inserts it at the cursor.
// Its pictures take their memory from the target's budget: a page of many fragments must not
// hold a budget's worth of pictures per fragment.
template <typename Rtf>
void insertFragment(QTextCursor &cursor, const Rtf &rtf, bool lastKeepsFormat = false) {
    QTextDocument fragment;
    // Font and budget are set before the read: text that names no font or size falls back to the
    // default font, and the pictures are counted while they are decoded. The fragment is gone when
    // this function returns, so insertDocument has to copy over whatever the target keeps.
    fragment.setDefaultFont(cursor.document()->defaultFont());
    chargePictures(fragment, *cursor.document());
    read(fragment, rtf);
    insertDocument(cursor, fragment, lastKeepsFormat);
}
} // namespace

// A cursor without a document is ignored. RTF brings its own formats, while plain text takes the
// format of what it replaces.
void insert(QTextCursor &cursor, const QString &rtf) {
    if (!cursor.document())
        return;
    if (isRtf(rtf))
        insertFragment(cursor, rtf);
    else
        insertPlainReplacing(cursor, rtf);
}

void insert(QTextCursor &cursor, const QTextDocument &fragment) {
    // A document can't be inserted into itself: the blocks being read would change under the
    // insertion.
    if (cursor.document() && cursor.document() != &fragment)
        insertDocument(cursor, fragment, false);
}

void insert(QTextCursor &cursor, QByteArrayView rtf) {
    if (!cursor.document())
        return;
    // The check runs on the raw bytes, and only input that is not RTF is converted to Unicode as a
    // whole.
    if (isRtf(rtf))
        insertFragment(cursor, rtf);
    else
        insertPlainReplacing(cursor, codepage::toUnicode(rtf));
}

// Differs from insert in one point: the last paragraph may bring its own format along when it ends
// up in a paragraph to itself. insertDocument decides when that holds.
void paste(QTextCursor &cursor, QByteArrayView rtf) {
    if (!cursor.document())
        return;
    if (isRtf(rtf))
        insertFragment(cursor, rtf, true);
    else
        insertPlainReplacing(cursor, codepage::toUnicode(rtf));
}

// ---------------------------------------------------------------------------------------------
// Formats

RangeFormat rangeFormat(const QTextDocument &doc, int from, int to) {
    clampRange(doc, from, to);
    RangeFormat r;
    // merge clears the first flag as soon as it takes a value, so each of the six properties gets
    // a fresh copy in one. The shared flag is cleared after the last of them; passing it directly
    // would make the second property compare against an unset value.
    auto add = [&](const QTextCharFormat &f, bool &first, bool(&mixed)[6]) {
        bool one = first;
        // Weights from DemiBold upward count as bold, so a font set to a heavier weight reads as
        // bold as well.
        merge(r.bold, one, mixed[0], f.fontWeight() >= QFont::DemiBold);
        one = first;
        merge(r.italic, one, mixed[1], f.fontItalic());
        one = first;
        merge(r.underline, one, mixed[2], f.underlineStyle() != QTextCharFormat::NoUnderline);
        one = first;
        merge(r.fontName, one, mixed[3], fontNameOf(f, doc));
        one = first;
        merge(r.fontSize, one, mixed[4], fontSizeOf(f, doc));
        one = first;
        merge(r.color, one, mixed[5], foregroundOf(f));
        first = false;
    };
    bool first = true;
    bool mixed[6] = {};
    // An empty range is a caret, and reports what text typed there would look like.
    if (from == to) {
        add(insertionFormat(doc, from), first, mixed);
    } else {
        forEachRun(doc, from, to,
                   [&](int, int, const QTextCharFormat &f) { add(textFormatOf(f), first, mixed); });
        if (first) // only paragraph marks: the format of the first one
            add(textFormatOf(charFormatAt(doc, from)), first, mixed);
    }
    bool firstBlock = true, mixedAlign = false;
    // A range that ends just after a paragraph mark does not reach into the next paragraph. For
    // "ab", a mark and "cd", the range [0, 3) looks up position 2 and so reports the first
    // paragraph's alignment alone.
    const QTextBlock last = doc.findBlock(from == to ? to : to - 1);
    for (QTextBlock b = doc.findBlock(from); b.isValid(); b = b.next()) {
        merge(r.alignment, firstBlock, mixedAlign, alignmentFromQt(b.blockFormat().alignment()));
        if (b == last)
            break;
    }
    return r;
}

RangeFormat rangeFormat(const QTextCursor &selection) {
    // Without a document there is nothing to report, and all fields stay unset, just as they do
    // for mixed values.
    if (!selection.document())
        return {};
    return rangeFormat(*selection.document(), selection.selectionStart(), selection.selectionEnd());
}

// Character properties go run by run, so that differing runs keep their other properties;
// alignment goes to whole paragraphs, even if the range covers just part of one.
void applyFormat(QTextDocument &doc, int from, int to, const RangeFormat &format) {
    clampRange(doc, from, to);
    if (hasCharChange(format))
        modifyRuns(doc, from, to, [&](QTextCharFormat &f) { applyChar(f, format); });
    if (format.alignment)
        applyAlignment(doc, from, to, *format.alignment);
}

void applyFormat(QTextCursor &cursor, const RangeFormat &format) {
    QTextDocument *doc = cursor.document();
    if (!doc)
        return;
    if (cursor.hasSelection()) {
        applyFormat(*doc, cursor.selectionStart(), cursor.selectionEnd(), format);
        return;
    }
    // Without a selection no text changes. The format is set on the caller's cursor and applies to
    // what is inserted through it next, so the caller must go on using that same cursor.
    if (hasCharChange(format)) {
        QTextCharFormat f = textFormatOf(cursor.charFormat());
        applyChar(f, format);
        cursor.setCharFormat(f);
    }
    if (format.alignment)
        applyAlignment(*doc, cursor.position(), cursor.position(), *format.alignment);
}

void setBackground(QTextDocument &doc, int from, int to, const QColor &color) {
    // An invalid colour means "no background" and takes the clearing path, so no brush with an
    // invalid colour is stored.
    if (!color.isValid()) {
        clearBackground(doc, from, to);
        return;
    }
    clampRange(doc, from, to);
    modifyRuns(doc, from, to, [&](QTextCharFormat &f) { f.setBackground(color); });
}

void clearBackground(QTextDocument &doc, int from, int to) {
    clampRange(doc, from, to);
    // The property is removed and not painted white, so the page's own background shows through
    // again.
    modifyRuns(doc, from, to, [](QTextCharFormat &f) { f.clearBackground(); });
}

QString plainTextToRtf(const QString &text, const QString &fontName, double pointSize) {
    QTextDocument doc;
    QFont font(fontName);
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    doc.setDefaultFont(font);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{fontName});
    if (pointSize > 0)
        f.setFontPointSize(pointSize);
    QTextCursor c(&doc);
    // Set before any text goes in, so that an empty text or an empty first line still carries the
    // font. The later paragraphs get the same format from insertPlain.
    c.setBlockCharFormat(f);
    insertPlain(c, text, f);
    return writeString(doc);
}

// ---------------------------------------------------------------------------------------------
// Colours

QColor systemColor(int index) {
    static const QRgb palette[31] = {
        0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};
    if (index < 0 || index > 30 || index == 25) // 25 names no colour
        return QColor();
    return QColor(QRgb(0xFF000000u | palette[index]));
}

// A high byte of 0 means a plain colour with red in the lowest byte, so 0x0000FF is pure red. A
// high byte of 0x80 with nothing in the middle bytes is a system colour: 0x80000005 asks
// systemColor for index 5. Other patterns give an invalid colour.
QColor colorFromOle(qint64 value) {
    if (value == -1)
        return QColor();
    // Masking to 32 bits lets the same value arrive signed or unsigned: -2147483643 and 0x80000005
    // end up equal.
    const quint32 u = quint32(quint64(value) & 0xFFFFFFFFu);
    const quint32 high = u >> 24;
    if (high == 0)
        return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
    if (high == 0x80 && (u & 0x00FFFF00u) == 0)
        return systemColor(int(u & 0xFF));
    return QColor();
}

// Invalid becomes -1, which colorFromOle turns back into an invalid colour. Red 255, green 128,
// blue 0 gives 255 + 128 * 256 = 33023. A system colour does not return to its index; it is
// written as its plain RGB value.
qint32 colorToOle(const QColor &color) {
    if (!color.isValid())
        return -1;
    const QColor c = color.toRgb();
    return qint32(quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16);
}

} // namespace qd::rtf

namespace qd::rtf::detail {

// Inserts a read fragment the way a rich-text box takes an RTF selection: the last paragraph
// mark is dropped; each inserted paragraph mark carries its paragraph's format, and the text after
// the last one stays in the target's paragraph. With lastKeepsFormat, the last paragraph brings
// the format the RTF gave it into a paragraph it has to itself: the dropped mark would otherwise
// take it along (a centred last line would come in left-aligned).
void insertDocument(QTextCursor &cursor, const QTextDocument &fragment, bool lastKeepsFormat) {
    QTextDocument &target = *cursor.document();
    std::vector<QTextBlock> blocks;
    for (QTextBlock b = fragment.begin(); b.isValid(); b = b.next())
        blocks.push_back(b);
    // A final paragraph mark in the RTF leaves an empty block behind it. Dropping that block makes
    // "A", "B" and an empty one end with B, whose text then joins the target's paragraph. A sole
    // empty block is kept.
    if (blocks.size() > 1 && blocks.back().length() == 1)
        blocks.pop_back();
    // The reader's note that the RTF gave a paragraph's format stays in the fragment.
    auto ownFormat = [](const QTextBlock &block) {
        QTextBlockFormat f = block.blockFormat();
        f.clearProperty(PropParaGiven);
        return f;
    };
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Read after the removal and before the first insertion: the loop changes the format of the
    // paragraph the cursor is in, yet every split must start the next one with the target's own
    // format.
    const QTextBlockFormat targetBlock = cursor.blockFormat();
    const QTextCharFormat targetBlockChar = cursor.blockCharFormat();
    const bool textBefore = cursor.positionInBlock() > 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const QTextBlock &block = blocks[i];
        bool wrote = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                QTextImageFormat image = f.toImageFormat();
                // The picture's name refers to a resource of the fragment, so the image is
                // registered again in the target under a new name. Otherwise the target would
                // point at nothing once the fragment is gone.
                image.setName(addImageResource(target, resourceImage(fragment, image.name())));
                // Neighbouring pictures with the same format form one fragment, in which each
                // character is one picture.
                for (int k = 0; k < frag.length(); ++k)
                    cursor.insertImage(image);
            } else {
                cursor.insertText(frag.text(), f);
            }
            wrote = true;
        }
        if (i + 1 < blocks.size()) {
            // The format is set first and the split follows. Inserting centred "A" and then "B"
            // between x and y of a left-aligned paragraph gives "xA" centred and "By"
            // left-aligned.
            cursor.setBlockFormat(ownFormat(block));
            // With no run to carry it, an empty paragraph's font sits on its mark. If the target's
            // paragraph already holds text, the mark is left alone.
            if (!wrote && cursor.block().length() == 1)
                cursor.setBlockCharFormat(block.charFormat());
            cursor.insertBlock(targetBlock, targetBlockChar);
        } else if (lastKeepsFormat && block.blockFormat().boolProperty(PropParaGiven) &&
                   !(i == 0 && textBefore) && cursor.atBlockEnd()) {
            cursor.setBlockFormat(ownFormat(block));
            if (!wrote && cursor.block().length() == 1)
                cursor.setBlockCharFormat(block.charFormat());
        }
    }
    cursor.endEditBlock();
}

} // namespace qd::rtf::detail
