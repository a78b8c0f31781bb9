// Mirror files on an SMB share, against a real Samba server: appends under the test's account,
// a wrong password, folders made on the share, a share that goes away, and many clients at once.
#include "result_fixture.h"
#include "support/result_xml.h"
#include "support/smb_server.h"

#include "client/result/frmReport.h"
#include "client/result/share_store.h"
#include "client/taking/mdlCommonFunction.h"
#include "support/scripted_prompter.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QtTest>

using fixture::names;
using qd::report::AppendOutcome;
using resultfixture::attempt;

// Appends attempts over SMB and then reads the stored file straight from the server's folder on
// disk, so what the client reports is checked against what was really written. One server serves
// the whole run, and each case uses a share folder of its own. Qt Test runs the cases in the order
// they are declared, and the last two depend on it: one stops the server, and the result page case
// then needs it to be down. A new case that needs the server therefore belongs before these two.
class TestResultShare : public QObject {
    Q_OBJECT

    SmbServer server;

    // Builds a new store for each call, so a case can change the password between two appends to
    // the same file. When no store can be built, the reason comes back as an Unavailable result,
    // and callers check one kind of result either way.
    qd::report::AppendResult append(const QString &unc, const QString &name,
                                    const QString &password = QLatin1String(SmbServer::Password),
                                    bool makeFolder = true) {
        QString why;
        const auto store = qd::report::storeFor(unc, SmbServer::account(), password, &why);
        if (!store)
            return {AppendOutcome::Unavailable, why};
        return qd::report::appendAttempt(*store, qd::report::storePath(unc), attempt(name),
                                         qd::resultFilePassword(), makeFolder, 2000);
    }

private slots:
    void initTestCase() {
        // Fails the run rather than skipping it: Qt Test runs no case once initTestCase has
        // failed.
        if (!qd::report::shareStoreAvailable())
            QFAIL("built without libsmbclient (scripts/install-deps installs it)");
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    // Runs after a case that has already stopped the server, so stop() must accept a second call.
    void cleanupTestCase() { server.stop(); }

    void appendsUnderTheAccount() {
        const QString unc = server.uncPath(QStringLiteral("class1/results.rst"));
        QCOMPARE(append(unc, QStringLiteral("one")).outcome, AppendOutcome::Created);
        QCOMPARE(append(unc, QStringLiteral("two")).outcome, AppendOutcome::Appended);
        const QString local = server.sharePath() + QStringLiteral("/class1/results.rst");
        // An unreadable file becomes an empty list, so the comparison fails instead of reading an
        // empty optional.
        QCOMPARE(names(local).value_or(QStringList()), (QStringList{"one", "two"}));
        QVERIFY(!QFileInfo::exists(local + QStringLiteral(".lock")));
        // The smb:// form names the same file.
        const QString url =
            QStringLiteral("smb://127.0.0.1:%1/results/class1/results.rst").arg(server.port());
        // Appended, not Created, shows that the file made through the UNC path was found.
        QCOMPARE(append(url, QStringLiteral("three")).outcome, AppendOutcome::Appended);
        QCOMPARE(names(local).value_or(QStringList()).size(), 3);
    }

    // A copy a killed writer left on the share (the file itself gone): the file is put back from
    // it, never made anew, and the copy is removed.
    void missingFileIsRecoveredFromALeftCopy() {
        const QString unc = server.uncPath(QStringLiteral("left/results.rst"));
        QCOMPARE(append(unc, QStringLiteral("a")).outcome, AppendOutcome::Created);
        QCOMPARE(append(unc, QStringLiteral("b")).outcome, AppendOutcome::Appended);
        const QString folder = server.sharePath() + QStringLiteral("/left");
        // Leaves the folder with nothing but the copy. Its name must keep the shape the store
        // looks for, or the next append would find nothing to recover.
        QVERIFY(QFile::rename(folder + QStringLiteral("/results.rst"),
                              folder + QStringLiteral("/.results.rst.tmp-77-0123abcd")));
        // The outcome tells the two paths apart: Created here would mean that "a" and "b" had been
        // passed over.
        QCOMPARE(append(unc, QStringLiteral("c")).outcome, AppendOutcome::Appended);
        QCOMPARE(names(folder + QStringLiteral("/results.rst")).value_or(QStringList()),
                 (QStringList{"a", "b", "c"}));
        // The copy's name starts with a dot, so without QDir::Hidden a leftover would not be
        // listed.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"results.rst"});
    }

    void wrongPasswordIsRefusedAndTheAttemptKept() {
        const QString unc = server.uncPath(QStringLiteral("pw/results.rst"));
        QCOMPARE(append(unc, QStringLiteral("first")).outcome, AppendOutcome::Created);
        // Only the password differs from the append before it. The case asks for a failure with a
        // text to show, not for one particular outcome.
        const auto r = append(unc, QStringLiteral("second"), QStringLiteral("wrong"));
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        const QString local = server.sharePath() + QStringLiteral("/pw/results.rst");
        QCOMPARE(names(local).value_or(QStringList()), QStringList{"first"});
        // The retry with the right password stores it.
        QCOMPARE(append(unc, QStringLiteral("second")).outcome, AppendOutcome::Appended);
        // "second" is there once, so the refused try left nothing behind for the retry to double.
        QCOMPARE(names(local).value_or(QStringList()), (QStringList{"first", "second"}));
    }

    void noAccountIsAGuestTheShareRefuses() {
        QString why;
        const QString unc = server.uncPath(QStringLiteral("guest/results.rst"));
        // An empty account still gives a store; the refusal only shows when the append uses it.
        const auto store = qd::report::storeFor(unc, {}, {}, &why);
        QVERIFY(store);
        const auto r = qd::report::appendAttempt(*store, qd::report::storePath(unc),
                                                 attempt(QStringLiteral("g")),
                                                 qd::resultFilePassword(), true, 500);
        QVERIFY(!r.ok());
        // No file may appear, although this append was allowed to make the folder.
        QVERIFY(!QFileInfo::exists(server.sharePath() + QStringLiteral("/guest/results.rst")));
    }

    void fileThatIsNotAResultFileIsLeftAlone() {
        QDir(server.sharePath()).mkpath(QStringLiteral("other"));
        // The folder belongs to the user running the tests. Opening it to everyone lets the
        // share's account write there, so the refusal below comes from the file's content and not
        // from its folder.
        chmod(QFile::encodeName(server.sharePath() + QStringLiteral("/other")).constData(), 0777);
        const QString local = server.sharePath() + QStringLiteral("/other/results.rst");
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a result file");
        f.close();
        // Qt's permission flags are hex digits, not octal: 0x6666 is read and write for owner,
        // user, group and others.
        f.setPermissions(QFileDevice::Permissions(0x6666));
        const auto r =
            append(server.uncPath(QStringLiteral("other/results.rst")), QStringLiteral("x"));
        QCOMPARE(r.outcome, AppendOutcome::NotAResultFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a result file"));
    }

    void tenClientsAppendTwentyEachAtOnce() {
        const QString unc = server.uncPath(QStringLiteral("busy/results.rst"));
        // Makes the folder and the file before the clients start. This attempt is the extra one in
        // 201 = 1 + 10 * 20.
        QVERIFY(append(unc, QStringLiteral("seed")).ok());
        std::vector<std::unique_ptr<QProcess>> peers;
        for (int c = 0; c < 10; ++c) {
            auto p = std::make_unique<QProcess>();
            // Each client is a process of its own, as on separate machines. The tag c0 to c9 keeps
            // the names of different clients apart, which the check for doubles needs.
            p->start(QStringLiteral(QD_BINARY_DIR "/tests/result_append_peer"),
                     {unc, QStringLiteral("20"), QStringLiteral("c%1").arg(c), SmbServer::account(),
                      QLatin1String(SmbServer::Password)});
            peers.push_back(std::move(p));
        }
        // Failures are gathered instead of ending the case at the first, so the other clients are
        // still waited for and each failed one prints its errors.
        bool allStored = true;
        for (auto &p : peers) {
            p->waitForFinished(300000);
            if (p->exitCode() != 0 || p->exitStatus() != QProcess::NormalExit) {
                qWarning("%s", p->readAllStandardError().constData());
                allStored = false;
            }
        }
        QVERIFY(allStored);
        const QStringList got =
            names(server.sharePath() + QStringLiteral("/busy/results.rst")).value_or(QStringList());
        QCOMPARE(got.size(), 201);
        // The list alone could hide a fault: one attempt lost and another stored twice still makes
        // 201 entries, but only 200 different names.
        QCOMPARE(QSet<QString>(got.begin(), got.end()).size(), 201);
    }

    // Then the server is stopped.
    void shareThatWentAwayFailsWithoutHanging() {
        const QString unc = server.uncPath(QStringLiteral("gone/results.rst"));
        // Proves that the path works while the server is up, so the later failure can only come
        // from stopping it.
        QVERIFY(append(unc, QStringLiteral("before")).ok());
        server.stop();
        const auto r = append(unc, QStringLiteral("after"));
        QVERIFY(!r.ok());
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(
            names(server.sharePath() + QStringLiteral("/gone/results.rst")).value_or(QStringList()),
            QStringList{"before"});
    }
    // The result page of a run whose mirror share goes away before it is written: the learner
    // is told once, and on leaving the attempt is kept in a side file.
    void resultPageKeepsTheAttemptWhenTheShareIsGone() {
        using namespace client::mdlCommonFunction;
        QTemporaryDir home;
        // Set before the page is built, so that files kept under the program's home land in a
        // folder that is removed with the test.
        qputenv("QUADRELL_HOME", QFile::encodeName(home.path()));
        // Leaving the page calls this hook; an empty one lets the test go on after the click.
        client::frmReport::endClient = [] {};
        const QString unc = server.uncPath(QStringLiteral("page/results.rst"));
        QVERIFY(g_oTest.loadXml(
            QStringLiteral("<test><questions><quest><type>2</type><question>q</question><answer>"
                           "<text>x</text></answer><point>1</point></quest></questions><options>"
                           "<version>2</version><waitonresult>0</waitonresult><mirror><path>%1"
                           "</path><nt_user>%2</nt_user><nt_passw>%3</nt_passw></mirror>"
                           "</options><category/></test>")
                .arg(unc.toHtmlEscaped(), SmbServer::account(),
                     QLatin1String(SmbServer::Password))));
        QVERIFY(g_oResult.loadXml(QStringLiteral(
            "<results><result><info><username>Kuznetsov</username><point>0</point><good_q>0"
            "</good_q><verdikt/></info><quest><rn>1</rn><a><pos>1</pos><sel>x</sel></a></quest>"
            "</result></results>")));
        g_Mode = ModeTest;
        g_CountQuest = 1;
        // The share went away in the previous case.
        qd::ScriptedPrompter prompter;
        // Declared after the prompter, so the page is destroyed first and the prompter is there
        // for its whole life.
        client::frmReport page;
        // The spy can connect only once the constructor is done, so both signals have to come
        // later, from the event loop.
        QSignalSpy saved(&page, &client::frmReport::saveFinished);
        // Waits at most 300 * 100 ms, about 30 seconds, and stops at the second signal.
        for (int i = 0; i < 300 && saved.count() < 2; ++i)
            saved.wait(100);
        QCOMPARE(saved.count(), 2);
        QVERIFY(page.ResultSaved);
        QVERIFY(!page.MirrorSaved);
        QCOMPARE(prompter.messages.size(), 1);
        // click() runs the handler before it returns, so the side file can be checked at once.
        page.cmdExit->click();
        QVERIFY(!page.sideFilePath().isEmpty());
        QCOMPARE(names(page.sideFilePath()).value_or(QStringList()), QStringList{"Kuznetsov"});
        // Leaving must also tell the learner the side file's name; the message counted above came
        // before the click.
        QVERIFY(prompter.messages.last().text.contains(QFileInfo(page.sideFilePath()).fileName()));
        g_Mode = ModeNone;
    }
};

QTEST_MAIN(TestResultShare)
#include "tst_result_share.moc"
