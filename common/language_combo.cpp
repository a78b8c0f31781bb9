#include "common/language_combo.h"

#include "common/language_list.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"

#include <QComboBox>

namespace qd::language {

void fillLanguageCombo(QComboBox *combo, bool &busy) {
    const QStringList names = mdlLanguage::LibraryNames();
    if (names.isEmpty())
        return;
    // Qt selects the first entry of a refilled list by itself; the list must show the language
    // in use, the built-in one included.
    const LanguageList list = languageList(names, mdlLanguage::BuiltinLanguage(),
                                           mdlLanguage::g_Language, mdlLanguage::g_hLangDll != 0);
    busy = true;
    combo->clear();
    combo->addItems(list.entries);
    combo->setCurrentIndex(list.current);
    busy = false;
}

bool switchToChosenLanguage(const QComboBox *combo, QWidget *parent) {
    const QString name = combo->currentText();
    if (mdlLanguage::SwitchLanguage(name))
        return true;
    qd::msgBoxText(mdlLanguage::GetLangStringFormat(1009, "|1", name + QStringLiteral(".dll")),
                   qd::MsgIcon::Critical, qd::MsgButtons::Ok, QString(), parent, 1009);
    return false;
}

} // namespace qd::language
