// RTF reader: tokenizer -> group-state stack -> QTextCursor on a document.
#include "rtf.h"

#include "keywords.h"
#include "picture.h"
#include "reader_state.h"
#include "rtf_internal.h"
#include "tokenizer.h"

#include "platform/codepage/codepage.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <array>
#include <map>
#include <vector>

namespace qd::rtf::detail {
namespace {

// Deeper groups share the state of the last real level, so a flood of braces costs no memory.
constexpr int kMaxDepth = 1 << 16;
constexpr int kMaxUc = 1000;

// The Symbol font's bytes as Unicode (letters as Greek, the rest as the math and arrow signs);
// bytes without a character go to the private-use area as on Windows (U+F0hh).
constexpr char16_t kSymbolFont[256] = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x2200, 0x0023,
    0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3,
    0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x0060, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0xF07F, 0xF080, 0xF081, 0xF082, 0xF083,
    0xF084, 0xF085, 0xF086, 0xF087, 0xF088, 0xF089, 0xF08A, 0xF08B, 0xF08C, 0xF08D, 0xF08E, 0xF08F,
    0xF090, 0xF091, 0xF092, 0xF093, 0xF094, 0xF095, 0xF096, 0xF097, 0xF098, 0xF099, 0xF09A, 0xF09B,
    0xF09C, 0xF09D, 0xF09E, 0xF09F, 0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265,
    0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0xF0BD, 0xF0BE, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9,
    0x2122, 0x2211, 0xF0E6, 0xF0E7, 0xF0E8, 0xF0E9, 0xF0EA, 0xF0EB, 0xF0EC, 0xF0ED, 0xF0EE, 0xF0EF,
    0xF0F0, 0x232A, 0x222B, 0x2320, 0xF0F4, 0x2321, 0xF0F6, 0xF0F7, 0xF0F8, 0xF0F9, 0xF0FA, 0xF0FB,
    0xF0FC, 0xF0FD, 0xF0FE, 0xF0FF,
};
constexpr int kSymbolCodePage = -2;

// \uN takes a signed 16-bit N: negative values stand for the upper half.
int unicodeParam(int param) {
    return param < 0 && param >= -32768 ? param + 65536 : param;
}

struct Font {
    QString name;
    int charset = -1;
};

struct Field {
    QString instruction;
};

class Reader final : public Listener {
public:
    // One edit block for the whole reading: the cursor then skips its layout work per insertion.
    explicit Reader(QTextDocument &doc) : doc_(doc), cursor_(&doc) { cursor_.beginEditBlock(); }
    ~Reader() override { cursor_.endEditBlock(); }

    void finish();

    // Listener
    void groupStart() override;
    void groupEnd() override;
    void controlWord(std::string_view name, bool hasParam, int param) override;
    void controlSymbol(char symbol) override;
    void hexBytes(std::string_view bytes) override;
    void text(std::string_view bytes) override;
    void binary(std::string_view bytes) override;
    bool finished() const override { return done_; }

private:
    GroupState &top() { return stack_.back(); }
    bool skipOne();
    void appendChar(char32_t c);
    void appendDecoded(std::string_view bytes);
    void flush();
    void endParagraph();
    void finishPicture(const GroupState &group);
    void textWord(const Keyword &k, bool hasParam, int param);
    void destination(const Keyword &k);
    const std::array<char16_t, 256> &decodeTable();
    QTextCharFormat charFormat(const CharState &state);
    QTextBlockFormat blockFormat(const ParaState &state) const;
    static QString hyperlinkOf(const QString &instruction);
    void noteContent() { pairTaken_ = 0; }
    // Bytes of a field instruction, decoded like text.
    void appendFieldBytes(std::string_view bytes);
    // The font table entry's name read so far.
    QString decodedFontName() const {
        return codepage::toUnicode(fontName_, codePageOfCharset(fontCharset_, codePage_));
    }

