// The review client's wait window: the first attempt addressed to it is taken, and its
// examination decides whether the review goes on.
#include "client/shell/frmWaitData.h"
#include "client/shell/mdlCommonFunction_startup.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/ReviewExchange.h"
#include "common/mdlHashMD5.h"
#include "platform/codepage/codepage.h"
#include "support/scripted_prompter.h"
#include "viewer_fixture.h"

#include <QtTest>

// Plays one received reply through the wait window in each test. The open test goes into the
// global g_oTest first, since a reply is judged against it, then Receive gets the text as code
// page bytes. The verdict may come after Receive has returned, so fit() is polled with QTRY_VERIFY
// before anything else is read.
class TestReviewWait : public QObject {
    Q_OBJECT
private slots:
    void init() { m_prompter = std::make_unique<qd::ScriptedPrompter>(); }
    void cleanup() { m_prompter.reset(); }
    void waitWindowTakesTheFirstAttemptOnly();
    void waitWindowExamines_data();
    void waitWindowExamines();

private:
    // Made anew for each test and each data row, so messages counts the prompts of that run alone.
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;
};

void TestReviewWait::waitWindowTakesTheFirstAttemptOnly() {
    client::mdlCommonFunction::g_oTest = qd::xml::Document();
    client::mdlCommonFunction::g_oTest.loadXml(fixture::testXml("q", "g", "QQ", "CC"));
    fixture::Attempt at;
    // The digest of the very document that is open, which is what lets the verdict be Accept with
    // no message.
    at.testHash = mdlHashMD5::HashMD5(client::mdlCommonFunction::g_oTest);
    client::frmWaitData wait;
    QCOMPARE(wait.windowTitle(), qd::review::kWaitCaption);
    QCOMPARE(wait.Receive(qd::codepage::fromUnicode(fixture::resultsXml({at}))),
             qd::review::kTaken);
    // Sent before the test waits for the first verdict: the second reply is refused because one
    // was taken, whatever the examination says.
    QCOMPARE(wait.Receive("<results/>"), qd::review::kRefused);
    QTRY_VERIFY(wait.fit().has_value());
    QCOMPARE(*wait.fit(), qd::review::Fit::Accept);
    QCOMPARE(wait.result(), int(QDialog::Accepted));
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(client::mdlCommonFunction::g_oResult.documentElement()
                 .child(u"result")
                 .child(u"info")
                 .child(u"username")
                 .text(),
             at.user);
}

void TestReviewWait::waitWindowExamines_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<int>("messageId"); // 0: none
    QTest::addColumn<bool>("fits");
    // The hash differs from the open test's; softQ repeats the "QQ" given to testXml, while softC
    // differs from its "CC".
    fixture::Attempt changedGrading;
    changedGrading.testHash = "OTHER";
    changedGrading.softQ = "QQ";
    changedGrading.softC = "old";
    // Copied once the fields above are set, so it keeps their hash and softC and changes softQ
    // alone.
    fixture::Attempt changedQuestions = changedGrading;
    changedQuestions.softQ = "old";
    QTest::newRow("grading changed: warning")
        << fixture::resultsXml({changedGrading}) << 1289 << true;
    QTest::newRow("questions changed: refusal")
        << fixture::resultsXml({changedQuestions}) << 1291 << false;
    QTest::newRow("garbage") << QStringLiteral("\x01\x02 no xml") << 1291 << false;
}

void TestReviewWait::waitWindowExamines() {
    QFETCH(QString, received);
    QFETCH(int, messageId);
    QFETCH(bool, fits);
    client::mdlCommonFunction::g_oTest = qd::xml::Document();
    client::mdlCommonFunction::g_oTest.loadXml(fixture::testXml("q", "g", "QQ", "CC"));
    client::frmWaitData wait;
    wait.Receive(qd::codepage::fromUnicode(received));
    QTRY_VERIFY(wait.fit().has_value());
    // A warning still counts as fitting; just Refuse stops the review and sets g_PreviewFailed.
    QCOMPARE(*wait.fit() != qd::review::Fit::Refuse, fits);
    QCOMPARE(client::mdlCommonFunction::g_PreviewFailed, !fits);
    QCOMPARE(m_prompter->messages.size(), messageId ? 1 : 0);
    if (messageId)
        QCOMPARE(m_prompter->messages[0].textId, messageId);
}

QTEST_MAIN(TestReviewWait)
#include "tst_review_wait.moc"
