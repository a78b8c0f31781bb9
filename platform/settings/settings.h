#pragma once
// The per-user settings store shared by the three programs: one INI file,
// $XDG_CONFIG_HOME/Quadrell/Quadrell.ini (else ~/.config/Quadrell/Quadrell.ini), with sections
// "Admin", "Client", "Report", "Language" and any other. Section and value names are compared
// without regard to case. Every write re-reads the file under a lock and replaces it atomically,
// so programs writing at the same time keep each other's values. Values are any text.
#include <QString>
#include <QStringList>

#include <optional>

namespace qd::settings {

// Path of the INI file (it need not exist).
QString filePath();

// The stored value; nullopt when the file, the section or the value is missing.
std::optional<QString> value(const QString &section, const QString &key);
// The stored value, or `defaultValue` when it is absent.
QString getSetting(const QString &section, const QString &key, const QString &defaultValue = {});
// Stores one value. False when the file could not be written (the old file then stays), or when
// an existing file could not be read (writing would lose its values).
bool saveSetting(const QString &section, const QString &key, const QString &value);
// Deletes one value; an empty key deletes the whole section. True when nothing of it is left.
bool deleteSetting(const QString &section, const QString &key = {});

// Names of the sections in the file, in file order (each once).
QStringList sections();

} // namespace qd::settings