    QTextDocument &doc_;
    QTextCursor cursor_;
    std::vector<GroupState> stack_;
    int overflow_ = 0;
    bool started_ = false;
    bool done_ = false;
    int skip_ = 0; // characters still to skip after \uN
    // Drops from the front of bytes what is still to be skipped after \uN (each byte, escaped
    // or not, counts as one character).
    // The group that bytes of text go to, after what is skipped after \uN is dropped; nullptr
    // when nothing is left to place.
    GroupState *takeBytes(std::string_view &bytes) {
        if (stack_.empty())
            return nullptr;
        GroupState &g = top();
        g.star = false;
        dropSkipped(bytes);
        return bytes.empty() ? nullptr : &g;
    }
    void dropSkipped(std::string_view &bytes) {
        if (skip_ <= 0)
            return;
        const std::size_t n = std::min<std::size_t>(std::size_t(skip_), bytes.size());
        bytes.remove_prefix(n);
        skip_ -= int(n);
    }

    int codePage_ = 1252;
    int deff_ = 0;
    std::map<int, Font> fonts_;
    std::vector<QColor> colors_;
    std::vector<Field> fields_;
    std::vector<QString> links_;

    // font table entry being read
    int fontNumber_ = 0;
    int fontCharset_ = -1;
    QByteArray fontName_;
    QString fontNameUnicode_; // the name up to its last \uN, already decoded
    // colour table entry being read
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    QByteArray shapeName_;      // name of the shape property being read
    bool shapePicture_ = false; // the shape's own picture was shown; its fallback is not

    PictureInfo pict_;
    int nibble_ = -1;
    int pairTaken_ = 0;

    QString pending_;
    CharState pendingState_;
    bool paraHasContent_ = false;
    ParaState blockPara_; // what the current block's format already is
    CharState endChr_;
    ParaState endPara_;

