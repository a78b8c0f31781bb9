// Appending attempts to result files on local folders: creation and order, files that are not
// result files, failed writes that keep the old file, locks, many clients at once, writers killed
// midway, and the side file.
#include "result_fixture.h"
#include "support/files.h"
#include "support/result_xml.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using fixture::names;
using qd::report::AppendOutcome;
using resultfixture::attempt;

namespace {

// QD_BINARY_DIR is fixed at compile time, so the tests that start this program need the build tree
// they were compiled in.
QString peerPath() {
    return QStringLiteral(QD_BINARY_DIR "/tests/result_append_peer");
}

// Each call uses a store of its own, so nothing passes from one append to the next except what is
// on disk. Tests that need a hook, another stale time or a longer last argument than 500 call
// appendAttempt directly instead.
qd::report::AppendResult append(const QString &path, const QString &name, bool makeFolder = false) {
    qd::report::LocalFileStore store;
    return qd::report::appendAttempt(store, path, attempt(name), qd::resultFilePassword(),
                                     makeFolder, 500);
}

// Runs `work` in a child process and returns its exit code (for limits that must not touch the
// test process: a file size limit, another user).
template <typename Work> int inChild(Work work) {
    // The child gets a copy of the parent's memory: the work can read what its lambda captured,
    // but changes it makes there are lost. Files on disk and the exit code are the ways back.
    const pid_t pid = fork();
    // _exit runs no destructors and no exit handlers. A normal return would let the child destroy
    // its copy of the test's QTemporaryDir and delete the folder the parent still checks.
    if (pid == 0)
        _exit(work());
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit code keeps only 8 bits, so a result must lie between 0 and 255. 255 stands for a
    // child ended by a signal; callers use 254 for a failed change of user and 253 for a missing
    // error text.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that append work in their own temporary folder, so they do not
// depend on the order in which they run.
class TestResultStore : public QObject {
    Q_OBJECT

private slots:
    void createdThenAppendedOldestFirst() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        // Only the append that finds no file reports Created; the two after it must report
        // Appended. A store that made the file anew each time would fail here before the names are
        // compared.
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
        // The second name has characters that XML must escape, and the third is a Cyrillic letter
        // outside ASCII, so both escaping and the conversion to the file's encoding are exercised.
        for (const char *name : {"a", "b & <c>", "\u0434"})
            QVERIFY(append(path, QString::fromUtf8(name)).ok());
        // The check is a round trip: decipher the bytes in place, parse them, write the document
        // out again and compare. A difference in indentation, line ends or escaping between the
        // appended part and the rest makes the two differ.
        QByteArray bytes = fixture::readBytes(path);
        CryptAPI().DecryptByte(bytes, qd::resultFilePassword());
        qd::xml::Document doc;
        QVERIFY(doc.loadAnsi(bytes));
        QCOMPARE(doc.xmlAnsi(), bytes);
    }

    // Each row is plain text, enciphered by the test before it is written. The second column lists
    // the names already in it, which must still come first after the append.
    void filesOfOtherLayoutsTakeTheAttempt_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("before");
        QTest::newRow("one line") << QByteArray("<results><result><info><username>x</username>"
                                                "</info></result></results>")
                                  << QStringList{"x"};
        // The root closes itself, so there is no end tag to insert in front of. The file does
        // exist and is valid, so the outcome is Appended, unlike a file of zero bytes, which
        // counts as Created.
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
        QVERIFY(fixture::writeBytes(path, content));
        QCOMPARE(append(path, QStringLiteral("new")).outcome, AppendOutcome::Appended);
        QCOMPARE(names(path).value_or(QStringList{QStringLiteral("unreadable")}),
                 before + QStringList{"new"});
    }

