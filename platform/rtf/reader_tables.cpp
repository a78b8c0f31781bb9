/*
 * Turns the font and colour tables of an RTF, together with group states, into byte-to-character
 * tables and Qt formats. Font and colour entries are gathered piece by piece and stored at their
 * ';'. The decoder and the character formats read those tables through references and keep earlier
 * results, so after a table or the default font changes, fontsChanged() and forget() have to run
 * before the next lookup. Paragraph formats need no table and are built afresh on each call.
 */
#include "reader_tables.h"

#include "picture.h"
#include "rtf_internal.h"

#include "platform/codepage/codepage.h"

#include <QFont>

#include <algorithm>

namespace qd::rtf::detail {
namespace {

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
// A key of m_tables only: table() fills its entry from kSymbolFont and does not pass it to
// codepage::toUnicode().
constexpr int kSymbolCodePage = -2;

} // namespace

// ---------------------------------------------------------------------------------------------
// Fonts

void FontTable::begin() {
    m_name.clear();
    m_nameUnicode.clear();
    m_charset = -1;
}

QString FontTable::decodedName(int codePage) const {
    return codepage::toUnicode(m_name, codePageOfCharset(m_charset, codePage));
}

void FontTable::unicode(int value, int codePage) {
    // A name the code page cannot hold, as we write it too.
    m_nameUnicode += decodedName(codePage);
    m_name.clear();
    if (value > 0 && value <= 0xFFFF)
        m_nameUnicode.append(QChar(char16_t(value)));
}

// A name may be spread over several calls, since its parts wait in the members until ';'.
void FontTable::text(std::string_view bytes, int codePage) {
    for (const char ch : bytes) {
        if (ch == ';') {
            // m_nameUnicode holds the earlier part of the name, so it goes first. A nameless entry
            // with a new number is stored too: its character set still decides how text decodes.
            const QString name = (m_nameUnicode + decodedName(codePage)).trimmed();
            // An entry without a name does not wipe out the one of the same number.
            if (!name.isEmpty() || !m_fonts.count(m_number))
                m_fonts[m_number] = Font{name, m_charset};
            m_name.clear();
            m_nameUnicode.clear();
        } else {
            m_name.append(ch);
        }
    }
}

// Fonts are never erased and map nodes do not move, so the pointer outlives later additions; an
// entry read again under the same number changes what it points to.
const Font *FontTable::find(int number) const {
    const auto it = m_fonts.find(number);
    return it == m_fonts.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Colours

void ColorTable::begin() {
    m_colors.clear();
    m_red = m_green = m_blue = 0;
    m_set = false;
}

void ColorTable::component(Kw id, int value) {
    // Setting m_set even for a zero is what tells black (\red0\green0\blue0;) from an automatic
    // entry (a bare ';').
    const int v = std::clamp(value, 0, 255);
    if (id == Kw::Red)
        m_red = v, m_set = true;
    else if (id == Kw::Green)
        m_green = v, m_set = true;
    else if (id == Kw::Blue)
        m_blue = v, m_set = true;
}

void ColorTable::text(std::string_view bytes) {
    for (const char ch : bytes) {
        if (ch == ';') {
            // The text ";\red255;" gives an invalid colour at index 0 and pure red at index 1, the
            // components not named counting as 0.
            m_colors.push_back(m_set ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_set = false;
        }
    }
}

QColor ColorTable::at(int index) const {
    if (index <= 0 || index >= int(m_colors.size()))
        return {};
    return m_colors[std::size_t(index)];
}

// ---------------------------------------------------------------------------------------------
// Decoding

const CharDecoder::Table &CharDecoder::table(int font) {
    // Resolved before the cache test, so -1 and the default font's own number share one cached
    // result.
    if (font < 0)
        font = m_deff;
    if (m_cached && font == m_cachedFont)
        return *m_cached;
    int cp = m_codePage;
    if (const Font *f = m_fonts.find(font)) {
        // A font number missing from the table skips this and decodes by the document's code page.
        cp = codePageOfCharset(f->charset, m_codePage);
        if (f->charset == 2 && f->name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            cp = kSymbolCodePage;
    }
    // A table depends on its code page alone, so it survives font changes. The map never moves its
    // nodes, which keeps m_cached and references already returned valid when another code page is
    // added.
    auto [slot, fresh] = m_tables.try_emplace(cp);
    if (fresh && cp == kSymbolCodePage) {
        std::copy(std::begin(kSymbolFont), std::end(kSymbolFont), slot->second.begin());
    } else if (fresh) {
        // All 256 byte values are decoded in one call. Reading the result by byte value relies on
        // one UTF-16 unit per byte, as in a single-byte code page.
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString chars = codepage::toUnicode(all, cp);
        for (int b = 0; b < 256; ++b)
            slot->second[std::size_t(b)] = chars.at(b).unicode();
    }
    m_cachedFont = font;
    m_cached = &slot->second;
    return *m_cached;
}

// ---------------------------------------------------------------------------------------------
// Formats

QTextCharFormat CharFormats::format(const CharState &s) {
    // The whole state is compared, so a new field in CharState takes part without a change here.
    for (const auto &[state, format] : m_made)
        if (state == s)
            return format;
    QTextCharFormat f;
    // The default font comes from the decoder, so formats made for font -1 go stale when it
    // changes.
    const Font *font = m_fonts.find(s.font >= 0 ? s.font : m_decoder.defaultFont());
    if (font && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    // Half-points to points: 21 gives 10.5. Zero or a negative size falls back to 12, the size of
    // a fresh CharState.
    f.setFontPointSize(s.fs > 0 ? s.fs / 2.0 : 12.0);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    if (s.strike)
        f.setFontStrikeOut(true);
    if (s.underline) {
        f.setFontUnderline(true);
        f.setUnderlineStyle(underlineStyleOf(s.underline));
        // The number is kept beside the Qt style for kinds other than 1, as the style alone may
        // not tell them apart.
        if (s.underline != 1)
            f.setProperty(PropUnderlineKind, s.underline);
    }
    // An automatic or unknown colour leaves the brush unset, so the default colour shows through.
    if (const QColor fg = m_colors.at(s.fg); fg.isValid())
        f.setForeground(fg);
    if (const QColor bg = m_colors.at(s.bg); bg.isValid())
        f.setBackground(bg);
    if (s.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (s.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (s.link >= 0 && s.link < int(m_links.size())) {
        f.setAnchor(true);
        f.setAnchorHref(m_links[std::size_t(s.link)]);
    }
    // Emptying the list at 64 entries bounds the linear search above; formats still in use are
    // simply made again.
    if (m_made.size() >= 64)
        m_made.clear();
    m_made.emplace_back(s, f);
    return f;
}

QTextBlockFormat blockFormatOf(const ParaState &p) {
    QTextBlockFormat f;
    f.setAlignment(alignmentToQt(Alignment(p.align)));
    if (p.given)
        f.setProperty(PropParaGiven, true);
    // Zero values leave their property unset, here and for the measures below.
    if (p.li)
        f.setLeftMargin(qd::twipsToPixelsExact(p.li));
    if (p.ri)
        f.setRightMargin(qd::twipsToPixelsExact(p.ri));
    if (p.fi)
        f.setTextIndent(qd::twipsToPixelsExact(p.fi));
    if (p.sb)
        f.setTopMargin(qd::twipsToPixelsExact(p.sb));
    if (p.sa)
        f.setBottomMargin(qd::twipsToPixelsExact(p.sa));
    // With slmult set, sl counts in 240ths of a line: 360 gives 150 percent. Otherwise it is a
    // height in twips, where the sign chooses: -240 fixes the line at 240 twips, 240 only sets a
    // minimum. Zero keeps the default height.
    if (p.sl != 0) {
        if (p.slmult)
            f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl < 0)
            f.setLineHeight(qd::twipsToPixelsExact(-p.sl), QTextBlockFormat::FixedHeight);
        else
            f.setLineHeight(qd::twipsToPixelsExact(p.sl), QTextBlockFormat::MinimumHeight);
    }
    return f;
}

} // namespace qd::rtf::detail