    int decodeCodePage_ = -1; // -1: the table must be looked up again
    int decodeFont_ = 0;
    const std::array<char16_t, 256> *decode_ = nullptr;
    std::map<int, std::array<char16_t, 256>> tables_;
    std::vector<std::pair<CharState, QTextCharFormat>> formats_; // recently made formats
};

const std::array<char16_t, 256> &Reader::decodeTable() {
    const int font = top().chr.font >= 0 ? top().chr.font : deff_;
    if (decodeCodePage_ >= 0 && font == decodeFont_)
        return *decode_;
    int cp = codePage_;
    const auto it = fonts_.find(font);
    if (it != fonts_.end()) {
        cp = codePageOfCharset(it->second.charset, codePage_);
        if (it->second.charset == 2 &&
            it->second.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            cp = kSymbolCodePage;
    }
    decodeFont_ = font;
    decodeCodePage_ = cp;
    auto [slot, fresh] = tables_.try_emplace(cp);
    if (fresh && cp == kSymbolCodePage) {
        std::copy(std::begin(kSymbolFont), std::end(kSymbolFont), slot->second.begin());
    } else if (fresh) {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString chars = codepage::toUnicode(all, cp);
        for (int b = 0; b < 256; ++b)
            slot->second[std::size_t(b)] = chars.at(b).unicode();
    }
    decode_ = &slot->second;
    return *decode_;
}

void Reader::appendFieldBytes(std::string_view bytes) {
    const int field = top().field;
    if (field < 0)
        return;
    const auto &table = decodeTable();
    QString &instruction = fields_[std::size_t(field)].instruction;
    for (const char ch : bytes)
        instruction.append(QChar(table[static_cast<unsigned char>(ch)]));
}

bool Reader::skipOne() {
    if (skip_ > 0) {
        --skip_;
        return true;
    }
    return false;
}

void Reader::appendChar(char32_t c) {
    // Characters that would change the document's structure or mean nothing as text.
    if (isNonTextChar(c))
        return;
    if (!pending_.isEmpty() && !(pendingState_ == top().chr))
        flush();
    pendingState_ = top().chr;
    pending_.append(QChar(char16_t(c)));
    paraHasContent_ = true;
    noteContent();
}

void Reader::appendDecoded(std::string_view bytes) {
    if (bytes.empty())
        return;
    const auto &table = decodeTable();
    if (!pending_.isEmpty() && !(pendingState_ == top().chr))
        flush();
    pendingState_ = top().chr;
    const qsizetype base = pending_.size();
    pending_.resize(base + qsizetype(bytes.size()));
    QChar *out = pending_.data() + base;
    qsizetype n = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\t')
            continue;
        out[n++] = QChar(table[b]);
    }
    pending_.resize(base + n);
    paraHasContent_ = paraHasContent_ || n > 0;
    noteContent();
}

QTextCharFormat Reader::charFormat(const CharState &s) {
    for (const auto &[state, format] : formats_)
        if (state == s)
            return format;
    QTextCharFormat f;
    const auto font = fonts_.find(s.font >= 0 ? s.font : deff_);
    if (font != fonts_.end() && !font->second.name.isEmpty())
        f.setFontFamilies(QStringList{font->second.name});
    f.setFontPointSize(s.fs > 0 ? s.fs / 2.0 : 12.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    if (s.strike)
        f.setFontStrikeOut(true);
    if (s.underline) {
        f.setFontUnderline(true);
        f.setUnderlineStyle(underlineStyleOf(s.underline));
        if (s.underline != 1)
            f.setProperty(PropUnderlineKind, s.underline);
    }
    if (s.fg > 0 && s.fg < int(colors_.size()) && colors_[std::size_t(s.fg)].isValid())
        f.setForeground(colors_[std::size_t(s.fg)]);
    if (s.bg > 0 && s.bg < int(colors_.size()) && colors_[std::size_t(s.bg)].isValid())
        f.setBackground(colors_[std::size_t(s.bg)]);
    if (s.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (s.link >= 0 && s.link < int(links_.size())) {
        f.setAnchor(true);
        f.setAnchorHref(links_[std::size_t(s.link)]);
    }
    if (formats_.size() >= 64)
        formats_.clear();
    formats_.emplace_back(s, f);
    return f;
}

QTextBlockFormat Reader::blockFormat(const ParaState &p) const {
    QTextBlockFormat f;
    f.setAlignment(alignmentToQt(Alignment(p.align)));
    if (p.li)
        f.setLeftMargin(p.li / kTwipsPerPixel);
    if (p.ri)
        f.setRightMargin(p.ri / kTwipsPerPixel);
    if (p.fi)
        f.setTextIndent(p.fi / kTwipsPerPixel);
    if (p.sb)
        f.setTopMargin(p.sb / kTwipsPerPixel);
    if (p.sa)
        f.setBottomMargin(p.sa / kTwipsPerPixel);
    if (p.sl != 0) {
        if (p.slmult)
            f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl < 0)
            f.setLineHeight(-p.sl / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
        else
            f.setLineHeight(p.sl / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    }
    return f;
}

void Reader::flush() {
    if (pending_.isEmpty())
        return;
    cursor_.insertText(pending_, charFormat(pendingState_));
    pending_.clear();
}

void Reader::endParagraph() {
    // The common case, a paragraph like the one before ending in text, stays in the pending text:
    // one insertion for many paragraphs is much faster.
    if (paraHasContent_ && !pending_.isEmpty() && top().para == blockPara_) {
        pending_.append(QChar::ParagraphSeparator);
        paraHasContent_ = false;
        noteContent();
        return;
    }
    flush();
    const GroupState &g = top();
    if (!(g.para == blockPara_)) {
        cursor_.setBlockFormat(blockFormat(g.para));
        blockPara_ = g.para;
    }
    if (!paraHasContent_)
        cursor_.setBlockCharFormat(charFormat(g.chr));
    cursor_.insertBlock();
    paraHasContent_ = false;
    noteContent();
}

void Reader::finish() {
    // Close what the input left open, so that a picture cut short still shows what came of it.
    while (!done_ && (!stack_.empty() || overflow_ > 0))
        groupEnd();
    flush();
    if (!(endPara_ == blockPara_))
        cursor_.setBlockFormat(blockFormat(endPara_));
    if (!paraHasContent_)
        cursor_.setBlockCharFormat(charFormat(endChr_));
}

QString Reader::hyperlinkOf(const QString &instruction) {
    // HYPERLINK "address" [\l "anchor"] [\o "tip"] [\t "frame"] [\m] [\n] [\h]
    QStringList args;
    for (qsizetype i = 0; i < instruction.size();) {
        const QChar c = instruction.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype close = instruction.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype end = close < 0 ? instruction.size() : close;
            args << instruction.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            qsizetype end = i;
            while (end < instruction.size() && !instruction.at(end).isSpace())
                ++end;
            args << instruction.mid(i, end - i);
            i = end;
        }
    }
    if (args.isEmpty() || args.first().compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString address, anchor;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a.size() == 2 && a.at(0) == QLatin1Char('\\')) {
            const QChar sw = a.at(1).toLower();
            if (sw == QLatin1Char('l') && i + 1 < args.size())
                anchor = args.at(++i);
            else if ((sw == QLatin1Char('o') || sw == QLatin1Char('t')) && i + 1 < args.size())
                ++i;
        } else if (address.isEmpty()) {
            address = a;
        }
    }
    if (!anchor.isEmpty())
        address += QLatin1Char('#') + anchor;
    return address;
}

void Reader::groupStart() {
    skip_ = 0;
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
    skip_ = 0;
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.empty()) {
        done_ = true;
        return;
    }
    const GroupState closing = top();
    if (closing.dest == Dest::FontTable && (!fontName_.isEmpty() || !fontNameUnicode_.isEmpty())) {
        // an entry without its closing ';'
        text(";");
    }
    if (stack_.size() == 1) {
        endChr_ = closing.chr;
        endPara_ = closing.para;
        stack_.pop_back();
        done_ = true;
        return;
    }
    stack_.pop_back();
    if (closing.dest == Dest::FontTable || closing.dest == Dest::ColorTable) {
        formats_.clear();
        decodeCodePage_ = -1;
    }
    if (closing.ownsPict)
        finishPicture(closing);
    if (closing.pairGroup)
        pairTaken_ = closing.pairKind;
}

void Reader::finishPicture(const GroupState &group) {
    const Dest outer = top().dest;
    if (outer != Dest::Text)
        return;
    flush();
    QTextImageFormat format = pictureFormat(doc_, pict_, charFormat(group.chr));
    pict_ = PictureInfo{};
    cursor_.insertImage(format);
    paraHasContent_ = true;
    noteContent();
}

void Reader::destination(const Keyword &k) {
    GroupState &g = top();
    switch (k.id) {
    case Kw::Fonttbl:
        flush(); // pending text keeps the fonts it was written in
        g.dest = Dest::FontTable;
        fontName_.clear();
        fontNameUnicode_.clear();
        fontCharset_ = -1;
        break;
    case Kw::Colortbl:
        flush();
        g.dest = Dest::ColorTable;
        colors_.clear();
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
        formats_.clear();
        break;
    case Kw::Pict:
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            break;
        }
        g.dest = Dest::Pict;
        g.ownsPict = true;
        pict_ = PictureInfo{};
        nibble_ = -1;
        break;
    case Kw::Field:
        fields_.emplace_back();
        g.field = int(fields_.size()) - 1;
        break;
    case Kw::Fldinst:
        g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
        break;
    case Kw::Fldrslt:
        if (g.field >= 0) {
            const QString address = hyperlinkOf(fields_[std::size_t(g.field)].instruction);
            if (!address.isEmpty()) {
                links_.push_back(address);
                g.chr.link = int(links_.size()) - 1;
            }
        }
        break;
    case Kw::Shppict:
    case Kw::Nonshppict: {
        const int kind = k.id == Kw::Shppict ? 1 : 2;
        if (pairTaken_ && pairTaken_ != kind) {
            g.dest = Dest::Skip;
        } else {
            g.pairGroup = true;
            g.pairKind = kind;
        }
        break;
    }
    case Kw::Shp:
        shapePicture_ = false;
        break;
    case Kw::Shpinst:
        g.inShape = g.dest == Dest::Text;
        g.dest = Dest::Skip;
        break;
    case Kw::Shprslt:
        g.dest = shapePicture_ ? Dest::Skip : g.dest;
        break;
    case Kw::Sn:
        g.dest = g.inShape ? Dest::ShapeName : Dest::Skip;
        shapeName_.clear();
        break;
    case Kw::Sv:
        // The picture of a shape is its "pib" property.
        g.dest = g.inShape && shapeName_ == "pib" ? Dest::Text : Dest::Skip;
        if (g.dest == Dest::Text)
            shapePicture_ = true;
        break;
    case Kw::Upr:
        g.uprOuter = g.dest;
        g.inUpr = true;
        g.dest = Dest::Skip;
        break;
    case Kw::Ud:
        if (g.inUpr)
            g.dest = g.uprOuter;
        break;
    case Kw::Skip:
    default:
        g.dest = Dest::Skip;
        break;
    }
}

