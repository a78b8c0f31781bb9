// What the author sets in the test settings reaches the test taker: each case writes options
// through the settings dialog's model, as Accept does, and the client then runs the test: the
// time limit that stops and scores, full screen, the previous button, a random pick of a fixed
// number of questions, renamed tip and theory tabs, the answer highlight, the print button with
// its margins, the switched-off result file, the mirror on a real Samba share, and a result
// template with its variables filled.
#include "client/result/frmReport.h"
#include "client/result/result_handover.h"
#include "client/shell/login_rules.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "client/taking/run_options.h"
#include "common/testdoc.h"
#include "editor/settings/options_model.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "support/result_page.h"
#include "support/result_xml.h"
#include "support/scripted_prompter.h"
#include "support/smb_server.h"

#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

using namespace client::mdlCommonFunction;
using qd::editor::OptionsModel;

namespace {

// A test of `count` single-choice questions (question 1 with a tip and a theory part), its
// options set by `author` through the dialog's model and accepted.
QString authored(const std::function<void(OptionsModel &)> &author, int count = 4) {
    // The options go in last: the model loads the finished document together with its question
    // count, and accept writes into that same document, whose text is then returned.
    qd::xml::Document doc;
    BuildNewTest(doc);
    qd::xml::Node questions = doc.documentElement().child(u"questions");
    // The count is read again on each pass, so questions that BuildNewTest already made count
    // toward the total, and none is removed if there are more.
    while (GetQuestionCount(doc) < count)
        AddQuestion(questions, qd::QuestionType::SingleChoice);
    for (int i = 1; i <= count; ++i) {
        qd::xml::Node q = qd::questNode(doc, i);
        q.child(u"type").setText(QStringLiteral("1"));
        q.child(u"question").setText(QStringLiteral("{\\rtf1 Question %1}").arg(i));
        q.child(u"answer").child(u"is_right").setText(QStringLiteral("1"));
    }
    qd::xml::Node first = qd::questNode(doc, 1);
    AddNode(first, QStringLiteral("tip"), QStringLiteral("{\\rtf1 a tip}"));
    AddNode(first, QStringLiteral("instruction"), QStringLiteral("{\\rtf1 theory}"));
    OptionsModel model;
    OptionsModel::Environment env;
    env.questionCount = count;
    model.load(doc, env);
    // Set before author runs, so a case can still replace it.
    model.s.txtPass = QStringLiteral("author");
    author(model);
    // A refused accept gives an empty text, which openInClient turns into false, so the case stops
    // at its QVERIFY instead of running a test without its settings.
    if (model.accept() != OptionsModel::AcceptResult::Written)
        return {};
    return doc.xml();
}

// Makes the text the client's current test. g_oTest is emptied first, so a failed open cannot
// leave the previous test in place; the run state comes last because its question count is read
// from the test just opened.
bool openInClient(const QString &xml) {
    g_oTest = qd::xml::Document();
    if (xml.isEmpty() || !OpenTestText(xml))
        return false;
    resetRunState({.testName = QStringLiteral("Settings"),
                   .userName = QStringLiteral("Petrov"),
                   .userGroup = QStringLiteral("7B"),
                   .countQuest = GetQuestionCount(g_oTest)});
    return true;
}

// A file that gives no names counts as an empty list, so comparing it with the expected names
// fails as an ordinary mismatch.
QStringList names(const QString &path) {
    return fixture::names(path).value_or(QStringList());
}

// Loads the result document of a finished run of the test in g_oTest, for the result page.
void finishedRun() {
    // QVERIFY returns from the function it stands in, so this helper has to stay void, and a
    // failure here ends the helper and not the case that called it.
    g_oResult = qd::xml::Document();
    QVERIFY(g_oResult.loadXml(QStringLiteral(
        "<?xml version=\"1.0\"?><results><result><info><version>1</version>"
        "<starttime>05.03.2024 10:00:00</starttime><endtime>05.03.2024 10:04:30</endtime>"
        "<testname>Settings</testname><username>Petrov</username><usergroup>7B</usergroup>"
        "<point>0</point><all_point>1</all_point><good_q>0</good_q><verdikt></verdikt></info>"
        "<quest><rn>1</rn><a><pos>1</pos><sel>1</sel></a><a><pos>2</pos><sel>0</sel></a></quest>"
        "</result></results>")));
    // Matches the single quest element above, not the four questions authored makes by default. It
    // has to follow openInClient, which resets the run.
    g_CountQuest = 1;
    g_Mode = ModeTest;
}

} // namespace

