/*
 * Ties RTF control words to the action, id and argument they stand for, and turns underline kinds
 * back into control words. One constexpr table serves both directions: findKeyword bisects it by
 * name, while the underline count and the array of underline words are derived from it at compile
 * time, so a row added to the table reaches lookup and naming together. Several words may share an
 * id, as cell and nestcell do, and what the argument means depends on that id: a code point for
 * Char, a picture format for Blip, a kind for Underline. Nothing here changes at run time, so the
 * functions can be called in any order.
 */
#include "keywords.h"

#include <algorithm>
#include <array>

namespace qd::rtf::detail {
namespace {

using K = Kind;

// Sorted by name (checked below at compile time).
constexpr std::array kKeywords = std::to_array<Keyword>({
    {"ansi", K::Flag, Kw::Ansi, 0},
    {"ansicpg", K::Value, Kw::Ansicpg, 0},
    {"b", K::Toggle, Kw::B, 0},
    {"blue", K::Value, Kw::Blue, 0},
    {"bullet", K::Symbol, Kw::Char, 0x2022},
    {"cb", K::Value, Kw::Cb, 0},
    {"cell", K::Flag, Kw::Cell, 0},
    {"cf", K::Value, Kw::Cf, 0},
    {"chcbpat", K::Value, Kw::Chcbpat, 0},
    {"colorschememapping", K::Destination, Kw::Skip, 0},
    {"colortbl", K::Destination, Kw::Colortbl, 0},
    {"datastore", K::Destination, Kw::Skip, 0},
    {"deff", K::Value, Kw::Deff, 0},
    {"dibitmap", K::Value, Kw::Blip, PicDib},
    {"do", K::Destination, Kw::Skip, 0},
    {"emdash", K::Symbol, Kw::Char, 0x2014},
    {"emfblip", K::Value, Kw::Blip, PicEmf},
    {"emspace", K::Symbol, Kw::Char, 0x2003},
    {"endash", K::Symbol, Kw::Char, 0x2013},
    {"enspace", K::Symbol, Kw::Char, 0x2002},
    {"f", K::Value, Kw::F, 0},
    {"fcharset", K::Value, Kw::Fcharset, 0},
    {"fi", K::Value, Kw::Fi, 0},
    {"field", K::Destination, Kw::Field, 0},
    {"fldinst", K::Destination, Kw::Fldinst, 0},
    {"fldrslt", K::Destination, Kw::Fldrslt, 0},
    {"fonttbl", K::Destination, Kw::Fonttbl, 0},
    {"footer", K::Destination, Kw::Skip, 0},
    {"footerf", K::Destination, Kw::Skip, 0},
    {"footerl", K::Destination, Kw::Skip, 0},
    {"footerr", K::Destination, Kw::Skip, 0},
    {"footnote", K::Destination, Kw::Skip, 0},
    {"fs", K::Value, Kw::Fs, 0},
    {"green", K::Value, Kw::Green, 0},
    {"header", K::Destination, Kw::Skip, 0},
    {"headerf", K::Destination, Kw::Skip, 0},
    {"headerl", K::Destination, Kw::Skip, 0},
    {"headerr", K::Destination, Kw::Skip, 0},
    {"highlight", K::Value, Kw::Highlight, 0},
    {"i", K::Toggle, Kw::I, 0},
    {"info", K::Destination, Kw::Skip, 0},
    {"jpegblip", K::Value, Kw::Blip, PicJpeg},
    {"latentstyles", K::Destination, Kw::Skip, 0},
    {"ldblquote", K::Symbol, Kw::Char, 0x201C},
    {"li", K::Value, Kw::Li, 0},
    {"lin", K::Value, Kw::Li, 0},
    {"line", K::Flag, Kw::Line, 0},
    {"listoverridetable", K::Destination, Kw::Skip, 0},
    {"listtable", K::Destination, Kw::Skip, 0},
    {"lquote", K::Symbol, Kw::Char, 0x2018},
    {"ltrmark", K::Symbol, Kw::Char, 0x200E},
    {"mac", K::Flag, Kw::Mac, 0},
    {"macpict", K::Value, Kw::Blip, PicOther},
    {"nestcell", K::Flag, Kw::Cell, 0},
    {"nestrow", K::Flag, Kw::Row, 0},
    {"nonshppict", K::Destination, Kw::Nonshppict, 0},
    {"nosupersub", K::Flag, Kw::Nosupersub, 0},
    {"objdata", K::Destination, Kw::Skip, 0},
    // A page break inside a paragraph ends it, as a word processor shows it.
    {"page", K::Flag, Kw::Sect, 0},
    {"par", K::Flag, Kw::Par, 0},
    {"pard", K::Flag, Kw::Pard, 0},
    {"pc", K::Flag, Kw::Pc, 0},
    {"pca", K::Flag, Kw::Pca, 0},
    {"pich", K::Value, Kw::Pich, 0},
    {"pichgoal", K::Value, Kw::Pichgoal, 0},
    {"picscalex", K::Value, Kw::Picscalex, 0},
    {"picscaley", K::Value, Kw::Picscaley, 0},
    {"pict", K::Destination, Kw::Pict, 0},
    {"picw", K::Value, Kw::Picw, 0},
    {"picwgoal", K::Value, Kw::Picwgoal, 0},
    {"plain", K::Flag, Kw::Plain, 0},
    {"pmmetafile", K::Value, Kw::Blip, PicOther},
    {"pn", K::Destination, Kw::Skip, 0},
    {"pngblip", K::Value, Kw::Blip, PicPng},
    {"qc", K::Flag, Kw::Qc, 0},
    {"qd", K::Flag, Kw::Qj, 0},
    {"qj", K::Flag, Kw::Qj, 0},
    {"ql", K::Flag, Kw::Ql, 0},
    {"qmspace", K::Symbol, Kw::Char, 0x2005},
    {"qr", K::Flag, Kw::Qr, 0},
    {"rdblquote", K::Symbol, Kw::Char, 0x201D},
    {"red", K::Value, Kw::Red, 0},
    {"revtbl", K::Destination, Kw::Skip, 0},
    {"ri", K::Value, Kw::Ri, 0},
    {"rin", K::Value, Kw::Ri, 0},
    {"row", K::Flag, Kw::Row, 0},
    {"rquote", K::Symbol, Kw::Char, 0x2019},
    {"rtf", K::Flag, Kw::Rtf, 0},
    {"rtlmark", K::Symbol, Kw::Char, 0x200F},
    {"sa", K::Value, Kw::Sa, 0},
    {"sb", K::Value, Kw::Sb, 0},
    {"sect", K::Flag, Kw::Sect, 0},
    {"shp", K::Destination, Kw::Shp, 0},
    {"shpinst", K::Destination, Kw::Shpinst, 0},
    {"shppict", K::Destination, Kw::Shppict, 0},
    {"shprslt", K::Destination, Kw::Shprslt, 0},
    {"sl", K::Value, Kw::Sl, 0},
    {"slmult", K::Value, Kw::Slmult, 0},
    {"sn", K::Destination, Kw::Sn, 0},
    {"strike", K::Toggle, Kw::Strike, 0},
    {"striked", K::Toggle, Kw::Strike, 0},
    {"stylesheet", K::Destination, Kw::Skip, 0},
    {"sub", K::Flag, Kw::Sub, 0},
    {"super", K::Flag, Kw::Super, 0},
    {"sv", K::Destination, Kw::Sv, 0},
    {"tab", K::Symbol, Kw::Char, 0x0009},
    {"tc", K::Destination, Kw::Skip, 0},
    {"themedata", K::Destination, Kw::Skip, 0},
    {"txe", K::Destination, Kw::Skip, 0},
    {"u", K::Value, Kw::U, 0},
    {"uc", K::Value, Kw::Uc, 0},
    {"ud", K::Destination, Kw::Ud, 0},
    {"ul", K::Toggle, Kw::Underline, 1},
    {"uld", K::Toggle, Kw::Underline, 2},
    {"uldash", K::Toggle, Kw::Underline, 3},
    {"uldashd", K::Toggle, Kw::Underline, 4},
    {"uldashdd", K::Toggle, Kw::Underline, 5},
    {"uldb", K::Toggle, Kw::Underline, 6},
    {"ulhwave", K::Toggle, Kw::Underline, 7},
    {"ulldash", K::Toggle, Kw::Underline, 8},
    {"ulnone", K::Flag, Kw::Ulnone, 0},
    {"ulth", K::Toggle, Kw::Underline, 9},
    {"ulthd", K::Toggle, Kw::Underline, 10},
    {"ulthdash", K::Toggle, Kw::Underline, 11},
    {"ulthdashd", K::Toggle, Kw::Underline, 12},
    {"ulthdashdd", K::Toggle, Kw::Underline, 13},
    {"ulthldash", K::Toggle, Kw::Underline, 14},
    {"ululdbwave", K::Toggle, Kw::Underline, 15},
    {"ulw", K::Toggle, Kw::Underline, 16},
    {"ulwave", K::Toggle, Kw::Underline, 17},
    {"upr", K::Destination, Kw::Upr, 0},
    {"wbitmap", K::Value, Kw::Blip, PicWbitmap},
    {"wbmbitspixel", K::Value, Kw::Wbmbitspixel, 0},
    {"wbmwidthbytes", K::Value, Kw::Wbmwidthbytes, 0},
    {"wmetafile", K::Value, Kw::Blip, PicWmf},
    {"xe", K::Destination, Kw::Skip, 0},
    {"zwj", K::Symbol, Kw::Char, 0x200D},
    {"zwnj", K::Symbol, Kw::Char, 0x200C},
});

// findKeyword's binary search relies on this order; a row out of place could hide itself or other
// words from it. A name sorts before longer names that begin with it, so ul stands before uld and
// uldash before uldashd. Equal neighbours pass this check, and the search would then return the
// first of them.
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end(),
                             [](const Keyword &a, const Keyword &b) { return a.name < b.name; }),
              "the keyword table must stay sorted");

