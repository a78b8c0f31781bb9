#pragma once
// The windows of the test settings and of the import and export that the main window opens.
// Each is installed here by the code that builds it; a command whose window is not installed is
// disabled in the menus and on the toolbar.
//
// Every window receives the open test's model (editor/model/test_model.h): it reads the test
// through it and changes it through the model's operations, or writes into `test.document()`
// and then calls `test.markChanged(...)` with what it changed. The main window is told of every
// change and shows it once the window has closed (a modeless window's change shows at once).
#include <functional>

class QWidget;

namespace qd::editor {

class TestModel;

struct EditorWindows {
    // Test settings (frmOptions), modal; `page` is the tab to open on (0-based, -1: the first).
    // Reads and writes the options of the open test itself (markChanged(Change::Options));
    // Cancel writes nothing.
    std::function<void(QWidget *owner, TestModel &test, int page)> options;
    // Number of questions (frmCountQuestions), modal: OK calls test.resizeQuestions(), which
    // also resets `fixedcountquest` when it lies above the new count (the dialog tells the
    // author when ResizeOutcome::fixedCountReset is set).
    std::function<void(QWidget *owner, TestModel &test)> countQuestions;
    // Grading scale editor (frmListCat), modal; writes `category` (markChanged(Change::Grades)).
    std::function<void(QWidget *owner, TestModel &test)> gradingScale;
    // Test check (frmPublished), modal; reads the test only.
    std::function<void(QWidget *owner, TestModel &test)> testCheck;
    // Export of the open test (frmExport); `officeSuite`: the office suite's word processor.
    // Reads the test only.
    std::function<void(QWidget *owner, TestModel &test, bool officeSuite)> exportTest;
    // The imports (editor/exchange/install_windows.cpp): the older program's files (frmImport),
    // the CSV wizard (frmImport_CSV) and the text-import wizard (frmIntelliImport). A test they
    // make opens as a new, unsaved test (frmmain::OpenAsNewTest, which first offers to save the
    // open one); the text-import wizard may instead add its questions to the open test (then
    // markChanged(Change::Questions)).
    std::function<void(QWidget *owner, TestModel &test)> importOld;
    std::function<void(QWidget *owner, TestModel &test)> importCsv;
    std::function<void(QWidget *owner, TestModel &test)> intelliImport;
};

// The installed windows (all empty until their code installs them).
EditorWindows &editorWindows();

} // namespace qd::editor
