// RTF writer: a document (or a range of it) to RTF in the ANSI code page.
#include "rtf.h"

#include "keywords.h"
#include "picture.h"
#include "rtf_internal.h"

#include "platform/codepage/codepage.h"

#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <QTextImageFormat>
#include <utility>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qd::rtf::detail {
namespace {

constexpr char hex[] = "0123456789abcdef";

// The character state last written, which emitChar compares with the next run. The -1 in font and
// fs matches no real index or size, so the first run after a reset writes \f and \fs. The other
// defaults are what a reader starts with, so they need no word.
struct WChar {
    int font = -1;
    // Half-points, the unit of \fs: 12 pt is 24.
    int fs = -1;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    // 0 is no underline; other values are kinds that underlineName turns into a control word.
    int underline = 0;
    // 0 is the automatic colour; colours of our own start at 1 (see colorIndex). The same holds
    // for bg.
    int fg = 0;
    int bg = 0;
    // 1 superscript, -1 subscript, 0 neither.
    int vertical = 0;
};

// Paragraph formatting in twips, compared as a whole so that equal neighbours share one \pard.
struct WPara {
    Alignment align = Alignment::Left;
    // The sign of sl carries a meaning: negative is an exact line height, positive a minimum, and
    // with slmult 1 it is a multiple in 240ths of a single line. 0 leaves the spacing to the
    // reader.
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0, slmult = 0;
    bool operator==(const WPara &) const = default;
};

// Pixels to twips, kept inside what RTF readers accept (and what an int holds).
int twips(double px) {
    // The clamp comes before the rounding, so a huge margin cannot overflow the int.
    return int(std::lround(std::clamp(qd::pixelsToTwipsExact(px), -31680.0, 31680.0)));
}

// A header of picture words we wrote or read ourselves: nothing but control words.
bool plausibleHeader(const QString &header) {
    if (header.isEmpty() || header.at(0) != QLatin1Char('\\'))
        return false;
    // A brace would change the group nesting of the whole output, and a space or any other
    // character could end up as picture data. "\pngblip\picw100" passes, "\pngblip}" does not.
    for (const QChar c : header) {
        const char16_t u = c.unicode();
        if (!(u == '\\' || u == '-' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z')))
            return false;
    }
    return true;
}

// Writes the body first and the head last, because the font and colour tables fill up while the
// body is being written. One object serves one run: nothing resets the tables or the output
// afterwards.
class Writer {
public:
    // Registering the default font first gives it index 0, the one that \deff0 in assemble names.
    Writer(const QTextDocument &doc) : m_doc(&doc), m_cp(codepage::current()) {
        fontIndex(doc.defaultFont().family());
    }
    QByteArray run(int from, int to) {
        emitBody(from, to);
        return assemble();
    }
    // The page header's text first, in a group of its own that shares the document's tables.
    QByteArray runWithPageHeader(const QTextDocument &header) {
        m_unicodeText = true;
        // Fonts, sizes and pictures are looked up through m_doc, so it has to point to the header
        // document while that one is being written.
        const QTextDocument *main = m_doc;
        m_doc = &header;
        emitBody(0, -1);
        // Takes the header's text away and leaves m_out empty for the body. Fonts and colours
        // stay, so the indexes already used in the header remain valid.
        m_pageHeader = std::exchange(m_out, QByteArray());
        m_doc = main;
        // The header's formatting ends with its group, so the body must start from the defaults
        // again. Without this reset, a body in the header's font would get no \f, and its first
        // paragraph might get no \pard.
        m_cur = WChar();
        m_para = WPara();
        m_firstPara = true;
        m_delim = false;
        emitBody(0, -1);
        return assemble();
    }

private:
    int fontIndex(const QString &name);
    int colorIndex(const QColor &color);
    WChar charOf(const QTextCharFormat &f);
    WPara paraOf(const QTextBlockFormat &f) const;
    // Leaves m_delim set: the word is still open, and a letter, digit or space written straight
    // after it would be taken as part of it. emitText adds the space when it is needed.
    void word(const char *w) {
        m_out.append(w);
        m_delim = true;
    }
    void word(const char *w, int n) {
        m_out.append(w);
        m_out.append(QByteArray::number(n));
        m_delim = true;
    }
    void emitBody(int from, int to);
    QByteArray assemble();
    void emitPara(const QTextBlockFormat &f);
    void emitChar(const QTextCharFormat &f);
    void emitText(QStringView text);
    void emitPicture(const QTextImageFormat &f);
    void closeField();
    void escaped(QStringView text, QByteArray &to, bool inFontName);

    // Not owned. It is a pointer because runWithPageHeader switches it between two documents.
    const QTextDocument *m_doc;
    // Fixed for the whole run, so that \ansicpg, the font charset and the \'hh bytes agree.
    const int m_cp;
    // The body only; assemble puts the head in front of it.
    QByteArray m_out;
    QByteArray m_pageHeader;
    bool m_unicodeText = false; // \uN before each code-page character too
    // True while the output ends in a control word that nothing has ended yet.
    bool m_delim = false;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    // Table entry n is m_colors[n - 1], as 0 is not stored here.
    std::vector<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    WChar m_cur;
    bool m_firstPara = true;
    WPara m_para;
    // The address of the open hyperlink field; empty when none is open.
    QString m_href;
    // The state from just before the field opened. A reader goes back to it when the field's
    // groups close, and so must m_cur.
    WChar m_beforeField;
};

// The index is the position in m_fonts, which only grows, so numbers already written to the body
// stay right.
int Writer::fontIndex(const QString &name) {
    const auto it = m_fontIndex.constFind(name);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int n = int(m_fonts.size());
    m_fonts.append(name);
    m_fontIndex.insert(name, n);
    return n;
}

int Writer::colorIndex(const QColor &color) {
    // Alpha is dropped, as the table holds only red, green and blue. Two colours that differ in
    // alpha alone share an entry.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors.push_back(rgb);
    // The size is taken after the append, so the first colour gets 1.
    const int n = int(m_colors.size()); // index 0 is the automatic colour
    m_colorIndex.insert(rgb, n);
    return n;
}

// Also enters the run's font and colours into the tables, which is why assemble can only follow
// the body.
WChar Writer::charOf(const QTextCharFormat &f) {
    WChar c;
    c.font = fontIndex(fontNameOf(f, *m_doc));
    // 10.5 pt gives 21. The lower limit keeps a tiny or zero size from becoming \fs0.
    c.fs = int(std::lround(std::clamp(fontSizeOf(f, *m_doc) * 2, 1.0, 3276.0)));
    // RTF's \b is only on or off, so weights from DemiBold up count as bold and lighter ones as
    // plain.
    c.bold = f.fontWeight() >= QFont::DemiBold;
    c.italic = f.fontItalic();
    c.strike = f.fontStrikeOut();
    const auto style = f.underlineStyle();
    if (style != QTextCharFormat::NoUnderline) {
        const int kind = f.intProperty(PropUnderlineKind);
        // The stored kind can be finer than Qt's style, but it counts only while it still maps to
        // the style in force. If the style was changed later, the kind is stale and the switch
        // below picks one from the style.
        if (kind > 0 && kind <= underlineKindCount() && underlineStyleOf(kind) == style)
            c.underline = kind;
        else
            switch (style) {
            case QTextCharFormat::DashUnderline:
                c.underline = 3;
                break;
            case QTextCharFormat::DotLine:
                c.underline = 2;
                break;
            case QTextCharFormat::DashDotLine:
                c.underline = 4;
                break;
            case QTextCharFormat::DashDotDotLine:
                c.underline = 5;
                break;
            case QTextCharFormat::WaveUnderline:
                c.underline = 17;
                break;
            // A single line, also for styles that have no case of their own.
            default:
                c.underline = 1;
                break;
            }
    }
    // A brush without a style paints nothing, so its colour is ignored and the run stays
    // automatic.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        c.fg = colorIndex(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        c.bg = colorIndex(f.background().color());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        c.vertical = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        c.vertical = -1;
    return c;
}

WPara Writer::paraOf(const QTextBlockFormat &f) const {
    WPara p;
    p.align = alignmentFromQt(f.alignment());
    p.li = twips(f.leftMargin());
    p.ri = twips(f.rightMargin());
    p.fi = twips(f.textIndent());
    p.sb = twips(f.topMargin());
    p.sa = twips(f.bottomMargin());
    const double lh = f.lineHeight();
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // 150 % gives 360 with slmult 1. 100 % gives 240, plain single spacing, and is left out so
        // that ordinary paragraphs carry no \sl.
        if (lh > 0 && lh < 10000 && qRound(lh * 240 / 100) != 240) {
            p.sl = qRound(lh * 240 / 100);
            p.slmult = 1;
        }
        break;
    case QTextBlockFormat::FixedHeight:
        // Negative for an exact height, which does not grow with taller text.
        p.sl = -twips(lh);
        break;
    case QTextBlockFormat::MinimumHeight:
        p.sl = twips(lh);
        break;
    default:
        break;
    }
    return p;
}

void Writer::emitPara(const QTextBlockFormat &f) {
    const WPara p = paraOf(f);
    // Paragraph formatting carries over \par, so an equal paragraph needs no words. The first one
    // gets its \pard in any case.
    if (!m_firstPara && p == m_para)
        return;
    m_firstPara = false;
    m_para = p;
    // \pard puts everything back to the defaults, so only what differs from them follows: no word
    // for left alignment and none for zeros.
    word("\\pard");
    switch (p.align) {
    case Alignment::Right:
        word("\\qr");
        break;
    case Alignment::Center:
        word("\\qc");
        break;
    case Alignment::Justify:
        word("\\qj");
        break;
    default:
        break;
    }
    if (p.li)
        word("\\li", p.li);
    if (p.ri)
        word("\\ri", p.ri);
    if (p.fi)
        word("\\fi", p.fi);
    if (p.sb)
        word("\\sb", p.sb);
    if (p.sa)
        word("\\sa", p.sa);
    if (p.sl) {
        word("\\sl", p.sl);
        // Written even when 0, because it decides how the \sl before it is read.
        word("\\slmult", p.slmult);
    }
}

void Writer::closeField() {
    if (m_href.isEmpty())
        return;
    // Closes the inner group of the result, \fldrslt and \field, the three groups emitChar left
    // open.
    m_out.append("}}}");
    m_delim = false;
    // The braces take the reader back to the formatting before the field. Keeping the link's state
    // here would make emitChar leave out words that the following text needs.
    m_cur = m_beforeField;
    m_href.clear();
}

// Brings the reader from m_cur to the format f, writing only the differences. It must run before
// the text or picture it applies to, and it opens or closes a hyperlink field first, since that
// changes what m_cur has to be compared with.
void Writer::emitChar(const QTextCharFormat &f) {
    const QString href = f.isAnchor() ? f.anchorHref() : QString();
    if (href != m_href) {
        closeField();
        if (!href.isEmpty()) {
            QString address = href;
            // The address stands between quotes in the field instruction, so a quote inside would
            // end it early: a"b goes out as a%22b.
            address.replace(QLatin1Char('"'), QLatin1String("%22"));
            m_out.append("{\\field{\\*\\fldinst{HYPERLINK \"");
            escaped(address, m_out, false);
            m_out.append("\"}}{\\fldrslt{");
            m_delim = false;
            // Taken after closeField, so when one link follows another directly this is the state
            // outside both.
            m_beforeField = m_cur;
            m_href = href;
        }
    }
    const WChar n = charOf(f);
    if (n.font != m_cur.font)
        word("\\f", n.font);
    if (n.fs != m_cur.fs)
        word("\\fs", n.fs);
    if (n.bold != m_cur.bold)
        word(n.bold ? "\\b" : "\\b0");
    if (n.italic != m_cur.italic)
        word(n.italic ? "\\i" : "\\i0");
    if (n.underline != m_cur.underline) {
        if (n.underline) {
            m_out.append('\\');
            // A string_view need not end in a NUL, so word() cannot take it and its steps are
            // repeated here.
            const std::string_view name = underlineName(n.underline);
            m_out.append(name.data(), qsizetype(name.size()));
            m_delim = true;
        } else {
            word("\\ulnone");
        }
    }
    if (n.strike != m_cur.strike)
        word(n.strike ? "\\strike" : "\\strike0");
    if (n.fg != m_cur.fg)
        word("\\cf", n.fg);
    if (n.bg != m_cur.bg)
        word("\\highlight", n.bg);
    if (n.vertical != m_cur.vertical)
        word(n.vertical > 0 ? "\\super" : n.vertical < 0 ? "\\sub" : "\\nosupersub");
    m_cur = n;
}

// Appends text as pure ASCII RTF. Font names get stricter treatment, as a tab or line break has no
// place there and a semicolon would end the table entry.
void Writer::escaped(QStringView text, QByteArray &to, bool inFontName) {
    // '\0' marks what the code page lacks. The loop reads bytes at the index of the UTF-16 unit,
    // so there must be one byte for each unit.
    const QByteArray bytes = codepage::fromUnicode(text, m_cp, '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            to.append('\\');
            to.append(char(c));
        } else if (c == '\t' && !inFontName) {
            // The trailing space ends the word and is swallowed by the reader, so text after the
            // tab needs no separator.
            to.append("\\tab ");
        } else if (c == QChar::LineSeparator && !inFontName) {
            to.append("\\line ");
        } else if (c < 0x20 || c == QChar::ObjectReplacementCharacter || (inFontName && c == ';')) {
            // Control characters have no text form here, and the object replacement character only
            // marks the place of a picture, which emitPicture writes.
            continue;
        } else if (c < 0x80) {
            to.append(char(c));
        } else if (bytes.at(i) != '\0') {
            const auto b = static_cast<unsigned char>(bytes.at(i));
            // Byte 0xE9 becomes \'e9. Two digits are needed, so a high nibble of 0 would be
            // written too.
            const char esc[4] = {'\\', '\'', hex[b >> 4], hex[b & 15]};
            if (m_unicodeText && !inFontName) {
                // The character itself for readers that ignore the code page, the code page's
                // byte as the fallback the others read.
                to.append("\\u");
                to.append(QByteArray::number(int(qint16(c))));
            }
            to.append(esc, 4);
        } else {
            to.append("\\u");
            to.append(QByteArray::number(int(qint16(c))));
            to.append('?');
        }
    }
}

void Writer::emitText(QStringView text) {
    if (text.isEmpty())
        return;
    if (m_delim) {
        const char16_t first = text[0].unicode();
        // A literal character right after a control word needs the space that ends the word.
        if (first < 0x80 && first != '\\' && first != '{' && first != '}' && first != '\t' &&
            first != QChar::LineSeparator)
            m_out.append(' ');
    }
    escaped(text, m_out, false);
    m_delim = false;
}

void Writer::emitPicture(const QTextImageFormat &f) {
    // Picture data and header kept from reading go out unchanged, without another round of
    // encoding.
    QByteArray data = f.property(PropPicData).toByteArray();
    QString header = f.property(PropPicHeader).toString();
    // A picture read without any bytes goes out as it came, not as a picture of its placeholder.
    if (!f.hasProperty(PropPicData) || !plausibleHeader(header)) {
        const QImage image = resourceImage(*m_doc, f.name());
        if (image.isNull())
            return;
        // The size set in the format wins over the image's own. It passes through twips to get the
        // same limits as other lengths.
        const int w = f.width() > 0 ? twips(f.width()) / qd::kTwipsPerPixel : image.width();
        const int h = f.height() > 0 ? twips(f.height()) / qd::kTwipsPerPixel : image.height();
        PictureInfo png = pngPicture(image, w, h);
        data = std::move(png.data);
        header = png.header;
    }
    m_out.append("{\\pict");
    m_out.append(header.toLatin1());
    m_out.append("\r\n");
    const qsizetype n = data.size();
    const qsizetype start = m_out.size();
    // Two digits for each byte and a line end after every 64 bytes, exactly what the loop below
    // writes through the raw pointer. 130 bytes take 260 + 4 = 264 characters. Change the line
    // length in all three places or the loop runs past the buffer.
    m_out.resize(start + n * 2 + (n / 64) * 2);
    char *o = m_out.data() + start;
    const auto *d = reinterpret_cast<const unsigned char *>(data.constData());
    for (qsizetype i = 0; i < n; ++i) {
        *o++ = hex[d[i] >> 4];
        *o++ = hex[d[i] & 15];
        if (i % 64 == 63) {
            *o++ = '\r';
            *o++ = '\n';
        }
    }
    m_out.append('}');
    m_delim = false;
}

void Writer::emitBody(int from, int to) {
    // characterCount includes the mark that ends the document, so last is the position of that
    // mark: "Hello" counts 6 and last is 5. The mark itself is not written.
    const int last = m_doc->characterCount() - 1;
    if (to < 0 || to > last)
        to = last;
    from = qBound(0, from, last);
    // An empty range writes no body, but assemble still makes a complete document of it.
    if (from < to) {
        for (QTextBlock block = m_doc->findBlock(from); block.isValid() && block.position() < to;
             block = block.next()) {
            const int bpos = block.position();
            // The position of the block's own paragraph mark.
            const int separator = bpos + block.length() - 1;
            emitPara(block.blockFormat());
            bool wrote = false;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int fs = frag.position();
                // The part of the fragment inside the range. A fragment at 10 of length 5 with the
                // range 12 to 20 gives 12 to 15, so sliced takes 3 characters from offset 2.
                const int s = qMax(from, fs), e = qMin(to, fs + frag.length());
                if (s >= e)
                    continue;
                const QTextCharFormat f = frag.charFormat();
                const QString text = frag.text();
                if (f.isImageFormat()) {
                    emitChar(textFormatOf(f));
                    // Equal pictures side by side can share one fragment, one character each, so
                    // each character gets its own \pict.
                    for (int i = s; i < e; ++i)
                        emitPicture(f.toImageFormat());
                } else {
                    emitChar(f);
                    emitText(QStringView(text).sliced(s - fs, e - s));
                }
                wrote = true;
            }
            // An empty paragraph has no fragment but still has a font and size that set its
            // height. A range that starts inside the block, past its text, does not get them.
            if (!wrote && from <= bpos)
                emitChar(block.charFormat());
            if (separator < to) {
                // A field must not span \par, so a link over two paragraphs is closed here and
                // opened again by the next emitChar.
                closeField();
                m_out.append("\\par\r\n");
                m_delim = false;
            }
        }
        // Whoever takes the fragment in drops its last paragraph mark (the one a whole document
        // ends with); a range that ends with a mark of its own inside the text keeps that one.
        if (to < last && m_doc->findBlock(to).position() == to)
            m_out.append("\\par\r\n");
    }
    // The last paragraph may end without a mark in the range, so its link is still open here.
    closeField();
}

