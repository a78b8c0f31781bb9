// The whole road through the real windows. The test taker's end: the demo test chosen in the
// login window, name and group typed, the greeting passed, every question type answered through
// its own controls, moved through by the buttons and the progress strip, finished with the
// confirmation, the result page, and result.rst read back through the result-file cipher with
// the answers and points the learner earned. The teacher's end: that result.rst added in the
// results viewer through its add button, its attempts shown as rows with what the client stored,
// and each row tied to the test file it was taken with.
#include "client/result/frmReport.h"
#include "client/result/result_handover.h"
#include "client/shell/frmLogin.h"
#include "client/shell/frmStartDescription.h"
#include "client/shell/mdlCommonFunction_startup.h"
#include "client/taking/answer_record.h"
#include "client/taking/ctrCompliance.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "client/taking/random_source.h"
#include "common/CryptAPI.h"
#include "common/answer_rule.h"
#include "common/file_format.h"
#include "common/msg_box.h"
#include "common/option_keys.h"
#include "common/passwords.h"
#include "common/testdoc.h"
#include "platform/settings/settings.h"
#include "support/answer_items.h"
#include "support/scripted_prompter.h"
#include "viewer/frmReport.h"
#include "viewer/matching.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/mdlListView.h"
#include "viewer/results_model.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <optional>

using namespace client::mdlCommonFunction;

namespace {

const QString kDemoName = QStringLiteral("Общие знания");
const QString kWithAnswers = QStringLiteral("С просмотром");

// Columns of the viewer's results table.
enum Column {
    Number,
    Name,
    Group,
    Test,
    Start,
    End,
    Minutes,
    Points,
    AllPoints,
    Grade,
    Right,
    Asked,
    Unanswered,
    Tips,
    TipPoints
};

// Answers the boxes of the road: the one-time offer to finish is declined (the learner goes on
// to the finish button), the finish confirmation is accepted. Anything else fails the test.
class RoadPrompter : public qd::Prompter {
public:
    RoadPrompter() : m_previous(qd::setPrompter(this)) {}
    ~RoadPrompter() override { qd::setPrompter(m_previous); }
    QList<int> seen;
    QStringList unexpected;

    qd::MsgResult message(const qd::MsgRequest &request) override {
        seen << request.textId;
        switch (request.textId) {
        case 1273: // everything answered: finish now?
            return qd::MsgResult::No;
        case 1125: // some unanswered: finish anyway?
        case 1130: // all answered: finish?
            return qd::MsgResult::Yes;
        default:
            unexpected << request.text;
            return qd::defaultAnswer(request.buttons);
        }
    }
    std::optional<QString> input(const qd::InputRequest &request) override {
        unexpected << request.prompt;
        return std::nullopt;
    }

private:
    qd::Prompter *m_previous;
};

// Runs `act` on the first visible top-level window of class T once it shows (a modal window
// opened by the click that is about to be made).
template <typename T> void whenShown(std::function<void(T *)> act) {
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(t);
                return;
            }
        }
    });
    timer->start();
}

template <typename T> T *visibleWindow() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

// The record and test question of the question on screen.
qd::xml::Node currentRecord() {
    return qd::questRecord(g_oResult, g_CurIndex);
}
qd::xml::Node currentTestQuest() {
    return qd::questNode(g_oTest, g_QuestOrder.at(g_CurIndex - 1));
}
bool currentIsRight() {
    return qd::answers::isGoodAnswer(currentTestQuest(), currentRecord());
}

// Whether the test's answer `number` (1-based) of the question on screen is a right one.
bool answerIsRight(int number) {
    const qd::xml::NodeList answers = currentTestQuest().children(u"answer");
    return answers.at(number - 1).child(u"is_right").text() == u"1";
}

