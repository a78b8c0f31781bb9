// RTF reader: the tokenizer's events, dispatched on the control word's kind and on the group's
// destination to the small handlers that build the document (reader_destinations.h for fields,
// pictures, shapes and Unicode; reader_tables.h for fonts and colours; reader_sink.h for text).
#include "rtf.h"

#include "keywords.h"
#include "picture.h"
#include "reader_destinations.h"
#include "reader_sink.h"
#include "reader_state.h"
#include "reader_tables.h"
#include "rtf_internal.h"
#include "tokenizer.h"

#include "platform/codepage/codepage.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <span>
#include <vector>

namespace qd::rtf::detail {
namespace {

// Deeper groups share the state of the last real level, so a flood of braces costs no memory.
constexpr int kMaxDepth = 1 << 16;
constexpr int kMaxUc = 1000;

// Receives the tokenizer's events and keeps one GroupState for each open group. A handler looks at
// the top state's destination to decide where a word or byte goes, and closing a group brings back
// the parent's formatting simply by popping.
class Reader final : public Listener {
public:
    // Members are constructed in declaration order: the decoder is given the fonts, the formats
    // are given the fonts, colours, decoder and links, and the sink is given the formats. Keep the
    // tables declared ahead of their users.
    explicit Reader(QTextDocument &doc)
        : m_decoder(m_fonts), m_formats(m_fonts, m_colors, m_decoder, m_fields.links()),
          m_sink(doc, m_formats) {}

    // Closes what the input left open, so that a picture cut short still shows what came of it.
    void finish();

    // Listener
    void groupStart() override;
    void groupEnd() override;
    void controlWord(std::string_view name, bool hasParam, int param) override;
    void controlSymbol(char symbol) override;
    void hexBytes(std::string_view bytes) override { bytesOfText(bytes, true); }
    void text(std::string_view bytes) override { bytesOfText(bytes, false); }
    void binary(std::string_view bytes) override;
    bool finished() const override { return m_done; }

private:
    GroupState &top() { return m_stack.back(); }
    void destination(const Keyword &k);
    void word(const Word &w);
    void unicode(int value);
    void character(char32_t c);
    void bytesOfText(std::string_view bytes, bool escaped);
    // Goes through text(), so the ';' takes the same route as one from the input. The top group
    // must still be the font table when this is called.
    void endFontEntry() { text(";"); }

    std::vector<GroupState> m_stack;
    // Groups open beyond kMaxDepth. They have no state of their own, so their closing braces are
    // counted off here before the stack is popped.
    int m_overflow = 0;
    bool m_started = false;
    bool m_done = false;
    // Formatting of the outermost group as it closed; finish() hands it to the sink after the
    // stack is already empty.
    CharState m_endChr;
    ParaState m_endPara;

