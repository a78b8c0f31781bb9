#pragma once
// The reader's small handlers, one per destination or feature, each over the group state it is
// given: control words after their kind is applied, Unicode characters and their fallback
// bytes, fields and hyperlinks, pictures and shapes.
#include "keywords.h"
#include "picture.h"
#include "reader_state.h"

#include <QString>

#include <array>
#include <string_view>
#include <vector>

namespace qd::rtf::detail {

// A control word once its kind is applied: a toggle's value is 0 (off) or its meaning (1, or
// the underline kind); a value word's is its parameter (given: it had one); a flag's is 0; a
// symbol's is its character.
struct Word {
    Kw id;
    Kind kind;
    int value;
    bool given;
};
Word wordOf(const Keyword &k, bool hasParam, int param);

// Character and paragraph formatting of text (\b, \fs, \qc, \li, \pard ...). False for a word
// that formats nothing.
bool applyFormatWord(CharState &chr, ParaState &para, const Word &w);

// ---------------------------------------------------------------------------------------------
// Unicode: \uN gives a character, then \ucN bytes (or symbols, or words) stand for it in older
// readers and are skipped. \upr{ansi}{\*\ud{unicode}} shows only the \ud group.

// \uN's parameter is a signed 16-bit number: negative values stand for the upper half.
inline int unicodeParam(int param) {
    return param < 0 && param >= -32768 ? param + 65536 : param;
}

class UnicodeSkip {
public:
    void start(int count) { m_left = count; }
    // A group starts or ends: nothing more is skipped.
    void reset() { m_left = 0; }
    // Takes one character of the fallback; false when none is left to skip.
    bool skipOne();
    // Drops from the front of bytes what is still to be skipped.
    void drop(std::string_view &bytes);

private:
    int m_left = 0;
};

void startUpr(GroupState &g);
void startUd(GroupState &g);

// ---------------------------------------------------------------------------------------------
// Fields: {\field{\*\fldinst HYPERLINK "address"}{\fldrslt shown text}}.

class FieldTable {
public:
    // A \field group: the number of its instruction.
    int open();
    // Characters of the field's instruction.
    void append(int field, QChar c);
    void append(int field, std::string_view bytes, const std::array<char16_t, 256> &table);
    // \fldrslt: the index of the address the result links to; -1 when the field is no link.
    int resultLink(int field);
    const std::vector<QString> &links() const { return m_links; }

    // The address of a HYPERLINK instruction ("#anchor" appended for \l); empty for others.
    static QString hyperlinkOf(const QString &instruction);

private:
    std::vector<QString> m_instructions;
    std::vector<QString> m_links;
};

// ---------------------------------------------------------------------------------------------
// Pictures: {\pict\pngblip\picwN... hex data or \binN bytes}.

class PictureReader {
public:
    void begin();
    // Every word of the picture is kept to be written back as it came (k: nullptr when the
    // word is unknown).
    void word(std::string_view name, bool hasParam, int param, const Keyword *k);
    // Hexadecimal data; other bytes are ignored, and a digit pair may span two calls.
    void hex(std::string_view text);
    void binary(std::string_view bytes) {
        m_info.data.append(bytes.data(), qsizetype(bytes.size()));
    }
    const PictureInfo &info() const { return m_info; }
    PictureInfo take();

private:
    PictureInfo m_info;
    int m_nibble = -1;
};

// ---------------------------------------------------------------------------------------------
// Shapes and their alternatives. Of {\*\shppict ...}{\nonshppict ...} with nothing between them
// only the first is shown; of a shape only its picture (the "pib" property) or, without one, its
// result group.

class ShapeReader {
public:
    // \shp, \shpinst, \shprslt, \sn, \sv, \shppict, \nonshppict. contentMark: the text sink's
    // count of content, which tells whether anything came since an alternative closed.
    void destination(GroupState &g, Kw id, quint64 contentMark);
    // Text of a \sn group: the property's name.
    void name(std::string_view bytes) { m_name.append(bytes.data(), qsizetype(bytes.size())); }
    // A group closes (the alternatives remember which was shown).
    void groupClosed(const GroupState &closing, quint64 contentMark);

private:
    int pairTaken(quint64 contentMark) const { return contentMark == m_takenAt ? m_taken : 0; }

    QByteArray m_name;      // name of the shape property being read
    bool m_picture = false; // the shape's own picture was shown; its result is not
    int m_taken = 0;        // 1 \shppict, 2 \nonshppict: the alternative last shown
    quint64 m_takenAt = 0;
};

// Destinations that show content again inside a skipped group: \ud inside \upr, a shape's
// property name and value.
bool reopensSkipped(const GroupState &g, Kw id);

} // namespace qd::rtf::detail
