// The editor's account test against a real Samba server: the right password opens the share,
// a wrong one or an unknown user is refused (never let in as guest), a stopped server or a
// missing share is unreachable, and a local path says that an account does not apply.
#include "common/mdlNtAutorise.h"
#include "support/scripted_prompter.h"
#include "support/smb_server.h"

#include <QtTest>

using mdlNtAutorise::LogonOutcome;
// The test table stores its cells by meta-type, so the enum must be declared as one, at global
// scope, before a column can hold it.
Q_DECLARE_METATYPE(LogonOutcome)

class TestLogonShare : public QObject {
    Q_OBJECT
    SmbServer server;

private slots:
    // QtTest runs this once before the other slots and skips them if it fails. An empty string
    // from start() means success; otherwise it holds the reason, which is printed.
    void initTestCase() {
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void probe_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<LogonOutcome>("outcome");
        const QString unc = server.uncPath(QStringLiteral("class/r.rst"));
        // The port is asked of the running server, which works because initTestCase comes before
        // this table is built.
        const QString url = QStringLiteral("smb://127.0.0.1:%1/results/r.rst").arg(server.port());
        const QString account = SmbServer::account();
        const QString right = QLatin1String(SmbServer::Password);
        QTest::newRow("right password") << unc << account << right << LogonOutcome::Success;
        QTest::newRow("url form") << url << account << right << LogonOutcome::Success;
        QTest::newRow("no domain")
            << unc << QString::fromLatin1(SmbServer::User) << right << LogonOutcome::Success;
        QTest::newRow("wrong password") << unc << account << "wrong" << LogonOutcome::Refused;
        QTest::newRow("empty password") << unc << account << "" << LogonOutcome::Refused;
        QTest::newRow("unknown user")
            << unc << "nobody-here@WORKGROUP" << right << LogonOutcome::Refused;
        QTest::newRow("empty login, no guest") << unc << ""
                                               << "" << LogonOutcome::Refused;
        // Account and password are right here, so only the share name can cause the failure, and
        // that must not be reported as Refused.
        QTest::newRow("missing share")
            << QStringLiteral("\\\\127.0.0.1:%1\\gone\\r.rst").arg(server.port()) << account
            << right << LogonOutcome::Unreachable;
        QTest::newRow("local path") << "/tmp/r.rst" << account << right << LogonOutcome::NotShare;
    }
    void probe() {
        QFETCH(QString, path);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(LogonOutcome, outcome);
        const mdlNtAutorise::LogonResult r = mdlNtAutorise::ProbeShareLogon(path, login, password);
        // A plain comparison with the detail as its message, so that a failing row prints what the
        // probe reported.
        QVERIFY2(r.outcome == outcome, qPrintable(r.detail));
    }

    // The boxes the author sees; the password shows in none of them.
    void messages() {
        // Never passed to TestNtLogon, yet it collects the boxes raised there, so it must exist
        // before the first call.
        qd::ScriptedPrompter prompter;
        const QString unc = server.uncPath(QStringLiteral("r.rst"));
        const QString right = QLatin1String(SmbServer::Password);
        mdlNtAutorise::TestNtLogon(unc, SmbServer::account(), right);
        mdlNtAutorise::TestNtLogon(unc, SmbServer::account(), QStringLiteral("Wrong-99"));
        mdlNtAutorise::TestNtLogon(QStringLiteral("/tmp/r.rst"), SmbServer::account(), right);
        // One box for each call, in call order. A failed QCOMPARE leaves the function, so the
        // indexes below stay within the list.
        QCOMPARE(prompter.messages.size(), 3);
        QCOMPARE(prompter.messages[0].textId, 534);
        QCOMPARE(prompter.messages[0].icon, qd::MsgIcon::Information);
        QCOMPARE(prompter.messages[1].textId, 532);
        QCOMPARE(prompter.messages[1].icon, qd::MsgIcon::Critical);
        QCOMPARE(prompter.messages[2].textId, 5301);
        for (const qd::MsgRequest &m : prompter.messages) {
            QCOMPARE(m.titleId, 531);
            // Both passwords are looked for in every box, whichever of the two its call was given.
            QVERIFY(!m.text.contains(right));
            QVERIFY(!m.text.contains(QStringLiteral("Wrong-99")));
        }
    }

    // Last: the server goes away.
    void shareGone() {
        const QString unc = server.uncPath(QStringLiteral("r.rst"));
        // The server is shared by all slots and nothing starts it again. QtTest runs slots in the
        // order they are declared, so a slot needing the share has to stand above this one.
        server.stop();
        qd::ScriptedPrompter prompter;
        const mdlNtAutorise::LogonResult r = mdlNtAutorise::ProbeShareLogon(
            unc, SmbServer::account(), QLatin1String(SmbServer::Password));
        QCOMPARE(r.outcome, LogonOutcome::Unreachable);
        // Needed for the last check too: every string contains the empty one, so an empty detail
        // would let that check pass without proving anything.
        QVERIFY(!r.detail.isEmpty());
        mdlNtAutorise::TestNtLogon(unc, SmbServer::account(), QLatin1String(SmbServer::Password));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 5302);
        // The detail comes from the separate probe above, so both attempts must fail with the same
        // wording.
        QVERIFY(prompter.messages[0].text.contains(r.detail));
    }
};

// Runs without a GUI application, so real message boxes cannot be shown and the prompter has to
// take them.
QTEST_GUILESS_MAIN(TestLogonShare)
#include "tst_logon_share.moc"
