/*
 * Drives the login window through its public widgets and handlers and checks which test it opens,
 * what it shows, and what it hands to the test window on Start. Each case first writes test files
 * into a temporary program folder and sets the command line, then constructs client::frmLogin,
 * which reads both while it is being built. Message boxes and file dialogs go to a scripted
 * prompter, so a case checks the recorded text numbers instead of facing a real dialog. Start is
 * observed through a replacement window factory that copies the run state at the moment it is
 * called. Run state, command line, stored language and that factory are shared by the whole
 * process, so the order of set-up and the restoring steps matter.
 */
#include "support/files.h"
#include "support/test_xml.h"
#include "support/windows.h"

#include "client/shell/command_line.h"
#include "client/shell/frmLogin.h"
#include "client/shell/frmStartDescription.h"
#include "client/shell/mdlCommonFunction_startup.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/TextScr.h"
#include "common/frmSplashScreen.h"
#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <utility>

using fixture::ProgramFolder;
using fixture::TestShape;

namespace {

// What the test window would have seen of the run state when Start made it.
struct StartSeen {
    // Counts factory calls since the last init(), so 0 proves that Start was refused and 1 that it
    // made one window.
    int calls = 0;
    // Starts at -1, which is neither of the modes compared here, so a factory that never ran
    // cannot be mistaken for one that saw ModeNone.
    int mode = -1;
    QString testName, userName, userGroup;
    int count = 0;
};

// Keeps the order of the box, so a comparison with a list checks the sorting as well as the
// content.
QStringList items(const QComboBox *box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Reduces each recorded box to one number in the order of appearance: the text's own number, or
// the title's when textId is 0. A request with textId 0 and titleId 1011 therefore counts as 1011.
QList<int> textIds(const qd::ScriptedPrompter &p) {
    QList<int> out;
    for (const qd::MsgRequest &r : p.messages)
        out << (r.textId ? r.textId : r.titleId);
    return out;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and around each row of a data-driven
// one, so no row sees the files or messages of the row before. The slots ending in _data only fill
// the table for the slot of the same name.
class TestLoginWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listing();
    void fixedSizeDialog();
    void testChoice_data();
    void testChoice();
    void tipAndAuthorArePlainText();
    void countBox_data();
    void countBox();
    void commandLine_data();
    void commandLine();
    void testElsewhereLocksTheList();
    void start_data();
    void start();
    void startShowsDescriptionFirst();
    void browseListsAnyCase();
    void emptyProgramFolder();
    void testLanguage();
    void commandLineTestTakesItsLanguage();
    void defaultLanguageNotReloaded();
    void languageFolderInAnyCase();
    void listShowsTheLanguageInUse();
    void helpText();
    void aboutBoxStaysAndBringsBackTheSameLogin();
    void aboutBoxOutlivesTheLogin();
    void returnStarts_data();
    void returnStarts();
    void captionKeepsTheTestThroughALanguageSwitch();

private:
    // Rebuilt by init() for each row. Files have to be added before the login window is
    // constructed, because the constructor fills its list from this folder.
    std::unique_ptr<ProgramFolder> m_folder;
    // Records the boxes of one row. It also answers file dialogs through onFile, which a case sets
    // before it triggers one.
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;
    StartSeen m_seen;
};

void TestLoginWindow::initTestCase() {
    // The built-in texts, without asking for a translation file.
    qd::settings::saveSetting("Language", "Language", "Russian");
    // Set once for the whole run. The hook captures this and writes to m_seen, which init() clears
    // between rows, so the hook itself need not be installed again.
    client::frmLogin::makeTestWindow = [this]() -> QWidget * {
        ++m_seen.calls;
        m_seen.mode = client::mdlCommonFunction::g_Mode;
        m_seen.testName = client::mdlCommonFunction::g_TestName;
        m_seen.userName = client::mdlCommonFunction::g_UserName;
        m_seen.userGroup = client::mdlCommonFunction::g_UserGroup;
        m_seen.count = client::mdlCommonFunction::g_CountQuest;
        auto *w = new QWidget;
        // The window has no parent that would delete it, so it has to free itself when it is
        // closed.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setObjectName("fakeTest");
        return w;
    };
}

// The prompter is in place before InitLanguage() so that a box raised while the language loads is
// recorded. The command line is cleared too, because a "/t" left by an earlier row would make the
// next login window open a test and lock its list.
void TestLoginWindow::init() {
    m_folder = std::make_unique<ProgramFolder>();
    m_prompter = std::make_unique<qd::ScriptedPrompter>();
    m_seen = {};
    client::mdlCommonFunction::resetRunState();
    client::mdlCommonFunction::g_CommandLine.clear();
    mdlLanguage::InitLanguage();
}

// Windows go first: several tests create the login with new and leave it, or the fake test window,
// open at their end. Only then are the prompter and the folder released.
void TestLoginWindow::cleanup() {
    fixture::closeTopLevelWindows();
    m_prompter.reset();
    m_folder.reset();
}

// At start the listing takes only names with a lower-case ".tst" and something before it:
// UPPER.TST, the bare ".tst" and notes.txt are left out. Browsing is wider, see
// browseListsAnyCase().
void TestLoginWindow::listing() {
    QVERIFY(m_folder->addTest("beta.tst"));
    QVERIFY(m_folder->addTest("Alpha.tst"));
    QVERIFY(m_folder->addTest("UPPER.TST"));
    QVERIFY(m_folder->addRaw(".tst", "x"));
    QVERIFY(m_folder->addRaw("notes.txt", "x"));
    client::frmLogin login;
    QCOMPARE(items(login.cmbTest), (QStringList{"Alpha", "beta"}));
    QCOMPARE(login.cmbTest->currentIndex(), -1); // nothing is opened before a choice
    QVERIFY(!login.TestIsOpen);
    QVERIFY(login.cmbTest->isEnabled());
    QCOMPARE(login.windowTitle(), QStringLiteral("Quadrell - Идентификация"));
}

// A dialog of one size: it cannot be resized or maximised, and opening a test, which shows
// the count row and the tip, changes nothing in its size.
void TestLoginWindow::fixedSizeDialog() {
    // The braces give the number of questions, here 6, and then the attributes that differ from
    // the fixture's defaults.
    QVERIFY(m_folder->addTest("alpha.tst", {6, {{"tip", "A tip of one line"}}}));
    client::frmLogin login;
    login.show();
    // The size is compared only after the window is really on screen, since a size taken earlier
    // could still change while the window is being shown.
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QCOMPARE(login.windowType(), Qt::Dialog);
    QVERIFY(!login.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(login.minimumSize(), login.maximumSize());
    const QSize before = login.size();
    QCOMPARE(before, login.minimumSize());
    login.cmbTest->setCurrentIndex(0);
    // The handler is called by hand after setCurrentIndex(), because QComboBox emits activated
    // only for a choice made by the user. The other tests pick an entry in the same two steps.
    login.cmbTest_Click();
    QVERIFY(login.TestIsOpen);
    QVERIFY(login.TextScr1->isVisible());
    // Lets pending layout work run first; without it a resize caused by the newly shown row could
    // come after the comparison and go unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(login.size(), before);
    QCOMPARE(login.minimumSize(), login.maximumSize());
}

// The value column is the number expected in the count box. Rows that do not open a test carry 0
// there, which is not checked, because testChoice() returns before it gets that far.
void TestLoginWindow::testChoice_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("free choice") << "free" << true << false << 5 << QList<int>{};
    QTest::newRow("fixed count") << "fixed3" << true << true << 3 << QList<int>{};
    // A fixed count larger than the test is ignored: 9 asked of 5 questions gives a free choice
    // preset to 5, whereas 3 of 5 is kept and locks the count.
    QTest::newRow("fixed above count") << "fixed9" << true << false << 5 << QList<int>{};
    QTest::newRow("damaged file") << "damaged" << false << false << 0 << QList<int>{1010};
    QTest::newRow("wrong password") << "wrongpass" << false << false << 0 << QList<int>{1010};
    // Two boxes in this order: 1150 for the version, then the general 1010 that the other unusable
    // files give alone.
    QTest::newRow("version 4") << "v4" << false << false << 0 << QList<int>{1150, 1010};
    QTest::newRow("no questions") << "empty" << false << false << 0 << QList<int>{1010};
}

// Opens a good test and then the one under test in the same window, so a failed choice must also
// clear what the good one had shown. The window is shown first because isVisible() is false for
// any child of a hidden window.
void TestLoginWindow::testChoice() {
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QFETCH(bool, fixed);
    QFETCH(int, value);
    QFETCH(QList<int>, messages);
    const QString file = m_folder->file("t.tst");
    // Writes t.tst in the shape the row names. The damaged content has an explicit length of 10,
    // that is 2 control bytes, 7 letters and 1 high byte. The wrong password row calls the fixture
    // function directly to supply its own password.
    if (kind == u"free")
        QVERIFY(m_folder->addTest("t.tst", {5, {}}));
    else if (kind == u"fixed3")
        QVERIFY(m_folder->addTest("t.tst", {5, {{"fixedcountquest", "3"}}}));
    else if (kind == u"fixed9")
        QVERIFY(m_folder->addTest("t.tst", {5, {{"fixedcountquest", "9"}}}));
    else if (kind == u"damaged")
        QVERIFY(m_folder->addRaw("t.tst", QByteArray("\x01\x02garbage\xff", 10)));
    else if (kind == u"wrongpass")
        QVERIFY(fixture::writeTestFile(file, fixture::choiceTestXml({}), "not the password"));
    else if (kind == u"v4")
        QVERIFY(m_folder->addTest("t.tst", {5, {{"version", "4"}}}));
    else if (kind == u"empty")
        QVERIFY(m_folder->addTest("t.tst", {0, {}}));

    // The name sorts before "t", which puts the good test at index 0 and the one under test at
    // index 1.
    QVERIFY(m_folder->addTest("a_good.tst", {2, {}}));
    client::frmLogin login;
    login.show();
    login.cmbTest->setCurrentIndex(0); // a good test first: its tip must not stay
    login.cmbTest_Click();
    QVERIFY(login.TestIsOpen);
    login.cmbTest->setCurrentIndex(1);
    login.cmbTest_Click();
    QCOMPARE(login.TestIsOpen, opens);
    QCOMPARE(textIds(*m_prompter), messages);
    // The run state names the chosen file even when it could not be opened, and the caption does
    // the same.
    QCOMPARE(client::mdlCommonFunction::g_TestFile, file);
    QCOMPARE(login.windowTitle(), QStringLiteral("Quadrell - Идентификация - t"));
    QCOMPARE(client::frmLogin::labelColour(login.Label7),
             opens ? client::frmLogin::ColourGood : client::frmLogin::ColourBad);
    // A failed choice must leave both ways to another test open, the list and the browse button.
    QVERIFY(login.cmbTest->isEnabled());
    QVERIFY(login.Command2->isEnabled());
    if (!opens) {
        QVERIFY(login.lblTip->text().isEmpty());
        QVERIFY(!login.TextScr1->isVisible());
        QVERIFY(!login.Label6->isVisible());
        return;
    }
    QCOMPARE(login.lblCountQuest->text(), QStringLiteral("5"));
    // Two pairs of widgets take turns: the count box with Label3 for a free choice, Label5 with
    // Label6 for a fixed count.
    QCOMPARE(login.TextScr1->isVisible(), !fixed);
    QCOMPARE(login.Label3->isVisible(), !fixed);
    QCOMPARE(login.Label5->isVisible(), fixed);
    QCOMPARE(login.Label6->isVisible(), fixed);
    // The count box holds the number to be asked even while it is hidden, so its value is 3 in the
    // fixed row although only Label6 shows it.
    QCOMPARE(login.TextScr1->value(), value);
    if (fixed)
        QCOMPARE(login.Label6->text(), QString::number(value));
    QCOMPARE(login.lblTip->text(), QStringLiteral("Подсказка"));
    QCOMPARE(login.StatusPanel2->text(), QStringLiteral("Иванов"));
}

// Tip and author are plain texts of the test file; markup in them is shown as written.
void TestLoginWindow::tipAndAuthorArePlainText() {
    const QString tip = QStringLiteral("<b>Не</b> спешите"), author = QStringLiteral("<i>Ким</i>");
    QVERIFY(m_folder->addTest("t.tst", {3, {{"tip", tip}, {"author", author}}}));
    client::frmLogin login;
    login.cmbTest->setCurrentIndex(0);
    login.cmbTest_Click();
    QVERIFY(login.TestIsOpen);
    // Comparing text() alone would not be enough: it returns the raw string even if the label
    // renders it as markup, which QLabel's default automatic format may do.
    for (const QLabel *label : {login.lblTip, login.StatusPanel2})
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(login.lblTip->text(), tip);
    QCOMPARE(login.StatusPanel2->text(), author);
}

void TestLoginWindow::countBox_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown");
    QTest::newRow("within") << 10 << "7" << 7;
    // Guards against clamping on each key. After the "1" of "15" the value is below the minimum of
    // 2, and correcting it at once would spoil the second digit.
    QTest::newRow("two digits are not cut at the first") << 20 << "15" << 15;
    QTest::newRow("below 2") << 10 << "1" << 2;
    QTest::newRow("above count") << 10 << "99999" << 10;
    QTest::newRow("2 questions") << 2 << "1" << 2;
    // The lower limit is 2, but never more than the test holds, so a test with one question keeps
    // 1 whatever is typed.
    QTest::newRow("1 question stays 1") << 1 << "5" << 1;
}

// Types into the count box with real key events, which is why the window has to be exposed and the
// box focused. Opening the test presets the box to the full number of questions.
void TestLoginWindow::countBox() {
    QFETCH(int, questions);
    QFETCH(QString, typed);
    QFETCH(int, shown);
    QVERIFY(m_folder->addTest("t.tst", {questions, {}}));
    client::frmLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    login.cmbTest->setCurrentIndex(0);
    login.cmbTest_Click();
    QCOMPARE(login.TextScr1->value(), questions);
    login.TextScr1->setFocus();
    // Without the selection the typed digits would be added to the preset number instead of
    // replacing it.
    login.TextScr1->selectAll();
    QTest::keyClicks(login.TextScr1, typed);
    QTest::keyClick(login.TextScr1, Qt::Key_Return);
    QCOMPARE(login.TextScr1->value(), shown);

    // Start hands over a count the test can give.
    login.txtUserName->setText("Петров");
    login.Command1_Click();
    QCOMPARE(m_seen.calls, 1);
    QCOMPARE(m_seen.count, std::min(shown, questions));
}

// The table covers how "-t" and "-q" combine. Locked means that both the list and the browse
// button are disabled, and it does not follow from open: a damaged file named by "-t" stays locked
// without being open.
void TestLoginWindow::commandLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("selected"); // "" for none
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("fixedCount"); // "" when the test taker chooses
    QTest::addColumn<QList<int>>("messages");
    QTest::newRow("-t in program folder") << "-t alpha.tst"
                                          << "alpha" << true << true << "" << QList<int>{};
    QTest::newRow("/T in capitals") << "/T alpha.tst"
                                    << "alpha" << true << true << "" << QList<int>{};
    QTest::newRow("-t without extension: not found")
        << "-t alpha"
        << "" << false << false << "" << QList<int>{1009};
    QTest::newRow("-t missing file: said, the list stays free")
        << "/t missing.tst"
        << "" << false << false << "" << QList<int>{1009};
    QTest::newRow("-t damaged: message, still locked")
        << "/t damaged.tst"
        << "damaged" << false << true << "" << QList<int>{1010};
    // The file exists, so there is no 1009, but the list holds only the tests directly in the
    // folder. Nothing can be selected there, so nothing opens, yet the choice is locked.
    QTest::newRow("-t subfolder: locked, nothing selected")
        << "/t sub/inner.tst"
        << "" << false << true << "" << QList<int>{};
    QTest::newRow("-q fixes the count") << "/t alpha.tst /q 4"
                                        << "alpha" << true << true << "4" << QList<int>{};
    // The count is not bound to the option before it: 3 is applied although the test is named
    // later on the line.
    QTest::newRow("-q before -t counts too") << "-q 3 -t alpha.tst"
                                             << "alpha" << true << true << "3" << QList<int>{};
    // This row and the next three show counts that are passed over without a box. For the 6
    // questions of alpha.tst, 0 and 1 are too low, 99999 is too high and "abc" is no number, so
    // the choice stays free.
    QTest::newRow("-q 0") << "/t alpha.tst /q 0"
                          << "alpha" << true << true << "" << QList<int>{};
    QTest::newRow("-q 1") << "/t alpha.tst /q 1"
                          << "alpha" << true << true << "" << QList<int>{};
    QTest::newRow("-q 99999") << "/t alpha.tst /q 99999"
                              << "alpha" << true << true << "" << QList<int>{};
    QTest::newRow("-q abc") << "/t alpha.tst /q abc"
                            << "alpha" << true << true << "" << QList<int>{};
    // A count stored in the test wins over the command line: the file says 2, "/q 4" is given, and
    // 2 is used.
    QTest::newRow("-q on a test with its own count")
        << "/t fixed.tst /q 4"
        << "fixed" << true << true << "2" << QList<int>{};
    QTest::newRow("-q on a test without the key") << "/t nokey.tst /q 3"
                                                  << "nokey" << true << true << "3" << QList<int>{};
    QTest::newRow("-q without a test") << "/q 4"
                                       << "" << false << false << "" << QList<int>{};
    // Options take effect from left to right and the help option ends the reading. Here the test
    // is already open when help appears; in the next row "-t" comes too late.
    QTest::newRow("-t before -h: opened, then help")
        << "-t alpha.tst -h"
        << "alpha" << true << true << "" << QList<int>{1011};
    QTest::newRow("-t after -h is not read") << "-? -t alpha.tst"
                                             << "" << false << false << "" << QList<int>{1011};
}

