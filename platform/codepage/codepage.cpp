/*
 * Converts between UTF-16 and single-byte Windows code pages, one code unit to one byte.
 * Conversions by page number go through tablesFor, which builds a 65536-entry reverse table on the
 * first request for a page and keeps it under a mutex. Overloads without a page number use the
 * current page, which comes from the environment at first use and is changed by setCurrent. An
 * unsupported number falls back to 1251 in a conversion, but setCurrent refuses it.
 */
#include "codepage.h"

#include "codepage_tables.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace qd::codepage {
namespace {

// Reverse table of one code page (see ReverseTable for the entries), made on first use.
struct Tables {
    const detail::CodePageTable *table = nullptr;
    std::unique_ptr<ReverseTable::Entries> encode;
    std::unique_ptr<ReverseTable> reverse;
};

const detail::CodePageTable *findTable(int codePage) {
    for (const auto &t : detail::kTables)
        if (t.number == codePage)
            return &t;
    return nullptr;
}

const Tables &tablesFor(int codePage) {
    static std::mutex lock;
    static std::array<Tables, std::size(detail::kTables)> cache;
    std::lock_guard guard(lock);
    const detail::CodePageTable *table = findTable(codePage);
    if (!table)
        table = findTable(1251);
    // The slot index is the table's position in kTables. The array is static and its slots never
    // move, so references handed out stay valid after the lock is released.
    Tables &slot = cache[std::size_t(table - detail::kTables)];
    if (!slot.table) {
        slot.encode = std::make_unique<ReverseTable::Entries>();
        slot.encode->fill(0);
        for (unsigned b = 0; b < 0x80; ++b)
            (*slot.encode)[b] = static_cast<unsigned char>(b + 1);
        for (unsigned i = 0; i < 128; ++i) {
            const char16_t u = table->upper[i];
            // The first entry wins: an ASCII character keeps its lower-half byte, and of two upper
            // bytes with the same character the lower one is kept. In 1251, U+0410 is byte 0xC0,
            // so i is 0x40 and the entry 0x41; byteOf adds 0x7F and gets 0xC0 back.
            if ((*slot.encode)[u] == 0)
                (*slot.encode)[u] = static_cast<unsigned char>(i + 1);
        }
        slot.reverse = std::make_unique<ReverseTable>(table->number, slot.encode.get());
        // Set last, because a non-null table marks the slot as complete; if an allocation above
        // throws, the next call builds it again.
        slot.table = table;
    }
    return slot;
}

int initialCodePage() {
    const char *env = std::getenv("QUADRELL_CODEPAGE");
    if (env) {
        const int cp = std::atoi(env);
        if (findTable(cp))
            return cp;
    }
    return 1251;
}

int &currentRef() {
    // The environment is read once, on the first call; later changes to the variable have no
    // effect.
    static int cp = initialCodePage();
    return cp;
}

} // namespace

int current() {
    return currentRef();
}

bool isSupported(int codePage) {
    return findTable(codePage) != nullptr;
}

bool setCurrent(int codePage) {
    if (!findTable(codePage))
        return false;
    currentRef() = codePage;
    return true;
}

const ReverseTable &reverseTable(int codePage) {
    return *tablesFor(codePage).reverse;
}

int byteOf(QChar c, int codePage) {
    return reverseTable(codePage).byteOf(c.unicode());
}

QChar charOf(unsigned char byte, int codePage) {
    if (byte < 0x80)
        return QChar(byte);
    return QChar(tablesFor(codePage).table->upper[byte - 0x80]);
}

bool canEncode(QChar c, int codePage) {
    return byteOf(c, codePage) >= 0;
}
bool canEncode(QChar c) {
    return canEncode(c, current());
}

QByteArray fromUnicode(QStringView text, int codePage, char replacement) {
    // Looked up once per text, so the mutex is taken once and not for each character.
    const ReverseTable &t = reverseTable(codePage);
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const QChar *src = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = src[i].unicode();
        if (u < 0x80) {
            dst[i] = static_cast<char>(u);
            continue;
        }
        const int b = t.byteOf(u);
        // Works on code units, so a character outside the BMP, being two surrogates, becomes two
        // replacement bytes.
        dst[i] = b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

QByteArray fromUnicode(QStringView text, char replacement) {
    return fromUnicode(text, current(), replacement);
}

QString toUnicode(QByteArrayView bytes, int codePage) {
    const Tables &t = tablesFor(codePage);
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0, n = bytes.size(); i < n; ++i) {
        const unsigned char b = src[i];
        dst[i] = b < 0x80 ? QChar(b) : QChar(t.table->upper[b - 0x80]);
    }
    return out;
}

QString toUnicode(QByteArrayView bytes) {
    return toUnicode(bytes, current());
}

} // namespace qd::codepage
