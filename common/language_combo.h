#pragma once
// The language list of the client's and the viewer's windows, filled and acted on in one way.
class QComboBox;
class QWidget;

namespace qd::language {

// Fills the list with the language libraries (the built-in language among them) and selects the
// one in use; leaves it alone when there are no libraries. `busy` is true while the list changes.
void fillLanguageCombo(QComboBox *combo, bool &busy);

// Switches to the language chosen in the list. False, after telling the user, when its library
// cannot be loaded.
bool switchToChosenLanguage(const QComboBox *combo, QWidget *parent);

} // namespace qd::language
