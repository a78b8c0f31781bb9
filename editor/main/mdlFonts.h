#pragma once
// The font and colour dialogs of the rich-text boxes; an installed prompter (common/msg_box.h)
// answers them in place of the dialogs.
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace qd {
class RichTextBox;
}

namespace editor {

namespace mdlFonts {

// The 16 custom colours of the colour dialog become black.
void InitCustomColors();
// The colour dialog: the chosen colour as an OLE colour value, or -1 on Cancel. The custom
// colours edited in the dialog are kept only when it is confirmed.
qint64 ShowColor(QWidget *owner);

// What the font dialog starts from and what it gives back. A value that is mixed in the
// selection is nullopt.
struct FontChoice {
    std::optional<QString> name;
    std::optional<int> size; // whole points, 10..72
    std::optional<bool> bold, italic, underline, strikeOut;
};
// The changes between what the dialog was opened with and what the user chose: only attributes
// the user changed are set, so a size-only change keeps mixed bold or italic as they were.
FontChoice changedAttributes(const FontChoice &before, const FontChoice &after);
// The font dialog for the selection of `box`: applies what the user changed.
void ShowFont(qd::RichTextBox *box);

} // namespace mdlFonts

} // namespace editor
