#pragma once
// The question-count dialog: sets the number of questions of the open test in one step.
#include "platform/xml/xml.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TextScr;

namespace editor {

class frmCountQuestions : public QDialog {
    Q_OBJECT
public:
    // `current`: the count the main window shows.
    frmCountQuestions(qd::xml::Document &test, int current, QWidget *parent = nullptr);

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
    qd::xml::Document &m_test;
    int m_current;
};

} // namespace editor
