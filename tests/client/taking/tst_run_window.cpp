// A run through the test window offscreen: moving by every button and the strip, the time of
// each question, the finish with its confirmation and hand-over, the finish offer, the clock's
// limits (a hard limit waits for an open box), and the strip in review.
#include "client/result/result_handover.h"
#include "client/taking/ctrCompliance.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "client/taking/random_source.h"
#include "common/mdlLanguage.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace client::mdlCommonFunction;
using fixture::Question;
using fixture::questionOf;
using fixture::rtfOf;

namespace {

// The arguments are the type and the number of answers. Types 4 and 3 stand in that order, so the
// tests find the typed answer at question 3, the ordering at 4 and the matching at 5.
std::vector<Question> fiveTypes() {
    return {questionOf(0, 3), questionOf(1, 3), questionOf(2, 1), questionOf(4, 3),
            questionOf(3, 3)};
}

// Opens a test with plain defaults (no shuffling, no time limit) and resets the run. The names and
// values in extra replace a default of the same name or are appended as new options.
void openRun(const std::vector<Question> &questions, const QStringList &extra = {}) {
    QStringList options = {"randomquest", "0", "randomansw", "0", "button_previos", "1",
                           "time_limit",  "0", "type_limit", "0", "can_drop_test",  "0"};
    for (int i = 0; i + 1 < extra.size(); i += 2) {
        // indexOf searches values as well as names. Names sit at even positions, so the parity
        // check keeps a value that happens to equal a name from being taken for it.
        const int at = options.indexOf(extra[i]);
        if (at >= 0 && at % 2 == 0)
            options[at + 1] = extra[i + 1];
        else
            options << extra[i] << extra[i + 1];
    }
    QVERIFY(OpenTestText(fixture::testXml(questions, options)));
    // The run asks the whole test: the count equals the number of questions passed in.
    resetRunState({.testName = QStringLiteral("Run"),
                   .userName = QStringLiteral("Petrov"),
                   .countQuest = static_cast<int>(questions.size())});
}

QString info(const char16_t *name) {
    return g_oResult.selectSingleNode(u"results/result/info").child(QStringView(name)).text();
}

// k is the position in the run, counted from 1. The name is resolved as a path, so "a/sel" reaches
// into the first answer row.
QString quest(int k, const char16_t *name) {
    return g_oResult.selectSingleNode(QStringLiteral("results/result/quest[%1]").arg(k))
        .selectSingleNode(QStringView(name))
        .text();
}

// Cells count from 1 and lie between two neighbouring edges: cell 5 is centred between edges[4]
// and edges[5]. Taking the edges from progressCellEdges keeps the clicks on target at whatever
// width the window gives the strip.
QPoint cellCentre(const qd::ProgressStrip *strip, int cell) {
    const auto edges = qd::progressCellEdges(strip->width(), int(strip->cells().size()));
    return QPoint((edges[cell - 1] + edges[cell]) / 2, strip->height() / 2);
}

// A prompter that lets the clock tick while its first box is open.
class TickingPrompter : public qd::ScriptedPrompter {
public:
    // Stays null until a test sets it. Until then this prompter behaves like its base.
    client::frmTest *window = nullptr;
    bool timeOverInside = false;
    bool visibleInside = false;
    qd::MsgResult message(const qd::MsgRequest &request) override {
        // The list is still empty only while the first box is being asked, so later boxes do not
        // tick the clock again.
        if (messages.isEmpty() && window) {
            window->TimerProc();
            timeOverInside = g_TimeOver;
            visibleInside = window->isVisible();
        }
        // The base records the request after the tick. Had the tick shown a box of its own, that
        // one would stand first in messages, so the order in the list tells whether the time-over
        // box waited.
        return ScriptedPrompter::message(request);
    }
};

} // namespace

// Drives the real window with clicks and direct calls of TimerProc. The page that would follow a
// finished run is replaced by a lambda that stores each hand-over, so its arrival, its number and
// its review flag can be checked.
class TestRunWindow : public QObject {
    Q_OBJECT
    QList<qd::Handover> handovers;
    // The result page that was set before the test, put back in cleanup because the replacement
    // captures this object.
    qd::ResultPage previous;

private slots:
    void init() {
        // Static, so the pointer given to setRng stays valid for the whole test. Seeding it again
        // each time makes a test's draws independent of the tests that ran before it.
        static qd::LcgRandomSource fixed(11);
        fixed.seed(11);
        qd::setRng(&fixed);
        handovers.clear();
        previous = qd::setResultPage([this](const qd::Handover &h) { handovers.append(h); });
    }
    void cleanup() {
        qd::setRng(nullptr);
        qd::setResultPage(previous);
        // The run lives in module-level state and would otherwise leak into the next test, also
        // after a failure.
        resetRunState();
    }

