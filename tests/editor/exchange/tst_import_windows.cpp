// The three import windows driven as an author would: the files chosen, the settings given, the
// new test handed to the main window (here a stand-in that records it), and the failures
// reported with the file's name while nothing is handed on.
#include "editor/exchange/frmImport.h"
#include "editor/exchange/frmImport_CSV.h"
#include "editor/exchange/frmIntelliImport.h"
#include "editor/exchange/import_target.h"
#include "old_file_builder.h"

#include "common/mdlLanguage.h"
#include "editor/exchange/install_windows.h"
#include "editor/main/frmmain.h"
#include "editor/settings/editor_windows.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using editor::frmImport;
using editor::frmImport_CSV;
using editor::frmIntelliImport;
using editor::frmmain;

namespace {

// Answers the open dialogs of `prompter` with the queued paths ("" cancels).
class Dialogs {
public:
    // Each file request takes the next path from `answers`. The callback captures `this`, so a
    // Dialogs object must stay in place for as long as its prompter can still be asked for a file.
    explicit Dialogs(qd::ScriptedPrompter &prompter) {
        prompter.onFile = [this](const qd::FileRequest &) -> std::optional<qd::FileAnswer> {
            // An empty queue counts as a cancel too, so a dialog the test did not expect returns
            // at once instead of failing on takeFirst().
            if (answers.isEmpty())
                return std::nullopt;
            const QString p = answers.takeFirst();
            if (p.isEmpty())
                return std::nullopt;
            return qd::FileAnswer{p, 0};
        };
    }
    QStringList answers;
};

// The main window as the imports see it: records what it is handed; `keep` plays an author who
// keeps the open test when asked.
struct Target {
    // Installs its callbacks in the shared importTarget(). They capture `this`, so the object has
    // to live longer than the clicks that hand a test on, and two Targets alive together would
    // overwrite each other's callbacks.
    Target() {
        auto &t = qd::exchange::importTarget();
        t.openAsNewTest = [this](QWidget *, const qd::xml::Document &doc) {
            // Counted before `keep` is looked at, so a refused offer counts as well. That lets a
            // test tell "never offered" (0) from "offered and kept back" (1 with `opened` empty).
            ++offers;
            if (keep)
                return false;
            opened = doc;
            return true;
        };
        t.testIsOpen = [this] { return open; };
        // Hands the caller the questions node of `current` to append to and returns the total
        // afterwards, not the number added: 3 questions plus 1 imported gives 4.
        t.appendToOpenTest = [this](const std::function<void(qd::xml::Node)> &append) {
            append(current.selectSingleNode(u"test/questions"));
            return int(current.selectNodes(u"test/questions/quest").size());
        };
    }
    // The callbacks point at this object, so they are cleared before it goes away; the next test
    // starts with an empty target.
    ~Target() { qd::exchange::importTarget() = {}; }
    int offers = 0;
    bool keep = false;
    bool open = false;
    std::optional<qd::xml::Document> opened;
    qd::xml::Document current;
};

// Returns the full path, or an empty string if the file can't be opened or is written only in
// part. Empty `bytes` still create an empty file, which the tests of bad input rely on. An
// existing file of that name is replaced.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

int questions(const qd::xml::Document &doc) {
    return int(doc.selectNodes(u"test/questions/quest").size());
}

// Saves a picture of the widget only when QD_SHOT_DIR is set, so a normal run writes nothing. The
// result of save() is ignored: a missing folder costs the picture, not the test.
void shot(QWidget *w, const QString &name) {
    const QByteArray dir = qgetenv("QD_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + u'/' + name + u".png"_qs);
}

} // namespace

// Each test builds its own folder, prompter and window, and a Target where it needs one. What they
// share is process-wide: the code page, the import target, the clipboard and the editor's window
// hooks. A method ending in _data supplies the rows for the test of the same name.
class TestImportWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests. The CSV test writes its Cyrillic file in windows-1251, and
    // this makes the current code page agree with it.
    void initTestCase() { qd::codepage::setCurrent(1251); }