void Reader::controlWord(std::string_view name, bool hasParam, int param) {
    if (stack_.empty())
        return;
    GroupState &g = top();
    const Keyword *k = findKeyword(name);
    if (g.star) {
        g.star = false;
        if (!k || k->kind != Kind::Destination) {
            g.dest = Dest::Skip;
            return;
        }
    }
    if (g.dest == Dest::Skip) {
        if (k &&
            ((k->id == Kw::Ud && g.inUpr) || (g.inShape && (k->id == Kw::Sn || k->id == Kw::Sv))))
            destination(*k);
        return;
    }
    if (g.dest == Dest::Pict) {
        if (k && k->kind == Kind::Destination) {
            g.dest = Dest::Skip;
            return;
        }
        // Every word of the picture is kept to be written back as it came.
        pict_.header += QLatin1Char('\\') + QLatin1String(name.data(), qsizetype(name.size()));
        if (hasParam)
            pict_.header += QString::number(param);
        if (!k)
            return;
        switch (k->id) {
        case Kw::Blip:
            pict_.kind = k->arg;
            break;
        case Kw::Picw:
            pict_.picw = param;
            break;
        case Kw::Pich:
            pict_.pich = param;
            break;
        case Kw::Picwgoal:
            pict_.goalw = param;
            break;
        case Kw::Pichgoal:
            pict_.goalh = param;
            break;
        case Kw::Picscalex:
            pict_.scalex = param;
            break;
        case Kw::Picscaley:
            pict_.scaley = param;
            break;
        case Kw::Wbmbitspixel:
            pict_.bitsPixel = param;
            break;
        case Kw::Wbmwidthbytes:
            pict_.widthBytes = param;
            break;
        default:
            break;
        }
        return;
    }
    if (!k)
        return;
    if (k->kind == Kind::Destination) {
        destination(*k);
        return;
    }
    if (g.dest == Dest::FontTable) {
        if (k->id == Kw::F) {
            if (!fontName_.isEmpty() || !fontNameUnicode_.isEmpty())
                text(";");
            fontNumber_ = param;
            fontCharset_ = -1;
        } else if (k->id == Kw::Fcharset) {
            fontCharset_ = param;
        } else if (k->id == Kw::U) {
            // A name the code page cannot hold, as we write it too.
            const int v = unicodeParam(param);
            fontNameUnicode_ += decodedFontName();
            fontName_.clear();
            if (v > 0 && v <= 0xFFFF)
                fontNameUnicode_.append(QChar(char16_t(v)));
            skip_ = g.uc;
        }
        return;
    }
    if (g.dest == Dest::ColorTable) {
        const int v = std::clamp(param, 0, 255);
        if (k->id == Kw::Red)
            red_ = v, colorSet_ = true;
        else if (k->id == Kw::Green)
            green_ = v, colorSet_ = true;
        else if (k->id == Kw::Blue)
            blue_ = v, colorSet_ = true;
        return;
    }
    if (k->id == Kw::U) {
        const int v = unicodeParam(param);
        if (v > 0 && v <= 0xFFFF) {
            if (g.dest == Dest::FieldInst) {
                if (g.field >= 0)
                    fields_[std::size_t(g.field)].instruction.append(QChar(char16_t(v)));
            } else if (g.dest == Dest::Text) {
                appendChar(char32_t(v));
            }
        }
        skip_ = g.uc;
        return;
    }
    if (skipOne())
        return;
    textWord(*k, hasParam, param);
}

