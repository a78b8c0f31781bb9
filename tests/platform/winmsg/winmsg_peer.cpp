// winmsg_peer lock <name>          holds the lock, prints "locked" (or "busy" and exits)
// winmsg_peer window <caption>     shows a minimised window, serves it, prints what happens
#include "platform/winmsg/winmsg.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

static void say(const QByteArray &line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered in blocks; without the flush the waiting test would not see the
    // line in time.
    std::fflush(stdout);
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    if (args.at(1) == u"lock") {
        // Static, so the lock is held until the process ends.
        static qd::winmsg::InstanceLock lock;
        if (!lock.tryLock(args.at(2))) {
            say("busy");
            return 1;
        }
        say("locked");
        return app.exec();
    }
    QWidget window;
    window.setWindowTitle(args.at(2));
    window.showMinimized();
    qd::winmsg::Endpoint endpoint(QStringLiteral("peer"));
    if (!endpoint.listen())
        return 3;
    // Queued, so that the window state is read after the signal's handlers have returned. The
    // caption is copied because the reference may be gone by then.
    QObject::connect(&endpoint, &qd::winmsg::Endpoint::raiseRequested, [&](const QString &c) {
        QMetaObject::invokeMethod(
            &app,
            [&, c] {
                say("raised " + c.toUtf8() + (window.isMinimized() ? " minimised" : " normal"));
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&endpoint, &qd::winmsg::Endpoint::received,
                     [&](const QString &c, const QByteArray &bytes) {
                         say("received " + c.toUtf8() + " " + bytes.toHex());
                     });
    // Printed after listening and connecting both signals, so a test that has read it can send at
    // once and lose nothing.
    say("ready");
    return app.exec();
}
