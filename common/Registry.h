#pragma once
// String values under a root key, as the programs kept them in the system registry. The per-user
// keys of the application (HKEY_CURRENT_USER\Software\Quadrell\<Section>) are the sections of the
// settings store shared by the three programs; other per-user keys live in the same store under
// a section named after the whole key. HKEY_CLASSES_ROOT (the file association) goes to a
// replaceable backend; the default one has nothing and stores nothing.
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace Registry {

inline constexpr quint32 HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
inline constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr quint32 HKEY_USERS = 0x80000003u;

// The key under HKEY_CURRENT_USER whose subkeys are the program sections.
inline const QString AppSettingsKey = QStringLiteral("Software\\Quadrell");
// AppSettingsKey + "\" + section: the key of one section ("Language" -> its settings section).
QString SectionKey(const QString &section);

// A string value; nullopt when the key or the value is missing (an empty value gives "").
// The empty name is the key's default value.
std::optional<QString> GetValue(quint32 hKey, const QString &SubKey, const QString &ValueName);
// Creates the key when needed and stores Data. Failures are not shown to the user; the result
// says whether it was stored, for callers that care.
bool SetValue(quint32 hKey, const QString &SubKey, const QString &ValueName, const QString &Data);
// Deletes a key with its values (a key that still has subkeys stays).
bool DeleteKey(quint32 hKey, const QString &SubKey);
bool DeleteValue(quint32 hKey, const QString &SubKey, const QString &ValueName);

// Where the keys of one root live. The file association installs its own for HKEY_CLASSES_ROOT.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool available() const = 0;
    virtual std::optional<QString> getValue(const QString &subKey, const QString &valueName) = 0;
    virtual bool setValue(const QString &subKey, const QString &valueName, const QString &data) = 0;
    virtual bool deleteKey(const QString &subKey) = 0;
    virtual bool deleteValue(const QString &subKey, const QString &valueName) = 0;
};

// Replaces the backend of HKEY_CLASSES_ROOT (nullptr: back to the default, which reports "not
// available": reads give nullopt, writes store nothing and return false).
void setClassesRootBackend(std::unique_ptr<Backend> backend);
// Whether HKEY_CLASSES_ROOT can store anything.
bool classesRootAvailable();

} // namespace Registry
