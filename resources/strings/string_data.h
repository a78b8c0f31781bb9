#pragma once
// Raw data of the built-in string table, embedded at build time by resources/strings/embed.cmake:
// the UTF-8 table (resources/strings/ru.tsv), the table of the programs' own texts
// (resources/strings/own.tsv) and the RTF documents kept as separate files.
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
extern const unsigned char ownTableSource[];
extern const std::size_t ownTableSourceSize;
// Only the RTF documents whose files existed at build time.
extern const EmbeddedFile rtfFiles[];
extern const std::size_t rtfFileCount;

// Parses the table format (see ru.tsv): texts unescaped, sorted by id. A malformed line or a
// repeated id is reported with qWarning and skipped (the first text of an id wins).
QList<std::pair<int, QString>> parseTable(QByteArrayView utf8);
// The rows of the own table whose ids lie in the reserved range; each other row is reported with
// qWarning and dropped, so that an own text can never stand in for a built-in one.
QList<std::pair<int, QString>> keepOwnRange(QList<std::pair<int, QString>> rows);

} // namespace qd::strings::detail
