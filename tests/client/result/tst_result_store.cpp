// Appending attempts to result files on local folders: creation and order, files that are not
// result files, failed writes that keep the old file, locks, many clients at once, writers killed
// midway, and the side file.
#include "result_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qd::report::AppendOutcome;
using resultfixture::attempt;
using resultfixture::names;

namespace {

QString peerPath() {
    return QStringLiteral(QD_BINARY_DIR "/tests/result_append_peer");
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

qd::report::AppendResult append(const QString &path, const QString &name, bool makeFolder = false) {
    qd::report::LocalFileStore store;
    return qd::report::appendAttempt(store, path, attempt(name), qd::resultFilePassword(),
                                     makeFolder, 500);
}

// Runs `work` in a child process and returns its exit code (for limits that must not touch the
// test process: a file size limit, another user).
template <typename Work> int inChild(Work work) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(work());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

} // namespace

class TestResultStore : public QObject {
    Q_OBJECT

private slots:
    void createdThenAppendedOldestFirst() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        QCOMPARE(append(path, QStringLiteral("first")).outcome, AppendOutcome::Created);
        QCOMPARE(append(path, QStringLiteral("second")).outcome, AppendOutcome::Appended);
        QCOMPARE(append(path, QStringLiteral("third")).outcome, AppendOutcome::Appended);
        QCOMPARE(names(path).value_or(QStringList{QStringLiteral("unreadable")}),
                 (QStringList{"first", "second", "third"}));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // An append keeps the file exactly as the writer lays out the whole document.
    void appendedFileHasTheWritersLayout() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        for (const char *name : {"a", "b & <c>", "\u0434"})
            QVERIFY(append(path, QString::fromUtf8(name)).ok());
        QByteArray bytes = fileBytes(path);
        CryptAPI().DecryptByte(bytes, qd::resultFilePassword());
        qd::xml::Document doc;
        QVERIFY(doc.loadAnsi(bytes));
        QCOMPARE(doc.xmlAnsi(), bytes);
    }