    // Sends one window through three picks in a row: a damaged file, a good file the author turns
    // down, and the same good file accepted. Only the last may close the window.
    void oldFormat() {
        QTemporaryDir dir;
        const QString good = write(dir, u"old.dat"_qs,
                                   qdtest::oldTest("hint", {{"Q", {"a", "b", "", ""}, 2}}).bytes());
        // A hundred equal bytes that do not form an old test, so the reader has to refuse the file
        // by its content; it exists and can be opened.
        const QString bad = write(dir, u"bad.dat"_qs, QByteArray(100, '\x7f'));
        Target target;
        qd::ScriptedPrompter prompter;
        Dialogs dialogs{prompter};
        {
            frmImport w;
            shot(&w, u"frmImport"_qs);
            dialogs.answers << bad;
            w.cmdBrowse->click();
            // Zero offers shows that the file was refused before the main window was asked
            // anything.
            QCOMPARE(target.offers, 0);
            QCOMPARE(prompter.messages.size(), 2); // the note, then the refusal
            QCOMPARE(prompter.messages[1].icon, qd::MsgIcon::Critical);
            QVERIFY(prompter.messages[1].text.contains(bad));
            // 0 is QDialog::Rejected, the result a dialog has until it is accepted, so the refusal
            // did not complete the window.
            QCOMPARE(w.result(), 0);

            // The author keeps the open test: nothing changes, the window stays.
            target.keep = true;
            // The path is queued anew for every click, because each file request uses one up.
            dialogs.answers << good;
            w.cmdBrowse->click();
            // Still 1 after two clicks: the bad file never reached the target, and the good one
            // was offered once and declined.
            QCOMPARE(target.offers, 1);
            QVERIFY(!target.opened);
            target.keep = false;
            prompter.messages.clear();
            dialogs.answers << good;
            w.cmdBrowse->click();
            QVERIFY(target.opened);
            QCOMPARE(questions(*target.opened), 1);
            QCOMPARE(prompter.messages.last().textId, 385);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        // A cancelled dialog does nothing at all.
        frmImport w;
        // `opened` still holds the test accepted above. Without the reset the last check would
        // fail even if the cancel did nothing.
        target.opened.reset();
        prompter.messages.clear();
        dialogs.answers << QString();
        w.cmdBrowse->click();
        // The one message is the note that comes before the file dialog; a cancel adds neither a
        // refusal nor a success.
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(!target.opened);
    }

    void csvWizard() {
        QTemporaryDir dir;
        // Two rows of three cells split by semicolons. " +" marks the right answers, and the
        // closing line break must not turn into a third row.
        const QString path =
            write(dir, u"t.csv"_qs,
                  qd::codepage::fromUnicode(u"Столица?;Москва +;Париж\nСколько?;1;2 +\n"_qs, 1251));
        Target target;
        qd::ScriptedPrompter prompter;
        Dialogs dialogs{prompter};
        frmImport_CSV w;
        w.show();
        shot(&w, u"frmImport_CSV_0"_qs);
        QCOMPARE(w.visiblePage(), 0);
        w.cmdStartProcess->click();
        QCOMPARE(w.visiblePage(), 1);
        dialogs.answers << path;
        w.cmdBrowse->click();
        QCOMPARE(w.visiblePage(), 2);
        // The preview shows made-up cells joined with the separator currently chosen, here the
        // comma, so it can be checked without the content of the file.
        QCOMPARE(w.txtPreview->toPlainText(),
                 u"\"Элемент 1-1\",\"Элемент 1-2\",\"Элемент 1-3\"\n\"Элемент 2-1\",\"Элемент "
                 "2-2\",\"Элемент 2-3\""_qs);
        // Switches the separator to the semicolon that the file uses. Left at the comma, the parse
        // below could not give three columns.
        w.Option1[1]->click();
        QVERIFY(w.txtPreview->toPlainText().contains(u"\";\""_qs));
        shot(&w, u"frmImport_CSV_2"_qs);
        w.cmdParse->click();
        QCOMPARE(w.visiblePage(), 3);
        QCOMPARE(w.lvw_Preview->topLevelItemCount(), 2); // no empty row for the last break
        QCOMPARE(w.lvw_Preview->columnCount(), 3);
        // At the start the first column is the question and the third an answer, as the two
        // different header texts show.
        QCOMPARE(w.lvw_Preview->headerItem()->text(0), mdlLanguage::GetLangString(1431));
        QCOMPARE(w.lvw_Preview->headerItem()->text(2), mdlLanguage::GetLangString(1432));
        shot(&w, u"frmImport_CSV_3"_qs);
        // Column 3 becomes the question; column 1 an answer.
        w.lvw_Preview_ColumnClick(2);
        // The column click picks the column, and the menu call then sets the role of that column,
        // so the two have to come in this order. The menu is hidden by hand because its entry is
        // called directly, not clicked.
        w.mnuHeader->hide();
        w.mnuIsQA_Click(0);
        // There is only one question column at a time. Giving the role to column 3 turns column 1
        // into an answer: Question, Answer, Answer becomes Answer, Answer, Question.
        QCOMPARE(w.columnRoles(),
                 (QList<qd::exchange::ColumnRole>{qd::exchange::ColumnRole::Answer,
                                                  qd::exchange::ColumnRole::Answer,
                                                  qd::exchange::ColumnRole::Question}));
        w.lvw_Preview_ColumnClick(2);
        w.mnuHeader->hide();
        // Takes the question role from column 3 while column 1 is still an answer, which leaves no
        // question column for the check that follows.
        w.mnuIsQA_Click(2);
        // No question column: asked; No keeps the wizard.
        prompter.answers << qd::MsgResult::No;
        w.cmdMakeTest->click();
        QCOMPARE(prompter.messages.last().textId, 1435);
        QVERIFY(!target.opened);
        // Roles are set back for the real build: column 3 becomes an answer again and column 1 the
        // question.
        w.lvw_Preview_ColumnClick(2);
        w.mnuHeader->hide();
        w.mnuIsQA_Click(1);
        w.lvw_Preview_ColumnClick(0);
        w.mnuHeader->hide();
        w.mnuIsQA_Click(0);
        // The text that marks a right answer. It occurs in "Москва +" and "2 +", so the first
        // answer of question 1 and the second of question 2 must come out right.
        w.txtIsGoodAnswer->setText(u"+"_qs);
        w.cmdMakeTest->click();
        QVERIFY(target.opened);
        const qd::xml::NodeList quests = target.opened->selectNodes(u"test/questions/quest");
        QCOMPARE(quests.size(), 2);
        // The question is stored as RTF, so it is turned into plain text before it is compared.
        QCOMPARE(qd::rtf::plainTextOf(quests[0].child(u"question").text()), u"Столица?"_qs);
        QCOMPARE(quests[0].children(u"answer")[0].child(u"is_right").text(), u"1"_qs);
        QCOMPARE(quests[1].children(u"answer")[1].child(u"is_right").text(), u"1"_qs);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // A file that is gone (or damaged) when the parse starts: reported, the wizard stays.
    void csvReadFails_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: the file is removed
        QTest::newRow("removed") << QByteArray();
        // The length is given because the data holds zero bytes, at which a plain literal would
        // end: 5 characters of text, 3 zeros and a 1 make 9.
        QTest::newRow("binary") << QByteArray("a,b\r\n\0\0\0\x01", 9);
    }
    void csvReadFails() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The file is sound when it is chosen, so the wizard moves on to the separator page; the
        // damage is done only afterwards.
        const QString path = write(dir, u"gone.csv"_qs, "a,b\r\n");
        Target target;
        qd::ScriptedPrompter prompter;
        Dialogs dialogs{prompter};
        frmImport_CSV w;
        w.cmdStartProcess->click();
        dialogs.answers << path;
        w.cmdBrowse->click();
        // Removes or overwrites the file between choosing and parsing, so the failure has to come
        // up when cmdParse reads it.
        if (bytes.isEmpty())
            QFile::remove(path);
        else
            write(dir, u"gone.csv"_qs, bytes);
        w.cmdParse->click();
        // Still on the separator page, so the author can go back and choose another file.
        QCOMPARE(w.visiblePage(), 2);
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(prompter.messages[0].text.contains(path));
        QVERIFY(!target.opened);
    }

