#include "editor/settings/grading_windows.h"

#include "editor/main/mdlCommonFunction.h"
#include "editor/settings/editor_windows.h"
#include "editor/settings/frmCountQuestions.h"
#include "editor/settings/frmListCat.h"
#include "editor/settings/frmPublished.h"

namespace editor {

void installGradingWindows() {
    namespace cf = mdlCommonFunction;
    auto &windows = qd::editor::editorWindows();
    windows.countQuestions = [](QWidget *owner) {
        frmCountQuestions window(cf::g_TestDoc, cf::g_QuestionCount, owner);
        window.exec();
    };
    windows.gradingScale = [](QWidget *owner) {
        frmListCat window(cf::g_TestDoc, owner);
        window.exec();
    };
    windows.testCheck = [](QWidget *owner) {
        frmPublished window(cf::g_TestDoc, owner);
        window.exec();
    };
}

} // namespace editor
