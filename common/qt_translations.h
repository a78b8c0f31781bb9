#pragma once
// Qt's own dialog texts (the file dialog's buttons and labels, Yes/No) speak the interface
// language in use, not the system locale, so that a window never mixes two languages. Our own
// texts come from the string table.
#include <QLocale>
#include <QString>

namespace qd {

// The locale of an interface language name ("Russian", "English", "German", "Belorussian"...,
// compared without regard to case); the C locale for a name Qt does not know.
QLocale localeOfLanguage(const QString &language);

// Installs Qt's translations for the language, replacing those installed before. English, the
// language Qt is written in, needs none. Returns whether Qt's texts now speak that language.
bool installQtTranslations(const QString &language);
// The same for the language whose texts the program shows (mdlLanguage::InterfaceLanguage);
// the language module calls it whenever the language is chosen.
bool installQtTranslations();

} // namespace qd
