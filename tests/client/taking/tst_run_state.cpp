// Opening a test for taking, reading it, and the result document of a run.
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "client/taking/run_texts.h"
#include "common/CryptAPI.h"
#include "common/date_text.h"
#include "common/passwords.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace client::mdlCommonFunction;
using fixture::Question;

namespace {
// toHex gives lower-case digits, and the comparison with the result document is an exact string
// match, so the digest is raised to upper case here.
QString md5Text(const QByteArray &bytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Starts a fresh run on the test opened just before. The "&" in the test name makes the result
// document depend on correct XML escaping, and count has to agree with the number of entries then
// put in g_QuestOrder.
void resetRun(int count) {
    resetRunState({.testName = QStringLiteral("Demo & co"),
                   .userName = QStringLiteral("Ivanov"),
                   .userGroup = QStringLiteral("G-1"),
                   .countQuest = count});
}

// One question for each type 0, 1, 2, 3, 4 and 7. Question numbers start at 1, so question 4 is
// the one of type 3 and question 5 the one of type 4. The tests below address them by these
// positions; adding a row in the middle shifts them all.
std::vector<Question> sixTypes() {
    return {
        {0, "Q1", {"a", "b"}, "1", {}, {}, {}, {}},
        {1, "Q2", {"a", "b"}, "2,5", {}, {}, {}, {}},
        {2, "Q3", {"x", "y", "z"}, "1", {}, {}, {}, {}},
        {3, "Q4", {"l1", "l2"}, "3", {"r1", "r2"}, {}, {}, {}},
        {4, "Q5", {"first", "second", "third"}, "1", {}, {}, {}, {}},
        {7, "Q6", {"a", "b"}, "1", {}, {}, {}, {}},
    };
}

// Names of the info children in document order, so a test can check both how many there are and
// which one comes last.
QStringList infoNames() {
    QStringList names;
    for (const auto &n : g_oResult.selectSingleNode(u"results/result/info").children())
        names << n.nodeName();
    return names;
}
} // namespace

// The tests work on module-level state: the opened test, the result document, g_QuestOrder and
// g_AnswOrder. A test therefore opens its own document first, then resets the run and sets the
// question order where it needs them, and only then calls CreateResult or GetAllPoint.
class TestRunState : public QObject {
    Q_OBJECT
private slots:
    // Fixes the decimal point for number texts, whatever the machine's own locale is. The one test
    // that needs other locales puts this one back itself.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // The random sources are locals of the test functions, so the global pointer to them has to be
    // dropped before the next test. Qt Test runs this after a failed test too.
    void cleanup() { qd::setRng(nullptr); }