// Each row gets the same folder, so the rows differ only in the command line. TextScr1 and Label6
// are checked by visibility, which needs the window shown.
void TestLoginWindow::commandLine() {
    QFETCH(QString, line);
    QFETCH(QString, selected);
    QFETCH(bool, open);
    QFETCH(bool, locked);
    QFETCH(QString, fixedCount);
    QFETCH(QList<int>, messages);
    QVERIFY(m_folder->addTest("alpha.tst", {6, {}}));
    QVERIFY(m_folder->addTest("fixed.tst", {6, {{"fixedcountquest", "2"}}}));
    QVERIFY(m_folder->addRaw("damaged.tst", "not a test"));
    // kAbsent stands for a file without the attribute at all, which must accept "-q" as a file
    // with no fixed count does.
    QVERIFY(m_folder->addTest("nokey.tst", {6, {{"fixedcountquest", fixture::kAbsent}}}));
    QVERIFY(QDir(m_folder->path()).mkdir("sub"));
    QVERIFY(m_folder->addTest("sub/inner.tst", {6, {}}));

    // Has to be set before the window is constructed, since the constructor is what reads it.
    client::mdlCommonFunction::g_CommandLine = line;
    client::frmLogin login;
    login.show();
    QCOMPARE(login.cmbTest->currentText(), selected);
    QCOMPARE(login.TestIsOpen, open);
    QCOMPARE(!login.cmbTest->isEnabled(), locked);
    QCOMPARE(!login.Command2->isEnabled(), locked);
    QCOMPARE(textIds(*m_prompter), messages);
    // The caption names the test the command line chose.
    QCOMPARE(login.windowTitle(),
             QStringLiteral("Quadrell - Идентификация") +
                 (selected.isEmpty() ? QString() : QStringLiteral(" - ") + selected));
    // The box for a missing file names what was asked for.
    if (messages.contains(1009))
        QVERIFY(m_prompter->messages.first().text.contains(line.split(' ').at(1)));
    // The box for a file that cannot be opened says which file it was.
    if (messages.contains(1010))
        QVERIFY(m_prompter->messages.first().text.endsWith(m_folder->file(selected + ".tst")));
    // A count from the file and one from "-q" are shown in the same way, so one check serves both.
    QCOMPARE(login.Label6->isVisible(), !fixedCount.isEmpty());
    if (!fixedCount.isEmpty()) {
        QCOMPARE(login.Label6->text(), fixedCount);
        QCOMPARE(login.TextScr1->value(), fixedCount.toInt());
        QVERIFY(!login.TextScr1->isVisible());
    } else if (open) {
        QVERIFY(login.TextScr1->isVisible());
    }
}

