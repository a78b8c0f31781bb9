/*
 * Builds the dialogs that edit the rich texts of a test's settings on one shared base. The base
 * lays out the box and buttons and turns OK into a call of the virtual write followed by closing;
 * the derived windows decide where the text comes from and where write puts it. The template
 * windows read and write an element of the test's options, while the description window works on a
 * string and a callback. Edits, including a loaded default template, stay in the box until OK, so
 * Cancel drops them.
 */
#include "editor/settings/frmTemplateEditors.h"

#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "editor/main/RichFormatBox.h"
#include "editor/settings/options_model.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

QString resultVariablesText() {
    QStringList entries;
    for (int i = 1; i <= 13; ++i) {
        // Entry 1 is "?01? - " with string 316 and entry 12 is "?12? - " with string 327; the
        // thirteenth leaves that run and takes string 1007. The caption is appended after arg has
        // run, so a percent sign in it is not taken for a placeholder.
        const int id = i == 13 ? 1007 : 315 + i;
        entries << QStringLiteral("?%1? - ").arg(i, 2, 10, QLatin1Char('0')) + GetLangString(id);
    }
    return entries.join(QStringLiteral("\r\n\r\n"));
}

frmRichTextEditor::frmRichTextEditor(QWidget *parent, int copyId, int pasteId) : QDialog(parent) {
    rtb1 = new RichFormatBox(this);
    rtb1->setHideAppendFormat(true);
    cmdCopy = new QPushButton(GetLangString(copyId), this);
    cmdPaste = new QPushButton(GetLangString(pasteId), this);
    Command1 = new QPushButton(GetLangString(132), this);
    Command2 = new QPushButton(GetLangString(261), this);
    Command1->setDefault(true);
    Command1->setAutoDefault(true);

    m_side = new QWidget(this);
    // The static casts in addDefaultButton, addVariables and frmEditDescr depend on this layout
    // being a QVBoxLayout.
    auto *side = new QVBoxLayout(m_side);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(cmdCopy);
    side->addWidget(cmdPaste);

    auto *top = new QHBoxLayout;
    top->addWidget(rtb1, 1);
    top->addWidget(m_side);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(cmdCopy, &QPushButton::clicked, this, &frmRichTextEditor::cmdCopy_Click);
    connect(cmdPaste, &QPushButton::clicked, this, &frmRichTextEditor::cmdPaste_Click);
    connect(Command1, &QPushButton::clicked, this, &frmRichTextEditor::Command1_Click);
    // Escape and the close box close without writing.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRichTextEditor::cmdCopy_Click() {
    rtb1->Copy();
}

void frmRichTextEditor::cmdPaste_Click() {
    rtb1->Paste();
}

void frmRichTextEditor::Command1_Click() {
    // The derived window's write runs before accept, so code waiting for the dialog to close finds
    // the text already handed over.
    write();
    accept();
}

QPushButton *frmRichTextEditor::addDefaultButton(int captionId, int templateId) {
    auto *b = new QPushButton(GetLangString(captionId), m_side);
    static_cast<QVBoxLayout *>(m_side->layout())->addWidget(b);
    // templateId is captured by value because the lambda outlives this call; the template text is
    // looked up at each click.
    connect(b, &QPushButton::clicked, this,
            [this, templateId] { rtb1->setTextRTF(mdlLanguage::GetLangStringLong(templateId)); });
    return b;
}

QGroupBox *frmRichTextEditor::addVariables(int captionId) {
    Frame1 = new QGroupBox(GetLangString(captionId), m_side);
    auto *layout = static_cast<QVBoxLayout *>(m_side->layout());
    // Stretch 1 gives the group the height the buttons leave, and buttons added earlier sit above
    // it.
    layout->addWidget(Frame1, 1);
    // The new layout installs itself on Frame1, which is why callers can use Frame1->layout()
    // right after this call.
    new QVBoxLayout(Frame1);
    m_side->setFixedWidth(270);
    return Frame1;
}

