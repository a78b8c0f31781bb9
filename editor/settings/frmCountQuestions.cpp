/*
 * Sets a new number of questions and hands it to the model in a single call, together with the
 * chosen entry of the type list. The count at opening stays in m_current; every change in the spin
 * box is clamped, and the status text and the type list's state follow from comparing it with
 * m_current. The model is not touched before OK, nor by an OK that leaves the count as it was.
 */
#include "editor/settings/frmCountQuestions.h"

#include "common/TextScr.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "editor/model/test_model.h"
#include "editor/settings/question_count.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

frmCountQuestions::frmCountQuestions(qd::editor::TestModel &test, QWidget *parent)
    : QDialog(parent), m_test(test), m_current(test.questionCount()) {
    Label1 = new QLabel(this);
    lblCountQuest = new QLabel(QString::number(m_current), this);
    lblLabels = new QLabel(this);
    txtCountQuest = new TextScr(this);
    txtCountQuest->setText(QString::number(m_current));
    Label2 = new QLabel(this);
    Combo1 = new QComboBox(this);
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    lblStatus->setMinimumHeight(lblStatus->fontMetrics().height() * 2);
    cmdOK = new QPushButton(this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblCountQuest, 0, 1);
    grid->addWidget(lblLabels, 1, 0);
    grid->addWidget(txtCountQuest, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Combo1, 2, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);

    // Attached only now, because the handler uses lblStatus and Combo1, which did not exist yet
    // when the start value was set.
    txtCountQuest->onChange = [this](QString &text) { txtCountQuest_Change(text); };
    connect(cmdOK, &QPushButton::clicked, this, &frmCountQuestions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    UpdateLang();
    Combo1->setCurrentIndex(0);
    Combo1->setEnabled(false);
    mdlLanguage::SetFormFont(this);
    resize(420, sizeHint().height());
}

void frmCountQuestions::UpdateLang() {
    setWindowTitle(GetLangString(280));
    Label1->setText(GetLangString(284));
    lblLabels->setText(GetLangString(285));
    Label2->setText(GetLangString(283));
    // clear() drops the selection, so the index is carried over it; on the first call there is
    // none and the first entry is taken.
    const int picked = Combo1->currentIndex();
    Combo1->clear();
    // The position in this list is what OK passes to resizeQuestions(), so a new order here
    // changes the meaning of the choice.
    for (int id : {288, 289, 290, 199, 272})
        Combo1->addItem(GetLangString(id));
    Combo1->setCurrentIndex(picked < 0 ? 0 : picked);
    cmdOK->setText(GetLangString(281));
    cmdCancel->setText(GetLangString(282));
}

void frmCountQuestions::txtCountQuest_Change(QString &text) {
    // Empty or unreadable text converts to 0 and is clamped like any other number.
    const int n = questioncount::clampCount(text.toInt());
    text = QString::number(n);
    lblStatus->setText(questioncount::statusText(n, m_current));
    Combo1->setEnabled(questioncount::typeListEnabled(n, m_current));
}

void frmCountQuestions::cmdOK_Click() {
    // Ends a typed entry that is not yet committed, so value() matches what the box shows.
    txtCountQuest->interpretText();
    const int n = txtCountQuest->value();
    if (n != m_current) {
        const qd::editor::ResizeOutcome out =
            m_test.resizeQuestions(n, std::max(0, Combo1->currentIndex()));
        if (out.fixedCountReset)
            qd::msgBox(287, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 286, this);
    }
    accept();
}

} // namespace editor