// A test outside the program folder moves the list to that test's folder: here.tst must disappear,
// and first.tst, which was never named, must appear beside the chosen file.
void TestLoginWindow::testElsewhereLocksTheList() {
    QVERIFY(m_folder->addTest("here.tst"));
    QTemporaryDir other;
    QVERIFY(fixture::writeTestFile(other.filePath("first.tst"), fixture::choiceTestXml({4, {}})));
    QVERIFY(fixture::writeTestFile(other.filePath("my test.tst"), fixture::choiceTestXml({4, {}})));
    // argv as the shell hands it over: the path with a blank is one argument.
    client::mdlCommonFunction::g_CommandLine =
        qd::cmdline::joinArguments({"/t", other.filePath("my test.tst")});
    client::frmLogin login;
    QCOMPARE(items(login.cmbTest), (QStringList{"first", "my test"}));
    QCOMPARE(login.cmbTest->currentText(), QStringLiteral("my test"));
    QVERIFY(login.TestIsOpen);
    // The window and the run state must agree on the full path. Keeping only the list text "my
    // test" would lose the folder and the extension.
    QCOMPARE(login.TestPath, other.filePath("my test.tst"));
    QCOMPARE(client::mdlCommonFunction::g_TestFile, other.filePath("my test.tst"));
    QVERIFY(!login.cmbTest->isEnabled());
    QVERIFY(!login.Command2->isEnabled());
    QCOMPARE(m_prompter->messages.size(), 0);
}

