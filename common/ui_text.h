#pragma once
// Texts of the string table and of tests made for display in one control. Many built-in texts
// end in a line break (they were written to be joined into messages); in a caption, a tab, a
// button or a title that break shows as a box glyph or lifts the text off its line.
#include <QString>

namespace qd {

// One line for captions, titles, tabs and buttons: every line break and other control character
// becomes a blank, runs of blanks one blank, nothing at either end.
QString captionText(const QString &text);

// A label's text: its trailing line breaks and blanks removed, CR LF inside made one line break.
QString labelText(const QString &text);

} // namespace qd
