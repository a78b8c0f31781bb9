/*
 * Runs the test check while the window is being built, so the log is already filled when the
 * dialog appears. The result of testcheck::run goes two ways: changed questions are announced to
 * the TestModel, and log lines pass through AddLogString into the list. Captions are set in
 * UpdateLang alone, which can be repeated without running the check again.
 */
#include "editor/settings/frmPublished.h"

#include "common/mdlLanguage.h"
#include "editor/main/mdlSizeForm.h"
#include "editor/model/test_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

frmPublished::frmPublished(qd::editor::TestModel &test, QWidget *parent) : QDialog(parent) {
    Label1 = new QLabel(this);
    List1 = new QListWidget(this);
    List1->setUniformItemSizes(true);
    mdlSizeForm::installColourLog(List1);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1, 1);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumSize(730, 540);

    qd::xml::Document doc = test.document();
    const testcheck::Result result = testcheck::run(doc);
    m_changed = result.changed;
    // Announces one change per entry of changedQuestions; an empty list announces nothing.
    for (int question : result.changedQuestions)
        test.markChanged(qd::editor::Change::Question, question);
    for (const testcheck::LogLine &line : result.lines)
        AddLogString(line.text, line.kind);

    UpdateLang();
    mdlLanguage::SetFormFont(this);
}

void frmPublished::UpdateLang() {
    setWindowTitle(GetLangString(500));
    Label1->setText(GetLangString(501));
    Command1->setText(GetLangString(401));
}

void frmPublished::AddLogString(const QString &text, int kind) {
    // The copy is needed because text is const. "a\r\n" loses both trailing characters and becomes
    // "a", while breaks inside the text stay.
    QString shown = text;
    // A text that ends in a line break is shown on its own line all the same.
    while (shown.endsWith(u'\n') || shown.endsWith(u'\r'))
        shown.chop(1);
    mdlSizeForm::addLine(List1, shown, testcheck::kindColour(kind));
}

} // namespace editor
