#pragma once
// The list of questions that the old-compatible save cannot keep; shown modally, nothing saved.
#include <QDialog>
#include <QList>

class QPlainTextEdit;

namespace editor {

class frmSaveOld : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveOld(QWidget *parent = nullptr);
    // Adds the line of question Number (language text 594 with a line break).
    void AddQuestion(int Number);
    QString listText() const;

    QPlainTextEdit *List1 = nullptr;

    // Shows the list for the question numbers, modally.
    static void showFor(QWidget *owner, const QList<int> &numbers);
};

} // namespace editor
