#pragma once
// Menus used from the keyboard as in other desktop programs: every menu title and item has an
// access key (Alt and the underlined letter opens a menu of the bar; the letter alone picks an
// item of an open menu), and F10 or a lone Alt focuses the menu bar's first menu.
#include <QMenuBar>
#include <QSet>
#include <QString>

class QMenu;

namespace qd {

// The text with an access key marked ('&' before the letter): its first letter when `taken`
// does not hold it yet, else the first free letter that begins a word, else the first free
// letter or digit anywhere; no key when every one is taken. An '&' of the text stays an '&'.
// The letter chosen joins `taken` (in upper case).
QString withAccessKey(const QString &text, QSet<QChar> &taken);
// The text as shown, without the access key's mark.
QString withoutAccessKey(const QString &text);

// Gives each item of the bar or menu an access key unique among its siblings, and so on down
// every submenu. The keys come from the texts the items hold now, so call it again after the
// texts change (a language switch); items it marked before are marked anew.
void assignAccessKeys(QMenuBar *bar);
void assignAccessKeys(QMenu *menu);

// The main window's menu bar. F10 or a lone Alt (pressed and released) focuses its first menu,
// shown highlighted; Left and Right move between menus, Down, Return or Space opens one, a
// menu's access key opens it, and Esc (or F10 or Alt again) leaves the bar and gives the focus
// back to the control that had it.
class MenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit MenuBar(QWidget *parent = nullptr);

    // Whether the bar has the keyboard: a menu focused, its popup shown or not.
    bool keyboardMode() const;
    // What F10 does: focus the first menu, or leave the bar when it has the keyboard.
    void toggleKeyboardMode();

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

} // namespace qd