// The two short names mark the limit: two letters are refused, three are enough. The first row has
// a good name, so only the missing test can stop it.
void TestLoginWindow::start_data() {
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("starts");
    QTest::newRow("no test chosen") << false << "Петров" << false;
    QTest::newRow("name too short") << true << "Ли" << false;
    QTest::newRow("good") << true << "Ким" << true;
}

// Clicks the real button, unlike the tests that call Command1_Click() directly, and so covers the
// connection between the two as well.
void TestLoginWindow::start() {
    QFETCH(bool, choose);
    QFETCH(QString, name);
    QFETCH(bool, starts);
    QVERIFY(m_folder->addTest("alpha.tst", {4, {}}));
    // Created with new because a successful Start removes the window. The QPointer turns null at
    // that moment and gives the last check something to wait for.
    QPointer<client::frmLogin> login = new client::frmLogin;
    login->show();
    if (choose) {
        login->cmbTest->setCurrentIndex(0);
        login->cmbTest_Click();
    }
    login->txtUserName->setText(name);
    login->txtUserGroup->setText(" 1A"); // taken as typed
    QTest::mouseClick(login->Command1, Qt::LeftButton);
    QCOMPARE(m_seen.calls, starts ? 1 : 0);
    if (!starts) {
        QVERIFY(login->isVisible());
        // The colour points at the cause: Label1 for a name that is refused, Label7 when no test
        // is open.
        QCOMPARE(client::frmLogin::labelColour(choose ? login->Label1 : login->Label7),
                 client::frmLogin::ColourBad);
        QCOMPARE(client::mdlCommonFunction::g_Mode, client::mdlCommonFunction::ModeNone);
        return;
    }
    // The test window was made while the mode was still 0, and the mode is 10 afterwards.
    QCOMPARE(m_seen.mode, client::mdlCommonFunction::ModeNone);
    QCOMPARE(client::mdlCommonFunction::g_Mode, client::mdlCommonFunction::ModeTest);
    QCOMPARE(m_seen.testName, QStringLiteral("alpha"));
    QCOMPARE(m_seen.userName, QStringLiteral("Ким"));
    QCOMPARE(m_seen.userGroup, QStringLiteral(" 1A"));
    QCOMPARE(m_seen.count, 4);
    // Waits with the event loop running, since the window may be deleted only after the click
    // handler has returned.
    QTRY_VERIFY(login.isNull()); // the login window is gone
    QVERIFY(QApplication::topLevelWidgets().size() >= 1);
}

