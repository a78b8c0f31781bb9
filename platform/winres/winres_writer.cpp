#include "platform/winres/winres.h"

#include <QMap>

#include <cstdint>
#include <vector>

namespace qd::winres {

namespace {

constexpr std::uint32_t FileAlignment = 0x200;
constexpr std::uint32_t SectionAlignment = 0x1000;
constexpr std::uint32_t ResourceRva = SectionAlignment; // the one section, right after the headers
constexpr std::uint32_t HeadersSize = FileAlignment;
constexpr std::uint32_t PeOffset = 0x40; // right after the DOS header: no DOS stub

std::uint32_t alignUp(std::uint32_t v, std::uint32_t a) {
    return (v + a - 1) / a * a;
}

class Bytes {
public:
    void u8(std::uint8_t v) { m_data.append(char(v)); }
    void u16(std::uint16_t v) {
        u8(std::uint8_t(v));
        u8(std::uint8_t(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    void raw(const char *s, int n) { m_data.append(s, n); }
    void padTo(qsizetype size) {
        if (m_data.size() < size)
            m_data.append(size - m_data.size(), '\0');
    }
    qsizetype size() const { return m_data.size(); }
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

// IMAGE_RESOURCE_DIRECTORY with `count` id entries (no named ones).
void directoryHeader(Bytes &out, int count) {
    out.u32(0); // characteristics
    out.u32(0); // time stamp: none, so that a build gives the same bytes each time
    out.u16(0); // version
    out.u16(0);
    out.u16(0);                    // named entries
    out.u16(std::uint16_t(count)); // id entries
}

// The .rsrc section: root (one type, RT_STRING) -> one directory per block of 16 ids -> one
// language each -> data entry -> the block's 16 counted UTF-16 strings.
QByteArray resourceSection(const QMap<int, std::vector<QString>> &blocks, int languageId) {
    const int n = int(blocks.size());
    const std::uint32_t rootSize = 16 + 8;
    const std::uint32_t typeSize = 16 + 8 * std::uint32_t(n);
    const std::uint32_t languageDirs = rootSize + typeSize;
    const std::uint32_t dataEntries = languageDirs + std::uint32_t(n) * (16 + 8);
    std::uint32_t dataStart = alignUp(dataEntries + std::uint32_t(n) * 16, 8);

    std::vector<QByteArray> payloads;
    payloads.reserve(std::size_t(n));
    for (const std::vector<QString> &texts : blocks) {
        Bytes p;
        for (const QString &t : texts) {
            p.u16(std::uint16_t(t.size()));
            for (QChar c : t)
                p.u16(c.unicode());
        }
        payloads.push_back(p.data());
    }

    Bytes out;
    directoryHeader(out, 1);
    out.u32(6); // RT_STRING
    out.u32(0x80000000u | rootSize);
    directoryHeader(out, n);
    int i = 0;
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it, ++i) {
        out.u32(std::uint32_t(it.key()));
        out.u32(0x80000000u | (languageDirs + std::uint32_t(i) * 24));
    }
    for (i = 0; i < n; ++i) {
        directoryHeader(out, 1);
        out.u32(std::uint32_t(languageId));
        out.u32(dataEntries + std::uint32_t(i) * 16);
    }
    std::uint32_t at = dataStart;
    for (i = 0; i < n; ++i) {
        out.u32(ResourceRva + at); // data are addressed by image address, not section offset
        out.u32(std::uint32_t(payloads[std::size_t(i)].size()));
        out.u32(0); // code page
        out.u32(0);
        at = alignUp(at + std::uint32_t(payloads[std::size_t(i)].size()), 8);
    }
    for (i = 0; i < n; ++i) {
        out.padTo(dataStart);
        out.data().append(payloads[std::size_t(i)]);
        dataStart = alignUp(std::uint32_t(out.size()), 8);
    }
    return out.data();
}

} // namespace

std::optional<QByteArray> writeStringLibrary(const QMap<int, QString> &texts, int languageId) {
    if (languageId < 0 || languageId > 0xffff)
        return std::nullopt;
    QMap<int, std::vector<QString>> blocks; // block number -> its 16 texts
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (it.key() < 0 || it.key() > 0xffff || it.value().size() > 0xffff)
            return std::nullopt;
        if (it.value().isEmpty())
            continue; // an empty text is no text: the built-in one serves
        std::vector<QString> &block = blocks[it.key() / 16 + 1];
        block.resize(16);
        block[std::size_t(it.key() % 16)] = it.value();
    }
    const QByteArray rsrc = resourceSection(blocks, languageId);
    const auto rsrcSize = std::uint32_t(rsrc.size());
    const std::uint32_t rawSize = alignUp(rsrcSize, FileAlignment);

    Bytes out;
    // DOS header: the magic and where the PE header is.
    out.raw("MZ", 2);
    out.padTo(0x3c);
    out.u32(PeOffset);
    out.padTo(PeOffset);
    out.raw("PE\0\0", 4);
    // COFF header.
    out.u16(0x14c); // i386
    out.u16(1);     // one section
    out.u32(0);     // time stamp
    out.u32(0);     // symbol table
    out.u32(0);
    out.u16(224);    // size of the optional header
    out.u16(0x2102); // executable image, 32-bit, DLL
    // Optional header (PE32).
    out.u16(0x10b);
    out.u8(1); // linker version
    out.u8(0);
    out.u32(0);           // size of code
    out.u32(rawSize);     // size of initialised data
    out.u32(0);           // size of uninitialised data
    out.u32(0);           // entry point: none, a resource-only library
    out.u32(ResourceRva); // base of code
    out.u32(ResourceRva); // base of data
    out.u32(0x10000000);  // image base
    out.u32(SectionAlignment);
    out.u32(FileAlignment);
    out.u16(4); // OS version
    out.u16(0);
    out.u16(0); // image version
    out.u16(0);
    out.u16(4); // subsystem version
    out.u16(0);
    out.u32(0);                                                 // Win32 version
    out.u32(ResourceRva + alignUp(rsrcSize, SectionAlignment)); // size of image
    out.u32(HeadersSize);
    out.u32(0);        // checksum
    out.u16(2);        // subsystem: GUI
    out.u16(0x0500);   // no SEH, NX compatible
    out.u32(0x100000); // stack reserve, commit; heap reserve, commit
    out.u32(0x1000);
    out.u32(0x100000);
    out.u32(0x1000);
    out.u32(0);  // loader flags
    out.u32(16); // data directories
    for (int d = 0; d < 16; ++d) {
        out.u32(d == 2 ? ResourceRva : 0);
        out.u32(d == 2 ? rsrcSize : 0);
    }
    // The section header.
    out.raw(".rsrc\0\0\0", 8);
    out.u32(rsrcSize);
    out.u32(ResourceRva);
    out.u32(rawSize);
    out.u32(HeadersSize);
    out.u32(0); // relocations
    out.u32(0); // line numbers
    out.u16(0);
    out.u16(0);
    out.u32(0x40000040); // initialised data, readable
    out.padTo(HeadersSize);
    out.data().append(rsrc);
    out.padTo(HeadersSize + rawSize);
    return out.data();
}

} // namespace qd::winres
