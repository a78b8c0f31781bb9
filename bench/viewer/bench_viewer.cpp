// Loading 10,000 attempts from 30 result files into the viewer's table and matching them against
// 50 test files, as the folder search does: prints the times.
#include "common/testfile.h"
#include "viewer/frmReport.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/results_model.h"
#include "viewer/viewer_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int kFiles = 30, kAttempts = 10000, kTests = 50;

    QStringList tests, digests;
    for (int t = 0; t < kTests; ++t) {
        const QString path = dir.filePath(QStringLiteral("t%1.tst").arg(t));
        fixture::writeTestFile(path, fixture::testXml(QStringLiteral("question %1").arg(t), "g",
                                                      QStringLiteral("Q%1").arg(t),
                                                      QStringLiteral("C%1").arg(t)));
        tests << path;
        digests << qd::testDigest(qd::readTestFile(path).document);
    }
    QStringList results;
    for (int f = 0; f < kFiles; ++f) {
        QList<fixture::Attempt> attempts;
        for (int i = f; i < kAttempts; i += kFiles) {
            fixture::Attempt a;
            a.user = QStringLiteral("Ученик %1").arg(i);
            a.quests = 20;
            const int t = i % (kTests + 10); // some attempts match no test
            if (t < kTests) {
                a.testHash = i % 3 ? digests[t] : QStringLiteral("CHANGED");
                a.softQ = QStringLiteral("Q%1").arg(t);
                a.softC = QStringLiteral("C%1").arg(t);
            }
            attempts << a;
        }
        const QString path = dir.filePath(QStringLiteral("r%1.rst").arg(f));
        fixture::writeResultFile(path, attempts);
        results << path;
    }

    viewer::frmReport window;
    window.show();
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : results)
        window.LoadResultFile(path);
    QCoreApplication::processEvents();
    const qint64 loaded = timer.elapsed();
    timer.restart();
    QList<viewer::TestHashes> hashes;
    for (const QString &path : tests)
        hashes << viewer::mdlCommonFunc::GetTestHashes(path);
    const qint64 read = timer.elapsed();
    int tied = 0;
    for (int t = 0; t < kTests; ++t)
        tied += viewer::mdlCommonFunc::MatchTestWithResults(tests[t], hashes[t]);
    QCoreApplication::processEvents();
    const qint64 matched = timer.elapsed();
    std::printf("test files read and digested in %lld ms\n", static_cast<long long>(read));
    std::printf("rows %d, loaded in %lld ms (30 files, each load rebuilds the table)\n",
                window.model()->rowCount(), static_cast<long long>(loaded));
    std::printf("matched against %d tests in %lld ms, %d ties, %d rows tagged\n", kTests,
                static_cast<long long>(matched), tied, window.model()->taggedCount());
    std::printf("total %lld ms (aim: under 1000)\n", static_cast<long long>(loaded + matched));
    return 0;
}
