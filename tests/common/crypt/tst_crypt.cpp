#include "common/CryptAPI.h"
#include "common/mdlHashMD5.h"
#include "common/passwords.h"
#include "platform/codepage/codepage.h"
#include "platform/files/files.h"
#include "platform/xml/xml.h"
#include "support/files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {
QString pangram() {
    return QStringLiteral(
               "Съешь же ещё этих мягких французских булок, да выпей чаю. №1 «кавычки» — "
               "тире\r\n")
        .repeated(200);
}
} // namespace

class TestCrypt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qd::codepage::setCurrent(1251); }

    void builtInPasswords() {
        QCOMPARE(qd::testFilePassword(), QStringLiteral("goto end"));
        QCOMPARE(qd::resultFilePassword(), QStringLiteral("q =-4;"));
    }

    void cipherVectors_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("test-file password") << "goto end" << QByteArray("Hello, world")
                                            << QByteArray::fromHex("53206d30f7c99536969d9e77");
        QTest::newRow("result-file password") << "q =-4;" << QByteArray("Hello, world")
                                              << QByteArray::fromHex("e2be011d8ce92de42a5454d7");
        QTest::newRow("empty password")
            << "" << QByteArray("Hello, world") << QByteArray::fromHex("4af0164e638a34968ebdd301");
        QTest::newRow("empty text") << "goto end" << QByteArray() << QByteArray();
    }
    void cipherVectors() {
        QFETCH(QString, password);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        CryptAPI c;
        QByteArray bytes = plain;
        c.EncryptByte(bytes, password);
        QCOMPARE(bytes, cipher);
        c.DecryptByte(bytes, password);
        QCOMPARE(bytes, plain);
        const QString text = qd::codepage::toUnicode(plain);
        QCOMPARE(qd::codepage::fromUnicode(c.EncryptString(text, password)), cipher);
    }

    // A long Cyrillic text: one byte per character, pinned against an independent implementation.
    void longCyrillicText() {
        const QString text = pangram();
        CryptAPI c;
        const QString enc = c.EncryptString(text, "goto end");
        QCOMPARE(enc.size(), text.size());
        const QByteArray bytes = qd::codepage::fromUnicode(enc);
        QCOMPARE(bytes.size(), 15800);
        QCOMPARE(bytes.left(16).toHex(), QByteArray("cabfe4a464c553a4d90a0bab0c6954e9"));
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(),
                 QByteArray("52f28724b2fe486cbfd61c9296029f8d"));
        QCOMPARE(c.DecryptString(enc, "goto end"), text);
        QVERIFY(CryptAPI().DecryptString(enc, "q =-4;") != text);
    }

    // A key given once is kept for later calls without one; an object starts with the empty key.
    void storedKey() {
        CryptAPI c;
        QCOMPARE(c.EncryptString("Hello, world"), CryptAPI().EncryptString("Hello, world", ""));
        const QString first = c.EncryptString("Hello, world", "goto end");
        QCOMPARE(c.EncryptString("Hello, world"), first);
        c.setKey("q =-4;");
        QCOMPARE(c.EncryptString("Hello, world"),
                 CryptAPI().EncryptString("Hello, world", "q =-4;"));
    }

    void fileRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("t.tst");
        QString error;
        QVERIFY(CryptAPI().EncryptFile(pangram(), path, "goto end", &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(QFile(path).size(), qint64(pangram().size()));
        QCOMPARE(CryptAPI().DecryptFile(path, "goto end").value_or(QString()), pangram());
        // A shorter text over a longer file leaves nothing of the old bytes.
        QVERIFY(CryptAPI().EncryptFile("<a/>", path, "goto end"));
        QCOMPARE(fixture::readBytes(path), QByteArray::fromHex("27242e62"));
        QCOMPARE(CryptAPI().DecryptFile(path, "goto end").value_or(QString()), QString("<a/>"));
    }

    void unreadableFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.tst";
        QTest::newRow("empty") << "empty.tst";
        QTest::newRow("folder") << "folder.tst";
        QTest::newRow("no name") << "";
        QTest::newRow("past the size limit") << "huge.tst";
    }
    void unreadableFiles() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(fixture::writeBytes(dir.filePath("empty.tst"), {}));
        QDir(dir.path()).mkdir("folder.tst");
        {
            QFile huge(dir.filePath("huge.tst")); // sparse: no disk, but refused by its size
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qd::files::kMaxDocumentSize + 1));
        }
        QString error;
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);
        QVERIFY(!CryptAPI().DecryptFile(path, "goto end", &error).has_value());
        QVERIFY(!error.isEmpty());
        QVERIFY(!CryptAPI().DecryptFileBytes(path, "goto end").has_value());
    }

    // A write that fails is reported and the old file stays as it was.
    void failedWriteKeepsOldFile() {
        QTemporaryDir dir;
        // The parent is a regular file: nothing can be created there, even as root.
        QVERIFY(fixture::writeBytes(dir.filePath("plain"), "x"));
        QString error;
        QVERIFY(!CryptAPI().EncryptFile("<a/>", dir.filePath("plain/t.tst"), "goto end", &error));
        QVERIFY(!error.isEmpty());

        // A full disk, made real for any user by a file-size limit.
        const QString path = dir.filePath("t.tst");
        QVERIFY(CryptAPI().EncryptFile("<old/>", path, "goto end"));
        const QByteArray old = fixture::readBytes(path);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool written = CryptAPI().EncryptFile(pangram(), path, "goto end", &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!written);
        // The system's reason, though the system took part of the data before it said no.
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QCOMPARE(fixture::readBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary file left
    }

    void digests_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << ""
                               << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("a") << "a"
                           << "0CC175B9C0F1B6A831C399E269772661";
        QTest::newRow("abc") << "abc"
                             << "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("message digest") << "message digest"
                                        << "F96B697D7CB7938D525A2F31AAF161D0";
        QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"
                                  << "C3FCD3D76192E4007DFB496CCA67E13B";
        QTest::newRow("alphanumeric")
            << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
            << "D174AB98D277D9F5A5611C2C9F419D9F";
        QTest::newRow("digits") << QString("1234567890").repeated(8)
                                << "57EDF4A22BE3C955AC49DA2E2107B67A";
        QTest::newRow("cyrillic as ANSI bytes")
            << QStringLiteral("Привет") << "43A3F987A7AF93811B7682E43ED0752A";
        QTest::newRow("outside the code page hashes as ?")
            << QStringLiteral("a\u4E2Db") << "0166D849F21A9D699D896EA2A79A375F";
    }
    void digests() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(mdlHashMD5::HashMD5(text), digest);
    }

    // The streamed digest of a tree equals the digest of its written text.
    void nodeDigest() {
        qd::xml::Document d;
        QVERIFY(
            d.loadXml(QStringLiteral("<?xml version=\"1.0\"?><test><q>Жё\u4E2D</q><c/></test>")));
        QCOMPARE(mdlHashMD5::HashMD5(d), mdlHashMD5::HashMD5(d.xml()));
        const qd::xml::Node q = d.selectSingleNode(u"test/q");
        QCOMPARE(mdlHashMD5::HashMD5(q), mdlHashMD5::HashMD5(q.xml()));
        QCOMPARE(mdlHashMD5::HashMD5(qd::xml::Node()), mdlHashMD5::HashMD5(QString()));
    }

    // The digests of a document and of one of its parts from one walk equal those of each alone,
    // wherever the part stands.
    void digestWithPart_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("path");
        const QString test = QStringLiteral(
            "<?xml version=\"1.0\"?><test><questions><quest><question>{\\rtf1 Жё}\r\n"
            "\t</question><answer a=\"1\"><text>x</text></answer></quest></questions>"
            "<options><version>2</version></options></test>");
        QTest::newRow("questions of a test") << test << "test/questions";
        QTest::newRow("an element deep down") << test << "test/questions/quest/answer";
        QTest::newRow("a text element") << test << "test/questions/quest/question";
        QTest::newRow("the root") << test << "test";
        QTest::newRow("an empty element") << "<a><b/><c>t</c></a>"
                                          << "a/b";
        // Inside text the part is written inline, unlike its own xml().
        QTest::newRow("an element inside text") << "<a><p>x<b><c>y</c></b></p></a>"
                                                << "a/p/b";
    }
    void digestWithPart() {
        QFETCH(QString, xml);
        QFETCH(QString, path);
        qd::xml::Document d;
        QVERIFY(d.loadXml(xml));
        const qd::xml::Node part = d.selectSingleNode(path);
        QVERIFY(!part.isNull());
        const auto [all, inner] = mdlHashMD5::HashMD5WithPart(d, part);
        QCOMPARE(all, mdlHashMD5::HashMD5(d.xml()));
        QCOMPARE(inner, mdlHashMD5::HashMD5(part.xml()));
        // A node of another document: each digest still its own.
        qd::xml::Document other;
        QVERIFY(other.loadXml(xml));
        const auto [all2, inner2] = mdlHashMD5::HashMD5WithPart(d, other.selectSingleNode(path));
        QCOMPARE(all2, all);
        QCOMPARE(inner2, inner);
    }

    // Both forms of a document's digest; the expected values are MD5 sums of the bytes each
    // form writes, typed out by hand (CR LF ends every line, TAB indents).
    void twoDigestForms_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("other");
        // <?xml version="1.0"?>CRLF<a>CRLF TAB<q>{\rtf1 x}CRLF</q>CRLF</a>CRLF, and without
        // the CR LF after the brace.
        QTest::newRow("RTF text ending in CR LF")
            << "<?xml version=\"1.0\"?><a><q>{\\rtf1 x}\r\n</q></a>"
            << "16CDC61BE0FD5558D2250BE21D55626F"
            << "F1FB6DD4AF9DCE9D7BAAE509FFDCD1D7";
        QTest::newRow("RTF text ending in LF")
            << "<?xml version=\"1.0\"?><a><q>{\\rtf1 x}\n</q></a>"
            << "16CDC61BE0FD5558D2250BE21D55626F"
            << "F1FB6DD4AF9DCE9D7BAAE509FFDCD1D7";
        QTest::newRow("no line break at the end") << "<a><q>{\\rtf1 x}</q></a>"
                                                  << "1B501E960EE082D44A484EE54B5686CC"
                                                  << "1B501E960EE082D44A484EE54B5686CC";
        // A text of a line break only is not written in either form: <q/>.
        QTest::newRow("text that is only a line break") << "<a><q>\r\n</q><r>y</r></a>"
                                                        << "9781FB634AB4890B111F605D25BDA7FA"
                                                        << "9781FB634AB4890B111F605D25BDA7FA";
        // Inner line breaks stay; only the one that ends each text goes.
        QTest::newRow("nested elements")
            << "<a><b><c>t1\r\n</c><d>t2</d></b><e>mid\r\nend\r\n</e></a>"
            << "82782DCE3A42042D4616F54E2298C4C0"
            << "826A9BC3C282F46CE5F2CA5931AAED6E";
        QTest::newRow("only the last of two line breaks goes")
            << "<a>x\r\n\r\n</a>"
            << "0FAC83B927A8FDC3EAB213FCB3D6DC8E"
            << "B27062EC78B061F41CCB170B075D5074";
    }
    void twoDigestForms() {
        QFETCH(QString, xml);
        QFETCH(QString, ours);
        QFETCH(QString, other);
        qd::xml::Document d;
        QVERIFY(d.loadXml(xml));
        const mdlHashMD5::DocumentDigest digest(d);
        QCOMPARE(digest.ours(), ours);
        QCOMPARE(mdlHashMD5::HashMD5(d), ours); // what we write and store is unchanged
        QCOMPARE(digest.withoutTextLineEnds(), other);
        QVERIFY(digest.matches(ours));
        QVERIFY(digest.matches(other));
        QVERIFY(!digest.matches(QString()));
        QVERIFY(!digest.matches(QStringLiteral("0123456789ABCDEF0123456789ABCDEF")));
        QVERIFY(!mdlHashMD5::DocumentDigest(qd::xml::Node()).matches(ours));
    }
};

QTEST_GUILESS_MAIN(TestCrypt)
#include "tst_crypt.moc"
