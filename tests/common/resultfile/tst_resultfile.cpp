// The one reader of result files (the client's result store and the viewer read through it), and
// planning an append from a file's enciphered first and last bytes.
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "common/resultfile.h"
#include "platform/xml/splice.h"
#include "support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

#include <unistd.h>

using qd::ResultFileError;

namespace {

QByteArray enciphered(QByteArray plain, const QString &password = qd::resultFilePassword()) {
    CryptAPI().EncryptByte(plain, password);
    return plain;
}

QByteArray serialised(const QString &xml) {
    qd::xml::Document d;
    d.loadXml(xml);
    return d.xmlAnsi();
}

} // namespace

class TestResultFile : public QObject {
    Q_OBJECT
private slots:
    void reads_data() {
        QTest::addColumn<QByteArray>("content"); // written as it stands
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("attempts");
        QTest::newRow("result file")
            << enciphered("<?xml version=\"1.0\"?><results><result/><result/></results>")
            << int(ResultFileError::None) << 2;
        QTest::newRow("empty") << QByteArray() << int(ResultFileError::Unreadable) << 0;
        QTest::newRow("not enciphered")
            << QByteArray("<results/>") << int(ResultFileError::NotAResultFile) << 0;
        QTest::newRow("a test file's password") << enciphered("<results/>", qd::testFilePassword())
                                                << int(ResultFileError::NotAResultFile) << 0;
        QTest::newRow("another document") << enciphered("<test><questions/><options/></test>")
                                          << int(ResultFileError::NotAResultFile) << 0;
        QTest::newRow("cut short")
            << enciphered("<results><result><info>") << int(ResultFileError::NotAResultFile) << 0;
    }
    void reads() {
        QFETCH(QByteArray, content);
        QFETCH(int, error);
        QFETCH(int, attempts);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        QVERIFY(fixture::writeBytes(path, content));
        const qd::ResultFileRead read = qd::readResultFile(path);
        QCOMPARE(int(read.status.error), error);
        QCOMPARE(read.status.ok(), error == int(ResultFileError::None));
        QCOMPARE(read.document.documentElement().children(u"result").size(), attempts);
        if (!read.status.ok())
            QVERIFY(!read.status.detail.isEmpty());
    }

    void unusablePaths() {
        QTemporaryDir dir;
        QCOMPARE(qd::readResultFile(dir.filePath(QStringLiteral("none.rst"))).status.error,
                 ResultFileError::Missing);
        QCOMPARE(qd::readResultFile(dir.path()).status.error, ResultFileError::Unreadable);
    }