// Types text as key presses (QTest::keyClicks only takes Latin-1).
void typeText(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void clickStripCell(client::frmTest *w, int cell) {
    const std::vector<int> edges =
        qd::progressCellEdges(w->pctPr->width(), static_cast<int>(g_QuestOrder.size()));
    const int x = (edges.at(cell - 1) + edges.at(cell)) / 2;
    QTest::mouseClick(w->pctPr, Qt::LeftButton, {}, QPoint(x, w->pctPr->height() / 2));
}

// The login window of a fresh start: `test` chosen from the list, name and group typed, Start
// pressed and the greeting passed. Returns the test window of the run.
client::frmTest *logIn(const QString &test) {
    g_CommandLine.clear();
    if (client::mdlCommonFunction::Main() != StartResult::RunEventLoop)
        return nullptr;
    QPointer<client::frmLogin> login = visibleWindow<client::frmLogin>();
    if (!login || !QTest::qWaitForWindowExposed(login))
        return nullptr;
    const int index = login->cmbTest->findText(test);
    if (index < 0)
        return nullptr;
    login->cmbTest->setFocus();
    while (login->cmbTest->currentIndex() < index)
        QTest::keyClick(login->cmbTest, Qt::Key_Down);
    while (login->cmbTest->currentIndex() > index)
        QTest::keyClick(login->cmbTest, Qt::Key_Up);
    if (!login->TestIsOpen)
        return nullptr;
    typeText(login->txtUserName, QStringLiteral("Иванов"));
    typeText(login->txtUserGroup, QStringLiteral("10Б"));
    bool greeted = false; // the demo test has a greeting
    whenShown<client::frmStartDescription>([&greeted](client::frmStartDescription *d) {
        greeted = true;
        QTest::mouseClick(d->cmdGoNext, Qt::LeftButton);
    });
    QTest::mouseClick(login->Command1, Qt::LeftButton);
    return greeted ? visibleWindow<client::frmTest>() : nullptr;
}

} // namespace

// The run's shuffles from one fixed seed. A clock seed sometimes shows the ordering question in
// its right order, and such a start counts as answered only once the order differs, so the run
// could not be both fully answered and right there.
class FixedSeed : public qd::LcgRandomSource {
public:
    FixedSeed() : qd::LcgRandomSource(0x2468Au) {}
    void randomize() override {}
};

class TestRoad : public QObject {
    Q_OBJECT

    FixedSeed m_seed;

    // The program folder of these runs; the viewer's part of the road reads its result.rst.
    QTemporaryDir m_folder;
    QDir m_home{m_folder.path()};

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        // A program folder of its own, with the demo test a new user finds beside the client.
        QVERIFY(QFile::copy(QStringLiteral(QD_BINARY_DIR "/bin/") + kDemoName + ".tst",
                            m_home.filePath(kDemoName + ".tst")));
        qputenv("QUADRELL_HOME", QFile::encodeName(m_home.path()));
        qd::settings::saveSetting("Language", "Language", "Russian");
        qd::settings::saveSetting("Client", "DontShowSplashScreen", "1");
        qd::settings::saveSetting("Report", "DontShowSplashScreen", "1");
        // The client's main() connects the test window to the result page; leaving the page
        // ends the client, and here the test goes on.
        client::installResultPage();
        client::frmReport::endClient = [] {};
        qd::setRng(&m_seed);
    }

    void cleanupTestCase() { qd::setRng(nullptr); }

    void learnerTakesTheDemoTest();
    void backToTheAnswersAndReturn();
    void viewerShowsAndMatchesTheRuns();
};

