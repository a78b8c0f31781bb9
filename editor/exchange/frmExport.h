#pragma once
// The export of the open test to a word processor: the mode, the random order, the progress and
// the abort. The document is built by test_export and opened by word_processor.
#include "editor/exchange/test_export.h"
#include "platform/xml/xml.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace editor {

class frmExport : public QDialog {
    Q_OBJECT
public:
    // `test` is read, never changed.
    frmExport(const qd::xml::Document &test, qd::exchange::ExportTarget target,
              QWidget *parent = nullptr);

    std::vector<QRadioButton *> optExportMode; // 0 mark right, 1 right only, 2 paper
    QCheckBox *chkRandom = nullptr;
    QPlainTextEdit *txtDescription = nullptr;
    QFrame *Frame2 = nullptr; // the options
    QFrame *Frame1 = nullptr; // progress, its label and the abort button
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Command2 = nullptr; // Export
    QPushButton *Command1 = nullptr; // Abort

    bool bAbort = false;
    bool running() const { return m_running; }

    void UpdateLang();
    void optExportMode_Click(int index);
    void chkRandom_Click();
    void Command2_Click();
    void Command1_Click() { bAbort = true; }

    // Shows the dialog modally over `owner` for the test.
    static void showFor(QWidget *owner, const qd::xml::Document &test, bool officeSuite);
    // Installs the dialog as the main window's export.
    static void install();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    int mode() const;
    // The final message (340 or 342) and the end of the window.
    void VerifyAbort();
    // Writes the document and opens it; false after the messages when it cannot be opened.
    bool handOver(const QByteArray &rtf);

    qd::xml::Document m_test;
    qd::exchange::ExportTarget m_target;
    QString m_targetName;
    bool m_running = false;
};

} // namespace editor
