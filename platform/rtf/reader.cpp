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

class Reader final : public Listener {
public:
    explicit Reader(QTextDocument &doc)
        : decoder_(fonts_), formats_(fonts_, colors_, decoder_, fields_.links()),
          sink_(doc, formats_) {}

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
    bool finished() const override { return done_; }

private:
    GroupState &top() { return stack_.back(); }
    void destination(const Keyword &k);
    void word(const Word &w);
    void unicode(int value);
    void character(char32_t c);
    void bytesOfText(std::string_view bytes, bool escaped);
    void endFontEntry() { text(";"); }

    std::vector<GroupState> stack_;
    int overflow_ = 0;
    bool started_ = false;
    bool done_ = false;
    CharState endChr_;
    ParaState endPara_;

    UnicodeSkip skip_;
    FontTable fonts_;
    ColorTable colors_;
    FieldTable fields_;
    CharDecoder decoder_;
    CharFormats formats_;
    TextSink sink_;
    PictureReader picture_;
    ShapeReader shapes_;
};

void Reader::finish() {
    while (!done_ && (!stack_.empty() || overflow_ > 0))
        groupEnd();
    sink_.finish(endPara_, endChr_);
}

void Reader::groupStart() {
    skip_.reset();
    if (!started_) {
        started_ = true;
        stack_.emplace_back();
        return;
    }
    if (int(stack_.size()) >= kMaxDepth) {
        ++overflow_;
        return;
    }
    GroupState next = top();
    next.star = false;
    next.ownsPict = false;
    next.pairGroup = false;
    stack_.push_back(next);
}

void Reader::groupEnd() {
    skip_.reset();
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.empty()) {
        done_ = true;
        return;
    }
    const GroupState closing = top();
    if (closing.dest == Dest::FontTable && fonts_.pending())
        endFontEntry(); // an entry without its closing ';'
    if (stack_.size() == 1) {
        endChr_ = closing.chr;
        endPara_ = closing.para;
        stack_.pop_back();
        done_ = true;
        return;
    }
    stack_.pop_back();
    if (closing.dest == Dest::FontTable || closing.dest == Dest::ColorTable) {
        formats_.forget();
        decoder_.fontsChanged();
    }
    if (closing.ownsPict && top().dest == Dest::Text)
        sink_.picture(picture_.take(), closing.chr);
    shapes_.groupClosed(closing, sink_.contentMark());
}

// The one dispatch of control words: on the group's destination where it takes words its own
// way, then on the word's kind.
void Reader::controlWord(std::string_view name, bool hasParam, int param) {
    if (stack_.empty())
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
    if (g.dest == Dest::Pict) {
        if (k && k->kind == Kind::Destination)
            g.dest = Dest::Skip;
        else
            picture_.word(name, hasParam, param, k);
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
    switch (g.dest) {
    case Dest::FontTable:
        if (w.id == Kw::F) {
            if (fonts_.pending())
                endFontEntry();
            fonts_.number(w.value);
        } else if (w.id == Kw::Fcharset) {
            fonts_.charset(w.value);
        } else if (w.id == Kw::U) {
            fonts_.unicode(unicodeParam(w.value), decoder_.codePage());
            skip_.start(g.uc);
        }
        return;
    case Dest::ColorTable:
        colors_.component(w.id, w.value);
        return;
    default:
        break;
    }
    if (w.id == Kw::U) {
        unicode(unicodeParam(w.value));
        return;
    }
    // A word stands for one character of the fallback after \uN.
    if (skip_.skipOne())
        return;
    // Words of the document, wherever they stand.
    switch (w.id) {
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
        decoder_.setCodePage(1252);
        break;
    case Kw::Ansicpg:
        if (codepage::isSupported(w.value))
            decoder_.setCodePage(w.value);
        break;
    case Kw::Deff:
        sink_.flush();
        decoder_.setDefaultFont(w.value);
        formats_.forget();
        break;
    case Kw::Uc:
        g.uc = std::clamp(w.value, 0, kMaxUc);
        break;
    default:
        break;
    }
    if (g.dest != Dest::Text)
        return;
    if (w.kind == Kind::Symbol) {
        sink_.character(char32_t(w.value), g.chr);
        return;
    }
    if (applyFormatWord(g.chr, g.para, w))
        return;
    switch (w.id) {
    case Kw::Par:
    case Kw::Cell:
        sink_.endParagraph(g.para, g.chr);
        break;
    case Kw::Row:
    case Kw::Sect:
        sink_.endNonEmptyParagraph(g.para, g.chr);
        break;
    case Kw::Line:
        sink_.character(QChar::LineSeparator, g.chr);
        break;
    default:
        break;
    }
}

void Reader::destination(const Keyword &k) {
    GroupState &g = top();
    switch (k.id) {
    case Kw::Fonttbl:
        sink_.flush(); // pending text keeps the fonts it was written in
        g.dest = Dest::FontTable;
        fonts_.begin();
        break;
    case Kw::Colortbl:
        sink_.flush();
        g.dest = Dest::ColorTable;
        colors_.begin();
        formats_.forget();
        break;
    case Kw::Pict:
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            break;
        }
        g.dest = Dest::Pict;
        g.ownsPict = true;
        picture_.begin();
        break;
    case Kw::Field:
        g.field = fields_.open();
        break;
    case Kw::Fldinst:
        g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
        break;
    case Kw::Fldrslt:
        if (const int link = fields_.resultLink(g.field); link >= 0)
            g.chr.link = link;
        break;
    case Kw::Shppict:
    case Kw::Nonshppict:
    case Kw::Shp:
    case Kw::Shpinst:
    case Kw::Shprslt:
    case Kw::Sn:
    case Kw::Sv:
        shapes_.destination(g, k.id, sink_.contentMark());
        break;
    case Kw::Upr:
        startUpr(g);
        break;
    case Kw::Ud:
        startUd(g);
        break;
    case Kw::Skip:
    default:
        g.dest = Dest::Skip;
        break;
    }
}

