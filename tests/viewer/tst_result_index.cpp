// A loaded result file as the viewer keeps it: each field reads as the document tree reads it,
// an attempt handed to a review is the one in the file, files the quick reader does not vouch
// for still load, and the table finds every row a test can tie.
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/codepage/codepage.h"
#include "support/result_xml.h"
#include "viewer/result_index.h"
#include "viewer/results_model.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qd::viewer;

// Several slots give the same bytes to ResultIndex and to qd::xml::Document and take the parser's
// answer as the expected one. Others cover reading from disk, with cipher and journal, and the
// digest lookup of ResultsModel. A slot ending in _data supplies the rows for the slot named
// before the suffix, which Qt Test runs once per row.
class TestResultIndex : public QObject {
    Q_OBJECT
private slots:
    void fieldsReadAsTheTreeReadsThem_data();
    void fieldsReadAsTheTreeReadsThem();
    void attemptForTheReviewIsTheOneInTheFile();
    void formsTheQuickReaderLeavesToTheParser_data();
    void formsTheQuickReaderLeavesToTheParser();
    void refusesWhatIsNoResultFile_data();
    void refusesWhatIsNoResultFile();
    void readsAFileFromDisk();
    void largeFileDecipheredWhileRead();
    void rowsSharingDigestsCoverEveryTie();
};

// The rows hold no expected values: what the tree reads from the same text decides, also for
// doubtful input such as an unknown entity.
void TestResultIndex::fieldsReadAsTheTreeReadsThem_data() {
    QTest::addColumn<QString>("info"); // the content of the first attempt's `info`
    QTest::newRow("plain") << "<username>Петров</username><point>3</point>";
    // The last two references are the same letter in decimal and hexadecimal: 0x416 is 1046.
    QTest::newRow("entities")
        << "<username>a &lt;b&gt; &amp; &quot;c&apos; &#1046;&#x416;</username>";
    QTest::newRow("unknown entity") << "<username>a &nbsp; b</username>";
    QTest::newRow("line ends") << "<username>a\r\nb\rc\nd</username>";
    QTest::newRow("blanks around") << "<username>  a b  </username>";
    QTest::newRow("only blanks") << "<username> \r\n\t </username>";
    QTest::newRow("empty element") << "<username/><usergroup></usergroup>";
    // Inside the section "&amp;" is five literal characters, not a reference, and the comment
    // splits the text around it.
    QTest::newRow("section and comment")
        << "<username>a<![CDATA[<b>&amp;]]>c<!-- x -->d</username>";
    QTest::newRow("element inside") << "<username>a<b>x</b>y</username>";
    // The ">" in the quoted value must not be taken for the end of the tag.
    QTest::newRow("attributes") << "<username kind=\"x > y\">v</username>";
    QTest::newRow("first of two kept") << "<username>one</username><username>two</username>";
    // The digests come before the user name here, so a reader that expects the fields in the order
    // of the enum would miss some.
    QTest::newRow("out of order")
        << "<soft_hash_c>C</soft_hash_c><testhash>H</testhash><username>u</username>";
    // The point lies inside another element, one level too deep to be a field of the attempt.
    QTest::newRow("unknown fields between")
        << "<other>o</other><username>u</username><more><point>9</point></more>";
}

