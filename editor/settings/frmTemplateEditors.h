#pragma once
// The small editors of the rich texts that belong to a test's settings: the result sheet, the
// question page and the answer line templates (written straight into the open test on OK), and
// the start description (handed back to the settings dialog).
#include "platform/xml/xml.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace editor {

class RichFormatBox;

// What the four windows share: the rich-text box under its toolbar, copy and paste of the whole
// text, OK (Command1, default) and Cancel (Command2, Escape).
class frmRichTextEditor : public QDialog {
    Q_OBJECT
public:
    RichFormatBox *rtb1 = nullptr;
    QPushButton *cmdCopy = nullptr, *cmdPaste = nullptr, *Command1 = nullptr, *Command2 = nullptr;
    QGroupBox *Frame1 = nullptr; // the list of variables (not in the description editor)

    void cmdCopy_Click();
    void cmdPaste_Click();
    // OK: the window's write, then it closes.
    void Command1_Click();

protected:
    frmRichTextEditor(QWidget *parent, int copyId, int pasteId);
    // Adds a button that puts a default template into the box.
    QPushButton *addDefaultButton(int captionId, int templateId);
    QGroupBox *addVariables(int captionId);
    virtual void write() = 0;

    QWidget *m_side = nullptr;
};

// One of the three templates of `options` in `test` (template_result, template_common,
// template_answer). The element is created when the test lacks it.
class frmTemplateEditor : public frmRichTextEditor {
    Q_OBJECT
public:
    frmTemplateEditor(const qd::xml::Document &test, const QString &element, QWidget *parent,
                      int copyId = 302, int pasteId = 301);

protected:
    void write() override;

private:
    qd::xml::Document m_test;
    QString m_element;
};

class frmEditResult : public frmTemplateEditor {
    Q_OBJECT
public:
    explicit frmEditResult(const qd::xml::Document &test, QWidget *parent = nullptr);
    QPushButton *cmdEasyTemplate = nullptr, *cmdStandartTemplate = nullptr;
    QPlainTextEdit *txtVarible = nullptr;
};

class frmTemplateCommon : public frmTemplateEditor {
    Q_OBJECT
public:
    explicit frmTemplateCommon(const qd::xml::Document &test, QWidget *parent = nullptr);
    QPushButton *cmdStandartTemplate = nullptr;
    QLabel *Label1 = nullptr;
};

class frmTemplateAnswer : public frmTemplateEditor {
    Q_OBJECT
public:
    explicit frmTemplateAnswer(const qd::xml::Document &test, QWidget *parent = nullptr);
    QPushButton *cmdStandartTemplate = nullptr;
    QLabel *Label1 = nullptr;
};

// The start description: starts from `rtf`; OK hands the box's RTF to `done`.
class frmEditDescr : public frmRichTextEditor {
    Q_OBJECT
public:
    frmEditDescr(const QString &rtf, std::function<void(const QString &)> done,
                 QWidget *parent = nullptr);

protected:
    void write() override;

private:
    std::function<void(const QString &)> m_done;
};

// The variables of the result template as its editor lists them.
QString resultVariablesText();

} // namespace editor