// Underline kinds are the arguments of the underline words in the table: kind k is written with
// the word whose argument is k.
constexpr int kUnderlineKinds = [] {
    // Takes the highest argument rather than counting rows, so two words may share a kind without
    // raising the number. With the table above it comes to 17, from ulwave. ulnone has an id of
    // its own and plays no part.
    int n = 0;
    for (const Keyword &k : kKeywords)
        if (k.id == Kw::Underline)
            n = std::max(n, k.arg);
    return n;
}();

constexpr auto kUnderlineNames = [] {
    // One slot more than there are kinds, so that a kind is its own index; slot 0 stays empty
    // because no underline row has the argument 0.
    std::array<std::string_view, kUnderlineKinds + 1> names{};
    // Where several words share a kind, the first in table order is the one used for writing,
    // since a filled slot is not overwritten.
    for (const Keyword &k : kKeywords)
        if (k.id == Kw::Underline && names[std::size_t(k.arg)].empty())
            names[std::size_t(k.arg)] = k.name;
    return names;
}();

// underlineName falls back on slot 1, so renumbering the words must leave ul at 1.
static_assert(kUnderlineNames[1] == "ul", "kind 1 is the plain underline");
// Starts after the unused slot 0. A gap in the numbering, such as adding kind 19 without an 18,
// stops the build here instead of yielding an empty control word later.
static_assert(std::all_of(kUnderlineNames.begin() + 1, kUnderlineNames.end(),
                          [](std::string_view n) { return !n.empty(); }),
              "every underline kind needs a word");

} // namespace

