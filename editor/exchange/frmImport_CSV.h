#pragma once
// The CSV import wizard: welcome, the file, the delimiters with a sample, and the parsed table in
// which each column gets its role (question, answer option, not used). The new test opens in the
// main window as a new unsaved test.
#include "editor/exchange/mdlImport_CSV.h"

#include <QDialog>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace editor {

class frmImport_CSV : public QDialog {
    Q_OBJECT
public:
    explicit frmImport_CSV(QWidget *parent = nullptr);

    // Reads and parses the file and fills the preview; false (reported) when it cannot be read.
    bool ReadFewString(const QString &Path);
    void PreviewSample();

    void cmdStartProcess_Click();
    void cmdBrowse_Click();
    void optDelLine_Click(int Index);
    void Option1_Click(int Index);
    void cmdParse_Click();
    void lvw_Preview_ColumnClick(int Column);
    void mnuIsQA_Click(int Index);
    void cmdBackToParam_Click();
    void cmdMakeTest_Click();

    // The roles the headers give, column by column.
    QList<qd::exchange::ColumnRole> columnRoles() const;
    int visiblePage() const;

    std::vector<QFrame *> frmW1;
    QLabel *Label31 = nullptr, *Label29 = nullptr, *Label6 = nullptr, *Label1 = nullptr,
           *lblPathCSV = nullptr, *Label4 = nullptr, *Label3 = nullptr, *Label5 = nullptr;
    QPushButton *cmdStartProcess = nullptr, *cmdBrowse = nullptr, *cmdParse = nullptr,
                *cmdBackToParam = nullptr, *cmdMakeTest = nullptr;
    std::vector<QRadioButton *> optDelLine, Option1;
    QLineEdit *txtDelLine = nullptr, *txtDelColumn = nullptr, *txtCharQuota = nullptr,
              *txtIsGoodAnswer = nullptr;
    QPlainTextEdit *txtPreview = nullptr, *txtDescription = nullptr;
    QTreeWidget *lvw_Preview = nullptr;
    QMenu *mnuHeader = nullptr;
    std::vector<QAction *> mnuIsQA;

private:
    void showPage(int index);
    QString m_path;
    QString m_rowDelimiter = QStringLiteral("\r\n");
    QString m_colDelimiter = QStringLiteral(",");
    QString m_quote = QStringLiteral("\"");
    qd::exchange::CsvGrid m_grid;
    bool m_parsed = false;
    int m_clickedColumn = -1;
};

} // namespace editor