    // Compares the whole result document with a stored one. Values that differ by machine or
    // moment stand in the stored file as @NAME@ marks and are filled in before the comparison.
    void resultLayoutOfEveryQuestionType() {
        // Draws that give each shuffle a known outcome (see the golden file's rows).
        qd::ScriptedRandomSource rng(
            {0.6, 0.0, 0.6, 0.0, 0.4, 0.0, 0.7, 0.6, 0.0, 0.7, 0.0, 0.4, 0.0, 0.7, 0.4, 0.6, 0.0});
        qd::setRng(&rng);
        QVERIFY(OpenTestText(
            fixture::testXml(sixTypes(), {"randomansw", "0", "soft_hash_c", "STOREDC"})));
        resetRun(6);
        // CreateResult follows this order, so with the natural order the n-th quest of the result
        // belongs to question n of the test.
        g_QuestOrder = {1, 2, 3, 4, 5, 6};
        CreateResult();
        // All 17 scripted numbers must be used, no more and no fewer. One draw added or dropped in
        // any shuffle shifts every later draw to another purpose, and the stored layout no longer
        // matches.
        QCOMPARE(rng.calls(), 17);

        QFile golden(QStringLiteral(QD_TEST_DATA "/taking/result_layout.xml"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const auto info = g_oResult.selectSingleNode(u"results/result/info");
        QString expected = QString::fromLatin1(golden.readAll());
        expected.replace("@STARTTIME@", info.child(u"starttime").text());
        expected.replace("@COMPNAME@", GetCompName());
        expected.replace("@NTUSER@", GetNTUserName());
        // The digest covers the bytes of the whole test from xmlAnsi, while the next one covers
        // the questions element alone. A change of encoding alters both.
        expected.replace("@TESTHASH@", md5Text(g_oTest.xmlAnsi()));
        expected.replace("@SOFTQ@",
                         md5Text(g_oTest.documentElement().child(u"questions").xmlAnsi()));
        QCOMPARE(g_oResult.xml(), expected);
        // The start time was copied from the result into the expected text, so the comparison
        // above cannot catch a bad one. Parsing it here does, and the user name gets a similar
        // check below.
        QVERIFY(qd::readDateTime(info.child(u"starttime").text()).isValid());
        QVERIFY(!GetNTUserName().isEmpty());
    }

    // Three switches: a stored question hash, a category in the test, and a stored category hash.
    // A stored value is expected to win over a computed one.
    void softHashes_data() {
        QTest::addColumn<bool>("storedQ");
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("storedC");
        QTest::newRow("computed, no category") << false << false << false;
        QTest::newRow("stored q, no category") << true << false << false;
        QTest::newRow("computed both") << false << true << false;
        QTest::newRow("stored both") << true << true << true;
    }
    void softHashes() {
        QFETCH(bool, storedQ);
        QFETCH(bool, category);
        QFETCH(bool, storedC);
        // A flat list of names and values in turn, so whatever is added must come in pairs.
        QStringList options{"randomansw", "0"};
        if (storedQ)
            options << "soft_hash_q"
                    << "QQ";
        if (storedC)
            options << "soft_hash_c"
                    << "CC";
        QVERIFY(OpenTestText(
            fixture::testXml(fixture::questionsOfPoints({"1", "2"}), options, "3", category)));
        resetRun(2);
        g_QuestOrder = {1, 2};
        CreateResult();
        const QStringList names = infoNames();
        // The category hash is the one optional entry and is appended at the end: 17 names ending
        // in soft_hash_q without a category, 18 ending in soft_hash_c with one.
        QCOMPARE(names.size(), category ? 18 : 17);
        QCOMPARE(names.last(), category ? QString("soft_hash_c") : QString("soft_hash_q"));
        const auto info = g_oResult.selectSingleNode(u"results/result/info");
        // Computed digests made outside the code under test: tests/data/taking/soft_digests.py.
        QCOMPARE(info.child(u"soft_hash_q").text(),
                 storedQ ? QString("QQ") : QString("93CE0070F1C55BE5662E514F6ADD113B"));
        if (category) {
            QCOMPARE(info.child(u"soft_hash_c").text(),
                     storedC ? QString("CC") : QString("30810D6CFFC8850F9BB1BEE560ABC2E5"));
        }
    }

    // Question i is worth i points, so the total shows which questions were counted: all twenty
    // would give 210, the five asked give 42.
    void randomSubsetSumsOnlyAskedPoints() {
        QStringList points;
        for (int i = 1; i <= 20; ++i)
            points << QString::number(i);
        QVERIFY(OpenTestText(fixture::testXml(fixture::questionsOfPoints(points))));
        resetRun(5);
        g_QuestOrder = {20, 3, 7, 1, 11};
        // 20 + 3 + 7 + 1 + 11 = 42, taken from g_QuestOrder before any result exists.
        QCOMPARE(GetAllPoint(), 42.0);
        CreateResult();
        // The result keeps the number a question has in the test, listed in the order asked, not a
        // running number from 1 to 5.
        QStringList rn;
        for (const auto &q : g_oResult.selectNodes(u"results/result/quest"))
            rn << q.child(u"rn").text();
        QCOMPARE(rn, (QStringList{"20", "3", "7", "1", "11"}));
        QCOMPARE(g_oResult.selectSingleNode(u"results/result/info/all_point").text(),
                 QString("42"));
    }

    // Comma and point are both read as the decimal sign, and text that is no number counts as 0:
    // 1.5 + 2.25 + 0 = 3.75.
    void fractionalPointsInEitherForm() {
        QVERIFY(OpenTestText(fixture::testXml(fixture::questionsOfPoints({"1,5", "2.25", "x"}))));
        g_QuestOrder = {1, 2, 3};
        QCOMPARE(GetAllPoint(), 3.75);
    }

    // all_point in the machine's locale: without grouping and without trailing zeros.
    void textFormsOfTheResult_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("numberText");
        QTest::newRow("ru") << "ru_RU" << 9.5 << "9,5";
        // With grouping this would read "1,234.5", so the row fails if the separator comes back.
        QTest::newRow("en") << "en_US" << 1234.5 << "1234.5";
        QTest::newRow("whole") << "en_US" << 3.0 << "3";
        // 2.0625 is 2 + 1/16 and exact in binary, so all four decimals must appear without any
        // rounding.
        QTest::newRow("four decimals") << "de_DE" << 2.0625 << "2,0625";
    }
    void textFormsOfTheResult() {
        QFETCH(QString, locale);
        QFETCH(double, number);
        QFETCH(QString, numberText);
        // The default locale is global to the process. It is changed for the one call and restored
        // before the comparison, because a failing QCOMPARE returns at once and would leave the
        // foreign locale to later tests.
        QLocale::setDefault(QLocale(locale));
        const QString text = qd::decimalText(number);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(text, numberText);
    }

    void readingTheTest() {
        std::vector<Question> qs = sixTypes();
        // Question 7 carries the type -1. It must read as multiple choice, the same fallback that
        // a question number outside the test, 99 below, gets.
        qs.push_back({-1, "no type", {"only"}, "1", {}, {}, {}, {}});
        QVERIFY(OpenTestText(fixture::testXml(qs)));
        QCOMPARE(GetQuestionCountOfTest(), 7);
        QCOMPARE(GetTypeQuest(4), qd::QuestionType::Matching);
        QCOMPARE(GetTypeQuest(7), qd::QuestionType::MultipleChoice);
        QCOMPARE(GetTypeQuest(99), qd::QuestionType::MultipleChoice);
        QCOMPARE(GetAnswerCountOfTest(3), 3);
        // Answers count from 1: question 3 has x, y and z, so 2 gives "y", while 0 and 4 fall
        // outside and give an empty text.
        QCOMPARE(GetAnswerText(3, 2), QString("y"));
        QCOMPARE(GetAnswerText(3, 4), QString());
        QCOMPARE(GetAnswerText(3, 0), QString());
        QCOMPARE(GetOptionText("version"), QString("2"));
        QVERIFY(!HasOption("fullscreen"));
    }

    // With g_RandomAnsw off, a choice question keeps its answers in the test's order, but an
    // ordering question is still shuffled, since showing it in order would give the solution away.
    void orderingAlwaysShuffledChoiceOnlyWhenAsked() {
        QVERIFY(OpenTestText(fixture::testXml(sixTypes())));
        qd::LcgRandomSource rng(77);
        qd::setRng(&rng);
        bool orderingMoved = false;
        // A fair shuffle of three items leaves them in place one time in six, so a single run
        // proves nothing. It is enough that one of the 30 moves them, and the fixed seed makes the
        // outcome repeatable.
        for (int run = 0; run < 30; ++run) {
            g_RandomAnsw = false;
            ShuffleAnswers(1);
            QCOMPARE(g_AnswOrder, (std::vector<int>{1, 2}));
            ShuffleAnswers(5);
            orderingMoved |= g_AnswOrder != std::vector<int>{1, 2, 3};
        }
        QVERIFY(orderingMoved);
    }

    // The last column counts the message boxes. Only the newer version is expected to show one;
    // the other refusals just return false.
    void openTestFile_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("messages");
        const auto two = fixture::questionsOfPoints({"1", "1"});
        const QByteArray good = fixture::testXml(two, {}, "3").toUtf8();
        QTest::newRow("test file") << good << QString() << true << 0;
        QTest::newRow("newer version")
            << fixture::testXml(two, {}, "4").toUtf8() << QString() << false << 1;
        QTest::newRow("other password") << good << QString("secret") << false << 0;
        // The text is halved before it is encrypted, so the file itself is complete and what comes
        // out of it is broken XML.
        QTest::newRow("cut short") << good.left(good.size() / 2) << QString() << false << 0;
        QTest::newRow("empty file") << QByteArray() << QString() << false << 0;
        QTest::newRow("missing file") << QByteArray("-") << QString() << false << 0;
        // Files that are no tests are "cannot open", never a newer version.
        QTest::newRow("other root")
            << QByteArray("<results><result><info/></result></results>") << QString() << false << 0;
        QTest::newRow("no options")
            << QByteArray("<test><type>0</type><questions><quest><question>q</question>"
                          "</quest></questions></test>")
            << QString() << false << 0;
    }
    void openTestFile() {
        QFETCH(QByteArray, plain);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        QFETCH(int, messages);
        QTemporaryDir dir;
        const QString path = dir.filePath("t.tst");
        // A lone "-" in the data stands for a file that is never created, which keeps it apart
        // from the empty file below.
        if (plain == "-") {
            // nothing written
        } else if (plain.isEmpty()) {
            // Opening for writing creates the file with zero bytes, and leaving the block closes
            // it before OpenTest reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            CryptAPI crypt;
            QVERIFY(crypt.EncryptFile(QString::fromUtf8(plain), path,
                                      password.isEmpty() ? qd::testFilePassword() : password));
        }
        // Has to exist before OpenTest is called. It is not passed in, yet it collects the boxes
        // shown from here on.
        qd::ScriptedPrompter prompter;
        QCOMPARE(OpenTest(path), opens);
        QCOMPARE(prompter.messages.size(), messages);
        if (opens)
            QCOMPARE(GetQuestionCountOfTest(), 2);
    }

