#include "client/taking/kiosk.h"

#include "platform/winmsg/winmsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace qd {

bool isKioskBlockedKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return alt;
    case Qt::Key_Escape:
        return alt || ctrl;
    case Qt::Key_Super_L:
        return true;
    case Qt::Key_Meta:
        return nativeScanCode == 133;
    default:
        return false;
    }
}

void SetTopMost(QWidget *window, bool onTop) {
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a flag hides the window; put it back where it was.
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}

bool ForceForeground(QWidget *window) {
    if (!window)
        return false;
    if (window->isActiveWindow())
        return true;
    qd::winmsg::Endpoint::raiseWidget(window);
    return window->isActiveWindow();
}

KioskGuard::KioskGuard(QWidget *window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
    installed_ = true;
}

KioskGuard::~KioskGuard() {
    release();
}

void KioskGuard::grab() {
    wantGrab_ = true;
    if (grabbed_ || !window_ || !window_->isVisible())
        return;
    // Only X11 lets a client take the keyboard from the desktop's shortcuts.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // The window's grab, not QWidget::grabKeyboard: that one would send every key to the window
    // itself, and no answer could be typed.
    QWindow *handle = window_->windowHandle();
    grabbed_ = handle && handle->setKeyboardGrabEnabled(true);
}

void KioskGuard::release() {
    wantGrab_ = false;
    if (grabbed_ && window_ && window_->windowHandle())
        window_->windowHandle()->setKeyboardGrabEnabled(false);
    grabbed_ = false;
    if (installed_ && qApp)
        qApp->removeEventFilter(this);
    installed_ = false;
}

bool KioskGuard::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isKioskBlockedKey(key->key(), key->modifiers(), key->nativeScanCode())) {
            ++swallowed_;
            return true;
        }
        break;
    }
    case QEvent::Expose:
    case QEvent::WindowActivate:
        // X refuses a grab for a window that is not mapped yet: try again once it shows.
        if (wantGrab_ && !grabbed_ && window_ &&
            (watched == window_ || watched == window_->windowHandle()))
            grab();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qd
