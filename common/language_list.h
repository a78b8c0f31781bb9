#pragma once
// The language choice of every program's window: which entries the list (or menu) shows and
// which one is ticked. No widgets, so the rule runs in a table test.
#include <QString>
#include <QStringList>

namespace qd::language {

// One entry per library name (in the order given) and, when libraries exist but none is called
// `builtin`, an entry for the built-in language in its place by name, so that the list can show
// it and the user can return to it. `current` is the entry of the language in use: the one named
// `inUse` (without regard to case), else the built-in one when no library is loaded; -1 when
// none fits.
struct LanguageList {
    QStringList entries;
    int current = -1;
};
LanguageList languageList(const QStringList &libraryNames, const QString &builtin,
                          const QString &inUse, bool libraryLoaded);

} // namespace qd::language
