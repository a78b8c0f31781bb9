/*
 * Checks which addresses the shell functions pass on to the desktop, in what form, and how
 * programs are started and run. While a qd::RecordingDesktop is in scope, requests end up in its
 * lists (opened, shown, started) instead of on the real desktop, and its answer field decides what
 * the functions report back. Tests that need a real process run sh or name a path that does not
 * exist, with no recording desktop alive. Qt Test calls a slot once for each row of its _data
 * companion, so a desktop built inside the slot starts with empty lists for every row.
 */
#include "platform/shell/shell.h"
#include "support/recording_desktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Waits for a file a detached process writes, with its whole content there.
QByteArray waitForFile(const QString &path, const QByteArray &ending) {
    // Twenty seconds is only the upper bound for a slow machine; the loop returns as soon as the
    // ending is there.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // The shell creates the file before printf writes to it, so it can be seen empty or
            // half written. The ending is what shows that the content is complete.
            if (bytes.endsWith(ending))
                return bytes;
        }
        QThread::msleep(20);
    }
    // A timeout gives an empty array, which makes the caller's comparison fail.
    return QByteArray();
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void webAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("https with blanks") << " https://example.invalid/a " << true;
        QTest::newRow("http") << "http://example.invalid" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.invalid" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("mail") << "mailto:a@example.invalid" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(qd::shell::isWebAddress(address), web);
        // Must exist before openWebAddress is called, or the accepted rows would open a real
        // browser.
        qd::RecordingDesktop desktop;
        QCOMPARE(qd::shell::openWebAddress(address), web);
        // The return value alone would not show that a refused address stayed away from the
        // desktop.
        QCOMPARE(desktop.opened.size(), web ? 1 : 0);
    }

    void refusedMailAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("web") << "https://example.invalid";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("mailto of a web address") << "mailto:https://example.invalid";
        QTest::newRow("no name") << "@example.invalid";
        QTest::newRow("no host") << "a@";
        QTest::newRow("two at signs") << "a@b@example.invalid";
        QTest::newRow("blank inside") << "a b@example.invalid";
    }
    void refusedMailAddresses() {
        QFETCH(QString, address);
        // A desktop that would open anything: the refusal is the rule's.
        qd::RecordingDesktop desktop;
        QVERIFY(!qd::shell::openMailAddress(address));
        QVERIFY(desktop.opened.isEmpty());
    }

    // The arguments reach the program as they are, with no shell reading them; the working
    // folder and the added environment are the child's.
    void startDetachedPassesArgumentsAsTheyAre() {
        const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
        QVERIFY(!sh.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // If a shell read this text again, the semicolon would start a second command and $(...)
        // would run a third, leaving the files injected and injected2 behind.
        const QString tricky = QStringLiteral("a b;touch injected $(touch injected2) 'q'");
        qint64 pid = 0;
        // With sh -c, the first argument after the script becomes $0 and the next one $1. So "sh"
        // is the name, the tricky text is $1, and $# is 1 as long as the text was not split at its
        // blanks.
        QVERIFY(qd::shell::startDetached(
            sh,
            {QStringLiteral("-c"),
             QStringLiteral(
                 "printf '%s|%s|%s|%s.' \"$1\" \"$PWD\" \"$QD_SHELL_TEST\" \"$#\" > out"),
             QStringLiteral("sh"), tricky},
            dir.path(), {{QStringLiteral("QD_SHELL_TEST"), QStringLiteral("v 1")}}, &pid));
        QVERIFY(pid > 0);
        // The script's format ends in a dot, which makes the dot the sign that printf has written
        // everything.
        const QByteArray out = waitForFile(dir.filePath(QStringLiteral("out")), ".");
        // The temporary folder may lie behind a symbolic link, while the child's $PWD is expected
        // in its resolved form.
        const QString canonical = QDir(dir.path()).canonicalPath();
        // For a folder /tmp/x the file reads: a b;touch injected $(touch injected2) 'q'|/tmp/x|v
        // 1|1.
        QCOMPARE(QString::fromUtf8(out), tricky + u'|' + canonical + QStringLiteral("|v 1|1."));
        // Looked for once the output is complete. The names are relative, so the files would have
        // appeared in the child's working folder, which is dir.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("injected"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("injected2"))));
    }

    // What reaches the desktop for each request: only addresses the rules let through, in the
    // form the desktop's programs take (a local path stays a path, '#' and blanks and all).
    void requestsReachTheDesktop_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QUrl>("expected"); // empty: nothing reaches the desktop
        QTest::newRow("web") << "web"
                             << " https://example.invalid/a " << QUrl("https://example.invalid/a");
        QTest::newRow("web refuses a file") << "web"
                                            << "file:///etc/passwd" << QUrl();
        QTest::newRow("bare mail address")
            << "mail"
            << "a@example.invalid" << QUrl("mailto:a@example.invalid");
        // QUrl turns schemes into lower case, so the expected address is the same as for the bare
        // one.
        QTest::newRow("mail with its scheme")
            << "mail"
            << "MAILTO:a@example.invalid" << QUrl("mailto:a@example.invalid");
        QTest::newRow("mail refuses a web address") << "mail"
                                                    << "https://example.invalid" << QUrl();
        // Read as a URL, the text from '#' on would become a fragment and the path would end at
        // "/srv/a ". fromLocalFile keeps it all in the path.
        QTest::newRow("file") << "file"
                              << "/srv/a #1 b.chm" << QUrl::fromLocalFile("/srv/a #1 b.chm");
        // A relative name is resolved against the current folder of the test process, so the
        // desktop gets an absolute path.
        QTest::newRow("relative file")
            << "file"
            << "help.chm" << QUrl::fromLocalFile(QDir::current().absoluteFilePath("help.chm"));
        QTest::newRow("no file") << "file"
                                 << "" << QUrl();
    }
    void requestsReachTheDesktop() {
        QFETCH(QString, request);
        QFETCH(QString, address);
        QFETCH(QUrl, expected);
        qd::RecordingDesktop desktop;
        // Any request other than "web" and "mail" goes to openFile, so a new kind of row needs its
        // own branch here and in the second call below.
        const bool opened = request == u"web"    ? qd::shell::openWebAddress(address)
                            : request == u"mail" ? qd::shell::openMailAddress(address)
                                                 : qd::shell::openFile(address);
        QCOMPARE(opened, !expected.isEmpty());
        // Comparing whole lists also catches an address that is opened twice.
        QCOMPARE(desktop.opened, expected.isEmpty() ? QList<QUrl>{} : QList<QUrl>{expected});
        // Turned back into a path, the URL must give the very file that was asked for, with no
        // percent escapes left in it.
        if (request == u"file" && !expected.isEmpty())
            QCOMPARE(desktop.opened[0].toLocalFile(), QFileInfo(address).absoluteFilePath());
        // The desktop's own answer is the caller's.
        desktop.answer = false;
        // Refused rows return false either way. The accepted ones show that a desktop saying no is
        // not reported as success.
        QVERIFY(!(request == u"web"    ? qd::shell::openWebAddress(address)
                  : request == u"mail" ? qd::shell::openMailAddress(address)
                                       : qd::shell::openFile(address)));
    }

    // The file manager shows the file itself; where none answers, its folder is opened.
    void fileManagerFallsBackToTheFolder() {
        qd::RecordingDesktop desktop;
        QVERIFY(qd::shell::showInFileManager(QStringLiteral("/srv/tests/a b.tst")));
        QCOMPARE(desktop.shown, QStringList{QStringLiteral("/srv/tests/a b.tst")});
        QVERIFY(desktop.opened.isEmpty());

        desktop.answer = false;
        // Without this the path from the first call would still be in the list and the comparison
        // below would see two.
        desktop.shown.clear();
        // The same answer serves both steps: the file manager says no, then opening the folder
        // fails too, so the result is false although the fallback was tried.
        QVERIFY(!qd::shell::showInFileManager(QStringLiteral("/srv/tests/a b.tst")));
        QCOMPARE(desktop.shown, QStringList{QStringLiteral("/srv/tests/a b.tst")});
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/tests"))});
    }

    // A start request reaches the desktop whole; with the real desktop back it starts for real.
    void startRequestReachesTheDesktop() {
        {
            qd::RecordingDesktop desktop;
            QVERIFY(qd::shell::startDetached(QStringLiteral("/opt/q/quadrell-client"),
                                             {QStringLiteral("/t"), QStringLiteral("a b.tst")},
                                             QStringLiteral("/opt/q"),
                                             {{QStringLiteral("K"), QStringLiteral("v")}}));
            QCOMPARE(desktop.started.size(), 1);
            // Refers into the desktop's own list, so it is valid only inside this block and while
            // nothing else is started.
            const qd::shell::StartRequest &r = desktop.started[0];
            QCOMPARE(r.program, QStringLiteral("/opt/q/quadrell-client"));
            QCOMPARE(r.arguments, (QStringList{QStringLiteral("/t"), QStringLiteral("a b.tst")}));
            QCOMPARE(r.workingDirectory, QStringLiteral("/opt/q"));
            QCOMPARE(r.environment.value(QStringLiteral("K")), QStringLiteral("v"));
        }
        QVERIFY(!qd::shell::startDetached(QStringLiteral("/nonexistent/quadrell-none"), {}));
    }

    // A row with ends set to false leaves its last two columns unread; they just fill the row.
    void runTool_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        QTest::newRow("prints and fails")
            << "printf 'a b'; exit 3" << true << 3 << QByteArray("a b");
        QTest::newRow("succeeds silently") << "exit 0" << true << 0 << QByteArray();
        QTest::newRow("never ends") << "sleep 30" << false << 0 << QByteArray();
    }
    void runTool() {
        QFETCH(QString, script);
        QFETCH(bool, ends);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
        QVERIFY(!sh.isEmpty());
        // "sleep 30" gets 200 ms so that the timeout is reached quickly; scripts that end get
        // plenty of time, so a busy machine does not fail them.
        const auto run = qd::shell::runTool(sh, {QStringLiteral("-c"), script}, ends ? 20000 : 200);
        // An exit code of 3 is still a result; having none means the program did not finish. A
        // mismatch leaves the slot here, so run is not dereferenced empty below.
        QCOMPARE(run.has_value(), ends);
        if (ends) {
            QCOMPARE(run->exitCode, exitCode);
            QCOMPARE(run->standardOutput, output);
        }
    }

    void runToolMissingProgram() {
        // A program that cannot be started gives the same empty result as one that runs out of
        // time.
        QVERIFY(!qd::shell::runTool(QStringLiteral("/nonexistent/quadrell-none"), {}, 5000));
    }

    // Nobody waits for a detached program to end, so a failed start has to show in the return
    // value itself.
    void startDetachedMissingProgram() {
        qint64 pid = 0;
        QVERIFY(!qd::shell::startDetached(QStringLiteral("/nonexistent/quadrell-none"), {},
                                          QString(), {}, &pid));
    }
};

// Creates a QCoreApplication only, so the tests need no display. The .moc include must follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
