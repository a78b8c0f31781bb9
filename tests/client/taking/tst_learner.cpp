// What a learner meets in the test window: every answer control reached and used with the keys,
// one finishing question at a time, the review mark agreeing with the score, the fixed texts in
// the language chosen, and labels that show their whole text in Russian and in English.
#include "client/result/result_handover.h"
#include "client/taking/ctrCompliance.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "client/taking/random_source.h"
#include "client/taking/review_marks.h"
#include "common/answer_rule.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "platform/richtext/richtext.h"
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace client::mdlCommonFunction;
using client::ctrCompliance;
using client::frmTest;
using fixture::Question;
using fixture::questionOf;
using fixture::rtfOf;

namespace {

const QString kPage = rtfOf(QStringLiteral("?01?\\par ?02?\\par"));
const QString kAnswer = rtfOf(QStringLiteral("?01? ?02?\\par"));

void openRun(std::vector<Question> questions, const QStringList &extra = {}) {
    const QStringList options =
        QStringList{"randomquest",   "0", "randomansw",      "0",   "button_previos",  "1",
                    "can_drop_test", "0", "template_common", kPage, "template_answer", kAnswer} +
        extra;
    QVERIFY(OpenTestText(fixture::testXml(questions, options)));
    g_Mode = ModeNone;
    g_TestName = QStringLiteral("Geography");
    g_UserName = QStringLiteral("Petrov");
    g_UserGroup = QStringLiteral("7B");
    g_CountQuest = static_cast<int>(questions.size());
    g_TimeOver = false;
}

// Answers boxes as a learner would, while the window's timers go on as under a real modal box.
class ModalPrompter : public qd::Prompter {
public:
    ModalPrompter() : m_previous(qd::setPrompter(this)) {}
    ~ModalPrompter() override { qd::setPrompter(m_previous); }
    QList<qd::MsgRequest> open; // boxes open at this moment
    QList<qd::MsgRequest> seen;
    int mostAtOnce = 0;
    qd::MsgResult answer = qd::MsgResult::No;

    qd::MsgResult message(const qd::MsgRequest &request) override {
        seen << request;
        open << request;
        mostAtOnce = std::max(mostAtOnce, int(open.size()));
        QTest::qWait(200); // the box's own event loop
        open.removeLast();
        return answer;
    }
    std::optional<QString> input(const qd::InputRequest &request) override {
        return request.defaultText;
    }

private:
    qd::Prompter *m_previous;
};

// The items of a column in their screen order.
std::vector<ctrCompliance *> byPosition(std::vector<ctrCompliance *> items) {
    std::sort(items.begin(), items.end(),
              [](auto *a, auto *b) { return a->Position() < b->Position(); });
    return items;
}

// The widgets Tab visits from `from` on, `count` of them.
QList<QWidget *> tabStops(QWidget *window, QWidget *from, int count) {
    from->setFocus(Qt::TabFocusReason);
    QList<QWidget *> out;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key_Tab);
        out << QApplication::focusWidget();
    }
    return out;
}

// Whether a label shows all of its text: one line as wide as its text, or its wrapped lines as
// tall as they need.
bool labelShowsAll(const QLabel *label, QString *why) {
    const QString text = label->text();
    if (text.isEmpty() || label->isHidden() || !label->isVisibleTo(label->window()))
        return true;
    const QFontMetrics fm(label->font());
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        // A word longer than the line is cut, however tall the label.
        for (const QString &word :
             text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (fm.horizontalAdvance(word) > room.width()) {
                *why = QStringLiteral("the word '%1' of '%2' needs %3 px, has %4")
                           .arg(word, text)
                           .arg(fm.horizontalAdvance(word))
                           .arg(room.width());
                return false;
            }
        }
        const int needed = label->heightForWidth(label->width());
        if (needed <= label->height())
            return true;
        *why = QStringLiteral("'%1' needs %2 px of height, has %3")
                   .arg(text)
                   .arg(needed)
                   .arg(label->height());
        return false;
    }
    const QSize needed = fm.size(0, text);
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return true;
    *why = QStringLiteral("'%1' needs %2x%3 px, has %4x%5")
               .arg(text)
               .arg(needed.width())
               .arg(needed.height())
               .arg(room.width())
               .arg(room.height());
    return false;
}

void verifyNoLabelCut(QWidget *window) {
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        QString why;
        QVERIFY2(labelShowsAll(label, &why),
                 qPrintable(label->objectName() + QStringLiteral(" ") + why));
    }
}

