// The editor's main window driven as an author would: new, questions of each type, save, open,
// closing and the save questions, the question list, the editors and the batch panel.
#include "common/mdlLanguage.h"
#include "common/menu_keys.h"
#include "common/option_keys.h"
#include "support/editor_window.h"
#include "support/files.h"
#include "support/recording_desktop.h"

#include "common/CryptAPI.h"
#include "common/mdlCommonFunction_path.h"
#include "common/passwords.h"
#include "common/testfile.h"
#include "editor/exchange/frmSaveOld.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/frmDialog.h"
#include "editor/settings/editor_windows.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

using editortest::Editor;
using qd::MsgResult;
using qd::xml::Document;
using qd::xml::Node;
namespace cf = editor::mdlCommonFunction;

namespace {

// The open test the editor shows.
qd::editor::TestModel &openTest() {
    // One model serves the whole process, and the window edits that same model. A change made
    // through this reference is a change to the test on show, and it outlives the window.
    return qd::editor::openTest();
}

// Trimming drops the line end that the closing paragraph leaves, so a box with no text compares
// equal to an empty string.
QString plain(const QString &rtf) {
    return qd::rtf::plainTextOf(rtf).trimmed();
}

// Reads the file afresh instead of asking the model, so a comparison shows what was really
// written. The password the tests give when saving is not needed here.
Document readBack(const QString &path) {
    qd::TestFileRead r = qd::readTestFile(path);
    return r.document;
}

// Real key events are sent, so the box goes through the same change handling as with a user at the
// keyboard. Taking the focus first also makes the box edited before lose it.
void typeInto(editor::RichFormatBox *box, const QString &text) {
    box->rtb1->setFocus();
    QTest::keyClicks(box->rtb1, text);
}

// Saves the open test into path (password "pw").
void saveAs(Editor &e, const QString &path) {
    // SaveCommand asks its questions while it runs, so the replies have to be queued before the
    // call. The password and the path wait in separate queues, and the order of these two lines
    // does not matter.
    e.prompter.inputs << QStringLiteral("pw");
    e.dialogs.answers << path;
    QVERIFY(e->SaveCommand());
}

} // namespace