    void markupWizard() {
        QTemporaryDir dir;
        const QString rtf =
            write(dir, u"t.rtf"_qs,
                  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 "
                  "1. \\u1042?\\u1086?\\u1087?\\u1088?\\u1086?\\u1089?\\par "
                  "a) {\\b right}\\par b) wrong\\par 2. Second\\par a) x\\par b) {\\b y}\\par}");
        Target target;
        qd::ScriptedPrompter prompter;
        Dialogs dialogs{prompter};
        frmIntelliImport w;
        w.show();
        // The isVisible() checks further down hold only for a window that is really shown, so the
        // test waits for it first.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        shot(&w, u"frmIntelliImport_0"_qs);
        QCOMPARE(w.visiblePage(), 0);
        w.cmdNext->click();
        QCOMPARE(w.visiblePage(), 1);
        QVERIFY(w.rtb1->Locked());
        dialogs.answers << rtf;
        w.cmdOpenFile->click();
        // Every \par comes out as CR LF, the last one included, and the formatting leaves no trace
        // in the plain text.
        QCOMPARE(w.rtb1->Text(),
                 u"1. Вопрос\r\na) right\r\nb) wrong\r\n2. Second\r\na) x\r\nb) y\r\n"_qs);
        shot(&w, u"frmIntelliImport_1"_qs);
        w.cmdNext->click();
        w.txtAddQ->setText(u"."_qs);
        // The label has to follow as soon as the text is set, without leaving the page.
        QCOMPARE(w.lblCountSymbol->text(), mdlLanguage::GetLangStringFormat(1346, "|1", 1));
        shot(&w, u"frmIntelliImport_2"_qs);
        w.cmdNext->click();
        // Index 2 is the lettered numbering, needed for the "a)" and "b)" of this source. The
        // tests that leave cmbA alone number their answers 1), 2).
        w.cmbA->setCurrentIndex(2);
        w.txtAnswAdd->setText(u")"_qs);
        w.txtStartFrom->setText(QString()); // an empty start number counts as 1
        shot(&w, u"frmIntelliImport_3"_qs);
        w.cmdNext->click();
        QCOMPARE(w.visiblePage(), 4);
        // Bold is what marks a right answer here: "right" in question 1 and "y" in question 2,
        // hence the rightCount() of 2 below.
        w.chkAnswerBold->setChecked(true);
        shot(&w, u"frmIntelliImport_4"_qs);
        w.cmdNext->click();
        QCOMPARE(w.visiblePage(), 5);
        QVERIFY(w.cmdMakeTest->isVisible());
        QVERIFY(!w.cmdNext->isVisible());
        QCOMPARE(w.questionCount(), 2);
        QCOMPARE(w.rightCount(), 2);
        QVERIFY(w.captions[4]->text().endsWith(
            u" ("_qs + mdlLanguage::GetLangStringFormat(1345, "|1", 2) + u')'));
        shot(&w, u"frmIntelliImport_5"_qs);
        // Back to page 4 and on again: the analysis button stays.
        w.cmdPrev->click();
        QCOMPARE(w.visiblePage(), 4);
        QVERIFY(w.Command2->isVisible());
        w.cmdNext->click();

        // No test open: the new test at once.
        w.cmdMakeTest->click();
        QVERIFY(target.opened);
        QCOMPARE(questions(*target.opened), 2);
        QCOMPARE(w.visiblePage(), 6);
        QVERIFY(w.Label28->text().contains(mdlLanguage::GetLangStringFormat(1349, "|1", 2)));
        QVERIFY(w.cmdExit->isVisible());
        shot(&w, u"frmIntelliImport_6"_qs);
    }