frmTemplateEditor::frmTemplateEditor(const qd::xml::Document &test, const QString &element,
                                     QWidget *parent, int copyId, int pasteId)
    : frmRichTextEditor(parent, copyId, pasteId), m_test(test), m_element(element) {
    // A test that lacks the template opens on its default; OK then creates the element.
    rtb1->setTextRTF(qd::testoptions::value(m_test.documentElement().child(u"options"), m_element));
}

void frmTemplateEditor::write() {
    qd::xml::Node options = qd::editor::ensureOptions(m_test);
    // A null node skips the write, and Command1_Click then still closes the window with accept.
    if (!options.isNull())
        qd::testoptions::setValue(options, m_element, rtb1->textRTF());
}

frmEditResult::frmEditResult(const qd::xml::Document &test, QWidget *parent)
    : frmTemplateEditor(test, QStringLiteral("template_result"), parent, 314, 315) {
    setObjectName(QStringLiteral("frmEditResult"));
    setWindowTitle(GetLangString(310));
    cmdEasyTemplate = addDefaultButton(311, 51);
    cmdStandartTemplate = addDefaultButton(312, 50);
    // Creates Frame1, so it has to come before the text box that takes Frame1 as its parent.
    addVariables(313);
    txtVarible = new QPlainTextEdit(Frame1);
    txtVarible->setReadOnly(true);
    txtVarible->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtVarible->setPlainText(resultVariablesText());
    Frame1->layout()->addWidget(txtVarible);
    mdlLanguage::SetFormFont(this);
}

frmTemplateCommon::frmTemplateCommon(const qd::xml::Document &test, QWidget *parent)
    : frmTemplateEditor(test, QStringLiteral("template_common"), parent) {
    setObjectName(QStringLiteral("frmTemplateCommon"));
    setWindowTitle(GetLangString(557));
    cmdStandartTemplate = addDefaultButton(551, 55);
    addVariables(313);
    Label1 =
        new QLabel(QStringLiteral("?01? - ") + GetLangString(125) + QStringLiteral("\n\n?02? - ") +
                       GetLangString(553) + QStringLiteral("\n\n") + GetLangString(554),
                   Frame1);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Frame1->layout()->addWidget(Label1);
    mdlLanguage::SetFormFont(this);
}

frmTemplateAnswer::frmTemplateAnswer(const qd::xml::Document &test, QWidget *parent)
    : frmTemplateEditor(test, QStringLiteral("template_answer"), parent) {
    setObjectName(QStringLiteral("frmTemplateAnswer"));
    setWindowTitle(GetLangString(550));
    cmdStandartTemplate = addDefaultButton(551, 56);
    addVariables(552);
    Label1 = new QLabel(QStringLiteral("?01? - ") + GetLangString(556) +
                            QStringLiteral("\n\n?02? - ") + GetLangString(555),
                        Frame1);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Frame1->layout()->addWidget(Label1);
    mdlLanguage::SetFormFont(this);
}

frmEditDescr::frmEditDescr(const QString &rtf, std::function<void(const QString &)> done,
                           QWidget *parent)
    : frmRichTextEditor(parent, 302, 301), m_done(std::move(done)) {
    setObjectName(QStringLiteral("frmEditDescr"));
    setWindowTitle(QStringLiteral("Quadrell - ") + GetLangString(300));
    // No variables group fills this column, so the stretch takes the spare height and keeps the
    // copy and paste buttons together at the top.
    static_cast<QVBoxLayout *>(m_side->layout())->addStretch();
    rtb1->setTextRTF(rtf);
    mdlLanguage::SetFormFont(this);
}

void frmEditDescr::write() {
    // Calling an empty std::function throws std::bad_function_call; with this test a window made
    // without a callback just closes on OK.
    if (m_done)
        m_done(rtb1->textRTF());
}

} // namespace editor
