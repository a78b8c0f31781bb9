#pragma once
// The test check window: runs the check over the open test once, while it is built, and shows
// the findings as a coloured log.
#include "editor/settings/test_check.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
namespace qd::editor {
class TestModel;
}

namespace editor {

class frmPublished : public QDialog {
    Q_OBJECT
public:
    // Runs the check; a change it makes is announced through the model.
    explicit frmPublished(qd::editor::TestModel &test, QWidget *parent = nullptr);

    void UpdateLang();
    // Appends a log line with the colour of its kind and scrolls to it.
    void AddLogString(const QString &text, int kind);
    // True when the check changed the test (tip costs without a tip were removed).
    bool changedTest() const { return m_changed; }

    QLabel *Label1 = nullptr;
    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr;

private:
    bool m_changed = false;
};

} // namespace editor
