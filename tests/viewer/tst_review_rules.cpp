// The rules of the review exchange: how a received attempt fits the opened test, the password
// rules, the reply, row tags and what may go on the client's command line.
#include "common/ReviewExchange.h"
#include "common/mdlHashMD5.h"
#include "support/result_xml.h"
#include "support/test_xml.h"

#include <QtTest>

using namespace qd::review;

// Lets Fit be a column of a test table: addColumn in examine_data() and the lookup by QTEST in
// examine() both go through Qt's meta-type system. The macro has to stand outside any namespace
// and ahead of the first use.
Q_DECLARE_METATYPE(qd::review::Fit)

class TestReviewRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test fills the table of a slot from the slot of the same name with _data added, then runs
    // the test once per row. The two names must change together, or QFETCH finds no data.
    void examine_data();
    void examine();
    void examineAcceptsTheOtherSerialisersDigest();
    void passwords_data();
    void passwords();
    void reply_data();
    void reply();
    void tags_data();
    void tags();
    void identitiesAreUniquePerReview();
    void commandLine();
};

namespace {

// The result of loadXml is dropped on purpose of the tables: the "not XML" row needs whatever
// document a failed parse leaves to reach examineAttempt.
qd::xml::Document load(const QString &xml) {
    qd::xml::Document d;
    d.loadXml(xml);
    return d;
}

} // namespace

// The rows go from the exact digest to the soft ones: equal test digests accept, then the question
// digest decides between refusal and the rest, and the grading digest between acceptance and a
// warning.
void TestReviewRules::examine_data() {
    QTest::addColumn<QString>("attempt"); // "" = use `hashOfTest`
    QTest::addColumn<bool>("exactHash");
    QTest::addColumn<QString>("testQ"); // null: the test has no soft digest
    QTest::addColumn<QString>("testC");
    QTest::addColumn<Fit>("fit");
    // A null string, which is not the same as "": null leaves a value out, while "" is a value
    // that is present and empty.
    const QString n;
    const auto attempt = [](const QString &q, const QString &c) {
        fixture::Attempt a;
        // Too short to be an MD5 digest, so it equals no test's digest and these rows are decided
        // by the soft digests alone.
        a.testHash = QStringLiteral("FFFF");
        a.softQ = q;
        a.softC = c;
        return fixture::resultsXml({a});
    };
    QTest::newRow("the very test") << QString() << true << "Q"
                                   << "C" << Fit::Accept;
    // The test digest differs, but Q = Q and C = C, so the attempt still fits without a warning.
    QTest::newRow("saved again unchanged") << attempt("Q", "C") << false << "Q"
                                           << "C" << Fit::Accept;
    // Q = Q, but C is not C2: the questions are the same and only the grading moved, which warns
    // and does not refuse.
    QTest::newRow("grading changed") << attempt("Q", "C") << false << "Q"
                                     << "C2" << Fit::WarnGrading;
    // Equal grading digests do not help once the questions differ.
    QTest::newRow("question changed") << attempt("Q", "C") << false << "Q2"
                                      << "C" << Fit::Refuse;
    QTest::newRow("test never saved by the editor")
        << attempt("Q", "C") << false << n << n << Fit::Refuse;
    // Here "" equals "" on both sides and the answer is still a refusal; otherwise unrelated tests
    // with empty digests would fit each other.
    QTest::newRow("empty question digests never match") << attempt("", "") << false << ""
                                                        << "" << Fit::Refuse;
    QTest::newRow("attempt without soft digests") << attempt(n, n) << false << "Q"
                                                  << "C" << Fit::Refuse;
    QTest::newRow("not XML") << "<results><result>" << false << "Q"
                             << "C" << Fit::Refuse;
    QTest::newRow("not a results document") << "<test><options/></test>" << false << "Q"
                                            << "C" << Fit::Refuse;
    // Both soft digests match, as in the row accepted above, so the refusal comes from the absent
    // testhash alone.
    QTest::newRow("no testhash") << "<results><result><info><soft_hash_q>Q</soft_hash_q>"
                                    "<soft_hash_c>C</soft_hash_c></info></result></results>"
                                 << false << "Q"
                                 << "C" << Fit::Refuse;
}

