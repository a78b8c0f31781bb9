// Loading result files into the viewer's table (read, decipher, parse, fill the rows) and
// matching them against test files as the folder search does (colouring the rows), beside the
// floor: reading the same files and deciphering them with libcrypto's RC4. The memory is the
// growth of the process during the load, against the size of the files.
//
//   bench_viewer [--attempts 100000] [--files 30] [--tests 50] [--quests 20]
#include "bench/support/bench_support.h"
#include "common/testfile.h"
#include "support/files.h"
#include "support/result_xml.h"
#include "support/test_xml.h"
#include "viewer/frmReport.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/results_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv) {
    // Must run before QApplication, which reads the variable when it is constructed. A platform
    // chosen by the caller stays; an unset or empty one becomes offscreen, so the bench needs no
    // display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int attemptCount = bench::intOption(args, QStringLiteral("--attempts"), 100000);
    const int fileCount = bench::intOption(args, QStringLiteral("--files"), 30);
    const int testCount = bench::intOption(args, QStringLiteral("--tests"), 50);
    const int quests = bench::intOption(args, QStringLiteral("--quests"), 20);
    QTemporaryDir dir;

    QStringList tests, digests;
    // Each test gets its own question text and its own Q and C values, so an attempt can be tied
    // to one test alone. The digest is taken from the file as read back, the same way a reader
    // would get it.
    for (int t = 0; t < testCount; ++t) {
        const QString path = dir.filePath(QStringLiteral("t%1.tst").arg(t));
        fixture::writeTestFile(path, fixture::testXml(QStringLiteral("question %1").arg(t), "g",
                                                      QStringLiteral("Q%1").arg(t),
                                                      QStringLiteral("C%1").arg(t)));
        tests << path;
        digests << qd::testDigest(qd::readTestFile(path).document);
    }
    QStringList results;
    qint64 fileBytes = 0;
    for (int f = 0; f < fileCount; ++f) {
        QList<fixture::Attempt> attempts;
        // Deals the attempts out in turn: file f takes f, f + fileCount, f + 2 * fileCount and so
        // on. With 100000 attempts and 30 files, the first ten files hold 3334 each and the other
        // twenty 3333.
        for (int i = f; i < attemptCount; i += fileCount) {
            fixture::Attempt a;
            a.user = QStringLiteral("Ученик %1").arg(i);
            a.quests = quests;
            const int t = i % (testCount + 10); // some attempts match no test
            if (t < testCount) {
                // Every third attempt carries a test hash that fits no test and can be tied only
                // by its Q and C values. With 50 tests, t is i % 60, so t = 0 comes from i = 0,
                // 60, 120 and gets CHANGED each time, while t = 1 keeps its digest.
                a.testHash = i % 3 ? digests[t] : QStringLiteral("CHANGED");
                a.softQ = QStringLiteral("Q%1").arg(t);
                a.softC = QStringLiteral("C%1").arg(t);
            }
            attempts << a;
        }
        const QString path = dir.filePath(QStringLiteral("r%1.rst").arg(f));
        fixture::writeResultFile(path, attempts);
        results << path;
        // The sum of the sizes on disk is what both memory figures are compared with.
        fileBytes += QFileInfo(path).size();
    }

    // The floor: every file read and deciphered, nothing else.
    const double floorMs = bench::medianMs(3, [&] {
        for (const QString &path : results) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                std::exit(1);
            QByteArray bytes = file.readAll();
            bench::opensslRc4(bytes);
        }
    });

    // The window is built, shown and painted before the baseline is taken, so its own cost stays
    // out of the load.
    viewer::frmReport window;
    window.show();
    QCoreApplication::processEvents();
    const qint64 before = bench::currentMemory();
    // Forgets the peak left by writing the fixtures and measuring the floor. Without this, an
    // earlier high point could hide the growth of the load.
    bench::resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    std::vector<double> perFile;
    for (const QString &path : results) {
        QElapsedTimer one;
        one.start();
        window.LoadResultFile(path);
        perFile.push_back(double(one.nsecsElapsed()) / 1e6);
    }
    // Updates queued by the loads are handled inside the total time, but they are not part of the
    // per-file times.
    QCoreApplication::processEvents();
    const double loadedMs = double(timer.nsecsElapsed()) / 1e6;
    const qint64 loadMemory = bench::peakMemory() - before;

    // Matching is timed from reading the hashes of the test files up to the repainted table.
    // hashes[t] belongs to tests[t], because both lists are filled in the same order.
    timer.restart();
    QList<viewer::TestHashes> hashes;
    for (const QString &path : tests)
        hashes << viewer::mdlCommonFunc::GetTestHashes(path);
    int tied = 0;
    for (int t = 0; t < testCount; ++t)
        tied += viewer::mdlCommonFunc::MatchTestWithResults(tests[t], hashes[t]);
    window.repaint();
    QCoreApplication::processEvents();
    const double matchedMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("%d attempts in %d files (%.1f MB), %d rows, %d tests: %d ties, %d rows tagged\n",
                attemptCount, fileCount, bench::mb(fileBytes), window.model()->rowCount(),
                testCount, tied, window.model()->taggedCount());
    bench::printHeader("viewer load (floor: read + RC4 of the files)");
    // Both rows use the same floor. The second adds the two times, and its peak has not been reset
    // since before the load, so it covers loading and matching together.
    bench::printRow(QStringLiteral("load and fill"), loadedMs, floorMs, loadMemory, fileBytes);
    bench::printRow(QStringLiteral("load, fill and colour"), loadedMs + matchedMs, floorMs,
                    bench::peakMemory() - before, fileBytes);
    // Growth: each file as dear as the first, whatever was loaded before it.
    const size_t half = perFile.size() / 2;
    // With an odd count the middle file falls in the second half: 7 files split into 3 and 4. A
    // single file has no halves to compare and prints no line.
    if (half > 0) {
        const double first = bench::median({perFile.begin(), perFile.begin() + long(half)});
        const double second = bench::median({perFile.begin() + long(half), perFile.end()});
        std::printf("per file: %.1f ms in the first half, %.1f ms in the second (%.2fx)\n", first,
                    second, first > 0 ? second / first : 0.0);
    }
    return 0;
}