void Reader::unicode(int value) {
    GroupState &g = top();
    if (value > 0 && value <= 0xFFFF) {
        if (g.dest == Dest::FieldInst)
            fields_.append(g.field, QChar(char16_t(value)));
        else if (g.dest == Dest::Text)
            sink_.character(char32_t(value), g.chr);
    }
    skip_.start(g.uc);
}

void Reader::controlSymbol(char symbol) {
    if (stack_.empty())
        return;
    GroupState &g = top();
    if (symbol == '*') {
        g.star = true;
        return;
    }
    g.star = false;
    if (skip_.skipOne())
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
        sink_.character(c, g.chr);
        break;
    case Dest::FieldInst:
        fields_.append(g.field, QChar(char16_t(c)));
        break;
    case Dest::FontTable: {
        const char byte = char(c);
        fonts_.nameBytes(std::string_view(&byte, 1));
        break;
    }
    default:
        break;
    }
}

void Reader::bytesOfText(std::string_view bytes, bool escaped) {
    if (stack_.empty())
        return;
    GroupState &g = top();
    g.star = false;
    skip_.drop(bytes);
    if (bytes.empty())
        return;
    switch (g.dest) {
    case Dest::Text:
        sink_.decoded(bytes, decoder_.table(g.chr.font), g.chr);
        break;
    case Dest::FieldInst:
        fields_.append(g.field, bytes, decoder_.table(g.chr.font));
        break;
    case Dest::FontTable:
        // An escaped ';' is part of the name.
        if (escaped)
            fonts_.nameBytes(bytes);
        else
            fonts_.text(bytes, decoder_.codePage());
        break;
    case Dest::Pict:
        if (!escaped)
            picture_.hex(bytes);
        break;
    case Dest::ShapeName:
        if (!escaped)
            shapes_.name(bytes);
        break;
    case Dest::ColorTable:
        if (!escaped)
            colors_.text(bytes);
        break;
    default:
        break;
    }
}

void Reader::binary(std::string_view bytes) {
    if (stack_.empty())
        return;
    if (skip_.skipOne())
        return;
    if (top().dest == Dest::Pict)
        picture_.binary(bytes);
}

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
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    resetDecodedPictureBytes(doc);
    {
        Reader reader(doc);
        bool first = true;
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
    if (!text.isEmpty())
        QTextCursor(&doc).insertText(normalisedPlainText(text));
    doc.setUndoRedoEnabled(undo);
}

} // namespace

QByteArray rtfStringToBytes(const QString &rtf) {
    const int cp = codepage::current();
    QByteArray out;
    out.reserve(rtf.size());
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
    QByteArray whole;
    for (const QByteArrayView piece : pieces)
        whole.append(piece);
    read(doc, QByteArrayView(whole));
}

} // namespace qd::rtf
