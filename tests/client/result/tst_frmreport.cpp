// The result page: the filled sheet and the values written into the result, the exit countdown,
// the saving of both files with its messages and the side file, leaving and closing, printing to
// PDF, and the layout.
#include "support/result_page.h"
#include "support/result_xml.h"
#include "support/scripted_prompter.h"

#include "client/result/cPrnDlg.h"
#include "client/result/frmReport.h"
#include "client/result/mdlPrint.h"
#include "client/taking/mdlCommonFunction.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace client::mdlCommonFunction;

namespace {

// RTF sheet with numbered fields that the page fills in. With the run from loadRun, ?01? becomes
// Petrov, ?07? and ?08? become 2 and 3, ?10? becomes 67 and ?02? becomes good;
// sheetAndResultValues checks these, so a change here must be matched there.
const char *const kTemplate = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                              "Name ?01?\\par Points ?07? of ?08? (?10?)\\par Grade ?02?\\par}";

// The values are strings because they go as they are into the option elements, which lets a test
// give an empty waitonresult as well as a number.
struct Options {
    QString waitOnResult = QStringLiteral("0");
    QString disStResult = QStringLiteral("0");
    QString showAnswer = QStringLiteral("0");
    QString allowPrint = QStringLiteral("0");
    // Escaped before it goes into the test document. Tests that set it and leave the result file
    // on wait for two saves; with it empty they wait for one.
    QString mirrorPath;
    QString margin; // e.g. "<l>10</l>..." or empty for none
};

// Sets the globals the page works from, so it has to run before the page is made. It also puts
// g_Mode back to ModeTest, so a test of the review mode sets its mode after this call.
void loadRun(const Options &o) {
    // The call of arg with several strings fills the places in one pass, so a % sign inside the
    // template or the path is not taken for another place. The margin goes in unescaped because it
    // is markup itself.
    const QString test =
        QStringLiteral(
            "<test><questions><quest><type>1</type><question>q</question><answer><text>a</text>"
            "<is_right>1</is_right></answer><answer><text>b</text><is_right>0</is_right></answer>"
            "<point>2</point></quest><quest><type>2</type><question>q</question><answer><text>"
            "Paris</text><is_right>0</is_right></answer><point>1</point></quest></questions>"
            "<options><version>2</version><template_result>%1</template_result>"
            "<waitonresult>%2</waitonresult><dis_st_result>%3</dis_st_result>"
            "<mirror><path>%4</path><nt_user></nt_user><nt_passw></nt_passw></mirror>"
            "<show_answer>%5</show_answer><allow_print_button>%6</allow_print_button>%7"
            "</options><category><cat><level>2</level><condition>3</condition><name>good</name>"
            "<descr>{\\rtf1 fine}</descr></cat><cat><level>0</level><condition>3</condition>"
            "<name>weak</name><descr>{\\rtf1 try again}</descr></cat></category></test>")
            .arg(QString::fromLatin1(kTemplate).toHtmlEscaped(), o.waitOnResult, o.disStResult,
                 o.mirrorPath.toHtmlEscaped(), o.showAnswer, o.allowPrint,
                 o.margin.isEmpty() ? QString()
                                    : QStringLiteral("<margin>%1</margin>").arg(o.margin));
    // Copies of a Document share one state. Assigning a new one, rather than loading into the old,
    // leaves an object that still holds the preceding run's document untouched.
    g_oTest = qd::xml::Document();
    QVERIFY(g_oTest.loadXml(test));
    g_oResult = qd::xml::Document();
    // Points, good_q and verdikt start as 0, 0 and empty, so the values found later must have been
    // written by the page. Question 1 is worth 2 points and has its right answer (pos 1) selected;
    // question 2 is worth 1 and got london instead of Paris. That makes 2 of 3 points.
    QVERIFY(g_oResult.loadXml(QStringLiteral(
        "<?xml version=\"1.0\"?><results><result><info><version>1</version>"
        "<starttime>05.03.2024 10:00:00</starttime><endtime>05.03.2024 10:04:30</endtime>"
        "<testname>Geo</testname><username>Petrov</username><usergroup>7B</usergroup>"
        "<point>0</point><all_point>3</all_point><good_q>0</good_q><verdikt></verdikt></info>"
        "<quest><rn>1</rn><a><pos>2</pos><sel>0</sel></a><a><pos>1</pos><sel>1</sel></a></quest>"
        "<quest><rn>2</rn><a><pos>1</pos><sel>london</sel></a></quest></result></results>")));
    // Must equal the number of quest elements in both documents above.
    g_CountQuest = 2;
    g_UserGroup = QStringLiteral("7B");
    g_Mode = ModeTest;
}

// Reads from the live result document, so it shows what the page has written so far. A missing
// field gives an empty string, since a null node reads as empty.
QString info(const char16_t *field) {
    return g_oResult.documentElement().child(u"result").child(u"info").child(field).text();
}

} // namespace

