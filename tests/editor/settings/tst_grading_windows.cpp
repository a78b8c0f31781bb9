// The grade editor, the grade dialog, the question-count dialog and the test check as windows,
// alone and from the main window's toolbar.
#include "support/editor_window.h"
#include "support/test_xml.h"

#include "common/CryptAPI.h"
#include "common/TextScr.h"
#include "common/grade_rule.h"
#include "common/mdlLanguage.h"
#include "common/passwords.h"
#include "editor/main/mdlSizeForm.h"
#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"
#include "editor/settings/frmCat.h"
#include "editor/settings/frmCountQuestions.h"
#include "editor/settings/frmListCat.h"
#include "editor/settings/frmPublished.h"
#include "editor/settings/grading_windows.h"
#include "platform/richtext/richtext.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using qd::xml::Document;
using qd::xml::Node;
namespace cf = editor::mdlCommonFunction;
using editor::frmCat;
using editor::frmListCat;

namespace {

// Levels fall in steps of ten towards the end of the list: two names get 20 and 10, three get 30,
// 20 and 10. With condition 3 the best grade thus stands first, and no level equals the dialog's
// starting level of 1.
Document testWithScale(const QStringList &names) {
    Document doc;
    cf::BuildNewTest(doc);
    editor::GradeScaleCopy copy(doc);
    for (int i = 0; i < names.size(); ++i)
        copy.add(
            {QString::number(10 * (names.size() - i)), 3, names[i], fixture::plainRtf(names[i])});
    copy.commitTo(doc);
    return doc;
}

// Returns a list and not a joined string, since the names here can be longer than a letter and a
// mix-up between "A", "Top" and "C" has to stay visible.
QStringList namesOf(const Node &category) {
    QStringList out;
    for (const Node &cat : category.children(u"cat"))
        out << cat.child(u"name").text();
    return out;
}

QStringList listLines(const QListWidget *list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Answers the grade dialog in place of the author: fills what is given and presses OK, or
// presses Cancel when `cancel` is set. Records the caption it was shown with.
struct GradeAuthor {
    // The hook runs whenever a grade dialog is opened and reads the fields at that moment, so a
    // test may set or change them after construction. It holds `this`: the object must stay where
    // it is and outlive the clicks, and two of them at once would replace each other's hook.
    GradeAuthor() {
        editor::setGradeDialogHook([this](frmCat &d) {
            captions << d.windowTitle();
            // Cancel returns early, so `accepted` and `labels` keep the values of an earlier
            // dialog.
            if (cancel) {
                d.Command2->click();
                return;
            }
            // An empty level leaves the box alone, with the value the dialog opened with.
            // Otherwise the digits are typed over the selected text, so the box's own limits apply
            // as they would for a user.
            if (!level.isEmpty()) {
                d.txtPoint->setFocus();
                d.txtPoint->selectAll();
                QTest::keyClicks(d.txtPoint, level);
            }
            // -1 leaves the list as the dialog opened it, with no condition chosen for a new
            // grade.
            if (condition >= 0)
                d.cmbCompare->setCurrentIndex(condition);
            // A null string means "do not touch", which differs from an empty one: that would
            // clear the name of a grade being edited.
            if (!name.isNull())
                d.txtNameCat->setText(name);
            if (!descr.isNull())
                d.txtDesc->setText(descr);
            d.Command1->click();
            // The result and the label colours are read here, after OK, because the dialog is not
            // available once the hook has returned.
            accepted = d.added();
            // The labels are stored in the order condition, level, name, description, which is the
            // order the expectations use.
            labels = {frmCat::labelColour(d.Label4), frmCat::labelColour(d.Label1),
                      frmCat::labelColour(d.Label2), frmCat::labelColour(d.Label3)};
        });
    }
    // The hook refers to this object, so it has to go before the object does; a later dialog would
    // otherwise call into freed memory.
    ~GradeAuthor() { editor::setGradeDialogHook({}); }
    QString level;
    int condition = -1;
    QString name;
    QString descr;
    bool cancel = false;
    bool accepted = false;
    QList<int> labels;
    QStringList captions;
};

// A test file with an editing password and the given grades.
QString writeTest(const QString &dir, const QString &file, const QStringList &grades,
                  const QString &pass) {
    // Two passwords are involved. The editing password is data inside the test and is asked for on
    // import, while the file as a whole is encrypted with the program's general test-file
    // password.
    Document doc = testWithScale(grades);
    doc.documentElement().child(u"options").child(u"pass").setText(pass);
    const QString path = dir + u'/' + file;
    // An empty path reports that writing failed, so the caller can stop before it offers the file
    // to a dialog.
    if (!CryptAPI().EncryptFile(doc.xml(), path, qd::testFilePassword()))
        return {};
    return path;
}

} // namespace

// Each test makes its own model and window, and the prompter stands in for message boxes: answers
// are queued before the click that needs them. Two things outlive a test unless reset, the grade
// dialog hook and the table of editor windows.
class TestGradingWindows : public QObject {
    Q_OBJECT

private slots:
    void cancelAtOnceAsksNothing() {
        // No answer is queued, and the prompter records whatever is asked, so a count of 0 at the
        // end proves that Cancel closed without a question.
        qd::ScriptedPrompter prompter;
        Document test = testWithScale({"A", "B"});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        const QByteArray before = test.xmlAnsi();
        frmListCat w(model);
        QCOMPARE(listLines(w.lstSubCat), (QStringList{qd::grades::conditionName(3) + " 20 - A",
                                                      qd::grades::conditionName(3) + " 10 - B"}));
        // The window opens with the first grade selected, which is why Up is disabled and Down is
        // not.
        QCOMPARE(w.lstSubCat->currentRow(), 0);
        QVERIFY(!w.cmdUp->isEnabled());
        QVERIFY(w.cmdDown->isEnabled());
        w.cmdCancel->click();
        QCOMPARE(prompter.messages.size(), 0);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(test.xmlAnsi(), before);
    }