    void fiveQuestionRun() {
        openRun(fiveTypes());
        qd::ScriptedPrompter prompter;
        client::frmTest w;
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.chkAnswer[0], Qt::LeftButton);
        // Stands for seven seconds spent on question 1. Leaving a question stores the counter in
        // its time_iq and sets it back to 0 for the next one.
        g_TimeIQ = 7;
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 2);
        QCOMPARE(quest(1, u"time_iq"), "7");
        QCOMPARE(g_TimeIQ, 0);
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 3);
        // A typed answer still being edited goes with a click on the strip.
        w.Text1->setFocus();
        QTest::keyClicks(w.Text1, "Reply1");
        // The text box still has the focus, so its text is not committed by an ordinary change of
        // focus. The move has to store it before question 5 replaces the controls.
        QTest::mouseClick(w.pctPr, Qt::LeftButton, {}, cellCentre(w.pctPr, 5));
        QCOMPARE(g_CurIndex, 5);
        QCOMPARE(quest(3, u"a/sel"), "Reply1");
        // The strip shows what is answered; its tooltips come from the same cells.
        QCOMPARE(w.pctPr->cells(), (std::vector<bool>{true, false, true, false, false}));
        // Questions 1 and 3 are answered, which gives the caption the number 2.
        QCOMPARE(w.pctPr->caption(), mdlLanguage::GetLangStringFormat(1271, "|1", 2));
        QCOMPARE(w.pctPr->current(), 5);
        // A move without a pressed button, sent straight to the strip, so the tooltip does not
        // depend on where the real pointer is.
        QMouseEvent hover(QEvent::MouseMove, cellCentre(w.pctPr, 2),
                          w.pctPr->mapToGlobal(cellCentre(w.pctPr, 2)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w.pctPr, &hover);
        QCOMPARE(w.pctPr->toolTip(), mdlLanguage::GetLangStringFormat(1121, "|1", 2));
        // Unanswered are 2, 4 and 5. Going back from 5, the nearest one is 4.
        QTest::mouseClick(w.cmdPreviosNoAnswer, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 4);
        QTest::mouseClick(w.cmdPrevQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 3);
        // From question 3 this lands on 4 although 2 is unanswered too: the search goes forward
        // from the current question first.
        QTest::mouseClick(w.cmdFirstNoAnswer, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 4);
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        // The second click comes on the last question and stays there; Next does not wrap to the
        // first.
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 5);
        // A click beyond the last cell only reports itself.
        QTest::mouseClick(w.pctPr, Qt::LeftButton, {}, QPoint(w.pctPr->width(), 2));
        QCOMPARE(g_CurIndex, 5);

        // Finish: No keeps the run going, Yes hands over.
        g_TimeIQ = 4;
        // Replies are used up in this order: the first Finish is declined, the second accepted.
        prompter.answers << qd::MsgResult::No << qd::MsgResult::Yes;
        QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 1125);
        // Only the beginning is compared, because the message goes on after the sentence with the
        // number of unanswered questions, here 3.
        QVERIFY(
            prompter.messages[0].text.startsWith(mdlLanguage::GetLangStringFormat(1125, "|1", 3)));
        QCOMPARE(prompter.messages[0].title, mdlLanguage::GetLangString(1129));
        // The count is already written when the question is put, so it stands in the result even
        // though the finish was declined. The run itself goes on with its clock.
        QCOMPARE(info(u"q_without_a"), "3");
        QVERIFY(w.isVisible() && w.clockRunning());
        QVERIFY(handovers.isEmpty());
        QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
        QCOMPARE(handovers.size(), 1);
        QVERIFY(!handovers[0].review);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.clockRunning());
        QVERIFY(!info(u"endtime").isEmpty());
        QCOMPARE(info(u"count_tip_used"), "0");
        // The seconds of the question on screen at the finish are kept.
        QCOMPARE(quest(5, u"time_iq"), "4");
    }

    // With dis_butt_next set, Next on an unanswered question shows a box and stays; one ticked
    // answer is enough to let it pass.
    void strictOrderRefusesUntilAnswered() {
        openRun(fiveTypes(), {"dis_butt_next", "1"});
        qd::ScriptedPrompter prompter;
        client::frmTest w;
        w.show();
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 1);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 1118);
        QCOMPARE(prompter.messages[0].title, w.MsgTitle);
        QTest::mouseClick(w.chkAnswer[1], Qt::LeftButton);
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 2);
        // The strip takes no clicks under strict order.
        QTest::mouseClick(w.pctPr, Qt::LeftButton, {}, cellCentre(w.pctPr, 4));
        QCOMPARE(g_CurIndex, 2);
    }

    // The offer to finish appears when the last open question gets its answer, and once per run,
    // even if the run drops below 100 percent and reaches it again.
    void finishOfferComesOnce() {
        openRun({questionOf(0, 2), questionOf(1, 2)});
        qd::ScriptedPrompter prompter;
        prompter.answers << qd::MsgResult::No;
        client::frmTest w;
        w.show();
        QTest::mouseClick(w.chkAnswer[0], Qt::LeftButton);
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QTest::mouseClick(w.optAnswer[0], Qt::LeftButton);
        // Not inside the click: after it has returned.
        QVERIFY(prompter.messages.isEmpty());
        // The offer is delivered through the event loop, after the click handler has returned.
        // QTRY_COMPARE runs that loop until the box has been recorded.
        QTRY_COMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 1273);
        QCOMPARE(w.LastPercent, 100);
        QVERIFY(w.isVisible());
        // Cleared and given again: no second offer.
        QTest::mouseClick(w.cmdPrevQuest, Qt::LeftButton);
        QTest::mouseClick(w.chkAnswer[0], Qt::LeftButton);
        // The first click clears the tick and this one sets it again, so the run is complete a
        // second time.
        QTest::mouseClick(w.chkAnswer[0], Qt::LeftButton);
        // Without running pending events here, a wrongly repeated offer would still be queued and
        // the count below would pass unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(prompter.messages.size(), 1);
    }

    // Accepting the offer finishes directly: one box in all, with no further confirmation as after
    // the Finish button.
    void finishOfferYesFinishes() {
        openRun({questionOf(1, 2)});
        qd::ScriptedPrompter prompter;
        prompter.answers << qd::MsgResult::Yes;
        client::frmTest w;
        w.show();
        QTest::mouseClick(w.optAnswer[1], Qt::LeftButton);
        QTRY_COMPARE(handovers.size(), 1);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(info(u"q_without_a"), "0");
    }

    // Under a hard limit the run may not be torn down while a box is open, since the code that
    // opened it still has to return into the window. The tick only marks the time as over, and the
    // end follows once the box is closed.
    void hardLimitWaitsForTheOpenBox() {
        openRun(fiveTypes(), {"time_limit", "10", "type_limit", "1", "dis_butt_next", "1"});
        TickingPrompter prompter;
        client::frmTest w;
        qint64 now = 9 * 60;
        // The lambda reads the local variable by reference, so assigning now moves the clock
        // without waiting.
        w.setElapsedSource([&] { return now; });
        w.show();
        prompter.window = &w;
        // The limit is given in minutes and the clock in seconds: 10 minutes are reached at
        // exactly 600.
        now = 10 * 60;
        // The strict-order box is open when the limit passes.
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QVERIFY(prompter.timeOverInside);
        QVERIFY(prompter.visibleInside);
        // Closed: the time-over box, then the run ends.
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(prompter.messages[1].textId, 1122);
        QCOMPARE(prompter.messages[1].titleId, 1123);
        QCOMPARE(handovers.size(), 1);
        QVERIFY(!w.clockRunning());
        // Nothing was answered, so all five questions count, and the forced end writes the number
        // just as a confirmed finish does.
        QCOMPARE(info(u"q_without_a"), "5");
    }

    // With no box in the way the clock stops within the tick itself, at exactly 60 seconds for a
    // limit of one minute. The hand-over is then awaited through the event loop.
    void hardLimitWithNoBoxEndsAtOnce() {
        openRun({questionOf(0, 2)}, {"time_limit", "1", "type_limit", "1"});
        qd::ScriptedPrompter prompter;
        client::frmTest w;
        w.setElapsedSource([] { return 60; });
        w.show();
        w.TimerProc();
        QVERIFY(!w.clockRunning());
        QTRY_COMPARE(handovers.size(), 1);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 1122);
    }

    // The time runs out in the middle of a drag: the cursor and the status bar come back.
    void hardLimitDuringADrag() {
        openRun({questionOf(4, 3)},
                {"time_limit", "1", "type_limit", "1", "order_button_link", "0"});
        qd::ScriptedPrompter prompter;
        client::frmTest w;
        w.setElapsedSource([] { return 60; });
        w.show();
        // Pressing an ordering item starts the drag, and no release is ever sent, so only the end
        // of the run can clear up after it.
        QTest::mousePress(w.OrdeR[0], Qt::LeftButton, {}, QPoint(3, w.OrdeR[0]->height() / 2));
        QVERIFY(QApplication::overrideCursor());
        QVERIFY(w.statusTextShown());
        w.TimerProc();
        QTRY_COMPARE(handovers.size(), 1);
        // The override cursor belongs to the application, not to the window. Left in place, it
        // would stay on whatever is shown next.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!w.statusTextShown());
    }

    // With type_limit 0 the run outlives its limit: a warning appears at 600 seconds, while the
    // clock goes on and nothing is handed over.
    void softLimitOnlyWarns() {
        openRun({questionOf(0, 2)}, {"time_limit", "10", "type_limit", "0"});
        client::frmTest w;
        qint64 now = 479;
        w.setElapsedSource([&] { return now; });
        w.show();
        w.TimerProc();
        QCOMPARE(w.stb1Panels[2]->text(), "7:59");
        now = 480;
        w.TimerProc();
        QCOMPARE(w.stb1Panels[2]->text(), "8:00");
        now = 600;
        w.TimerProc();
        QCOMPARE(w.lblBlink->text(), mdlLanguage::GetLangString(1113));
        QVERIFY(w.clockRunning());
        QVERIFY(w.isVisible());
        QVERIFY(handovers.isEmpty());
        now = 700;
        w.TimerProc();
        // 700 seconds are 11 minutes and 40 seconds, so the display keeps counting beyond the
        // limit.
        QCOMPARE(w.stb1Panels[2]->text(), "11:40");
        QVERIFY(handovers.isEmpty());
        // Ends the window from the program's side. No prompter is set up in this test, so the
        // close must not lead to a question.
        w.closeByProgram();
    }

    // Review shows a finished run, so the result is prepared by hand first: one window creates the
    // answer rows, the test fills them in, and a second window opens on them in review mode.
    void reviewStripAndNavigation() {
        openRun({questionOf(1, 2), questionOf(1, 2), questionOf(1, 2)});
        // Answer 1 is the right one of each question.
        for (int q = 1; q <= 3; ++q)
            QuestionOfTest(q).children(u"answer").at(1).child(u"is_right").setText("0");
        {
            // Constructing the window is enough to get the rows into the result document; it is
            // not shown.
            client::frmTest run;
            const auto rows = [](int k) {
                return g_oResult.selectSingleNode(QStringLiteral("results/result/quest[%1]").arg(k))
                    .children(u"a");
            };
            // Question 1 right, 2 wrong, 3 right.
            for (int k : {1, 2, 3}) {
                const auto a = rows(k);
                for (int j = 0; j < a.size(); ++j) {
                    const bool right = a.at(j).child(u"pos").text() == u"1";
                    // Questions 1 and 3 select exactly the right row. For question 2 the test is
                    // turned round: the right row gets "0" and the wrong one "1".
                    a.at(j).child(u"sel").setText((right != (k == 2)) ? "1" : "0");
                }
            }
            run.closeByProgram();
        }
        // Gives the run an end time, as a finished run has one. The start time serves because it
        // already has the right form.
        g_oResult.selectSingleNode(u"results/result/info/endtime").setText(info(u"starttime"));
        // Set before the second window is built, because the window takes its texts and the
        // meaning of the strip from the mode.
        g_Mode = ModeReview;
        client::frmTest w;
        w.show();
        QCOMPARE(w.pctPr->cells(), (std::vector<bool>{true, false, true}));
        // In review the cells mean right, not answered: 2 of 3 are 66.7 percent, shown as 67.
        QCOMPARE(w.pctPr->caption(), mdlLanguage::GetLangStringFormat(1272, "|1", 67));
        QCOMPARE(w.lblBlink->text(), mdlLanguage::GetLangStringFormat(1288, "|1", 1));
        QCOMPARE(w.cmdFinish->text(), mdlLanguage::GetLangString(1136));
        const QString stored = g_oResult.xml();
        // In review this button looks for wrong answers. Question 2 is the only one, so a second
        // click stays there.
        QTest::mouseClick(w.cmdFirstNoAnswer, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 2);
        QTest::mouseClick(w.cmdFirstNoAnswer, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 2);
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 3);
        // No times are written in review.
        QCOMPARE(g_oResult.xml(), stored);
        // Finish in review hands over at once, with the review flag set.
        QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
        QCOMPARE(handovers.size(), 1);
        QVERIFY(handovers[0].review);
        QVERIFY(!w.isVisible());
    }

    // Questions without any answer rows can still be shown, left and finished, and they count as
    // unanswered. A time limit that is no number reads as 0.
    void everyQuestionWithoutAnswers() {
        openRun({questionOf(0, 0), questionOf(4, 0)}, {"time_limit", "abc"});
        qd::ScriptedPrompter prompter;
        client::frmTest w;
        w.show();
        QCOMPARE(w.TimeLimit, 0);
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
        QCOMPARE(handovers.size(), 1);
        QCOMPARE(info(u"q_without_a"), "2");
    }
};

QTEST_MAIN(TestRunWindow)
#include "tst_run_window.moc"