void TestResultIndex::fieldsReadAsTheTreeReadsThem() {
    QFETCH(QString, info);
    // The second info must not leak into the fields: a row without a point has to read as having
    // none, not as "second info". Of the three quest elements the one inside x does not count,
    // which leaves the two checked below.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\r\n<results><result><info>%1"
                                       "</info><info><point>second info</point></info><quest/>"
                                       "<x><quest/></x><quest>q</quest></result></results>")
                            .arg(info);
    const QByteArray text = qd::codepage::fromUnicode(xml);
    const auto file = ResultIndex::make(text);
    QVERIFY(file);
    qd::xml::Document doc;
    QVERIFY(doc.loadAnsi(text));
    const qd::xml::Node result = doc.documentElement().child(u"result");
    const qd::xml::Node tree = result.child(u"info");
    QCOMPARE(file->attemptCount(), 1);
    QCOMPARE(file->questCount(0), 2);
    // Field(f) is paired with names[f], so this list must keep the order of the enum Field; a
    // field added there needs its name at the same place here.
    static const char16_t *const names[kFieldCount] = {
        u"username",       u"usergroup", u"testname", u"starttime",   u"endtime",
        u"point",          u"all_point", u"verdikt",  u"good_q",      u"q_without_a",
        u"count_tip_used", u"point_tip", u"testhash", u"soft_hash_q", u"soft_hash_c"};
    for (int f = 0; f < kFieldCount; ++f) {
        const qd::xml::Node n = tree.child(names[f]);
        const std::optional<QString> read = file->field(0, Field(f));
        // Presence is compared before the text, because an absent element gives no value while an
        // empty one gives an empty string.
        QVERIFY2(read.has_value() == !n.isNull(), qPrintable(QString::fromUtf16(names[f])));
        if (read)
            QCOMPARE(*read, n.text());
    }
}

void TestResultIndex::attemptForTheReviewIsTheOneInTheFile() {
    fixture::Attempt a, b;
    a.user = QStringLiteral("first & <one>");
    b.user = QStringLiteral("второй");
    // The attempts differ in length, so a range taken from the wrong place in the file would show.
    b.quests = 3;
    const QByteArray text = qd::codepage::fromUnicode(fixture::resultsXml({a, b}));
    const auto file = ResultIndex::make(text);
    QVERIFY(file);
    qd::xml::Document doc;
    QVERIFY(doc.loadAnsi(text));
    const qd::xml::NodeList attempts = doc.documentElement().children(u"result");
    QCOMPARE(file->attemptCount(), 2);
    // Comparing the written XML covers the whole attempt, with its questions, and not just the
    // indexed fields.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(file->attempt(i).xml(), attempts[i].xml());
    // A check against the value put in, since the loop would pass if both sides misread the name
    // alike.
    QCOMPARE(file->attempt(1).child(u"info").child(u"username").text(), b.user);
}

// Forms the parser accepts but the quick reader does not vouch for: the file loads from the
// parser's own writing of it, with the same values.
void TestResultIndex::formsTheQuickReaderLeavesToTheParser_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("document type")
        << QByteArray("<!DOCTYPE results><results><result><info><username>u</username>"
                      "</info><quest/></result></results>");
    // XML forbids a bare "<" in an attribute value, but the parser accepts it, so the file has to
    // load.
    QTest::newRow("< in an attribute")
        << QByteArray("<results><result a=\"1 < 2\"><info><username>u</username></info>"
                      "<quest/></result></results>");
    // XML wants the declaration at the very start of the text; here a line end comes before it.
    QTest::newRow("declaration after a line")
        << QByteArray("\r\n<?xml version=\"1.0\"?><results><result><info><username>u"
                      "</username></info><quest/></result></results>");
}

void TestResultIndex::formsTheQuickReaderLeavesToTheParser() {
    QFETCH(QByteArray, text);
    qd::xml::Document doc;
    // Proves first that the parser takes this form; otherwise a refusal by the index would be
    // right.
    QVERIFY(doc.loadAnsi(text));
    const auto file = ResultIndex::make(text);
    QVERIFY(file);
    QCOMPARE(file->attemptCount(), 1);
    QCOMPARE(file->field(0, Field::UserName), std::optional<QString>(QStringLiteral("u")));
    QCOMPARE(file->questCount(0), 1);
}

void TestResultIndex::refusesWhatIsNoResultFile_data() {
    QTest::addColumn<QByteArray>("text");
    // This one is well-formed XML, so the name of the root has to be checked as well.
    QTest::newRow("another root") << QByteArray("<test><result/></test>");
    QTest::newRow("cut short") << QByteArray("<results><result><info>");
    QTest::newRow("two roots") << QByteArray("<results/><results/>");
    QTest::newRow("not XML") << QByteArray("\x9c\x11\xfa\x03\xee");
}