    // The lookup goes by object name without regard to case and finds a widget that was never
    // shown. Once the inner block has destroyed the widget, the name is no longer found.
    void formLoadedByNameInAnyCase() {
        QVERIFY(!IsFormLoaded("FRMREPORT"));
        {
            QWidget report;
            report.setObjectName("frmReport");
            QVERIFY(IsFormLoaded("FRMREPORT"));
            QVERIFY(IsFormLoaded("frmreport"));
            QVERIFY(!IsFormLoaded("frmTest"));
        }
        QVERIFY(!IsFormLoaded("frmReport"));
    }

    // A messageId of 0 means that no box may appear. Versions 1 and 3 open; version 4 and an empty
    // or absent version are refused with the same message.
    void openRefusals_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("messageId");
        const auto two = fixture::questionsOfPoints({"1", "1"});
        QTest::newRow("version 1") << fixture::testXml(two, {}, "1") << true << 0;
        QTest::newRow("version 3") << fixture::testXml(two, {}, "3") << true << 0;
        QTest::newRow("version 4") << fixture::testXml(two, {}, "4") << false << 1150;
        QTest::newRow("empty version") << fixture::testXml(two, {}, "") << false << 1150;
        QTest::newRow("no version") << fixture::testXml(two, {}, QString()) << false << 1150;
        QTest::newRow("no questions") << fixture::testXml({}, {}, "2") << false << 0;
        // 3000 empty answers under a 150 KB answer line: a page of 450 MB.
        std::vector<fixture::Question> many{
            {1, "Q", QStringList(3000, QString()), "1", {}, {}, {}, {}}};
        const QStringList bigLine{"template_answer",
                                  "{\\rtf1 ?01? ?02?" + QString(150000, u'x') + "}"};
        QTest::newRow("page past the bound") << fixture::testXml(many, bigLine, "2") << false << 0;
        // The same 3000 answers and the same long line, now as a typed answer. The row before
        // already holds its finished XML text, so this change does not reach it.
        many[0].type = 2; // typed answer: its page has no answer block
        QTest::newRow("big answer line, typed answer")
            << fixture::testXml(many, bigLine, "2") << true << 0;
        QTest::newRow("not XML") << QString("\x01garbage<<") << false << 0;
        QTest::newRow("empty") << QString() << false << 0;
    }
    void openRefusals() {
        QFETCH(QString, xml);
        QFETCH(bool, opens);
        QFETCH(int, messageId);
        qd::ScriptedPrompter prompter;
        QCOMPARE(OpenTestText(xml), opens);
        // Silent cases end here, since there is no recorded box to look at.
        if (messageId == 0) {
            QCOMPARE(prompter.messages.size(), 0);
            return;
        }
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, messageId);
        QCOMPARE(prompter.messages[0].titleId, 1152);
        QCOMPARE(prompter.messages[0].icon, qd::MsgIcon::Critical);
        // The message must run over more than one line, with Windows line ends.
        QVERIFY(prompter.messages[0].text.contains("\r\n"));
    }
};

QTEST_MAIN(TestRunState)
#include "tst_run_state.moc"
