/*
 * Copies the library names, slots the built-in language in among them, then finds the entry in use
 * by name.
 */
#include "common/language_list.h"

#include <algorithm>

namespace qd::language {

LanguageList languageList(const QStringList &libraryNames, const QString &builtin,
                          const QString &inUse, bool libraryLoaded) {
    LanguageList out;
    out.entries = libraryNames;
    if (libraryNames.isEmpty())
        return out; // no libraries: nothing to choose from
    if (!builtin.isEmpty() && !libraryNames.contains(builtin, Qt::CaseInsensitive)) {
        // The built-in name goes before the first entry that sorts after it, which relies on
        // sorted names: into English, German, Ukrainian, Russian lands at index 2.
        const auto at =
            std::find_if(out.entries.cbegin(), out.entries.cend(), [&](const QString &n) {
                return QString::compare(n, builtin, Qt::CaseInsensitive) > 0;
            });
        out.entries.insert(at - out.entries.cbegin(), builtin);
    }
    for (int i = 0; i < out.entries.size(); ++i) {
        if (QString::compare(out.entries.at(i), inUse, Qt::CaseInsensitive) == 0)
            out.current = i;
    }
    // With no library loaded, an unmatched name in use falls back to the built-in entry.
    if (out.current < 0 && !libraryLoaded) {
        for (int i = 0; i < out.entries.size(); ++i) {
            if (QString::compare(out.entries.at(i), builtin, Qt::CaseInsensitive) == 0)
                out.current = i;
        }
    }
    return out;
}

} // namespace qd::language
