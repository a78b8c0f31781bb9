#pragma once
// An X server of the test's own (Xvfb on a free display) with openbox as its window manager, for
// the tests of what only a real window manager shows. Start it in main() before the application
// object: x11session::start() points DISPLAY and QT_QPA_PLATFORM at it; when no X server can be
// started the test runs offscreen and should skip its X11 cases.
#include <QByteArray>
#include <QDeadlineTimer>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace x11session {

// Every wait on the X server or the window manager: a loaded machine can take seconds.
constexpr int kWait = 60000; // ms

inline pid_t &serverPid() {
    static pid_t pid = 0;
    return pid;
}
inline pid_t &windowManagerPid() {
    static pid_t pid = 0;
    return pid;
}
// True when the server came up but the window manager did not take over its screen.
inline bool &windowManagerMissing() {
    static bool missing = false;
    return missing;
}
// ":N" while our server runs, else empty.
inline QByteArray &display() {
    static QByteArray d;
    return d;
}

inline pid_t spawn(const char *const argv[], int keepFd = -1) {
    const pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepFd)
                close(fd);
        }
        execvp(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    return pid;
}

inline bool windowManagerRunning(xcb_connection_t *c) {
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return false;
    xcb_get_property_reply_t *prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool running = prop && xcb_get_property_value_length(prop) == 4;
    free(prop);
    free(atom);
    return running;
}

// Asks a child to end and waits for it; one that still runs after five seconds (a window manager
// busy with a client that is going away) is killed, so the test never hangs in its teardown.
inline void end(pid_t pid) {
    kill(pid, SIGTERM);
    QDeadlineTimer deadline(5000);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        usleep(20000);
    }
}

inline void stop() {
    for (pid_t *pid : {&windowManagerPid(), &serverPid()}) {
        if (*pid > 0) {
            end(*pid);
            *pid = 0;
        }
    }
    display().clear();
}

// Starts the server and the window manager; false (and the offscreen platform) when either
// cannot be had.
inline bool start() {
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const QByteArray fd = QByteArray::number(fds[1]);
    const char *argv[] = {"Xvfb",        "-displayfd", fd.constData(), "-screen", "0",
                          "1024x768x24", "-nolisten",  "tcp",          nullptr};
    serverPid() = spawn(argv, fds[1]);
    close(fds[1]);
    QByteArray number;
    if (serverPid() > 0) {
        // The server writes its display number once it accepts clients.
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, kWait) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.isEmpty()) {
        stop();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    }
    display() = ':' + number;
    qputenv("DISPLAY", display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    const char *wm[] = {"openbox", "--sm-disable", nullptr};
    windowManagerPid() = spawn(wm);
    xcb_connection_t *c = xcb_connect(display().constData(), nullptr);
    bool up = false;
    QDeadlineTimer deadline(kWait);
    while (!up && !deadline.hasExpired() && !xcb_connection_has_error(c)) {
        up = windowManagerRunning(c);
        if (!up)
            usleep(50000);
    }
    xcb_disconnect(c);
    if (!up) {
        std::fprintf(stderr, "the window manager (openbox) did not start on %s\n",
                     display().constData());
        stop();
        windowManagerMissing() = true;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    }
    return true;
}

} // namespace x11session
