#pragma once
// Raw data of the built-in string table, embedded at build time by resources/strings/embed.cmake:
// the UTF-8 table (resources/strings/ru.tsv) and the RTF documents kept as separate files.
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstddef>
#include <utility>

namespace qd::strings::detail {

struct EmbeddedFile {
    int id;
    const unsigned char *data;
    std::size_t size;
};

extern const unsigned char tableSource[];
extern const std::size_t tableSourceSize;
// Only the RTF documents whose files existed at build time.
extern const EmbeddedFile rtfFiles[];
extern const std::size_t rtfFileCount;

// Parses the table format (see ru.tsv): texts unescaped, sorted by id. A malformed line or a
// repeated id is reported with qWarning and skipped (the first text of an id wins).
QList<std::pair<int, QString>> parseTable(QByteArrayView utf8);

} // namespace qd::strings::detail