// The greeting is modal, so Command1_Click() does not return until it is closed. Whatever has to
// be observed or clicked in between must be arranged beforehand.
void TestLoginWindow::startShowsDescriptionFirst() {
    const QString greetingRtf =
        qd::rtf::plainTextToRtf(QStringLiteral("Добро пожаловать"), QStringLiteral("Arial"), 12);
    QVERIFY(m_folder->addTest("alpha.tst", {3, {{"description", greetingRtf}}}));
    client::frmLogin *login = new client::frmLogin;
    login->show();
    login->cmbTest->setCurrentIndex(0);
    login->cmbTest_Click();
    login->txtUserName->setText("Ким");
    // Stays at -1 if the greeting is never found, so that case cannot pass for "the greeting was
    // up and no test window had been made", which is 0.
    int callsWhileGreeting = -1;
    QString greetingTitle, greetingText;
    // Fires inside the greeting's own event loop, while Command1_Click() is still waiting below.
    QTimer::singleShot(100, [&] {
        auto *greeting =
            qobject_cast<client::frmStartDescription *>(QApplication::activeModalWidget());
        // Some other modal window would block the call for good, so it is closed and the
        // comparisons after the call fail instead.
        if (!greeting) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        greetingTitle = greeting->windowTitle();
        greetingText = greeting->RichTextBox1->Text();
        callsWhileGreeting = m_seen.calls;
        greeting->cmdGoNext->click();
    });
    login->Command1_Click();
    QCOMPARE(callsWhileGreeting, 0);
    QCOMPARE(greetingTitle, QStringLiteral("Quadrell - Приветствие"));
    QVERIFY2(greetingText.contains(QStringLiteral("Добро пожаловать")), qPrintable(greetingText));
    QCOMPARE(m_seen.calls, 1);
}

