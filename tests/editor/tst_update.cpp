// The update check against a small HTTP server on 127.0.0.1 run by the test.
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "editor/main/frmUpdate.h"
#include "editor/main/shell_commands.h"
#include "editor/main/update_description.h"
#include "platform/codepage/codepage.h"
#include "support/scripted_prompter.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using qd::editor::UpdateInfo;

namespace {

// Builds a complete reply for one version. Both %1 markers take `major`, so description(2, 1, 0)
// yields version 2.1 with major 2, minor 1 and revision 0. It has no rtf_desc, which is why rows
// using it expect an empty rtf.
QByteArray description(int major, int minor, int revision) {
    return QStringLiteral("<?xml version=\"1.0\"?><update><info><version>%1.%2</version>"
                          "<major>%1</major><minor>%2</minor><revision>%3</revision>"
                          "<codename>Spring</codename><filesize>2 MB</filesize>"
                          "<direct_link>https://example.invalid/q.zip</direct_link>"
                          "<descriptions><english>New things</english></descriptions>"
                          "</info></update>")
        .arg(major)
        .arg(minor)
        .arg(revision)
        .toUtf8();
}

// Answers every request with one reply; `stall` keeps the connection open without answering.
class Server : public QTcpServer {
public:
    // Read when a request arrives, so a test must set it before the window starts. An empty body
    // still gives a valid reply with Content-Length 0.
    QByteArray body;
    bool stall = false;
    Server() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several queued sockets, so the loop drains
            // the queue. The sockets are children of the server and die with it.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request without a body ends at the blank line, so nothing is answered
                    // before it. With `stall` the request is read and the socket stays open, which
                    // leaves the client waiting.
                    if (!s->readAll().contains("\r\n\r\n") || stall)
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                             body);
                    s->disconnectFromHost();
                });
            }
        });
        // No port is given, so the system picks a free one; url() has a usable port only once this
        // has run.
        listen(QHostAddress::LocalHost);
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/qd_update.xml").arg(serverPort());
    }
};

} // namespace