    UnicodeSkip m_skip;
    FontTable m_fonts;
    ColorTable m_colors;
    FieldTable m_fields;
    CharDecoder m_decoder;
    CharFormats m_formats;
    TextSink m_sink;
    PictureReader m_picture;
    ShapeReader m_shapes;
};

// Each groupEnd() either lowers m_overflow or pops a level, so the loop ends. Going through
// groupEnd() also delivers an unfinished picture or font entry. With no group ever opened, the
// sink gets default formatting.
void Reader::finish() {
    while (!m_done && (!m_stack.empty() || m_overflow > 0))
        groupEnd();
    m_sink.finish(m_endPara, m_endChr);
}

void Reader::groupStart() {
    m_skip.reset();
    if (!m_started) {
        m_started = true;
        m_stack.emplace_back();
        return;
    }
    if (int(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    GroupState next = top();
    // These three flags describe only the group that set them. If ownsPict were inherited, a group
    // nested in a picture would insert the picture at its own end.
    next.star = false;
    next.ownsPict = false;
    next.pairGroup = false;
    m_stack.push_back(next);
}

void Reader::groupEnd() {
    // Must come first: a leftover fallback count would swallow the ';' that endFontEntry() sends
    // below.
    m_skip.reset();
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty()) {
        m_done = true;
        return;
    }
    // A copy, because the state is still needed after pop_back() has destroyed the original.
    const GroupState closing = top();
    if (closing.dest == Dest::FontTable && m_fonts.pending())
        endFontEntry(); // an entry without its closing ';'
    if (m_stack.size() == 1) {
        m_endChr = closing.chr;
        m_endPara = closing.para;
        m_stack.pop_back();
        m_done = true;
        return;
    }
    m_stack.pop_back();
    // Nested groups inherit the table's destination, so this also runs as each entry's own group
    // closes. Formats and decoding worked out earlier may no longer match the tables.
    if (closing.dest == Dest::FontTable || closing.dest == Dest::ColorTable) {
        m_formats.forget();
        m_decoder.fontsChanged();
    }
    // top() is now the parent. The picture is inserted only where the parent shows text, in the
    // character format its own group ended with.
    if (closing.ownsPict && top().dest == Dest::Text)
        m_sink.picture(m_picture.take(), closing.chr);
    // The mark is read after the picture went in, so content shown by a \shppict group is already
    // counted when that group closes and an alternative right behind it sees the same mark.
    m_shapes.groupClosed(closing, m_sink.contentMark());
}

// The one dispatch of control words: on the group's destination where it takes words its own
// way, then on the word's kind.
void Reader::controlWord(std::string_view name, bool hasParam, int param) {
    if (m_stack.empty())
        return;
    GroupState &g = top();
    const Keyword *k = findKeyword(name);
    if (g.star) {
        // \* before a word we do not know as a destination: the group is skipped.
        g.star = false;
        if (!k || k->kind != Kind::Destination) {
            g.dest = Dest::Skip;
            return;
        }
    }
    if (g.dest == Dest::Skip) {
        if (k && reopensSkipped(g, k->id))
            destination(*k);
        return;
    }
    // Inside a picture all words but destinations are recorded for writing back. A destination,
    // usually in a nested group, turns only that group to Skip, and the picture goes on after it
    // closes.
    if (g.dest == Dest::Pict) {
        if (k && k->kind == Kind::Destination)
            g.dest = Dest::Skip;
        else
            m_picture.word(name, hasParam, param, k);
        return;
    }
    if (!k)
        return;
    switch (k->kind) {
    case Kind::Destination:
        destination(*k);
        return;
    case Kind::Flag:
    case Kind::Toggle:
    case Kind::Value:
    case Kind::Symbol:
        word(wordOf(*k, hasParam, param));
        return;
    }
}

void Reader::word(const Word &w) {
    GroupState &g = top();
    // In the font and colour tables words describe entries: \f1 there numbers an entry and does
    // not change the font of text.
    switch (g.dest) {
    case Dest::FontTable:
        if (w.id == Kw::F) {
            // In "\f0 Arial\f1 Times;" the first entry lacks its ';' and is ended here, before the
            // new number is taken.
            if (m_fonts.pending())
                endFontEntry();
            m_fonts.number(w.value);
        } else if (w.id == Kw::Fcharset) {
            m_fonts.charset(w.value);
        } else if (w.id == Kw::U) {
            m_fonts.unicode(unicodeParam(w.value), m_decoder.codePage());
            m_skip.start(g.uc);
        }
        return;
    case Dest::ColorTable:
        m_colors.component(w.id, w.value);
        return;
    default:
        break;
    }
    if (w.id == Kw::U) {
        unicode(unicodeParam(w.value));
        return;
    }
    // A word stands for one character of the fallback after \uN.
    if (m_skip.skipOne())
        return;
    // Words of the document, wherever they stand.
    switch (w.id) {
    // All four select code page 1252; a later \ansicpg replaces it when its page is supported, and
    // otherwise the current page stays.
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
        m_decoder.setCodePage(1252);
        break;
    case Kw::Ansicpg:
        if (codepage::isSupported(w.value))
            m_decoder.setCodePage(w.value);
        break;
    case Kw::Deff:
        // Text still pending belongs to the old default font, so it is flushed before the default
        // changes.
        m_sink.flush();
        m_decoder.setDefaultFont(w.value);
        m_formats.forget();
        break;
    case Kw::Uc:
        g.uc = std::clamp(w.value, 0, kMaxUc);
        break;
    default:
        break;
    }
    // Past this point words change or produce visible text. In a field instruction or a skipped
    // group they must not touch the formatting.
    if (g.dest != Dest::Text)
        return;
    if (w.kind == Kind::Symbol) {
        m_sink.character(char32_t(w.value), g.chr);
        return;
    }
    if (applyFormatWord(g.chr, g.para, w))
        return;
    switch (w.id) {
    // Tables are flattened: each \cell ends a paragraph as \par does. \row and \sect use the
    // non-empty variant, so "A\cell B\cell\row" does not gain a blank paragraph from its \row.
    case Kw::Par:
    case Kw::Cell:
        m_sink.endParagraph(g.para, g.chr);
        break;
    case Kw::Row:
    case Kw::Sect:
        m_sink.endNonEmptyParagraph(g.para, g.chr);
        break;
    case Kw::Line:
        m_sink.character(QChar::LineSeparator, g.chr);
        break;
    default:
        break;
    }
}

// Changes the destination of the current group only; the parent keeps its own and takes over again
// when this group closes.
void Reader::destination(const Keyword &k) {
    GroupState &g = top();
    switch (k.id) {
    case Kw::Fonttbl:
        m_sink.flush(); // pending text keeps the fonts it was written in
        g.dest = Dest::FontTable;
        m_fonts.begin();
        break;
    case Kw::Colortbl:
        m_sink.flush();
        g.dest = Dest::ColorTable;
        m_colors.begin();
        m_formats.forget();
        break;
    case Kw::Pict:
        // Without ownsPict nothing is inserted at the group's end, so a picture in a place that
        // shows no text disappears.
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            break;
        }
        g.dest = Dest::Pict;
        g.ownsPict = true;
        m_picture.begin();
        break;
    case Kw::Field:
        // The number is inherited by the nested \fldinst and \fldrslt groups, which is how the
        // result finds its instruction.
        g.field = m_fields.open();
        break;
    case Kw::Fldinst:
        g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
        break;
    case Kw::Fldrslt:
        // The instruction must have been read by now. The destination is left alone, so the result
        // is shown as text even when the field is no link.
        if (const int link = m_fields.resultLink(g.field); link >= 0)
            g.chr.link = link;
        break;
    case Kw::Shppict:
    case Kw::Nonshppict:
    case Kw::Shp:
    case Kw::Shpinst:
    case Kw::Shprslt:
    case Kw::Sn:
    case Kw::Sv:
        m_shapes.destination(g, k.id, m_sink.contentMark());
        break;
    case Kw::Upr:
        startUpr(g);
        break;
    case Kw::Ud:
        startUd(g);
        break;
    case Kw::Skip:
    // Destinations without a case of their own are skipped together with everything nested in
    // them.
    default:
        g.dest = Dest::Skip;
        break;
    }
}

void Reader::unicode(int value) {
    GroupState &g = top();
    if (value > 0 && value <= 0xFFFF) {
        if (g.dest == Dest::FieldInst)
            m_fields.append(g.field, QChar(char16_t(value)));
        else if (g.dest == Dest::Text)
            m_sink.character(char32_t(value), g.chr);
    }
    // Started even when no character was shown, so that the fallback does not appear in its place.
    m_skip.start(g.uc);
}

void Reader::controlSymbol(char symbol) {
    if (m_stack.empty())
        return;
    GroupState &g = top();
    if (symbol == '*') {
        g.star = true;
        return;
    }
    // \* counts only when a control word follows it directly; any other symbol cancels it.
    g.star = false;
    // A symbol counts as one character of the fallback, including the ones ignored below.
    if (m_skip.skipOne())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        character(char32_t(symbol));
        break;
    case '~':
        character(0x00A0);
        break;
    case '_':
        character(0x2011);
        break;
    default:
        break;
    }
}

void Reader::character(char32_t c) {
    GroupState &g = top();
    switch (g.dest) {
    case Dest::Text:
        m_sink.character(c, g.chr);
        break;
    case Dest::FieldInst:
        m_fields.append(g.field, QChar(char16_t(c)));
        break;
    case Dest::FontTable: {
        const char byte = char(c);
        m_fonts.nameBytes(std::string_view(&byte, 1));
        break;
    }
    default:
        break;
    }
}

void Reader::bytesOfText(std::string_view bytes, bool escaped) {
    if (m_stack.empty())
        return;
    GroupState &g = top();
    g.star = false;
    m_skip.drop(bytes);
    if (bytes.empty())
        return;
    switch (g.dest) {
    case Dest::Text:
        // Bytes are decoded with the table of the group's current font, so the same byte can give
        // different characters in different fonts.
        m_sink.decoded(bytes, m_decoder.table(g.chr.font), g.chr);
        break;
    case Dest::FieldInst:
        m_fields.append(g.field, bytes, m_decoder.table(g.chr.font));
        break;
    case Dest::FontTable:
        // An escaped ';' is part of the name.
        if (escaped)
            m_fonts.nameBytes(bytes);
        else
            m_fonts.text(bytes, m_decoder.codePage());
        break;
    case Dest::Pict:
        // Picture data is plain hex text. A byte written as \'hh is not part of it, and the same
        // holds for shape names and colour entries below.
        if (!escaped)
            m_picture.hex(bytes);
        break;
    case Dest::ShapeName:
        if (!escaped)
            m_shapes.name(bytes);
        break;
    case Dest::ColorTable:
        if (!escaped)
            m_colors.text(bytes);
        break;
    default:
        break;
    }
}

void Reader::binary(std::string_view bytes) {
    if (m_stack.empty())
        return;
    // A whole \bin block counts as one character of the fallback, whatever its length.
    if (m_skip.skipOne())
        return;
    if (top().dest == Dest::Pict)
        m_picture.binary(bytes);
}

// Brings line ends to '\n' and drops non-text characters: "a\r\nb\rc" becomes "a\nb\nc". The
// second character of "\r\n" is stepped over so that it does not make an extra empty paragraph.
QString normalisedPlainText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out.append(QLatin1Char('\n'));
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c != QLatin1Char('\n') && c != QChar::ParagraphSeparator &&
                   isNonTextChar(c.unicode())) {
            continue; // line ends stay: they are the paragraph breaks
        } else {
            out.append(c);
        }
    }
    return out;
}

