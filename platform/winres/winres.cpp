/*
 * Walks a PE file from its headers to the resource section and collects the numbered strings found
 * there. StringTable::load reads the file and hands the bytes to parse, which runs readHeaders
 * first, because readStrings needs the section list and resource base it stores. The walk then
 * goes down three directory levels, type, string block and language, to readBlock, which decodes
 * 16 texts. A read outside the file or a node of the wrong kind on this path ends the whole parse
 * with nullopt.
 */
#include "platform/winres/winres.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qd::winres {

namespace {

constexpr std::uint32_t RtString = 6;
// In the first word of a directory entry this bit marks a named entry; in the second it marks a
// subdirectory instead of a data entry.
constexpr std::uint32_t HighBit = 0x80000000u;
// Upper bound of directory entries visited in one file: far above any real library, low enough
// that a directory tree built to repeat itself cannot keep us busy.
constexpr int EntryBudget = 200000;

// Little-endian reads that give nullopt past the end. The bytes are only viewed, so the caller's
// buffer must outlive this object.
class Image {
public:
    explicit Image(QByteArrayView bytes) : m_bytes(bytes) {}

    bool has(std::uint64_t offset, std::uint64_t length) const {
        const auto size = static_cast<std::uint64_t>(m_bytes.size());
        // Subtracting cannot wrap, while offset + length could. In a 100-byte file, offset 98 with
        // length 2 fits (2 <= 2) and length 3 does not.
        return offset <= size && length <= size - offset;
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        if (!has(offset, 2))
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data()) + offset;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        if (!has(offset, 4))
            return std::nullopt;
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data()) + offset;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

private:
    QByteArrayView m_bytes;
};

struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawPointer;
};

// Without its high bit, target is an offset from the resource base, not from the start of the
// file.
struct Entry {
    std::uint32_t id;
    std::uint32_t target;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_image(bytes) {}

    bool readHeaders() {
        // An unreadable value is an empty optional, which is unequal to every number, so a file
        // too short for the magic is refused here as well.
        if (m_image.u16(0) != 0x5a4d) // "MZ"
            return false;
        const auto peOffset = m_image.u32(0x3c);
        if (!peOffset || m_image.u32(*peOffset) != 0x00004550u) // "PE\0\0"
            return false;
        const std::uint64_t coff = std::uint64_t(*peOffset) + 4;
        const auto sectionCount = m_image.u16(coff + 2);
        const auto optionalSize = m_image.u16(coff + 16);
        if (!sectionCount || !optionalSize)
            return false;
        const std::uint64_t optional = coff + 20;
        const auto magic = m_image.u16(optional);
        std::uint64_t dirCountAt = 0;
        if (magic == 0x10b)
            dirCountAt = optional + 92;
        else if (magic == 0x20b)
            dirCountAt = optional + 108;
        else
            return false;
        const auto dirCount = m_image.u32(dirCountAt);
        // The resource directory has index 2, so three directories must be declared and must fit
        // in the optional header: for PE32 that takes 92 + 4 + 24 = 120 bytes.
        if (!dirCount || *dirCount < 3 || dirCountAt + 4 + 3 * 8 > optional + *optionalSize)
            return false;
        const auto resourceRva = m_image.u32(dirCountAt + 4 + 2 * 8);
        if (!resourceRva || *resourceRva == 0)
            return false;

        // The section table follows the optional header, so its place depends on the size declared
        // for that header.
        const std::uint64_t table = optional + *optionalSize;
        for (std::uint32_t i = 0; i < *sectionCount; ++i) {
            const std::uint64_t at = table + std::uint64_t(i) * 40;
            const auto vsize = m_image.u32(at + 8), va = m_image.u32(at + 12),
                       rsize = m_image.u32(at + 16), rptr = m_image.u32(at + 20);
            if (!vsize || !va || !rsize || !rptr)
                return false;
            m_sections.push_back({*va, *vsize, *rsize, *rptr});
        }
        // 16 bytes is a directory header: the base is accepted only when the root's header is
        // stored in the file.
        const auto base = fileOffset(*resourceRva, 16);
        if (!base)
            return false;
        m_resourceBase = *base;
        return true;
    }

    // File offset of `length` bytes at an address of the loaded image, when all of them are
    // stored in the file.
    std::optional<std::uint64_t> fileOffset(std::uint32_t rva, std::uint64_t length) const {
        for (const Section &s : m_sections) {
            const std::uint64_t start = s.virtualAddress;
            // Raw data past the virtual size is file padding, not part of the image.
            const std::uint64_t stored =
                s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
            if (rva >= start && rva - start < stored) {
                const std::uint64_t delta = rva - start;
                // A range that starts in a section's stored bytes must also end there; it is never
                // continued in another section.
                if (length > stored - delta)
                    return std::nullopt;
                // For a section at address 0x1000 with raw pointer 0x200, address 0x1010 gives
                // delta 0x10 and file offset 0x210.
                const std::uint64_t off = std::uint64_t(s.rawPointer) + delta;
                if (!m_image.has(off, length))
                    return std::nullopt;
                return off;
            }
        }
        return std::nullopt;
    }