// Private slots are run as tests, except that a slot ending in _data supplies the rows for the
// slot whose name it extends. Columns added there must match the QFETCH variables in name and
// type.
class tst_Update : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("rtf");
        QTest::newRow("plain") << description(2, 1, 0) << "English" << 2 << "New things"
                               << "";
        QTest::newRow("language case") << description(2, 1, 0) << "ENGLISH" << 2 << "New things"
                                       << "";
        // An info element with a single child is passed over, so major stays at its default 0
        // instead of 9. The info elements in the rows below have at least two children.
        QTest::newRow("single child ignored")
            << QByteArray("<a><info><major>9</major></info></a>") << "English" << 0 << ""
            << "";
        QTest::newRow("later info wins")
            << QByteArray("<a><info><major>1</major><minor>1</minor></info>"
                          "<x><info><major>3</major><minor>0</minor></info></x></a>")
            << "English" << 3 << ""
            << "";
        // The two elements fill one record: `lots` is no number, so the 4 from the first element
        // survives rather than turning into 0.
        QTest::newRow("bad number keeps field")
            << QByteArray("<a><info><major>4</major><minor>0</minor></info>"
                          "<info><major>lots</major><minor>1</minor></info></a>")
            << "English" << 4 << ""
            << "";
        // There is no German text, so the Russian one is used. Only rtf is filled here; the plain
        // description stays empty.
        QTest::newRow("rtf falls back to Russian")
            << QByteArray("<a><info><major>1</major><rtf_desc><russian>{\\rtf1 r}</russian>"
                          "</rtf_desc></info></a>")
            << "German" << 1 << ""
            << "{\\rtf1 r}";
        QTest::newRow("garbage") << QByteArray("not xml at all <<<") << "English" << 0 << ""
                                 << "";
    }
    void parse() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, language);
        QFETCH(int, major);
        QFETCH(QString, description);
        QFETCH(QString, rtf);
        const UpdateInfo info = qd::editor::parseUpdateDescription(xml, language);
        QCOMPARE(info.major, major);
        QCOMPARE(info.description, description);
        QCOMPARE(info.rtfDescription, rtf);
    }

    // The description is read in the encoding its declaration names.
    void declaredEncoding_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("description");
        const QString text = QStringLiteral("Новые возможности");
        const QByteArray body = "<a><info><major>2</major><descriptions><russian>";
        const QByteArray tail = "</russian></descriptions></info></a>";
        // These bytes are not valid UTF-8, so the text comes out right only when the declared
        // encoding is followed.
        QTest::newRow("windows-1251") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" +
                                             body + qd::codepage::fromUnicode(text, 1251) + tail
                                      << text;
        QTest::newRow("single quotes, upper case")
            << "<?xml version='1.0' encoding='WINDOWS-1251'?>" + body +
                   qd::codepage::fromUnicode(text, 1251) + tail
            << text;
        QTest::newRow("utf-8 declared")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body + text.toUtf8() + tail << text;
        QTest::newRow("no declaration") << body + text.toUtf8() + tail << text;
        QTest::newRow("utf-8 with a mark") << "\xEF\xBB\xBF" + body + text.toUtf8() + tail << text;
        QTest::newRow("koi8-r") << "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + body +
                                       QByteArray("\xEE\xCF\xD7\xD9\xC5") + tail
                                << QStringLiteral("Новые");
    }
    void declaredEncoding() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, description);
        const UpdateInfo info = qd::editor::parseUpdateDescription(xml, QStringLiteral("Russian"));
        QVERIFY(info.parsed);
        QCOMPARE(info.major, 2);
        QCOMPARE(info.description, description);
    }
    // The document is well formed and would give major 2 if the encoding were guessed. An unparsed
    // description must leave major at its default.
    void unknownEncodingIsUnreadable() {
        const UpdateInfo info = qd::editor::parseUpdateDescription(
            "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a><info><major>2</major>"
            "<minor>1</minor></info></a>",
            QStringLiteral("Russian"));
        QVERIFY(!info.parsed);
        QCOMPARE(info.major, 0);
    }

    // Rows are versions on offer, weighed against the fixed 1.2.3 in compare(). 0.9.9 is older
    // because the major number decides first; 1.2.4 is newer because the first two parts tie and 4
    // exceeds 3.
    void compare_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << 1 << 2 << 3 << false;
        QTest::newRow("revision") << 1 << 2 << 4 << true;
        QTest::newRow("smaller major, greater minor") << 0 << 9 << 9 << false;
        QTest::newRow("major") << 2 << 0 << 0 << true;
    }
    void compare() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(bool, newer);
        UpdateInfo o;
        o.major = major;
        o.minor = minor;
        o.revision = revision;
        QCOMPARE(qd::editor::isNewer(o, 1, 2, 3), newer);
    }

    void onlyWebLinksOpen() {
        QVERIFY(qd::editor::isWebAddress(QStringLiteral(" https://example.invalid/a ")));
        QVERIFY(qd::editor::isWebAddress(QStringLiteral("http://example.invalid")));
        QVERIFY(!qd::editor::isWebAddress(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!qd::editor::isWebAddress(QStringLiteral("javascript:alert(1)")));
        QVERIFY(!qd::editor::isWebAddress(QString()));
    }

    // `status` is the language string id the window must end on. With major 1 set in check(),
    // 9.0.0 is newer and 0.0.1 is not. An empty body and one of 3 << 20 = 3,145,728 bytes both end
    // on 585, though after different progress steps.
    void check_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("newer");
        QTest::newRow("newer") << description(9, 0, 0) << 592 << true;
        QTest::newRow("older") << description(0, 0, 1) << 593 << false;
        QTest::newRow("garbage") << QByteArray("\x01\x02 junk") << 586 << false;
        QTest::newRow("empty") << QByteArray() << 585 << false;
        QTest::newRow("huge") << QByteArray(3 << 20, 'x') << 585 << false;
    }
    void check() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, newer);
        Server server;
        server.body = body;
        editor::frmUpdate window;
        window.url = server.url();
        window.myMajor = 1;
        QString notice;
        window.notifyNewer = [&](const QString &text, const QString &) { notice = text; };
        // The window must be visible before the check: one that was never shown deletes itself
        // afterwards, as hiddenCheckGoesAway() expects, and this one lives on the stack.
        window.show();
        // The spy is attached before start() so that the signal is recorded. wait() needs an
        // emission after it is called, so start() has to return before `done` is sent.
        QSignalSpy done(&window, &editor::frmUpdate::done);
        window.start();
        QVERIFY(done.wait(10000));
        QCOMPARE(window.statusText(), mdlLanguage::GetLangString(status));
        QCOMPARE(window.offeredNewer(), newer);
        QCOMPARE(!notice.isEmpty(), newer);
        QCOMPARE(window.cmdDirectLink->isVisibleTo(&window), newer);
        // The progress passes loading, reading, analysis and "done" before the result.
        QStringList expected;
        // Newer and older replies pass 587, 589, 588 and 590; garbage stops after 588.
        for (int id : {587, 589, 588})
            expected << mdlLanguage::GetLangString(id);
        if (status == 592 || status == 593)
            expected << mdlLanguage::GetLangString(590);
        if (body.isEmpty())
            expected = QStringList{mdlLanguage::GetLangString(587)};
        // An oversized body is given up before analysis, leaving 587 and 589.
        if (body.size() > qd::editor::MaxDescriptionBytes)
            expected.resize(2);
        QCOMPARE(window.progressTexts(), expected);
    }

    void refusedAndSlowAndCancel() {
        // Refused: nothing listens on the port any more.
        quint16 port = 0;
        {
            // The port number is noted and the server destroyed at the end of the scope, which
            // frees the port so that the connection is refused.
            Server gone;
            port = gone.serverPort();
        }
        {
            editor::frmUpdate window;
            window.url = QStringLiteral("http://127.0.0.1:%1/qd_update.xml").arg(port);
            window.show();
            QSignalSpy done(&window, &editor::frmUpdate::done);
            window.start();
            QVERIFY(done.wait(10000));
            QCOMPARE(window.statusText(), mdlLanguage::GetLangString(585));
        }
        // Slow: cancel aborts, a second press closes.
        Server slow;
        slow.stall = true;
        editor::frmUpdate window;
        window.url = slow.url();
        window.show();
        window.start();
        // Runs the event loop so the request can go out. The check must still be pending, or
        // cancel would have nothing to abort.
        QTest::qWait(100);
        QVERIFY(!window.isFinished());
        window.cmdCancel->click();
        QCOMPARE(window.statusText(), mdlLanguage::GetLangString(582) + QStringLiteral("..."));
        QVERIFY(window.isVisible());
        window.cmdCancel->click();
        QVERIFY(!window.isVisible());
    }

    void hiddenCheckGoesAway() {
        Server server;
        server.body = description(0, 0, 0);
        // Allocated on the heap because the window deletes itself. QPointer turns null when that
        // happens, so the test can watch for it without touching freed memory.
        QPointer<editor::frmUpdate> window = new editor::frmUpdate;
        window->url = server.url();
        QSignalSpy done(window.data(), &editor::frmUpdate::done);
        window->start();
        QVERIFY(done.wait(10000));
        // Deletion may follow the signal later in the event loop, so this polls instead of
        // checking once.
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(tst_Update)
#include "tst_update.moc"
