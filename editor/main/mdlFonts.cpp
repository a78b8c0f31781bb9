/*
 * Runs the colour and font dialogs and turns their answers into an OLE colour or into format
 * changes on a rich-text box. Both ask an installed prompter first and open a Qt dialog only
 * without one. ShowFont loads the selection's attributes into a QFont, then applies only what
 * differs between that font and the chosen one. g_custom carries the custom colours from one
 * confirmed colour dialog to the next.
 */
#include "editor/main/mdlFonts.h"

#include "common/msg_box.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>

#include <algorithm>
#include <cmath>

namespace editor {

namespace mdlFonts {

namespace {
// Entries are invalid until InitCustomColors or a confirmed dialog fills them; ShowColor offers an
// invalid one as black.
QColor g_custom[16];
} // namespace

void InitCustomColors() {
    for (QColor &c : g_custom)
        c = QColor(0, 0, 0);
}

qint64 ShowColor(QWidget *owner) {
    std::optional<QColor> chosen;
    if (qd::Prompter *prompter = qd::prompter()) {
        chosen = prompter->colour({owner});
    } else {
        // Qt holds the custom colours for the whole process, so they are reloaded before each
        // dialog; this also undoes edits left behind by a cancelled one.
        for (int i = 0; i < 16; ++i)
            QColorDialog::setCustomColor(i, g_custom[i].isValid() ? g_custom[i] : Qt::black);
        QColorDialog dialog(QColor(0, 0, 0), owner);
        dialog.setOption(QColorDialog::DontUseNativeDialog, false);
        if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.selectedColor();
            for (int i = 0; i < 16; ++i)
                g_custom[i] = QColorDialog::customColor(i);
        }
    }
    if (!chosen || !chosen->isValid())
        return -1;
    return qd::rtf::colorToOle(*chosen);
}

FontChoice changedAttributes(const FontChoice &before, const FontChoice &after) {
    FontChoice out;
    // An empty new value is never a change, while an empty old value against a set new one is,
    // because nullopt differs from every value.
    const auto pick = [](const auto &b, const auto &a, auto &o) {
        if (a && a != b)
            o = a;
    };
    pick(before.name, after.name, out.name);
    pick(before.size, after.size, out.size);
    pick(before.bold, after.bold, out.bold);
    pick(before.italic, after.italic, out.italic);
    pick(before.underline, after.underline, out.underline);
    pick(before.strikeOut, after.strikeOut, out.strikeOut);
    // Clamped after the comparison, so a change from 72 to 80 still comes out as a set size of 72.
    if (out.size)
        out.size = std::clamp(*out.size, 10, 72);
    return out;
}

void ShowFont(qd::RichTextBox *box) {
    if (!box)
        return;
    FontChoice before;
    before.name = box->SelFontName();
    if (const auto size = box->SelFontSize())
        before.size = int(std::lround(*size));
    before.bold = box->SelBold();
    before.italic = box->SelItalic();
    before.underline = box->SelUnderline();
    // Read from the cursor's own format, so strike-out always has a value here, unlike the others;
    // the plain dereference below relies on that.
    const QTextCharFormat current = box->textCursor().charFormat();
    before.strikeOut = current.fontStrikeOut();

    // Mixed attributes need some starting value: the box's own family, 12 points, and the styles
    // off.
    QFont initial(before.name.value_or(box->font().family()));
    initial.setPointSize(std::clamp(before.size.value_or(12), 10, 72));
    initial.setBold(before.bold.value_or(false));
    initial.setItalic(before.italic.value_or(false));
    initial.setUnderline(before.underline.value_or(false));
    initial.setStrikeOut(*before.strikeOut);

    std::optional<QFont> chosen;
    if (qd::Prompter *prompter = qd::prompter()) {
        chosen = prompter->font({box, initial});
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, box);
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;
    // What the dialog shows for a mixed attribute is its starting guess: compare with that,
    // so a mixed attribute the user left alone stays mixed.
    FontChoice shown;
    shown.name = initial.family();
    shown.size = initial.pointSize();
    shown.bold = initial.bold();
    shown.italic = initial.italic();
    shown.underline = initial.underline();
    shown.strikeOut = initial.strikeOut();
    FontChoice after;
    after.name = chosen->family();
    after.size = chosen->pointSize() > 0 ? chosen->pointSize() : int(chosen->pointSizeF());
    after.bold = chosen->bold();
    after.italic = chosen->italic();
    after.underline = chosen->underline();
    after.strikeOut = chosen->strikeOut();
    const FontChoice change = changedAttributes(shown, after);
    // A family that is not installed is skipped, and the text keeps the one it has.
    if (change.name && QFontDatabase::hasFamily(*change.name))
        box->setSelFontName(*change.name);
    if (change.size)
        box->setSelFontSize(*change.size);
    if (change.bold)
        box->setSelBold(*change.bold);
    if (change.italic)
        box->setSelItalic(*change.italic);
    if (change.underline)
        box->setSelUnderline(*change.underline);
    if (change.strikeOut) {
        // The format holds nothing but strike-out, so merging it leaves the selection's other
        // attributes alone.
        QTextCharFormat f;
        f.setFontStrikeOut(*change.strikeOut);
        box->textCursor().mergeCharFormat(f);
    }
}

} // namespace mdlFonts

} // namespace editor
