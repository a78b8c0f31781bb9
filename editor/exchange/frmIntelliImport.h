#pragma once
// The wizard of the marked-up text import: paste (or open) the text, describe the numbering of
// questions and answers, the texts to drop and the marking of right answers, look at the coloured
// analysis, and create the questions as a new test or at the end of the open one.
#include "editor/exchange/markup_import.h"

#include <QDialog>

#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace qd {
class RichTextBox;
}

namespace editor {

class frmIntelliImport : public QDialog {
    Q_OBJECT
public:
    explicit frmIntelliImport(QWidget *parent = nullptr);

    // The settings as the controls hold them (an empty or unreadable start number counts as 1).
    qd::exchange::MarkupSettings settings() const;
    int visiblePage() const;
    // Loads an RTF file as the source; false (reported) when it cannot be read.
    bool LoadSourceFile(const QString &Path);

    void Command6_Click();
    void cmdOpenFile_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void Command2_Click();
    void cmdMakeTest_Click();
    void mnuCreateTest_Click();
    void mnuInsertCurrent_Click();
    void UpdateLang();

    // The counts of the last pass.
    int questionCount() const { return m_questionCount; }
    int rightCount() const { return m_rightCount; }

    qd::RichTextBox *rtb1 = nullptr;
    std::vector<QFrame *> frmW1;
    QPushButton *cmdPrev = nullptr, *cmdNext = nullptr, *Command2 = nullptr, *cmdMakeTest = nullptr,
                *cmdExit = nullptr, *Command6 = nullptr, *cmdOpenFile = nullptr;
    QMenu *mnuMakeTest = nullptr;
    QAction *mnuCreateTest = nullptr, *mnuInsertCurrent = nullptr;
    QLineEdit *txtQprefix = nullptr, *txtAddQ = nullptr, *txtStartFrom = nullptr,
              *txtAnswAdd = nullptr, *txtIgnore = nullptr, *txtIgnore2 = nullptr;
    QComboBox *cmbQ = nullptr, *cmbA = nullptr;
    QCheckBox *chkQCrLf = nullptr, *chkVbCrLf = nullptr, *chkAnswerBold = nullptr,
              *chkAnswerItallic = nullptr, *chkAnswerUnderline = nullptr, *chkSymQuest = nullptr,
              *chkDotComa = nullptr;
    QLabel *Label3 = nullptr, *lblCountSymbol = nullptr, *lblCountAS = nullptr, *Label27 = nullptr,
           *Label28 = nullptr;
    std::vector<QLabel *> captions; // the caption of each page (none for page 0)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QFrame *buildPage(int index);
    void showPage(int index);
    void highlight(const QString &text, const QColor &colour);
    void refreshCount(QLabel *label, QLineEdit *box);
    // Runs a pass; in creation mode the colours are removed and none are set.
    qd::exchange::MarkupPass runPass(bool preview);
    void finishCreation(const QString &summary);

    QLabel *m_page4Caption = nullptr;
    int m_questionCount = 0;
    int m_rightCount = 0;
    bool m_created = false;
};

} // namespace editor