void readRtfInto(QTextDocument &doc, std::span<const QByteArrayView> pieces) {
    // Loading is not an undoable edit, so recording is off during it and the caller's setting is
    // restored at the end.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    resetDecodedPictureBytes(doc);
    {
        Reader reader(doc);
        bool first = true;
        // Each piece is tokenized separately while the one reader carries the group stack, the
        // fallback count and half a hex pair from piece to piece.
        for (QByteArrayView piece : pieces) {
            if (first) {
                // Anything before the opening brace (white space) is not part of the document.
                qsizetype start = 0;
                while (start < piece.size() && piece[start] != '{')
                    ++start;
                piece = piece.sliced(start);
                first = false;
            }
            tokenize(piece, reader);
            // The outermost group has closed; whatever follows it is ignored.
            if (reader.finished())
                break;
        }
        reader.finish();
    }
    doc.setUndoRedoEnabled(undo);
}

void readRtfInto(QTextDocument &doc, QByteArrayView bytes) {
    readRtfInto(doc, std::span<const QByteArrayView>(&bytes, 1));
}

void readPlainInto(QTextDocument &doc, const QString &text) {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    // Each '\n' becomes a new block on insertion. Empty text leaves the cleared document as it is.
    if (!text.isEmpty())
        QTextCursor(&doc).insertText(normalisedPlainText(text));
    doc.setUndoRedoEnabled(undo);
}

} // namespace

