// A second client for the result-file tests: appends attempts to one result file.
//   result_append_peer <path> <count> <tag> [<account> <password>]
// Appends attempts named <tag>-1 ... <tag>-<count>, retrying each until it is stored, prints
// "stored <name>" after each and exits 0; 2 when an attempt could not be stored within a minute.
// QD_PEER_GIVE_UP_MS changes the minute. With QD_PEER_STEPS set it also prints "step <name>" at
// each step of an append (tests stop or kill it there); QD_PEER_STOP_AT=<step> makes it stop itself
// (SIGSTOP) the first time it reaches that step; with QD_PEER_ONCE set it tries each attempt once
// and exits 4 on a failure.
#include "result_fixture.h"

#include "client/result/share_store.h"
#include "platform/files/files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    qd::files::writeErrorsForSizeLimits();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 1;
    const QString path = args[1];
    const int count = args[2].toInt();
    const QString tag = args[3];
    QString why;
    const std::unique_ptr<qd::report::FileStore> store =
        qd::report::storeFor(path, args.value(4), args.value(5), &why);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 3;
    }
    const QByteArray stopAt = qgetenv("QD_PEER_STOP_AT");
    if (qEnvironmentVariableIsSet("QD_PEER_STEPS") || !stopAt.isEmpty())
        store->onStep = [stopAt, stopped = false](const char *step) mutable {
            std::printf("step %s\n", step);
            std::fflush(stdout);
            if (!stopped && stopAt == step) {
                stopped = true;
                raise(SIGSTOP);
            }
        };
    const bool once = qEnvironmentVariableIsSet("QD_PEER_ONCE");
    const qint64 giveUpMs = qEnvironmentVariableIntValue("QD_PEER_GIVE_UP_MS") > 0
                                ? qEnvironmentVariableIntValue("QD_PEER_GIVE_UP_MS")
                                : 60000;
    const QString where = qd::report::storePath(path);
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1-%2").arg(tag).arg(i);
        const auto attempt = resultfixture::attempt(name);
        QElapsedTimer t;
        t.start();
        for (;;) {
            const auto r = qd::report::appendAttempt(*store, where, attempt,
                                                     qd::resultFilePassword(), false, 2000);
            if (r.ok())
                break;
            if (qEnvironmentVariableIsSet("QD_PEER_TRACE"))
                std::fprintf(stderr, "retry %d %s\n", int(r.outcome), qPrintable(r.error));
            if (once) {
                std::printf("failed %d %s\n", int(r.outcome), qPrintable(r.error));
                return 4;
            }
            if (t.elapsed() > giveUpMs) {
                std::fprintf(stderr, "%s\n", qPrintable(r.error));
                return 2;
            }
            QThread::msleep(10);
        }
        std::printf("stored %s\n", qPrintable(name));
        std::fflush(stdout);
    }
    return 0;
}
