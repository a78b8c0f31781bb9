/*
 * Lets the test taker pick a test, a number of questions, a name and a language, then starts the
 * test. A test picked by hand or through selectFile goes through cmbTest_Click, which opens it,
 * fills the labels and sets TestIsOpen and m_questionCount. Command1_Click relies on these and on
 * UserNameOk, and hands the answers on through the globals of mdlCommonFunction. The constructor
 * builds the widgets before it calls Form_Load, since a command-line option can open a test right
 * there. The rules for counts and file names come from qd::login.
 */
#include "client/shell/frmLogin.h"

#include "client/shell/command_line.h"
#include "client/shell/frmStartDescription.h"
#include "client/shell/mdlCommonFunction_startup.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/TextScr.h"
#include "common/frmSplashScreen.h"
#include "common/language_combo.h"
#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/option_keys.h"
#include "common/window_place.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace client {

// Command1_Click calls this once for each start and copes with an empty function or a null window,
// so a replacement may give either.
std::function<QWidget *()> frmLogin::makeTestWindow = [] { return new frmTest; };

// A dialog of fixed size: nothing in it would use more room.
frmLogin::frmLogin(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmLogin"));
    // close() also deletes the window, so it has to be created with new and not used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);

    Label7 = new QLabel(this);
    cmbTest = new QComboBox(this);
    cmbTest->setMinimumWidth(440);
    Command2 = new QPushButton(this);
    Command2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Label4 = new QLabel(this);
    lblCountQuest = new QLabel(this);
    Label3 = new QLabel(this);
    TextScr1 = new TextScr(this);
    Label5 = new QLabel(this);
    Label6 = new QLabel(this);
    lblTip = new QLabel(this);
    lblTip->setWordWrap(true);
    // Tip and author are the test's plain texts: markup in them is not ours to render.
    lblTip->setTextFormat(Qt::PlainText);
    Label1 = new QLabel(this);
    txtUserName = new QLineEdit(this);
    Label2 = new QLabel(this);
    txtUserGroup = new QLineEdit(this);
    cmbLang = new QComboBox(this);
    lblVersion = new QLabel(this);
    lblVersion->setCursor(Qt::PointingHandCursor);
    lblVersion->installEventFilter(this);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel2 = new QLabel(StatusBar1);
    StatusPanel2->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2, 1);

    auto *grid = new QGridLayout;
    int row = 0;
    grid->addWidget(Label7, row++, 0, 1, 3);
    grid->addWidget(cmbTest, row, 0, 1, 2);
    grid->addWidget(Command2, row++, 2);
    grid->addWidget(Label4, row, 0);
    grid->addWidget(lblCountQuest, row++, 1, 1, 2);
    // The count row: the box to choose, or the fixed number in its place.
    // In a box of its own that stays when all of it is hidden, so the window never jumps.
    auto *countBox = new QWidget(this);
    auto *count = new QHBoxLayout(countBox);
    count->setContentsMargins(0, 0, 0, 0);
    count->addWidget(Label3);
    count->addWidget(TextScr1);
    count->addWidget(Label5);
    count->addWidget(Label6);
    count->addStretch();
    grid->addWidget(countBox, row++, 0, 1, 3);
    grid->addWidget(lblTip, row++, 0, 1, 3);
    grid->addWidget(Label1, row, 0);
    grid->addWidget(txtUserName, row++, 1, 1, 2);
    grid->addWidget(Label2, row, 0);
    grid->addWidget(txtUserGroup, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmbLang);
    bottom->addWidget(lblVersion);
    bottom->addStretch();
    bottom->addWidget(Command1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(bottom);
    layout->addWidget(StatusBar1);
    // Room for a tip of a few lines without the window jumping when a test opens.
    lblTip->setMinimumHeight(3 * fontMetrics().lineSpacing());
    lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hidden widgets take no room in a layout, so without this height the row would collapse while
    // hideCount() is in force.
    countBox->setMinimumHeight(TextScr1->sizeHint().height());
    // The window follows the layout's size hint and the user cannot resize it, which is why the
    // minimum heights above matter.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    hideCount(); // until a test is open there is nothing to count
    // The count is read at each change, so the limit follows the open test. With 10 questions "50"
    // becomes 10; a text that is no number gives 0 from toInt() and becomes 2.
    TextScr1->onChange = [this](QString &text) {
        text = QString::number(qd::login::clampCount(text.toInt(), m_questionCount));
    };

    // activated comes from the user's choice only, not from setCurrentIndex(). Code that sets an
    // index must therefore call the handler itself, as selectFile and SetTestLang do.
    connect(cmbTest, &QComboBox::activated, this, &frmLogin::cmbTest_Click);
    connect(cmbLang, &QComboBox::activated, this, &frmLogin::cmbLang_Click);
    connect(Command1, &QPushButton::clicked, this, &frmLogin::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmLogin::Command2_Click);
    connect(txtUserName, &QLineEdit::textChanged, this, &frmLogin::txtUserName_Change);
    connect(txtUserGroup, &QLineEdit::textChanged, this, &frmLogin::txtUserGroup_Change);
    // Return in the name or group box starts as the Start button does.
    connect(txtUserName, &QLineEdit::returnPressed, this, &frmLogin::Command1_Click);
    connect(txtUserGroup, &QLineEdit::returnPressed, this, &frmLogin::Command1_Click);

    // Must follow all of the above: a "-t" option can open a test in here, which writes to the
    // labels, the count box and the language list.
    Form_Load();
    qd::keepCentredPlace(this);
}

