#pragma once
// Full-screen test window as a kiosk: the keys that switch away from the window are swallowed
// for the whole application, and on X11 the keyboard is grabbed so the desktop never sees them.
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace qd {

// Alt+Tab (also with Shift), Alt+Esc, Ctrl+Esc and the left Super key. The right Super key
// passes. nativeScanCode is the X11 key code (133 left Super, 134 right) for a key Qt reports
// only as Meta.
bool isKioskBlockedKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);

// Keeps the window above ordinary windows (on) or returns it to the normal order (off), without
// moving or resizing it.
void SetTopMost(QWidget *window, bool onTop);
// Brings the window to the front, restoring it when minimised. True when it is the active window
// afterwards (a compositor may refuse).
bool ForceForeground(QWidget *window);

class KioskGuard : public QObject {
    Q_OBJECT
public:
    // Installs the application-wide key filter for window.
    explicit KioskGuard(QWidget *window);
    ~KioskGuard() override;

    // Grabs the keyboard for the window where the platform allows it (X11), now or as soon as the
    // window is on screen, and keeps it: X drops a grab without a word when the window is
    // minimised or hidden, or when another client takes the keyboard, so the guard takes it
    // again whenever the window is on screen (on showing, on losing the focus, and every
    // RegrabInterval while it runs).
    void grab();
    // Whether the grab was held at the last look.
    bool grabbed() const { return m_grabbed; }
    bool pointerGrabbed() const { return m_pointerGrabbed; }
    static constexpr int RegrabInterval = 500; // ms
    // Releases the grab and removes the filter.
    void release();

    int swallowed() const { return m_swallowed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes the keyboard (again) when it is wanted and the window is on screen.
    void retake();

    QPointer<QWidget> m_window;
    QTimer *m_regrab = nullptr;
    bool m_installed = false;
    bool m_grabbed = false;
    bool m_pointerGrabbed = false;
    bool m_wantGrab = false;
    int m_swallowed = 0;
};

} // namespace qd