void TestReviewRules::examine() {
    QFETCH(QString, attempt);
    QFETCH(bool, exactHash);
    QFETCH(QString, testQ);
    QFETCH(QString, testC);
    const qd::xml::Document test = load(fixture::testXml("q", "g", testQ, testC));
    QString text = attempt;
    // The digest depends on the loaded test, so the table cannot hold it; the attempt is built
    // here instead.
    if (exactHash) {
        fixture::Attempt a;
        a.testHash = mdlHashMD5::HashMD5(test);
        text = fixture::resultsXml({a});
    }
    QTEST(examineAttempt(load(text), test), "fit");
}

// The review accepts an attempt whose test digest is the other serialiser's form of the test.
void TestReviewRules::examineAcceptsTheOtherSerialisersDigest() {
    // The question text ends in CR LF so that the digest with line ends and the one without have
    // something to differ in.
    const qd::xml::Document test = load(fixture::testXml("{\\rtf1 q}\r\n", "g", "Q", "C"));
    const mdlHashMD5::DocumentDigest digest(test);
    // Guards the test itself: if both forms were equal, the two acceptances below would prove only
    // one of them.
    QVERIFY(digest.withoutTextLineEnds() != digest.ours());
    fixture::Attempt a;
    a.softQ = "not these questions"; // only the test digest can accept it
    a.testHash = digest.withoutTextLineEnds();
    QCOMPARE(examineAttempt(load(fixture::resultsXml({a})), test), Fit::Accept);
    a.testHash = digest.ours();
    QCOMPARE(examineAttempt(load(fixture::resultsXml({a})), test), Fit::Accept);
    a.testHash = "0123456789ABCDEF0123456789ABCDEF";
    QCOMPARE(examineAttempt(load(fixture::resultsXml({a})), test), Fit::Refuse);
}

// Either password opens the test, and both checks are expected to agree in every row.
void TestReviewRules::passwords_data() {
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("passView"); // null: no element
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("cmdAccepted");
    QTest::addColumn<bool>("typedRight");
    const QString n;
    QTest::newRow("no passwords, empty") << "" << n << "" << true << true;
    QTest::newRow("no passwords, something") << "" << n << "x" << false << false;
    QTest::newRow("editor password") << "ed" << n << "ed" << true << true;
    QTest::newRow("editor password, empty given") << "ed" << n << "" << false << false;
    QTest::newRow("view password") << "ed"
                                   << "view"
                                   << "view" << true << true;
    QTest::newRow("editor password beside a view one") << "ed"
                                                       << "view"
                                                       << "ed" << true << true;
    // An empty pass_view counts as not set. If it counted, the empty input would match it although
    // the editor password is "ed".
    QTest::newRow("empty view password is none") << "ed"
                                                 << ""
                                                 << "" << false << false;
    QTest::newRow("letter case counts") << "Ed"
                                        << "View"
                                        << "view" << false << false;
    QTest::newRow("empty editor password, view password set") << ""
                                                              << "view"
                                                              << "" << true << true;
}

void TestReviewRules::passwords() {
    QFETCH(QString, pass);
    QFETCH(QString, passView);
    QFETCH(QString, given);
    QString xml = fixture::testXml("q", "g", "Q", "C");
    // The passwords are put in after the version element. The fixture must contain exactly this
    // text, since replace does nothing when it finds no match.
    xml.replace("<version>3</version>", "<version>3</version>" + fixture::element("pass", pass) +
                                            fixture::element("pass_view", passView));
    const qd::xml::Document test = load(xml);
    QTEST(checkCmdPassword(given, test), "cmdAccepted");
    QTEST(isPreviewPasswordRight(given, test), "typedRight");
}

