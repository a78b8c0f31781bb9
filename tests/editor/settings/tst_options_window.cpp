// The settings dialog as the author uses it: every tab set through its controls, Accept, the
// test saved, closed and opened again, and every value back; the tab keys; the account password
// that never shows; refused Accepts; the template and description editors; and every caption
// fitting its control in both languages.
#include "common/mdlBrowse.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/testdoc.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/mdlFonts.h"
#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"
#include "editor/settings/frmOptions.h"
#include "editor/settings/frmTemplateEditors.h"
#include "platform/richtext/richtext.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using editor::frmOptions;
using qd::editor::OptionsModel;

namespace {

// Two values matter later: questionCount caps the hard-question box (50 becomes 12 in roundTrip),
// and the single library is what index 0 of cmbLang selects.
OptionsModel::Environment env() {
    OptionsModel::Environment e;
    e.questionCount = 12;
    e.libraries = {QStringLiteral("English")};
    return e;
}

// The loop runs from 2 to questions - 1, so the default 12 adds ten single-choice questions to
// whatever BuildNewTest made. An argument of 2 or less adds none. Keep the default in step with
// questionCount in env().
qd::xml::Document newTest(int questions = 12) {
    qd::xml::Document doc;
    mdlCommonFunction::BuildNewTest(doc);
    qd::xml::Node q = doc.documentElement().child(u"questions");
    for (int i = 2; i < questions; ++i)
        mdlCommonFunction::AddQuestion(q, qd::QuestionType::SingleChoice);
    return doc;
}

// Walks down from the options element one path part at a time: "mirror/path" goes to mirror, then
// to path. Null is tested only after the last step, so the walk relies on child() of a null node
// giving null again. The "<missing>" marker keeps an absent element apart from one that is present
// but empty.
QString option(const qd::xml::Document &doc, const QString &key) {
    qd::xml::Node n = doc.documentElement().child(u"options");
    for (const QString &p : key.split(u'/'))
        n = n.child(p);
    return n.isNull() ? QStringLiteral("<missing>") : n.text();
}

// Sends real key events, so the box emits textEdited() as it does for a user, which setText()
// would not. Select-all and Delete come first so that the new text replaces the old. Taking the
// focus also makes the previously focused control run its leave handling.
void type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Every text of the dialog the author can see.
QStringList shownTexts(QWidget *w) {
    // findChildren() searches all levels and does not ask whether a widget is visible, so texts on
    // unselected tabs are collected too. Line edits give both text() and displayText(), since the
    // two differ when the echo mode masks the input.
    QStringList out;
    for (QLineEdit *e : w->findChildren<QLineEdit *>())
        out << e->text() << e->displayText() << e->placeholderText();
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text() << l->toolTip();
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        out << b->text();
    return out;
}

} // namespace