void TestLoginWindow::browseListsAnyCase() {
    QVERIFY(m_folder->addTest("alpha.tst"));
    QTemporaryDir other;
    QVERIFY(fixture::writeTestFile(other.filePath("BIG.TST"), fixture::choiceTestXml({7, {}})));
    QVERIFY(fixture::writeTestFile(other.filePath("small.tst"), fixture::choiceTestXml({2, {}})));
    QString initDir;
    // Plays the user's answer to the file dialog and notes the folder the dialog was to start in.
    m_prompter->onFile = [&](const qd::FileRequest &r) {
        initDir = r.initDir;
        return std::optional<qd::FileAnswer>({other.filePath("BIG.TST"), 0});
    };
    client::frmLogin login;
    login.Command2_Click();
    QCOMPARE(initDir, m_folder->path());
    // After browsing, both cases of the extension are listed, although the same BIG.TST would be
    // left out of the listing made at start.
    QCOMPARE(items(login.cmbTest), (QStringList{"BIG", "small"}));
    QCOMPARE(login.cmbTest->currentText(), QStringLiteral("BIG"));
    QVERIFY(login.TestIsOpen);
    // The question counts differ, 7 against 2, so this also proves that BIG.TST and not its
    // neighbour was opened.
    QCOMPARE(login.lblCountQuest->text(), QStringLiteral("7"));
    QCOMPARE(client::mdlCommonFunction::g_TestFile,
             other.filePath("BIG.TST")); // the file's own name
    QVERIFY(login.cmbTest->isEnabled()); // browsing does not lock the choice

    // An empty optional means the dialog was cancelled; the list and the choice must then stay as
    // they were.
    m_prompter->onFile = [](const qd::FileRequest &) {
        return std::optional<qd::FileAnswer>(); // Cancel
    };
    login.Command2_Click();
    QCOMPARE(login.cmbTest->currentText(), QStringLiteral("BIG"));
}

// With nothing to choose, "/q 5" has no test to apply to, and Start refuses by colouring the label
// alone, without a box.
void TestLoginWindow::emptyProgramFolder() {
    client::mdlCommonFunction::g_CommandLine = "/q 5";
    client::frmLogin login;
    login.show();
    QCOMPARE(login.cmbTest->count(), 0);
    login.txtUserName->setText("Петров");
    login.Command1_Click();
    QCOMPARE(m_seen.calls, 0);
    QCOMPARE(client::frmLogin::labelColour(login.Label7), client::frmLogin::ColourBad);
    QCOMPARE(m_prompter->messages.size(), 0);
}

// A test may name its own language. That switches the running program and disables the language
// list but does not touch the stored choice, so the next test without a language can go back to
// it.
void TestLoginWindow::testLanguage() {
    QVERIFY(QDir(m_folder->path()).mkdir("language"));
    // Files that are no real libraries: picking them falls back to the built-in texts.
    QVERIFY(m_folder->addRaw("language/Russian.dll", "x"));
    QVERIFY(m_folder->addRaw("language/English.dll", "x"));
    // Written in capitals on purpose: the name is matched to the list entry "English" whatever its
    // case.
    QVERIFY(m_folder->addTest("a_lang.tst", {3, {{"lingvo", "ENGLISH"}}}));
    QVERIFY(m_folder->addTest("b_plain.tst", {3, {}}));
    QVERIFY(m_folder->addTest("c_unknown.tst", {3, {{"lingvo", "Klingon"}}}));
    client::frmLogin login;
    QCOMPARE(items(login.cmbLang), (QStringList{"English", "Russian"}));
    QCOMPARE(login.cmbLang->currentText(), QStringLiteral("Russian"));

    login.cmbTest->setCurrentIndex(0);
    login.cmbTest_Click();
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("English"));
    QVERIFY(!login.cmbLang->isEnabled());
    QCOMPARE(mdlLanguage::GetLanguageSetting(), QStringLiteral("Russian")); // stored choice kept

    // The return to Russian comes from the stored setting, as the language in use is still the
    // previous test's English.
    login.cmbTest->setCurrentIndex(1);
    login.cmbTest_Click();
    QVERIFY(login.cmbLang->isEnabled());
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("Russian"));
    QCOMPARE(login.cmbLang->currentText(), QStringLiteral("Russian"));

    // A language that is not in the list is treated like none: no box, no change, and the user
    // keeps the choice.
    login.cmbTest->setCurrentIndex(2);
    login.cmbTest_Click();
    QVERIFY(login.cmbLang->isEnabled());
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("Russian"));

    // A library that went away after the list was filled.
    QVERIFY(QFile::remove(m_folder->file("language/English.dll")));
    login.cmbLang->setCurrentIndex(0);
    login.cmbLang_Click();
    // The recorder has run since init(), so a single 1009 also shows that none of the three test
    // choices above raised a box. The failed switch must leave both the language in use and the
    // stored one alone.
    QCOMPARE(textIds(*m_prompter), QList<int>{1009});
    QCOMPARE(m_prompter->messages.first().text, QStringLiteral("Файл English.dll не найден"));
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("Russian"));
    QCOMPARE(mdlLanguage::GetLanguageSetting(), QStringLiteral("Russian"));
}

// A test named by "-t" is opened before the language list is filled; its language must still
// be found in the list.
void TestLoginWindow::commandLineTestTakesItsLanguage() {
    QVERIFY(QDir(m_folder->path()).mkdir("language"));
    QVERIFY(m_folder->addRaw("language/Russian.dll", "x"));
    QVERIFY(m_folder->addRaw("language/English.dll", "x"));
    // Lower case here, so the match must ignore case on this path as well.
    QVERIFY(m_folder->addTest("a_lang.tst", {3, {{"lingvo", "english"}}}));
    client::mdlCommonFunction::g_CommandLine = "-t a_lang.tst";
    client::frmLogin login;
    QVERIFY(login.TestIsOpen);
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("English"));
    QCOMPARE(login.cmbLang->currentText(), QStringLiteral("English"));
    QVERIFY(!login.cmbLang->isEnabled());
    QCOMPARE(mdlLanguage::GetLanguageSetting(), QStringLiteral("Russian"));
    QCOMPARE(m_prompter->messages.size(), 0);
}