void TestResultIndex::refusesWhatIsNoResultFile() {
    QFETCH(QByteArray, text);
    QString why;
    // A refusal gives a null pointer and a reason. `why` is new for each row, so a text left by an
    // earlier row cannot hide a missing one.
    QVERIFY(!ResultIndex::make(text, &why));
    QVERIFY(!why.isEmpty());
}

void TestResultIndex::readsAFileFromDisk() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rst"));
    fixture::Attempt a;
    a.testHash = QStringLiteral("H");
    QVERIFY(fixture::writeResultFile(path, {a, a}));
    std::shared_ptr<const ResultIndex> file;
    QVERIFY(readResultIndex(path, file).ok());
    QVERIFY(file);
    QCOMPARE(file->attemptCount(), 2);
    QCOMPARE(file->field(1, Field::TestHash), std::optional<QString>(QStringLiteral("H")));
    // The attempts carry no soft digest, which must read as no value rather than as an empty
    // string.
    QCOMPARE(file->field(1, Field::SoftHashQ), std::optional<QString>());

    QFile garbage(dir.filePath(QStringLiteral("g.rst")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(3000, 'x'));
    garbage.close();
    QCOMPARE(readResultIndex(garbage.fileName(), file).error, qd::ResultFileError::NotAResultFile);
    // `file` still held the index of the first read, so this shows that a failed read clears it.
    QVERIFY(!file);
    QCOMPARE(readResultIndex(dir.filePath(QStringLiteral("none.rst")), file).error,
             qd::ResultFileError::Missing);

    // An append under way: the file reads as it was before it.
    QByteArray before = qd::codepage::fromUnicode(fixture::resultsXml({a, a}));
    // The offset is found while the text is plain: EncryptByte then enciphers `before` in place,
    // and the tag could no longer be searched for.
    const qsizetype at = before.indexOf("</results>");
    CryptAPI().EncryptByte(before, qd::resultFilePassword());
    QFile half(path);
    QVERIFY(half.open(QIODevice::WriteOnly));
    // The old bytes up to the closing tag are followed by part of a new attempt, so the file is
    // neither the old nor a complete new one.
    half.write(before.first(at) + QByteArray("<result><info>half"));
    half.close();
    // Without a journal nothing tells how the file was, so it is refused.
    QCOMPARE(readResultIndex(path, file).error, qd::ResultFileError::NotAResultFile);
    QFile journal(qd::resultJournalPath(path));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    // The journal keeps the old size, the offset of the change and the old bytes from there on.
    // The first `at` bytes of the file plus these give `before` again.
    journal.write(qd::resultJournalBytes({before.size(), at, before.sliced(at)}));
    journal.close();
    QVERIFY(readResultIndex(path, file).ok());
    // The two attempts from before; the half-written third is not counted.
    QCOMPARE(file->attemptCount(), 2);
}

