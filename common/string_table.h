#pragma once
// The built-in string table (Russian), compiled into the common library.
#include <QList>
#include <QString>

#include <optional>

namespace qd::strings {

// The built-in text of an id; nullopt when the table has no such id.
std::optional<QString> builtin(int id);
// Every id of the table, ascending.
QList<int> ids();

} // namespace qd::strings