// No setting and a locale whose library is missing: the box comes once at start, not again at
// every test choice.
void TestLoginWindow::defaultLanguageNotReloaded() {
    // LC_ALL belongs to the whole process, so the old value is kept and put back after the checks.
    const QByteArray oldLcAll = qgetenv("LC_ALL");
    qputenv("LC_ALL", "en_US.UTF-8");
    qd::settings::deleteSetting("Language", "Language");
    QVERIFY(m_folder->addTest("a.tst", {3, {}}));
    QVERIFY(m_folder->addTest("b.tst", {3, {}}));
    // init() has already run this with Russian stored and without a box. With the setting deleted
    // the locale decides, and the absent English library gives the one expected box.
    mdlLanguage::InitLanguage();
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("English"));
    QCOMPARE(m_prompter->messages.size(), 1);
    {
        client::frmLogin login;
        // Goes to the second test and back, so that reopening an earlier test is covered too.
        for (int i : {0, 1, 0}) {
            login.cmbTest->setCurrentIndex(i);
            login.cmbTest_Click();
        }
        QVERIFY(login.TestIsOpen);
    }
    // Still 1: neither building the window nor the three choices tried to load the absent library
    // again.
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("English"));
    qputenv("LC_ALL", oldLcAll);
    // Russian was stored once for the whole run in initTestCase(), so a test that changes the
    // setting has to put it back itself.
    qd::settings::saveSetting("Language", "Language", "Russian");
    mdlLanguage::InitLanguage();
}

// The language folder and its libraries are found whatever the case of their names.
void TestLoginWindow::languageFolderInAnyCase() {
    QVERIFY(QDir(m_folder->path()).mkdir("Language"));
    QVERIFY(m_folder->addRaw("Language/German.DLL", "x"));
    client::frmLogin login;
    // Russian is listed although the folder has no library for it, because its texts are built in.
    QCOMPARE(items(login.cmbLang), (QStringList{"German", "Russian"}));
    login.cmbLang->setCurrentIndex(0);
    login.cmbLang_Click();
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("German"));
    // A language picked by hand is stored, unlike one that a test brings along.
    QCOMPARE(mdlLanguage::GetLanguageSetting(), QStringLiteral("German"));
    qd::settings::saveSetting("Language", "Language", "Russian");
    mdlLanguage::InitLanguage();
}

// With the built-in language in use and only a library of another one, the list shows the
// built-in language (Qt would select the first entry by itself) and leads back to it.
void TestLoginWindow::listShowsTheLanguageInUse() {
    QVERIFY(QDir(m_folder->path()).mkdir("language"));
    // A real library this time, because the caption must actually change to its texts; the
    // one-byte files of the other tests only serve for listing and fallback.
    QVERIFY(QFile::copy(QStringLiteral(QD_TEST_DATA "/language/English.dll"),
                        m_folder->file("language/English.dll")));
    client::frmLogin login;
    QCOMPARE(items(login.cmbLang), (QStringList{"English", "Russian"}));
    QCOMPARE(login.cmbLang->currentText(), QStringLiteral("Russian"));

    login.cmbLang->setCurrentIndex(0);
    login.cmbLang_Click();
    QCOMPARE(login.cmbLang->currentText(), QStringLiteral("English"));
    // A nonzero handle proves that the library was loaded and that the English name is not just
    // the fallback to built-in texts.
    QVERIFY(mdlLanguage::g_hLangDll != 0);
    QCOMPARE(login.windowTitle(), QStringLiteral("Quadrell - Identification"));

    // Going back to the built-in language needs no file: the absent Russian library must give no
    // box, and the handle must return to 0.
    login.cmbLang->setCurrentIndex(1);
    login.cmbLang_Click();
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(mdlLanguage::g_Language, QStringLiteral("Russian"));
    QCOMPARE(mdlLanguage::GetLanguageSetting(), QStringLiteral("Russian"));
    QCOMPARE(mdlLanguage::g_hLangDll, 0L);
    QCOMPARE(login.cmbLang->currentText(), QStringLiteral("Russian"));
    QCOMPARE(login.windowTitle(), QStringLiteral("Quadrell - Идентификация"));
}

void TestLoginWindow::helpText() {
    // Splitting at the line breaks and counting exactly 13 pieces fixes the layout too; a break at
    // the end would add an empty fourteenth piece.
    const QStringList lines = client::mdlCommonFunction::HelpText().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.at(0), QStringLiteral("Возможные дополнительные параметры командной строки"));
    QCOMPARE(lines.at(1), QString());
    QCOMPARE(lines.at(5), QStringLiteral("-?\tдля вызова этой справки"));
    QCOMPARE(lines.at(7), QStringLiteral("-t <имя файла>"));
    QVERIFY(lines.at(8).startsWith(QStringLiteral("/t <имя файла> - автоматическая загрузка")));
    QVERIFY(lines.at(9).startsWith(u'\t'));
    QVERIFY(lines.at(12).startsWith(QStringLiteral("/q <количество вопросов> - указание")));
    QVERIFY(!client::mdlCommonFunction::HelpText().endsWith(QStringLiteral("\r\n")));

    client::mdlCommonFunction::ShowHelp();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages.first().icon, qd::MsgIcon::Information);
    QCOMPARE(m_prompter->messages.first().title, QStringLiteral("Справка по командам"));
}

