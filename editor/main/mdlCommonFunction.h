#pragma once
// The editor's common module: the open test and its state (the document, the current question
// and answer, title and path), the start procedure and the folder test of file drops. The shared
// procedures on test documents come from common/.
#include "common/TestDocument.h"
#include "common/mdlCommonFunction.h"

#include <QString>

class frmmain;

namespace mdlCommonFunction {

// The start procedure: the language, then the splash screen or the main window by the setting
// "DontShowSplashScreen" of section "Admin".
void Main();
// Opens the main window (or brings it forward) and returns it.
frmmain *ShowMainWindow();
// The main window once it exists; nullptr before.
frmmain *MainWindow();
// True when the trimmed Path names a folder.
bool IsDirectory(const QString &Path);

} // namespace mdlCommonFunction
