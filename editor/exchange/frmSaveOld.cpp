/*
 * Shows a read-only list of question lines in a modal window. showFor makes the window on the
 * stack, adds one line for each number in the order given, and returns once the user has closed
 * it.
 */
#include "editor/exchange/frmSaveOld.h"

#include "common/mdlLanguage.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace editor {

frmSaveOld::frmSaveOld(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Quadrell - ") + mdlLanguage::GetLangString(209));
    List1 = new QPlainTextEdit(this);
    List1->setReadOnly(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addWidget(buttons);
    resize(460, 300);
    mdlLanguage::SetFormFont(this);
}

void frmSaveOld::AddQuestion(int Number) {
    QString line = mdlLanguage::GetLangStringFormat(594, "|1", Number);
    // A language text that already ends in a line feed gets no second break, so no blank line
    // appears between entries.
    if (!line.endsWith(u'\n'))
        line += QStringLiteral("\r\n");
    List1->setPlainText(List1->toPlainText() +
                        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString frmSaveOld::listText() const {
    return List1->toPlainText();
}

void frmSaveOld::showFor(QWidget *owner, const QList<int> &numbers) {
    frmSaveOld window(owner);
    for (int n : numbers)
        window.AddQuestion(n);
    window.exec();
}

} // namespace editor
