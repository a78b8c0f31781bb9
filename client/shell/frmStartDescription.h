#pragma once
// The test's greeting before the first question, shown modally by Start.
#include <QDialog>

class QPushButton;
namespace qd {
class RichTextBox;
}

namespace client {

class frmStartDescription : public QDialog {
    Q_OBJECT
public:
    explicit frmStartDescription(const QString &descriptionRtf, QWidget *parent = nullptr);

    qd::RichTextBox *RichTextBox1 = nullptr;
    QPushButton *cmdGoNext = nullptr;

public slots:
    void cmdGoNext_Click();
};

} // namespace client
