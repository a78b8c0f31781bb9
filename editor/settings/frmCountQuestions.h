#pragma once
// The question-count dialog: sets the number of questions of the open test in one step.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TextScr;
namespace qd::editor {
class TestModel;
}

namespace editor {

class frmCountQuestions : public QDialog {
    Q_OBJECT
public:
    explicit frmCountQuestions(qd::editor::TestModel &test, QWidget *parent = nullptr);

    void UpdateLang();
    // The spin box's change, with its text (clamped in place).
    void txtCountQuest_Change(QString &text);
    void cmdOK_Click();

    QLabel *Label1 = nullptr, *lblCountQuest = nullptr, *lblLabels = nullptr, *Label2 = nullptr,
           *lblStatus = nullptr;
    TextScr *txtCountQuest = nullptr;
    QComboBox *Combo1 = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

private:
    qd::editor::TestModel &m_test;
    int m_current;
};

} // namespace editor
