#pragma once
// The control words the reader knows, in one sorted table. Each has a kind that decides how the
// reader dispatches it; words not in the table are ignored (their group is skipped after \*).
#include <cstdint>
#include <string_view>

namespace qd::rtf::detail {

enum class Kind : std::uint8_t {
    Flag,        // no parameter meaning (\pard, \plain, \par ...)
    Toggle,      // on without a parameter or with one other than 0 (\b, \i ...)
    Value,       // takes its parameter (\fs24, \cf1 ...)
    Destination, // changes where the group's content goes (\fonttbl, \pict ...)
    Symbol,      // stands for one character (\tab, \emdash ...)
};

enum class Kw : std::uint8_t {
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Uc,
    U,
    Upr,
    Ud,
    // destinations
    Fonttbl,
    Colortbl,
    Skip,
    Pict,
    Field,
    Fldinst,
    Fldrslt,
    Shppict,
    Nonshppict,
    Shp,
    Shpinst,
    Shprslt,
    Sn,
    Sv,
    Text,
    // character format
    Plain,
    B,
    I,
    Strike,
    Underline,
    Ulnone,
    F,
    Fs,
    Cf,
    Cb,
    Highlight,
    Chcbpat,
    Super,
    Sub,
    Nosupersub,
    // paragraph format
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    Slmult,
    // breaks
    Par,
    Line,
    Cell,
    Row,
    Sect,
    // tables
    Fcharset,
    Red,
    Green,
    Blue,
    // pictures
    Blip,
    Picw,
    Pich,
    Picwgoal,
    Pichgoal,
    Picscalex,
    Picscaley,
    Wbmbitspixel,
    Wbmwidthbytes,
    // a character
    Char,
};

struct Keyword {
    std::string_view name;
    Kind kind;
    Kw id;
    int arg; // Symbol: the character; Underline: the underline kind; Blip: the picture kind
};

// Picture kinds (arg of Blip).
enum PictureKind { PicPng = 1, PicJpeg, PicEmf, PicWmf, PicDib, PicWbitmap, PicOther };

const Keyword *findKeyword(std::string_view name);

// Underline kinds: 1 is plain \ul; the name of kind k is underlineName(k).
int underlineKindCount();
std::string_view underlineName(int kind);

} // namespace qd::rtf::detail
