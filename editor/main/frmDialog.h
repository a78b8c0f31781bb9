#pragma once
// A small modal question with a check box (apply the same answer to the other questions) and two
// buttons; one number tells both the button and the box.
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace editor {

class frmDialog : public QDialog {
    Q_OBJECT
public:
    explicit frmDialog(QWidget *parent = nullptr);

    QPlainTextEdit *Text1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_byButton = false;
};

namespace mdlShowDialog {

inline long g_DialogResult = 0;

// 1 OK, 11 OK with the box ticked, -1 Cancel, 9 Cancel with the box ticked, 0 closed otherwise.
// An installed prompter (common/msg_box.h) answers it as a choice request.
long ShowDialog(const QString &Caption, const QString &Text, const QString &CheckCaption,
                const QString &OKCaption, const QString &CancelCaption, QWidget *parent = nullptr);

} // namespace mdlShowDialog

} // namespace editor