    // The paste button: rich text keeps its formatting, plain text comes as it is; the start
    // number takes digits only.
    void markupPasteAndStart() {
        frmIntelliImport w;
        // The clipboard takes ownership of the data with setMimeData(), so the test does not
        // delete it.
        auto *rich = new QMimeData;
        rich->setData(u"text/rtf"_qs, "{\\rtf1\\ansi 1. {\\b bold}\\par}");
        // Both forms are offered at once, so the paste has to prefer the rich one; the bold check
        // below fails if it takes the plain text.
        rich->setText(u"1. bold"_qs);
        QApplication::clipboard()->setMimeData(rich);
        w.Command6->click();
        QCOMPARE(w.rtb1->Text(), u"1. bold\r\n"_qs);
        // In "1. bold" the word covers positions 3 to 6, and the end 7 is exclusive. A format that
        // is not known counts as not bold.
        QVERIFY(qd::rtf::rangeFormat(*w.rtb1->document(), 3, 7).bold.value_or(false));
        QApplication::clipboard()->setText(u"plain\nlines"_qs);
        // The second paste replaces the text of the first, and the single LF of the clipboard
        // reads back as CR LF.
        w.Command6->click();
        QCOMPARE(w.rtb1->Text(), u"plain\r\nlines"_qs);
        w.txtStartFrom->setFocus();
        // The field already holds "1". With the caret at its end the typed 9 makes "19", while "a"
        // and "-" are dropped.
        w.txtStartFrom->end(false);
        QTest::keyClicks(w.txtStartFrom, u"9a-"_qs);
        QCOMPARE(w.txtStartFrom->text(), u"19"_qs);
        QCOMPARE(w.settings().startFrom, 19);
    }