void TestRoad::learnerTakesTheDemoTest() {
    RoadPrompter prompter;
    QPointer<client::frmTest> w = logIn(kDemoName);
    QVERIFY(w);
    QVERIFY(!visibleWindow<client::frmLogin>());
    QCOMPARE(GetQuestionCountOfTest(), 5);
    QCOMPARE(g_Mode, ModeTest);
    QCOMPARE(static_cast<int>(g_QuestOrder.size()), 5);
    const qd::xml::Node info = g_oResult.selectSingleNode(u"results/result/info");
    QCOMPARE(info.child(u"username").text(), QStringLiteral("Иванов"));
    QCOMPARE(info.child(u"usergroup").text(), QStringLiteral("10Б"));

    // Each question answered through its own controls, the learner moving on with Next. The
    // multiple choice is answered wrong on purpose (one right planet left out).
    QSet<int> typesSeen;
    for (int asked = 1; asked <= 5; ++asked) {
        QCOMPARE(g_CurIndex, asked);
        const qd::QuestionType type = qd::questionType(currentTestQuest());
        typesSeen << static_cast<int>(type);
        const std::vector<qd::AnswerRow> rows = qd::readAnswerRows(currentRecord());
        const int n = static_cast<int>(rows.size());
        switch (type) {
        case qd::QuestionType::SingleChoice:
            for (int r = 0; r < n; ++r) {
                if (answerIsRight(rows[r].pos))
                    QTest::mouseClick(w->optAnswer.at(r), Qt::LeftButton);
            }
            QVERIFY(currentIsRight());
            break;
        case qd::QuestionType::MultipleChoice: {
            bool leftOut = false;
            for (int r = 0; r < n; ++r) {
                if (!answerIsRight(rows[r].pos))
                    continue;
                if (!leftOut) {
                    leftOut = true;
                    continue;
                }
                QTest::mouseClick(w->chkAnswer.at(r), Qt::LeftButton);
            }
            QVERIFY(qd::isAnswered(type, qd::readAnswerRows(currentRecord())));
            QVERIFY(!currentIsRight());
            break;
        }
        case qd::QuestionType::TextInput:
            // Typed and left by the Next button alone: the reply must not be lost.
            w->Text1->setFocus();
            typeText(w->Text1, QStringLiteral(" 366 "));
            break;
        case qd::QuestionType::Matching:
            // Each right-hand item dragged beside the left-hand item it belongs to.
            for (int row = 1; row <= n; ++row) {
                const std::vector<qd::AnswerRow> now = qd::readAnswerRows(currentRecord());
                int left = -1, partner = -1, here = -1;
                for (int k = 0; k < n; ++k) {
                    if (now[k].val1 == row)
                        left = k;
                    if (now[k].val2 == row)
                        here = k;
                }
                QVERIFY(left >= 0 && here >= 0);
                for (int k = 0; k < n; ++k) {
                    if (now[k].sel.toInt() == now[left].pos)
                        partner = k;
                }
                QVERIFY(partner >= 0);
                if (partner != here)
                    fixture::dragItem(w->sideB.at(partner), w->sideB.at(here));
            }
            QVERIFY(currentIsRight());
            break;
        case qd::QuestionType::Ordering:
            // Bubbled into order by the down buttons. A start already in order could not be
            // answered and right at once (see FixedSeed).
            QVERIFY2(!currentIsRight(), "the seed shows the ordering question in order");
            for (int pass = 0; pass < n && !currentIsRight(); ++pass) {
                for (int row = 1; row < n; ++row) {
                    const std::vector<qd::AnswerRow> now = qd::readAnswerRows(currentRecord());
                    int at = -1, below = -1;
                    for (int k = 0; k < n; ++k) {
                        if (now[k].val1 == row)
                            at = k;
                        if (now[k].val1 == row + 1)
                            below = k;
                    }
                    QVERIFY(at >= 0 && below >= 0);
                    if (now[at].pos > now[below].pos)
                        QTest::mouseClick(w->OrdeR.at(at)->btnDown, Qt::LeftButton);
                }
            }
            QVERIFY(currentIsRight());
            break;
        default:
            QFAIL("the demo test holds a question of an unknown type");
        }
        if (asked < 5)
            QTest::mouseClick(w->cmdNextQuest, Qt::LeftButton);
    }
    QCOMPARE(typesSeen, (QSet<int>{0, 1, 2, 3, 4}));

    // Everything answered (the typed reply too, left by Next alone): the offer to finish comes
    // once, after the last answer's event, and is declined.
    for (int asked = 1; asked <= 5; ++asked) {
        const qd::xml::Node record = qd::questRecord(g_oResult, asked);
        const qd::QuestionType type =
            qd::questionType(qd::questNode(g_oTest, g_QuestOrder.at(asked - 1)));
        QVERIFY2(qd::isAnswered(type, qd::readAnswerRows(record)),
                 qPrintable(QStringLiteral("question %1 (type %2) has no answer: %3")
                                .arg(asked)
                                .arg(static_cast<int>(type))
                                .arg(record.xml())));
    }
    QTRY_VERIFY_WITH_TIMEOUT(prompter.seen.contains(1273), 20000);
    QVERIFY(w->isVisible());

    // Moving about: the strip's first cell, the previous and next buttons, back to the end.
    clickStripCell(w, 1);
    QCOMPARE(g_CurIndex, 1);
    QTest::mouseClick(w->cmdNextQuest, Qt::LeftButton);
    QCOMPARE(g_CurIndex, 2);
    QTest::mouseClick(w->cmdPrevQuest, Qt::LeftButton);
    QCOMPARE(g_CurIndex, 1);
    clickStripCell(w, 5);
    QCOMPARE(g_CurIndex, 5);

    // Finish, confirmed: the test window hands over to the result page.
    QTest::mouseClick(w->cmdFinish, Qt::LeftButton);
    QTRY_VERIFY(client::ResultPage() && client::ResultPage()->isVisible());
    client::frmReport *page = client::ResultPage();
    QTRY_VERIFY(!w); // no review allowed by the demo test: the window is gone
    QCOMPARE(prompter.seen.count(1273), 1);
    QVERIFY(prompter.seen.contains(1130));

    // The page scores the run: four of five right, the multiple choice (1 point) missed.
    QCOMPARE(page->RightCount, 4);
    QCOMPARE(info.child(u"good_q").text(), QStringLiteral("4"));
    QCOMPARE(qd::readDecimal(info.child(u"point").text()), 6.0);
    QCOMPARE(qd::readDecimal(info.child(u"all_point").text()), 7.0);
    QVERIFY(!info.child(u"endtime").text().isEmpty());
    QCOMPARE(info.child(u"q_without_a").text(), QStringLiteral("0"));

    // result.rst in the program folder, read back through the result-file cipher.
    QTRY_VERIFY_WITH_TIMEOUT(page->ResultSaved, 20000);
    const QString resultFile = m_home.filePath(QStringLiteral("result.rst"));
    QCOMPARE(QDir::cleanPath(page->resultPath()), QDir::cleanPath(resultFile));
    const std::optional<QString> text =
        CryptAPI().DecryptFile(resultFile, qd::resultFilePassword());
    QVERIFY(text);
    qd::xml::Document stored;
    QVERIFY(stored.loadXml(*text));
    const qd::xml::NodeList results = stored.selectNodes(u"results/result");
    QCOMPARE(results.size(), 1);
    const qd::xml::Node storedInfo = results.at(0).child(u"info");
    QCOMPARE(storedInfo.child(u"username").text(), QStringLiteral("Иванов"));
    QCOMPARE(storedInfo.child(u"usergroup").text(), QStringLiteral("10Б"));
    QCOMPARE(storedInfo.child(u"testname").text(), kDemoName);
    QCOMPARE(storedInfo.child(u"testhash").text(), info.child(u"testhash").text());
    QCOMPARE(qd::readDecimal(storedInfo.child(u"point").text()), 6.0);
    QCOMPARE(storedInfo.child(u"good_q").text(), QStringLiteral("4"));

    // Every stored answer is the one given, and the one rule judges it as the page did.
    const qd::xml::NodeList records = results.at(0).children(u"quest");
    QCOMPARE(records.size(), 5);
    int right = 0;
    for (int asked = 1; asked <= 5; ++asked) {
        const qd::xml::Node record = records.at(asked - 1);
        const qd::xml::Node quest = qd::questNode(g_oTest, qd::answers::questionNumber(record));
        QVERIFY(!quest.isNull());
        const qd::QuestionType type = qd::questionType(quest);
        QVERIFY(qd::isAnswered(type, qd::readAnswerRows(record)));
        const bool good = qd::answers::isGoodAnswer(quest, record);
        QCOMPARE(good, type != qd::QuestionType::MultipleChoice);
        right += good ? 1 : 0;
        if (type == qd::QuestionType::TextInput)
            QCOMPARE(record.child(u"a").child(u"sel").text().trimmed(), QStringLiteral("366"));
        const std::vector<qd::AnswerRow> given =
            qd::readAnswerRows(qd::questRecord(g_oResult, asked));
        const std::vector<qd::AnswerRow> kept = qd::readAnswerRows(record);
        QCOMPARE(kept.size(), given.size());
        for (size_t k = 0; k < kept.size(); ++k) {
            QCOMPARE(kept[k].pos, given[k].pos);
            QCOMPARE(kept[k].sel, given[k].sel);
            QCOMPARE(kept[k].val1, given[k].val1);
            QCOMPARE(kept[k].val2, given[k].val2);
        }
    }
    QCOMPARE(right, 4);
    QCOMPARE(prompter.unexpected, QStringList());

    QTest::mouseClick(page->cmdExit, Qt::LeftButton);
    QTRY_VERIFY(!page->isVisible());
    delete page; // one run per client; the next case starts afresh
}

