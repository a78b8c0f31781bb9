// Mirror files on a real Samba server under attack: the file never goes missing while writers
// append, the lock holder is killed at 200 moments, and the server restarts while ten clients
// append twenty attempts each. Each case counts the attempts reported stored against those in
// the file: none lost, none twice.
#include "result_fixture.h"
#include "support/result_xml.h"
#include "support/smb_server.h"

#include "client/result/share_store.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

using fixture::names;
using qd::report::AppendOutcome;
using resultfixture::attempt;
using resultfixture::Peer;

class TestResultShareStress : public QObject {
    Q_OBJECT

    SmbServer server;

    QStringList peerArgs(const QString &unc, int count, const QString &tag) const {
        return {unc, QString::number(count), tag, SmbServer::account(),
                QLatin1String(SmbServer::Password)};
    }
    QString local(const QString &relative) const { return server.sharePath() + u'/' + relative; }
    bool seed(const QString &unc) {
        QString why;
        const auto store = qd::report::storeFor(unc, SmbServer::account(),
                                                QLatin1String(SmbServer::Password), &why);
        return store && qd::report::appendAttempt(*store, qd::report::storePath(unc),
                                                  attempt(QStringLiteral("seed")),
                                                  qd::resultFilePassword(), true, 2000)
                            .ok();
    }

private slots:
    void initTestCase() {
        if (!qd::report::shareStoreAvailable())
            QFAIL("built without libsmbclient (scripts/install-deps installs it)");
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    void cleanupTestCase() { server.stop(); }

    // Watches the share's folder while writers append: the server never deletes the file or
    // renames over it, so there is no moment without a file to pause a writer in.
    void theFileNeverGoesMissing() {
        const QString unc = server.uncPath(QStringLiteral("gap/results.rst"));
        QVERIFY(seed(unc));
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch,
                                  QFile::encodeName(local(QStringLiteral("gap"))).constData(),
                                  IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) >= 0);
        std::vector<std::unique_ptr<Peer>> peers;
        for (int c = 0; c < 3; ++c)
            peers.push_back(
                std::make_unique<Peer>(peerArgs(unc, 10, QStringLiteral("g%1").arg(c))));
        QStringList reported{QStringLiteral("seed")};
        bool gap = false;
        auto drain = [&] {
            char buf[4096];
            ssize_t n;
            while ((n = read(watch, buf, sizeof buf)) > 0)
                for (char *p = buf; p < buf + n;) {
                    auto *e = reinterpret_cast<inotify_event *>(p);
                    if (e->len && QByteArray(e->name) == "results.rst" &&
                        (e->mask & (IN_DELETE | IN_MOVED_FROM))) {
                        gap = true;
                        // The moment: every writer paused right in the gap.
                        for (auto &peer : peers)
                            resultfixture::signalTo(peer->process, SIGSTOP);
                        QVERIFY2(QFileInfo::exists(local(QStringLiteral("gap/results.rst"))),
                                 "the file is missing while a writer is paused");
                        for (auto &peer : peers)
                            resultfixture::signalTo(peer->process, SIGCONT);
                    }
                    p += sizeof(inotify_event) + e->len;
                }
        };
        for (auto &p : peers) {
            while (p->process.state() != QProcess::NotRunning) {
                drain();
                p->process.waitForFinished(5);
            }
            p->finish();
            QCOMPARE(p->process.exitCode(), 0);
            reported << p->stored;
        }
        drain();
        close(watch);
        QVERIFY(!gap);
        const QStringList got =
            names(local(QStringLiteral("gap/results.rst"))).value_or(QStringList());
        QCOMPARE(got.size(), 31);
        const QString fault = fixture::lostOrTwice(reported, got);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The lock holder killed 200 times, at the steps of an append and at random moments: four
    // writers append at once, and whichever reaches the chosen step (it holds the lock then) is
    // killed and replaced by a new one.
    void lockHolderKilled200Times() {
        const QString unc = server.uncPath(QStringLiteral("kills/results.rst"));
        QVERIFY(seed(unc));
        QStringList reported{QStringLiteral("seed")};
        const QStringList steps = {"locked", "journal", "check", "commit"};
        auto *rng = QRandomGenerator::global();
        std::vector<std::unique_ptr<Peer>> peers;
        int started = 0, killed = 0;
        auto startOne = [&] {
            peers.push_back(std::make_unique<Peer>(
                peerArgs(unc, 1000, QStringLiteral("k%1").arg(started++)), true));
        };
        for (int i = 0; i < 4; ++i)
            startOne();
        QElapsedTimer quiet;
        quiet.start();
        while (killed < 200) {
            const QString at = steps[int(rng->bounded(steps.size()))];
            bool hit = false;
            for (size_t i = 0; i < peers.size() && !hit; ++i) {
                if (!peers[i]->read(at, 20))
                    continue;
                if (killed % 3 == 2)
                    QThread::usleep(rng->bounded(20000));
                resultfixture::signalTo(peers[i]->process, SIGKILL);
                peers[i]->finish();
                reported << peers[i]->stored;
                peers.erase(peers.begin() + qsizetype(i));
                ++killed;
                hit = true;
                quiet.start();
                startOne();
            }
            QVERIFY2(quiet.elapsed() < 60000, "no writer reached a step for a minute");
            QVERIFY2(names(local(QStringLiteral("kills/results.rst"))),
                     qPrintable(QStringLiteral("unreadable after %1 kills").arg(killed)));
        }
        for (auto &p : peers) {
            resultfixture::signalTo(p->process, SIGTERM);
            p->finish();
            reported << p->stored;
        }
        // A last writer on this machine takes the dead holder's lock over and rolls back.
        Peer last(peerArgs(unc, 1, QStringLiteral("last")));
        last.finish();
        QCOMPARE(last.process.exitCode(), 0);
        reported << last.stored;
        const QStringList got =
            names(local(QStringLiteral("kills/results.rst"))).value_or(QStringList());
        const QString fault = fixture::lostOrTwice(reported, got);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(got.size() > 1);
    }

