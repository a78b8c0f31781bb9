#pragma once
// The windows of the test settings and of the import and export that the main window opens.
// Each is installed here by the code that builds it; a command whose window is not installed is
// disabled in the menus and on the toolbar.
#include <functional>

class QWidget;

namespace qd::editor {

struct EditorWindows {
    // Test settings (frmOptions), modal; `page` is the tab to open on (0-based, -1: the first).
    // Reads and writes the options of the open test itself; Cancel writes nothing.
    std::function<void(QWidget *owner, int page)> options;
    // Number of questions (frmCountQuestions), modal.
    std::function<void(QWidget *owner)> countQuestions;
    // Grading scale editor (frmListCat), modal.
    std::function<void(QWidget *owner)> gradingScale;
    // Test check (frmPublished), modal.
    std::function<void(QWidget *owner)> testCheck;
    // Export of the open test (frmExport); `officeSuite`: the office suite's word processor.
    std::function<void(QWidget *owner, bool officeSuite)> exportTest;
    // Import of the older program's files (frmImport).
    std::function<void(QWidget *owner)> importOld;
    // CSV import wizard (frmImport_CSV); it may open its new test in the main window.
    std::function<void(QWidget *owner)> importCsv;
    // Text-import wizard (frmIntelliImport).
    std::function<void(QWidget *owner)> intelliImport;
};

// The installed windows (all empty until their code installs them).
EditorWindows &editorWindows();
// Installs every window that is built; the program's start calls it, tests install their own.
void installEditorWindows();

} // namespace qd::editor
