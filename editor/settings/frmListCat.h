#pragma once
// The grade editor: the grading scale of the open test as a list in evaluation order, edited on
// a working copy that OK puts into the test.
#include "editor/settings/grade_scale.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QToolButton;
class QPushButton;
namespace qd::editor {
class TestModel;
}

namespace editor {

class frmListCat : public QDialog {
    Q_OBJECT
public:
    // Works on a copy of the scale of `test`; OK writes into `test` and announces the change.
    explicit frmListCat(qd::editor::TestModel &test, QWidget *parent = nullptr);
    ~frmListCat() override;

    void UpdateLang();
    void LoadListCat();
    void lstSubCat_Click();

    void cmdAddSubCat_Click();
    void lstSubCat_DblClick();
    void cmdRemSubCat_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdImport_Click();
    void mnuAddLower_Click();
    void mnuReplace_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Opens a test file and takes its grades (appended or in place of the copy's). A cancelled
    // dialog or a file that does not open changes nothing.
    void ImportNode(bool replace);

    // The working copy (null after OK and Cancel).
    GradeScaleCopy *copy() const { return m_copy.get(); }
    bool IsChange() const { return m_copy && m_copy->isChanged(); }
    // True after OK put the copy into the test.
    bool accepted() const { return m_accepted; }

    QGroupBox *frmSubCat = nullptr;
    QListWidget *lstSubCat = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QToolButton *cmdAddSubCat = nullptr, *cmdRemSubCat = nullptr, *cmdUp = nullptr,
                *cmdDown = nullptr, *cmdImport = nullptr;
    QMenu *mnuAdd = nullptr;
    QAction *mnuAddLower = nullptr, *mnuReplace = nullptr;
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void select(int line);
    // The question before dropping a changed copy; true: leave.
    bool mayLeave();
    qd::editor::TestModel &m_test;
    std::unique_ptr<GradeScaleCopy> m_copy;
    bool m_byButton = false;
    bool m_accepted = false;
};

} // namespace editor
