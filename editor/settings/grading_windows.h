#pragma once
// Installs the grading scale editor, the question-count dialog and the test check into the main
// window's seam.
namespace editor {

void installGradingWindows();

} // namespace editor