void TestLoginWindow::aboutBoxStaysAndBringsBackTheSameLogin() {
    auto *login = new client::frmLogin;
    login->show();
    // Shortens the life of a splash screen to 100 ms for this one box and keeps the old value,
    // which is put back straight after the click so that later windows are not affected.
    const int shown = std::exchange(frmSplashScreen::displayMilliseconds, 100);
    QTest::mouseClick(login->lblVersion, Qt::LeftButton);
    frmSplashScreen::displayMilliseconds = shown;
    QCOMPARE(fixture::windowsOf<frmSplashScreen>().size(), 1);
    // Three times the shortened life: a box that still closed itself like a splash screen would be
    // gone by now.
    QTest::qWait(300); // longer than a splash screen lives
    QCOMPARE(fixture::windowsOf<frmSplashScreen>().size(), 1);
    QWidget *about = fixture::windowsOf<frmSplashScreen>().value(0);
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(fixture::windowsOf<frmSplashScreen>().size(), 0);
    // Exactly one login window, and the original pointer still visible: ending the about box must
    // not create a second one.
    QCOMPARE(fixture::windowsOf<client::frmLogin>().size(), 1);
    QVERIFY(login->isVisible());
}

// Start (or the close box) may remove the login window while its about box is still open, when
// the about box never had the focus to lose; ending the about box later must not reach it.
void TestLoginWindow::aboutBoxOutlivesTheLogin() {
    // Both windows are held by QPointer, because each is destroyed during the test and its end has
    // to be seen without touching freed memory.
    QPointer<client::frmLogin> login = new client::frmLogin;
    login->show();
    QTest::mouseClick(login->lblVersion, Qt::LeftButton);
    QPointer<QWidget> about = fixture::windowsOf<frmSplashScreen>().value(0);
    QVERIFY(about);
    // Removes the login directly, so the about box gets no chance to close first.
    delete login.data();
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(about.isNull());
    // The about box must not bring a login window back when the one it came from is gone.
    QVERIFY(fixture::windowsOf<client::frmLogin>().isEmpty());
}

// Return in the name or the group box starts as Start does; the name is judged and stored trimmed
// (the group is taken as typed).
void TestLoginWindow::returnStarts_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("storedName"); // empty: not started
    QTest::addColumn<QString>("storedGroup");
    QTest::newRow("name box") << "name"
                              << "Петров"
                              << "7Б"
                              << "Петров"
                              << "7Б";
    QTest::newRow("group box") << "group"
                               << "Петров"
                               << "7Б"
                               << "Петров"
                               << "7Б";
    // Three characters would reach the minimum if they were counted as typed; after trimming none
    // are left.
    QTest::newRow("three blanks are no name") << "name"
                                              << "   "
                                              << "7Б"
                                              << ""
                                              << "";
    QTest::newRow("two letters in blanks") << "group"
                                           << "  Ли  "
                                           << ""
                                           << ""
                                           << "";
    // The no-break space at the end is trimmed like an ordinary blank, the blank between the two
    // words stays, and the group keeps its outer blanks.
    QTest::newRow("blanks round a name go") << "name"
                                            << " Ким Ли\u00a0"
                                            << " 7Б "
                                            << "Ким Ли"
                                            << " 7Б ";
}

// Return is sent to the box the row names, with the window exposed and that box focused, since the
// key must arrive there as it would from a user.
void TestLoginWindow::returnStarts() {
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, storedName);
    QFETCH(QString, storedGroup);
    QVERIFY(m_folder->addTest("alpha.tst"));
    auto *login = new client::frmLogin;
    login->show();
    QVERIFY(QTest::qWaitForWindowExposed(login));
    login->cmbTest->setCurrentIndex(0);
    login->cmbTest_Click();
    QVERIFY(login->TestIsOpen);
    login->txtUserName->setText(name);
    login->txtUserGroup->setText(group);
    QLineEdit *box = field == u"name" ? login->txtUserName : login->txtUserGroup;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(m_seen.calls, storedName.isEmpty() ? 0 : 1);
    if (storedName.isEmpty()) {
        QCOMPARE(client::frmLogin::labelColour(login->Label1), client::frmLogin::ColourBad);
        // After a refusal the window is still there and the test removes it; after a start it is
        // left to the window itself and to cleanup().
        delete login;
        return;
    }
    QCOMPARE(m_seen.userName, storedName);
    QCOMPARE(m_seen.userGroup, storedGroup);
}

// A test chosen with "/t" stays named in the caption when the learner changes the language.
void TestLoginWindow::captionKeepsTheTestThroughALanguageSwitch() {
    QVERIFY(m_folder->addTest("alpha.tst"));
    QVERIFY(QDir(m_folder->path()).mkdir("language"));
    QVERIFY(QFile::copy(QStringLiteral(QD_TEST_DATA "/language/English.dll"),
                        m_folder->file("language/English.dll")));
    client::mdlCommonFunction::g_CommandLine = QStringLiteral("/t alpha.tst");
    client::frmLogin login;
    QCOMPARE(login.windowTitle(), QStringLiteral("Quadrell - Идентификация - alpha"));
    // Looks the entry up by its text, so the test does not depend on the order of the list.
    login.cmbLang->setCurrentIndex(login.cmbLang->findText("English"));
    login.cmbLang_Click();
    QCOMPARE(login.windowTitle(), QStringLiteral("Quadrell - Identification - alpha"));
}

// Supplies main() with the application object and runs the private slots in the order they are
// declared. The moc include that follows is needed because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(TestLoginWindow)
#include "tst_login_window.moc"