    void notAResultFileIsLeftUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("encipher");
        // The explicit length of 11 counts the ten characters and the literal's closing zero byte,
        // so the content also holds a zero, which a conversion that stops at the first zero would
        // cut off.
        QTest::newRow("random bytes") << QByteArray("\x01\x02garbage\xff", 11) << false;
        // This would be a valid empty result file if it were enciphered. It must be refused
        // because the append deciphers first and must not fall back to reading plain text.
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
        // The enciphered rows use the right password, so deciphering gives back the text and the
        // refusal has to come from a later check: that it is XML at all, or that it is a results
        // document.
        if (encipher)
            CryptAPI().EncryptByte(content, qd::resultFilePassword());
        QVERIFY(fixture::writeBytes(path, content));
        const auto r = append(path, QStringLiteral("x"));
        QCOMPARE(r.outcome, AppendOutcome::NotAResultFile);
        QVERIFY(!r.error.isEmpty());
        // EncryptByte changed content in place, so this compares with the bytes that were really
        // written, not with the plain text of the row.
        QCOMPARE(fixture::readBytes(path), content);
    }

    void emptyFileIsWrittenAnew() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        // The file exists but has zero bytes. There is nothing in it to lose, so it is treated
        // like a missing file and not refused as something that is not a result file.
        QVERIFY(fixture::writeBytes(path, {}));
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
        // Both rows get this file. In the second row it stands where a folder is needed, and the
        // last check shows that the failed append did not replace it or write into it.
        QVERIFY(fixture::writeBytes(dir.filePath(QStringLiteral("plain")), "x"));
        const auto r = append(dir.filePath(relative), QStringLiteral("a"));
        // The exact outcome is left open; what counts is that the append fails and gives a reason
        // that can be shown.
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(fixture::readBytes(dir.filePath(QStringLiteral("plain"))), QByteArray("x"));
    }

    void mirrorFoldersAreMade() {
        QTemporaryDir dir;
        const QString cwd = QDir::currentPath();
        const QString path = dir.filePath(QStringLiteral("a/b/results.rst"));
        // Neither a nor a/b exists, so with makeFolder set two levels have to be made before the
        // file. This is the one test that passes true.
        QCOMPARE(append(path, QStringLiteral("a"), true).outcome, AppendOutcome::Created);
        QCOMPARE(names(path).value_or(QStringList()), QStringList{"a"});
        // The working folder belongs to the whole process. Making the folders by changing into
        // them would break relative paths used elsewhere.
        QCOMPARE(QDir::currentPath(), cwd);
    }

    void fullDiskKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        // Twenty attempts give the file enough size that half of it is still a meaningful limit
        // for the child.
        for (int i = 0; i < 20; ++i)
            append(path, QStringLiteral("attempt %1").arg(i));
        const QByteArray before = fixture::readBytes(path);
        // A file size limit below the new file's size stands in for a full disk, for root too.
        const int code = inChild([&] {
            // By default SIGXFSZ ends the process that writes past the limit, and inChild would
            // return 255. Ignored, the write fails with an error instead, which is what the append
            // has to handle.
            signal(SIGXFSZ, SIG_IGN);
            // The limit applies to how far into a file a write may reach. With an old file of 8000
            // bytes it is 4000, so a write at the old end lies beyond it. Lowering the hard limit
            // as well cannot be undone without privileges, which is why this runs in a child.
            rlimit limit{static_cast<rlim_t>(before.size() / 2),
                         static_cast<rlim_t>(before.size() / 2)};
            setrlimit(RLIMIT_FSIZE, &limit);
            return static_cast<int>(append(path, QStringLiteral("lost?")).outcome);
        });
        QCOMPARE(code, static_cast<int>(AppendOutcome::WriteFailed));
        QCOMPARE(fixture::readBytes(path), before);
        // One entry means that the failed append also removed its own helper files, such as the
        // lock and the journal. Hidden is needed because names that start with a dot would not be
        // listed otherwise.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void readOnlyFolderFailsAndKeepsTheFile() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("ro"));
        const QString folder = dir.filePath(QStringLiteral("ro"));
        const QString path = folder + QStringLiteral("/result.rst");
        QCOMPARE(append(path, QStringLiteral("kept")).outcome, AppendOutcome::Created);
        // The file itself is made writable for everyone, so only the missing write right on the
        // folder stands in the append's way.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        // Without the write right no entry can be created, renamed or removed in the folder, so a
        // lock or journal cannot be placed beside the result file.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // QTemporaryDir makes its folder for the owner only. The other user must be able to pass
        // through it, or the append would fail before it reached the read-only folder.
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // As root the folder's rights do not hold: the append runs as an unprivileged user.
        const int code = inChild([&] {
            // The group has to change first: once setuid has given up root, setgid is no longer
            // allowed. 254 tells the parent that the set-up failed, so it is not mistaken for an
            // outcome.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return 254;
            return static_cast<int>(append(path, QStringLiteral("lost?")).outcome);
        });
        QVERIFY(code != 254);
        QVERIFY(code != static_cast<int>(AppendOutcome::Appended));
        QCOMPARE(names(path).value_or(QStringList()), QStringList{"kept"});
        // The write right must come back before QTemporaryDir cleans up, because a user other than
        // root cannot delete files from a folder without it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void lockHeldByALiveClientWaits() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        // The holder is a second store in the same process, so the lock has to keep out other
        // stores as well as other processes.
        qd::report::LocalFileStore holder;
        QString error;
        auto held = holder.lock(path, 100, &error);
        QVERIFY2(held, qPrintable(error));
        const auto r = append(path, QStringLiteral("a"));
        QCOMPARE(r.outcome, AppendOutcome::Busy);
        // A client that did not get the lock must not have created the file either. Once the lock
        // is released, the same append reports Created.
        QVERIFY(!QFileInfo::exists(path));
        held.reset();
        QCOMPARE(append(path, QStringLiteral("a")).outcome, AppendOutcome::Created);
    }

    void lockOfAnEndedProcessIsTakenOver() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        // A short-lived program supplies a process number that was real and is no longer running.
        // waitForFinished also collects the ended child; until then its number would still count
        // as existing.
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        gone.waitForFinished();
        char host[256] = {};
        // gethostname may leave out the closing zero when it cuts a long name. Passing one byte
        // less than the zeroed buffer holds keeps the string terminated.
        gethostname(host, sizeof host - 1);
        // The lock names this machine, so the process number in it can be checked here and found
        // dead. The next test names another machine, where that check says nothing.
        QVERIFY(fixture::writeBytes(path + QStringLiteral(".lock"),
                                    QByteArray::number(pid) + ' ' + host + " 0\n"));
        QCOMPARE(append(path, QStringLiteral("a")).outcome, AppendOutcome::Created);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
    }

    void lockOfAnotherMachineIsTakenOverWhenStale() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        // Process 4242 belongs to another machine, so whether that number is in use here must not
        // matter. Only the time for which the lock stays unchanged can decide.
        QVERIFY(fixture::writeBytes(path + QStringLiteral(".lock"), "4242 other-machine 0\n"));
        qd::report::LocalFileStore store;
        // The stale time must be well below the 5000 passed to the append, so that the lock turns
        // stale while the client is still waiting and not after it has given up.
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
        // All the processes are started before the first is waited for, so that their appends
        // overlap. Starting and waiting in a single loop would run them one after the other and
        // test nothing about locking.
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
        // Both counts are needed. With 10 clients of 20 attempts each, 199 different names and one
        // stored twice still make 200 entries; only the set, with 199, shows the loss.
        QCOMPARE(got.size(), clients * each);
        QSet<QString> unique(got.begin(), got.end());
        QCOMPARE(unique.size(), clients * each);
        for (int c = 0; c < clients; ++c) {
            // Each client's attempts keep their order.
            int last = 0;
            for (const QString &n : got) {
                // Names look like c3-7: client 3, attempt 7. Attempts of different clients may be
                // mixed in any order, so each client's entries are picked out and checked by
                // themselves.
                if (!n.startsWith(QStringLiteral("c%1-").arg(c)))
                    continue;
                const int i = n.section(u'-', 1).toInt();
                // Each number must be one more than the last, which catches a gap, a repeat and a
                // swap. The check after the loop catches attempts missing at the end, where no
                // later number would reveal them.
                QCOMPARE(i, last + 1);
                last = i;
            }
            QCOMPARE(last, each);
        }
    }

    // The writer killed at every step of an append, 200 times: the file always reads, every
    // attempt reported stored is in it, none twice; the next writer cleans up after each.
    void writerKilledAtEachStepLosesNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        for (int i = 0; i < 50; ++i)
            QVERIFY(append(path, QStringLiteral("old %1").arg(i)).ok());
        // This list holds what the file owes: the old attempts, and later those that a peer
        // reported as stored before it died. An append cut off before its report is not counted as
        // owed.
        QStringList reported;
        for (int i = 0; i < 50; ++i)
            reported << QStringLiteral("old %1").arg(i);
        const QStringList steps = {"locked", "journal", "check", "commit", "recover"};
        auto *rng = QRandomGenerator::global();
        int kills = 0;
        for (int round = 0; round < 200; ++round) {
            resultfixture::Peer peer({path, QStringLiteral("3"), QStringLiteral("r%1").arg(round)},
                                     true);
            // Killed at a chosen step, or at a random moment in between.
            const QString at = steps[int(rng->bounded(steps.size() - 1))];
            // Rounds 3, 7, 11 and so on, 50 of the 200, kill after a random wait of less than 3
            // milliseconds, which can hit moments between the named steps.
            if (round % 4 == 3) {
                peer.read(QString(), 5000);
                QThread::usleep(rng->bounded(3000));
            } else {
                peer.read(at, 5000);
            }
            // SIGKILL cannot be caught, so the peer has no chance to release its lock or tidy up;
            // whatever is on disk at that moment stays.
            resultfixture::signalTo(peer.process, SIGKILL);
            peer.finish();
            // A peer may end by itself before the signal arrives. Only real kills are counted, so
            // that the check after the loop can tell whether the rounds did their work.
            kills += peer.process.exitStatus() == QProcess::CrashExit;
            reported << peer.stored;
            // The file is read straight after the kill, before any other writer has repaired it,
            // so reading must cope with an append that was cut off.
            const std::optional<QStringList> got = names(path);
            QVERIFY2(got, qPrintable(QStringLiteral("unreadable after round %1").arg(round)));
        }
        // 150 is the number of rounds that kill at a chosen step, three out of every four. Fewer
        // kills would mean that the test mostly watched peers finish normally.
        QVERIFY(kills >= 150);
        // The next writer rolls back what the last one left half done, and appends.
        QCOMPARE(append(path, QStringLiteral("after")).outcome, AppendOutcome::Appended);
        reported << QStringLiteral("after");
        const QStringList got = names(path).value_or(QStringList());
        const QString fault = fixture::lostOrTwice(reported, got);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A writer stopped while it holds the lock (a suspended laptop): the others wait, are told
    // the file is busy within seconds, and store nothing over it; resumed, it finishes.
    void stoppedHolderMakesOthersBusyNotLost() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        QVERIFY(append(path, QStringLiteral("first")).ok());
        resultfixture::Peer holder({path, QStringLiteral("1"), QStringLiteral("held")}, true);
        // The peer must have reached this step, and so hold the lock, before it is stopped.
        // Stopped earlier, it would not be in anyone's way.
        QVERIFY(holder.read(QStringLiteral("check"), 10000));
        // A stopped process still exists, so its lock must not be taken over as that of a dead
        // one; the other client can only wait and then give up.
        resultfixture::signalTo(holder.process, SIGSTOP);
        QElapsedTimer t;
        t.start();
        const auto r = append(path, QStringLiteral("waiting"));
        QCOMPARE(r.outcome, AppendOutcome::Busy);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(t.elapsed() < 10000);
        resultfixture::signalTo(holder.process, SIGCONT);
        holder.finish();
        QCOMPARE(holder.stored, QStringList{"held-1"});
        QCOMPARE(append(path, QStringLiteral("waiting")).outcome, AppendOutcome::Appended);
        // The name waiting appears once and after held-1: the busy append stored nothing, so
        // repeating it does not store the attempt twice.
        QCOMPARE(names(path).value_or(QStringList()), (QStringList{"first", "held-1", "waiting"}));
    }

    // A journal left by a writer that died after writing part of the new end: the next writer
    // puts the old end back first.
    void halfWrittenAppendIsRolledBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        QVERIFY(append(path, QStringLiteral("a")).ok());
        const QByteArray before = fixture::readBytes(path);
        qd::report::LocalFileStore store;
        // The store calls this hook with the name of each step. The steps before commit pass
        // through, so the append has got as far as its journal when the damage is done.
        store.onStep = [&](const char *step) {
            if (std::strcmp(step, "commit") != 0)
                return;
            // Stands in for a death after the write: the end is damaged, the journal stays.
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            // The position is counted from the old size: the seven bytes start five before the old
            // end and reach two past it. For an old file of 1000 bytes they cover 995 to 1001, so
            // putting the old end back means undoing changed bytes as well as added ones.
            f.seek(before.size() - 5);
            f.write("garbage");
            f.close();
            store.onStep = nullptr;
            // The exception leaves appendAttempt in the middle of the commit, so the rest of the
            // append never runs. The test catches it and carries on as the next client.
            throw 1;
        };
        try {
            qd::report::appendAttempt(store, path, attempt(QStringLiteral("b")),
                                      qd::resultFilePassword(), false, 500);
        } catch (int) {
        }
        // The checks below depend on this: without a journal on disk there would be nothing to
        // roll back.
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-journal")));
        // Readers see the file as it was before; the next writer puts it back so.
        QCOMPARE(names(path).value_or(QStringList()), QStringList{"a"});
        QCOMPARE(append(path, QStringLiteral("c")).outcome, AppendOutcome::Appended);
        // The attempt b is gone as a whole, since its append never reported success; c follows
        // directly after a.
        QCOMPARE(names(path).value_or(QStringList()), (QStringList{"a", "c"}));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    // Full copies that writers which replaced the whole file left behind: a missing file is put
    // back from the fullest, never made anew; attempts a copy has that the file lacks are added.
    void missingFileIsRecoveredFromLeftovers() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        for (const char *n : {"a", "b", "c"})
            QVERIFY(append(path, QString::fromLatin1(n)).ok());
        // After the rename no result.rst exists, but a full copy does, under a name of the kind a
        // whole-file writer uses for its temporary file.
        QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral(".result.rst.tmp-123-abcdef01"))));
        // The second leftover has another style of name and holds no readable results. It must not
        // be chosen as the source, and it must be cleared away too.
        QVERIFY(
            fixture::writeBytes(dir.filePath(QStringLiteral("result.rst.k3j2.tmp")), "cut short"));
        // Appended, not Created, shows that the append worked on the recovered file instead of
        // starting a new one.
        QCOMPARE(append(path, QStringLiteral("d")).outcome, AppendOutcome::Appended);
        QCOMPARE(names(path).value_or(QStringList()), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // A copy beside a file made anew meanwhile, which lacks its attempts: they are added.
        QVERIFY(QFile::copy(path, dir.filePath(QStringLiteral(".result.rst.tmp-9-00000000"))));
        // The new file is made in another folder because an append beside the copy would pick up
        // the copy's attempts at once, and the file would no longer lack them.
        QTemporaryDir elsewhere;
        const QString fresh = elsewhere.filePath(QStringLiteral("result.rst"));
        QCOMPARE(append(fresh, QStringLiteral("new")).outcome, AppendOutcome::Created);
        // QFile::copy does not overwrite an existing file, so the old one has to go first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(fresh, path));
        QCOMPARE(append(path, QStringLiteral("e")).outcome, AppendOutcome::Appended);
        const QStringList got = names(path).value_or(QStringList());
        // The comparison ignores order, as the place where recovered attempts are added is not
        // part of what is promised here. The count of 6 (new, the four from the copy, and e) rules
        // out duplicates that the set would hide.
        QCOMPARE(QSet<QString>(got.begin(), got.end()),
                 (QSet<QString>{"new", "a", "b", "c", "d", "e"}));
        QCOMPARE(got.size(), 6);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A lock the client cannot use is said at once, not waited on for ever.
    void unusableLocksAreToldAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link") << "link";
        QTest::newRow("a second name of another file") << "hard link";
        QTest::newRow("another user's file without rights") << "foreign";
    }
    void unusableLocksAreToldAtOnce() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // The child may run as another user, who must be able to create files here. Otherwise the
        // append could fail because of the folder, and the row would say nothing about the lock.
        chmod(QFile::encodeName(dir.path()).constData(), 0777);
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        const QString lock = path + QStringLiteral(".lock");
        const QString precious = dir.filePath(QStringLiteral("precious"));
        QVERIFY(fixture::writeBytes(precious, "keep me"));
        // Both link rows lead to the file precious. An append that opened the lock and wrote its
        // own details into it would overwrite that file, which the check on its content would
        // show.
        if (kind == u"folder")
            QDir().mkdir(lock);
        else if (kind == u"link")
            QFile::link(precious, lock);
        else if (kind == u"hard link")
            ::link(QFile::encodeName(precious).constData(), QFile::encodeName(lock).constData());
        else {
            QVERIFY(fixture::writeBytes(lock, {}));
            chmod(QFile::encodeName(lock).constData(), 0600);
        }
        QElapsedTimer t;
        t.start();
        const int code = inChild([&] {
            // Another user's file only refuses when we are not root.
            if (kind == u"foreign" && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return 254;
            const auto r = append(path, QStringLiteral("a"));
            // The error text cannot leave the child through an exit code, so an empty one is
            // turned into 253, which fits neither of the accepted outcomes.
            return r.error.isEmpty() ? 253 : int(r.outcome);
        });
        // Busy is not accepted: it would mean that the client treated the lock as one that will be
        // released sooner or later.
        QVERIFY(code == int(AppendOutcome::Foreign) || code == int(AppendOutcome::Unavailable));
        QVERIFY(t.elapsed() < 3000);
        QCOMPARE(fixture::readBytes(precious), QByteArray("keep me"));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A size limit (ulimit -f) is a write error reported like a full disk: the writer lives on,
    // the file stays as it was, nothing is left beside it.
    void sizeLimitIsAWriteError() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        for (int i = 0; i < 20; ++i)
            QVERIFY(append(path, QStringLiteral("attempt %1").arg(i)).ok());
        const QByteArray before = fixture::readBytes(path);
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QD_PEER_ONCE"), QStringLiteral("1"));
        shell.setProcessEnvironment(env);
        // With sh -c, the first argument after the script becomes $0, here the peer, and the rest
        // become $@. exec replaces the shell, so the exit status seen below is the peer's own. The
        // integer division keeps the limit below the file size: 5000 bytes give 4 blocks, which is
        // 2048 or 4096 bytes depending on whether the shell counts in 512 or 1024.
        shell.start(QStringLiteral("/bin/sh"),
                    {"-c",
                     QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(before.size() / 1024),
                     peerPath(), path, QStringLiteral("1"), QStringLiteral("limited")});
        QVERIFY(shell.waitForFinished(30000));
        // NormalExit means that no signal ended the peer. Nothing in this test sets SIGXFSZ to
        // ignored, unlike the full disk test, so the peer has to do that itself.
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(shell.exitCode(), 4);
        QVERIFY(shell.readAllStandardOutput().startsWith(
            "failed " + QByteArray::number(int(AppendOutcome::WriteFailed))));
        QCOMPARE(fixture::readBytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The programs themselves ignore SIGXFSZ.
    void programsIgnoreTheSizeSignal_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("client") << "quadrell-client";
        QTest::newRow("viewer") << "quadrell-report";
        QTest::newRow("editor") << "quadrell-admin";
    }
    void programsIgnoreTheSizeSignal() {
        QFETCH(QString, program);
        const QString exe = QStringLiteral(QD_BINARY_DIR "/bin/") + program;
        if (!QFileInfo::exists(exe))
            QSKIP("the program is not built in this tree");
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the programs with windows start on a machine without a
        // display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUADRELL_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(exe, {});
        QVERIFY(p.waitForStarted());
        bool ignored = false;
        // The process counts as started before its main function has got far, so the signal state
        // is polled: up to 100 times, 20 milliseconds apart, about two seconds in all.
        for (int i = 0; i < 100 && !ignored; ++i) {
            // The SigIgn line in this Linux file is a hexadecimal mask in which signal n has bit n
            // - 1. Where SIGXFSZ is 25, that is bit 24, so a mask of 1000000 means it is ignored.
            // mid(7) drops the seven characters of the label.
            QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
            if (status.open(QIODevice::ReadOnly))
                for (const QByteArray &line : status.readAll().split('\n'))
                    if (line.startsWith("SigIgn:"))
                        ignored =
                            (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGXFSZ - 1)) & 1;
            QThread::msleep(20);
        }
        // The program is ended before the result is checked, because a failing QVERIFY returns at
        // once and would skip this.
        p.kill();
        p.waitForFinished();
        QVERIFY(ignored);
    }

    // Two users appending in turn to one file in a sticky folder open to all (1777), and a
    // planted link there: each user's attempts go in, and nothing is written through the link.
    void stickyFolderOfTwoUsers() {
        if (geteuid() != 0)
            QSKIP("acting as two users needs root (CI runs as root)");
        QTemporaryDir dir;
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QDir().mkdir(shared);
        // The sticky bit lets only the owner of an entry, the owner of the folder or root rename
        // or remove it. The second user therefore cannot replace the first user's file with a new
        // one and has to write into it.
        chmod(QFile::encodeName(shared).constData(), 01777);
        const QString path = shared + QStringLiteral("/result.rst");
        auto as = [&](uid_t uid, const QString &name, const QString &file = {}) {
            return inChild([&] {
                if (setgid(uid) != 0 || setuid(uid) != 0)
                    return 254;
                // A fixed mask makes the test independent of the caller's. With 022, new files
                // lose the write right for others, so the second user can append only if the store
                // grants that right itself.
                umask(022);
                return int(append(file.isEmpty() ? path : file, name).outcome);
            });
        };
        QStringList expected;
        for (int i = 0; i < 6; ++i) {
            // Even turns go to 65534 and odd ones to 65533, three each, so after the first append
            // each one meets a file last written by the other user.
            const uid_t uid = i % 2 ? 65533 : 65534;
            const QString name = QStringLiteral("u%1-%2").arg(uid).arg(i);
            const int code = as(uid, name);
            QVERIFY2(code == int(AppendOutcome::Created) || code == int(AppendOutcome::Appended),
                     qPrintable(QStringLiteral("%1: outcome %2").arg(name).arg(code)));
            expected << name;
        }
        QCOMPARE(names(path).value_or(QStringList()), expected);
        QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // The second user plants a lock link to the first user's file, and a result file that
        // is a dangling link: the first user's client writes through neither.
        const QString precious = shared + QStringLiteral("/precious");
        // The first user creates this file and owns it, so file rights alone would not stop that
        // user's client from writing to it through the planted link. The append has to notice the
        // link itself.
        QCOMPARE(inChild([&] {
                     if (setgid(65534) != 0 || setuid(65534) != 0)
                         return 254;
                     QFile f(precious);
                     return f.open(QIODevice::WriteOnly) && f.write("mine") == 4 ? 0 : 1;
                 }),
                 0);
        const QString other = shared + QStringLiteral("/other.rst");
        const QString target = dir.filePath(QStringLiteral("made-by-link"));
        // The first link stands where the lock belongs and leads to an existing file; the second
        // stands where a result file belongs and leads to a name that does not exist, which a
        // plain create would bring into being.
        QCOMPARE(inChild([&] {
                     if (setgid(65533) != 0 || setuid(65533) != 0)
                         return 254;
                     return QFile::link(precious, path + QStringLiteral(".lock")) &&
                                    QFile::link(target, other)
                                ? 0
                                : 1;
                 }),
                 0);
        QCOMPARE(as(65534, QStringLiteral("through the lock")), int(AppendOutcome::Foreign));
        QCOMPARE(as(65534, QStringLiteral("through the file"), other), int(AppendOutcome::Foreign));
        QCOMPARE(fixture::readBytes(precious), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(target));
        // The failed append through the lock must also leave the shared file with exactly the six
        // attempts from before.
        QCOMPARE(names(path).value_or(QStringList()), expected);
    }

    void sideFile() {
        QTemporaryDir dir;
        QString error;
        // The function picks the file name itself and returns the full path; an empty string means
        // failure, with the reason in error. The file uses the same format and password as a
        // normal result file, so names can read it.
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
        QVERIFY(fixture::writeBytes(dir.filePath(QStringLiteral("plain")), "x"));
        QString error;
        // The folder argument is a regular file here, so nothing can be created in it.
        const QString side = qd::report::writeSideFile(dir.filePath(QStringLiteral("plain")),
                                                       attempt(QStringLiteral("a")),
                                                       qd::resultFilePassword(), &error);
        QVERIFY(side.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void sharePaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("share");
        // In C++ source each backslash is doubled, so this path really begins with two. The last
        // row has a single backslash in the middle, which alone does not make a path a share.
        QTest::newRow("UNC") << "\\\\server\\share\\r.rst" << true;
        QTest::newRow("smb URL") << "smb://server/share/r.rst" << true;
        QTest::newRow("SMB URL in capitals") << "SMB://server/share/r.rst" << true;
        QTest::newRow("absolute") << "/srv/results/r.rst" << false;
        QTest::newRow("relative with a backslash") << "results\\r.rst" << false;
    }
    void sharePaths() {
        QFETCH(QString, path);
        QFETCH(bool, share);
        // None of these paths has to exist: the answer is expected from the form of the text, with
        // no server to reach.
        QCOMPARE(qd::report::isSharePath(path), share);
    }
};

// The guiless main creates a QCoreApplication, enough for the processes and timers used here, and
// needs no display. The moc include after it is required because a class with Q_OBJECT is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestResultStore)
#include "tst_result_store.moc"
