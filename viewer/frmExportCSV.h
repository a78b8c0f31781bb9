#pragma once
// The CSV export dialog: separator and text qualifier, then the file; writes the ticked rows of
// the results table.
#include <QDialog>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qd::viewer {
class ResultsModel;
}

namespace viewer {

class frmExportCSV : public QDialog {
    Q_OBJECT
public:
    explicit frmExportCSV(const qd::viewer::ResultsModel *table, QWidget *parent = nullptr);

    QString GetSymbolChar() const;
    QString GetDelimeter() const;

    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 4> Option1{};
    QLabel *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdCancell = nullptr;

public slots:
    void cmdExport_Click();
    void cmdCancell_Click();

private:
    void UpdateLang();

    const qd::viewer::ResultsModel *m_table;
};

} // namespace viewer
