#include "platform/shell/shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Waits for a file a detached process writes, with its whole content there.
QByteArray waitForFile(const QString &path, const QByteArray &ending) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            if (bytes.endsWith(ending))
                return bytes;
        }
        QThread::msleep(20);
    }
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
        if (!web)
            QVERIFY(!qd::shell::openWebAddress(address));
    }

    void refusedMailAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("web") << "https://example.invalid";
        QTest::newRow("file") << "file:///etc/passwd";
    }
    void refusedMailAddresses() {
        QFETCH(QString, address);
        QVERIFY(!qd::shell::openMailAddress(address));
    }

    // The arguments reach the program as they are, with no shell reading them; the working
    // folder and the added environment are the child's.
    void startDetachedPassesArgumentsAsTheyAre() {
        const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
        QVERIFY(!sh.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString tricky = QStringLiteral("a b;touch injected $(touch injected2) 'q'");
        qint64 pid = 0;
        QVERIFY(qd::shell::startDetached(
            sh,
            {QStringLiteral("-c"),
             QStringLiteral(
                 "printf '%s|%s|%s|%s.' \"$1\" \"$PWD\" \"$QD_SHELL_TEST\" \"$#\" > out"),
             QStringLiteral("sh"), tricky},
            dir.path(), {{QStringLiteral("QD_SHELL_TEST"), QStringLiteral("v 1")}}, &pid));
        QVERIFY(pid > 0);
        const QByteArray out = waitForFile(dir.filePath(QStringLiteral("out")), ".");
        const QString canonical = QDir(dir.path()).canonicalPath();
        QCOMPARE(QString::fromUtf8(out), tricky + u'|' + canonical + QStringLiteral("|v 1|1."));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("injected"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("injected2"))));
    }

    // A recorder keeps what passed the checks, as it would reach the desktop, and starts nothing.
    void recorderKeepsWhatWouldBeStarted() {
        QTemporaryDir dir;
        qd::shell::Recorder recorder;
        recorder.pid = 4242;
        QVERIFY(qd::shell::openWebAddress(QStringLiteral(" https://example.invalid/a?b=1 ")));
        QVERIFY(!qd::shell::openWebAddress(QStringLiteral("file:///etc/passwd")));
        QVERIFY(qd::shell::openMailAddress(QStringLiteral("a@example.invalid")));
        qint64 pid = 0;
        const QString never = dir.filePath(QStringLiteral("never-made"));
        QVERIFY(qd::shell::startDetached(QStringLiteral("/bin/touch"), {never}, dir.path(),
                                         {{QStringLiteral("K"), QStringLiteral("v")}}, &pid));
        QCOMPARE(pid, qint64(4242));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(qd::shell::showInFileManager(QStringLiteral("t.tst"))); // a name of the folder
        QDir::setCurrent(before);

        using Kind = qd::shell::Request::Kind;
        QCOMPARE(recorder.requests.size(), 4);
        QCOMPARE(recorder.requests[0].kind, Kind::WebAddress);
        QCOMPARE(recorder.requests[0].target, QStringLiteral("https://example.invalid/a?b=1"));
        QCOMPARE(recorder.requests[1].kind, Kind::MailAddress);
        QCOMPARE(recorder.requests[1].target, QStringLiteral("mailto:a@example.invalid"));
        const qd::shell::Request &started = recorder.requests[2];
        QCOMPARE(started.kind, Kind::Program);
        QCOMPARE(started.target, QStringLiteral("/bin/touch"));
        QCOMPARE(started.arguments, QStringList{never});
        QCOMPARE(started.workingDirectory, dir.path());
        QCOMPARE(started.environment.value(QStringLiteral("K")), QStringLiteral("v"));
        QCOMPARE(recorder.requests[3].kind, Kind::FileManager);
        QCOMPARE(recorder.requests[3].target, QDir(dir.path()).absoluteFilePath("t.tst"));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(never));

        // A failure is what the caller sees; the newest recorder records.
        {
            qd::shell::Recorder failing;
            failing.succeeds = false;
            pid = 1;
            QVERIFY(
                !qd::shell::startDetached(QStringLiteral("/bin/true"), {}, QString(), {}, &pid));
            QCOMPARE(pid, qint64(0));
            QCOMPARE(failing.requests.size(), 1);
        }
        QVERIFY(qd::shell::openWebAddress(QStringLiteral("http://example.invalid")));
        QCOMPARE(recorder.requests.size(), 5);
    }

    void startDetachedMissingProgram() {
        qint64 pid = 0;
        QVERIFY(!qd::shell::startDetached(QStringLiteral("/nonexistent/quadrell-none"), {},
                                          QString(), {}, &pid));
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