// Each test gets its own temporary home folder, loads a run with loadRun, then makes a prompter
// and a page. Saving goes on after the page's constructor returns, so the tests wait for it with
// waitForSaves before looking at files or letting the page go.
class TestFrmReport : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;

    // The page is not given this path: it finds the folder through QUADRELL_HOME, which init sets.
    QString resultFile() const { return home->filePath(QStringLiteral("result.rst")); }

private slots:
    void initTestCase() {
        // Replaced by a function that does nothing, so that leaving the page in a test does not
        // run the client's own ending in the middle of the test run.
        client::frmReport::endClient = [] {};
        // Code page and locale are fixed so that the outcome does not depend on the settings of
        // the machine. 1251 is also the code page the RTF template declares.
        qd::codepage::setCurrent(1251);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void init() {
        // The new folder is made before the old one is destroyed, and destroying a QTemporaryDir
        // removes its files, so no result file passes from one test to the next.
        home = std::make_unique<QTemporaryDir>();
        // Has to be set before a page is made, because the page's files are looked for under it.
        qputenv("QUADRELL_HOME", QFile::encodeName(home->path()));
    }

    void sheetAndResultValues() {
        loadRun({});
        // The page is never handed the prompter, yet its messages arrive there. It is declared
        // before the page so that it outlives it and is still there while the page is being
        // destroyed.
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        const QString text = page.RichTextBox1->document()->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Name Petrov")), qPrintable(text));
        // 2 of 3 points is 66.7 percent, shown rounded as 67.
        QVERIFY(text.contains(QStringLiteral("Points 2 of 3 (67)")));
        QVERIFY(text.contains(QStringLiteral("Grade good")));
        // Counts questions, not points: the one right answer brought 2 points.
        QCOMPARE(page.RightCount, 1);
        QCOMPARE(info(u"point"), QStringLiteral("2"));
        QCOMPARE(info(u"good_q"), QStringLiteral("1"));
        QCOMPARE(info(u"verdikt"), QStringLiteral("good"));
        QCOMPARE(page.windowTitle(), QStringLiteral("Quadrell - Результат"));
        QVERIFY(page.cmdExit->isEnabled());
        QVERIFY(page.cmdPrint->isHidden());
        QVERIFY(page.cmdBackToTest->isHidden());
        QVERIFY(fixture::waitForSaves(page, 1));
    }

    // The last row has the same option value as the first and differs in the mode alone, which
    // shows that review overrides the option.
    void exitCountdown_data() {
        QTest::addColumn<QString>("wait");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("counts");
        QTest::newRow("1 waits") << "1" << ModeTest << true;
        QTest::newRow("2 waits like 1") << "2" << ModeTest << true;
        QTest::newRow("empty waits") << "" << ModeTest << true;
        QTest::newRow("0 does not") << "0" << ModeTest << false;
        QTest::newRow("review does not") << "1" << ModeReview << false;
    }
    void exitCountdown() {
        QFETCH(QString, wait);
        QFETCH(int, mode);
        QFETCH(bool, counts);
        Options o;
        o.waitOnResult = wait;
        loadRun(o);
        // After loadRun, which would set it back to ModeTest.
        g_Mode = mode;
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        QCOMPARE(page.cmdExit->isEnabled(), !counts);
        QCOMPARE(page.Timer1->isActive(), counts);
        // The number of seconds appears with the first tick, so the caption is plain here whether
        // the page counts or not.
        QCOMPARE(page.cmdExit->text(), QStringLiteral("Выход"));
        if (!counts)
            return;
        // The timer's handler is called directly, so the test need not last the whole minute. This
        // first tick takes the count from 60 to 59.
        page.Timer1_Timer();
        QCOMPARE(page.cmdExit->text(), QStringLiteral("Выход (59 сек)"));
        // The close box does nothing meanwhile.
        page.show();
        page.close();
        QVERIFY(page.isVisible());
        // 58 more ticks take the caption from 59 to 1. The button is still disabled then; the
        // sixtieth tick, after the loop, enables it and stops the timer.
        for (int i = 1; i < 59; ++i)
            page.Timer1_Timer();
        QCOMPARE(page.cmdExit->text(), QStringLiteral("Выход (1 сек)"));
        QVERIFY(!page.cmdExit->isEnabled());
        page.Timer1_Timer();
        QVERIFY(page.cmdExit->isEnabled());
        QCOMPARE(page.cmdExit->text(), QStringLiteral("Выход"));
        QVERIFY(!page.Timer1->isActive());
        QVERIFY(fixture::waitForSaves(page, mode == ModeReview ? 0 : 1));
    }

    void bothFilesHoldTheAttempt() {
        Options o;
        // Nothing in the test makes the folders share and class, so the save has to create them.
        o.mirrorPath = home->filePath(QStringLiteral("share/class/mirror.rst"));
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        // Two saves, one for the result file and one for the mirror.
        QVERIFY(fixture::waitForSaves(page, 2));
        QVERIFY(page.ResultSaved);
        QVERIFY(page.MirrorSaved);
        QVERIFY(!page.Image1->pixmap().isNull());
        QVERIFY(!page.Image2->pixmap().isNull());
        // A file that gives no names at all counts as an empty list here, so a missing or
        // unreadable file fails the comparison.
        QCOMPARE(fixture::names(resultFile()).value_or(QStringList()), QStringList{"Petrov"});
        QCOMPARE(fixture::names(o.mirrorPath).value_or(QStringList()), QStringList{"Petrov"});
        QVERIFY(prompter.messages.isEmpty());
        // The first retry finds both done and stops the retries.
        page.tmrSave_Timer();
        QVERIFY(!page.tmrSave->isActive());
    }

    void resultFileSwitchedOff() {
        Options o;
        // With dis_st_result at 1 the result file is left out and the mirror is the one file
        // written, hence one save below.
        o.disStResult = QStringLiteral("1");
        o.mirrorPath = home->filePath(QStringLiteral("mirror.rst"));
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        QVERIFY(fixture::waitForSaves(page, 1));
        QVERIFY(!QFileInfo::exists(resultFile()));
        QCOMPARE(fixture::names(o.mirrorPath).value_or(QStringList()), QStringList{"Petrov"});
    }

    void reviewWritesNothing() {
        loadRun({});
        g_Mode = ModeReview;
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        QVERIFY(!page.tmr->isActive());
        QSignalSpy spy(&page, &client::frmReport::saveFinished);
        // Lets the event loop run, so that a save begun by a timer would have time to show.
        // Counting at once would prove nothing.
        QTest::qWait(300);
        QCOMPARE(spy.count(), 0);
        QVERIFY(!QFileInfo::exists(resultFile()));
    }

    void failingMirrorIsToldOnceAndKeptInASideFile() {
        Options o;
        QFile plain(home->filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Its folder is a regular file: it cannot be written, for root too.
        o.mirrorPath = home->filePath(QStringLiteral("plain/mirror.rst"));
        o.waitOnResult = QStringLiteral("0");
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        // waitForSaves counts finished saves, failed ones too: the result file succeeds and the
        // mirror fails, and both make up the 2.
        QVERIFY(fixture::waitForSaves(page, 2));
        QVERIFY(page.ResultSaved);
        QVERIFY(!page.MirrorSaved);
        // Told at once, and the attempt is kept in a side file from then on.
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(prompter.messages[0].text.contains(o.mirrorPath));
        const QString side = page.sideFilePath();
        QVERIFY(!side.isEmpty());
        // The side file lies directly in the home folder, beside the result file, where writing is
        // possible although the mirror's place is not.
        QCOMPARE(QFileInfo(side).absolutePath(), QFileInfo(home->path()).absoluteFilePath());
        QCOMPARE(fixture::names(side).value_or(QStringList()), QStringList{"Petrov"});
        QVERIFY(prompter.messages[0].text.contains(QFileInfo(side).fileName()));
        // The retry fails again, without a second message.
        page.tmrSave_Timer();
        // One save this time: the result file is already stored, so the retry takes up the mirror
        // alone.
        QVERIFY(fixture::waitForSaves(page, 1));
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(page.tmrSave->isActive());

        page.cmdExit->click();
        // Leaving with the mirror still unsaved keeps the side file already written and brings no
        // further message.
        QCOMPARE(page.sideFilePath(), side);
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(page.isHidden());
    }

    void unreadableResultFileIsLeftAloneAndRetried() {
        QFile other(resultFile());
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("other data");
        other.close();
        loadRun({});
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        QVERIFY(fixture::waitForSaves(page, 1));
        QVERIFY(!page.ResultSaved);
        QVERIFY(page.Image1->pixmap().isNull());
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(prompter.messages[0].text.contains(QStringLiteral("result.rst")));
        // Read back through the same QFile, closed above. Content that is not a result file must
        // survive the failed save byte for byte.
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("other data"));
    }

    void exitAsksAboutPrinting() {
        Options o;
        o.allowPrint = QStringLiteral("1");
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        page.show();
        QVERIFY(fixture::waitForSaves(page, 1));
        // The answer is queued before the click because the question is asked and answered inside
        // it.
        prompter.answers << qd::MsgResult::No;
        page.cmdExit->click();
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 1033);
        QCOMPARE(prompter.messages[0].titleId, 1034);
        QVERIFY(page.isVisible());
        // Closing asks the same.
        prompter.answers << qd::MsgResult::No;
        page.close();
        QCOMPARE(prompter.messages.size(), 2);
        QVERIFY(page.isVisible());
        prompter.answers << qd::MsgResult::Yes;
        page.close();
        QVERIFY(page.isHidden());
    }

    void quickExitStillStoresTheAttempt() {
        loadRun({});
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        page.show();
        // Before the first save ran: it runs now and the page closes once it is done.
        page.cmdExit->click();
        QVERIFY(fixture::waitForSaves(page, 1));
        QCOMPARE(fixture::names(resultFile()).value_or(QStringList()), QStringList{"Petrov"});
        QVERIFY(page.isHidden());
        // The result file took the attempt, so no side file was needed.
        QVERIFY(page.sideFilePath().isEmpty());
    }

    void backToTheAnswersKeepsSaving() {
        Options o;
        o.showAnswer = QStringLiteral("1");
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        int shown = 0;
        page.backToAnswers = [&] {
            // The mode must already be review when the callback runs. A failed QCOMPARE returns
            // from the lambda before the count goes up, so the check of shown fails as well.
            QCOMPARE(g_Mode, ModeReview);
            ++shown;
        };
        QVERIFY(!page.cmdBackToTest->isHidden());
        QCOMPARE(page.cmdBackToTest->text(), QStringLiteral("Просмотреть ответы"));
        page.cmdBackToTest->click();
        QCOMPARE(shown, 1);
        // Going to review from the page does not cancel the save still due, unlike a page opened
        // in review mode, which saves nothing.
        QVERIFY(fixture::waitForSaves(page, 1));
        QCOMPARE(fixture::names(resultFile()).value_or(QStringList()), QStringList{"Petrov"});
    }

    void printsTheSheetToPdf() {
        Options o;
        o.allowPrint = QStringLiteral("1");
        o.margin = QStringLiteral("<l>10</l><r>10</r><t>20</t><b>10</b>");
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        const QString pdf = home->filePath(QStringLiteral("sheet.pdf"));
        int asked = 0;
        // Stands in for the print dialog. Returning false is a cancel, so a request with other
        // page limits leaves Printed false and fails the test below.
        prompter.onPrint = [&](const qd::PrintRequest &r) {
            ++asked;
            // The result page's defaults.
            if (r.minPage != 1 || r.maxPage != 9999 || r.pageSetup)
                return false;
            r.printer->setOutputFormat(QPrinter::PdfFormat);
            r.printer->setOutputFileName(pdf);
            // A fixed paper size keeps the page count and the measured positions independent of
            // the default printer.
            r.printer->setPageSize(QPageSize(QPageSize::A4));
            return true;
        };
        page.cmdPrint->click();
        QCOMPARE(asked, 1);
        QVERIFY(page.Printed);
        QVERIFY(QFileInfo(pdf).size() > 0);

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QFAIL("pdftotext is not installed (scripts/install-deps installs poppler-utils)");
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(html.count(QStringLiteral("<page ")), 1);
        // With -bbox pdftotext lists every word with its box in points, measured from the top left
        // corner of the page. Name is the first word of the sheet, so its box shows where the text
        // begins.
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Name</word>"));
        const QRegularExpressionMatch m = word.match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html.left(2000)));
        // A point is 1/72 inch, about 0.353 mm. The 10 mm margin is thus about 28.3 points and the
        // 20 mm one about 56.7.
        const double mmPerPoint = 25.4 / 72.0;
        // The sheet starts at the margins: 10 mm from the left, 20 mm from the top.
        QVERIFY2(std::abs(m.captured(1).toDouble() * mmPerPoint - 10.0) < 1.5,
                 qPrintable(m.captured(1)));
        QVERIFY2(std::abs(m.captured(2).toDouble() * mmPerPoint - 20.0) < 3.0,
                 qPrintable(m.captured(2)));
        // Exit asks nothing once the dialog was confirmed.
        QVERIFY(fixture::waitForSaves(page, 1));
        page.cmdExit->click();
        QVERIFY(prompter.messages.isEmpty());
    }

    void longSheetContinuesOnMorePages() {
        Options o;
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        // The lines are added to the finished sheet in the page's own document, so this also shows
        // that printing takes the text as it stands at that moment.
        QTextCursor c(page.RichTextBox1->document());
        c.movePosition(QTextCursor::End);
        for (int i = 0; i < 200; ++i)
            c.insertText(QStringLiteral("\nline %1").arg(i));
        const QString pdf = home->filePath(QStringLiteral("long.pdf"));
        prompter.onPrint = [&](const qd::PrintRequest &r) {
            r.printer->setOutputFormat(QPrinter::PdfFormat);
            r.printer->setOutputFileName(pdf);
            r.printer->setPageSize(QPageSize(QPageSize::A4));
            return true;
        };
        // Calls the handler itself, since the print button is hidden with allow_print_button at 0.
        page.cmdPrint_Click();
        QProcess p;
        p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(html.count(QStringLiteral("<page ")) >= 3);
        // The last line added is number 199; finding it shows that the text is carried on to the
        // end and not cut off after some page.
        QVERIFY(html.contains(QStringLiteral(">199</word>")));
        QVERIFY(fixture::waitForSaves(page, 1));
    }

    void cancelledPrintDialogPrintsNothing() {
        Options o;
        o.allowPrint = QStringLiteral("1");
        loadRun(o);
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        prompter.onPrint = [](const qd::PrintRequest &) { return false; };
        page.cmdPrint->click();
        QCOMPARE(prompter.printRequests.size(), 1);
        QVERIFY(!page.Printed);
        QVERIFY(fixture::waitForSaves(page, 1));
    }

    // The print dialog hands the pages it was given to the answer and takes back the pages and
    // copies chosen; the page set-up asks as its own kind and leaves the pages alone.
    void printDialogRequests_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<int>("fromPage"); // after the dialog
        QTest::addColumn<int>("copies");
        // The dialog goes in with pages 4 to 6 and the answer sets 2 to 5 and 3 copies. Only a
        // confirmed print takes over page 2 and 3 copies; the other rows keep page 4 and 0 copies.
        QTest::newRow("print, confirmed") << 0 << true << 2 << 3;
        QTest::newRow("print, cancelled") << 0 << false << 4 << 0;
        QTest::newRow("page set-up") << 1 << true << 4 << 0;
    }
    void printDialogRequests() {
        QFETCH(int, style);
        QFETCH(bool, confirmed);
        QFETCH(int, fromPage);
        QFETCH(int, copies);
        qd::ScriptedPrompter prompter;
        client::cPrnDlg dialog;
        QWidget owner;
        dialog.setParent(&owner);
        dialog.Style = style;
        dialog.MinPage = 2;
        dialog.MaxPage = 9;
        dialog.FromPage = 4;
        dialog.ToPage = 6;
        // No page number, so a handler that was never called cannot pass for one that saw page 4.
        int shownFrom = -1;
        // Changes the printer whatever it returns, so the cancelled and page set-up rows show that
        // the dialog ignores those changes.
        prompter.onPrint = [&](const qd::PrintRequest &r) {
            shownFrom = r.printer->fromPage();
            r.printer->setFromTo(2, 5);
            r.printer->setCopyCount(3);
            return confirmed;
        };
        QCOMPARE(dialog.ShowPrinterDialog(), confirmed);
        QCOMPARE(prompter.printRequests.size(), 1);
        const qd::PrintRequest &r = prompter.printRequests.first();
        QCOMPARE(r.owner, &owner);
        QCOMPARE(r.pageSetup, style == 1);
        QCOMPARE(r.minPage, 2);
        QCOMPARE(r.maxPage, 9);
        if (style != 1)
            QCOMPARE(shownFrom, 4);
        QCOMPARE(int(dialog.FromPage), fromPage);
        QCOMPARE(int(dialog.Copies), copies);
        // The program's printer keeps a choice; the next test starts from none.
        client::mdlPrint::CurrentPrinter().setFromTo(0, 0);
        client::mdlPrint::CurrentPrinter().setCopyCount(1);
    }

    void layout() {
        loadRun({});
        qd::ScriptedPrompter prompter;
        client::frmReport page;
        // At 96 dpi a pixel is 15 twips, so 9390 by 6990 twips is the 626 by 466 pixels checked
        // below.
        page.resize(qd::twipsToPixels(9390), qd::twipsToPixels(6990));
        page.show();
        // Waits until the window is really on screen, so that the resize has been handled before
        // positions are read.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.size(), QSize(626, 466));
        // The sheet fills the page above the buttons; the close button centred below it, the
        // print button at the left, the picture beside the close button.
        QCOMPARE(page.RichTextBox1->geometry(), QRect(8, 8, 610, 398));
        QCOMPARE(page.cmdExit->geometry(), QRect(244, 421, 137, 33));
        QCOMPARE(page.cmdPrint->pos(), QPoint(16, 421));
        QCOMPARE(page.Image1->pos(), QPoint(392, 421));
        // Too small: nothing moves.
        const QPoint before = page.cmdExit->pos();
        page.resize(10, 50);
        QCOMPARE(page.cmdExit->pos(), before);
        QVERIFY(fixture::waitForSaves(page, 1));
    }
};

// Makes the application object and runs the private slots, with init before each test and once for
// each data row. The moc file is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(TestFrmReport)
#include "tst_frmreport.moc"