// Cases share the client's globals: authored produces the test text, openInClient puts it in
// g_oTest, and the forms read their settings from there when they are built or shown. So a case
// must open its test before it creates a form, and init and cleanup put the shared hooks and state
// back around each one.
class TestSettingsToClient : public QObject {
    Q_OBJECT
    QList<qd::Handover> handovers;
    // The handler that was in place before init, kept so that cleanup can restore it.
    qd::ResultPage previous;
    // A new folder for each case; assigning the next one deletes the one before with its files.
    std::unique_ptr<QTemporaryDir> home;

private slots:
    void initTestCase() {
        // An empty hook, so that a report page calling it has no effect on the test process.
        client::frmReport::endClient = [] {};
        qd::codepage::setCurrent(1251);
    }
    void init() {
        // Static because setRng is given its address, which must stay valid after init returns.
        // Seeding it again each time keeps a case's random picks independent of the cases run
        // before it.
        static qd::LcgRandomSource fixed(5);
        fixed.seed(5);
        qd::setRng(&fixed);
        handovers.clear();
        // Handovers are collected instead of opening a result page, so a case can count them.
        previous = qd::setResultPage([this](const qd::Handover &h) { handovers.append(h); });
        home = std::make_unique<QTemporaryDir>();
        // Result files land in this folder; resultFileSwitchedOff looks for result.rst there.
        qputenv("QUADRELL_HOME", QFile::encodeName(home->path()));
    }
    // Qt Test calls this after a failed case too, so state is restored here and not at the end of
    // the cases, which a failed QVERIFY would skip.
    void cleanup() {
        qd::setRng(nullptr);
        qd::setResultPage(previous);
        resetRunState();
    }

