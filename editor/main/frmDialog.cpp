/*
 * Asks a modal question and folds the button and the check box into one shared number,
 * g_DialogResult. Ticking sets the base to 10 or 0, then a button adds or subtracts 1 and closes
 * the window. ShowDialog zeroes the number first and returns it after exec; with a prompter
 * installed it builds no window.
 */
#include "editor/main/frmDialog.h"

#include "common/mdlLanguage.h"
#include "common/msg_box.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

frmDialog::frmDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDialog"));
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Check1 = new QCheckBox(this);
    OKButton = new QPushButton(this);
    CancelButton = new QPushButton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Text1);
    layout->addWidget(Check1);
    layout->addLayout(buttons);
    resize(420, 220);
    // The click assigns instead of adding, so repeated ticking cannot pile up: ticked gives 10,
    // and Cancel then makes it 9.
    connect(Check1, &QCheckBox::clicked, this,
            [this] { mdlShowDialog::g_DialogResult = Check1->isChecked() ? 10 : 0; });
    connect(OKButton, &QPushButton::clicked, this, [this] {
        mdlShowDialog::g_DialogResult += 1;
        // Set before the dialog closes, so that closeEvent and reject leave the number alone.
        m_byButton = true;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        mdlShowDialog::g_DialogResult -= 1;
        m_byButton = true;
        // Calling done directly goes past the reject override, which stands for Escape.
        done(QDialog::Rejected);
    });
    mdlLanguage::SetFormFont(this);
}

void frmDialog::closeEvent(QCloseEvent *event) {
    if (!m_byButton)
        mdlShowDialog::g_DialogResult = 0;
    QDialog::closeEvent(event);
}

void frmDialog::reject() {
    // Escape and the close box are not the Cancel button.
    if (!m_byButton)
        mdlShowDialog::g_DialogResult = 0;
    QDialog::reject();
}

namespace mdlShowDialog {

long ShowDialog(const QString &Caption, const QString &Text, const QString &CheckCaption,
                const QString &OKCaption, const QString &CancelCaption, QWidget *parent) {
    g_DialogResult = 0;
    if (qd::Prompter *prompter = qd::prompter()) {
        // An empty answer leaves the 0 set above.
        const std::optional<qd::ChoiceAnswer> answer =
            prompter->choice({parent, Caption, Text, CheckCaption, OKCaption, CancelCaption});
        // 1 OK, -1 Cancel, ten more with the box ticked; 0 closed otherwise.
        if (answer)
            g_DialogResult = (answer->ok ? 1 : -1) + (answer->checked ? 10 : 0);
        return g_DialogResult;
    }
    frmDialog dialog(parent);
    dialog.setWindowTitle(Caption);
    dialog.Text1->setPlainText(Text);
    dialog.Check1->setText(CheckCaption);
    dialog.OKButton->setText(OKCaption);
    dialog.CancelButton->setText(CancelCaption);
    dialog.exec();
    return g_DialogResult;
}

} // namespace mdlShowDialog

} // namespace editor
