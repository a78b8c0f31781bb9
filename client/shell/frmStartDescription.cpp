/*
 * Shows the test's description as locked rich text in a dialog whose one button closes it. The
 * constructor does all the work; it takes the caption and the button's text from the language in
 * force at that moment, so a dialog already open does not follow a later switch.
 */
#include "client/shell/frmStartDescription.h"

#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

frmStartDescription::frmStartDescription(const QString &descriptionRtf, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmStartDescription"));
    RichTextBox1 = new qd::RichTextBox(this);
    RichTextBox1->setLocked(true);
    RichTextBox1->setTextRTF(descriptionRtf);
    cmdGoNext = new QPushButton(this);
    // As the default button it also answers Return.
    cmdGoNext->setDefault(true);
    connect(cmdGoNext, &QPushButton::clicked, this, &frmStartDescription::cmdGoNext_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RichTextBox1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGoNext);
    layout->addLayout(buttons);
    resize(640, 480);

    setWindowTitle(QStringLiteral("Quadrell - ") + mdlLanguage::GetLangString(1050));
    cmdGoNext->setText(mdlLanguage::GetLangString(1051));
    mdlLanguage::SetFormFont(this);
}

void frmStartDescription::cmdGoNext_Click() {
    accept();
}

} // namespace client