void Reader::textWord(const Keyword &k, bool hasParam, int param) {
    GroupState &g = top();
    const bool on = !hasParam || param != 0;
    CharState &c = g.chr;
    ParaState &p = g.para;
    switch (k.id) {
    case Kw::Ansi:
    case Kw::Mac:
    case Kw::Pc:
    case Kw::Pca:
        codePage_ = 1252;
        decodeCodePage_ = -1;
        break;
    case Kw::Ansicpg:
        if (codepage::isSupported(param)) {
            codePage_ = param;
            decodeCodePage_ = -1;
        }
        break;
    case Kw::Deff:
        flush();
        deff_ = param;
        formats_.clear();
        decodeCodePage_ = -1;
        break;
    case Kw::Uc:
        g.uc = std::clamp(param, 0, kMaxUc);
        break;
    case Kw::Char:
        if (g.dest == Dest::Text)
            appendChar(char32_t(k.arg));
        break;
    default:
        break;
    }
    if (g.dest != Dest::Text)
        return;
    switch (k.id) {
    case Kw::Plain: {
        const int link = c.link;
        c = CharState{};
        c.link = link;
        break;
    }
    case Kw::B:
        c.bold = on;
        break;
    case Kw::I:
        c.italic = on;
        break;
    case Kw::Strike:
        c.strike = on;
        break;
    case Kw::Underline:
        c.underline = on ? k.arg : 0;
        break;
    case Kw::Ulnone:
        c.underline = 0;
        break;
    case Kw::F:
        c.font = param;
        break;
    case Kw::Fs:
        c.fs = hasParam ? std::clamp(param, 1, 3276) : 24;
        break;
    case Kw::Cf:
        c.fg = std::max(param, 0);
        break;
    case Kw::Cb:
    case Kw::Highlight:
    case Kw::Chcbpat:
        c.bg = std::max(param, 0);
        break;
    case Kw::Super:
        c.vertical = 1;
        break;
    case Kw::Sub:
        c.vertical = -1;
        break;
    case Kw::Nosupersub:
        c.vertical = 0;
        break;
    case Kw::Pard:
        p = ParaState{};
        break;
    case Kw::Ql:
        p.align = int(Alignment::Left);
        break;
    case Kw::Qc:
        p.align = int(Alignment::Center);
        break;
    case Kw::Qr:
        p.align = int(Alignment::Right);
        break;
    case Kw::Qj:
        p.align = int(Alignment::Justify);
        break;
    case Kw::Li:
        p.li = std::clamp(param, -31680, 31680);
        break;
    case Kw::Ri:
        p.ri = std::clamp(param, -31680, 31680);
        break;
    case Kw::Fi:
        p.fi = std::clamp(param, -31680, 31680);
        break;
    case Kw::Sb:
        p.sb = std::clamp(param, 0, 31680);
        break;
    case Kw::Sa:
        p.sa = std::clamp(param, 0, 31680);
        break;
    case Kw::Sl:
        p.sl = std::clamp(param, -31680, 31680);
        break;
    case Kw::Slmult:
        p.slmult = on ? 1 : 0;
        break;
    case Kw::Par:
    case Kw::Cell:
        endParagraph();
        break;
    case Kw::Row:
    case Kw::Sect:
        flush();
        if (paraHasContent_)
            endParagraph();
        break;
    case Kw::Line:
        appendChar(QChar::LineSeparator);
        break;
    default:
        break;
    }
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
    if (skipOne())
        return;
    char32_t c = 0;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        c = char32_t(symbol);
        break;
    case '~':
        c = 0x00A0;
        break;
    case '_':
        c = 0x2011;
        break;
    default:
        return;
    }
    if (g.dest == Dest::Text)
        appendChar(c);
    else if (g.dest == Dest::FieldInst && g.field >= 0)
        fields_[std::size_t(g.field)].instruction.append(QChar(char16_t(c)));
    else if (g.dest == Dest::FontTable)
        fontName_.append(char(c));
}

