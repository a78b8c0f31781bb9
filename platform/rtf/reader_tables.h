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
    void number(int n) { number_ = n, charset_ = -1; }
    void charset(int c) { charset_ = c; }
    // \uN: a character of the name the code page cannot hold.
    void unicode(int value, int codePage);
    // Text: ';' ends an entry. codePage decodes the name when the entry names no character set.
    void text(std::string_view bytes, int codePage);
    // Bytes of the name that cannot end it (\'hh, \{).
    void nameBytes(std::string_view bytes) { name_.append(bytes.data(), qsizetype(bytes.size())); }
    // Whether an entry has a name not yet ended by ';'.
    bool pending() const { return !name_.isEmpty() || !nameUnicode_.isEmpty(); }

    const Font *find(int number) const;

private:
    QString decodedName(int codePage) const;

    std::map<int, Font> fonts_;
    int number_ = 0;
    int charset_ = -1;
    QByteArray name_;
    QString nameUnicode_; // the name up to its last \uN, already decoded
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
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool set_ = false;
};

// How a byte of text decodes: by the code page of the font's character set, the document's code
// page (\ansicpg) when the font names none, or the Symbol font's own table.
class CharDecoder {
public:
    using Table = std::array<char16_t, 256>;
    explicit CharDecoder(const FontTable &fonts) : fonts_(fonts) {}

    void setCodePage(int codePage) { codePage_ = codePage, cached_ = nullptr; }
    int codePage() const { return codePage_; }
    void setDefaultFont(int font) { deff_ = font, cached_ = nullptr; }
    int defaultFont() const { return deff_; }
    // The font table changed.
    void fontsChanged() { cached_ = nullptr; }

    // The table for text in font (-1: the default font).
    const Table &table(int font);

private:
    const FontTable &fonts_;
    int codePage_ = 1252;
    int deff_ = 0;
    int cachedFont_ = 0;
    const Table *cached_ = nullptr; // the table of cachedFont_; nullptr: to be looked up again
    std::map<int, Table> tables_;   // by code page
};

// The character formats of runs, from their group state. Recently made formats are kept, since
// a document uses only a few.
class CharFormats {
public:
    CharFormats(const FontTable &fonts, const ColorTable &colors, const CharDecoder &decoder,
                const std::vector<QString> &links)
        : fonts_(fonts), colors_(colors), decoder_(decoder), links_(links) {}

    QTextCharFormat format(const CharState &state);
    // The tables changed: formats made so far may be wrong.
    void forget() { made_.clear(); }

private:
    const FontTable &fonts_;
    const ColorTable &colors_;
    const CharDecoder &decoder_;
    const std::vector<QString> &links_;
    std::vector<std::pair<CharState, QTextCharFormat>> made_;
};

QTextBlockFormat blockFormatOf(const ParaState &state);

} // namespace qd::rtf::detail
