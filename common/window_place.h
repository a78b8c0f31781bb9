#pragma once
// Where a top-level window stands when it is shown: centred on its screen the first time, and
// back at its own place each time it is shown again. A window manager places a window that is
// shown again anew (openbox puts it in a corner) unless the program says where it goes.
class QWidget;

namespace qd {

// Watches `window` for the rest of its life; maximised and full-screen windows are left to the
// window manager.
void keepCentredPlace(QWidget *window);

} // namespace qd