    void filesOfOtherLayoutsTakeTheAttempt_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("before");
        QTest::newRow("one line") << QByteArray("<results><result><info><username>x</username>"
                                                "</info></result></results>")
                                  << QStringList{"x"};
        QTest::newRow("empty root")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<results/>\r\n") << QStringList{};
        QTest::newRow("line feeds only")
            << QByteArray("<results>\n<result><info><username>y</username></info></result>\n"
                          "</results>\n")
            << QStringList{"y"};
    }
    void filesOfOtherLayoutsTakeTheAttempt() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, before);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        CryptAPI().EncryptByte(content, qd::resultFilePassword());
        writeBytes(path, content);
        QCOMPARE(append(path, QStringLiteral("new")).outcome, AppendOutcome::Appended);
        QCOMPARE(names(path).value_or(QStringList{QStringLiteral("unreadable")}),
                 before + QStringList{"new"});
    }

    void notAResultFileIsLeftUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("encipher");
        QTest::newRow("random bytes") << QByteArray("\x01\x02garbage\xff", 11) << false;
        QTest::newRow("plain XML, not enciphered") << QByteArray("<results/>") << false;
        QTest::newRow("enciphered text that is not XML") << QByteArray("hello") << true;
        QTest::newRow("enciphered document of another kind")
            << QByteArray("<?xml version=\"1.0\"?><test><questions/></test>") << true;
    }
    void notAResultFileIsLeftUntouched() {
        QFETCH(QByteArray, content);
        QFETCH(bool, encipher);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        if (encipher)
            CryptAPI().EncryptByte(content, qd::resultFilePassword());
        writeBytes(path, content);
        const auto r = append(path, QStringLiteral("x"));
        QCOMPARE(r.outcome, AppendOutcome::NotAResultFile);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(fileBytes(path), content);
    }

    void emptyFileIsWrittenAnew() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        writeBytes(path, {});
        QCOMPARE(append(path, QStringLiteral("a")).outcome, AppendOutcome::Created);
        QCOMPARE(names(path).value_or(QStringList()), QStringList{"a"});
    }

    void unusablePaths_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("parent is a regular file") << "plain/result.rst";
    }
    void unusablePaths() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
        writeBytes(dir.filePath(QStringLiteral("plain")), "x");
        const auto r = append(dir.filePath(relative), QStringLiteral("a"));
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("plain"))), QByteArray("x"));
    }

    void mirrorFoldersAreMade() {
        QTemporaryDir dir;
        const QString cwd = QDir::currentPath();
        const QString path = dir.filePath(QStringLiteral("a/b/results.rst"));
        QCOMPARE(append(path, QStringLiteral("a"), true).outcome, AppendOutcome::Created);
        QCOMPARE(names(path).value_or(QStringList()), QStringList{"a"});
        QCOMPARE(QDir::currentPath(), cwd);
    }

    void fullDiskKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        for (int i = 0; i < 20; ++i)
            append(path, QStringLiteral("attempt %1").arg(i));
        const QByteArray before = fileBytes(path);
        // A file size limit below the new file's size stands in for a full disk, for root too.
        const int code = inChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{static_cast<rlim_t>(before.size() / 2),
                         static_cast<rlim_t>(before.size() / 2)};
            setrlimit(RLIMIT_FSIZE, &limit);
            return static_cast<int>(append(path, QStringLiteral("lost?")).outcome);
        });
        QCOMPARE(code, static_cast<int>(AppendOutcome::WriteFailed));
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void readOnlyFolderFailsAndKeepsTheFile() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("ro"));
        const QString folder = dir.filePath(QStringLiteral("ro"));
        const QString path = folder + QStringLiteral("/result.rst");
        QCOMPARE(append(path, QStringLiteral("kept")).outcome, AppendOutcome::Created);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // As root the folder's rights do not hold: the append runs as an unprivileged user.
        const int code = inChild([&] {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return 254;
            return static_cast<int>(append(path, QStringLiteral("lost?")).outcome);
        });
        QVERIFY(code != 254);
        QVERIFY(code != static_cast<int>(AppendOutcome::Appended));
        QCOMPARE(names(path).value_or(QStringList()), QStringList{"kept"});
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void lockHeldByALiveClientWaits() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        qd::report::LocalFileStore holder;
        QString error;
        auto held = holder.lock(path, 100, &error);
        QVERIFY2(held, qPrintable(error));
        const auto r = append(path, QStringLiteral("a"));
        QCOMPARE(r.outcome, AppendOutcome::Busy);
        QVERIFY(!QFileInfo::exists(path));
        held.reset();
        QCOMPARE(append(path, QStringLiteral("a")).outcome, AppendOutcome::Created);
    }

    void lockOfAnEndedProcessIsTakenOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        gone.waitForFinished();
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        writeBytes(path + QStringLiteral(".lock"), QByteArray::number(pid) + ' ' + host + " 0\n");
        QCOMPARE(append(path, QStringLiteral("a")).outcome, AppendOutcome::Created);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
    }

    void lockOfAnotherMachineIsTakenOverWhenStale() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        writeBytes(path + QStringLiteral(".lock"), "4242 other-machine 0\n");
        qd::report::LocalFileStore store;
        store.staleMs = 200;
        // Unchanged for longer than the stale time while this client waited: taken over.
        const auto r = qd::report::appendAttempt(store, path, attempt(QStringLiteral("a")),
                                                 qd::resultFilePassword(), false, 5000);
        QCOMPARE(r.outcome, AppendOutcome::Created);
        QCOMPARE(names(path).value_or(QStringList()), QStringList{"a"});
    }

    void manyClientsAtOnceLoseNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mirror.rst"));
        const int clients = 10, each = 20;
        std::vector<std::unique_ptr<QProcess>> peers;
        for (int c = 0; c < clients; ++c) {
            auto p = std::make_unique<QProcess>();
            p->start(peerPath(), {path, QString::number(each), QStringLiteral("c%1").arg(c)});
            peers.push_back(std::move(p));
        }
        for (auto &p : peers) {
            QVERIFY(p->waitForFinished(180000));
            QCOMPARE(p->exitCode(), 0);
        }
        const QStringList got = names(path).value_or(QStringList());
        QCOMPARE(got.size(), clients * each);
        QSet<QString> unique(got.begin(), got.end());
        QCOMPARE(unique.size(), clients * each);
        for (int c = 0; c < clients; ++c) {
            // Each client's attempts keep their order.
            int last = 0;
            for (const QString &n : got) {
                if (!n.startsWith(QStringLiteral("c%1-").arg(c)))
                    continue;
                const int i = n.section(u'-', 1).toInt();
                QCOMPARE(i, last + 1);
                last = i;
            }
            QCOMPARE(last, each);
        }
    }

    void writerKilledAtRandomLeavesAReadableFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        // Some history first, so that every rewrite takes a little while.
        for (int i = 0; i < 200; ++i)
            append(path, QStringLiteral("old %1").arg(i));
        qsizetype count = 200;
        auto *rng = QRandomGenerator::global();
        for (int round = 0; round < 12; ++round) {
            QProcess peer;
            peer.start(peerPath(),
                       {path, QStringLiteral("100000"), QStringLiteral("r%1").arg(round)});
            QVERIFY(peer.waitForStarted());
            // Let it append a few, then kill it at a random moment within an append.
            peer.waitForReadyRead(10000);
            QThread::usleep(rng->bounded(1, 40000));
            kill(static_cast<pid_t>(peer.processId()), SIGKILL);
            peer.waitForFinished();
            const std::optional<QStringList> got = names(path);
            QVERIFY2(got, "the file does not read after a kill");
            QVERIFY(got->size() >= count);
            count = got->size();
        }
        // The lock a killed writer left is taken over at once.
        QCOMPARE(append(path, QStringLiteral("after")).outcome, AppendOutcome::Appended);
        QCOMPARE(names(path).value_or(QStringList()).size(), count + 1);
    }

    void sideFile() {
        QTemporaryDir dir;
        QString error;
        const QString side = qd::report::writeSideFile(dir.path(), attempt(QStringLiteral("kept")),
                                                       qd::resultFilePassword(), &error);
        QVERIFY2(!side.isEmpty(), qPrintable(error));
        QVERIFY(QFileInfo(side).fileName().startsWith(QStringLiteral("result-unsaved-")));
        QVERIFY(side.endsWith(QStringLiteral(".rst")));
        QCOMPARE(names(side).value_or(QStringList()), QStringList{"kept"});
        // A second one in the same second gets a name of its own.
        const QString second = qd::report::writeSideFile(dir.path(), attempt(QStringLiteral("two")),
                                                         qd::resultFilePassword(), &error);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != side);
    }

    void sideFileThatCannotBeWrittenSaysWhy() {
        QTemporaryDir dir;
        writeBytes(dir.filePath(QStringLiteral("plain")), "x");
        QString error;
        const QString side = qd::report::writeSideFile(dir.filePath(QStringLiteral("plain")),
                                                       attempt(QStringLiteral("a")),
                                                       qd::resultFilePassword(), &error);
        QVERIFY(side.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void sharePaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("share");
        QTest::newRow("UNC") << "\\\\server\\share\\r.rst" << true;
        QTest::newRow("smb URL") << "smb://server/share/r.rst" << true;
        QTest::newRow("SMB URL in capitals") << "SMB://server/share/r.rst" << true;
        QTest::newRow("absolute") << "/srv/results/r.rst" << false;
        QTest::newRow("relative with a backslash") << "results\\r.rst" << false;
    }
    void sharePaths() {
        QFETCH(QString, path);
        QFETCH(bool, share);
        QCOMPARE(qd::report::isSharePath(path), share);
    }
};

QTEST_GUILESS_MAIN(TestResultStore)
#include "tst_result_store.moc"