    // The id entries of the resource directory at `offset` (relative to the resource base).
    std::optional<std::vector<Entry>> directory(std::uint32_t offset) {
        const std::uint64_t at = m_resourceBase + offset;
        const auto named = m_image.u16(at + 12), ids = m_image.u16(at + 14);
        if (!named || !ids)
            return std::nullopt;
        const std::uint64_t count = std::uint64_t(*named) + *ids;
        // This one check covers the whole entry array, which is why the loop below dereferences
        // its reads untested.
        if (!m_image.has(at + 16, count * 8))
            return std::nullopt;
        // Skipped named entries are charged too. The count is at most 131070, so the cast keeps
        // its value.
        m_budget -= static_cast<int>(count);
        if (m_budget < 0)
            return std::nullopt;
        std::vector<Entry> out;
        out.reserve(*ids);
        // Named entries come first; string blocks and languages are numbered, so skip them.
        for (std::uint64_t i = *named; i < count; ++i) {
            const std::uint64_t e = at + 16 + i * 8;
            const std::uint32_t id = *m_image.u32(e);
            if (id & HighBit)
                continue;
            out.push_back({id, *m_image.u32(e + 4)});
        }
        return out;
    }

    // Fills texts while walking, so after a false return it may hold part of the strings; parse
    // then drops the table.
    bool readStrings(QHash<int, QString> *texts) {
        const auto types = directory(0);
        if (!types)
            return false;
        for (const Entry &type : *types) {
            if (type.id != RtString)
                continue;
            if (!(type.target & HighBit))
                return false;
            const auto blocks = directory(type.target & ~HighBit);
            if (!blocks)
                return false;
            QSet<std::uint32_t> seen;
            for (const Entry &block : *blocks) {
                // Block n holds ids (n-1)*16 .. (n-1)*16+15; ids are 16-bit.
                if (block.id < 1 || block.id > 4096 || seen.contains(block.id))
                    continue;
                // The first block with a given number wins; a repeat is skipped before its
                // languages are read.
                seen.insert(block.id);
                if (!(block.target & HighBit))
                    return false;
                const auto languages = directory(block.target & ~HighBit);
                if (!languages)
                    return false;
                // With languages 1033 and 1049 the block is read in 1049; with 1033 and 1031 it is
                // read in 1033, the first. The pointer refers into languages, which must stay
                // alive until readBlock is done.
                const Entry *chosen = nullptr;
                for (const Entry &lang : *languages) {
                    if (lang.id == std::uint32_t(StringTable::PreferredLanguage)) {
                        chosen = &lang;
                        break;
                    }
                    if (!chosen)
                        chosen = &lang;
                }
                // A block with no numbered language is passed over and does not fail the file.
                if (!chosen)
                    continue;
                if (chosen->target & HighBit)
                    return false;
                if (!readBlock(chosen->target, block.id, texts))
                    return false;
            }
            return true;
        }
        return true; // a library without a string table: every text falls back
    }

private:
    bool readBlock(std::uint32_t dataEntry, std::uint32_t blockId, QHash<int, QString> *texts) {
        const std::uint64_t at = m_resourceBase + dataEntry;
        const auto rva = m_image.u32(at), size = m_image.u32(at + 4);
        if (!rva || !size)
            return false;
        // The data entry holds an image address, unlike the directory offsets, so it goes through
        // the sections. Success also means all size bytes are present, which the character reads
        // below rely on.
        const auto data = fileOffset(*rva, *size);
        if (!data)
            return false;
        std::uint64_t pos = 0;
        for (int i = 0; i < 16; ++i) {
            // Empty strings store their zero length too, so a block needs at least 16 * 2 = 32
            // bytes.
            const auto length = pos + 2 <= *size ? m_image.u16(*data + pos) : std::nullopt;
            if (!length)
                return false;
            pos += 2;
            // pos is at most size here, so the subtraction cannot wrap.
            if (std::uint64_t(*length) * 2 > *size - pos)
                return false;
            if (*length > 0) {
                QString text(*length, Qt::Uninitialized);
                for (std::uint16_t k = 0; k < *length; ++k)
                    text[k] = QChar(*m_image.u16(*data + pos + std::uint64_t(k) * 2));
                // String 3 of block 7 gets id 6 * 16 + 3 = 99; string 15 of block 4096 gets 65535,
                // the highest.
                texts->insert(static_cast<int>((blockId - 1) * 16 + i), text);
            }
            pos += std::uint64_t(*length) * 2;
        }
        return true;
    }

    Image m_image;
    std::vector<Section> m_sections;
    std::uint64_t m_resourceBase = 0;
    // Shared by all directory() calls of one parse and not reset between levels.
    int m_budget = EntryBudget;
};

} // namespace

// The texts are built as separate strings, so the table does not depend on image after the return.
std::optional<StringTable> StringTable::parse(QByteArrayView image) {
    Reader reader(image);
    StringTable table;
    if (!reader.readHeaders() || !reader.readStrings(&table.m_texts))
        return std::nullopt;
    return table;
}

std::optional<StringTable> StringTable::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return std::nullopt;
    // Asking for one byte past the limit exposes a file that yields more than size() reported, for
    // instance because it grew meanwhile.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parse(bytes);
}

std::optional<QString> StringTable::text(int id) const {
    const auto it = m_texts.constFind(id);
    if (it == m_texts.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace qd::winres
