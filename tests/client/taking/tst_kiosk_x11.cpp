// The kiosk's keyboard grab on a real X server: this program starts its own Xvfb with a window
// manager, so the test sees what a user's desktop would do. Another client must never get the
// keyboard while a kiosk runs, also after it asked the window manager to minimise the kiosk (what
// a taskbar click sends): X drops a grab when its window leaves the screen. Skips only when no X
// server can be started.
#include "client/taking/frmTest.h"
#include "client/taking/kiosk.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "support/test_xml.h"
#include "support/x11_session.h"

#include <QApplication>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace client::mdlCommonFunction;

namespace {

// Every wait on the X server, the window manager or the kiosk's regrab: a loaded machine (the
// whole suite in parallel, a sanitizer build) can take seconds for what is instant when idle.
constexpr int kXWait = x11session::kWait;

// Another X client: tries to take the keyboard as a desktop shortcut daemon or another program
// would, and asks the window manager to minimise a window as a taskbar does.
class OtherClient {
public:
    OtherClient() : m_c(xcb_connect(x11session::display().constData(), nullptr)) {
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    ~OtherClient() { xcb_disconnect(m_c); }
    bool ok() const { return !xcb_connection_has_error(m_c); }

    // Whether the keyboard was free; a grab that succeeds is let go again at once.
    bool canGrabKeyboard() {
        if (!holdKeyboard())
            return false;
        letGo();
        return true;
    }
    bool holdKeyboard() {
        xcb_grab_keyboard_reply_t *r =
            xcb_grab_keyboard_reply(m_c,
                                    xcb_grab_keyboard(m_c, 0, m_screen->root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        m_lastStatus = r ? r->status : -1;
        free(r);
        return m_lastStatus == XCB_GRAB_STATUS_SUCCESS;
    }
    bool alreadyGrabbed() const { return m_lastStatus == XCB_GRAB_STATUS_ALREADY_GRABBED; }
    // Why the last grab failed, for the failure message: "already grabbed" means another client
    // holds the keyboard; anything else means the grab went wrong for another reason.
    const char *lastStatus() const {
        switch (m_lastStatus) {
        case XCB_GRAB_STATUS_SUCCESS:
            return "success";
        case XCB_GRAB_STATUS_ALREADY_GRABBED:
            return "already grabbed";
        case XCB_GRAB_STATUS_INVALID_TIME:
            return "invalid time";
        case XCB_GRAB_STATUS_NOT_VIEWABLE:
            return "not viewable";
        case XCB_GRAB_STATUS_FROZEN:
            return "frozen";
        default:
            return "no reply (connection lost)";
        }
    }
    // Polls for the keyboard without running this program's event loop, so that a release the
    // kiosk left queued in its connection never arrives: it must have been sent at once.
    bool holdKeyboardWithin(int ms) {
        QDeadlineTimer deadline(ms);
        while (!holdKeyboard()) {
            if (deadline.hasExpired())
                return false;
            usleep(10000);
        }
        return true;
    }
    void letGo() {
        xcb_ungrab_keyboard(m_c, XCB_CURRENT_TIME);
        xcb_flush(m_c);
    }
    // Whether the pointer was free (as a popup menu of another program takes it).
    bool canGrabPointer() {
        xcb_grab_pointer_reply_t *r = xcb_grab_pointer_reply(
            m_c,
            xcb_grab_pointer(m_c, 0, m_screen->root, XCB_EVENT_MASK_BUTTON_PRESS,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                             XCB_CURRENT_TIME),
            nullptr);
        m_lastStatus = r ? r->status : -1;
        free(r);
        if (m_lastStatus == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_pointer(m_c, XCB_CURRENT_TIME);
            xcb_flush(m_c);
            return true;
        }
        return false;
    }

    // The ICCCM request to iconify a top-level window.
    void requestMinimise(xcb_window_t window) {
        const char name[] = "WM_CHANGE_STATE";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom ? atom->atom : XCB_NONE;
        event.data.data32[0] = 3; // IconicState
        free(atom);
        xcb_send_event(m_c, 0, m_screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    const xcb_screen_t *m_screen = nullptr;
    int m_lastStatus = -1;
};

// Watches the window for being minimised.
class MinimiseWatch : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::WindowStateChange &&
            static_cast<QWidget *>(watched)->isMinimized())
            seen = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestKioskX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (x11session::display().isEmpty())
            QSKIP("no X server could be started (Xvfb missing or failing)");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void init() {
        static qd::LcgRandomSource fixed(7);
        fixed.seed(7);
        qd::setRng(&fixed);
        const QString page = fixture::rtfOf(QStringLiteral("?01?\\par ?02?\\par"));
        const QString answer = fixture::rtfOf(QStringLiteral("?01? ?02?\\par"));
        std::vector<fixture::Question> questions = fixture::questionsOfPoints({"1", "1"});
        QVERIFY(OpenTestText(fixture::testXml(
            questions, {"fullscreen", "1", "randomquest", "0", "randomansw", "0", "time_limit", "0",
                        "template_common", page, "template_answer", answer})));
        resetRunState({.countQuest = 2});
    }
    void cleanup() { qd::setRng(nullptr); }

    // A client that took the keyboard while the kiosk had let go: the kiosk takes it back as
    // soon as that client lets go, and gives it back when it ends.
    void grabTakenBack() {
        client::frmTest w;
        QVERIFY(w.kioskActive());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kXWait));
        QTRY_VERIFY_WITH_TIMEOUT(w.kiosk()->grabbed(), kXWait);
        OtherClient other;
        QVERIFY(other.ok());
        QVERIFY2(refused(other), other.lastStatus());

        w.kiosk()->release();
        QVERIFY2(other.holdKeyboardWithin(kXWait), other.lastStatus());
        w.kiosk()->grab();
        QVERIFY(!w.kiosk()->grabbed());
        other.letGo();
        QTRY_VERIFY_WITH_TIMEOUT(w.kiosk()->grabbed(), kXWait);
        QVERIFY2(refused(other), other.lastStatus());

        w.closeByProgram();
        QVERIFY2(other.holdKeyboardWithin(kXWait), other.lastStatus());
        other.letGo();
    }

    // The pointer is the kiosk's as well while it runs, and free again when the test ends.
    void pointerGrabbed() {
        client::frmTest w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kXWait));
        QTRY_VERIFY_WITH_TIMEOUT(w.kiosk()->pointerGrabbed(), kXWait);
        OtherClient other;
        QVERIFY(other.ok());
        // The window manager may hold the pointer a moment while it maps the window; then the
        // kiosk's stays, at every look.
        QTRY_VERIFY_WITH_TIMEOUT(!other.canGrabPointer(), kXWait);
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(200);
            QVERIFY(!other.canGrabPointer());
            QVERIFY2(other.alreadyGrabbed(), other.lastStatus());
        }
        w.closeByProgram();
        QTRY_VERIFY_WITH_TIMEOUT(other.canGrabPointer(), kXWait);
    }

    void grabHeldBeforeAndAfterMinimiseRequest() {
        client::frmTest w;
        QVERIFY(w.kioskActive());
        MinimiseWatch watch;
        w.installEventFilter(&watch);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kXWait));
        QTRY_VERIFY_WITH_TIMEOUT(w.kiosk()->grabbed(), kXWait);

        OtherClient other;
        QVERIFY(other.ok());
        QVERIFY2(refused(other), QByteArray("another client took the keyboard from the kiosk: ") +
                                     other.lastStatus());

        other.requestMinimise(static_cast<xcb_window_t>(w.winId()));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen, kXWait); // the window manager did minimise it
        // The kiosk comes back at once, full screen, and takes the keyboard again.
        QTRY_VERIFY_WITH_TIMEOUT(
            !w.isMinimized() && w.isVisible() && (w.windowState() & Qt::WindowFullScreen), kXWait);
        QTRY_VERIFY_WITH_TIMEOUT(w.kiosk()->grabbed(), kXWait);
        QVERIFY2(refused(other), QByteArray("after a minimise request the keyboard was free: ") +
                                     other.lastStatus());
        // It was the kiosk that held it: once it lets go, the keyboard is free.
        w.kiosk()->release();
        QVERIFY2(other.holdKeyboardWithin(kXWait), other.lastStatus());
        other.letGo();
        w.closeByProgram();
    }

private:
    // The other client's grab was refused because someone holds the keyboard (not for a
    // reason of its own, such as a frozen keyboard).
    static bool refused(OtherClient &other) {
        return !other.canGrabKeyboard() && other.alreadyGrabbed();
    }
};

int main(int argc, char **argv) {
    // A grab and a minimise need a window manager that has taken over the screen: a server
    // without one fails the test rather than skipping it.
    if (!x11session::start() && x11session::windowManagerMissing())
        return 1;
    int rc = 0;
    {
        QApplication app(argc, argv);
        TestKioskX11 test;
        rc = QTest::qExec(&test, argc, argv);
    }
    x11session::stop();
    return rc;
}

#include "tst_kiosk_x11.moc"