// Each test builds its own Editor, the window together with a prompter and file dialogs that
// answer from queues and record what was asked. Replies are queued first, then the window is
// driven by commands, clicks or keys, and then the model, the widgets or the saved file are
// compared. The model, the settings and the language are shared by the process, so a test that
// changes them must leave them fit for the next.
class tst_EditorWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test and each data row. The open test lives outside the
    // window, so without this a test would begin with the document of the one before.
    void init() { openTest().replaceDocument(Document(), QString(), QString()); }

    void startsWithHintsOnly() {
        Editor e;
        QVERIFY(e->Label3[0]->isVisible());
        QVERIFY(!e->Frame6->isVisible());
        QVERIFY(!e->ToolbarButtons[3]->isEnabled());
        QVERIFY(!e->mnuSave->isEnabled());
        QVERIFY(e->minimumSize().width() >= 730 && e->minimumSize().height() >= 540);
        // Closing with no test asks nothing.
        QVERIFY(e->close());
        QCOMPARE(e.prompter.messages.size(), 0);
    }

    // The built-in language stays in the menu beside the libraries, so the author can go back.
    void languageMenu() {
        QTemporaryDir home;
        QDir().mkpath(home.filePath(QStringLiteral("language")));
        QVERIFY(QFile::copy(QStringLiteral(QD_TEST_DATA "/language/English.dll"),
                            home.filePath(QStringLiteral("language/English.dll"))));
        // The folder and the stored language name are set before the window is built, because the
        // language menu is expected to be complete as soon as the window exists.
        qputenv("QUADRELL_HOME", home.path().toUtf8());
        mdlLanguage::g_Language = QStringLiteral("english");
        const auto language = [](const QAction *a) { return a->data().toString(); };
        {
            // The inner block ends the window's life before the variable and the language are
            // reset further down.
            Editor e;
            QCOMPARE(int(e->mnuLanguage.size()), 2);
            QCOMPARE(language(e->mnuLanguage[0]), QStringLiteral("English"));
            QCOMPARE(qd::withoutAccessKey(e->mnuLanguage[0]->text()), QStringLiteral("English"));
            QVERIFY(e->mnuLanguage[0]->isChecked()); // the stored name, case ignored
            QCOMPARE(language(e->mnuLanguage[1]), mdlLanguage::BuiltinLanguage());
            QCOMPARE(qd::withoutAccessKey(e->mnuLanguage[1]->text()), QStringLiteral("Русский"));
            QVERIFY(e->mnuLanguage[1]->isVisible());
            QVERIFY(!e->mnuLanguage[1]->isChecked());
            // Until a language is chosen the window still has its built-in texts, although the
            // stored name is already the English one. These two strings are what the return to the
            // built-in language is compared with.
            const QString russianTitle = e->windowTitle();
            const QString russianFile = e->mnuFile->title();

            e->ChooseLanguage(0);
            QCOMPARE(
                qd::settings::getSetting(QStringLiteral("Language"), QStringLiteral("Language")),
                QStringLiteral("English"));
            QVERIFY(e->windowTitle() != russianTitle);
            QCOMPARE(qd::withoutAccessKey(e->mnuFile->title()), mdlLanguage::GetLangString(140));
            QVERIFY(e->mnuLanguage[0]->isChecked());
            QVERIFY(!e->mnuLanguage[1]->isChecked());

            // Back to the built-in texts, though it has no library.
            e->ChooseLanguage(1);
            QCOMPARE(
                qd::settings::getSetting(QStringLiteral("Language"), QStringLiteral("Language")),
                mdlLanguage::BuiltinLanguage());
            // No library handle may remain once the built-in texts are back, since they come from
            // no library.
            QCOMPARE(mdlLanguage::g_hLangDll, 0L);
            QCOMPARE(e->windowTitle(), russianTitle);
            QCOMPARE(e->mnuFile->title(), russianFile);
            QCOMPARE(int(e->mnuLanguage.size()), 2);
            QVERIFY(!e->mnuLanguage[0]->isChecked());
            QVERIFY(e->mnuLanguage[1]->isChecked());

            // A library deleted meanwhile: nothing happens but the list.
            QFile::remove(home.filePath(QStringLiteral("language/English.dll")));
            // The library is gone from disk but its entry is still in the menu. Choosing it must
            // leave the stored language and the title alone and only drop the entry, so one of the
            // two remains.
            e->ChooseLanguage(0);
            QCOMPARE(
                qd::settings::getSetting(QStringLiteral("Language"), QStringLiteral("Language")),
                mdlLanguage::BuiltinLanguage());
            QCOMPARE(e->windowTitle(), russianTitle);
            QCOMPARE(int(e->mnuLanguage.size()), 1);
        }
        // The language and the environment variable belong to the process, so both are put back
        // before the next window is made. That window finds no libraries and offers the built-in
        // language alone, already checked.
        mdlLanguage::FreeLanguageDll();
        mdlLanguage::g_Language = QStringLiteral("Russian");
        qunsetenv("QUADRELL_HOME");
        Editor plain;
        QCOMPARE(int(plain->mnuLanguage.size()), 1);
        QCOMPARE(qd::withoutAccessKey(plain->mnuLanguage[0]->text()), QStringLiteral("Русский"));
        QVERIFY(plain->mnuLanguage[0]->isChecked());
    }

    // A new test has two questions, and the first has two answers; many counts in later tests
    // start from this. It can be saved at once, but running it in the client stays off while it
    // has no file.
    void newTestShowsThePanes() {
        Editor e;
        e.newTest();
        QVERIFY(e->TestIsOpen);
        QVERIFY(e->Frame6->isVisible());
        QVERIFY(!e->Label3[0]->isVisible());
        QCOMPARE(e->lvwQ->topLevelItemCount(), 2);
        QCOMPARE(e->tbs1->count(), 2);
        QCOMPARE(openTest().title(), mdlLanguage::GetLangString(190));
        QVERIFY(e->windowTitle().endsWith(QStringLiteral("[") + openTest().title() + u']'));
        QVERIFY(!e->mnuRunInClient->isEnabled());
        QVERIFY(e->mnuSave->isEnabled());
        QCOMPARE(e->lvwQ->selectedItems().size(), 1);
    }

    // Questions of every type, saved, opened again: everything is there.
    void buildSaveAndOpenAgain() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("exam.tst"));
        {
            Editor e;
            e.newTest();
            typeInto(e->rtbQ, QStringLiteral("First question"));
            // Types 0 to 4 become questions 3 to 7, so type 3 sits at number 6 and the last one
            // added, type 4, is current.
            for (int type = 0; type <= 4; ++type)
                e->AddQuestionOfType(type);
            QCOMPARE(e->lvwQ->topLevelItemCount(), 7);
            QCOMPARE(openTest().currentQuestion(), 7);
            QVERIFY(e->rtbA->isVisible()); // ordering edits in rtbA
            // Question 8 is text input, which is edited in its own plain line instead of the rich
            // text box. The right mark cannot be changed for it.
            e->AddQuestionOfType(2);
            QVERIFY(e->txtInsertAnswer->isVisible());
            QVERIFY(!e->chkIsRight->isEnabled());
            e->txtInsertAnswer->setFocus();
            QTest::keyClicks(e->txtInsertAnswer, QStringLiteral("Paris"));
            // The focus is still in the answer line, so the save itself has to store the typed
            // text first.
            saveAs(e, path);
            QVERIFY(e->windowTitle().contains(QStringLiteral("[exam]")));
            QVERIFY(e->mnuRunInClient->isEnabled());
        }
        const Document saved = readBack(path);
        QCOMPARE(cf::GetQuestionCount(saved), 8);
        QCOMPARE(plain(cf::GetQuestionText(saved, 1)), QStringLiteral("First question"));
        // A text-input answer is stored as plain text, so it is compared directly, without the
        // conversion used for the question text.
        QCOMPARE(cf::QuestNode(saved, 8).child(u"answer").child(u"text").text(),
                 QStringLiteral("Paris"));
        QCOMPARE(cf::QuestNode(saved, 6).child(u"type").text(), QStringLiteral("3"));

        // The first window is gone by now, so everything this one shows was read from the file.
        Editor again;
        again.prompter.inputs << QStringLiteral("pw");
        QVERIFY(again->ClickOpenButton(path));
        QCOMPARE(again->lvwQ->topLevelItemCount(), 8);
        QCOMPARE(plain(again->rtbQ->textRTF()), QStringLiteral("First question"));
        QCOMPARE(openTest().path(), path);
    }

    // Each kind is a file that cannot be opened, or one that could but is not, because the
    // password is wrong or its entry was cancelled. All of them must end alike: the open test
    // untouched and one critical message last.
    void openFailuresChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("empty") << "empty";
        QTest::newRow("foreign") << "foreign";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("cancelled password") << "cancel";
    }
    void openFailuresChangeNothing() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.tst"));
        Editor e;
        e.newTest();
        // This is kept to compare identity later. isSame asks whether it is still the very same
        // document, so even a replacement with equal contents would fail the test.
        const Document before = openTest().document();
        {
            // For the kind "empty" the file is only created and stays at zero bytes. Leaving the
            // block closes it, so the contents are on disk before the editor reads them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == u"damaged")
                f.write(QByteArray(300, '\x5a'));
            else if (kind == u"foreign")
                f.write("<?xml version=\"1.0\"?><note>plain</note>");
        }
        if (kind == u"password" || kind == u"cancel") {
            Document locked;
            cf::BuildNewTest(locked);
            // The password to be asked for is an option inside the document, while the file itself
            // is encrypted with the common test file password. The reply "Secret" differs only in
            // its first letter, so the check must respect case.
            qd::testoptions::setValue(locked, "pass", "secret");
            QVERIFY(CryptAPI().EncryptFile(locked.xml(), path, qd::testFilePassword()));
            e.prompter.answers << MsgResult::No; // "save first?"
            if (kind == u"password")
                e.prompter.inputs << QStringLiteral("Secret");
            else
                e.prompter.inputs << std::nullopt;
        } else {
            e.prompter.answers << MsgResult::No;
        }
        QVERIFY(!e->ClickOpenButton(path));
        QVERIFY(openTest().document().isSame(before));
        QVERIFY(openTest().path().isEmpty());
        QCOMPARE(e.prompter.messages.last().textId, 194);
        QCOMPARE(e.prompter.messages.last().icon, qd::MsgIcon::Critical);
    }

    // Closing with a test open: what each answer does, and a save that writes nothing keeps the
    // window open.
    void closingSequences_data() {
        QTest::addColumn<QList<MsgResult>>("answers");
        QTest::addColumn<QString>("saveTo"); // "" cancel, "bad" unwritable, "ok"
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("written");
        QTest::newRow("cancel") << QList<MsgResult>{MsgResult::Cancel} << "" << false << false;
        QTest::newRow("no") << QList<MsgResult>{MsgResult::No} << "" << true << false;
        QTest::newRow("yes, saved") << QList<MsgResult>{MsgResult::Yes} << "ok" << true << true;
        QTest::newRow("yes, dialog cancelled")
            << QList<MsgResult>{MsgResult::Yes} << "" << false << false;
        QTest::newRow("yes, write fails")
            << QList<MsgResult>{MsgResult::Yes, MsgResult::Ok} << "bad" << false << false;
    }
    void closingSequences() {
        QFETCH(QList<MsgResult>, answers);
        QFETCH(QString, saveTo);
        QFETCH(bool, closed);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("closing.tst"));
        Editor e;
        e.newTest();
        typeInto(e->rtbQ, QStringLiteral("kept"));
        e.prompter.answers << answers;
        // Only Yes leads on to a save, so only then are a password and a path queued. An empty
        // path is the reply of a cancelled file dialog.
        if (answers.first() == MsgResult::Yes) {
            e.prompter.inputs << QStringLiteral("pw");
            e.dialogs.answers << (saveTo == u"ok"    ? good
                                  : saveTo == u"bad" ? fixture::unwritablePath(dir)
                                                     : QString());
        }
        const bool didClose = e->close();
        QCOMPARE(didClose, closed);
        QCOMPARE(e.prompter.messages.first().textId, 183);
        QCOMPARE(e.prompter.messages.first().buttons, qd::MsgButtons::YesNoCancel);
        // Only the good path is looked at. It must be missing after every other answer, including
        // No, where the window closes without saving.
        QCOMPARE(QFile::exists(good), written);
        if (!closed) {
            QVERIFY(e->isVisible());
            QVERIFY(e->TestIsOpen);
            // Nothing the author typed is gone.
            QCOMPARE(plain(cf::GetQuestionText(1)), QStringLiteral("kept"));
        }
    }

    // New and Open while a test is open: "save first?" and what happens when nothing was
    // written.
    void newWhileOpen_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QString>("saveTo");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no") << MsgResult::No << "" << true;
        QTest::newRow("yes, saved") << MsgResult::Yes << "ok" << true;
        QTest::newRow("yes, cancelled") << MsgResult::Yes << "" << false;
        QTest::newRow("yes, write fails") << MsgResult::Yes << "bad" << false;
    }
    void newWhileOpen() {
        QFETCH(MsgResult, answer);
        QFETCH(QString, saveTo);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        Editor e;
        e.newTest();
        // The extra question tells the two tests apart: a new one has two questions, so three at
        // the end means the old test is still there.
        e->AddQuestionOfType(1);
        QCOMPARE(cf::GetQuestionCount(), 3);
        e.prompter.answers << answer;
        if (answer == MsgResult::Yes) {
            e.prompter.inputs << QStringLiteral("pw");
            e.dialogs.answers << (saveTo == u"ok"    ? dir.filePath(QStringLiteral("n.tst"))
                                  : saveTo == u"bad" ? fixture::unwritablePath(dir)
                                                     : QString());
            if (saveTo == u"bad")
                e.prompter.answers << MsgResult::Ok; // the failed write's box
        }
        // Button 1 starts a new test. It asks the same text 183 as closing does, here with title
        // 187.
        e->Toolbar1_ButtonClick(1);
        QCOMPARE(e.prompter.messages.first().textId, 183);
        QCOMPARE(e.prompter.messages.first().titleId, 187);
        QCOMPARE(cf::GetQuestionCount(), replaced ? 2 : 3);
    }

    // A name ending in a slash becomes a folder, and gone.tst is never created. The extension is
    // matched without regard to case, the first of several files is taken, and a drop while a test
    // is open is ignored.
    void droppedFiles_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("testOpen");
        QTest::addColumn<int>("opened"); // index of the file opened, -1 none
        QTest::newRow("one") << QStringList{"a.tst"} << false << 0;
        QTest::newRow("capitals") << QStringList{"A.TST"} << false << 0;
        QTest::newRow("first of two") << QStringList{"a.tst", "b.tst"} << false << 0;
        QTest::newRow("other extension") << QStringList{"a.txt"} << false << -1;
        QTest::newRow("folder") << QStringList{"dir.tst/"} << false << -1;
        QTest::newRow("missing") << QStringList{"gone.tst"} << false << -1;
        QTest::newRow("test open") << QStringList{"a.tst"} << true << -1;
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QStringLiteral("f%1.tst").arg(i);
        QTest::newRow("ten") << ten << false << 0;
    }
    void droppedFiles() {
        QFETCH(QStringList, names);
        QFETCH(bool, testOpen);
        QFETCH(int, opened);
        QTemporaryDir dir;
        QList<QUrl> urls;
        for (const QString &name : names) {
            const QString path = dir.filePath(name);
            if (name.endsWith(u'/')) {
                QDir().mkpath(path);
            } else if (name != u"gone.tst") {
                Document doc;
                cf::BuildNewTest(doc);
                // The extra question gives each file three, so a file that was really opened
                // cannot be mistaken for a new test with two. The .txt file gets the same valid
                // contents, which leaves its extension as the only reason to refuse it.
                cf::AddQuestion(doc.documentElement().child(u"questions"), qd::QuestionType(4));
                QVERIFY(CryptAPI().EncryptFile(doc.xml(), path, qd::testFilePassword()));
            }
            urls << QUrl::fromLocalFile(path);
        }
        Editor e;
        if (testOpen)
            e.newTest();
        e->DropFiles(urls);
        // Gives queued events time to run before the result is checked, so the test does not
        // depend on the file being opened inside the call itself.
        QTest::qWait(20);
        if (opened < 0) {
            QVERIFY(openTest().path().isEmpty());
            QCOMPARE(cf::GetQuestionCount(), testOpen ? 2 : 0);
        } else {
            QCOMPARE(QFileInfo(openTest().path()).fileName(), names.at(opened));
            QCOMPARE(cf::GetQuestionCount(), 3);
        }
        // Drops that are not accepted are passed over in silence, and a file with no password set
        // opens without asking for one.
        QCOMPARE(e.prompter.messages.size(), 0);
    }

    // Typing and then clicking something that takes no focus still stores the text.
    void commitRule() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("commit.tst"));
        Editor e;
        e.newTest();
        typeInto(e->rtbQ, QStringLiteral("Question typed"));
        typeInto(e->rtbA, QStringLiteral("answer one"));
        // A click on the second answer tab: the first answer is stored before the second loads.
        e->tbs1->setCurrentIndex(1);
        QCOMPARE(openTest().currentAnswer(), 2);
        QCOMPARE(plain(e->rtbA->textRTF()), QString());
        typeInto(e->rtbA, QStringLiteral("answer two"));
        e->txtPoint->setFocus();
        // With the old points selected, the typed keys replace them instead of being added to
        // them.
        e->txtPoint->selectAll();
        QTest::keyClicks(e->txtPoint, QStringLiteral("2,5"));
        // Save from the toolbar: the focus never left the answer box.
        saveAs(e, path);
        const Document saved = readBack(path);
        Node q = cf::QuestNode(saved, 1);
        QCOMPARE(plain(q.child(u"question").text()), QStringLiteral("Question typed"));
        QCOMPARE(plain(q.children(u"answer").at(0).child(u"text").text()),
                 QStringLiteral("answer one"));
        QCOMPARE(plain(q.children(u"answer").at(1).child(u"text").text()),
                 QStringLiteral("answer two"));
        QCOMPARE(qd::readDecimal(q.child(u"point").text()), 2.5);
        // Moving to another question stores too, and coming back shows what was typed.
        e->selectQuestions({2});
        e->lvwQ_Click();
        typeInto(e->rtbQ, QStringLiteral("second"));
        e->selectQuestions({1});
        e->lvwQ_Click();
        // Leaving question 2 is what stored its text, as no save or explicit commit comes in
        // between.
        QCOMPARE(plain(cf::GetQuestionText(2)), QStringLiteral("second"));
        QCOMPARE(plain(e->rtbQ->textRTF()), QStringLiteral("Question typed"));
    }

    void answerLimits() {
        Editor e;
        e.newTest();
        // Two answers of a multiple-choice question are the least.
        e->removeAnswer();
        QCOMPARE(e->stsPanel1->text(), mdlLanguage::GetLangString(181).trimmed());
        QCOMPARE(cf::GetAnswerCountCurrent(), 2);
        // Added after the selected tab.
        typeInto(e->rtbA, QStringLiteral("one"));
        // The new answer goes in after the selected one and becomes current, so the current number
        // moves from 1 to 2. The text typed just before must reach answer 1 and not the new one.
        e->addAnswer();
        QCOMPARE(openTest().currentAnswer(), 2);
        QCOMPARE(cf::GetAnswerCountCurrent(), 3);
        QCOMPARE(plain(openTest().question(1).children(u"answer").at(0).child(u"text").text()),
                 QStringLiteral("one"));
        // From three answers these calls would lead to 123; the surplus ones have no effect once
        // 100 are there. The tabs and the stored answers are counted separately, as they have to
        // stay in step.
        for (int i = 0; i < 120; ++i)
            e->addAnswer();
        QCOMPARE(e->tbs1->count(), 100);
        QCOMPARE(cf::GetAnswerCountCurrent(), 100);
        // Ordering stops at 20.
        e->AddQuestionOfType(4);
        for (int i = 0; i < 30; ++i)
            e->addAnswer();
        QCOMPARE(cf::GetAnswerCountCurrent(), 20);
        // In an ordering question the added answers are marked right as they are made. Index 5 is
        // the sixth answer, one that addAnswer has put in.
        QCOMPARE(openTest().question(3).children(u"answer").at(5).child(u"is_right").text(),
                 QStringLiteral("1"));
        // A text-input question can go down to one answer, not below.
        e->AddQuestionOfType(2);
        e->addAnswer();
        QCOMPARE(cf::GetAnswerCountCurrent(), 2);
        e->removeAnswer();
        QCOMPARE(cf::GetAnswerCountCurrent(), 1);
        e->removeAnswer();
        QCOMPARE(e->stsPanel1->text(), mdlLanguage::GetLangString(180).trimmed());
        QCOMPARE(cf::GetAnswerCountCurrent(), 1);
    }

    // A question of more answers than the editor adds (a file may hold thousands): every answer
    // has its tab and can be shown, right marks included; none is added, one can be removed.
    void questionOfManyAnswers() {
        Editor e;
        e.newTest();
        Node quest = openTest().question(1);
        // The question already has two answers, so numbering goes on at 3 and the last one is
        // 2500. They are written straight into the document because addAnswer stops at 100. Only
        // the last is marked right, which shows that the mark follows its own answer.
        for (int m = 3; m <= 2500; ++m) {
            Node a = cf::AddNode(quest, QStringLiteral("answer"), QString());
            cf::AddNode(a, QStringLiteral("text"),
                        QStringLiteral("{\\rtf1 answer %1\\par}").arg(m));
            cf::AddNode(a, QStringLiteral("is_right"), m == 2500 ? "1" : "0");
        }
        // The window is not told about nodes added behind its back. Going to question 2 and
        // returning makes it build the tabs again from the document.
        e->selectQuestions({2});
        e->lvwQ_Click();
        e->selectQuestions({1});
        e->lvwQ_Click();
        QCOMPARE(e->tbs1->count(), 2500);
        e->tbs1->setCurrentIndex(2499);
        QCOMPARE(openTest().currentAnswer(), 2500);
        QCOMPARE(plain(e->rtbA->textRTF()), QStringLiteral("answer 2500"));
        QVERIFY(e->chkIsRight->isChecked());
        // The question is already past the limit, so nothing is added, and nothing may be cut down
        // to 100 either.
        e->addAnswer();
        QCOMPARE(cf::GetAnswerCountCurrent(), 2500);
        // Index 2 is answer 3. After its removal the fourth answer moves up into its place and is
        // the one shown.
        e->tbs1->setCurrentIndex(2);
        e->removeAnswer();
        QCOMPARE(e->tbs1->count(), 2499);
        QCOMPARE(cf::GetAnswerCountCurrent(), 2499);
        QCOMPARE(plain(e->rtbA->textRTF()), QStringLiteral("answer 4"));
    }

    void removingSelectsTheNeighbour() {
        Editor e;
        e.newTest();
        e->addAnswer();
        e->addAnswer(); // four answers
        QCOMPARE(cf::GetAnswerCountCurrent(), 4);
        Node quest = openTest().question(1);
        for (int m = 0; m < 4; ++m)
            quest.children(u"answer").at(m).child(u"text").setText(
                QStringLiteral("a%1").arg(m + 1));
        // Two additions have left the third answer on show, and its text was just set behind the
        // box. Leaving it must not write the untouched, empty box over a3, which the next removal
        // brings into view.
        e->selectAnswerTab(2);
        e->removeAnswer();
        QCOMPARE(openTest().currentAnswer(), 2);
        QCOMPARE(plain(e->rtbA->textRTF()), QStringLiteral("a3"));
        e->selectAnswerTab(3);
        // The removed answer was the last, so the one before it is selected. The status names the
        // number that was removed, 3, not the one now current.
        e->removeAnswer();
        QCOMPARE(openTest().currentAnswer(), 2);
        QCOMPARE(e->stsPanel1->text(), mdlLanguage::GetLangStringFormat(182, "|1", 3).trimmed());
    }

    // Single choice: one question for all other right answers.
    void singleChoiceRightAnswer_data() {
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QString>("rightAfter"); // is_right of answers 1..3
        QTest::addColumn<bool>("ticked");
        QTest::newRow("yes") << MsgResult::Yes << "001" << true;
        QTest::newRow("no") << MsgResult::No << "110" << false;
    }
    void singleChoiceRightAnswer() {
        QFETCH(MsgResult, answer);
        QFETCH(QString, rightAfter);
        QFETCH(bool, ticked);
        Editor e;
        e.newTest();
        e->AddQuestionOfType(1);
        e->addAnswer(); // three answers
        Node quest = openTest().question(3);
        // Two other answers are marked right, a state that clicking alone would not produce in a
        // single-choice question. One question must do for both, not one for each.
        quest.children(u"answer").at(0).child(u"is_right").setText(QStringLiteral("1"));
        quest.children(u"answer").at(1).child(u"is_right").setText(QStringLiteral("1"));
        e->selectAnswerTab(3);
        e.prompter.answers << answer;
        QTest::mouseClick(e->chkIsRight, Qt::LeftButton);
        QCOMPARE(e.prompter.messages.size(), 1);
        QCOMPARE(e.prompter.messages.first().textId, 215);
        QCOMPARE(e->chkIsRight->isChecked(), ticked);
        // The tick is so far only in the check box. This stores it, so that the document can be
        // compared.
        e->commitEditors();
        QString now;
        for (Node a : quest.children(u"answer"))
            now += a.child(u"is_right").text();
        QCOMPARE(now, rightAfter);
        // Unticking never asks; multiple choice never asks.
        e.prompter.messages.clear();
        if (ticked)
            QTest::mouseClick(e->chkIsRight, Qt::LeftButton);
        e->selectQuestions({1});
        // Question 1 is multiple choice, so clicking the right mark on both of its answers must
        // pass without a question.
        e->lvwQ_Click();
        QTest::mouseClick(e->chkIsRight, Qt::LeftButton);
        e->selectAnswerTab(2);
        QTest::mouseClick(e->chkIsRight, Qt::LeftButton);
        QCOMPARE(e.prompter.messages.size(), 0);
    }

    void pointsBoxRules() {
        Editor e;
        e.newTest();
        e->txtPoint->setFocus();
        e->txtPoint->selectAll();
        // The digits arrive one by one as 1, 15 and 150, and only the last goes over the limit and
        // is turned into 100.
        QTest::keyClicks(e->txtPoint, QStringLiteral("150"));
        QCOMPARE(e->txtPoint->text(), QStringLiteral("100"));
        e->txtPoint->clear();
        // An emptied box shows 0 at once, so it never holds a text that cannot be read. A value of
        // 0 also brings up lblPoint.
        QCOMPARE(e->txtPoint->text(), QStringLiteral("0"));
        QVERIFY(e->lblPoint->isVisible());
        e->txtPoint->selectAll();
        // The minus and the letter are stopped by the key filter, and only the 1 reaches the box.
        QTest::keyClicks(e->txtPoint, QStringLiteral("-a1"));
        QCOMPARE(e->txtPoint->text(), QStringLiteral("1"));
        e->txtPoint->selectAll();
        QTest::keyClicks(e->txtPoint, QStringLiteral("12,25"));
        e->commitEditors();
        QCOMPARE(qd::editor::readCurrency(openTest().question(1).child(u"point").text()),
                 std::optional<qint64>(123000));
        // The total is 12.3 for this question and 1 for the untouched second one, 13.3 in all, or
        // 133000 ten-thousandths.
        QCOMPARE(e->lblCountPoint->text(), qd::editor::writeCurrency(133000));
    }

    void listCommands() {
        Editor e;
        e.newTest();
        for (int i = 0; i < 3; ++i)
            e->AddQuestionOfType(0);
        // Each question is given its own number as text, so it can be recognised after the list
        // has been renumbered.
        for (int i = 1; i <= 5; ++i)
            openTest().question(i).child(u"question").setText(QString::number(i));
        // With more than one question selected the batch panel takes the place of the editing
        // pane, and its title gives the number selected.
        e->selectQuestions({2, 4});
        e->lvwQ_Click();
        QVERIFY(e->frmSelect->isVisible());
        QVERIFY(!e->Frame1->isVisible());
        QCOMPARE(e->frmSelect->title(), mdlLanguage::GetLangStringFormat(305, "|1", 2));
        e->DeleteSelectedQuestions();
        QCOMPARE(e->lvwQ->topLevelItemCount(), 3);
        QCOMPARE(e->stsPanel1->text(), mdlLanguage::GetLangStringFormat(185, "|1", 2).trimmed());
        // Number 2 is now the former question 3, since the ones behind a deleted question move up.
        // The batch panel goes away with the selection it was for.
        QCOMPARE(cf::GetQuestionText(2), QStringLiteral("3"));
        QVERIFY(!e->frmSelect->isVisible());
        // Ctrl+A selects all and shows the batch panel.
        e->lvwQ->setFocus();
        QTest::keyClick(e->lvwQ, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(e->selectedQuestions().size(), 3);
        QVERIFY(e->frmSelect->isVisible());
        QTest::keyClick(e->lvwQ, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e->selectedQuestions().size(), 3);
    }

    void tipsAndTheory() {
        Editor e;
        e.newTest();
        // The tip belongs to the current question, and the list marks it with a plus in its second
        // column. Its editor is a new tab in tbs2.
        e->AddTipCommand();
        QCOMPARE(e->lvwQ->topLevelItem(0)->text(1), QStringLiteral("+"));
        QVERIFY(e->Frame7->isVisible());
        QCOMPARE(e->tbs2->count(), 2);
        typeInto(e->rtbTip, QStringLiteral("look closer"));
        e->txtTipPoint->setFocus();
        e->txtTipPoint->selectAll();
        QTest::keyClicks(e->txtTipPoint, QStringLiteral("5"));
        QVERIFY(e->Label13->isVisible()); // the cost above the points is shown, not refused
        e->tbs2->setCurrentIndex(0);      // a tab click: the tip is stored first
        // A node refers to the live document, so this one handle also shows what the later
        // commands store or remove.
        Node quest = openTest().question(1);
        QCOMPARE(plain(quest.child(u"tip").text()), QStringLiteral("look closer"));
        QCOMPARE(quest.child(u"tip_point").text(), QStringLiteral("5"));
        e->AddInstructionCommand();
        QCOMPARE(e->tbs2->count(), 3);
        QVERIFY(e->Frame5->isVisible());
        typeInto(e->rtbInstr, QStringLiteral("theory"));
        // Removing the tip must first store the theory text that is still in its box. The tip and
        // its cost go together, as a cost left alone would still count in the sum of tip points.
        e->RemTipCommand();
        QCOMPARE(plain(quest.child(u"instruction").text()), QStringLiteral("theory"));
        QVERIFY(quest.child(u"tip").isNull());
        QVERIFY(quest.child(u"tip_point").isNull());
        QCOMPARE(e->tbs2->count(), 2);
    }

    void batchPanel() {
        Editor e;
        e.newTest();
        // Together with the two of a new test these make six questions of type 0, and the
        // text-input one added afterwards is number 7.
        for (int i = 0; i < 4; ++i)
            e->AddQuestionOfType(0);
        // Question 3 has two right answers; question 5 is text input with one answer.
        Node q3 = openTest().question(3);
        for (Node a : q3.children(u"answer"))
            a.child(u"is_right").setText(QStringLiteral("1"));
        e->AddQuestionOfType(2);
        // Question 7 stays outside the selection and serves as the control: it must keep its
        // single answer and its one point.
        e->selectQuestions({1, 2, 3, 4, 5, 6});
        e->lvwQ_Click();
        e->txtPointForSelect->setText(QStringLiteral("2,55"));
        // Filling in the points ticks their check box by itself, while the type below has to be
        // ticked separately.
        QVERIFY(e->chkGSpoint->isChecked());
        e->cmbListTypeQ->setCurrentIndex(1);
        e->chkGStype->setChecked(true);
        int asked = 0;
        // Question 3 has two right answers, which single choice does not allow, so the batch has
        // to ask. The handler counts its calls to show that it asks once.
        e.prompter.onChoice = [&](const qd::ChoiceRequest &) {
            ++asked;
            return std::optional<qd::ChoiceAnswer>({true, false}); // OK: clear the marks, convert
        };
        e->cmdApllyFormating_Click();
        // The handler refers to a local variable, so it is taken away before that variable goes
        // out of scope.
        e.prompter.onChoice = nullptr;
        QCOMPARE(asked, 1);
        // 2,55 is rounded to one decimal before it is stored, so each selected question gets 2.6,
        // or 26000 ten-thousandths.
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(*qd::editor::readCurrency(openTest().question(i).child(u"point").text()),
                     qint64(26000));
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(openTest().question(i).child(u"type").text(), QStringLiteral("1"));
        for (Node a : q3.children(u"answer"))
            QCOMPARE(a.child(u"is_right").text(), QStringLiteral("0"));
        // The text-input question got a second, empty answer.
        QCOMPARE(openTest().question(7).children(u"answer").size(), 1); // not selected
        QCOMPARE(openTest().question(6).children(u"answer").size(), 2);
        QVERIFY(e->lstLogGS->count() >= 4);
        // Six questions at 2.6 and the one left out at 1 make 16.6 points. The label has to follow
        // the batch without a question being selected again.
        QCOMPARE(e->lblCountPoint->text(), qd::editor::writeCurrency(6 * 26000 + 10000));
        // Apply with nothing ticked logs the time and "no action".
        e->chkGSpoint->setChecked(false);
        e->chkGStype->setChecked(false);
        e->chkGStipPoint->setChecked(false);
        // The earlier run has left its lines in the log, so the new ones are counted from here:
        // the time first, then the text saying that nothing was done.
        const int lines = e->lstLogGS->count();
        e->cmdApllyFormating_Click();
        QCOMPARE(e->lstLogGS->count(), lines + 2);
        QCOMPARE(e->lstLogGS->item(lines + 1)->text(), mdlLanguage::GetLangString(296).trimmed());
    }

    void batchTypeToTextLosesFormatting() {
        Editor e;
        e.newTest();
        Node q1 = openTest().question(1);
        // The answer has bold text so that there is formatting to lose. Text input keeps plain
        // text, so the RTF codes must not end up in the answer a student has to type.
        q1.children(u"answer").at(0).child(u"text").setText(
            QStringLiteral("{\\rtf1\\ansi{\\b bold} text\\par}"));
        e->selectQuestions({1, 2});
        e->lvwQ_Click();
        e->cmbListTypeQ->setCurrentIndex(2);
        e->chkGStype->setChecked(true);
        e->cmdApllyFormating_Click();
        QCOMPARE(q1.child(u"type").text(), QStringLiteral("2"));
        QCOMPARE(q1.children(u"answer").at(0).child(u"text").text(), QStringLiteral("bold text"));
        // The converted answer counts as right, since a text-input question has no right mark for
        // the author to set.
        QCOMPARE(q1.children(u"answer").at(0).child(u"is_right").text(), QStringLiteral("1"));
    }

    void oldCompatibleSave() {
        QTemporaryDir dir;
        Editor e;
        e.newTest();
        e->AddQuestionOfType(3);
        // The list window is read and closed once it is up.
        QString shown;
        QTimer closer;
        // SaveOldCommand does not return while its list window is open, so the window has to be
        // handled from a timer that its own event loop still serves. The cast passes over the
        // ticks at which no such window is up yet.
        connect(&closer, &QTimer::timeout, [&] {
            if (auto *w = qobject_cast<editor::frmSaveOld *>(QApplication::activeModalWidget())) {
                shown = w->listText();
                w->accept();
            }
        });
        closer.start(10);
        e->SaveOldCommand();
        closer.stop();
        QVERIFY(shown.contains(QStringLiteral("3")));
        QVERIFY(openTest().path().isEmpty()); // nothing saved
        // Question 3 is the one old versions cannot keep. Once it is deleted no list window is
        // expected, and the command goes straight on to the password and the file.
        e->selectQuestions({3});
        e->lvwQ_Click();
        e->DeleteSelectedQuestions();
        e.prompter.inputs << QStringLiteral("pw");
        e.dialogs.answers << dir.filePath(QStringLiteral("old.tst"));
        e->SaveOldCommand();
        // The version is read from the file, which shows that the older number was really written.
        QCOMPARE(qd::testoptions::value(readBack(openTest().path()), u"version"),
                 QStringLiteral("2"));
        // The menu tag must be empty again afterwards, so the next ordinary save does not follow
        // the old format.
        QVERIFY(e->mnuSaveTag.isEmpty());
    }

    void previewShowsTheStoredQuestion() {
        Editor e;
        e.newTest();
        e->addAnswer(); // three answers
        typeInto(e->rtbQ, QStringLiteral("What is here?"));
        // Answers 1 and 3 are filled and answer 2 stays empty, so the page also has to cope with a
        // gap between them.
        e->selectAnswerTab(1);
        typeInto(e->rtbA, QStringLiteral("alpha"));
        e->selectAnswerTab(3);
        typeInto(e->rtbA, QStringLiteral("gamma"));
        e->commitEditors();
        const QString page = e->rtbView->document()->toPlainText();
        QVERIFY(page.contains(QStringLiteral("What is here?")));
        // Had alpha been missing its position would be -1, which is also less than that of gamma;
        // the check after the preview is switched on again looks for the word itself.
        QVERIFY(page.indexOf(QStringLiteral("alpha")) < page.indexOf(QStringLiteral("gamma")));
        QVERIFY(page.contains(u'3'));
        QCOMPARE(e->rtbView->zoomNumerator(), 70);
        // Switched off: the notice page, whatever is edited.
        e->chkAutoPreview->click();
        QVERIFY(!e->rtbView->isEnabled());
        QVERIFY(!e->rtbView->document()->toPlainText().contains(QStringLiteral("alpha")));
        e->chkAutoPreview->click();
        QVERIFY(e->rtbView->document()->toPlainText().contains(QStringLiteral("alpha")));
    }

    void unknownTypeEditsLikeMultipleChoice() {
        Editor e;
        e.newTest();
        // The editor's own types run from 0 to 4, so 9 is a type that only a file could bring in.
        // It must get the usual answer box and right mark, and its text must be stored on leaving
        // the question.
        openTest().question(2).child(u"type").setText(QStringLiteral("9"));
        e->selectQuestions({2});
        e->lvwQ_Click();
        QVERIFY(e->rtbA->isVisible());
        QVERIFY(e->chkIsRight->isEnabled());
        typeInto(e->rtbA, QStringLiteral("kept"));
        e->selectQuestions({1});
        e->lvwQ_Click();
        QCOMPARE(plain(openTest().question(2).child(u"answer").child(u"text").text()),
                 QStringLiteral("kept"));
    }

    void questionWithoutAnswersGetsOneWhenTyped() {
        Editor e;
        e.newTest();
        Node quest = openTest().question(2);
        for (Node a : quest.children(u"answer"))
            quest.removeChild(a);
        e->selectQuestions({2});
        e->lvwQ_Click();
        // The document has no answer left, but one tab is shown so there is something to type
        // into. The answer node itself is made only when the text is stored.
        QCOMPARE(e->tbs1->count(), 1);
        typeInto(e->rtbA, QStringLiteral("first"));
        e->commitEditors();
        QCOMPARE(quest.children(u"answer").size(), 1);
        QCOMPARE(plain(quest.child(u"answer").child(u"text").text()), QStringLiteral("first"));
    }

    // What another window changes through the model shows in the main window: when a modal
    // window closes, and at once for a change announced while no window of ours runs.
    void changesOfOtherWindowsAreShown() {
        using qd::editor::Change;
        using qd::editor::TestModel;
        // The functions that open the editor's other windows sit in one table for the whole
        // process. The test puts its own in their place, so no real window appears, and keeps a
        // copy to restore at the end.
        auto &windows = qd::editor::editorWindows();
        const qd::editor::EditorWindows saved = windows;
        // This stands for a window that takes the test from two questions to five. Three are
        // added, which is the number the status bar is expected to name.
        windows.countQuestions = [](QWidget *, TestModel &test) { test.resizeQuestions(5, 2); };
        windows.options = [](QWidget *, TestModel &test, int) {
            qd::testoptions::setValue(test.document().documentElement().child(u"options"),
                                      QStringLiteral("author"), QStringLiteral("Ann Author"));
            // Setting the value does not tell the main window anything. The mark says what has
            // changed, so that the author's name is shown again afterwards.
            test.markChanged(Change::Options);
        };
        windows.intelliImport = [](QWidget *, TestModel &test) {
            Document doc;
            cf::BuildNewTest(doc);
            cf::AddQuestion(doc.documentElement().child(u"questions"), qd::QuestionType(3));
            // The empty path makes this an unsaved test, so the title shows the name for new tests
            // and running in the client is off.
            test.replaceDocument(doc, QString(), mdlLanguage::GetLangString(190));
        };
        {
            Editor e;
            e.newTest();
            e->selectQuestions({2});
            e->lvwQ_Click();
            QCOMPARE(openTest().currentQuestion(), 2);
            // Button 4 calls the replaced countQuestions. When it returns, the list, the count and
            // the status are already up to date, and the first question is current instead of the
            // second.
            e->Toolbar1_ButtonClick(4);
            QCOMPARE(e->lvwQ->topLevelItemCount(), 5);
            QCOMPARE(e->lblCount->text(), QStringLiteral("5"));
            QCOMPARE(e->stsPanel1->text(),
                     mdlLanguage::GetLangStringFormat(211, "|1", 3).trimmed());
            QCOMPARE(openTest().currentQuestion(), 1);

            e->Toolbar1_ButtonClick(7);
            QCOMPARE(e->lblAuthor->text(), QStringLiteral("Ann Author"));

            // A question changed while the main window waits: shown once the events run.
            openTest()
                .question(1)
                .child(u"question")
                .setText(QStringLiteral("{\\rtf1 Changed elsewhere\\par}"));
            // No window of the editor is open here that could trigger the update on closing, so
            // the change arrives through the event loop. QTRY_COMPARE keeps running events until
            // the text matches or its time runs out.
            openTest().markChanged(Change::Question, 1);
            QTRY_COMPARE(plain(e->rtbQ->textRTF()), QStringLiteral("Changed elsewhere"));

            // An import that makes a new, unsaved test: shown as a new test.
            e->mnuIntelliImport->trigger();
            QCOMPARE(e->lvwQ->topLevelItemCount(), 3);
            QVERIFY(e->windowTitle().endsWith(u'[' + mdlLanguage::GetLangString(190) + u']'));
            QVERIFY(!e->mnuRunInClient->isEnabled());
            QVERIFY(openTest().path().isEmpty());
        }
        windows = saved;
    }

    void mergeCommand() {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.tst"));
        Document doc;
        cf::BuildNewTest(doc);
        for (int i = 0; i < 3; ++i)
            cf::AddQuestion(doc.documentElement().child(u"questions"), qd::QuestionType(2));
        QVERIFY(CryptAPI().EncryptFile(doc.xml(), other, qd::testFilePassword()));
        Editor e;
        e.newTest();
        // The three replies are used in order: two questions answered with Yes, the second of them
        // text 220, and then the box that reports the result.
        e.prompter.answers << MsgResult::Yes << MsgResult::Yes << MsgResult::Ok;
        e.dialogs.answers << other;
        e->MergeCommand();
        QCOMPARE(cf::GetQuestionCount(), 7);
        // The first copied question becomes the current one. Two were there before, so it is
        // number 3, and the total is 2 + 5 = 7.
        QCOMPARE(openTest().currentQuestion(), 3);
        QCOMPARE(e.prompter.messages.at(1).textId, 220);
        QCOMPARE(e.prompter.messages.at(2).text,
                 mdlLanguage::GetLangStringFormat(221, "|1", 5) + QStringLiteral("\r\n") +
                     mdlLanguage::GetLangStringFormat(222, "|1", 7));
        // Cancelled file choice.
        e.prompter.answers << MsgResult::Yes;
        e.dialogs.answers << QString();
        e->MergeCommand();
        QCOMPARE(e->stsPanel1->text(), mdlLanguage::GetLangString(224).trimmed());
        QCOMPARE(cf::GetQuestionCount(), 7);
    }

    // Running the test in the client, showing it in the file manager and the two web pages
    // reach the desktop through the shell, from their menu entries.
    void desktopCommands() {
        QTemporaryDir dir;
        // The name holds a blank, a semicolon and a dollar sign. A command line put together as
        // text would break it apart; handed over as one argument it has to arrive unchanged.
        const QString path = dir.filePath(QStringLiteral("a b; $(x).tst"));
        Editor e;
        e.newTest();
        saveAs(e, path);
        // From here on requests to the desktop are recorded instead of carried out, so it has to
        // exist before the first menu entry is triggered.
        qd::RecordingDesktop desktop;
        e.prompter.answers << MsgResult::No; // run without saving first
        e->mnuRunInClient->trigger();
        QCOMPARE(e.prompter.messages.last().textId, 177);
        e->mnuShowFileInExplorer->trigger();
        e->mnuSite->trigger();
        e->mnuDonate->trigger();
        // A home page that is not a web address opens nothing.
        qd::settings::saveSetting(QStringLiteral("Admin"), QStringLiteral("SiteAddress"),
                                  QStringLiteral("file:///etc/passwd"));
        e->mnuSite->trigger();
        // A stored setting would outlive this test, so the changed address is removed again.
        qd::settings::deleteSetting(QStringLiteral("Admin"), QStringLiteral("SiteAddress"));

        QCOMPARE(desktop.started.size(), 1);
        const qd::shell::StartRequest &run = desktop.started[0];
        QCOMPARE(run.program, QDir(mdlCommonFunction::AppPath()).filePath("quadrell-client"));
        QCOMPARE(run.arguments, (QStringList{QStringLiteral("/t"), path}));
        QCOMPARE(run.workingDirectory, mdlCommonFunction::AppPath());
        QCOMPARE(desktop.shown, QStringList{path});
        // The comparison covers the whole list, so the file address from the settings must not
        // appear in it, and each of the two pages was opened once.
        QCOMPARE(desktop.opened, (QList<QUrl>{QUrl(QStringLiteral(QD_WEBSITE)),
                                              QUrl(QStringLiteral(QD_WEBSITE "donate"))}));
    }
};

// The widgets need an application object, which this main creates before running the slots. The
// .moc is included below because the class is declared in this .cpp.
QTEST_MAIN(tst_EditorWindow)
#include "tst_editor_window.moc"
