#pragma once
// The reader's document tables: fonts, colours, and what they decide about text (how bytes
// decode, which character format a run gets).
#include "keywords.h"
#include "reader_state.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextCharFormat>

#include <array>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace qd::rtf::detail {

struct Font {
    QString name;
    int charset = -1;
};

// \fonttbl: entries "\fN\fcharsetC name;" in any number of groups.
class FontTable {
public:
    // A table starts: the entry being read is dropped (the fonts read so far stay).
    void begin();
    // \fN starts an entry; \fcharsetC sets its character set.
    void number(int n) { m_number = n, m_charset = -1; }
    void charset(int c) { m_charset = c; }
    // \uN: a character of the name the code page cannot hold.
    void unicode(int value, int codePage);
    // Text: ';' ends an entry. codePage decodes the name when the entry names no character set.
    void text(std::string_view bytes, int codePage);
    // Bytes of the name that cannot end it (\'hh, \{).
    void nameBytes(std::string_view bytes) { m_name.append(bytes.data(), qsizetype(bytes.size())); }
    // Whether an entry has a name not yet ended by ';'.
    bool pending() const { return !m_name.isEmpty() || !m_nameUnicode.isEmpty(); }

    const Font *find(int number) const;

private:
    QString decodedName(int codePage) const;

    std::map<int, Font> m_fonts;
    int m_number = 0;
    int m_charset = -1;
    QByteArray m_name;
    QString m_nameUnicode; // the name up to its last \uN, already decoded
};

// \colortbl: entries "\redR\greenG\blueB;"; an entry without components is the automatic colour.
class ColorTable {
public:
    // A table starts anew.
    void begin();
    // \red, \green, \blue (values clamped to 0..255); other words are ignored.
    void component(Kw id, int value);
    // Text: each ';' ends an entry.
    void text(std::string_view bytes);
    // The colour of entry index; invalid for 0, the automatic colour and indexes past the end.
    QColor at(int index) const;

private:
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_set = false;
};

// How a byte of text decodes: by the code page of the font's character set, the document's code
// page (\ansicpg) when the font names none, or the Symbol font's own table.
class CharDecoder {
public:
    using Table = std::array<char16_t, 256>;
    explicit CharDecoder(const FontTable &fonts) : m_fonts(fonts) {}

    void setCodePage(int codePage) { m_codePage = codePage, m_cached = nullptr; }
    int codePage() const { return m_codePage; }
    void setDefaultFont(int font) { m_deff = font, m_cached = nullptr; }
    int defaultFont() const { return m_deff; }
    // The font table changed.
    void fontsChanged() { m_cached = nullptr; }

    // The table for text in font (-1: the default font).
    const Table &table(int font);

private:
    const FontTable &m_fonts;
    int m_codePage = 1252;
    int m_deff = 0;
    int m_cachedFont = 0;
    const Table *m_cached = nullptr; // the table of m_cachedFont; nullptr: to be looked up again
    std::map<int, Table> m_tables;   // by code page
};

// The character formats of runs, from their group state. Recently made formats are kept, since
// a document uses only a few.
class CharFormats {
public:
    CharFormats(const FontTable &fonts, const ColorTable &colors, const CharDecoder &decoder,
                const std::vector<QString> &links)
        : m_fonts(fonts), m_colors(colors), m_decoder(decoder), m_links(links) {}

    QTextCharFormat format(const CharState &state);
    // The tables changed: formats made so far may be wrong.
    void forget() { m_made.clear(); }

private:
    const FontTable &m_fonts;
    const ColorTable &m_colors;
    const CharDecoder &m_decoder;
    const std::vector<QString> &m_links;
    std::vector<std::pair<CharState, QTextCharFormat>> m_made;
};

QTextBlockFormat blockFormatOf(const ParaState &state);

} // namespace qd::rtf::detail
