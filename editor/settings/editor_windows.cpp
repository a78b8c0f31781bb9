#include "editor/settings/editor_windows.h"

#include "editor/exchange/frmExport.h"
#include "editor/main/mdlCommonFunction.h"

namespace qd::editor {

EditorWindows &editorWindows() {
    static EditorWindows windows;
    return windows;
}

void installEditorWindows() {
    EditorWindows &w = editorWindows();
    w.exportTest = [](QWidget *owner, bool officeSuite) {
        ::editor::frmExport::showFor(owner, mdlCommonFunction::g_TestDoc, officeSuite);
    };
}

} // namespace qd::editor
