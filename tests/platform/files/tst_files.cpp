#include "platform/files/files.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files = qd::files;

// This program's own fsync and rename stand in front of the C library's, so that the test sees
// what a save asks of the disk and in which order, and can make a sync fail as a dying disk would.
namespace {
bool g_recording = false;
QStringList g_calls;
QString g_failSyncOf; // a path whose fsync fails with EIO

QString pathOfFd(int fd) {
    return QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
}
} // namespace

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (g_recording) {
        const QString path = pathOfFd(fd);
        g_calls << QStringLiteral("fsync ") + path;
        if (!g_failSyncOf.isEmpty() && path.startsWith(g_failSyncOf)) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}

extern "C" int rename(const char *from, const char *to) {
    using Fn = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "rename"));
    if (g_recording)
        g_calls
            << QStringLiteral("rename %1 %2").arg(QFile::decodeName(from), QFile::decodeName(to));
    return real(from, to);
}

namespace {

QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        g_recording = false;
        g_calls.clear();
        g_failSyncOf.clear();
    }

    void reading_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bytes");
        const int ok = int(files::ReadStatus::Ok);
        QTest::newRow("file") << "a.txt" << qint64(-1) << ok << QByteArray("abc\0def", 7);
        QTest::newRow("empty") << "empty" << qint64(-1) << ok << QByteArray();
        QTest::newRow("exactly the limit")
            << "a.txt" << qint64(7) << ok << QByteArray("abc\0def", 7);
        QTest::newRow("one past the limit")
            << "a.txt" << qint64(6) << int(files::ReadStatus::TooLarge) << QByteArray();
        QTest::newRow("sparse gigabyte")
            << "huge" << qint64(1 << 20) << int(files::ReadStatus::TooLarge) << QByteArray();
        QTest::newRow("missing") << "nothing" << qint64(-1) << int(files::ReadStatus::Missing)
                                 << QByteArray();
        QTest::newRow("no name") << "" << qint64(-1) << int(files::ReadStatus::Missing)
                                 << QByteArray();
        QTest::newRow("folder") << "folder" << qint64(-1) << int(files::ReadStatus::Unreadable)
                                << QByteArray();
        // A named pipe nobody writes to: refused at once instead of waiting for a writer.
        QTest::newRow("pipe") << "pipe" << qint64(-1) << int(files::ReadStatus::Unreadable)
                              << QByteArray();
    }
    void reading() {
        QFETCH(QString, name);
        QFETCH(qint64, limit);
        QFETCH(int, status);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(fixture::writeBytes(dir.filePath("a.txt"), QByteArray("abc\0def", 7)));
        QVERIFY(fixture::writeBytes(dir.filePath("empty"), {}));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        {
            QFile huge(dir.filePath("huge"));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(1) << 30));
        }
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);
        const files::ReadResult read = files::readFile(path, limit);
        QCOMPARE(int(read.status), status);
        QCOMPARE(read.bytes, bytes);
        QCOMPARE(read.error.isEmpty(), read.ok());
        // Handed over in pieces: the same answer, and the same bytes.
        QByteArray handed;
        files::Pieces to;
        to.piece = [&handed](const char *data, qsizetype size) { handed.append(data, size); };
        const files::ReadResult inPieces = files::readFilePieces(path, limit, to);
        QCOMPARE(int(inPieces.status), status);
        QCOMPARE(inPieces.error, read.error);
        QVERIFY(inPieces.bytes.isEmpty());
        if (read.ok())
            QCOMPARE(handed, bytes);

        // In pieces: the same checks, then the same bytes.
        files::PieceReader pieces;
        const files::ReadResult opened =
            pieces.open(name.isEmpty() ? QString() : dir.filePath(name), limit);
        QCOMPARE(int(opened.status), status);
        QCOMPARE(opened.error.isEmpty(), opened.ok());
        if (!opened.ok())
            return;
        QByteArray got(qsizetype(pieces.size()), '\0');
        for (qsizetype at = 0, n; (n = pieces.read(got.data() + at, 3)) != 0; at += n)
            QVERIFY(n > 0);
        QCOMPARE(got, bytes);
        QVERIFY(!pieces.more());
    }

    // Every byte once and in order, prepared (here: each byte changed) before it is handed over,
    // whether the file is read on the caller's thread (small) or ahead on a second one (large).
    void readingInPieces_data() {
        QTest::addColumn<qint64>("size");
        const qint64 piece = files::kPieceSize;
        for (qint64 size :
             {qint64(1), piece - 1, piece, 2 * piece - 1, 2 * piece, 2 * piece + 1, 9 * piece + 7})
            QTest::addRow("%lld bytes", size) << size;
    }
    void readingInPieces() {
        QFETCH(qint64, size);
        QTemporaryDir dir;
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        QVERIFY(fixture::writeBytes(dir.filePath("f"), bytes));
        qint64 announced = -1;
        QByteArray got;
        int pieces = 0;
        files::Pieces to;
        to.opened = [&announced](qint64 n) { announced = n; };
        to.prepare = [](char *data, qsizetype n) {
            for (qsizetype i = 0; i < n; ++i)
                data[i] = char(~data[i]);
        };
        to.piece = [&](const char *data, qsizetype n) {
            QVERIFY(n > 0 && n <= files::kPieceSize);
            got.append(data, n);
            ++pieces;
        };
        const files::ReadResult read = files::readFilePieces(dir.filePath("f"), size, to);
        QVERIFY(read.ok());
        QCOMPARE(announced, size);
        QCOMPARE(pieces, int((size + files::kPieceSize - 1) / files::kPieceSize));
        for (char &c : bytes)
            c = char(~c);
        QVERIFY(got == bytes);
    }

    // A file that grows past the limit while it is read is refused, on either road.
    void piecesOfAGrowingFile_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("small") << qint64(files::kPieceSize + 1000);
        QTest::newRow("large") << qint64(3 * files::kPieceSize);
    }
    void piecesOfAGrowingFile() {
        QFETCH(qint64, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        QVERIFY(fixture::writeBytes(path, QByteArray(size, 'x')));
        bool grown = false;
        files::Pieces to;
        to.prepare = [&](char *, qsizetype) {
            if (grown)
                return;
            grown = true;
            QFile f(path);
            if (f.open(QIODevice::Append))
                f.write(QByteArray(4 * files::kPieceSize, 'y'));
        };
        to.piece = [](const char *, qsizetype) {};
        const files::ReadResult read = files::readFilePieces(path, size + 10, to);
        QVERIFY(grown);
        QCOMPARE(int(read.status), int(files::ReadStatus::TooLarge));
        QVERIFY(!read.error.isEmpty());
    }

    // A file read in pieces that grows says so afterwards; one that shrinks cannot be read on.
    void piecesOfAFileThatChanges() {
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        QVERIFY(fixture::writeBytes(path, "0123456789"));
        files::PieceReader grows;
        QVERIFY(grows.open(path).ok());
        char buf[16];
        QCOMPARE(grows.read(buf, 4), qsizetype(4));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("more");
        }
        QCOMPARE(grows.read(buf, 16), qsizetype(6));
        QCOMPARE(grows.read(buf, 16), qsizetype(0));
        QVERIFY(grows.more());

        files::PieceReader shrinks;
        QVERIFY(shrinks.open(path).ok());
        QCOMPARE(shrinks.read(buf, 4), qsizetype(4));
        QVERIFY(QFile::resize(path, 6));
        QCOMPARE(shrinks.read(buf, 16), qsizetype(2));
        QCOMPARE(shrinks.read(buf, 16), qsizetype(-1));
        QVERIFY(!shrinks.error().isEmpty());
    }

    void writingReplacesAndKeepsPermissions() {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.rst");
        QVERIFY(files::writeFile(path, "first, and longer"));
        QCOMPARE(fixture::readBytes(path), QByteArray("first, and longer"));
        const QByteArray native = QFile::encodeName(path);
        QCOMPARE(::chmod(native.constData(), 0604), 0);
        QString error = "stale";
        QVERIFY(files::writeFile(path, "second", &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(fixture::readBytes(path), QByteArray("second"));
        struct stat st {};
        QCOMPARE(::stat(native.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0604);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"r.rst"});
    }

    void writingThroughALinkKeepsTheLink() {
        QTemporaryDir dir;
        const QString target = dir.filePath("kept/Quadrell.ini");
        QVERIFY(QDir().mkpath(dir.filePath("kept")));
        QVERIFY(fixture::writeBytes(target, "old"));
        const QString link = dir.filePath("Quadrell.ini");
        QVERIFY(QFile::link(target, link));
        QVERIFY(files::writeFile(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fixture::readBytes(target), QByteArray("new"));
        QCOMPARE(QDir(dir.filePath("kept")).entryList(QDir::Files), QStringList{"Quadrell.ini"});
    }

    // The data is on disk before the new name points at it, and the name is on disk after.
    void savedDataIsSyncedBeforeAndAfterTheRename() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).canonicalPath() + "/t.tst";
        g_recording = true;
        QVERIFY(files::writeFile(path, "data"));
        g_recording = false;
        QCOMPARE(g_calls.size(), 3);
        QVERIFY2(g_calls.at(0).startsWith("fsync " + path + "."), qPrintable(g_calls.join('|')));
        const QString temp = g_calls.at(0).mid(6);
        QCOMPARE(g_calls.at(1), "rename " + temp + " " + path);
        QCOMPARE(g_calls.at(2), "fsync " + QDir(dir.path()).canonicalPath());
    }

    // A disk that fails the sync has not stored the file: the save fails and the old file stays.
    void failedSyncKeepsOldFile() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).canonicalPath() + "/t.tst";
        QVERIFY(files::writeFile(path, "old"));
        g_recording = true;
        g_failSyncOf = path + ".";
        QString error;
        QVERIFY(!files::writeFile(path, "new", &error));
        g_recording = false;
        QCOMPARE(error, reason(EIO));
        QCOMPARE(fixture::readBytes(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"t.tst"});
    }

    void failedWrites() {
        QTemporaryDir dir;
        QVERIFY(fixture::writeBytes(dir.filePath("plain"), "x"));
        QString error;
        // The parent is a regular file: nothing can be created there, even as root.
        QVERIFY(!files::writeFile(dir.filePath("plain/t.tst"), "x", &error));
        QCOMPARE(error, reason(ENOTDIR));

        // A disk that fills up part way, made real for any user by a file-size limit: the system
        // takes some of the data, then says why it takes no more.
        const QString path = dir.filePath("t.tst");
        QVERIFY(files::writeFile(path, "old"));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = files::writeFile(path, QByteArray(10000, 'n'), &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!written);
        QCOMPARE(error, reason(EFBIG));
        QCOMPARE(fixture::readBytes(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"plain", "t.tst"}));
    }
};

QTEST_APPLESS_MAIN(TestFiles)
#include "tst_files.moc"