// The number has red in its lowest byte, then green, then blue: 128 is a red of 128, 32768
// (0x8000) a green of 128 and 4210752 (0x404040) a dark grey. The number itself is kept as a
// property, from which labelColour answers.
void frmLogin::setLabelColour(QLabel *label, int colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText,
                 QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    label->setPalette(pal);
    label->setProperty("qd_colour", colour);
}

int frmLogin::labelColour(const QLabel *label) {
    const QVariant v = label->property("qd_colour");
    return v.isValid() ? v.toInt() : -1;
}

// Fills the list with the tests of one folder and remembers the folder, from which cmbTest_Click
// later builds the full path. With anyCase false only names ending in a lower-case ".tst" are
// listed.
void frmLogin::listFolder(const QString &folder, bool anyCase) {
    m_file1Folder = folder;
    cmbTest->clear();
    // Each item keeps its file's real name: on Linux "A.TST" is not "A.tst".
    for (const QString &file : qd::login::folderFileNames(folder)) {
        // Names are passed one at a time, so that each shown name can be paired with the file it
        // came from; the answer holds one name or none.
        const QStringList name = qd::login::testNames({file}, anyCase);
        if (!name.isEmpty())
            cmbTest->addItem(name.first(), file);
    }
    // A combo box chooses its first item by itself when it is filled; -1 undoes that, so no test
    // seems chosen that was never opened.
    cmbTest->setCurrentIndex(-1);
}

// Chooses the item for a file name and opens it as a click would. Case does not matter, so
// "maths.tst" finds the item "Maths"; without a match nothing changes. The list must already hold
// the right folder.
void frmLogin::selectFile(const QString &fileName) {
    QStringList items;
    for (int i = 0; i < cmbTest->count(); ++i)
        items.append(cmbTest->itemText(i));
    const int index = qd::login::findListItem(items, fileName);
    if (index < 0)
        return;
    cmbTest->setCurrentIndex(index);
    cmbTest_Click();
}

// Order counts here: the program folder must be listed before "-t" can select from it, and the
// question number comes after the tests because it is checked against the one that is open.
void frmLogin::Form_Load() {
    listFolder(mdlCommonFunction::AppPath(), false);
    // A test opened by "-t" below looks for its own language in this list.
    LoadMenuLang();

    const qd::cmdline::LoginOptions options =
        qd::cmdline::readLoginOptions(qd::cmdline::tokenize(mdlCommonFunction::g_CommandLine));
    // One state serves all the values: the first that is found fixes where the rest are looked
    // for. After a hit by path, later values lead to that same path again.
    qd::login::TestOptionState state;
    for (const QString &value : options.testFiles)
        applyTestOption(value, state);
    if (options.help)
        mdlCommonFunction::ShowHelp(this);
    // A test without the key has the key's default, "0".
    const QString fixedCount =
        qd::testoptions::value(mdlCommonFunction::g_oTest, u"fixedcountquest");
    if (options.questionCount &&
        qd::login::commandLineCountApplies(*options.questionCount, TestIsOpen, fixedCount,
                                           m_questionCount)) {
        // The number goes into the label for the eye and into the hidden box for Start, which
        // reads the box only. With "/q 5" and a test of 20 questions, "5" stands fixed and 5 are
        // asked.
        TextScr1->hide();
        Label3->hide();
        Label6->setText(QString::number(*options.questionCount));
        TextScr1->setText(QString::number(*options.questionCount));
        Label5->show();
        Label6->show();
    }

    LoadMenuLang();
    // The constructor gives the labels and buttons no text; they get it here, in the language that
    // is now in force.
    UpdateLang();
    mdlLanguage::SetFormFont(this);
}