// A file read, deciphered and indexed in pieces at once reads as its plain text does, values
// across the pieces included; a large file of noise is refused.
void TestResultIndex::largeFileDecipheredWhileRead() {
    QList<fixture::Attempt> attempts;
    for (int i = 0; i < 6000; ++i) {
        fixture::Attempt a;
        a.user = QStringLiteral("Ученик %1 & co").arg(i);
        // The number grows from one to four digits, so attempts differ in length and their fields
        // fall at shifting offsets. The "&" is written as an entity, which a piece boundary may
        // cut too.
        a.testHash = QString::number(i % 7);
        attempts << a;
    }
    const QByteArray plain = qd::codepage::fromUnicode(fixture::resultsXml(attempts));
    // Guards the test itself: 6000 attempts need about 350 bytes each to pass 2 MiB, and with
    // shorter ones the file would no longer count as large.
    QVERIFY(plain.size() > 2 * 1024 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.rst"));
    QVERIFY(fixture::writeResultFile(path, attempts));
    std::shared_ptr<const ResultIndex> read;
    QVERIFY(readResultIndex(path, read).ok());
    // The expected index comes from the plain text in memory, without file or cipher, so a
    // difference points to the reading in pieces.
    const auto expected = ResultIndex::make(plain);
    QVERIFY(read && expected);
    QCOMPARE(read->attemptCount(), 6000);
    for (int i = 0; i < read->attemptCount(); ++i) {
        for (int f = 0; f < kFieldCount; ++f)
            QCOMPARE(read->field(i, Field(f)), expected->field(i, Field(f)));
        QCOMPARE(read->questCount(i), expected->questCount(i));
    }
    // Anchors the last attempt to a known name, as the loop compares two indexes with each other
    // and would miss an error common to both.
    QCOMPARE(read->field(5999, Field::UserName),
             std::optional<QString>(QStringLiteral("Ученик 5999 & co")));

    QFile noise(dir.filePath(QStringLiteral("noise.rst")));
    QVERIFY(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(3 * 1024 * 1024, 'x'));
    noise.close();
    const qd::ResultFileStatus refused = readResultIndex(noise.fileName(), read);
    QCOMPARE(refused.error, qd::ResultFileError::NotAResultFile);
    QVERIFY(!refused.detail.isEmpty());
    // `read` held the 6000 attempts until now; a refused file must not leave them behind.
    QVERIFY(!read);
}

// Whatever rows matchAttempt ties to a test, across several files and digests written in
// different forms, are among the rows the table offers for it.
void TestResultIndex::rowsSharingDigestsCoverEveryTie() {
    const auto attempt = [](const QString &hash, const QString &q, const QString &c) {
        fixture::Attempt a;
        a.testHash = hash;
        a.softQ = q;
        a.softC = c;
        return a;
    };
    // Row 3 gets no soft digests at all, while row 2 has empty ones; the lookup has to cope with
    // both.
    const QString n; // no element
    ResultsModel model;
    model.appendFile(ResultIndex::make(qd::codepage::fromUnicode(
        fixture::resultsXml({attempt("H1", "Q1", "C1"), attempt("H2", "Q1", "C2"),
                             attempt("", "", ""), attempt("H3", n, n)}))));
    // The same digests again in a second file, one written with a character reference.
    model.appendFile(ResultIndex::make(qd::codepage::fromUnicode(
        fixture::resultsXml({attempt("H1", "Q2", "C1"), attempt("H3", "Q1", "C1")})
            .replace(QStringLiteral("<testhash>H1"), QStringLiteral("<testhash>&#72;1")))));
    // Rows run on across files in the order of appending: four from the first file are rows 0 to
    // 3, two from the second are 4 and 5.
    QCOMPARE(model.rowCount(), 6);
    // "&#72;" is "H", so row 4 has the digest of row 0 although the bytes in the files differ. A
    // lookup by raw bytes would miss the tie.
    QCOMPARE(model.digests(4).testHash, QStringLiteral("H1"));
    QCOMPARE(model.digests(3).softHashQ, std::optional<QString>());

    // The tests range from all three digests given to none. The last one shares just "Q2" with row
    // 4, and the fourth just "H3" with rows 3 and 5.
    const QList<viewer::TestHashes> tests = {{"H1", "Q1", "C1", {}}, {"H2", "", "", {}},
                                             {"", "Q1", "C1", {}},   {"H3", "Q9", "", {}},
                                             {"", "", "", {}},       {"H9", "Q2", "C9", {}}};
    for (const viewer::TestHashes &t : tests) {
        const std::vector<int> offered = model.rowsSharingDigests(t);
        for (int row = 0; row < model.rowCount(); ++row) {
            // matchAttempt is the judge here, tried on every row rather than on the offered ones,
            // since a row left out is what the test looks for.
            const bool ties = matchAttempt(model.digests(row), t) != MatchKind::None;
            const bool listed = std::find(offered.begin(), offered.end(), row) != offered.end();
            // The check goes one way: a tied row must be offered, but an offered row that does not
            // tie is allowed.
            QVERIFY2(!ties || listed,
                     qPrintable(QStringLiteral("%1 row %2").arg(t.TestHash).arg(row)));
        }
    }
}

// The class with Q_OBJECT stands in a .cpp file, so the output of moc is included after it;
// without that the meta-object code would be missing at link time.
QTEST_MAIN(TestResultIndex)
#include "tst_result_index.moc"