// The temporary folder is the only state the tests share. Each test builds its own document or
// model, and its own prompter where it needs one, so none depends on what an earlier one left in a
// document.
class TestOptionsWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so roundTrip can
    // count on a writable folder.
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Every tab set, Accept, save, reopen: the dialog shows every value again.
    void roundTrip() {
        qd::ScriptedPrompter prompter;
        // Red, green and blue all differ here, so a swap of channels between storing and loading
        // would show.
        prompter.onColour = [](const qd::ColourRequest &) {
            return std::optional<QColor>(QColor(0, 128, 255));
        };
        qd::xml::Document doc = newTest();
        {
            // The inner scope destroys this dialog before the document is checked and saved, so
            // what is read below can only come from the document.
            frmOptions w(doc, env());
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Tab 1.
            w.chkRandomQuestions->setChecked(true);
            w.chkRandomAnswers->setChecked(true);
            w.chkHardQuest->setChecked(true);
            // Ticking the box proposes 2. The value 50 is then cut to the 12 questions of env(),
            // and 5 is the one expected after reopening.
            QCOMPARE(w.txtHardQuest->value(), 2);
            w.txtHardQuest->setValue(50);
            QCOMPARE(w.txtHardQuest->value(), 12);
            w.txtHardQuest->setValue(5);
            w.chkAddButtonPrevios->setChecked(true);
            w.chkDropQuest->setChecked(true);
            w.chkFullScreen->setChecked(true);
            w.chkShowAnswer->setChecked(true);
            // Tab 2.
            w.selectTab(2);
            // isVisibleTo() looks at the hide flags between the control and the dialog, so it
            // tells whether the tick box has revealed the field.
            QVERIFY(!w.txtTimeLimit->isVisibleTo(&w));
            w.chkTimeLimit->setChecked(true);
            QVERIFY(w.txtTimeLimit->isVisibleTo(&w));
            QCOMPARE(w.txtTimeLimit->value(), 2);
            w.txtTimeLimit->setValue(300);
            // The range ends at 255, so 300 is cut to it. The 45 set next lies inside the range
            // and is the value looked for after the reload.
            QCOMPARE(w.txtTimeLimit->value(), 255);
            w.txtTimeLimit->setValue(45);
            w.cmbTimeLimit->setCurrentIndex(1);
            w.chkLimitButton->setChecked(true);
            w.optDisableButton[1]->setChecked(true);
            w.chkLingvo->setChecked(true);
            QVERIFY(w.cmbLang->isVisibleTo(&w));
            w.cmbLang->setCurrentIndex(0);
            // Tab 3.
            w.selectTab(3);
            w.chkWaitOnResult->setChecked(true);
            w.chkDisableStandartResult->setChecked(true);
            w.chkAddPrintButton->setChecked(true);
            w.txtMargine[0]->setValue(15);
            w.txtMargine[1]->setValue(20);
            // Unlike the boxes above, a margin takes 150 at first and only shows message 563 in
            // Label23. The correction waits for the end of editing: emitting editingFinished() by
            // hand stands for leaving the box and brings the value to 10, which is also what gets
            // saved.
            w.txtMargine[2]->setValue(150);
            QCOMPARE(w.Label23->text(), mdlLanguage::GetLangString(563));
            w.txtMargine[2]->editingFinished();
            QCOMPARE(w.txtMargine[2]->value(), 10);
            w.txtMargine[3]->setValue(30);
            w.chkRemoteResult->setChecked(true);
            QVERIFY(w.txtUNCPath->isEnabled());
            // The blanks around the path are deliberate: Accept has to store it trimmed, as the
            // check of mirror/path after this block shows.
            type(w.txtUNCPath, QStringLiteral("  smb://127.0.0.1:4450/results/r.rst  "));
            w.chkNeedNTAuth->setChecked(true);
            type(w.txtNTLogin, QStringLiteral("qdtest@WORKGROUP"));
            // The change of password is noticed on leaving the box, so the focus moves to the
            // login and the events are processed before the label is read.
            w.txtNTPass->setFocus();
            QTest::keyClicks(w.txtNTPass, QStringLiteral("Pw-1"));
            w.txtNTLogin->setFocus();
            QApplication::processEvents();
            QCOMPARE(w.lblPassWasChange->text(), mdlLanguage::GetLangString(497));
            // Tab 4: the colour dialog answers blue-ish.
            w.selectTab(4);
            QVERIFY(!w.chkHighLight->isChecked());
            // Ticking asks for a colour at once, and the tick stays only because the prompter
            // returns one. An empty answer takes it away again, as clicksAndFocus shows.
            w.chkHighLight->setChecked(true);
            QVERIFY(w.chkHighLight->isChecked());
            w.chkBackColour->setChecked(true);
            // Tab 5.
            w.selectTab(5);
            type(w.txtPass, QStringLiteral("edit-pw"));
            type(w.txtTipPass, QStringLiteral("the usual"));
            type(w.txtPassView, QStringLiteral("view-pw"));
            // The answer must be queued before the click handler runs, because the handler asks
            // for it straight away. Its outer blanks are kept, in contrast to the result path.
            prompter.inputs << QStringLiteral(" Петров П. ");
            w.lblAuthor_Click();
            QCOMPARE(w.lblAuthor->text(), QStringLiteral(" Петров П. "));
            // Tab 6.
            w.selectTab(6);
            w.txtTip->setPlainText(QStringLiteral("Short description"));
            // Tab 7.
            w.selectTab(7);
            w.chkDisableTip->setChecked(true);
            w.chkRenameTip->setChecked(true);
            // Ticking puts a default caption into the box. type() has to clear it first, or "Hint"
            // would be joined to it.
            QCOMPARE(w.txtRenameTip->text(), QStringLiteral("Подсказка"));
            type(w.txtRenameTip, QStringLiteral("Hint"));
            w.chkRenameTeory->setChecked(true);
            type(w.txtRenameTeory, QStringLiteral("Reading"));
            // Tabs 8 and 9.
            w.selectTab(8);
            w.cmbCompl->setCurrentIndex(2);
            w.chkComplButtonUD->setChecked(true);
            QVERIFY(w.chkComplLink->isEnabled());
            w.chkComplLink->setChecked(true);
            QCOMPARE(w.lblCopmlDesc->text(), mdlLanguage::GetLangString(387));
            w.selectTab(9);
            w.cmbOrder->setCurrentIndex(1);
            // Only the link box is cleared. chkOrderButtonUD is left alone in this test, so its
            // tick after the reload checks that the default survives.
            w.chkOrderLink->setChecked(false);
            // At least one password has been typed by now. With none, Accept is refused with a
            // message, as refusedAccepts shows.
            QVERIFY(w.cmdAccept_Click());
            QVERIFY(prompter.messages.isEmpty());
        }
        QCOMPARE(option(doc, "mirror/path"), QStringLiteral("smb://127.0.0.1:4450/results/r.rst"));
        QCOMPARE(option(doc, "mirror/nt_passw"), QStringLiteral("Pw-1"));
        // The colour is stored as a decimal number with blue in the high byte: red 0, green 128,
        // blue 255 give 0xFF8000, written as 16744448. Red in the high byte would give 0x0080FF
        // instead.
        QCOMPARE(option(doc, "highlight_colour"), QString::number(0xFF8000));

        // Saved, closed and opened again.
        QString path = dir.filePath(QStringLiteral("round.tst"));
        QString title;
        QCOMPARE(mdlCommonFunction::SaveTest(doc, path, title).outcome,
                 mdlCommonFunction::SaveResult::Outcome::Saved);
        qd::xml::Document back;
        qd::ScriptedPrompter reopen;
        // The test was saved with an edit password, so the answer stands ready before the file is
        // opened.
        reopen.inputs << QStringLiteral("edit-pw");
        QVERIFY(mdlCommonFunction::OpenTestFile(back, path));

        // Built on the reloaded document and never shown: loading alone must set the controls, so
        // only their states are read, not their visibility on screen.
        frmOptions w(back, env());
        QVERIFY(w.chkRandomQuestions->isChecked());
        QVERIFY(w.chkRandomAnswers->isChecked());
        QVERIFY(w.chkHardQuest->isChecked());
        QCOMPARE(w.txtHardQuest->value(), 5);
        QVERIFY(w.chkAddButtonPrevios->isChecked());
        QVERIFY(w.chkDropQuest->isChecked());
        QVERIFY(w.chkFullScreen->isChecked());
        QVERIFY(w.chkShowAnswer->isChecked());
        QVERIFY(w.chkTimeLimit->isChecked());
        QCOMPARE(w.txtTimeLimit->value(), 45);
        QCOMPARE(w.cmbTimeLimit->currentIndex(), 1);
        QVERIFY(w.chkLimitButton->isChecked());
        QVERIFY(w.optDisableButton[1]->isChecked());
        QVERIFY(w.chkLingvo->isChecked());
        QCOMPARE(w.cmbLang->currentText(), QStringLiteral("English"));
        QVERIFY(w.chkWaitOnResult->isChecked());
        QVERIFY(w.chkDisableStandartResult->isChecked());
        QVERIFY(w.chkAddPrintButton->isChecked());
        QCOMPARE(w.txtMargine[0]->value(), 15);
        QCOMPARE(w.txtMargine[1]->value(), 20);
        QCOMPARE(w.txtMargine[2]->value(), 10);
        QCOMPARE(w.txtMargine[3]->value(), 30);
        QVERIFY(w.chkRemoteResult->isChecked());
        QCOMPARE(w.txtUNCPath->text(), QStringLiteral("smb://127.0.0.1:4450/results/r.rst"));
        QVERIFY(w.chkNeedNTAuth->isChecked());
        QCOMPARE(w.txtNTLogin->text(), QStringLiteral("qdtest@WORKGROUP"));
        // The box holds just the placeholder, while the model keeps the real account password.
        // Both are checked, since a lost password would look the same on screen.
        QVERIFY(w.passwordPlaceholderShown());
        QCOMPARE(w.model.logonPassword(), QStringLiteral("Pw-1"));
        QVERIFY(w.chkBackColour->isChecked());
        QCOMPARE(w.pctBackColor->palette().color(QPalette::Window), QColor(0, 128, 255));
        QVERIFY(w.chkHighLight->isChecked());
        QCOMPARE(w.txtPass->text(), QStringLiteral("edit-pw"));
        QCOMPARE(w.txtTipPass->text(), QStringLiteral("the usual"));
        QCOMPARE(w.txtPassView->text(), QStringLiteral("view-pw"));
        QCOMPARE(w.lblAuthor->text(), QStringLiteral(" Петров П. "));
        QCOMPARE(w.txtTip->toPlainText(), QStringLiteral("Short description"));
        QVERIFY(w.chkDisableTip->isChecked());
        QVERIFY(w.chkRenameTip->isChecked());
        QCOMPARE(w.txtRenameTip->text(), QStringLiteral("Hint"));
        QCOMPARE(w.txtRenameTeory->text(), QStringLiteral("Reading"));
        QCOMPARE(w.cmbCompl->currentIndex(), 2);
        QVERIFY(w.chkComplButtonUD->isChecked());
        QVERIFY(w.chkComplLink->isChecked());
        QCOMPARE(w.cmbOrder->currentIndex(), 1);
        QVERIFY(w.chkOrderButtonUD->isChecked());
        QVERIFY(!w.chkOrderLink->isChecked());
    }

    // Tab numbers run from 1 to 9 but frmTab is indexed from 0, so tab 2 is frmTab[1]. The first
    // key goes to a child control and the later ones to the dialog, so the shortcut has to work
    // from both.
    void tabKeys() {
        qd::xml::Document doc = newTest();
        frmOptions w(doc, env());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.selectedTab(), 1);
        QVERIFY(w.frmTab[0]->isVisible());
        QTest::keyClick(w.chkRandomQuestions, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.selectedTab(), 2);
        QVERIFY(!w.frmTab[0]->isVisible());
        QVERIFY(w.frmTab[1]->isVisible());
        // From the last tab the key wraps round to the first, and the backward key wraps from 1 to
        // 9.
        w.selectTab(9);
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.selectedTab(), 1);
        // Qt reports Shift+Tab as Key_Backtab, so a handler that looks for Key_Tab with Shift
        // alone would miss it.
        QTest::keyClick(&w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.selectedTab(), 9);
        // With Alt held as well, the combination must be ignored, so tab 9 stays selected.
        QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(w.selectedTab(), 9);
        for (int i = 0; i < 9; ++i)
            QCOMPARE(w.frmTab[i]->isVisible(), i == 8);
    }

    // The stored account password never shows; focusing the placeholder and leaving brings it
    // back; Cancel writes nothing beyond the keys the load added.
    void storedPassword() {
        qd::ScriptedPrompter prompter;
        qd::xml::Document doc = newTest();
        // The account is written into the document before the dialog exists, because the dialog
        // reads its values when it is constructed.
        qd::xml::Node mirror = doc.documentElement().child(u"options").child(u"mirror");
        mirror.child(u"path").setText(QStringLiteral("\\\\srv\\share\\r.rst"));
        mirror.child(u"nt_user").setText(QStringLiteral("u@D"));
        mirror.child(u"nt_passw").setText(QStringLiteral("Top-Secret-7"));
        frmOptions w(doc, env());
        // Copied after construction, not before: opening alone adds missing keys such as
        // order_button_ud, and an earlier copy would differ even when Cancel writes nothing.
        const QString afterLoad = doc.xml();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.selectTab(3);
        QVERIFY(w.passwordPlaceholderShown());
        QCOMPARE(w.txtNTPass->text(), mdlLanguage::GetLangString(496));
        QCOMPARE(w.txtNTPass->palette().color(QPalette::Text), QColor(128, 128, 128));
        // Just the beginning of the password is searched for, so a text showing only part of it is
        // caught as well.
        for (const QString &t : shownTexts(&w))
            QVERIFY2(!t.contains(QStringLiteral("Top-Secret")), qPrintable(t));
        w.txtNTPass->setFocus();
        QApplication::processEvents();
        QVERIFY(w.txtNTPass->text().isEmpty());
        w.txtNTLogin->setFocus();
        QApplication::processEvents();
        QApplication::processEvents();
        QVERIFY(w.passwordPlaceholderShown());
        QCOMPARE(w.txtNTPass->text(), mdlLanguage::GetLangString(496));
        // Nothing was typed between entering and leaving, so the notice that roundTrip sees after
        // a real entry must stay empty.
        QVERIFY(w.lblPassWasChange->text().isEmpty());
        // Gives Cancel an actual change to drop; without one, the comparison of the documents
        // would prove little.
        w.chkFullScreen->setChecked(true);
        w.cmdCancel_Click();
        QCOMPARE(doc.xml(), afterLoad);
        QVERIFY(prompter.messages.isEmpty());
    }

    // The author label and the colour pictures answer clicks; leaving the path box checks it.
    void clicksAndFocus() {
        qd::ScriptedPrompter prompter;
        prompter.onColour = [](const qd::ColourRequest &) {
            return std::optional<QColor>(QColor(0, 128, 255));
        };
        qd::xml::Document doc = newTest();
        frmOptions w(doc, env());
        w.show();
        // Waits for the window to be active, not just exposed, because the focus moves below
        // depend on activation.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.selectTab(5);
        prompter.inputs << QStringLiteral("Sidorov");
        QTest::mouseClick(w.lblAuthor, Qt::LeftButton);
        QCOMPARE(w.lblAuthor->text(), QStringLiteral("Sidorov"));
        QCOMPARE(prompter.inputRequests.size(), 1);
        QCOMPARE(prompter.inputRequests[0].titleId, 484);
        w.selectTab(4);
        // Unticked: a click on the picture opens nothing.
        QTest::mouseClick(w.pctHighLight, Qt::LeftButton);
        QVERIFY(!w.chkHighLight->isChecked());
        w.chkHighLight->setChecked(true);
        // The handler is replaced after ticking, so the picture's new colour can only come from
        // the click.
        prompter.onColour = [](const qd::ColourRequest &) {
            return std::optional<QColor>(QColor(10, 20, 30));
        };
        QTest::mouseClick(w.pctHighLight, Qt::LeftButton);
        QCOMPARE(w.pctHighLight->palette().color(QPalette::Window), QColor(10, 20, 30));
        // An empty optional stands for a cancelled colour dialog. It unticks the box even though a
        // colour had already been chosen.
        prompter.onColour = [](const qd::ColourRequest &) { return std::optional<QColor>(); };
        QTest::mouseClick(w.pctHighLight, Qt::LeftButton);
        QVERIFY(!w.chkHighLight->isChecked());

        w.selectTab(3);
        w.chkRemoteResult->setChecked(true);
        type(w.txtUNCPath, QStringLiteral("/a?b"));
        w.txtNTLogin->setEnabled(true);
        w.chkWaitOnResult->setFocus();
        // The check and the return of the focus may need the event loop, so the QTRY macros keep
        // processing events until the condition holds or the time runs out.
        QTRY_COMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 485);
        QTRY_VERIFY(w.txtUNCPath->hasFocus());
        // The refused text comes back fully selected, so the next key typed replaces it.
        QCOMPARE(w.txtUNCPath->selectedText(), QStringLiteral("/a?b"));
        // Leaving for Cancel checks nothing.
        w.cmdCancel->setFocus();
        QApplication::processEvents();
        QCOMPARE(prompter.messages.size(), 1);
    }

    void refusedAccepts() {
        qd::ScriptedPrompter prompter;
        qd::xml::Document doc = newTest();
        frmOptions w(doc, env());
        // Compared after both refusals, to show that a refused Accept writes nothing, not even the
        // settings that were valid.
        const QString afterLoad = doc.xml();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A new test has no password, so this is refused first and the dialog moves to tab 5. A
        // view password alone is enough to get past this check.
        QVERIFY(!w.cmdAccept_Click());
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 1444);
        QCOMPARE(prompter.messages[0].titleId, 1445);
        QCOMPARE(w.selectedTab(), 5);
        type(w.txtPassView, QStringLiteral("v"));
        // Moves away from the tab that will be at fault, so that the jump to tab 3 after the
        // second refusal can be seen.
        w.selectTab(1);
        w.chkRemoteResult->setChecked(true);
        type(w.txtUNCPath, QStringLiteral("/srv/a|b.rst"));
        QVERIFY(!w.cmdAccept_Click());
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(prompter.messages[1].textId, 485);
        QCOMPARE(w.selectedTab(), 3);
        QCOMPARE(doc.xml(), afterLoad);
        QVERIFY(w.isVisible());
        // Leaving the box checks it too.
        type(w.txtUNCPath, QStringLiteral("C:\\a:b.rst"));
        // The second colon, after the one of the drive, gives message 486, while the bar in the
        // earlier path gave 485. The two kinds of error must keep their own texts.
        QVERIFY(!w.txtUNCPath_Validate());
        QCOMPARE(prompter.messages.last().textId, 486);
        type(w.txtUNCPath, QStringLiteral(" /srv/results/r.rst "));
        QVERIFY(w.txtUNCPath_Validate());
        // Validation trims the text in the box itself, so the author sees the same path that
        // Accept stores.
        QCOMPARE(w.txtUNCPath->text(), QStringLiteral("/srv/results/r.rst"));
        QVERIFY(w.cmdAccept_Click());
        QCOMPARE(option(doc, "mirror/path"), QStringLiteral("/srv/results/r.rst"));
    }

    void browse() {
        qd::ScriptedPrompter prompter;
        qd::xml::Document doc = newTest();
        frmOptions w(doc, env());
        QString answer = QStringLiteral("/srv/share/out.txt");
        // answer is captured by reference, so the assignments below change the next reply without
        // a new handler. An empty answer, or a request that is not a Save, counts as cancelled.
        prompter.onFile = [&answer](const qd::FileRequest &r) -> std::optional<qd::FileAnswer> {
            if (r.kind != qd::FileKind::Save || answer.isEmpty())
                return std::nullopt;
            return qd::FileAnswer{answer, 0};
        };
        w.chkRemoteResult->setChecked(true);
        w.cmdBrowse_Click();
        // The extension is added, not exchanged: out.txt becomes out.txt.rst, and a message tells
        // the author.
        QCOMPARE(w.txtUNCPath->text(), QStringLiteral("/srv/share/out.txt.rst"));
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].titleId, 480);
        answer = QStringLiteral("/srv/share/out.RsT");
        w.cmdBrowse_Click();
        // The extension is compared without regard to case, so out.RsT stays as it is and no
        // second message appears.
        QCOMPARE(w.txtUNCPath->text(), QStringLiteral("/srv/share/out.RsT"));
        QCOMPARE(prompter.messages.size(), 1);
        answer.clear();
        w.cmdBrowse_Click();
        // A cancelled file dialog leaves the earlier path in place.
        QCOMPARE(w.txtUNCPath->text(), QStringLiteral("/srv/share/out.RsT"));
    }

    // Template editors write straight into the test (Cancel of the dialog keeps it); the
    // description editor hands its text to the dialog (Cancel of the dialog drops it).
    void templateEditors() {
        qd::xml::Document doc = newTest();
        const QString stored = option(doc, "template_result");
        {
            editor::frmEditResult e(doc);
            QVERIFY(e.txtVarible->toPlainText().startsWith(QStringLiteral("?01? - ") +
                                                           mdlLanguage::GetLangString(316)));
            QVERIFY(e.txtVarible->toPlainText().contains(QStringLiteral("\n\n?13? - ") +
                                                         mdlLanguage::GetLangString(1007)));
            // Loads the standard template and then leaves through Command2, which must discard it.
            // Command1 in the next block is the button that writes.
            e.cmdStandartTemplate->click();
            e.Command2->click();
        }
        QCOMPARE(option(doc, "template_result"), stored);
        {
            editor::frmEditResult e(doc);
            e.rtb1->rtb1->setPlainText(QStringLiteral("Name ?01? score ?07?"));
            e.Command1_Click();
        }
        const QString written = option(doc, "template_result");
        // The editor was given plain text, but the document receives RTF. The ?07? mark must come
        // through in one piece.
        QVERIFY(written.startsWith(QStringLiteral("{\\rtf")));
        QVERIFY(written.contains(QStringLiteral("?07?")));
        // A test without the element: the editor opens on the default and OK creates it.
        qd::xml::Node o = doc.documentElement().child(u"options");
        o.removeChild(o.child(u"template_answer"));
        {
            editor::frmTemplateAnswer e(doc);
            QVERIFY(e.rtb1->rtb1->toPlainText().contains(QStringLiteral("?01?")));
            e.Command1_Click();
        }
        QVERIFY(option(doc, "template_answer").contains(QStringLiteral("?02?")));

        // The description through the dialog, then the dialog cancelled.
        {
            frmOptions w(doc, env());
            // Declared before the editor because the callback holds a reference to it. This editor
            // gets no document, so the callback is the only way its text leaves it.
            QString handed;
            editor::frmEditDescr d(QString(), [&](const QString &rtf) { handed = rtf; });
            d.rtb1->rtb1->setPlainText(QStringLiteral("Welcome"));
            d.Command1_Click();
            QVERIFY(handed.contains(QStringLiteral("Welcome")));
            w.model.setDescription(handed);
            w.cmdCancel_Click();
        }
        // An empty string, not "<missing>", is expected: the element exists and has stayed without
        // text.
        QCOMPARE(option(doc, "description"), QString());
    }

    // The four editors show their captions whole.
    void editorsLayout() {
        qd::xml::Document doc = newTest();
        // The document is declared before this list, so it is destroyed after the editors that
        // work on it.
        std::vector<std::unique_ptr<editor::frmRichTextEditor>> editors;
        editors.push_back(std::make_unique<editor::frmEditResult>(doc));
        editors.push_back(std::make_unique<editor::frmTemplateCommon>(doc));
        editors.push_back(std::make_unique<editor::frmTemplateAnswer>(doc));
        editors.push_back(
            std::make_unique<editor::frmEditDescr>(QString(), [](const QString &) {}));
        for (auto &e : editors) {
            e->show();
            QVERIFY(QTest::qWaitForWindowExposed(e.get()));
            for (QAbstractButton *b : e->findChildren<QPushButton *>())
                QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
            // A wrapping label can always grow downwards, so its width says nothing. What counts
            // is the height its text needs at the present width.
            for (QLabel *l : e->findChildren<QLabel *>())
                if (l->isVisible() && l->wordWrap())
                    QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(l->text()));
            if (qEnvironmentVariableIsSet("QD_SHOT_DIR"))
                e->grab().save(QDir(qEnvironmentVariable("QD_SHOT_DIR"))
                                   .filePath(e->objectName() + QStringLiteral(".png")));
        }
    }

    // Copy takes the whole text with its formatting; paste replaces the whole text.
    void copyAndPaste() {
        qd::xml::Document doc = newTest();
        editor::frmTemplateCommon from(doc);
        from.rtb1->setTextRTF(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 "
                                             "Arial;}}\\f0 plain \\b bold ?01?\\b0\\par}"));
        from.cmdCopy_Click();
        editor::frmTemplateAnswer to(doc);
        to.cmdPaste_Click();
        QCOMPARE(to.rtb1->rtb1->toPlainText().trimmed(), QStringLiteral("plain bold ?01?"));
        QTextCursor c(to.rtb1->rtb1->document());
        // In "plain bold ?01?" the word bold takes positions 6 to 9, so 8 to 10 selects "ld".
        // charFormat() reads the character just before the cursor, here the d, which must still be
        // bold after the paste.
        c.setPosition(8);
        c.setPosition(10, QTextCursor::KeepAnchor);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        to.Command1_Click();
        QVERIFY(option(doc, "template_answer").contains(QStringLiteral("bold ?01?")));
    }

    // The seam: installing the window enables the command, which opens it on the asked tab.
    void installed() {
        auto &windows = qd::editor::editorWindows();
        // editorWindows() returns shared state, so the earlier entry is kept and put back at the
        // end.
        const auto previous = windows.options;
        editor::installOptionsWindow();
        QVERIFY(bool(windows.options));
        qd::editor::TestModel test;
        test.newTest();
        QList<qd::editor::Change> changes;
        // Subscribed after newTest(), so the changes made by creating the test are not counted.
        test.subscribe([&](const qd::editor::ChangeEvent &e) { changes << e.what; });
        int shown = 0;
        auto answer = [&](bool accept) {
            // Must be queued before windows.options() is called, since the timer has to fire while
            // the dialog is open. accept is captured by value because the parameter is gone by the
            // time the timer runs.
            QTimer::singleShot(0, [&, accept] {
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (auto *w = qobject_cast<frmOptions *>(t); w && w->isVisible()) {
                        shown = w->selectedTab();
                        // setText() does not emit textEdited(), so the model's field is set along
                        // with the box. Without a view password, Accept would be refused.
                        w->txtPassView->setText(QStringLiteral("v"));
                        w->model.s.txtPassView = QStringLiteral("v");
                        if (accept)
                            w->cmdAccept_Click();
                        else
                            w->cmdCancel_Click();
                    }
            });
        };
        answer(false);
        // The caller counts tabs from 0 and the dialog from 1, so 4 opens tab 5. A negative
        // number, as in the second call, opens the first tab.
        windows.options(nullptr, test, 4);
        QCOMPARE(shown, 5);
        // Opening alone added the dialog's keys; a Cancel announces nothing.
        QCOMPARE(option(test.document(), "order_button_ud"), QStringLiteral("1"));
        QVERIFY(changes.isEmpty());
        answer(true);
        windows.options(nullptr, test, -1);
        QCOMPARE(shown, 1);
        // Accept announces a single Options change, however many keys it writes.
        QCOMPARE(changes, QList<qd::editor::Change>{qd::editor::Change::Options});
        QCOMPARE(option(test.document(), "pass_view"), QStringLiteral("v"));
        windows.options = previous;
    }

    // Every caption fits its control, in Russian and in English, on every tab; the pages lie
    // below the tab rows and the buttons below the pages.
    void captionsFit_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("Russian") << false;
        QTest::newRow("English") << true;
    }
    void captionsFit() {
        QFETCH(bool, english);
        // The language is loaded before the dialog is built, so that its captions are taken from
        // it.
        if (english)
            mdlLanguage::LoadLanguageDll(QStringLiteral(QD_BINARY_DIR "/bin/language/English.dll"));
        qd::xml::Document doc = newTest();
        qd::xml::Node o = doc.documentElement().child(u"options");
        o.child(u"allow_print_button").setText(QStringLiteral("1"));
        // Hidden controls are skipped below, and the time and language fields stay hidden until
        // their boxes are ticked. Setting these options brings them into the check.
        o.child(u"time_limit").setText(QStringLiteral("20"));
        o.child(u"lingvo").setText(QStringLiteral("English"));
        frmOptions w(doc, env());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (english)
            QCOMPARE(w.windowTitle(), mdlLanguage::LoadLangString(420));
        QVERIFY(w.frmTab[0]->geometry().top() >= w.tbs1->rowsHeight());
        QVERIFY(w.cmdAccept->geometry().top() >= w.frmTab[0]->geometry().bottom());
        QVERIFY(w.cmdAccept->geometry().bottom() <= w.height());
        for (int tab = 1; tab <= 9; ++tab) {
            w.selectTab(tab);
            QApplication::processEvents();
            QWidget *page = w.frmTab[tab - 1];
            // Screenshots for looking at: QD_SHOT_DIR=<folder>.
            if (qEnvironmentVariableIsSet("QD_SHOT_DIR"))
                w.grab().save(QDir(qEnvironmentVariable("QD_SHOT_DIR"))
                                  .filePath(QStringLiteral("options-%1-%2.png")
                                                .arg(english ? "en" : "ru")
                                                .arg(tab)));
            for (QWidget *c : page->findChildren<QWidget *>()) {
                if (!c->isVisible())
                    continue;
                // Controls may sit inside group boxes, so their position is converted to page
                // coordinates before it is compared with the page.
                const QRect inPage(c->mapTo(page, QPoint(0, 0)), c->size());
                QVERIFY2(page->rect().contains(inPage),
                         qPrintable(QStringLiteral("tab %1: %2 outside its page")
                                        .arg(tab)
                                        .arg(c->metaObject()->className())));
                auto *label = qobject_cast<QLabel *>(c);
                auto *button = qobject_cast<QAbstractButton *>(c);
                // Text on one line is cut when its hint is wider than the control. Wrapping labels
                // are left out here and measured by height instead.
                if ((label && !label->wordWrap()) || button)
                    QVERIFY2(c->sizeHint().width() <= c->width(),
                             qPrintable(QStringLiteral("tab %1: '%2' cut")
                                            .arg(tab)
                                            .arg(label ? label->text() : button->text())));
                if (label && label->wordWrap())
                    QVERIFY2(
                        label->heightForWidth(label->width()) <= label->height(),
                        qPrintable(QStringLiteral("tab %1: '%2' cut").arg(tab).arg(label->text())));
            }
        }
        // The language is global, so the library is released for whatever runs afterwards.
        if (english)
            mdlLanguage::FreeLanguageDll();
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestOptionsWindow)
#include "tst_options_window.moc"