// Looks for an exact, case-sensitive match. The name comes without its backslash and without a
// numeric parameter, as the table holds neither: b is found, b0 is not. The result points into the
// constant table, so it stays valid for the whole run and is not to be freed; an unknown word
// gives null.
const Keyword *findKeyword(std::string_view name) {
    const auto it =
        std::lower_bound(kKeywords.begin(), kKeywords.end(), name,
                         [](const Keyword &k, std::string_view n) { return k.name < n; });
    // The search yields the first name not less than the wanted one, which need not be equal: ulx
    // lands on upr, and zz lands past the last row. The end test has to come first, because the
    // end iterator must not be dereferenced.
    if (it == kKeywords.end() || it->name != name)
        return nullptr;
    return &*it;
}

// Valid kinds run from 1 up to and including this number.
int underlineKindCount() {
    return kUnderlineKinds;
}

// The reverse of findKeyword for underline words: ulth is read as kind 9, and kind 9 gives ulth
// again. The word is returned without a backslash.
std::string_view underlineName(int kind) {
    // Kind 0 also ends up here and gives ul, not an empty word, so a caller has to handle text
    // without underline before asking.
    if (kind < 1 || kind > kUnderlineKinds)
        return kUnderlineNames[1];
    return kUnderlineNames[std::size_t(kind)];
}

} // namespace qd::rtf::detail
