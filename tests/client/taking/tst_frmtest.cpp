// The test window offscreen: set-up options, caption, clock, kiosk mode, close handling and the
// first question's page.
#include "client/result/result_handover.h"
#include "client/taking/frmTest.h"
#include "client/taking/kiosk.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/page_zoom.h"
#include "client/taking/random_source.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

using namespace client::mdlCommonFunction;
using fixture::Question;
using fixture::rtfOf;

namespace {
// Drives the whole test window in one process. A test is built as XML and opened, the run state is
// reset, and the window's constructor then takes both to set up question order, options, caption,
// clock and first page. Much of this state is global (g_Mode, g_CurIndex, g_oResult), so the order
// matters: open and reset, change globals, and only then create the window. A test that sets the
// mode or the result page puts it back at its end, because the next one would inherit it.
const QString kPage = rtfOf(QStringLiteral("?01?\\par Answers:\\par ?02?\\par"));
// The same marks mean different things here: in the page template ?01? takes the question and ?02?
// the answer block, in this one they take an answer's number and its text.
const QString kAnswer = rtfOf(QStringLiteral("No ?01?\\par ?02?\\par"));

// A choice question worth 5 points with a tip costing 2 and a theory text, then a typed reply and
// an ordering question without either. Tests rely on this order and swap entries to bring another
// type to the front, since the window opens on the first question.
std::vector<Question> demoQuestions() {
    return {
        {1,
         rtfOf("Capital?"),
         {rtfOf("Paris"), rtfOf("Rome"), rtfOf("Oslo"), rtfOf("Bern")},
         "5",
         {},
         rtfOf("Think of France"),
         "2",
         rtfOf("Theory text")},
        {2, rtfOf("Type it"), {"word"}, "1", {}, {}, {}, {}},
        {4, rtfOf("Order"), {rtfOf("a"), rtfOf("b"), rtfOf("c")}, "1", {}, {}, {}, {}},
    };
}

// Keys and values alternate, so a key has an even index and its value follows directly. Tests that
// change a value look up the key and write to the index after it.
QStringList baseOptions() {
    return {"randomquest",     "0",   "randomansw",      "0",    "button_previos", "0",
            "time_limit",      "0",   "type_limit",      "0",    "can_drop_test",  "0",
            "template_common", kPage, "template_answer", kAnswer};
}

// Opens a test of the demo questions with extra options and sets the login's values.
void openDemo(const QStringList &extra = {}, std::vector<Question> questions = demoQuestions()) {
    // A failed QVERIFY returns from this helper alone: the calling test is marked as failed but
    // runs on.
    QVERIFY(OpenTestText(fixture::testXml(questions, baseOptions() + extra)));
    resetRunState({.testName = QStringLiteral("Geography"),
                   .userName = QStringLiteral("Petrov"),
                   .userGroup = QStringLiteral("7B"),
                   .countQuest = static_cast<int>(questions.size())});
}

// Reads the key stored with each tab, \"t\" for the tip, \"q\" for the question and \"i\" for the
// theory. The captions would not do, as they are translated and can be renamed by the test.
QStringList tabKeys(const client::frmTest &w) {
    QStringList keys;
    for (int i = 0; i < w.TabStrip1->count(); ++i)
        keys << w.TabStrip1->tabData(i).toString();
    return keys;
}

// Most tests never show the window, and isVisible would then be false for all its controls. The
// control's own hidden flag tells what the window decided.
bool shown(const QWidget *w) {
    return !w->isHidden();
}
} // namespace

class TestFrmTest : public QObject {
    Q_OBJECT
    // A run that ends by itself (the finish offer) hands over to nothing here.
    qd::ResultPage previousPage;

private slots:
    void initTestCase() {
        // The call returns the handler it replaces, which is kept to be put back after the last
        // test.
        previousPage = qd::setResultPage([](const qd::Handover &) {});
    }
    void cleanupTestCase() { qd::setResultPage(previousPage); }
    void init() {
        // Static because setRng is given its address and uses it after init has returned. The seed
        // is set again for each test, so a result does not depend on which tests ran before.
        static qd::LcgRandomSource fixed(2024);
        fixed.seed(2024);
        qd::setRng(&fixed);
    }
    void cleanup() { qd::setRng(nullptr); }

