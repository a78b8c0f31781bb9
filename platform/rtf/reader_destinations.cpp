/*
 * Turns control words and raw data into changes of the group state, field addresses, picture
 * records and shape choices. The reader first passes a keyword through wordOf(), then offers it to
 * applyFormatWord(); destinations go to the upr, field, picture and shape handlers. What must end
 * with a group lives in GroupState, while the field table, picture reader and shape reader keep
 * what has to outlast one. Order matters: a field's instruction is read before its result,
 * PictureReader::begin() precedes the data and take() ends it, and a shape's properties come
 * before its result group.
 */
#include "reader_destinations.h"

#include "rtf.h"
#include "tokenizer.h"

#include <QStringList>

#include <algorithm>

namespace qd::rtf::detail {

// Gives later code a single value to test. \b and \b1 give at least 1, \b0 gives 0, and an
// underline word whose arg is 3 gives 3, so the kind of line survives in the value.
Word wordOf(const Keyword &k, bool hasParam, int param) {
    switch (k.kind) {
    case Kind::Toggle: {
        const bool on = !hasParam || param != 0;
        return {k.id, k.kind, on ? std::max(k.arg, 1) : 0, hasParam};
    }
    case Kind::Value:
        return {k.id, k.kind, param, hasParam};
    case Kind::Symbol:
        return {k.id, k.kind, k.arg, false};
    case Kind::Flag:
    case Kind::Destination:
        break;
    }
    return {k.id, k.kind, 0, false};
}

namespace {
// True means the word was a paragraph word, even if the value did not change; the caller relies on
// this to mark the paragraph as given.
bool applyParaWord(ParaState &p, const Word &w) {
    switch (w.id) {
    case Kw::Pard:
        p = ParaState{};
        return true;
    case Kw::Ql:
        p.align = int(Alignment::Left);
        return true;
    case Kw::Qc:
        p.align = int(Alignment::Center);
        return true;
    case Kw::Qr:
        p.align = int(Alignment::Right);
        return true;
    case Kw::Qj:
        p.align = int(Alignment::Justify);
        return true;
    case Kw::Li:
        // Indents may be negative, so \li-100 stays -100, while the spacing of \sb and \sa is held
        // at zero or more.
        p.li = std::clamp(w.value, -31680, 31680);
        return true;
    case Kw::Ri:
        p.ri = std::clamp(w.value, -31680, 31680);
        return true;
    case Kw::Fi:
        p.fi = std::clamp(w.value, -31680, 31680);
        return true;
    case Kw::Sb:
        p.sb = std::clamp(w.value, 0, 31680);
        return true;
    case Kw::Sa:
        p.sa = std::clamp(w.value, 0, 31680);
        return true;
    case Kw::Sl:
        p.sl = std::clamp(w.value, -31680, 31680);
        return true;
    case Kw::Slmult:
        // \slmult without a parameter counts as 1.
        p.slmult = !w.given || w.value != 0 ? 1 : 0;
        return true;
    default:
        return false;
    }
}
} // namespace

bool applyFormatWord(CharState &c, ParaState &p, const Word &w) {
    switch (w.id) {
    case Kw::Plain: {
        // A hyperlink's text stays a link whatever it resets.
        const int link = c.link;
        c = CharState{};
        c.link = link;
        return true;
    }
    case Kw::B:
        c.bold = w.value != 0;
        return true;
    case Kw::I:
        c.italic = w.value != 0;
        return true;
    case Kw::Strike:
        c.strike = w.value != 0;
        return true;
    case Kw::Underline:
        c.underline = w.value;
        return true;
    case Kw::Ulnone:
        c.underline = 0;
        return true;
    case Kw::F:
        c.font = w.value;
        return true;
    case Kw::Fs:
        // \fs alone means 24, while \fs0 is raised to 1, so a size is never zero or negative.
        c.fs = w.given ? std::clamp(w.value, 1, 3276) : 24;
        return true;
    case Kw::Cf:
        c.fg = std::max(w.value, 0);
        return true;
    case Kw::Cb:
    // Three words share one background field, so the last one read wins.
    case Kw::Highlight:
    case Kw::Chcbpat:
        c.bg = std::max(w.value, 0);
        return true;
    case Kw::Super:
        c.vertical = 1;
        return true;
    case Kw::Sub:
        c.vertical = -1;
        return true;
    case Kw::Nosupersub:
        c.vertical = 0;
        return true;
    default:
        break;
    }
    if (!applyParaWord(p, w))
        return false;
    // Set after the word is applied, because \pard replaces the whole state and would clear it. A
    // bare \pard therefore still counts as a given format.
    p.given = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Unicode

bool UnicodeSkip::skipOne() {
    if (m_left <= 0)
        return false;
    --m_left;
    return true;
}

// May use up only part of the count: with 3 left and two bytes at hand both are dropped, and 1
// remains for the next text, symbol or word.
void UnicodeSkip::drop(std::string_view &bytes) {
    if (m_left <= 0)
        return;
    const std::size_t n = std::min<std::size_t>(std::size_t(m_left), bytes.size());
    bytes.remove_prefix(n);
    m_left -= int(n);
}

void startUpr(GroupState &g) {
    g.uprOuter = g.dest;
    g.inUpr = true;
    g.dest = Dest::Skip;
}

void startUd(GroupState &g) {
    if (g.inUpr)
        g.dest = g.uprOuter;
}

bool reopensSkipped(const GroupState &g, Kw id) {
    return (id == Kw::Ud && g.inUpr) || (g.inShape && (id == Kw::Sn || id == Kw::Sv));
}

// ---------------------------------------------------------------------------------------------
// Fields

int FieldTable::open() {
    // Instructions are only ever added, so a number stored in a group state stays valid.
    m_instructions.emplace_back();
    return int(m_instructions.size()) - 1;
}

void FieldTable::append(int field, QChar c) {
    if (field >= 0 && field < int(m_instructions.size()))
        m_instructions[std::size_t(field)].append(c);
}

void FieldTable::append(int field, std::string_view bytes, const std::array<char16_t, 256> &table) {
    if (field < 0 || field >= int(m_instructions.size()))
        return;
    QString &instruction = m_instructions[std::size_t(field)];
    for (const char ch : bytes)
        instruction.append(QChar(table[static_cast<unsigned char>(ch)]));
}

// Parses the instruction collected so far, so text appended later has no effect on the link. Each
// successful call adds an entry, even for an address already in the list.
int FieldTable::resultLink(int field) {
    if (field < 0 || field >= int(m_instructions.size()))
        return -1;
    const QString address = hyperlinkOf(m_instructions[std::size_t(field)]);
    if (address.isEmpty())
        return -1;
    m_links.push_back(address);
    return int(m_links.size()) - 1;
}

QString FieldTable::hyperlinkOf(const QString &instruction) {
    // HYPERLINK "address" [\l "anchor"] [\o "tip"] [\t "frame"] [\m] [\n] [\h]
    QStringList args;
    // Splits at white space, with quotes keeping a part whole: HYPERLINK "a b" \l "c" gives
    // HYPERLINK, a b, \l and c, and the result is a b#c.
    for (qsizetype i = 0; i < instruction.size();) {
        const QChar c = instruction.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype close = instruction.indexOf(QLatin1Char('"'), i + 1);
            // A missing closing quote makes the argument run to the end of the instruction.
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
        // \l, \o and \t consume the argument after them, so a tip or frame name is not taken for
        // the address. Other two-character switches are passed over alone.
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
    // With an anchor and no address the result is just "#anchor", which still counts as a link.
    if (!anchor.isEmpty())
        address += QLatin1Char('#') + anchor;
    return address;
}

// ---------------------------------------------------------------------------------------------
// Pictures

void PictureReader::begin() {
    m_info = PictureInfo{};
    m_nibble = -1;
}

void PictureReader::word(std::string_view name, bool hasParam, int param, const Keyword *k) {
    // Recorded before the keyword is looked at, so unknown words are kept too. An explicit zero is
    // written out, since hasParam decides and not the value.
    m_info.header += QLatin1Char('\\') + QLatin1String(name.data(), qsizetype(name.size()));
    if (hasParam)
        m_info.header += QString::number(param);
    if (!k)
        return;
    switch (k->id) {
    case Kw::Blip:
        m_info.kind = k->arg;
        break;
    case Kw::Picw:
        m_info.picw = param;
        break;
    case Kw::Pich:
        m_info.pich = param;
        break;
    case Kw::Picwgoal:
        m_info.goalw = param;
        break;
    case Kw::Pichgoal:
        m_info.goalh = param;
        break;
    case Kw::Picscalex:
        m_info.scalex = param;
        break;
    case Kw::Picscaley:
        m_info.scaley = param;
        break;
    case Kw::Wbmbitspixel:
        m_info.bitsPixel = param;
        break;
    case Kw::Wbmwidthbytes:
        m_info.widthBytes = param;
        break;
    default:
        break;
    }
}

void PictureReader::hex(std::string_view text) {
    QByteArray &data = m_info.data;
    const qsizetype base = data.size();
    // Room for the worst case: with a digit held over, three more digits make 3 / 2 + 1 = 2 bytes.
    // The final resize trims to what was really written.
    data.resize(base + qsizetype(text.size() / 2) + 1);
    char *out = data.data() + base;
    for (const char ch : text) {
        const int v = hexDigit(ch);
        // Line breaks and other non-digits are passed over without breaking up a pair.
        if (v < 0)
            continue;
        if (m_nibble < 0) {
            m_nibble = v;
        } else {
            *out++ = char(m_nibble * 16 + v);
            m_nibble = -1;
        }
    }
    data.resize(out - data.data());
}

PictureInfo PictureReader::take() {
    PictureInfo out = std::move(m_info);
    // A moved-from record has no dependable content, so it is replaced by an empty one.
    m_info = PictureInfo{};
    return out;
}

// ---------------------------------------------------------------------------------------------
// Shapes

void ShapeReader::destination(GroupState &g, Kw id, quint64 contentMark) {
    switch (id) {
    case Kw::Shppict:
    case Kw::Nonshppict: {
        const int kind = id == Kw::Shppict ? 1 : 2;
        // Non-zero only if no content came since the last alternative closed. After a \shppict
        // directly followed by \nonshppict, taken is 1 and kind is 2, so the second is skipped;
        // with text between them it is shown.
        const int taken = pairTaken(contentMark);
        if (taken && taken != kind) {
            g.dest = Dest::Skip;
        } else {
            g.pairGroup = true;
            g.pairKind = kind;
        }
        break;
    }
    case Kw::Shp:
        // A new shape must not lose its result because an earlier one had a picture.
        m_picture = false;
        break;
    case Kw::Shpinst:
        // The old destination is read before it is overwritten: properties may reopen the group
        // only if the shape stands where text is shown.
        g.inShape = g.dest == Dest::Text;
        g.dest = Dest::Skip;
        break;
    case Kw::Shprslt:
        // Without a picture the destination is untouched and the result appears as ordinary
        // content.
        if (m_picture)
            g.dest = Dest::Skip;
        break;
    case Kw::Sn:
        g.dest = g.inShape ? Dest::ShapeName : Dest::Skip;
        // Names are built by appending, so the previous property's name has to go first.
        m_name.clear();
        break;
    case Kw::Sv:
        // The picture of a shape is its "pib" property.
        g.dest = g.inShape && m_name == "pib" ? Dest::Text : Dest::Skip;
        // Set when the value group opens, before any picture data has been read.
        if (g.dest == Dest::Text)
            m_picture = true;
        break;
    default:
        break;
    }
}

void ShapeReader::groupClosed(const GroupState &closing, quint64 contentMark) {
    // Nested groups have pairGroup cleared, so only the alternative's own end is recorded,
    // together with the content count at that moment.
    if (closing.pairGroup) {
        m_taken = closing.pairKind;
        m_takenAt = contentMark;
    }
}

} // namespace qd::rtf::detail
