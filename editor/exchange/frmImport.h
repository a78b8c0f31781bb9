#pragma once
// Import of a test of the older program (".dat"): a short note and one button; the new test
// opens in the main window as a new unsaved test.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace editor {

class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);

    // The whole import: the file dialog, the reading, the hand-over to the main window.
    void OpenOldFile();
    void cmdBrowse_Click();

    QPlainTextEdit *Text1 = nullptr;
    QPushButton *cmdBrowse = nullptr;
};

} // namespace editor