// Carries out one "-t" value: resolveTestOption decides where the test lies, and this method lists
// and selects accordingly. A value found nowhere returns early and locks nothing.
void frmLogin::applyTestOption(const QString &value, qd::login::TestOptionState &state) {
    const qd::login::TestOptionAction action = qd::login::resolveTestOption(
        value, mdlCommonFunction::AppPath(), state,
        [](const QString &path) { return mdlBrowse::FileExists(path); });
    switch (action.kind) {
    case qd::login::TestOptionAction::None:
        // Found nowhere: the list stays free, and the learner is told why no test is chosen.
        qd::msgBoxText(
            mdlLanguage::GetLangStringFormat(1009, "|1", QDir::toNativeSeparators(value)),
            qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, QString(), this, 1009);
        return;
    case qd::login::TestOptionAction::SelectInProgram:
        selectFile(action.name);
        break;
    case qd::login::TestOptionAction::ListFolderAndSelect:
        // The folder has to be listed before the selection, because selectFile searches only what
        // the list holds at that moment.
        TestPath = action.path;
        listFolder(mdlBrowse::GetFolder(action.path), false);
        selectFile(mdlBrowse::GetFileTitle(action.path) + QStringLiteral(".tst"));
        break;
    }
    // Reached for both kinds of hit: a test named on the command line is not to be swapped for
    // another by hand.
    cmbTest->setEnabled(false);
    Command2->setEnabled(false);
}

void frmLogin::hideCount() {
    TextScr1->hide();
    Label3->hide();
    Label5->hide();
    Label6->hide();
}

// Shows either Label3 with the box or Label5 with the fixed number, never both pairs. The box gets
// the value even when it is hidden, since Start takes the count from it.
void frmLogin::showCountChoice(bool fixed, int value) {
    TextScr1->setText(QString::number(value));
    TextScr1->setVisible(!fixed);
    Label3->setVisible(!fixed);
    Label6->setText(QString::number(value));
    Label5->setVisible(fixed);
    Label6->setVisible(fixed);
}

// Opens the test that the list shows and brings the window into line with it. With nothing chosen
// it returns before touching the test that is already open.
void frmLogin::cmbTest_Click() {
    const QString name = cmbTest->currentText();
    if (name.isEmpty())
        return;
    mdlCommonFunction::g_TestName = name;
    setWindowTitle(caption());
    // Reset before the attempt, so that the early return below leaves no test open and Start
    // refuses.
    TestIsOpen = false;
    m_questionCount = 0;
    const QString file = cmbTest->currentData().toString();
    // The item's data is the real file name, so an item "A" made from "A.TST" opens "A.TST" and
    // not "A.tst". The name with ".tst" serves only an item without data.
    mdlCommonFunction::g_TestFile = mdlCommonFunction::AddBackslash(m_file1Folder) +
                                    (file.isEmpty() ? name + QStringLiteral(".tst") : file);
    if (!mdlCommonFunction::OpenTest(mdlCommonFunction::g_TestFile)) {
        hideCount();
        // What the last test told about itself must not stand beside this one.
        lblCountQuest->clear();
        lblTip->clear();
        StatusPanel2->clear();
        setLabelColour(Label7, ColourBad);
        // Named, since "-t" may have chosen it without the test taker seeing which.
        qd::msgBoxText(GetLangString(1010) + QStringLiteral(":\n") +
                           QDir::toNativeSeparators(mdlCommonFunction::g_TestFile),
                       qd::MsgIcon::None, qd::MsgButtons::Ok, QString(), this, 1010);
        cmbTest->setEnabled(true);
        Command2->setEnabled(true);
        return;
    }
    // Set before any number reaches the count box: against the 0 from above, clampCount would turn
    // every number into 1.
    m_questionCount = mdlCommonFunction::GetQuestionCountOfTest();
    lblCountQuest->setText(QString::number(m_questionCount));
    TestIsOpen = true;
    setLabelColour(Label7, ColourGood);
    // With 20 questions, a fixed count of 5 shows a plain 5. A value of 0 or 30 is outside 1 to
    // 20, so the box is offered and starts at 20.
    const qd::login::CountChoice choice = qd::login::countForTest(
        m_questionCount,
        qd::wholeNumber(mdlCommonFunction::GetOptionText(QStringLiteral("fixedcountquest"))));
    showCountChoice(choice.fixed, choice.value);
    lblTip->setText(mdlCommonFunction::GetOptionText(QStringLiteral("tip")));
    StatusPanel2->setText(mdlCommonFunction::GetOptionText(QStringLiteral("author")));
    // Comes after a successful OpenTest, because the language is read from the options of the test
    // now open.
    SetTestLang();
}