    // A holder stopped for 35 s (a suspended laptop). Stopped after it read the file, it loses
    // its lock to the others after the stale time; resumed, it finds the file changed and appends
    // again, after theirs. Stopped while it holds the file for its write, nobody writes over it:
    // the others wait, and store theirs once it resumed. Stopped before it put a new file in
    // place, the others make the file from its copy; resumed, it finds its attempt there.
    void holderStoppedFor35Seconds_data() {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<bool>("othersGoOn");
        QTest::addColumn<int>("holderAt"); // where its attempt ends up in the file
        QTest::newRow("after reading the file") << "check" << true << true << 9;
        QTest::newRow("while writing the file") << "journal" << true << false << 1;
        QTest::newRow("while making the file") << "place" << false << true << 0;
    }
    void holderStoppedFor35Seconds() {
        QFETCH(QString, at);
        QFETCH(bool, seeded);
        QFETCH(bool, othersGoOn);
        QFETCH(int, holderAt);
        const QString relative = QStringLiteral("stopped-%1/results.rst").arg(at);
        const QString unc = server.uncPath(relative);
        QStringList reported;
        if (seeded) {
            QVERIFY(seed(unc));
            reported << QStringLiteral("seed");
        } else {
            // A folder the share's account may write to, with no file yet.
            const QString folder = local(relative.section(u'/', 0, 0));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }
        Peer holder(peerArgs(unc, 1, QStringLiteral("paused")), false, false, 0, at);
        QVERIFY(holder.waitStopped(20000));
        QElapsedTimer stopped;
        stopped.start();
        Peer others(peerArgs(unc, 8, QStringLiteral("other")), false, false, 180000);
        if (othersGoOn) {
            others.finish(200000);
            QCOMPARE(others.process.exitCode(), 0);
            QCOMPARE(others.stored.size(), 8);
        }
        if (stopped.elapsed() < 35000)
            QTest::qWait(int(35000 - stopped.elapsed()));
        if (!othersGoOn) {
            others.read();
            QCOMPARE(others.stored, QStringList());
            QCOMPARE(others.process.state(), QProcess::Running);
        }
        resultfixture::signalTo(holder.process, SIGCONT);
        holder.finish(120000);
        QCOMPARE(holder.process.exitCode(), 0);
        QCOMPARE(holder.stored, QStringList{"paused-1"});
        others.finish(200000);
        QCOMPARE(others.process.exitCode(), 0);
        reported << others.stored << holder.stored;
        const QStringList got = names(local(relative)).value_or(QStringList());
        QCOMPARE(got.size(), reported.size());
        const QString fault = fixture::lostOrTwice(reported, got);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Its attempt is where its turn put it: not written over the others', nor over it.
        QCOMPARE(got.indexOf(QStringLiteral("paused-1")), holderAt);
    }

    // The server restarts four times while ten clients append twenty attempts each.
    void serverRestartsDuringAppends() {
        const QString unc = server.uncPath(QStringLiteral("restart/results.rst"));
        QVERIFY(seed(unc));
        std::vector<std::unique_ptr<Peer>> peers;
        for (int c = 0; c < 10; ++c)
            peers.push_back(
                std::make_unique<Peer>(peerArgs(unc, 20, QStringLiteral("c%1").arg(c))));
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(700 + int(QRandomGenerator::global()->bounded(800)));
            const QString why = server.restart();
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        QStringList reported{QStringLiteral("seed")};
        for (auto &p : peers) {
            p->finish();
            QCOMPARE(p->process.exitCode(), 0);
            reported << p->stored;
        }
        QCOMPARE(reported.size(), 201);
        const QStringList got =
            names(local(QStringLiteral("restart/results.rst"))).value_or(QStringList());
        const QString fault = fixture::lostOrTwice(reported, got);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(got.size(), 201);
    }
};

QTEST_MAIN(TestResultShareStress)
#include "tst_result_share_stress.moc"