QByteArray rtfStringToBytes(const QString &rtf) {
    const int cp = codepage::current();
    QByteArray out;
    out.reserve(rtf.size());
    // The result is indexed in step with the string, so it must hold one byte per UTF-16 unit.
    // '\0' marks a unit the page lacks; a real NUL is not mistaken for it because values below
    // 0x80 are copied first.
    const QByteArray encoded = codepage::fromUnicode(rtf, cp, '\0');
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf.at(i);
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
        } else if (encoded.at(i) != '\0') {
            out.append(encoded.at(i));
        } else {
            // A character the code page lacks keeps its meaning as a Unicode escape.
            out.append("\\u");
            out.append(QByteArray::number(int(qint16(c.unicode()))));
            out.append('?');
        }
    }
    return out;
}

} // namespace qd::rtf::detail

namespace qd::rtf {

using namespace detail;

bool isRtf(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    // For empty or all-blank input the slice is empty and the answer is false.
    return bytes.sliced(i).startsWith("{\\rtf");
}

bool isRtf(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.sliced(i).startsWith(u"{\\rtf");
}

void read(QTextDocument &doc, QByteArrayView rtf) {
    if (isRtf(rtf))
        readRtfInto(doc, rtf);
    else
        readPlainInto(doc, codepage::toUnicode(rtf));
}

void read(QTextDocument &doc, const QString &rtf) {
    if (isRtf(rtf))
        readRtfInto(doc, rtfStringToBytes(rtf));
    else
        readPlainInto(doc, rtf);
}

QByteArray toRtfBytes(const QString &rtf) {
    return rtfStringToBytes(rtf);
}

void read(QTextDocument &doc, std::span<const QByteArrayView> pieces) {
    if (!pieces.empty() && isRtf(pieces.front())) {
        readRtfInto(doc, pieces);
        return;
    }
    // The first piece alone may be blank or end inside "{\rtf", so the pieces are joined and the
    // test is repeated on the whole.
    QByteArray whole;
    for (const QByteArrayView piece : pieces)
        whole.append(piece);
    read(doc, QByteArrayView(whole));
}

} // namespace qd::rtf
