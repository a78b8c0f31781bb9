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

KioskGuard::KioskGuard(QWidget *window) : QObject(window), m_window(window) {
    qApp->installEventFilter(this);
    m_installed = true;
    m_regrab = new QTimer(this);
    m_regrab->setInterval(RegrabInterval);
    connect(m_regrab, &QTimer::timeout, this, &KioskGuard::retake);
}

KioskGuard::~KioskGuard() {
    release();
}

void KioskGuard::grab() {
    m_wantGrab = true;
    // Only X11 lets a client take the keyboard from the desktop's shortcuts.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    m_regrab->start();
    retake();
}

void KioskGuard::retake() {
    if (!m_wantGrab)
        return;
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || !m_window->isVisible() || m_window->isMinimized()) {
        m_grabbed = false; // X let go of it when the window left the screen
        m_pointerGrabbed = false;
        return;
    }
    // The window's grab, not QWidget::grabKeyboard: that one would send every key to the window
    // itself, and no answer could be typed. Taking a grab we hold costs one round trip and
    // tells whether we still hold it: another client's grab makes it fail.
    m_grabbed = handle->setKeyboardGrabEnabled(true);
    // The pointer too, so that another program's popup cannot take the learner's clicks. Our
    // own popups (a list opened) hold it meanwhile and give it back when they close.
    if (!QApplication::activePopupWidget())
        m_pointerGrabbed = handle->setMouseGrabEnabled(true);
}

void KioskGuard::release() {
    m_wantGrab = false;
    if (m_regrab)
        m_regrab->stop();
    if ((m_grabbed || m_pointerGrabbed) && m_window && m_window->windowHandle()) {
        if (m_grabbed)
            m_window->windowHandle()->setKeyboardGrabEnabled(false);
        if (m_pointerGrabbed)
            m_window->windowHandle()->setMouseGrabEnabled(false);
        sendToDisplay();
    }
    m_grabbed = false;
    m_pointerGrabbed = false;
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
    m_installed = false;
}

bool KioskGuard::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isKioskBlockedKey(key->key(), key->modifiers(), key->nativeScanCode())) {
            ++m_swallowed;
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
        if (m_wantGrab && m_window && (watched == m_window || watched == m_window->windowHandle()))
            QTimer::singleShot(0, this, &KioskGuard::retake);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qd