    void timeLimitStopsAndScores() {
        QVERIFY(openInClient(authored([](OptionsModel &m) {
            m.setTimeLimit(true);
            // A limit of 1 is typed on purpose: it is raised to 2, which is the value read back
            // below.
            m.typeTimeLimit(1);
            // This choice makes the run end at the limit; onlyWarnKeepsTheTestOpen leaves it alone
            // and the test stays open.
            m.s.cmbTimeLimit = 1;
        })));
        const qd::RunOptions o = qd::readRunOptions(g_oTest);
        QCOMPARE(o.timeLimit, 2); // the dialog's lower bound
        QVERIFY(o.showLimit);
        // Declared before the form so that it is destroyed after it and can take messages for as
        // long as the form lives.
        qd::ScriptedPrompter prompter;
        client::frmTest w;
        // A fixed reading in place of a clock, and TimerProc called by hand below, let the limit
        // be reached without waiting.
        w.setElapsedSource([] { return 120; });
        w.show();
        w.TimerProc();
        QVERIFY(!w.clockRunning());
        // Retries while events are processed, since the handover may arrive only after TimerProc
        // has returned.
        QTRY_COMPARE(handovers.size(), 1);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 1122);
    }

    void onlyWarnKeepsTheTestOpen() {
        QVERIFY(openInClient(authored([](OptionsModel &m) {
            m.setTimeLimit(true);
            m.typeTimeLimit(2);
        })));
        client::frmTest w;
        // Well past the limit of 2: the timer case above already ends at a reading of 120.
        w.setElapsedSource([] { return 200; });
        w.show();
        w.TimerProc();
        QVERIFY(w.clockRunning());
        QVERIFY(handovers.isEmpty());
        // The test is still unfinished here, so the case closes the form itself.
        w.closeByProgram();
    }

    void navigationAndScreen() {
        QVERIFY(openInClient(authored([](OptionsModel &m) {
            m.s.chkFullScreen = true;
            m.s.chkAddButtonPrevios = true;
            m.setLimitButton(true);
            // Picks which button the limit applies to: with 1 the next button is restricted and
            // the previous one is not, as the last two checks show.
            m.s.optDisableButton = 1;
        })));
        const qd::RunOptions o = qd::readRunOptions(g_oTest);
        QVERIFY(o.fullScreen);
        QVERIFY(o.showPrevious);
        QVERIFY(o.disButtNext);
        QVERIFY(!o.disButtPrev);
        // The same test opened without those settings.
        QVERIFY(openInClient(authored([](OptionsModel &) {})));
        // Opening the second test must replace the first one's options completely; a leftover
        // value would show up in these checks.
        const qd::RunOptions plain = qd::readRunOptions(g_oTest);
        QVERIFY(!plain.fullScreen);
        QVERIFY(!plain.showPrevious);
        QVERIFY(!plain.disButtNext);
    }

    void previousButtonShows_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void previousButtonShows() {
        QFETCH(bool, on);
        QVERIFY(openInClient(authored([on](OptionsModel &m) { m.s.chkAddButtonPrevios = on; })));
        client::frmTest w;
        // Qt reports a child of a hidden window as not visible, so without show the "on" row would
        // fail.
        w.show();
        QCOMPARE(w.cmdPrevQuest->isVisible(), on);
        w.closeByProgram();
    }

    // Random order with a fixed count: the test taker cannot choose, and each run asks that many
    // different questions, not always in the stored order.
    void randomFixedCount() {
        // Made once and opened again for each run, so that the order can differ only through the
        // random picks.
        const QString xml = authored(
            [](OptionsModel &m) {
                m.s.chkRandomQuestions = true;
                m.setHardQuest(true);
                m.typeHardQuest(3);
            },
            8);
        QVERIFY(openInClient(xml));
        QVERIFY(qd::readRunOptions(g_oTest).randomQuest);
        // Gets the test's 8 questions and the stored option 3, and must answer with a fixed count
        // of 3 instead of leaving the choice open.
        const qd::login::CountChoice choice = qd::login::countForTest(
            GetQuestionCount(g_oTest),
            qd::wholeNumber(GetOptionText(QStringLiteral("fixedcountquest"))));
        QVERIFY(choice.fixed);
        QCOMPARE(choice.value, 3);
        std::set<std::vector<int>> orders;
        // The random source is seeded in init and not between runs, so each run draws on from the
        // last. Seeding it inside the loop would repeat one order six times and fail the final
        // check.
        for (int run = 0; run < 6; ++run) {
            QVERIFY(openInClient(xml));
            // openInClient has just reset the run with all 8 questions, so the chosen 3 must be
            // set after it and before the form exists.
            g_CountQuest = choice.value;
            client::frmTest w;
            w.show();
            QCOMPARE(int(g_QuestOrder.size()), 3);
            // A set drops duplicates, so a size of 3 proves that no question was picked twice.
            QCOMPARE(int(std::set<int>(g_QuestOrder.begin(), g_QuestOrder.end()).size()), 3);
            orders.insert(g_QuestOrder);
            w.closeByProgram();
        }
        // Whole vectors are compared, so 1,2,3 and 2,1,3 count as two orders. One differing run is
        // enough.
        QVERIFY(orders.size() > 1);
    }

    void renamedTabs() {
        QVERIFY(openInClient(authored([](OptionsModel &m) {
            m.setRenameTip(true);
            m.s.txtRenameTip = QStringLiteral("Hint");
            m.setRenameTeory(true);
            m.s.txtRenameTeory = QStringLiteral("Reading");
        })));
        client::frmTest w;
        // The first question shown is the one authored gave a tip, so its tab is there to be read.
        w.show();
        QStringList captions;
        for (int i = 0; i < w.TabStrip1->count(); ++i)
            captions << w.TabStrip1->tabText(i);
        QVERIFY2(captions.contains(QStringLiteral("Hint")), qPrintable(captions.join('|')));
        // The theory tab shows in review; the run holds its caption.
        QCOMPARE(g_RenameTeory, QStringLiteral("Reading"));
        w.closeByProgram();
    }

    void highlightColour() {
        QVERIFY(openInClient(authored([](OptionsModel &m) { m.setHighLight(true, 0x00FFFF); })));
        QCOMPARE(qd::readRunOptions(g_oTest).highlightColour, 0x00FFFF);
        client::frmTest w;
        w.show();
        QCOMPARE(g_HighLightColour, 0x00FFFF);
        w.closeByProgram();
        QVERIFY(openInClient(authored([](OptionsModel &m) { m.setHighLight(false); })));
        // Switched off reads as -1, which no colour value can equal, so it stays distinct from
        // black, which is 0.
        QCOMPARE(qd::readRunOptions(g_oTest).highlightColour, -1);
    }

    // The print button, and the margins the sheet is printed with (read back from the PDF).
    void printButtonAndMargins() {
        QVERIFY(openInClient(authored([](OptionsModel &m) {
            m.setAddPrintButton(true);
            m.typeMargin(0, 30); // left
            m.typeMargin(2, 25); // top
        })));
        finishedRun();
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        page.show();
        QVERIFY(page.cmdPrint->isVisible());
        const QString pdf = home->filePath(QStringLiteral("sheet.pdf"));
        // Stands in for the print dialog: it turns the printer to a PDF file, and returning true
        // lets the printing go on. It holds pdf by reference, so pdf must outlive the click.
        prompter.onPrint = [&](const qd::PrintRequest &r) {
            r.printer->setOutputFormat(QPrinter::PdfFormat);
            r.printer->setOutputFileName(pdf);
            r.printer->setPageSize(QPageSize(QPageSize::A4));
            return true;
        };
        page.cmdPrint->click();
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // A missing tool fails the case instead of skipping it, so the margins cannot go unchecked
        // unnoticed.
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is not installed");
        QProcess p;
        // With -bbox the output lists each word with its box in points, and the final dash sends
        // it to standard output.
        p.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
        // Only the first word is used; its left and top edges are taken as the corner of the
        // printed area.
        const QRegularExpressionMatch m = word.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html.left(1000)));
        // PDF lengths are in points, 72 to the inch. A left margin of 30 mm is about 85.0 points,
        // so xMin may lie between about 80.8 and 89.3; the top, 25 mm or about 70.9 points, has
        // twice that slack.
        const double mmPerPoint = 25.4 / 72.0;
        QVERIFY2(std::abs(m.captured(1).toDouble() * mmPerPoint - 30.0) < 1.5,
                 qPrintable(m.captured(1)));
        QVERIFY2(std::abs(m.captured(2).toDouble() * mmPerPoint - 25.0) < 3.0,
                 qPrintable(m.captured(2)));
        // The page saves its result in the background of the case, so wait for it before the page
        // and the folder go away.
        QVERIFY(fixture::waitForSaves(page, 1));

        QVERIFY(openInClient(authored([](OptionsModel &) {})));
        finishedRun();
        client::frmReport plain;
        plain.show();
        QVERIFY(!plain.cmdPrint->isVisible());
        QVERIFY(fixture::waitForSaves(plain, 1));
    }

    void resultFileSwitchedOff() {
        const QString mirror = home->filePath(QStringLiteral("mirror.rst"));
        QVERIFY(openInClient(authored([&](OptionsModel &m) {
            m.s.chkDisableStandartResult = true;
            m.setRemoteResult(true);
            m.s.txtUNCPath = mirror;
        })));
        finishedRun();
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        // One save is expected, the mirror alone, because the standard file is switched off.
        QVERIFY(fixture::waitForSaves(page, 1));
        QVERIFY(!QFileInfo::exists(home->filePath(QStringLiteral("result.rst"))));
        QCOMPARE(names(mirror), QStringList{"Petrov"});
    }

    // The mirror on a share under the account given in the dialog, tested there first.
    void mirrorOnShare() {
        SmbServer server;
        // An empty text means the server is running; otherwise it is the reason, shown as the
        // failure message.
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QString unc = server.uncPath(QStringLiteral("class/mirror.rst"));
        QDir(server.sharePath()).mkpath(QStringLiteral("class"));
        // Each hex digit 7 grants read, write and execute, here to owner, user, group and others,
        // so the share's account can write whoever runs the tests.
        QFile::setPermissions(server.sharePath() + QStringLiteral("/class"),
                              QFileDevice::Permissions(0x7777));
        qd::ScriptedPrompter prompter;
        QVERIFY(openInClient(authored([&](OptionsModel &m) {
            m.setRemoteResult(true);
            m.s.txtUNCPath = unc;
            m.setNeedNTAuth(true);
            m.s.txtNTLogin = SmbServer::account();
            // The password goes in as a user would type it, focus in, edit, focus out, and not
            // straight into the settings.
            m.passwordFocusIn();
            m.passwordEdited(QLatin1String(SmbServer::Password));
            m.passwordFocusOut();
        })));
        finishedRun();
        client::frmReport page;
        // Two saves this time: the standard result file and the mirror.
        QVERIFY(fixture::waitForSaves(page, 2));
        QVERIFY(page.MirrorSaved);
        // Read through the server's local folder and not the UNC path, which shows that the file
        // really arrived on the share.
        QCOMPARE(names(server.sharePath() + QStringLiteral("/class/mirror.rst")),
                 QStringList{"Petrov"});
        QVERIFY(prompter.messages.isEmpty());
        server.stop();
    }

    // A result template the author wrote shows with its variables filled.
    void resultTemplate() {
        QVERIFY(openInClient(authored([](OptionsModel &) {})));
        // Edits the open test directly, so it must come before the page is built, which is when
        // the sheet is filled.
        qd::xml::Node t = g_oTest.documentElement().child(u"options").child(u"template_result");
        qd::RichTextBox box;
        box.setPlainText(QStringLiteral("Learner ?01? of ?13? scored ?07? of ?08? in ?04?"));
        t.setText(box.TextRTF());
        finishedRun();
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        // With finishedRun's data ?01? becomes Petrov, ?13? becomes 7B and ?04? becomes Settings.
        const QString sheet = page.RichTextBox1->toPlainText();
        QVERIFY2(sheet.contains(QStringLiteral("Learner Petrov of 7B scored")), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("in Settings")), qPrintable(sheet));
        // Catches any variable from ?01? to ?09? left unfilled; ?13? is covered by the first
        // check.
        QVERIFY(!sheet.contains(QStringLiteral("?0")));
        QVERIFY(fixture::waitForSaves(page, 1));
    }
};

QTEST_MAIN(TestSettingsToClient)
#include "tst_settings_to_client.moc"
