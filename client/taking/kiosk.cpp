#include "client/taking/kiosk.h"

#include "platform/winmsg/winmsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef QD_HAVE_XCB
#include <xcb/xcb.h>
#endif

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

namespace {

// Qt queues an ungrab without sending it: until the next X request of this program goes out,
// which may be long after a test ends, the desktop still has no keyboard.
void sendToDisplay() {
#ifdef QD_HAVE_XCB
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        xcb_flush(x11->connection());
#endif
}

} // namespace

KioskGuard::KioskGuard(QWidget *window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
    installed_ = true;
    regrab_ = new QTimer(this);
    regrab_->setInterval(RegrabInterval);
    connect(regrab_, &QTimer::timeout, this, &KioskGuard::retake);
}

KioskGuard::~KioskGuard() {
    release();
}

void KioskGuard::grab() {
    wantGrab_ = true;
    // Only X11 lets a client take the keyboard from the desktop's shortcuts.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    regrab_->start();
    retake();
}

void KioskGuard::retake() {
    if (!wantGrab_)
        return;
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle || !window_->isVisible() || window_->isMinimized()) {
        grabbed_ = false; // X let go of it when the window left the screen
        return;
    }
    // The window's grab, not QWidget::grabKeyboard: that one would send every key to the window
    // itself, and no answer could be typed. Taking a grab we hold costs one round trip and
    // tells whether we still hold it: another client's grab makes it fail.
    grabbed_ = handle->setKeyboardGrabEnabled(true);
}

void KioskGuard::release() {
    wantGrab_ = false;
    if (regrab_)
        regrab_->stop();
    if (grabbed_ && window_ && window_->windowHandle()) {
        window_->windowHandle()->setKeyboardGrabEnabled(false);
        sendToDisplay();
    }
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
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::FocusOut:
    case QEvent::WindowStateChange:
    case QEvent::Hide:
        // X refuses a grab for a window that is not mapped yet, and drops it when the window is
        // minimised or hidden or the focus goes elsewhere: look again once things settle.
        if (wantGrab_ && window_ && (watched == window_ || watched == window_->windowHandle()))
            QTimer::singleShot(0, this, &KioskGuard::retake);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qd