    void newRunSetUp() {
        openDemo();
        client::frmTest w;
        QCOMPARE(w.windowTitle(), QString("Quadrell  - [Geography] - Petrov"));
        QCOMPARE(g_QuestOrder, (std::vector<int>{1, 2, 3}));
        QCOMPARE(g_CurIndex, 1);
        QCOMPARE(g_TotalQuest, 3);
        QVERIFY(w.clockRunning());
        QVERIFY(!w.kioskActive());
        QCOMPARE(w.ZoomLevel, 100);
        // The result already holds one quest for each question before anything has been answered.
        QCOMPARE(g_oResult.selectNodes(u"results/result/quest").size(), 3);
        QCOMPARE(g_oResult.selectSingleNode(u"results/result/info/username").text(),
                 QString("Petrov"));
        // The sizable window has its minimum size and Ctrl + wheel zooms the page.
        QCOMPARE(w.minimumSize(), QSize(791, 561));
        QVERIFY(w.wheelZoomEnabled());
        // Sends one wheel notch, 120, straight to the viewport, where a scroll area receives its
        // wheel events. sendEvent delivers at once, so the level can be read on the next line.
        auto wheel = [&](Qt::KeyboardModifiers modifiers) {
            QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.rtbQ->viewport(), &e);
        };
        wheel(Qt::ControlModifier);
        QCOMPARE(w.ZoomLevel, 110);
        // 110 percent is shown as 56 / 51, the nearest ratio over 51.
        QCOMPARE(w.rtbQ->zoomNumerator(), 56);
        // A plain wheel turn scrolls and must leave the level at 110.
        wheel(Qt::NoModifier);
        QCOMPARE(w.ZoomLevel, 110);
    }

    void questionCountIsClamped_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("random");
        QTest::addColumn<int>("asked");
        QTest::newRow("too many, test order") << 99999 << "0" << 3;
        QTest::newRow("too many, random") << 99999 << "1" << 3;
        // At least one question is asked: 0 is raised to 1, just as 99999 is cut to the 3 there
        // are.
        QTest::newRow("zero") << 0 << "1" << 1;
        QTest::newRow("two random") << 2 << "1" << 2;
    }
    void questionCountIsClamped() {
        QFETCH(int, count);
        QFETCH(QString, random);
        QFETCH(int, asked);
        openDemo({"randomquest", random});
        // Set after the reset, which writes 3, and before the window, whose constructor does the
        // clamping and writes the result back.
        g_CountQuest = count;
        client::frmTest w;
        QCOMPARE(static_cast<int>(g_QuestOrder.size()), asked);
        QCOMPARE(g_CountQuest, asked);
        std::vector<int> sorted = g_QuestOrder;
        std::sort(sorted.begin(), sorted.end());
        // In a sorted list equal numbers stand side by side, so no equal neighbours means no
        // question was picked twice.
        QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
        QVERIFY(sorted.front() >= 1 && sorted.back() <= 3);
    }

    void displayOptions_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("prev");
        QTest::addColumn<bool>("noAnswerButtons");
        QTest::addColumn<bool>("blink");
        QTest::addColumn<int>("highlight");
        // A highlight of -1 means that no colour was set.
        QTest::newRow("defaults") << QStringList{} << false << true << false << -1;
        QTest::newRow("previous button")
            << QStringList{"button_previos", "1"} << true << true << false << -1;
        // Forbidding the return hides the two buttons for unanswered questions but leaves the
        // previous button. Forbidding the skip, in the next row, hides all three although
        // button_previos is 1.
        QTest::newRow("no return") << QStringList{"button_previos", "1", "dis_butt_prev", "1"}
                                   << true << false << false << -1;
        QTest::newRow("no skipping") << QStringList{"button_previos", "1", "dis_butt_next", "1"}
                                     << false << false << false << -1;
        // The blinking label belongs to the hard limit: it needs type_limit as well as a time.
        QTest::newRow("hard limit")
            << QStringList{"type_limit", "1", "time_limit", "20"} << false << true << true << -1;
        QTest::newRow("highlight")
            << QStringList{"highlight_colour", "65535"} << false << true << false << 65535;
    }
    void displayOptions() {
        QFETCH(QStringList, options);
        QFETCH(bool, prev);
        QFETCH(bool, noAnswerButtons);
        QFETCH(bool, blink);
        QFETCH(int, highlight);
        QStringList all = baseOptions();
        // Later keys of the same name override the base ones.
        for (int i = 0; i + 1 < options.size(); i += 2) {
            // The even index makes sure that a key was found and not a value that happens to have
            // the same text.
            const int at = all.indexOf(options[i]);
            if (at >= 0 && at % 2 == 0)
                all[at + 1] = options[i + 1];
            else
                all << options[i] << options[i + 1];
        }
        QVERIFY(OpenTestText(fixture::testXml(demoQuestions(), all)));
        resetRunState({.countQuest = 3});
        client::frmTest w;
        QCOMPARE(shown(w.cmdPrevQuest), prev);
        QCOMPARE(shown(w.cmdFirstNoAnswer), noAnswerButtons);
        QCOMPARE(shown(w.cmdPreviosNoAnswer), noAnswerButtons);
        QCOMPARE(shown(w.lblBlink), blink);
        QCOMPARE(g_HighLightColour, highlight);
        QCOMPARE(g_DisButtPrev, options.contains("dis_butt_prev"));
        QCOMPARE(g_DisButtNext, options.contains("dis_butt_next"));
        // Only one row has a limit, and it sets 20; the others keep the 0 of the base options.
        QCOMPARE(w.TimeLimit, options.contains("time_limit") ? 20 : 0);
    }

    void backColourOfThePages() {
        // The colour of a fresh box stands for what a page looks like when the test names none.
        const QColor automatic = qd::RichTextView().BackColor();
        // Blue is the high byte and red the low one: FF, 80, 00 is read as red 0, green 128, blue
        // 255.
        openDemo({"back_colour", QString::number(0xFF8000)}); // &H00BBGGRR
        {
            client::frmTest w;
            for (qd::RichTextView *box : {w.rtbQ, w.rtbTip, w.rtbTeoriya})
                QCOMPARE(box->BackColor(), QColor(0, 128, 255));
        }
        // This test has no back_colour, and the one from the test opened before must not linger.
        openDemo();
        client::frmTest w;
        QCOMPARE(w.rtbQ->BackColor(), automatic);
    }

    void tabCaptionsAndItemButtons_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("orderUD");
        QTest::addColumn<bool>("complUD");
        const QString builtinTip = mdlLanguage::GetLangString(544);
        QTest::newRow("absent") << QStringList{} << builtinTip << true << false;
        // The new name is taken only when disable_tip is present too, even if it is 0. An empty
        // name falls back to the built-in one.
        QTest::newRow("rename without disable_tip")
            << QStringList{"rename_tip", "Help"} << builtinTip << true << false;
        QTest::newRow("rename with disable_tip 0")
            << QStringList{"disable_tip", "0", "rename_tip", "Help"} << "Help" << true << false;
        QTest::newRow("empty rename")
            << QStringList{"disable_tip", "0", "rename_tip", ""} << builtinTip << true << false;
        // The two kinds of item start differently, ordering with buttons and matching without, so
        // this row turns both round.
        QTest::newRow("buttons switched")
            << QStringList{"order_button_ud", "0", "compl_button_ud", "1"} << builtinTip << false
            << true;
    }
    void tabCaptionsAndItemButtons() {
        QFETCH(QStringList, options);
        QFETCH(QString, tip);
        QFETCH(bool, orderUD);
        QFETCH(bool, complUD);
        openDemo(options);
        client::frmTest w;
        QCOMPARE(g_RenameTip, tip);
        QCOMPARE(g_OrderButtonUD, orderUD);
        QCOMPARE(g_ComplButtonUD, complUD);
        // The global keeps the name as it was read; the line break is taken off for the tab alone.
        QCOMPARE(g_RenameTeory, mdlLanguage::GetLangString(537));
        // The tab shows the name on one line, without the table text's line break.
        QCOMPARE(w.TabStrip1->tabText(0), tip.trimmed());
    }

    void firstPageShowsQuestionAndAnswerBlock() {
        openDemo({"highlight_colour", "255"});
        client::frmTest w;
        const QString text = qd::rtf::plainText(*w.pageDocument());
        QVERIFY2(text.startsWith("Capital?\r\nAnswers:\r\nNo 1\r\nParis\r\nNo 2\r\nRome"),
                 qPrintable(text));
        // No mark of either template may be left over once the page is put together.
        QVERIFY(!text.contains("?0"));
        QCOMPARE(static_cast<int>(w.AnswerSpans.size()), 4);
        const QStringList answers{"Paris", "Rome", "Oslo", "Bern"};
        for (int k = 0; k < 4; ++k) {
            // A span is a start and a length, whereas plainText wants a start and an end, hence
            // the sum.
            const auto [start, length] = w.AnswerSpans[k];
            QCOMPARE(qd::rtf::plainText(*w.pageDocument(), start, start + length), answers[k]);
        }
        // The texts hold |1 and |2, which are filled in with the current question and the number
        // of questions.
        QCOMPARE(w.stb1Panels[1]->text(), mdlLanguage::GetLangStringFormat(337, "|1", 1, "|2", 3));
        QCOMPARE(w.stb1Panels[0]->text(), mdlLanguage::GetLangStringFormat(1111, "|1", "5"));
        QVERIFY(shown(w.Label1));
        QVERIFY(shown(w.pctAnswer));
        // The tip costs 2 of 5 points: the buying panel, tip tab left of the question tab.
        QCOMPARE(tabKeys(w), (QStringList{"t", "q"}));
        // The tip tab stands first, yet the window must open on the question, index 1.
        QCOMPARE(w.TabStrip1->currentIndex(), 1);
        QVERIFY(shown(w.frmTipComand));
        QVERIFY(w.rtbTip->isHidden());
        QCOMPARE(w.Label7->text(), QString("2"));
        // What the question would still bring after buying the tip: 5 - 2 = 3.
        QCOMPARE(w.Label8->text(), QString("3"));
        // The theory part is never offered during a run.
        QVERIFY(!tabKeys(w).contains("i"));

        // Highlighting row 3 colours exactly the third answer's text.
        w.HighLight(2, true);
        const auto [start, length] = w.AnswerSpans[2];
        // A cursor's charFormat describes the character before it, so reading the one at pos takes
        // pos + 1.
        auto backgroundAt = [&](int pos) {
            QTextCursor c(w.pageDocument());
            c.setPosition(pos + 1);
            return c.charFormat().background().color();
        };
        // The option's 255 has only the low byte set, which is red. The first and last character
        // of the span are checked, then the answer before it, to catch a range that is off by one
        // or runs too far.
        QCOMPARE(backgroundAt(start), QColor(255, 0, 0));
        QCOMPARE(backgroundAt(start + length - 1), QColor(255, 0, 0));
        QVERIFY(backgroundAt(w.AnswerSpans[1].first) != QColor(255, 0, 0));
        w.HighLight(2, false);
        QVERIFY(backgroundAt(start) != QColor(255, 0, 0));
    }

    // A test as the editor builds it, with its default templates and one question of each type.
    void builtTestShowsEveryTypeThroughTheDefaultTemplates() {
        qd::xml::Document doc;
        client::mdlCommonFunction::BuildNewTest(doc);
        const auto questions = doc.documentElement().child(u"questions");
        using qd::QuestionType;
        // The new test already has two choice questions. The three types added here bring it to
        // five, in the order the expected pages below follow.
        for (QuestionType type :
             {QuestionType::TextInput, QuestionType::Matching, QuestionType::Ordering})
            client::mdlCommonFunction::AddQuestion(questions, type);
        int n = 0;
        for (auto quest : questions.children(u"quest")) {
            ++n;
            quest.child(u"question").setText(rtfOf(QStringLiteral("Вопрос %1").arg(n)));
            int a = 0;
            // The counter rises inside the call, so the answers of question n are named n.1, n.2
            // and so on.
            for (auto answer : quest.children(u"answer"))
                answer.child(u"text").setText(rtfOf(QStringLiteral("ответ %1.%2").arg(n).arg(++a)));
        }
        // Only the first lines of a page are compared. Choice questions list their answers in the
        // page; for the other three types the block stays empty because the answers have controls
        // of their own.
        const QStringList expected[] = {
            {"Вопрос 1", "Варианты ответа:", "\tОтвет №1", "ответ 1.1", "", "\tОтвет №2",
             "ответ 1.2"},
            {"Вопрос 2", "Варианты ответа:", "\tОтвет №1", "ответ 2.1", "", "\tОтвет №2",
             "ответ 2.2"},
            {"Вопрос 3", "Варианты ответа:", "", ""},
            {"Вопрос 4", "Варианты ответа:", "", ""},
            {"Вопрос 5", "Варианты ответа:", "", ""},
        };
        for (int q = 1; q <= 5; ++q) {
            QVERIFY(OpenTestText(doc.xml()));
            resetRunState({.countQuest = 5});
            client::frmTest w;
            // LoadQuestion gets the number as an argument, but the current question is also a
            // global, and both must name the same one.
            g_CurIndex = q;
            w.LoadQuestion(q);
            const QStringList lines =
                qd::rtf::plainText(*w.pageDocument()).split(QStringLiteral("\r\n"));
            QCOMPARE(lines.mid(0, expected[q - 1].size()), expected[q - 1]);
            // Each kind has its own part of the window: the hint beside the choices, the reply
            // box, and the hint for movable items.
            QCOMPARE(shown(w.Label1), q <= 2);
            QCOMPARE(shown(w.frmInputText), q == 3);
            QCOMPARE(shown(w.Label15), q >= 4);
        }
    }

    void choiceRowsFollowTheScrollBar() {
        auto qs = demoQuestions();
        qs[0].type = 0;
        for (int i = 0; i < 30; ++i)
            qs[0].answers << rtfOf(QStringLiteral("more %1").arg(i));
        openDemo({}, qs);
        client::frmTest w;
        QCOMPARE(static_cast<int>(w.chkAnswer.size()), 34);
        QVERIFY(w.VScroll1->isEnabled());
        // A scroll bar cuts a value to its maximum, so with a smaller range the 600 set below
        // would not arrive.
        QVERIFY(w.VScroll1->maximum() >= 600);
        w.VScroll1->setValue(600);
        // Rows 480 twips apart from 120, less the scroll value; 15 twips a pixel.
        QCOMPARE(w.chkAnswer[0]->y(), -32);
        // 120 + 2 * 480 - 600 = 480 twips, which is 32 pixels. Row 0 gives 120 - 600 = -480 and
        // lies above the visible part.
        QCOMPARE(w.chkAnswer[2]->y(), 32);
    }

    void repPreSkipsThePagesValues() {
        auto qs = demoQuestions();
        qs[0].text = rtfOf("Where is ?03?");
        const QString page = rtfOf(QStringLiteral("?01? ?03?\\par ?02?\\par"));
        openDemo({}, qs);
        // Changes the template in the opened test, after openDemo has filled in the usual one and
        // before the window reads it.
        g_oTest.documentElement().selectSingleNode(u"options/template_common").setText(page);
        client::frmTest w;
        // The mark stands in the page twice, once from the question's own text and once from the
        // template. Only the template's may be replaced, so the second call finds nothing left to
        // change and \"again\" must not appear.
        w.RepPre("?03?", "here");
        w.RepPre("?03?", "again");
        QVERIFY2(qd::rtf::plainText(*w.pageDocument()).startsWith("Where is ?03? here\r\n"),
                 qPrintable(qd::rtf::plainText(*w.pageDocument())));
    }

    void noHighlightColourLeavesPageAlone() {
        openDemo();
        client::frmTest w;
        // Comparing the written RTF catches a change of format as well as one of text.
        const QByteArray before = qd::rtf::write(*w.pageDocument());
        w.HighLight(0, true);
        QCOMPARE(qd::rtf::write(*w.pageDocument()), before);
    }

    void boughtTipAndSwitchedOffTips() {
        auto qs = demoQuestions();
        // A tip that costs nothing counts as bought: the text is shown at once and the buying
        // panel stays hidden.
        qs[0].tipPoint = "0";
        openDemo({}, qs);
        {
            client::frmTest w;
            QCOMPARE(tabKeys(w), (QStringList{"t", "q"}));
            QVERIFY(w.frmTipComand->isHidden());
            QVERIFY(shown(w.rtbTip));
        }
        // The demo questions still have a tip here, so it is the option alone that removes the
        // tab.
        openDemo({"disable_tip", "1"});
        client::frmTest w;
        QCOMPARE(tabKeys(w), QStringList{"q"});
    }

    void typedTextPageHasNoAnswerBlock() {
        auto qs = demoQuestions();
        std::swap(qs[0], qs[1]);
        openDemo({}, qs);
        client::frmTest w;
        // The template's ?02? leaves an empty line, because the typed reply has its own box and
        // its answer must not appear on the page. The one span is still recorded.
        QCOMPARE(qd::rtf::plainText(*w.pageDocument()), QString("Type it\r\nAnswers:\r\n\r\n"));
        QVERIFY(w.Label1->isHidden());
        QVERIFY(w.pctAnswer->isHidden());
        QCOMPARE(static_cast<int>(w.AnswerSpans.size()), 1);
    }

    void orderingHint_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("id");
        // The _ud option shows the buttons, and _link set to 1 beside them rules out dragging.
        // Ordering starts with both on, hence buttons only. Matching starts with both off, hence
        // dragging only, and needs both options set to arrive at the same hint.
        QTest::newRow("buttons only") << 4 << QStringList{} << 1052;
        QTest::newRow("buttons or dragging") << 4 << QStringList{"order_button_link", "0"} << 1053;
        QTest::newRow("dragging only") << 4 << QStringList{"order_button_ud", "0"} << 1054;
        // Matching items follow their own two options, which start the other way round.
        QTest::newRow("matching, defaults") << 3 << QStringList{"order_button_ud", "1"} << 1054;
        QTest::newRow("matching, buttons or dragging")
            << 3 << QStringList{"compl_button_ud", "1", "order_button_link", "1"} << 1053;
        QTest::newRow("matching, buttons only")
            << 3 << QStringList{"compl_button_ud", "1", "compl_button_link", "1"} << 1052;
    }
    void orderingHint() {
        QFETCH(int, type);
        QFETCH(QStringList, options);
        QFETCH(int, id);
        auto qs = demoQuestions();
        std::swap(qs[0], qs[2]);
        // The ordering question is given the row's type, so ordering and matching are tried with
        // the same texts.
        qs[0].type = type;
        openDemo(options, qs);
        client::frmTest w;
        QCOMPARE(w.Label15->text(), mdlLanguage::GetLangString(id));
        QVERIFY(shown(w.Label15));
    }

    void badTemplatesStillShowTheQuestion_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("startsWith");
        // With either template empty the page must still begin with the question's text.
        QTest::newRow("empty page template") << QString() << kAnswer << QString("Capital?");
        // Plain text is accepted as a template: the marks are replaced and the words around them
        // stay.
        QTest::newRow("page not RTF")
            << QString("Q: ?01? / ?02?") << kAnswer << QString("Q: Capital? / No 1");
        QTest::newRow("empty answer template") << kPage << QString() << QString("Capital?");
        QTest::newRow("answer not RTF") << kPage << QString("[?01?] ?02? ") << QString("Capital?");
    }
    void badTemplatesStillShowTheQuestion() {
        QFETCH(QString, page);
        QFETCH(QString, answer);
        QFETCH(QString, startsWith);
        QStringList options = baseOptions();
        options[options.indexOf("template_common") + 1] = page;
        options[options.indexOf("template_answer") + 1] = answer;
        QVERIFY(OpenTestText(fixture::testXml(demoQuestions(), options)));
        resetRunState({.countQuest = 3});
        client::frmTest w;
        const QString text = qd::rtf::plainText(*w.pageDocument());
        QVERIFY2(text.startsWith(startsWith), qPrintable(text));
    }

    void zoomRatio_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        // The -1 stands for no ratio at all: 4 is below the range and 501 above it.
        QTest::newRow("4") << 4 << -1 << -1;
        QTest::newRow("501") << 501 << -1 << -1;
        // 100 percent is 0 / 0, which for a rich edit box means zoom switched off.
        QTest::newRow("100") << 100 << 0 << 0;
        QTest::newRow("50") << 50 << 50 << 100;
        // Above 100 the ratio is taken over 51: 110 * 51 / 100 = 56.1, so 56. At 500 the numerator
        // reaches 255. Below 100 the percentage itself stands over 100.
        QTest::newRow("110") << 110 << 56 << 51;
        QTest::newRow("200") << 200 << 102 << 51;
        QTest::newRow("500") << 500 << 255 << 51;
    }
    void zoomRatio() {
        QFETCH(int, percent);
        QFETCH(int, num);
        QFETCH(int, den);
        const auto r = qd::zoomRatio(percent);
        if (num < 0) {
            // Leaves before the ratio is read, since an empty optional must not be dereferenced.
            QVERIFY(!r);
            return;
        }
        QVERIFY(r);
        QCOMPARE(r->first, num);
        QCOMPARE(r->second, den);
    }

    void zoomButtonsRunPastTheRange() {
        openDemo();
        client::frmTest w;
        for (int i = 0; i < 45; ++i)
            w.cmdAddZoom->click();
        // 45 clicks of 10 lead from 100 to 550. The level goes on counting, but no ratio exists
        // above 500, so the page keeps the last one, 255 / 51.
        QCOMPARE(w.ZoomLevel, 550);
        QCOMPARE(w.rtbQ->zoomNumerator(), 255);
        QCOMPARE(w.rtbQ->zoomDenominator(), 51);
        for (int i = 0; i < 45; ++i)
            w.cmdRemZoom->click();
        // The same number of clicks leads back to exactly 100, because the level was not held at
        // 500 on the way up.
        QCOMPARE(w.ZoomLevel, 100);
        QCOMPARE(w.rtbQ->zoomNumerator(), 0);
    }

    void kioskMode() {
        openDemo({"fullscreen", "1"});
        client::frmTest w;
        QVERIFY(w.kioskActive());
        QVERIFY(g_FullScreen);
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w.windowState() & Qt::WindowFullScreen);
        QVERIFY(!w.wheelZoomEnabled());
        w.show();
        // The keyboard can only be taken once the window is on the screen, so the state of the
        // grab is read after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // On X11 the keyboard is taken from the desktop; elsewhere only the filter works.
        QCOMPARE(w.kiosk()->grabbed(), QGuiApplication::platformName() == QLatin1String("xcb"));

        // Typing still reaches the control with the focus (the grab is the window's, not one
        // widget's).
        w.activateWindow();
        // The first question is a choice, so the reply box is hidden and has to be shown by hand
        // before Text1 can have the focus.
        w.frmInputText->show();
        w.Text1->setFocus();
        w.Text1->clear();
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.Text1));
        // The key goes to the window, not to the control, so it has to find its way through the
        // focus as real typing does.
        QTest::keyClick(w.windowHandle(), Qt::Key_A);
        QTest::keyClick(w.windowHandle(), Qt::Key_B);
        QCOMPARE(w.Text1->text(), QString("ab"));
        // The switching keys never reach a control; others do.
        QLineEdit *edit = w.Text1;
        edit->setText(QString());
        const int before = w.kiosk()->swallowed();
        QTest::keyClick(edit, Qt::Key_Tab, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_Escape, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Super_L);
        // A key click is a press and a release, and both may be counted, so three keys add three
        // or more.
        QVERIFY(w.kiosk()->swallowed() >= before + 3);
        const int afterBlocked = w.kiosk()->swallowed();
        QTest::keyClick(edit, Qt::Key_A);
        // An ordinary key must pass the filter without touching the count.
        QCOMPARE(w.kiosk()->swallowed(), afterBlocked);

        // Minimising is refused.
        w.showMinimized();
        // The state is put back through the event loop, so the check is repeated until it holds or
        // the time runs out.
        QTRY_VERIFY(!(w.windowState() & Qt::WindowMinimized));
        QVERIFY(w.windowState() & Qt::WindowFullScreen);

        w.showMinimized();
        QTRY_VERIFY(!(w.windowState() & Qt::WindowMinimized));
        // Coming to the foreground can be demanded only on X11; on other platforms the call has to
        // be made without harm to the window.
        QVERIFY(qd::ForceForeground(&w) || QGuiApplication::platformName() != "xcb");
        QVERIFY(w.isVisible());

        w.closeByProgram();
        // A close by the program must give the keyboard back and stop the clock, otherwise both
        // would outlive the test.
        QVERIFY(!w.kioskActive());
        QVERIFY(!w.clockRunning());
    }

    void topMostKeepsPlace() {
        QWidget w;
        w.setGeometry(100, 120, 300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect before = w.geometry();
        // Changing window flags in Qt hides a widget that is on screen, so the function has to
        // show it again and at the same place. The same is checked when the flag is taken off.
        qd::SetTopMost(&w, true);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);
        qd::SetTopMost(&w, false);
        QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
    }

    void kioskKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<bool>("blocked");
        const int alt = Qt::AltModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << alt << 0u << true;
        // Shift turns Tab into Backtab, so this combination arrives as a different key and needs
        // its own check.
        QTest::newRow("Alt+Shift+Tab") << int(Qt::Key_Backtab) << (alt | shift) << 0u << true;
        QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << alt << 0u << true;
        QTest::newRow("Ctrl+Esc") << int(Qt::Key_Escape) << ctrl << 0u << true;
        QTest::newRow("left Super") << int(Qt::Key_Super_L) << 0 << 133u << true;
        // Either Super key may be reported as Meta. Then only the scan code tells them apart: 133
        // is blocked and 134 is let through.
        QTest::newRow("left Super as Meta") << int(Qt::Key_Meta) << 0 << 133u << true;
        QTest::newRow("right Super") << int(Qt::Key_Super_R) << 0 << 134u << false;
        QTest::newRow("right Super as Meta") << int(Qt::Key_Meta) << 0 << 134u << false;
        // Without a modifier Tab and Esc are ordinary keys that the controls need.
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 0u << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 0u << false;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << 0u << false;
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << alt << 0u << false;
    }
    void kioskKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(bool, blocked);
        QCOMPARE(qd::isKioskBlockedKey(key, Qt::KeyboardModifiers(modifiers), scanCode), blocked);
    }

    void reviewSetUp_data() {
        QTest::addColumn<bool>("reportLoaded");
        QTest::newRow("from the viewer") << false;
        QTest::newRow("back from the result page") << true;
    }
    void reviewSetUp() {
        QFETCH(bool, reportLoaded);
        openDemo({"fullscreen", "1", "dis_butt_prev", "1", "dis_butt_next", "1"});
        // Replaces the result made for the new run. The stored questions are numbers 3 and 1 in
        // that order, which the window must take over instead of making a pick, and the time of 7
        // belongs to the first of them.
        QVERIFY(g_oResult.loadXml(QStringLiteral(
            "<results><result><info><testname>Stored</testname><username>Sidorov</username>"
            "<starttime>01.02.2025 10:00:00</starttime></info>"
            "<quest><time_iq>7</time_iq><rn>3</rn><a><pos>2</pos><sel>2</sel><val1>1</val1></a>"
            "<a><pos>1</pos><sel>1</sel><val1>2</val1></a><a><pos>3</pos><sel>3</sel>"
            "<val1>3</val1></a></quest>"
            "<quest><rn>1</rn></quest></result></results>")));
        // Kept to show that opening a review writes nothing into the stored result.
        const QString stored = g_oResult.xml();
        std::unique_ptr<QWidget> report;
        if (reportLoaded) {
            report = std::make_unique<QWidget>();
            // The two rows differ only in a living widget of this name. With it the review goes on
            // in kiosk mode, without it the fullscreen option is not applied. The pointer outside
            // the block keeps the widget alive for the whole test.
            report->setObjectName("frmReport");
        }
        // The mode has to be set before the window is created, because the constructor chooses
        // between a new run and a review.
        g_Mode = ModeReview;
        client::frmTest w;
        QCOMPARE(w.windowTitle(), "Quadrell  - [Stored] - " +
                                      mdlLanguage::GetLangStringFormat(1270, "|1", "Sidorov", "|2",
                                                                       "01.02.2025 10:00:00"));
        QCOMPARE(g_QuestOrder, (std::vector<int>{3, 1}));
        QCOMPARE(g_CountQuest, 2);
        QCOMPARE(g_oResult.xml(), stored);
        QVERIFY(!w.clockRunning());
        QCOMPARE(w.kioskActive(), reportLoaded);
        // The options forbid going back and skipping, but a review must allow free movement, so
        // both flags are cleared.
        QVERIFY(!g_DisButtPrev && !g_DisButtNext);
        QVERIFY(shown(w.cmdFirstNoAnswer));
        // The first stored question is the ordering one; its time carries over.
        QCOMPARE(g_TimeIQ, 7);
        g_Mode = ModeNone;
    }

    void reviewOffersTheTheoryPart() {
        openDemo();
        QVERIFY(g_oResult.loadXml(QStringLiteral(
            "<results><result><info/><quest><rn>1</rn><a><pos>1</pos><sel>0</sel></a></quest>"
            "</result></results>")));
        g_Mode = ModeReview;
        client::frmTest w;
        // The theory tab appears in review only, as the last of the three.
        QCOMPARE(tabKeys(w), (QStringList{"t", "q", "i"}));
        // In review the tip is shown, never sold.
        QVERIFY(w.frmTipComand->isHidden());
        g_Mode = ModeNone;
    }

    void closeHandling_data() {
        QTest::addColumn<QString>("canDrop");
        QTest::addColumn<bool>("review");
        QTest::addColumn<bool>("timeOver");
        QTest::addColumn<QList<int>>("boxes");
        QTest::addColumn<bool>("handedOver");
        // The lists name the texts of the boxes in the order they appear. A refusal shows 1119 and
        // nothing is handed over. If the time is over by then, 1122 follows and the run ends after
        // all. When dropping is allowed the question 1125 comes first, and a review asks nothing.
        QTest::newRow("refused") << "0" << false << false << QList<int>{1119} << false;
        QTest::newRow("refused, time over meanwhile")
            << "0" << false << true << QList<int>{1119, 1122} << true;
        QTest::newRow("finishes after the confirmation")
            << "1" << false << false << QList<int>{1125} << true;
        QTest::newRow("review goes back") << "0" << true << false << QList<int>{} << true;
    }
    void closeHandling() {
        QFETCH(QString, canDrop);
        QFETCH(bool, review);
        QFETCH(bool, timeOver);
        QFETCH(QList<int>, boxes);
        QFETCH(bool, handedOver);
        QStringList options = baseOptions();
        options[options.indexOf("can_drop_test") + 1] = canDrop;
        QVERIFY(OpenTestText(fixture::testXml(demoQuestions(), options)));
        resetRunState({.countQuest = 3});
        QList<qd::Handover> handovers;
        // The handler writes to a local list by reference, so it has to be taken out again before
        // this test returns.
        const auto previous =
            qd::setResultPage([&](const qd::Handover &h) { handovers.append(h); });
        client::frmTest w;
        // Back to the answers from the result page: the same window, now in review.
        if (review)
            g_Mode = ModeReview;
        // Set when the window already exists, as the time runs out during a run and not before it.
        g_TimeOver = timeOver;
        w.show();
        // A display name of its own must not part the box from the title the clock looks for.
        const QString displayName = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Shown name"));
        // Stands in for the real boxes and records each one, so close can run through without
        // waiting for a click.
        qd::ScriptedPrompter prompter;
        // The close event is refused in each row, even when the run is handed over: the window
        // then hides itself instead of being closed by Qt.
        QVERIFY(!w.close());
        QGuiApplication::setApplicationDisplayName(displayName);
        QList<int> seen;
        for (const auto &m : prompter.messages)
            seen << m.textId;
        QCOMPARE(seen, boxes);
        if (!boxes.isEmpty() && boxes.front() == 1119) {
            QCOMPARE(prompter.messages[0].icon, qd::MsgIcon::Information);
            QVERIFY(!w.MsgTitle.isEmpty());
            // The box must bear exactly the title the window keeps in MsgTitle, as it is found by
            // that title.
            QCOMPARE(prompter.messages[0].title, w.MsgTitle);
        }
        QCOMPARE(handovers.size(), handedOver ? 1 : 0);
        // The window stays on screen exactly when nothing was handed over.
        QCOMPARE(w.isVisible(), !handedOver);
        // The review row is left out because its window began as a run and only the mode was
        // switched.
        if (!review)
            QCOMPARE(w.clockRunning(), !handedOver);
        if (handedOver)
            QCOMPARE(handovers[0].review, review);
        g_TimeOver = false;
        g_Mode = ModeNone;
        // Closes in all four cases, including the one where the learner's own close was refused.
        w.closeByProgram();
        QVERIFY(!w.isVisible());
        qd::setResultPage(previous);
    }

    // Back in review after a finish, the learner's close is handled again and not taken as the
    // program's.
    void reviewAfterTheFinish() {
        QStringList options = baseOptions();
        options[options.indexOf("can_drop_test") + 1] = QStringLiteral("1");
        QVERIFY(OpenTestText(fixture::testXml(demoQuestions(), options)));
        resetRunState({.countQuest = 3});
        int handovers = 0;
        const auto previous = qd::setResultPage([&](const qd::Handover &) { ++handovers; });
        client::frmTest w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        qd::ScriptedPrompter prompter;
        // Answers the finish question with yes, so the first close ends the run.
        prompter.answers << qd::MsgResult::Yes;
        w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(!w.clockRunning());
        QCOMPARE(handovers, 1);

        g_Mode = ModeReview;
        w.show();
        // The same window is used again, now as a review. Whatever the finish marked as the
        // program's own close must be gone by now.
        w.PrepareShowAnswer();
        // If the window still took this for the program's close, it would be accepted and the
        // second handover would not come.
        QVERIFY(!w.close());
        QCOMPARE(handovers, 2);
        QVERIFY(!w.isVisible());
        g_Mode = ModeNone;
        w.closeByProgram();
        qd::setResultPage(previous);
    }
};

QTEST_MAIN(TestFrmTest)
#include "tst_frmtest.moc"
