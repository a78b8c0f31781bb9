#pragma once
// The reader's group state: what a group changes and what its closing brace restores.
#include <cstdint>

namespace qd::rtf::detail {

struct CharState {
    int font = -1; // font number; -1: the default font (\deff)
    int fs = 24;   // half-points
    bool bold = false;
    bool italic = false;
    bool strike = false;
    int underline = 0; // underline kind, 0 none
    int fg = 0;        // colour-table index, 0 automatic
    int bg = 0;
    int vertical = 0; // 1 superscript, -1 subscript
    int link = -1;    // hyperlink address index
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    int align = 0;                              // Alignment code
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0; // twips
    int sl = 0, slmult = 0;
    bool given = false; // a paragraph word set it (a paste keeps such a format)
    bool operator==(const ParaState &) const = default;
};

enum class Dest : std::uint8_t { Text, Skip, FontTable, ColorTable, Pict, FieldInst, ShapeName };

struct GroupState {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    Dest uprOuter = Dest::Text; // where \ud sends its content inside \upr
    bool inUpr = false;
    bool inShape = false;   // inside a shape's properties: only its picture is shown
    bool star = false;      // \* seen; the next control word decides
    bool ownsPict = false;  // this group's closing brace ends the picture
    bool pairGroup = false; // \shppict or \nonshppict
    int pairKind = 0;
    int uc = 1;
    int field = -1;
};

} // namespace qd::rtf::detail