    // Every change of the copy makes Cancel and closing ask; No keeps the window and the copy.
    void changesAskBeforeDropping_data() {
        // The row for "up" moves the first grade, which changes no order but still counts as a
        // change, so Cancel has to ask there as well.
        QTest::addColumn<QString>("action");
        QTest::newRow("add") << "add";
        QTest::newRow("edit") << "edit";
        QTest::newRow("remove") << "remove";
        QTest::newRow("up on the first line") << "up";
        QTest::newRow("down") << "down";
    }
    void changesAskBeforeDropping() {
        QFETCH(QString, action);
        qd::ScriptedPrompter prompter;
        GradeAuthor author;
        // Only the add and edit rows open the grade dialog; the other rows leave these values
        // unused.
        author.level = QStringLiteral("5");
        author.condition = 1;
        author.name = QStringLiteral("New");
        author.descr = QStringLiteral("described");
        Document test = testWithScale({"A", "B"});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        const QByteArray before = test.xmlAnsi();
        frmListCat w(model);
        // The first grade is selected at this point, so the Up button is disabled and a click on
        // it would do nothing. Its handler is called directly instead, as is the one for the
        // double click.
        if (action == u"add")
            w.cmdAddSubCat->click();
        else if (action == u"edit")
            w.lstSubCat_DblClick();
        else if (action == u"remove")
            w.cmdRemSubCat->click();
        else if (action == u"up")
            w.cmdUp_Click();
        else
            w.cmdDown->click();
        QVERIFY(w.IsChange());
        // The answer must be queued first, because the question is asked and answered within the
        // click.
        prompter.answers << qd::MsgResult::No;
        w.cmdCancel->click();
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].titleId, 414);
        QCOMPARE(prompter.messages[0].buttons, qd::MsgButtons::YesNo);
        QVERIFY(w.copy()); // still open, copy kept
        // Closing the window asks the same; Yes drops the copy.
        w.show();
        prompter.answers << qd::MsgResult::Yes;
        // close() returns true when the window agreed to close, so it shows that Yes was taken as
        // consent. After it the test itself still has its old bytes.
        QVERIFY(w.close());
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(test.xmlAnsi(), before);
    }

    void addThenOk() {
        qd::ScriptedPrompter prompter;
        GradeAuthor author;
        // The level is left out here, so the new grade keeps the 1 that the dialog starts with.
        author.condition = 3;
        author.name = QStringLiteral(" Good ");
        author.descr = QStringLiteral("well done");
        Document test = testWithScale({"A"});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        QList<qd::editor::Change> changes;
        // Subscribing after replaceDocument keeps the notice of the loading out of the list, which
        // then holds nothing but what the window causes.
        model.subscribe([&](const qd::editor::ChangeEvent &c) { changes << c.what; });
        frmListCat w(model);
        w.cmdAddSubCat->click();
        // The caption tells adding from editing: text 260 here, 271 when a grade is opened by
        // double click.
        QCOMPARE(author.captions, QStringList{mdlLanguage::GetLangString(260)});
        QVERIFY(changes.isEmpty()); // the copy is not the test
        QVERIFY(author.accepted);
        QCOMPARE(w.lstSubCat->count(), 2);
        QCOMPARE(w.lstSubCat->currentRow(), 1);
        QCOMPARE(w.lstSubCat->item(1)->text(), qd::grades::conditionName(3) + " 1 -  Good ");
        w.cmdOK->click();
        QVERIFY(w.accepted());
        // The whole session in the window reaches the model as one change of the grades, sent on
        // OK and not per edit.
        QCOMPARE(changes, QList<qd::editor::Change>{qd::editor::Change::Grades});
        QCOMPARE(prompter.messages.size(), 0);
        const Node root = test.documentElement();
        QCOMPARE(root.lastChild().nodeName(), QStringLiteral("category"));
        QCOMPARE(namesOf(root.child(u"category")), (QStringList{"A", " Good "}));
        const Node added = qd::grades::gradeAt(root.child(u"category"), 1);
        QCOMPARE(added.child(u"level").text(), QStringLiteral("1"));
        QCOMPARE(added.child(u"condition").text(), QStringLiteral("3"));
        // The description is stored as rich text, so the comparison has to go through its plain
        // text; the markup around it is not fixed.
        QCOMPARE(qd::rtf::plainTextOf(added.child(u"descr").text()), QStringLiteral("well done"));
    }

    void addCancelledIsNoChange() {
        qd::ScriptedPrompter prompter;
        GradeAuthor author;
        // The dialog opens and is dismissed, so the copy must be neither extended nor marked as
        // changed, and the Cancel that follows has nothing to ask about.
        author.cancel = true;
        Document test = testWithScale({"A"});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        frmListCat w(model);
        w.cmdAddSubCat->click();
        QCOMPARE(w.lstSubCat->count(), 1);
        QVERIFY(!w.IsChange());
        w.cmdCancel->click();
        QCOMPARE(prompter.messages.size(), 0);
    }

    void gradeDialogChecks() {
        GradeAuthor author; // presses OK with every field empty
        Document test = testWithScale({});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        frmListCat w(model);
        // A null level leaves the starting 1 in the box, which is why the level passes although
        // nothing was typed.
        author.level = QString();
        w.cmdAddSubCat->click();
        QVERIFY(!author.accepted);
        // The level starts at 1 and so passes; the other three are refused.
        QCOMPARE(author.labels,
                 (QList<int>{frmCat::Refused, frmCat::Accepted, frmCat::Refused, frmCat::Refused}));
        QCOMPARE(w.lstSubCat->count(), 0);
        QVERIFY(!w.IsChange());
        // A description of formatting only and a name of blanks are refused too.
        author.condition = 0;
        author.name = QStringLiteral("   ");
        author.descr = QStringLiteral("  ");
        w.cmdAddSubCat->click();
        QCOMPARE(author.labels, (QList<int>{frmCat::Accepted, frmCat::Accepted, frmCat::Refused,
                                            frmCat::Refused}));
        QCOMPARE(w.lstSubCat->count(), 0);
    }

    void levelClampedAndEditKeepsPlace() {
        GradeAuthor author;
        // Five digits are typed, one more than a level may have; the box ends at 9999 and the
        // grade is accepted, so no refusal is involved.
        author.level = QStringLiteral("12345");
        author.condition = 4;
        author.name = QStringLiteral("Top");
        author.descr = QStringLiteral("d");
        Document test = testWithScale({"A", "B", "C"});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        frmListCat w(model);
        w.lstSubCat->setCurrentRow(1);
        w.lstSubCat_DblClick();
        QCOMPARE(author.captions, QStringList{mdlLanguage::GetLangString(271)});
        QCOMPARE(w.lstSubCat->currentRow(), 1);
        // The edited grade replaces B in the middle. An edit made by removing and appending would
        // give A, C, Top and lose the selection.
        QCOMPARE(namesOf(w.copy()->category()), (QStringList{"A", "Top", "C"}));
        const editor::GradeFields f = w.copy()->grade(1);
        QCOMPARE(f.level, QStringLiteral("9999"));
        QCOMPARE(f.condition, 4);
    }

    void removeDownToNothing() {
        qd::ScriptedPrompter prompter;
        Document test = testWithScale({"A", "B"});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        frmListCat w(model);
        // Removing the last row moves the selection up to row 0. The second click then removes the
        // only grade left without a new selection by hand.
        w.lstSubCat->setCurrentRow(1);
        w.cmdRemSubCat->click();
        QCOMPARE(w.lstSubCat->currentRow(), 0);
        w.cmdRemSubCat->click();
        QCOMPARE(w.lstSubCat->count(), 0);
        // With no row selected there is nothing to remove or move, so all three buttons go off
        // together.
        QVERIFY(!w.cmdRemSubCat->isEnabled());
        QVERIFY(!w.cmdUp->isEnabled());
        QVERIFY(!w.cmdDown->isEnabled());
        // OK with an empty list is allowed and writes a scale without grades over the old one.
        w.cmdOK->click();
        QCOMPARE(namesOf(test.documentElement().child(u"category")), QStringList{});
    }

    // Import from a test with an editing password: append, replace, and the failures.
    void importFromAnotherTest() {
        QTemporaryDir dir;
        const QString other = writeTest(dir.path(), "other.tst", {"X", "Y"}, "pw");
        QVERIFY(!other.isEmpty());
        qd::ScriptedPrompter prompter;
        // The file dialog is scripted too: each path queued in `answers` is returned for one
        // request, and an empty path stands for Cancel.
        editortest::Dialogs dialogs{prompter};
        Document test = testWithScale({"A"});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        frmListCat w(model);
        w.show();

        // Append, right password.
        dialogs.answers << other;
        prompter.inputs << QStringLiteral("pw");
        // The menu entries are triggered directly, without opening the popup of the import button.
        w.mnuAddLower->trigger();
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, mdlLanguage::GetLangString(613));
        QCOMPARE(prompter.inputRequests.size(), 1);
        QVERIFY(prompter.inputRequests[0].password);
        QCOMPARE(prompter.messages.last().textId, 614);
        // The message names the number of grades taken over, 2 for X and Y, not the new length of
        // the list.
        QCOMPARE(prompter.messages.last().text, mdlLanguage::GetLangStringFormat(614, "|1", 2));
        QCOMPARE(namesOf(w.copy()->category()), (QStringList{"A", "X", "Y"}));
        QCOMPARE(w.lstSubCat->count(), 3);
        QVERIFY(w.IsChange());

        // Replace, wrong password: the file does not open and nothing changes.
        dialogs.answers << other;
        prompter.inputs << QStringLiteral("wrong");
        // The replace must not empty the copy before the file is open, or a wrong password would
        // cost the user the present grades.
        w.mnuReplace->trigger();
        QCOMPARE(prompter.messages.last().textId, 194);
        QCOMPARE(prompter.messages.last().icon, qd::MsgIcon::Critical);
        QCOMPARE(namesOf(w.copy()->category()), (QStringList{"A", "X", "Y"}));
        QCOMPARE(w.lstSubCat->count(), 3);

        // Replace with the dialog cancelled: the list and the copy still agree.
        dialogs.answers << QString();
        // The empty path ends the import before a password is asked for, so no input is queued for
        // this step.
        w.mnuReplace->trigger();
        QCOMPARE(namesOf(w.copy()->category()), (QStringList{"A", "X", "Y"}));
        QCOMPARE(w.lstSubCat->count(), 3);

        // Replace, right password.
        dialogs.answers << other;
        prompter.inputs << QStringLiteral("pw");
        w.mnuReplace->trigger();
        // Three grades are dropped and two taken, so a list that kept old rows would differ from
        // the copy in the next comparison.
        QCOMPARE(namesOf(w.copy()->category()), (QStringList{"X", "Y"}));
        QCOMPARE(listLines(w.lstSubCat), w.copy()->lines());
        w.cmdOK->click();
        QCOMPARE(namesOf(test.documentElement().child(u"category")), (QStringList{"X", "Y"}));
    }

    void importButtonOnAnEmptyListOpensTheFileAtOnce() {
        QTemporaryDir dir;
        // The test is written without an editing password, so the import has to go through with no
        // password request.
        const QString other = writeTest(dir.path(), "open.tst", {"X"}, QString());
        qd::ScriptedPrompter prompter;
        editortest::Dialogs dialogs{prompter};
        Document test = testWithScale({});
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        frmListCat w(model);
        w.show();
        dialogs.answers << other;
        // With an empty list, appending and replacing come to the same, so the button skips the
        // menu with the two choices and asks for the file straight away.
        w.cmdImport->click();
        QVERIFY(!w.mnuAdd->isVisible());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(prompter.inputRequests.size(), 0); // that test has no password
        QCOMPARE(namesOf(w.copy()->category()), QStringList{"X"});
        QCOMPARE(w.lstSubCat->currentRow(), 0);
    }

    // --- Question count through the main window ---

    void countDialogFromTheMainWindow_data() {
        // Two status texts are compared. `dialogStatus` is the announcement in the dialog before
        // OK (291 for fewer, 292 for more), `mainStatus` is the report in the main window
        // afterwards (210 and 211).
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("dialogStatus");
        QTest::addColumn<QString>("mainStatus");
        const auto F = [](int id, int n) { return mdlLanguage::GetLangStringFormat(id, "|1", n); };
        QTest::newRow("6 removes the last 4") << "6" << 0 << 6 << F(291, 4) << F(210, 4);
        QTest::newRow("14 appends 4 ordering") << "14" << 4 << 14 << F(292, 4) << F(211, 4);
        QTest::newRow("1 holds at 2") << "1" << 0 << 2 << F(291, 8) << F(210, 8);
        QTest::newRow("5000 holds at 1000") << "5000" << 2 << 1000 << F(292, 990) << F(211, 990);
        // Without a change the main window reports nothing, so the status set just before the
        // click has to be still there.
        QTest::newRow("unchanged") << "10" << 0 << 10 << QString() << QString("unchanged");
    }
    void countDialogFromTheMainWindow() {
        QFETCH(QString, typed);
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(QString, dialogStatus);
        QFETCH(QString, mainStatus);
        // Must come before the assignment below, which replaces one entry of the table it fills;
        // the other order would put the real dialog back.
        editor::installGradingWindows();
        QString seenStatus;
        bool typeListOpen = false;
        qd::editor::editorWindows().countQuestions = [&](QWidget *owner,
                                                         qd::editor::TestModel &test) {
            editor::frmCountQuestions d(test, owner);
            d.show();
            QCOMPARE(d.lblCountQuest->text(), QString::number(test.questionCount()));
            QVERIFY(d.lblStatus->text().isEmpty());
            // On opening, the count equals the present one, so nothing is announced and there is
            // no type to choose.
            QVERIFY(!d.Combo1->isEnabled());
            d.txtCountQuest->setFocus();
            d.txtCountQuest->selectAll();
            QTest::keyClicks(d.txtCountQuest, typed);
            d.txtCountQuest->interpretText(); // the entry ends as the focus leaves the box
            QCOMPARE(d.txtCountQuest->value(), count);
            // Read before OK, as the dialog is destroyed at the end of this function.
            seenStatus = d.lblStatus->text();
            typeListOpen = d.Combo1->isEnabled();
            if (typeListOpen)
                d.Combo1->setCurrentIndex(type);
            d.cmdOK->click();
        };
        editortest::Editor e;
        e.newTest();
        qd::editor::TestModel &model = e->model();
        // A new test already has two questions, so numbers 3 to 10 are added to reach ten.
        for (int i = 3; i <= 10; ++i)
            model.addQuestion(1);
        for (int i = 1; i <= 10; ++i)
            model.question(i).child(u"question").setText(QString::number(i));
        // The texts were written straight into the XML, past the model, so the model has to be
        // told before its listeners can show them.
        model.markChanged(qd::editor::Change::Questions);
        QCoreApplication::processEvents(); // the main window shows a change made outside it
        QCOMPARE(model.questionCount(), 10);
        e->SetStatus(QStringLiteral("unchanged"));
        e->Toolbar1_ButtonClick(4);
        QCOMPARE(seenStatus, dialogStatus);
        QCOMPARE(typeListOpen, count > 10);
        QCOMPARE(model.questionCount(), count);
        QCOMPARE(e->stsPanel1->text(), mainStatus);
        // The first questions keep their numbers as texts, so questions were removed from or added
        // at the end, and the added ones all have the type picked in the dialog.
        for (int i = 1; i <= std::min(10, count); ++i)
            QCOMPARE(model.question(i).child(u"question").text(), QString::number(i));
        for (int i = 11; i <= count; ++i)
            QCOMPARE(model.questionType(i), type);
    }

    void countDialogSwitchesTheFixedCountOff() {
        qd::ScriptedPrompter prompter;
        Document test;
        cf::BuildNewTest(test);
        Node questions = test.documentElement().child(u"questions");
        for (int i = 3; i <= 10; ++i)
            cf::AddQuestion(questions, qd::QuestionType::MultipleChoice);
        // The fixed count of 8 is fine for ten questions but cannot be met by the seven that
        // remain, so the dialog has to switch it off and say so.
        test.documentElement().child(u"options").child(u"fixedcountquest").setText("8");
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        editor::frmCountQuestions d(model);
        d.txtCountQuest->setText("7");
        d.cmdOK->click();
        // The warning is one message with an exclamation mark and no question: the resize goes
        // ahead, and the fixed count is stored as 0.
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages[0].textId, 287);
        QCOMPARE(prompter.messages[0].titleId, 286);
        QCOMPARE(prompter.messages[0].icon, qd::MsgIcon::Exclamation);
        QCOMPARE(cf::GetQuestionCount(test), 7);
        QCOMPARE(test.documentElement().child(u"options").child(u"fixedcountquest").text(),
                 QStringLiteral("0"));
    }

    // --- Test check ---

    void checkWindowShowsTheLog() {
        Document test;
        cf::BuildNewTest(test);
        Node quest = qd::questNode(test, 1);
        // A cost without a tip is the one thing here that makes the check alter the test, so the
        // window has a change to report.
        cf::AddNode(quest, "tip_point", "1");
        qd::editor::TestModel model;
        model.replaceDocument(test, QString(), QStringLiteral("t"));
        QList<qd::editor::ChangeEvent> changes;
        // Has to be done before the window is made, because the check runs in its constructor.
        model.subscribe([&](const qd::editor::ChangeEvent &c) { changes << c; });
        editor::frmPublished w(model);
        QVERIFY(w.changedTest());
        QCOMPARE(changes.size(), 1);
        // The notice names question 1 alone, so listeners need to refresh just that question.
        QCOMPARE(changes[0].what, qd::editor::Change::Question);
        QCOMPARE(changes[0].question, 1);
        QVERIFY(!quest.child(u"tip_point"));
        // The test has been corrected by now, but this second run gives the same lines, since
        // removing a cost leaves no entry in the log.
        const auto expected = editor::testcheck::run(test).lines;
        QCOMPARE(w.List1->count(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(w.List1->item(i)->text(), expected[i].text);
            // The colour travels with the item as data under its own role, so it is compared as
            // the packed number that kindColour returns.
            QCOMPARE(w.List1->item(i)->data(editor::mdlSizeForm::ColourRole).toLongLong(),
                     editor::testcheck::kindColour(expected[i].kind));
        }
        QCOMPARE(w.minimumSize(), QSize(730, 540));
        QCOMPARE(w.windowTitle(), mdlLanguage::GetLangString(500));
    }

    void toolbarButtonsEnableWhenInstalled() {
        // Earlier tests may have filled this table, so it is emptied first; with no window behind
        // them, the three buttons must stay disabled even though a test is open.
        qd::editor::editorWindows() = {};
        {
            // The inner block destroys the first editor before the windows are installed, so the
            // second one is built with the full table from the start.
            editortest::Editor e;
            e.newTest();
            QVERIFY(!e->ToolbarButtons[4]->isEnabled());
            QVERIFY(!e->ToolbarButtons[5]->isEnabled());
            QVERIFY(!e->ToolbarButtons[6]->isEnabled());
        }
        editor::installGradingWindows();
        editortest::Editor e;
        e.newTest();
        QVERIFY(e->ToolbarButtons[4]->isEnabled());
        QVERIFY(e->ToolbarButtons[5]->isEnabled());
        QVERIFY(e->ToolbarButtons[6]->isEnabled());
    }
};

// Supplies main with the application object that the windows need, and the moc output follows
// because the test class is declared in this .cpp.
QTEST_MAIN(TestGradingWindows)
#include "tst_grading_windows.moc"
