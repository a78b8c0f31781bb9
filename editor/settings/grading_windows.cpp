/*
 * Fills three slots of the shared editorWindows() object with functions that build a dialog on the
 * stack over the caller's test and run it modally with exec(). Each call returns only after its
 * dialog closes, which also destroys the dialog.
 */
#include "editor/settings/grading_windows.h"

#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"
#include "editor/settings/frmCountQuestions.h"
#include "editor/settings/frmListCat.h"
#include "editor/settings/frmPublished.h"

namespace editor {

void installGradingWindows() {
    using qd::editor::TestModel;
    auto &windows = qd::editor::editorWindows();
    windows.countQuestions = [](QWidget *owner, TestModel &test) {
        frmCountQuestions window(test, owner);
        window.exec();
    };
    windows.gradingScale = [](QWidget *owner, TestModel &test) {
        frmListCat window(test, owner);
        window.exec();
    };
    windows.testCheck = [](QWidget *owner, TestModel &test) {
        frmPublished window(test, owner);
        window.exec();
    };
}

} // namespace editor