QByteArray Writer::assemble() {
    QByteArray head("{\\rtf1\\ansi\\ansicpg");
    head.append(QByteArray::number(m_cp));
    head.append("\\deff0\\deflang1049{\\fonttbl");
    const int charset = charsetOfCodePage(m_cp);
    for (int i = 0; i < int(m_fonts.size()); ++i) {
        head.append("{\\f");
        head.append(QByteArray::number(i));
        head.append("\\fnil\\fcharset");
        head.append(QByteArray::number(charset));
        head.append(' ');
        escaped(m_fonts.at(i), head, true);
        head.append(";}");
    }
    // The lone semicolon is entry 0, the automatic colour, which is why colorIndex counts from 1.
    head.append("}\r\n{\\colortbl ;");
    for (const QRgb rgb : m_colors) {
        head.append("\\red" + QByteArray::number(qRed(rgb)) + "\\green" +
                    QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) +
                    ";");
    }
    head.append("}\r\n\\viewkind4\\uc1");
    if (!m_pageHeader.isEmpty()) {
        head.append("{\\header ");
        head.append(m_pageHeader);
        head.append("}\r\n");
    }
    head.reserve(head.size() + m_out.size() + 1);
    head.append(m_out);
    head.append('}');
    return head;
}

} // namespace
} // namespace qd::rtf::detail

namespace qd::rtf {

QByteArray write(const QTextDocument &doc) {
    return detail::Writer(doc).run(0, -1);
}

QByteArray write(const QTextDocument &doc, const QTextDocument &pageHeader) {
    return detail::Writer(doc).runWithPageHeader(pageHeader);
}

QByteArray write(const QTextDocument &doc, int from, int to) {
    return detail::Writer(doc).run(from, to);
}

QByteArray write(const QTextCursor &selection) {
    // A cursor without a document gives a valid, empty RTF document.
    if (!selection.document())
        return write(QTextDocument());
    return detail::Writer(*selection.document())
        .run(selection.selectionStart(), selection.selectionEnd());
}

QString writeString(const QTextDocument &doc) {
    return QString::fromLatin1(write(doc));
}
QString writeString(const QTextDocument &doc, int from, int to) {
    return QString::fromLatin1(write(doc, from, to));
}
QString writeString(const QTextCursor &selection) {
    return QString::fromLatin1(write(selection));
}

} // namespace qd::rtf
