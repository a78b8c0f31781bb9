#pragma once
// Installs the import windows in the editor's window table (editor/settings/editor_windows.h):
// their menu entries enable, and what they make reaches the main window's open test.
namespace qd::exchange {

void installImportWindows();

} // namespace qd::exchange