// Keeps UserNameOk in step with the box for Start to check. At least three characters must remain
// after trimming, so "Al " does not pass.
void frmLogin::txtUserName_Change() {
    // Blanks round a name are no part of it: three blanks are no name.
    UserNameOk = txtUserName->text().trimmed().size() > 2;
    setLabelColour(Label1, UserNameOk ? ColourGood : ColourBad);
}

// The colour is only a hint: Start does not check the group, so a short one turns grey and not
// red.
void frmLogin::txtUserGroup_Change() {
    setLabelColour(Label2, txtUserGroup->text().size() > 2 ? ColourGood : ColourGrey);
}

// Checks first, then stores the answers in the globals, shows the greeting if there is one, and
// puts up the test window before this one closes. A failed check colours its label, moves the
// focus and leaves the window as it is.
void frmLogin::Command1_Click() {
    if (!TestIsOpen) {
        setLabelColour(Label7, ColourBad);
        // A list locked by "-t" cannot take the focus.
        if (cmbTest->isEnabled())
            cmbTest->setFocus();
        return;
    }
    // The flag starts false, so a name box that was never touched is refused as well.
    if (!UserNameOk) {
        setLabelColour(Label1, ColourBad);
        txtUserName->setFocus();
        return;
    }
    mdlCommonFunction::g_TestName = cmbTest->currentText();
    // What was checked is what is stored.
    mdlCommonFunction::g_UserName = txtUserName->text().trimmed();
    // The box holds the number even when it is hidden behind a fixed one. countToAsk keeps the
    // result between 1 and the size of the test.
    mdlCommonFunction::g_CountQuest = qd::login::countToAsk(TextScr1->value(), m_questionCount);
    mdlCommonFunction::g_UserGroup = txtUserGroup->text();
    hide();
    const QString description = mdlCommonFunction::GetOptionText(QStringLiteral("description"));
    if (!description.isEmpty()) {
        frmStartDescription greeting(description);
        // The result is not looked at: closing the greeting by its title bar leads on to the test
        // just as its button does.
        greeting.exec();
    }
    // Calling an empty std::function would throw, hence the test before the call.
    QWidget *test = makeTestWindow ? makeTestWindow() : nullptr;
    if (test)
        test->show();
    mdlCommonFunction::g_Mode = mdlCommonFunction::ModeTest;
    // Leads to the window's deletion through WA_DeleteOnClose, so it stays the last step.
    close();
}