    // Far above a test file's limit is still read; beyond the result files' own limit it is
    // refused before anything is read (a sparse file: no disk space needed).
    void sizeLimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.rst"));
        QVERIFY(fixture::writeBytes(path, {}));
        QVERIFY(::truncate(QFile::encodeName(path).constData(), qd::kMaxResultFileSize + 1) == 0);
        QCOMPARE(qd::readResultFile(path).status.error, ResultFileError::TooLarge);
    }

    // The plan enciphers only the new end, and the file it makes deciphers to the serialiser's
    // text of the grown document, whatever the pieces looked at.
    void planGrowsTheFile_data() {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("tailSize");
        QTest::newRow("no attempt yet") << 0 << 65536;
        QTest::newRow("small file") << 3 << 65536;
        QTest::newRow("many, short tail") << 2000 << 64;
    }
    void planGrowsTheFile() {
        QFETCH(int, attempts);
        QFETCH(int, tailSize);
        QString body;
        for (int i = 0; i < attempts; ++i)
            body += QStringLiteral("<result><info><username>u%1</username></info></result>").arg(i);
        const QByteArray before =
            serialised("<?xml version=\"1.0\"?><results>" + body + "</results>");
        const QByteArray after = serialised("<?xml version=\"1.0\"?><results>" + body +
                                            "<result><info><username>new</username></info>"
                                            "</result></results>");
        qd::xml::Document one;
        one.loadXml(QStringLiteral("<result><info><username>new</username></info></result>"));
        const QByteArray file = enciphered(before);
        const qsizetype from = std::max<qsizetype>(0, file.size() - tailSize);
        const qd::ResultAppendPlan plan = qd::planResultAppend(
            QByteArrayView(file).first(std::min(file.size(), qd::kResultHeadSize)),
            QByteArrayView(file).sliced(from), from, file.size(),
            qd::xml::childLines(one.documentElement()), qd::resultFilePassword());
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        QCOMPARE(file.first(plan.offset) + plan.enciphered, enciphered(after));
    }

    void planRefusesWhatIsNotAResultFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("another password") << enciphered("<results/>", qd::testFilePassword());
        QTest::newRow("another root") << enciphered("<test></test>");
        QTest::newRow("no end") << enciphered("<results><result>");
        QTest::newRow("not enciphered") << QByteArray("<results></results>");
    }
    void planRefusesWhatIsNotAResultFile() {
        QFETCH(QByteArray, file);
        const qd::ResultAppendPlan plan = qd::planResultAppend(
            file, file, 0, file.size(), "\t<result/>\r\n", qd::resultFilePassword());
        QVERIFY(!plan.ok());
        QVERIFY(!plan.error.isEmpty());
    }

    // While an append is under way (or after its writer died) the reader sees the file as it was
    // before it, from the journal beside it; a journal cut short counts as none.
    void readsThroughAJournal() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        const QByteArray before =
            enciphered(serialised("<results><result><info><username>a</username></info></result>"
                                  "</results>"));
        const qsizetype at = before.size() - 12;
        QVERIFY(fixture::writeBytes(path, before.first(at) + QByteArray("half written")));
        QCOMPARE(qd::readResultFile(path).status.error, ResultFileError::NotAResultFile);
        const QByteArray journal = qd::resultJournalBytes({before.size(), at, before.sliced(at)});
        QVERIFY(fixture::writeBytes(qd::resultJournalPath(path), journal.chopped(1)));
        QCOMPARE(qd::readResultFile(path).status.error, ResultFileError::NotAResultFile);
        // Read in pieces while there is no journal, one appears: what was read is not the file.
        qd::ResultFilePieces pieces;
        QVERIFY(pieces.open(path).ok());
        QVERIFY(!pieces.whole());
        QByteArray piece(qsizetype(pieces.size()), '\0');
        QCOMPARE(pieces.read(piece.data(), piece.size()), piece.size());
        QVERIFY(fixture::writeBytes(qd::resultJournalPath(path), journal));
        QVERIFY(!pieces.complete());
        // With the journal there, the file is to be read whole.
        QVERIFY(pieces.open(path).ok());
        QVERIFY(pieces.whole());
        const qd::ResultFileRead read = qd::readResultFile(path);
        QVERIFY2(read.status.ok(), qPrintable(read.status.detail));
        QCOMPARE(read.document.documentElement().children(u"result").size(), 1);
        QVERIFY(!qd::parseResultJournal(QByteArray()));
    }

    // A writer elsewhere can remove its journal between our reading the file and the journal:
    // the half-written end we saw is read again and the file is judged by what it becomes.
    void readsAgainWhileTheEndChanges_data() {
        QTest::addColumn<bool>("asText");
        QTest::newRow("document") << false;
        QTest::newRow("text") << true;
    }
    void readsAgainWhileTheEndChanges() {
        QFETCH(bool, asText);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("result.rst"));
        const QByteArray plain =
            serialised("<results><result><info><username>a</username></info></result>"
                       "<result><info><username>b</username></info></result></results>");
        const QByteArray after = enciphered(plain);
        QVERIFY(fixture::writeBytes(path, after.first(after.size() - 20)));
        std::thread writer([&] {
            QThread::msleep(20);
            QFile f(path);
            if (f.open(QIODevice::ReadWrite)) {
                f.seek(after.size() - 20);
                f.write(after.last(20));
            }
        });
        if (asText) {
            QByteArray text;
            const qd::ResultFileStatus status = qd::readResultText(text, path);
            writer.join();
            QVERIFY2(status.ok(), qPrintable(status.detail));
            QCOMPARE(text, plain);
        } else {
            const qd::ResultFileRead read = qd::readResultFile(path);
            writer.join();
            QVERIFY2(read.status.ok(), qPrintable(read.status.detail));
            QCOMPARE(read.document.documentElement().children(u"result").size(), 2);
        }
    }

    // Deciphering in pieces from any offset gives the bytes deciphering the whole gives.
    void streamFromAnyOffset() {
        QByteArray plain(5000, '\0');
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = char(i * 7);
        const QByteArray whole = enciphered(plain);
        for (qsizetype at : {qsizetype(0), qsizetype(1), qsizetype(255), qsizetype(4999)}) {
            CryptAPI::Stream s = CryptAPI::StreamFor(qd::resultFilePassword());
            s.skip(at);
            QByteArray piece = whole.sliced(at);
            CryptAPI::Stream copy = s;
            s.apply(piece.data(), piece.size());
            QCOMPARE(piece, plain.sliced(at));
            QCOMPARE(copy.offset(), at);
        }
    }
};

QTEST_GUILESS_MAIN(TestResultFile)
#include "tst_resultfile.moc"
