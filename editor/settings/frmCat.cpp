/*
 * Edits one grade in a modal dialog that works directly on the caller's scale copy. The
 * constructor builds the controls and, for an existing line, fills them from the copy; OK judges
 * the fields, colours their labels and writes only when all of them pass. runGradeDialog() is the
 * way in and reports whether a grade was written. Only a reference to the scale is held, so the
 * copy must outlive the dialog.
 */
#include "editor/settings/frmCat.h"

#include "common/TextScr.h"
#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

namespace {
// Shared by the whole process: a hook stays in force until it is replaced or cleared with an empty
// function.
GradeDialogHook g_hook;
// The colour is kept as a property beside the style sheet, so labelColour() can read it back
// without parsing the sheet.
const char *const kColourProperty = "qdLabelColour";
} // namespace

frmCat::frmCat(GradeScaleCopy &scale, int line, QWidget *parent)
    : QDialog(parent), m_scale(scale), m_line(line) {
    Frame2 = new QGroupBox(this);
    Label1 = new QLabel(Frame2);
    Label5 = new QLabel(Frame2);
    Label4 = new QLabel(Frame2);
    Label2 = new QLabel(Frame2);
    Label3 = new QLabel(Frame2);
    txtPoint = new TextScr(Frame2);
    txtPoint->setText(QStringLiteral("1"));
    cmbCompare = new QComboBox(Frame2);
    // The list index doubles as the condition code, so the items have to stay in code order from 0
    // to 4.
    for (int code = 0; code <= 4; ++code)
        cmbCompare->addItem(mdlCommonFunction::GetConditionName(code));
    // Adding the first item to an empty combo box selects it; -1 undoes that, so a new grade has
    // no condition until the author picks one.
    cmbCompare->setCurrentIndex(-1);
    txtNameCat = new QLineEdit(Frame2);
    txtDesc = new qd::RichTextBox(Frame2);
    txtDesc->setMinimumHeight(140);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    Command2 = new QPushButton(this);

    auto *grid = new QGridLayout(Frame2);
    grid->addWidget(Label1, 0, 0);
    auto *levelRow = new QHBoxLayout;
    levelRow->addWidget(txtPoint);
    levelRow->addWidget(Label5);
    levelRow->addStretch();
    grid->addLayout(levelRow, 0, 1);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(cmbCompare, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(txtNameCat, 2, 1);
    grid->addWidget(Label3, 3, 0, 1, 2);
    grid->addWidget(txtDesc, 4, 0, 1, 2);
    grid->setRowStretch(4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addLayout(buttons);

    if (m_line >= 0) {
        const GradeFields f = m_scale.grade(m_line);
        txtPoint->setText(f.level);
        txtNameCat->setText(f.name);
        txtDesc->setTextRTF(f.descr);
        // A stored code outside the list leaves the condition unselected.
        if (f.condition >= 0 && f.condition <= 4)
            cmbCompare->setCurrentIndex(f.condition);
    }

    // Keeps the level within 0 to 9999: "12000" becomes "9999" and "-5" becomes "0". Text that is
    // no number converts to 0 and is left as it stands.
    txtPoint->onChange = [](QString &text) {
        const int v = text.toInt();
        if (v > 9999)
            text = QStringLiteral("9999");
        else if (v < 0)
            text = QStringLiteral("0");
    };
    // Connected after the name was filled in above, so opening an existing grade does not judge it
    // before the author edits it.
    connect(txtNameCat, &QLineEdit::textChanged, this,
            [this](const QString &text) { mark(Label2, !text.trimmed().isEmpty()); });
    connect(txtDesc, &qd::RichTextBox::Change, this,
            [this] { mark(Label3, !txtDesc->Text().trimmed().isEmpty()); });
    connect(Command1, &QPushButton::clicked, this, &frmCat::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    UpdateLang();
    mdlLanguage::SetFormFont(this);
    resize(520, 420);
}

void frmCat::UpdateLang() {
    const bool edit = m_line >= 0;
    setWindowTitle(GetLangString(edit ? 271 : 260));
    Command1->setText(GetLangString(edit ? 270 : 262));
    Command2->setText(GetLangString(261));
    Frame2->setTitle(GetLangString(263));
    Label1->setText(GetLangString(266));
    Label5->setText(GetLangString(265));
    Label4->setText(GetLangString(269));
    Label2->setText(GetLangString(267));
    txtNameCat->setToolTip(GetLangString(264));
    Label3->setText(GetLangString(268));
}

GradeFields frmCat::fields() const {
    GradeFields f;
    f.level = txtPoint->Text();
    f.condition = cmbCompare->currentIndex();
    f.name = txtNameCat->text();
    f.descr = txtDesc->TextRTF();
    return f;
}

// The stored values equal the style sheet colours as red + 256 * green: 256 * 128 = 32768 for
// green, 192 for red.
void frmCat::mark(QLabel *label, bool ok) {
    const int colour = ok ? Accepted : Refused;
    label->setProperty(kColourProperty, colour);
    label->setStyleSheet(ok ? QStringLiteral("color: rgb(0, 128, 0);")
                            : QStringLiteral("color: rgb(192, 0, 0);"));
}

int frmCat::labelColour(const QLabel *label) {
    const QVariant v = label->property(kColourProperty);
    return v.isValid() ? v.toInt() : -1;
}

void frmCat::Command1_Click() {
    // The spin box takes typed digits when the entry is done; OK ends the entry.
    txtPoint->interpretText();
    const GradeFields f = fields();
    // The description in f is RTF, so its plain text is passed along for the check.
    const GradeChecks c = checkGrade(f, txtDesc->Text());
    mark(Label4, c.condition);
    mark(Label1, c.level);
    mark(Label2, c.name);
    mark(Label3, c.descr);
    // All four labels are marked before this test, so one press of OK shows every refused field.
    if (!c.all())
        return;
    AddSubCat();
    m_added = true;
    accept();
}

void frmCat::AddSubCat() {
    const GradeFields f = fields();
    if (m_line >= 0)
        m_scale.edit(m_line, f);
    else
        m_scale.add(f);
}

void setGradeDialogHook(GradeDialogHook hook) {
    g_hook = std::move(hook);
}

bool runGradeDialog(GradeScaleCopy &scale, int line, QWidget *parent) {
    frmCat dialog(scale, line, parent);
    if (g_hook)
        g_hook(dialog);
    else
        dialog.exec();
    // Read from the dialog and not from exec(), so a hook that calls Command1_Click() itself gives
    // the same answer.
    return dialog.added();
}

} // namespace editor