// Lets the user browse for a test elsewhere; the list then shows that file's whole folder with the
// file selected. An empty path leaves the list and the open test alone.
void frmLogin::Command2_Click() {
    const QString filter = GetLangString(192) + QStringLiteral(" (*.tst)|*.tst|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    const QString path =
        mdlBrowse::TrimNulls(mdlBrowse::ShowOpen(this, filter, QString(), m_file1Folder));
    if (path.isEmpty())
        return;
    TestPath = path;
    // Unlike the listings at start-up this one takes ".tst" in any case, so a browsed "A.TST" is
    // in the list when selectFile looks for it.
    listFolder(mdlBrowse::GetFolder(path), true);
    selectFile(mdlBrowse::GetFileTitle(path) + QStringLiteral(".tst"));
}

void frmLogin::lblVersion_Click() {
    // The about box may outlive this window (Start or the close box while it never had the
    // focus); then there is nothing to bring back.
    const QPointer<frmLogin> self(this);
    auto *about = new frmSplashScreen(frmSplashScreen::Program::Client, [self] {
        if (!self)
            return;
        self->show();
        self->raise();
        self->activateWindow();
    });
    about->Timer1->stop();
    about->show();
}

QString frmLogin::caption() const {
    // The chosen test stays named through every change of language.
    QString title = QStringLiteral("Quadrell - ") + GetLangString(1000);
    if (!cmbTest->currentText().isEmpty())
        title += QStringLiteral(" - ") + cmbTest->currentText();
    return title;
}

// Sets the texts that depend on the interface language and must run again after each switch. The
// count, the tip and the author belong to the test and are left alone.
void frmLogin::UpdateLang() {
    setWindowTitle(caption());
    StatusPanel1->setText(GetLangString(105));
    Command2->setToolTip(GetLangString(1001));
    Command1->setText(GetLangString(1002));
    Label7->setText(GetLangString(1003));
    Label5->setText(GetLangString(1004));
    Label4->setText(GetLangString(1005));
    Label3->setText(GetLangString(1006));
    Label2->setText(GetLangString(1007) + u':');
    Label1->setText(GetLangString(1008) + u':');
    cmbLang->setToolTip(GetLangString(1019));
    lblVersion->setText(frmSplashScreen::versionLabel());
}

void frmLogin::LoadMenuLang() {
    qd::language::fillLanguageCombo(cmbLang, LangListBusy);
}

void frmLogin::cmbLang_Click() {
    if (LangListBusy)
        return;
    if (qd::language::switchToChosenLanguage(cmbLang, this)) {
        // The list is filled anew before the texts are set, and both only after a switch that took
        // place.
        LoadMenuLang();
        UpdateLang();
    }
}

// Runs for each test that opens. A test whose language is in the list switches to it and locks the
// list; any other test unlocks the list and, if an earlier test had changed the language, goes
// back to the user's own.
void frmLogin::SetTestLang() {
    const QString lingvo = mdlCommonFunction::GetOptionText(QStringLiteral("lingvo"));
    int found = -1;
    if (!lingvo.isEmpty()) {
        for (int i = 0; i < cmbLang->count() && found < 0; ++i) {
            // Case is ignored, so "english" picks "English"; the loop stops at the first match.
            if (cmbLang->itemText(i).toUpper() == lingvo.toUpper())
                found = i;
        }
    }
    if (found >= 0) {
        // The test's language holds for this run only; the user's choice stays stored.
        const QString stored = mdlLanguage::GetLanguageSetting();
        // The setting is read before the click and written back after it, so whatever the switch
        // stores does not outlast this call. The click is made by hand because setting the index
        // sends no activated signal.
        cmbLang->setCurrentIndex(found);
        cmbLang_Click();
        mdlLanguage::SaveLanguageSetting(stored);
        cmbLang->setEnabled(false);
        return;
    }
    cmbLang->setEnabled(true);
    // Compare with the language the setting stands for: an empty setting means the user's
    // default, and reloading that on every test choice would repeat its missing-file box.
    QString stored = mdlLanguage::GetLanguageSetting();
    if (stored.isEmpty())
        stored = mdlLanguage::GetDefaultLanguage();
    if (stored != mdlLanguage::g_Language) {
        mdlLanguage::InitLanguage();
        LoadMenuLang();
        UpdateLang();
    }
}

// The hook runs once in the life of the process, not once per window: the flag is static, so
// showing the window again after the about box does not repeat it. While no hook is set the flag
// stays down.
void frmLogin::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    static bool reported = false;
    if (!reported && client::onLoginShown) {
        reported = true;
        client::onLoginShown(this);
    }
}

// A QLabel has no clicked signal, so presses on the version label are caught here. Returning true
// ends the event; everything else goes on to QWidget.
bool frmLogin::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lblVersion && event->type() == QEvent::MouseButtonPress) {
        lblVersion_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace client