void TestReviewRules::reply_data() {
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("typed"); // null: none asked for / cancelled
    QTest::addColumn<QString>("reply"); // null: nothing is sent
    const QString n;
    // QString(QChar(0)) is a string of one character, code 0. It is neither null nor empty, so it
    // can be told from "nothing is sent".
    QTest::newRow("accepted and empty: code 0") << "" << true << n << QString(QChar(0));
    QTest::newRow("accepted and known: nothing") << "pw" << true << n << n;
    QTest::newRow("typed in the prompt") << "wrong" << false << "pw"
                                         << "pw";
    QTest::newRow("cancelled: nothing") << "wrong" << false << n << n;
}

void TestReviewRules::reply() {
    QFETCH(QString, cmd);
    QFETCH(bool, accepted);
    QFETCH(QString, typed);
    QFETCH(QString, reply);
    // A null cell becomes an empty optional, meaning that no password was typed; a typed one is
    // passed on as a value.
    const auto got =
        replyFor(cmd, accepted, typed.isNull() ? std::optional<QString>() : std::optional(typed));
    QCOMPARE(got.has_value(), !reply.isNull());
    if (got)
        QCOMPARE(*got, reply);
}

// The path is the text before the first line feed, the password the text after the last one.
void TestReviewRules::tags_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("password");
    QTest::newRow("path alone") << "/t/a.tst"
                                << "/t/a.tst"
                                << "";
    QTest::newRow("path and line feed") << "/t/a.tst\n"
                                        << "/t/a.tst"
                                        << "";
    QTest::newRow("path and password") << "/t/a.tst\npw"
                                       << "/t/a.tst"
                                       << "pw";
    QTest::newRow("two passwords: the last") << "/t/a.tst\nold\nnew"
                                             << "/t/a.tst"
                                             << "new";
    // Nothing follows the last line feed, so the password is empty and "old" is not picked up.
    QTest::newRow("ends with a line feed") << "/t/a.tst\nold\n"
                                           << "/t/a.tst"
                                           << "";
}

void TestReviewRules::tags() {
    QFETCH(QString, tag);
    QTEST(tagPath(tag), "path");
    QTEST(tagPassword(tag), "password");
    // The code 0 reply brings no password, so the tag stays as it was.
    QCOMPARE(tagAfterReply(tag, QString(QChar(0))), tag);
    // Whatever the tag held before, the typed password is the one read back: "/t/a.tst\npw" then
    // gives "typed", not "pw".
    QCOMPARE(tagPassword(tagAfterReply(tag, "typed")), QStringLiteral("typed"));
}

void TestReviewRules::identitiesAreUniquePerReview() {
    const QString a = newReviewId(), b = newReviewId();
    QCOMPARE(a.size(), 32);
    QVERIFY(a != b);
    QVERIFY(waitIdentity(a) != waitIdentity(b));
    // The same window title twice: only the review id keeps the two apart.
    QVERIFY(parentIdentity("Quadrell -  - Отчеты", a) != parentIdentity("Quadrell -  - Отчеты", b));
    // With no id the identity falls back to the bare caption.
    QCOMPARE(waitIdentity(QString()), kWaitCaption);
}

void TestReviewRules::commandLine() {
    const QStringList args = clientArguments("C", "/t/my test.tst");
    // The path with a space stays one list element, without quotes.
    QCOMPARE(args, (QStringList{"/parent", "C", "/preview", "/t/my test.tst"}));
    QVERIFY(!args.contains("/passw"));
    QVERIFY(isAcceptableTestPath("/t/my test.tst"));
    QVERIFY(!isAcceptableTestPath("/t/a\rb.tst"));
    // A line feed ends the path in a row tag, so this one would be read back as "/t/a".
    QVERIFY(!isAcceptableTestPath("/t/a\nb.tst"));
    QVERIFY(!isAcceptableTestPath(""));
    fixture::Attempt a;
    qd::xml::Document doc = load(fixture::resultsXml({a}));
    const QString text = attemptText(doc.documentElement().child(u"result"));
    // A single result is wrapped in a results root again, because examineAttempt refuses a
    // document with another root.
    QVERIFY(text.startsWith("<?xml version=\"1.0\"?>\r\n<results><result>"));
    QVERIFY(text.endsWith("</result></results>"));
}

// These rules need no windows, so the test runs on a QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TestReviewRules)
#include "tst_review_rules.moc"