void Reader::hexBytes(std::string_view bytes) {
    GroupState *state = takeBytes(bytes);
    if (!state)
        return;
    GroupState &g = *state;
    switch (g.dest) {
    case Dest::Text:
        appendDecoded(bytes);
        break;
    case Dest::FieldInst:
        appendFieldBytes(bytes);
        break;
    case Dest::FontTable:
        fontName_.append(bytes.data(), qsizetype(bytes.size()));
        break;
    default:
        break;
    }
}

void Reader::text(std::string_view bytes) {
    GroupState *state = takeBytes(bytes);
    if (!state)
        return;
    GroupState &g = *state;
    switch (g.dest) {
    case Dest::Text:
        appendDecoded(bytes);
        break;
    case Dest::Pict: {
        QByteArray &data = pict_.data;
        const qsizetype base = data.size();
        data.resize(base + qsizetype(bytes.size() / 2) + 1);
        char *out = data.data() + base;
        for (const char ch : bytes) {
            const int v = hexDigit(ch);
            if (v < 0)
                continue;
            if (nibble_ < 0) {
                nibble_ = v;
            } else {
                *out++ = char(nibble_ * 16 + v);
                nibble_ = -1;
            }
        }
        data.resize(out - data.data());
        break;
    }
    case Dest::FieldInst:
        appendFieldBytes(bytes);
        break;
    case Dest::FontTable:
        for (const char ch : bytes) {
            if (ch == ';') {
                const QString name = (fontNameUnicode_ + decodedFontName()).trimmed();
                if (!name.isEmpty() || !fonts_.count(fontNumber_))
                    fonts_[fontNumber_] = Font{name, fontCharset_};
                fontName_.clear();
                fontNameUnicode_.clear();
            } else {
                fontName_.append(ch);
            }
        }
        break;
    case Dest::ShapeName:
        shapeName_.append(bytes.data(), qsizetype(bytes.size()));
        break;
    case Dest::ColorTable:
        for (const char ch : bytes) {
            if (ch == ';') {
                colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colorSet_ = false;
            }
        }
        break;
    default:
        break;
    }
}

void Reader::binary(std::string_view bytes) {
    if (stack_.empty())
        return;
    if (skipOne())
        return;
    if (top().dest == Dest::Pict)
        pict_.data.append(bytes.data(), qsizetype(bytes.size()));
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

void readRtfInto(QTextDocument &doc, QByteArrayView bytes) {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    resetDecodedPictureBytes(doc);
    {
        Reader reader(doc);
        // Anything before the opening brace (white space) is not part of the document.
        qsizetype start = 0;
        while (start < bytes.size() && bytes[start] != '{')
            ++start;
        tokenize(bytes.sliced(start), reader);
        reader.finish();
    }
    doc.setUndoRedoEnabled(undo);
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

} // namespace qd::rtf
