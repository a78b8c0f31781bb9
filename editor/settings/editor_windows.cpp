/*
 * Holds the one shared registry, created empty on first use.
 */
#include "editor/settings/editor_windows.h"

namespace qd::editor {

EditorWindows &editorWindows() {
    static EditorWindows windows;
    return windows;
}

} // namespace qd::editor
