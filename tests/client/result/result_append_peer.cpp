// A second client for the result-file tests: appends attempts to one result file.
//   result_append_peer <path> <count> <tag> [<account> <password>]
// Appends attempts named <tag>-1 ... <tag>-<count>, retrying each until it is stored, and exits 0;
// 2 when an attempt could not be stored within a minute.
#include "result_fixture.h"

#include "client/result/share_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv) {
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
    const QString where = qd::report::storePath(path);
    for (int i = 1; i <= count; ++i) {
        const auto attempt = resultfixture::attempt(QStringLiteral("%1-%2").arg(tag).arg(i));
        QElapsedTimer t;
        t.start();
        for (;;) {
            const auto r = qd::report::appendAttempt(*store, where, attempt,
                                                     qd::resultFilePassword(), false, 2000);
            if (r.ok())
                break;
            if (t.elapsed() > 60000) {
                std::fprintf(stderr, "%s\n", qPrintable(r.error));
                return 2;
            }
            QThread::msleep(10);
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
