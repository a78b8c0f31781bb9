// A run handed over to the result page: the test window finishes, the page shows the sheet and
// stores the attempt, goes back to the answers in review and comes forward again at its end.
#include "support/result_xml.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"

#include "client/result/frmReport.h"
#include "client/result/result_handover.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace client::mdlCommonFunction;

// One long scenario on purpose: each stage needs what the stage before left behind, from the
// hidden test window to the stored result and the page that is shown a second time.
class TestRunToResult : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // An empty endClient makes a call to it harmless here, since checks and clean-up still
        // follow the click on cmdExit.
        client::frmReport::endClient = [] {};
        qd::codepage::setCurrent(1251);
        client::installResultPage();
    }

    void finishedRunReachesThePage() {
        QTemporaryDir home;
        qputenv("QUADRELL_HOME", QFile::encodeName(home.path()));
        // Static because setRng gets a bare pointer: a failing QVERIFY returns early and skips the
        // setRng(nullptr) at the end, and the source must still exist then.
        static qd::LcgRandomSource fixed(3);
        qd::setRng(&fixed);
        fixture::Question text;
        text.type = 2;
        text.text = QStringLiteral("{\\rtf1 Capital?}");
        text.answers << QStringLiteral("Paris");
        fixture::Question choice;
        choice.type = 1;
        choice.text = QStringLiteral("{\\rtf1 Pick}");
        choice.answers << QStringLiteral("{\\rtf1 one}") << QStringLiteral("{\\rtf1 two}");
        // The text question is listed first and both random options are "0", so it is the one
        // expected on screen when the keys go to Text1.
        QVERIFY(OpenTestText(fixture::testXml(
            {text, choice}, {"randomquest", "0", "randomansw", "0", "button_previos", "1",
                             "waitonresult", "0", "show_answer", "1", "can_drop_test", "0"})));
        resetRunState({.testName = QStringLiteral("Run"),
                       .userName = QStringLiteral("Sidorov"),
                       .userGroup = QStringLiteral("9A"),
                       .countQuest = 2});

        qd::ScriptedPrompter prompter;
        // QPointer turns null if the window is deleted, so the later check tells a hidden window
        // from a destroyed one. The review needs the same window again.
        QPointer<client::frmTest> window = new client::frmTest();
        window->show();
        g_Mode = ModeTest;
        window->Text1->setFocus();
        // Typed in lower case with blanks around it, yet expected to match "Paris". The choice
        // question stays unanswered, hence a RightCount of 1 out of 2.
        QTest::keyClicks(window->Text1, " paris ");
        // Queued before the call, so that the answer is already there if FinishTest asks for
        // confirmation.
        prompter.answers << qd::MsgResult::Yes;
        window->FinishTest(true);

        client::frmReport *page = client::ResultPage();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QVERIFY(window && window->isHidden());
        const QString sheet = page->RichTextBox1->document()->toPlainText();
        QVERIFY2(sheet.contains(QStringLiteral("Sidorov")), qPrintable(sheet));
        QCOMPARE(page->RightCount, 1);
        // The spy is attached after FinishTest has returned, so the wait succeeds only if
        // saveFinished arrives later, while the event loop runs. The result file must not be read
        // before that.
        QSignalSpy saved(page, &client::frmReport::saveFinished);
        QVERIFY(saved.wait(20000));
        const QString file = home.filePath(QStringLiteral("result.rst"));
        QCOMPARE(fixture::names(file).value_or(QStringList()), QStringList{"Sidorov"});

        // Back to the answers, and forward again when the review ends.
        page->cmdBackToTest->click();
        QCOMPARE(g_Mode, ModeReview);
        QVERIFY(window->isVisible());
        window->FinishTest(false);
        QVERIFY(window->isHidden());
        QCOMPARE(client::ResultPage(), page);
        QVERIFY(page->isVisible());
        // Nothing is stored twice.
        QCOMPARE(fixture::names(file).value_or(QStringList()).size(), 1);
        page->cmdExit->click();
        QVERIFY(page->isHidden());
        qd::setRng(nullptr);
        g_Mode = ModeNone;
    }
};

QTEST_MAIN(TestRunToResult)
#include "tst_run_to_result.moc"
