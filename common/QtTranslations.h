#pragma once
// The standard dialogs (file dialogs, Yes/No buttons) speak the language of the user's locale, as
// the system's own dialogs do; our own texts come from the string table.
namespace qd {

// Installs Qt's translations for the user's locale when they are present. Returns whether any
// were found.
bool installQtTranslations();

} // namespace qd
