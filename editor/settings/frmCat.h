#pragma once
// The grade dialog: level, condition, word and description of one grade of the grade editor's
// working copy, either a new grade (appended) or the grade of a given line.
#include "editor/settings/grade_scale.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TextScr;
namespace qd {
class RichTextBox;
}

namespace editor {

class frmCat : public QDialog {
    Q_OBJECT
public:
    // line < 0: add a grade; otherwise edit the grade of that line.
    frmCat(GradeScaleCopy &scale, int line, QWidget *parent = nullptr);

    void UpdateLang();
    // OK: checks the fields (each colours its label); only when all pass the grade is written
    // and the dialog accepted.
    void Command1_Click();
    // Writes the fields into the working copy: a new grade at the end, or the edited one.
    void AddSubCat();
    // True once OK has written the grade.
    bool added() const { return m_added; }

    // The fields as they stand.
    GradeFields fields() const;

    TextScr *txtPoint = nullptr;
    QComboBox *cmbCompare = nullptr;
    QLineEdit *txtNameCat = nullptr;
    qd::RichTextBox *txtDesc = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;

    // The label colours: dark red while a field is not acceptable, green once it is.
    static constexpr int Refused = 192;
    static constexpr int Accepted = 32768;
    // The colour value a label shows now (-1 while it has not been judged).
    static int labelColour(const QLabel *label);

private:
    void mark(QLabel *label, bool ok);
    GradeScaleCopy &m_scale;
    int m_line;
    bool m_added = false;
};

// Shows the grade dialog modally; a test hook may take the place of exec() (it gets the dialog
// set up and does what the author would; the dialog's result is read after it returns).
using GradeDialogHook = std::function<void(frmCat &dialog)>;
void setGradeDialogHook(GradeDialogHook hook);
// Runs the dialog; true when its OK wrote a grade.
bool runGradeDialog(GradeScaleCopy &scale, int line, QWidget *parent);

} // namespace editor