// Writes a picture of the window when QD_SCREENSHOTS names a folder (for looking at it).
void keepPicture(QWidget *window, const QString &name) {
    const QString folder = qEnvironmentVariable("QD_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestLearner : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    qd::ResultPage m_previousPage;
    int m_handovers = 0;
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;

    void useLanguage(const QString &language) {
        QVERIFY(mdlLanguage::SwitchLanguage(language));
        QCOMPARE(mdlLanguage::g_Language, language);
    }

private slots:
    void initTestCase() {
        // A program folder with the English library the build makes.
        qputenv("QUADRELL_HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QDir(m_home.path()).mkdir("language"));
        QVERIFY(
            QFile::copy(QStringLiteral(QD_ENGLISH_DLL), m_home.filePath("language/English.dll")));
        qd::settings::saveSetting("Language", "Language", "Russian");
        mdlLanguage::InitLanguage();
        m_previousPage = qd::setResultPage([this](const qd::Handover &) { ++m_handovers; });
    }
    void cleanupTestCase() { qd::setResultPage(m_previousPage); }
    void init() {
        m_prompter = std::make_unique<qd::ScriptedPrompter>();
        static qd::LcgRandomSource fixed(2024);
        fixed.seed(2024);
        qd::setRng(&fixed);
        m_handovers = 0;
        useLanguage(QStringLiteral("Russian"));
    }
    void cleanup() {
        qd::setRng(nullptr);
        m_prompter.reset();
    }

    // Tab reaches every item and its buttons in screen order, right after the question text
    // and before the navigation; Ctrl or Alt with an arrow moves the focused item as a drag would.
    void itemsWithTheKeyboard_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("ordering with buttons") << 4 << QStringList{} << true;
        QTest::newRow("ordering by drag only")
            << 4 << QStringList{"order_button_ud", "0", "order_button_link", "0"} << false;
        QTest::newRow("matching by drag") << 3 << QStringList{} << false;
        QTest::newRow("matching with buttons") << 3 << QStringList{"compl_button_ud", "1"} << true;
    }
    void itemsWithTheKeyboard() {
        QFETCH(int, type);
        QFETCH(QStringList, options);
        QFETCH(bool, buttons);
        openRun({questionOf(type, 3), questionOf(1, 2)}, options);
        frmTest w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const bool matching = type == 3;
        std::vector<QWidget *> expected;
        for (const auto *column : {&w.OrdeR, &w.sideA, &w.sideB}) {
            for (ctrCompliance *item : byPosition(*column)) {
                expected.push_back(item);
                if (buttons) {
                    // Buttons and arrows of a size a learner can hit and see.
                    for (const QToolButton *b : {item->btnUp, item->btnDown}) {
                        QVERIFY(b->width() >= 20 && b->height() >= 20);
                        QVERIFY(b->iconSize().width() >= 12 || b->arrowType() == Qt::NoArrow);
                        QVERIFY(!b->icon().isNull());
                    }
                    expected.push_back(item->btnUp);
                    expected.push_back(item->btnDown);
                }
            }
        }
        QCOMPARE(int(expected.size()), (matching ? 6 : 3) * (buttons ? 3 : 1));
        const QList<QWidget *> stops = tabStops(&w, w.rtbQ, int(expected.size()) + 1);
        for (size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(stops.at(int(i)) == expected[i],
                     qPrintable(QStringLiteral("stop %1 is %2")
                                    .arg(i)
                                    .arg(stops.at(int(i)) ? stops.at(int(i))->objectName()
                                                          : QString("none"))));
        // Then the navigation.
        const QList<QWidget *> navigation{w.cmdPreviosNoAnswer, w.cmdPrevQuest, w.cmdNextQuest,
                                          w.cmdFirstNoAnswer, w.cmdFinish};
        QVERIFY(navigation.contains(stops.last()));

        keepPicture(&w, QStringLiteral("items-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        // The first item on screen goes one down with Ctrl+Down, and back with Alt+Up.
        ctrCompliance *first = byPosition(matching ? w.sideA : w.OrdeR).front();
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(first->Position(), 2);
        QVERIFY(first->hasFocus());
        QCOMPARE(storedPosition(first, matching ? w.sideA : w.OrdeR), 2);
        QTest::keyClick(first, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(first->Position(), 1);
        QCOMPARE(storedPosition(first, matching ? w.sideA : w.OrdeR), 1);
        // Up from the top stays.
        QTest::keyClick(first, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(first->Position(), 1);
        QVERIFY(w.IsAnswered);
    }

    // The choice rows and the text box come before the navigation too.
    void choiceAndTextComeFirst() {
        openRun({questionOf(0, 3), questionOf(2, 1)});
        frmTest w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QList<QWidget *> stops = tabStops(&w, w.rtbQ, 4);
        QCOMPARE(stops.mid(0, 3),
                 (QList<QWidget *>{w.chkAnswer[0], w.chkAnswer[1], w.chkAnswer[2]}));
        QVERIFY(stops.at(3)->inherits("QPushButton"));
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QCOMPARE(g_CurIndex, 2);
        stops = tabStops(&w, w.rtbQ, 2);
        QCOMPARE(stops.at(0), static_cast<QWidget *>(w.Text1));
        QVERIFY(stops.at(1)->inherits("QPushButton"));
    }

    // An answer typed and Finish clicked at once: the learner is asked one question, and "No"
    // leaves nothing asking.
    void oneFinishQuestionAtATime_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void oneFinishQuestionAtATime() {
        QFETCH(bool, yes);
        openRun({questionOf(2, 1)});
        frmTest w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ModalPrompter prompter;
        prompter.answer = yes ? qd::MsgResult::Yes : qd::MsgResult::No;
        w.Text1->setFocus();
        QTest::keyClicks(w.Text1, QStringLiteral("Reply1"));
        QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(prompter.mostAtOnce, 1);
        QCOMPARE(prompter.seen.size(), 1);
        QCOMPARE(prompter.seen.first().textId, 1130);
        QCOMPARE(m_handovers, yes ? 1 : 0);
        if (yes)
            return;
        // Going on after "No" brings no all-answered offer later either.
        QTest::mouseClick(w.cmdNextQuest, Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(prompter.seen.size(), 1);
        // Finish asks again, once.
        QTest::mouseClick(w.cmdFinish, Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(prompter.seen.size(), 2);
        QCOMPARE(prompter.mostAtOnce, 1);
    }

    // The review's mark for a typed answer is the score's: a no-break space after the word is
    // neither trimmed by one and kept by the other.
    void reviewMarkIsTheScore_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("as accepted") << "Moscow";
        QTest::newRow("lower case") << "moscow";
        QTest::newRow("blanks round it") << "  Moscow ";
        QTest::newRow("no-break space after it") << QStringLiteral("Moscow\u00a0");
        QTest::newRow("tab before it") << QStringLiteral("\tMoscow");
        QTest::newRow("other word") << "Paris";
    }
    void reviewMarkIsTheScore() {
        QFETCH(QString, typed);
        Question q{2, rtfOf("Capital?"), {"Moscow"}, "1", {}, {}, {}, {}};
        openRun({q});
        {
            frmTest run;
            run.show();
            run.Text1->setText(typed);
            run.Text1->setModified(true);
            run.commitPendingAnswer();
            run.closeByProgram();
        }
        const qd::xml::Node record = g_oResult.selectSingleNode(u"results/result/quest");
        const bool right = qd::answers::isGoodAnswer(QuestionOfTest(1), record);
        g_Mode = ModeReview;
        frmTest w;
        w.show();
        QCOMPARE(w.pA_T->mark(), right ? qd::Mark::Tick : qd::Mark::Cross);
        QCOMPARE(w.IsGoodAnswer(1), right);
    }

    // The fixed texts of the items follow the interface language.
    void itemTextsFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Russian") << "Russian";
        QTest::newRow("English") << "English";
    }
    void itemTextsFollowTheLanguage() {
        QFETCH(QString, language);
        useLanguage(language);
        openRun({questionOf(4, 3)}, {"order_button_link", "0"});
        frmTest w;
        w.show();
        ctrCompliance *item = byPosition(w.OrdeR).front();
        QCOMPARE(item->Label1->text(), mdlLanguage::GetLangString(5200));
        // The hint while an item is held.
        QTest::mousePress(item, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.statusTextShown());
        QCOMPARE(w.stb1Simple->text(), mdlLanguage::GetLangString(5201));
        QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(5, 5));
        if (language == u"English") {
            QCOMPARE(item->Label1->text(), QStringLiteral("Move to this position"));
            QVERIFY(!w.cmdFinish->toolTip().contains(QStringLiteral("all questions")));
            QCOMPARE(w.pctPr->caption(), QStringLiteral("Questions answered: 0"));
        }
    }

    // At the window's smallest size every label shows its whole text, in both languages: the
    // time warnings, the review's time and legends, the tip panel.
    void noLabelIsCut_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        QTest::newRow("Russian limit") << "Russian"
                                       << "limit";
        QTest::newRow("English limit") << "English"
                                       << "limit";
        QTest::newRow("Russian two minutes") << "Russian"
                                             << "two";
        QTest::newRow("English two minutes") << "English"
                                             << "two";
        QTest::newRow("Russian time over") << "Russian"
                                           << "over";
        QTest::newRow("English time over") << "English"
                                           << "over";
        QTest::newRow("Russian tip") << "Russian"
                                     << "tip";
        QTest::newRow("English tip") << "English"
                                     << "tip";
        QTest::newRow("Russian review ordering") << "Russian"
                                                 << "review4";
        QTest::newRow("English review ordering") << "English"
                                                 << "review4";
        QTest::newRow("Russian review matching") << "Russian"
                                                 << "review3";
        QTest::newRow("English review matching") << "English"
                                                 << "review3";
        QTest::newRow("Russian review typed") << "Russian"
                                              << "review2";
        QTest::newRow("English review typed") << "English"
                                              << "review2";
        QTest::newRow("Russian review choice") << "Russian"
                                               << "review0";
        QTest::newRow("English review choice") << "English"
                                               << "review0";
    }
    void noLabelIsCut() {
        QFETCH(QString, language);
        QFETCH(QString, page);
        useLanguage(language);
        Question tipped = questionOf(1, 3);
        tipped.tip = rtfOf("Think");
        tipped.tipPoint = "0,5";
        tipped.instruction = rtfOf("Theory");
        const bool review = page.startsWith(u"review");
        std::vector<Question> questions{review ? questionOf(page.back().digitValue(), 3) : tipped};
        openRun(questions, {"time_limit", "3", "type_limit", "1", "disable_tip", "0"});
        qint64 seconds = 0;
        if (review) {
            frmTest run;
            run.closeByProgram();
            g_oResult.selectSingleNode(u"results/result/info/endtime")
                .setText(g_oResult.selectSingleNode(u"results/result/info/starttime").text());
            g_Mode = ModeReview;
        }
        frmTest w;
        w.setElapsedSource([&seconds] { return seconds; });
        w.resize(w.minimumSize());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (page == u"two") {
            seconds = 70;
            w.TimerProc();
            w.tmrBl2min_Timer();
        } else if (page == u"over") {
            w.tmrBlink_Timer();
        }
        w.lblBlink->show();
        if (page == u"tip") {
            for (int i = 0; i < w.TabStrip1->count(); ++i) {
                if (w.TabStrip1->tabData(i).toString() == u"t")
                    w.TabStrip1->setCurrentIndex(i);
            }
        }
        QApplication::processEvents();
        keepPicture(&w, QStringLiteral("test-window-%1-%2").arg(language, page));
        verifyNoLabelCut(&w);
        // The tab captions are of one height: no caption carries a line break.
        for (int i = 0; i < w.TabStrip1->count(); ++i)
            QVERIFY2(!w.TabStrip1->tabText(i).contains(u'\n') &&
                         !w.TabStrip1->tabText(i).contains(u'\r'),
                     qPrintable(w.TabStrip1->tabText(i)));
        if (page == u"tip") {
            QVERIFY(w.frmTipComand->isVisible());
            QVERIFY(!w.Command2->text().contains(u'\n'));
        }
        if (page == u"limit")
            QCOMPARE(w.lblBlink->text(), mdlLanguage::GetLangStringFormat(1117, "|1", 3));
    }

private:
    // The position stored in the record for the item `item` of `column`.
    static int storedPosition(ctrCompliance *item, const std::vector<ctrCompliance *> &column) {
        const auto it = std::find(column.begin(), column.end(), item);
        const int index = int(it - column.begin());
        const qd::xml::NodeList rows =
            g_oResult.selectSingleNode(QStringLiteral("results/result/quest[%1]").arg(g_CurIndex))
                .children(u"a");
        return rows.at(index).child(u"val1").text().toInt();
    }
};

QTEST_MAIN(TestLearner)
#include "tst_learner.moc"