    // Appending to the open test: after its questions; the summary counts both.
    void markupAppend() {
        Target target;
        target.open = true;
        // Three empty questions are enough, because only their number matters here.
        target.current.loadXml(u"<test><questions><quest/><quest/><quest/></questions></test>");
        qd::ScriptedPrompter prompter;
        frmIntelliImport w;
        w.rtb1->setText(u"1. Q\r\n1) a\r\n2) b"_qs);
        w.txtAddQ->setText(u"."_qs);
        w.txtAnswAdd->setText(u")"_qs);
        // Called directly, without walking through the pages, so the result rests only on the
        // source text and the two suffixes set above.
        w.mnuInsertCurrent_Click();
        QCOMPARE(questions(target.current), 4);
        QVERIFY(
            w.Label28->text().contains(mdlLanguage::GetLangStringFormat(1350, "|1", 1, "|2", 4)));
        QVERIFY(!target.opened);
    }

    // Bad sources: refused with the file's name, or read without harm; nothing handed on.
    void markupBadFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("100 MB") << QByteArray("{\\rtf1 ") << true; // made 100 MB below
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage\xff\xfe", 11) << true;
        // 10000 groups opened and closed around one real question. A reader that called itself for
        // each group would need as many stack frames, so the row guards against a crash on deep
        // nesting.
        QByteArray nested = "{\\rtf1 ";
        for (int i = 0; i < 10000; ++i)
            nested += "{\\b ";
        nested += "1. Q\\par a) x";
        for (int i = 0; i < 10000; ++i)
            nested += "}";
        nested += "}";
        QTest::newRow("10000 nested groups") << nested << false;
        // The same depth with no closing brace and no text: the reader meets the end of the data
        // with every group still open.
        QByteArray unclosed = "{\\rtf1 ";
        for (int i = 0; i < 10000; ++i)
            unclosed += "{";
        QTest::newRow("10000 unclosed groups") << unclosed << false;
    }
    void markupBadFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = write(dir, u"bad.rtf"_qs, bytes);
        // The row holds only the first few bytes. The file is stretched here, so the test data
        // does not carry 100 MB. The row is recognised by its tag, so renaming it would turn this
        // step off.
        if (QByteArrayView(QTest::currentDataTag()) == "100 MB") {
            QFile f(path);
            QVERIFY(f.resize(qint64(100) * 1024 * 1024));
        }
        Target target;
        qd::ScriptedPrompter prompter;
        frmIntelliImport w;
        // Goes past the file dialog and checks the return value: true when the source was read,
        // false when it was refused.
        QCOMPARE(w.LoadSourceFile(path), !refused);
        if (refused) {
            QCOMPARE(prompter.messages.size(), 1);
            QVERIFY(prompter.messages[0].text.contains(path));
        }
        w.txtAddQ->setText(u"."_qs);
        w.cmbA->setCurrentIndex(2);
        w.txtAnswAdd->setText(u")"_qs);
        // The analysis runs after a refusal as well, since it has to cope with a box that nothing
        // was loaded into.
        w.Command2_Click();
        // The nested source contains a single question and the others none, so more than one would
        // mean text was made up.
        QVERIFY(w.questionCount() <= 1);
        QVERIFY(!target.opened);
    }

    // Through the editor's main window: the entries are enabled, the imported test opens as a
    // new unsaved test, and a test already open is offered for saving first (New's question).
    void mainWindow() {
        qd::exchange::installImportWindows();
        QTemporaryDir dir;
        const QString file = write(dir, u"old.dat"_qs,
                                   qdtest::oldTest("", {{"Q1", {"a", "b", "", ""}, 1},
                                                        {"Q2", {"c", "d", "", ""}, 2},
                                                        {"Q3", {"e", "f", "", ""}, 2}})
                                       .bytes());
        qd::ScriptedPrompter prompter;
        Dialogs dialogs{prompter};
        frmmain main;
        main.show();
        QVERIFY(main.mnuFromOldTest->isEnabled());
        QVERIFY(main.mnuImportCSV->isEnabled());
        QVERIFY(main.mnuIntelliImport->isEnabled());
        // Runs one whole import. The click is scheduled before the trigger, because the import
        // window holds up trigger() until it closes; the timer then fires inside that window's
        // event loop. The window is looked up among the top-level widgets because the main window
        // creates it itself.
        const auto importOnce = [&] {
            dialogs.answers << file;
            QTimer::singleShot(0, [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *f = qobject_cast<frmImport *>(w); f && f->isVisible())
                        f->cmdBrowse->click();
            });
            main.mnuFromOldTest->trigger();
        };
        importOnce();
        QVERIFY(main.TestIsOpen);
        QCOMPARE(main.model().questionCount(), 3);
        // An empty path means the test has no file yet, so the imported old file can't be
        // overwritten by a later save.
        QCOMPARE(main.model().path(), QString());
        QCOMPARE(main.model().title(), mdlLanguage::GetLangString(190));
        QVERIFY(!prompter.messageTexts().join(u'\n').contains(
            mdlLanguage::GetLangString(183).left(10)));
        // Again, with a test open: asked first; No replaces it without saving.
        main.model().removeQuestions({3});
        // Down to 2 questions, so that the 3 found after the second import prove that the test was
        // replaced.
        QCOMPARE(main.model().questionCount(), 2);
        prompter.messages.clear();
        // Answers are used in the order of the messages: Ok for the note, then No for the offer to
        // save.
        prompter.answers << qd::MsgResult::Ok << qd::MsgResult::No;
        importOnce();
        QCOMPARE(prompter.messages.size(), 3); // the note, the offer to save, the success
        QCOMPARE(prompter.messages[1].textId, 183);
        QCOMPARE(main.model().questionCount(), 3);

        // Bad files: a message naming the file, no question about the open test, which stays.
        const QString before = main.model().document().xml();
        const QString garbage = write(dir, u"garbage.dat"_qs, QByteArray(5000, '\xee'));
        const QString big = write(dir, u"big.dat"_qs, QByteArray());
        {
            QFile f(big);
            QVERIFY(f.resize(qint64(100) * 1024 * 1024));
        }
        for (const QString &bad : {garbage, big, write(dir, u"empty.dat"_qs, QByteArray())}) {
            prompter.messages.clear();
            dialogs.answers << bad;
            QTimer::singleShot(0, [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *f = qobject_cast<frmImport *>(w); f && f->isVisible()) {
                        f->cmdBrowse->click();
                        // After a refusal the window stays open, so it has to be closed here or
                        // trigger() would not return. A successful import closes it by itself.
                        f->reject();
                    }
            });
            main.mnuFromOldTest->trigger();
            // Exactly two messages also proves that the offer to save did not come up: a bad file
            // is found out before the open test is touched.
            QCOMPARE(prompter.messages.size(), 2); // the note, the refusal
            QVERIFY2(prompter.messages[1].text.contains(bad),
                     qPrintable(prompter.messages[1].text));
            QCOMPARE(main.model().document().xml(), before);
        }

        // The text import adds its questions to the open test; the list shows them afterwards.
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<frmIntelliImport *>(w); f && f->isVisible()) {
                    // Two questions, the second with a single answer. Added to the 3 already open
                    // they make the 5 expected below.
                    f->rtb1->setText(u"1. Новый\r\n1) a\r\n2) b\r\n2. Ещё\r\n1) c"_qs);
                    f->txtAddQ->setText(u"."_qs);
                    f->txtAnswAdd->setText(u")"_qs);
                    f->mnuInsertCurrent_Click();
                    f->cmdExit->click();
                }
        });
        main.mnuIntelliImport->trigger();
        QCOMPARE(main.model().questionCount(), 5);
        // The list on screen is checked apart from the model, since it has to be refreshed after
        // the window closes.
        QCOMPARE(main.lvwQ->topLevelItemCount(), 5);
        QCOMPARE(main.model().path(), QString());

        main.TestIsOpen = false;
        // These hooks are shared and outlive the test, so they are emptied again once it is done.
        qd::editor::editorWindows().importOld = nullptr;
        qd::editor::editorWindows().importCsv = nullptr;
        qd::editor::editorWindows().intelliImport = nullptr;
    }
};

QTEST_MAIN(TestImportWindows)
#include "tst_import_windows.moc"
