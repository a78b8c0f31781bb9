/*
 * Offers registry-style reads, writes and deletes, sent by root key to one of two stores. Per-user
 * keys are mapped to sections of the settings store, and classes-root keys go to a replaceable
 * backend that refuses everything until one is set. Paths are normalised first, so different
 * spellings of the separators reach the same entry. An unknown root fails without touching either
 * store.
 */
#include "common/Registry.h"

#include "platform/settings/settings.h"

#include <QStringList>

namespace Registry {

namespace {

const QString CurrentUserPrefix = QStringLiteral("HKEY_CURRENT_USER\\");
// A value without a name is the key's default value; the store needs a name for it.
const QString DefaultValueName = QStringLiteral("@");

// Fills the place of a backend so that callers need no null check: reads find nothing and changes
// report failure.
class UnavailableBackend : public Backend {
public:
    bool available() const override { return false; }
    std::optional<QString> getValue(const QString &, const QString &) override {
        return std::nullopt;
    }
    bool setValue(const QString &, const QString &, const QString &) override { return false; }
    bool deleteKey(const QString &) override { return false; }
    bool deleteValue(const QString &, const QString &) override { return false; }
};

// Created on first use, so it does not depend on the order of static initialisation. The reference
// lets setClassesRootBackend replace the pointer itself.
std::unique_ptr<Backend> &classesRoot() {
    static std::unique_ptr<Backend> backend = std::make_unique<UnavailableBackend>();
    return backend;
}

// "Software/Quadrell\\\\Admin\\" -> "Software\\Quadrell\\Admin".
QString normalKey(const QString &subKey) {
    QString key = subKey;
    key.replace(u'/', u'\\');
    const QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

// True only for keys strictly below prefix: "A\B\C" is under "A\B", but "A\B" itself and "A\Bc"
// are not.
bool startsWithKey(const QString &key, const QString &prefix) {
    return key.size() > prefix.size() && key.startsWith(prefix, Qt::CaseInsensitive) &&
           key.at(prefix.size()) == u'\\';
}

// The settings section that holds a per-user key: a program section for the keys right under
// the application's key, else a section named after the whole key.
QString sectionOf(const QString &subKey) {
    const QString key = normalKey(subKey);
    if (startsWithKey(key, AppSettingsKey)) {
        // AppSettingsKey\Admin becomes the section "Admin", while AppSettingsKey\Admin\Old is too
        // deep and keeps its whole path behind the user prefix.
        const QString rest = key.mid(AppSettingsKey.size() + 1);
        if (!rest.contains(u'\\'))
            return rest;
    }
    return CurrentUserPrefix + key;
}

// The reverse of sectionOf, giving back a full key so that both kinds of section can be compared
// as paths.
QString keyOfSection(const QString &section) {
    if (section.startsWith(CurrentUserPrefix, Qt::CaseInsensitive))
        return section.mid(CurrentUserPrefix.size());
    return SectionKey(section);
}

QString storedName(const QString &valueName) {
    return valueName.isEmpty() ? DefaultValueName : valueName;
}

} // namespace

QString SectionKey(const QString &section) {
    return AppSettingsKey + u'\\' + section;
}

std::optional<QString> GetValue(quint32 hKey, const QString &SubKey, const QString &ValueName) {
    if (hKey == HKEY_CURRENT_USER)
        return qd::settings::value(sectionOf(SubKey), storedName(ValueName));
    if (hKey == HKEY_CLASSES_ROOT)
        return classesRoot()->getValue(normalKey(SubKey), ValueName);
    return std::nullopt;
}

bool SetValue(quint32 hKey, const QString &SubKey, const QString &ValueName, const QString &Data) {
    if (hKey == HKEY_CURRENT_USER)
        return qd::settings::saveSetting(sectionOf(SubKey), storedName(ValueName), Data);
    if (hKey == HKEY_CLASSES_ROOT)
        return classesRoot()->setValue(normalKey(SubKey), ValueName, Data);
    return false;
}

bool DeleteKey(quint32 hKey, const QString &SubKey) {
    if (hKey == HKEY_CLASSES_ROOT)
        return classesRoot()->deleteKey(normalKey(SubKey));
    if (hKey != HKEY_CURRENT_USER)
        return false;
    const QString key = normalKey(SubKey);
    // A path of nothing but separators ends up empty here and is refused.
    if (key.isEmpty())
        return false;
    // Short section names are widened to full keys first; otherwise AppSettingsKey would seem to
    // have no subkeys while a section such as "Admin" exists.
    for (const QString &section : qd::settings::sections()) {
        if (startsWithKey(keyOfSection(section), key))
            return false; // a key with subkeys stays
    }
    return qd::settings::deleteSetting(sectionOf(key));
}

bool DeleteValue(quint32 hKey, const QString &SubKey, const QString &ValueName) {
    if (hKey == HKEY_CURRENT_USER)
        return qd::settings::deleteSetting(sectionOf(SubKey), storedName(ValueName));
    if (hKey == HKEY_CLASSES_ROOT)
        return classesRoot()->deleteValue(normalKey(SubKey), ValueName);
    return false;
}

void setClassesRootBackend(std::unique_ptr<Backend> backend) {
    // Passing null puts the refusing backend back, so the pointer is never empty. The previous
    // backend is destroyed here.
    classesRoot() = backend ? std::move(backend) : std::make_unique<UnavailableBackend>();
}

bool classesRootAvailable() {
    return classesRoot()->available();
}

} // namespace Registry