// A test that lets the learner see the answers: from the result page back to the test window in
// review mode, and from its finish back to the same result page, which stores the run once.
void TestRoad::backToTheAnswersAndReturn() {
    qd::xml::Document test;
    QVERIFY(OpenTestFile(test, m_home.filePath(kDemoName + ".tst")));
    qd::testoptions::setValue(test, QStringLiteral("show_answer"), QStringLiteral("1"));
    AddSoftHash(test);
    const QString name = kWithAnswers;
    QVERIFY(
        CryptAPI().EncryptFile(test.xml(), m_home.filePath(name + ".tst"), qd::testFilePassword()));

    RoadPrompter prompter;
    QPointer<client::frmTest> w = logIn(name);
    QVERIFY(w);
    QCOMPARE(g_TestName, name);
    QTest::mouseClick(w->cmdFinish, Qt::LeftButton); // nothing answered: 1125, Yes
    QTRY_VERIFY(client::ResultPage() && client::ResultPage()->isVisible());
    client::frmReport *page = client::ResultPage();
    QVERIFY(w && !w->isVisible()); // kept, hidden, for the answers
    QVERIFY(page->cmdBackToTest->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(page->ResultSaved, 20000);

    QTest::mouseClick(page->cmdBackToTest, Qt::LeftButton);
    QCOMPARE(g_Mode, ModeReview);
    QTRY_VERIFY(w->isVisible());
    QCOMPARE(g_CurIndex, 1);
    QTest::mouseClick(w->cmdNextQuest, Qt::LeftButton);
    QCOMPARE(g_CurIndex, 2);

    QTest::mouseClick(w->cmdFinish, Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(client::ResultPage(), page);
    QVERIFY(page->isVisible());
    QCOMPARE(prompter.seen, QList<int>{1125});
    QCOMPARE(prompter.unexpected, QStringList());

    // The first case's attempt and this one, each once.
    const std::optional<QString> text =
        CryptAPI().DecryptFile(m_home.filePath("result.rst"), qd::resultFilePassword());
    QVERIFY(text);
    qd::xml::Document stored;
    QVERIFY(stored.loadXml(*text));
    const qd::xml::NodeList results = stored.selectNodes(u"results/result");
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(1).child(u"info").child(u"testname").text(), name);
    QCOMPARE(results.at(1).child(u"info").child(u"q_without_a").text(), QStringLiteral("5"));

    QTest::mouseClick(page->cmdExit, Qt::LeftButton);
    QTRY_VERIFY(!page->isVisible());
    delete page;
    delete w.data();
}

// The teacher's end of the road: the result.rst of the two runs above, in the results viewer.
void TestRoad::viewerShowsAndMatchesTheRuns() {
    const QString resultFile = m_home.filePath(QStringLiteral("result.rst"));
    QVERIFY2(QFile::exists(resultFile), "the runs above store result.rst first");
    qd::ScriptedPrompter prompter;
    prompter.onFile = [&](const qd::FileRequest &request) {
        return request.kind == qd::FileKind::Open ? std::optional<qd::FileAnswer>({resultFile, 0})
                                                  : std::nullopt;
    };

    auto *window = new viewer::frmReport;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->cmdAddFile, Qt::LeftButton);
    prompter.onFile = nullptr;
    QCOMPARE(prompter.messageTexts(), QStringList());
    QCOMPARE(window->lstResult->count(), 1);

    // Both runs as rows, with what the client stored.
    qd::viewer::ResultsModel *model = window->model();
    QCOMPARE(model->rowCount(), 2);
    const QStringList demo = model->cells(0);
    QCOMPARE(demo.at(Name), QStringLiteral("Иванов"));
    QCOMPARE(demo.at(Group), QStringLiteral("10Б"));
    QCOMPARE(demo.at(Test), kDemoName);
    QCOMPARE(qd::readDecimal(demo.at(Points)), 6.0);
    QCOMPARE(qd::readDecimal(demo.at(AllPoints)), 7.0);
    QCOMPARE(demo.at(Right), QStringLiteral("4"));
    QCOMPARE(demo.at(Asked), QStringLiteral("5"));
    QCOMPARE(demo.at(Unanswered), QStringLiteral("0"));
    QVERIFY(!demo.at(Minutes).isEmpty()); // the client's dates read back
    const QStringList second = model->cells(1);
    QCOMPARE(second.at(Test), kWithAnswers);
    QCOMPARE(second.at(Unanswered), QStringLiteral("5"));

    // The demo test file is the very test of the first run; the second run's test only differs
    // from it in its settings.
    const QString demoTest = m_home.filePath(kDemoName + ".tst");
    QCOMPARE(viewer::mdlCommonFunc::MatchTestWithResults(
                 demoTest, viewer::mdlCommonFunc::GetTestHashes(demoTest)),
             2);
    QCOMPARE(model->tag(0), demoTest);
    QCOMPARE(viewer::mdlListView::RowColour(1),
             qd::viewer::matchColour(qd::viewer::MatchKind::Exact));
    QCOMPARE(viewer::mdlListView::RowColour(2),
             qd::viewer::matchColour(qd::viewer::MatchKind::SettingsChanged));
    const QString otherTest = m_home.filePath(kWithAnswers + ".tst");
    QVERIFY(viewer::mdlCommonFunc::MatchTestWithResults(
                otherTest, viewer::mdlCommonFunc::GetTestHashes(otherTest)) >= 1);
    QCOMPARE(model->tag(1), otherTest);
    QCOMPARE(viewer::mdlListView::RowColour(2),
             qd::viewer::matchColour(qd::viewer::MatchKind::Exact));
    delete window;
}

QTEST_MAIN(TestRoad)
#include "tst_road.moc"
