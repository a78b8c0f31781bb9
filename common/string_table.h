#pragma once
// The built-in string table (Russian), compiled into the common library. Beside the system's
// texts (the ids translation libraries also carry) it holds the programs' own texts (messages for
// faults mended here) under the reserved ids 5000 to 5999, which no translation library uses;
// both are looked up alike.
#include <QList>
#include <QString>

#include <optional>

namespace qd::strings {

// The reserved range of the programs' own ids (resources/strings/own.tsv).
constexpr int kOwnFirst = 5000;
constexpr int kOwnLast = 5999;
constexpr bool isOwnId(int id) {
    return id >= kOwnFirst && id <= kOwnLast;
}

// The built-in text of an id; nullopt when the table has no such id.
std::optional<QString> builtin(int id);
// Every id of the table, own ids included, ascending.
QList<int> ids();

} // namespace qd::strings
