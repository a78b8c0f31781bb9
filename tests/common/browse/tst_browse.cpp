/*
 * Checks file-dialog wrappers, path helpers and message boxes against tables of inputs and
 * expected results. Where a dialog or box would open, a ScriptedPrompter receives the request,
 * hands back a prepared answer and keeps the request for later comparison; ScriptedDialogs does
 * this for file dialogs through the prompter's onFile hook. Both must exist, with their answers
 * filled in, before the tested call is made. Tests that need files build them in a fresh
 * QTemporaryDir, which disappears when the function returns. The last test sets up no prompter and
 * closes its boxes from a timer instead.
 */
#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/string_table.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Two description|pattern pairs: index 0 has a usable extension, "tst", while index 1 has just the
// wildcard *.*, which offers none.
const QString TestFilter =
    QString::fromUtf8("Файл теста Quadrell (*.tst)|*.tst|Все файлы (*.*)|*.*|");

// Creates an empty file, or empties an existing one. A failed QVERIFY leaves this helper alone,
// not its caller, but the test is still marked as failed.
void touch(const QString &path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// Answers the file dialogs of `prompter` from a list, recording every request.
struct ScriptedDialogs {
    QList<std::optional<qd::FileAnswer>> answers;
    QList<qd::FileRequest> requests;
    // The hook captures this, so the object must stay in place and alive as long as the prompter
    // may ask for a file.
    explicit ScriptedDialogs(qd::ScriptedPrompter &prompter) {
        prompter.onFile = [this](const qd::FileRequest &r) {
            requests << r;
            // An exhausted list acts as Cancel. Code that asks again after a refused choice
            // therefore ends at the next dialog instead of looping forever.
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
    }
};

} // namespace

// Qt Test pairs each slot with the one of the same name plus _data, and runs it once per row added
// there.
class TestBrowse : public QObject {
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void defaultExtension_data();
    void defaultExtension();
    void withDefaultExtension_data();
    void withDefaultExtension();
    void saveDialog_data();
    void saveDialog();
    void openDialog_data();
    void openDialog();
    void fileExists_data();
    void fileExists();
    void trimNulls_data();
    void trimNulls();
    void fileTitle_data();
    void fileTitle();
    void getFolder_data();
    void getFolder();
    void stripExtension_data();
    void stripExtension();
    void addBackslash_data();
    void addBackslash();
    void appPath();
    void messageBoxes();
    void boxesOutliveTheirOwner_data();
    void boxesOutliveTheirOwner();
};

void TestBrowse::filters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    const QString tst = QString::fromUtf8("Файл теста Quadrell (*.tst)");
    QTest::newRow("one pair") << QString::fromUtf8("Файл теста Quadrell (*.tst)|*.tst|")
                              << QStringList{tst};
    QTest::newRow("no final bar") << QString::fromUtf8("Файл теста Quadrell (*.tst)|*.tst")
                                  << QStringList{tst};
    // Semicolons between patterns become blanks, the separator Qt expects, and a description
    // without its patterns gets them appended in parentheses.
    QTest::newRow("two pairs, several patterns")
        << "Pictures|*.bmp;*.jpg|All files (*.*)|*.*|"
        << QStringList{"Pictures (*.bmp *.jpg)", "All files (*.*)"};
    // The description already shows its patterns, so the parenthesised part is rewritten rather
    // than repeated.
    QTest::newRow("patterns shown with ';'")
        << "Pictures (*.bmp;*.jpg)|*.bmp;*.jpg" << QStringList{"Pictures (*.bmp *.jpg)"};
    // Parentheses that don't hold the pattern are ordinary text: "(plain)" stays and "(*.txt)"
    // follows it.
    QTest::newRow("other text in parentheses")
        << "Text (plain)|*.txt" << QStringList{"Text (plain) (*.txt)"};
    QTest::newRow("no description") << "|*.rst|" << QStringList{"*.rst"};
    // B has an empty pattern between its bars, so that pair yields no entry and the list shrinks
    // to one.
    QTest::newRow("description without pattern dropped") << "A|*.a|B||" << QStringList{"A (*.a)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestBrowse::filters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(mdlBrowse::QtNameFilters(filter), qt);
}

void TestBrowse::defaultExtension_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("extension");
    QTest::newRow("first pair") << TestFilter << 0 << "tst";
    // Index 1 selects *.*, which names no extension, so the search falls back to pair 0 and finds
    // "tst".
    QTest::newRow("all files chosen: the first pair's") << TestFilter << 1 << "tst";
    QTest::newRow("out of range") << TestFilter << 7 << "tst";
    // The chosen pair wins over the first when it has a concrete pattern of its own.
    QTest::newRow("second pair chosen") << "T|*.tst|R|*.rst" << 1 << "rst";
    // Patterns within a pair are tried from left to right: *.* is passed over, and *.jpg comes
    // before *.bmp.
    QTest::newRow("first concrete pattern") << "P|*.*;*.jpg;*.bmp" << 0 << "jpg";
    QTest::newRow("none") << "All|*.*|" << 0 << "";
    // A question mark makes the extension as unusable as a star does, and with no other pair to
    // fall back on the result is empty.
    QTest::newRow("wildcard inside") << "X|*.t?t|" << 0 << "";
}

void TestBrowse::defaultExtension() {
    QFETCH(QString, filter);
    QFETCH(int, index);
    QFETCH(QString, extension);
    QCOMPARE(mdlBrowse::DefaultExtension(filter, index), extension);
}

void TestBrowse::withDefaultExtension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << "/d/Physics"
                                  << "/d/Physics.tst";
    QTest::newRow("has one") << "/d/Physics.tst"
                             << "/d/Physics.tst";
    QTest::newRow("other extension kept") << "/d/my.test"
                                          << "/d/my.test";
    // The dot is searched for in the last path component, so "d.v2" doesn't count as an extension
    // of "Physics".
    QTest::newRow("dot in the folder only") << "/d.v2/Physics"
                                            << "/d.v2/Physics.tst";
    // A leading dot marks a hidden name, not an extension, so ".hidden" still gets ".tst".
    QTest::newRow("hidden name") << "/d/.hidden"
                                 << "/d/.hidden.tst";
    QTest::newRow("relative") << "Physics"
                              << "Physics.tst";
    // A path ending in a slash has no file name to extend and comes back unchanged.
    QTest::newRow("folder") << "/d/"
                            << "/d/";
}

void TestBrowse::withDefaultExtension() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(mdlBrowse::WithDefaultExtension(path, "tst"), expected);
    // With no extension to add, every row must come back as it was, without a stray dot at the
    // end.
    QCOMPARE(mdlBrowse::WithDefaultExtension(path, ""), path);
}

void TestBrowse::saveDialog_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QList<qd::MsgResult>>("replies"); // to the overwrite question
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("dialogs");
    using R = qd::MsgResult;
    QTest::newRow("new name gets the extension")
        << "Chemistry" << 0 << QList<R>{} << "Chemistry.tst" << 0 << 1;
    // The extension is added before the check for an existing file: "Physics" becomes
    // "Physics.tst", which exists, so the question is asked. Checking the typed name first would
    // overwrite the file silently.
    QTest::newRow("typed name of an existing file: asked, Yes")
        << "Physics" << 0 << QList<R>{R::Yes} << "Physics.tst" << 1 << 1;
    // No brings the dialog back. The single scripted answer is used up by then, so the second
    // dialog is cancelled: one question, two dialogs, empty result.
    QTest::newRow("typed name of an existing file: asked, No, then Cancel")
        << "Physics" << 0 << QList<R>{R::No} << "" << 1 << 2;
    QTest::newRow("full name of an existing file")
        << "Physics.tst" << 1 << QList<R>{R::Yes} << "Physics.tst" << 1 << 1;
    QTest::newRow("other extension kept, not asked")
        << "notes.txt" << 1 << QList<R>{} << "notes.txt" << 0 << 1;
    // The name matches an existing folder, so there is nothing to overwrite and no question. The
    // dialog is shown again, and the empty list cancels it.
    QTest::newRow("a folder is opened, not replaced")
        << "folder.tst" << 0 << QList<R>{} << "" << 0 << 2;
}

void TestBrowse::saveDialog() {
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(QList<qd::MsgResult>, replies);
    QFETCH(QString, result);
    QFETCH(int, questions);
    QFETCH(int, dialogs);
    QTemporaryDir dir;
    touch(dir.filePath("Physics.tst"));
    QDir(dir.path()).mkdir("folder.tst");
    // The prompter isn't passed to ShowSave: while this object exists, requests reach it by
    // themselves.
    qd::ScriptedPrompter prompter;
    ScriptedDialogs dialogsHook(prompter);
    dialogsHook.answers << qd::FileAnswer{dir.filePath(typed), filterIndex};
    prompter.answers = replies;

    const QString chosen = mdlBrowse::ShowSave(nullptr, TestFilter, "Save test", dir.path());

    // An empty result column stands for a cancelled dialog; dir.filePath("") would give the
    // folder's path instead.
    QCOMPARE(chosen, result.isEmpty() ? QString() : dir.filePath(result));
    QCOMPARE(prompter.messages.size(), questions);
    // Rows without a question leave messages empty, and first() may not be called on an empty
    // list.
    if (questions) {
        QVERIFY(prompter.messages.first().text.contains("Physics.tst"));
        QCOMPARE(prompter.messages.first().buttons, qd::MsgButtons::YesNo);
        QCOMPARE(prompter.messages.first().title, "Save test");
    }
    QCOMPARE(dialogsHook.requests.size(), dialogs);
    const qd::FileRequest &first = dialogsHook.requests.first();
    QCOMPARE(first.kind, qd::FileKind::Save);
    QCOMPARE(first.title, "Save test");
    QCOMPARE(first.initDir, dir.path());
    QCOMPARE(first.nameFilters, mdlBrowse::QtNameFilters(TestFilter));
    // Proves that the replies column covered each question; a box without a scripted answer would
    // be counted here.
    QCOMPARE(prompter.unscripted, 0);
}

void TestBrowse::openDialog_data() {
    QTest::addColumn<QString>("picked"); // "<cancel>" for Cancel
    QTest::addColumn<bool>("accepted");
    QTest::newRow("existing file") << "Physics.tst" << true;
    QTest::newRow("missing file") << "Nothing.tst" << false;
    QTest::newRow("folder") << "folder.tst" << false;
    QTest::newRow("cancel") << "<cancel>" << false;
}

void TestBrowse::openDialog() {
    QFETCH(QString, picked);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    touch(dir.filePath("Physics.tst"));
    QDir(dir.path()).mkdir("folder.tst");
    qd::ScriptedPrompter prompter;
    ScriptedDialogs dialogs(prompter);
    // For the cancel row the list stays empty, which the hook reports as a cancelled dialog.
    if (picked != "<cancel>")
        dialogs.answers << qd::FileAnswer{dir.filePath(picked), 0};
    const QString chosen = mdlBrowse::ShowOpen(nullptr, TestFilter, "", dir.path());
    QCOMPARE(chosen, accepted ? dir.filePath(picked) : QString());
    // Unlike saving, a missing file or a folder ends the call with an empty result; the dialog
    // isn't shown a second time.
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests.first().kind, qd::FileKind::Open);
}

void TestBrowse::fileExists_data() {
    QTest::addColumn<QString>("path"); // <dir> holds "a.tst" and "sub/"
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << "<dir>/a.tst" << true;
    QTest::newRow("folder") << "<dir>/sub" << true;
    QTest::newRow("folder with blanks around") << "  <dir>/sub  " << true;
    QTest::newRow("missing") << "<dir>/b.tst" << false;
    // The folder does hold a.tst, so this row would turn true if the star were expanded as a
    // pattern.
    QTest::newRow("wildcard is no match") << "<dir>/*.tst" << false;
    QTest::newRow("question mark") << "<dir>/a.ts?" << false;
    // Blanks around a path are ignored, but a tab isn't: it stays in the name, and no such file
    // exists.
    QTest::newRow("tab is part of the name") << "<dir>/a.tst\t" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
}

void TestBrowse::fileExists() {
    QFETCH(QString, path);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    touch(dir.filePath("a.tst"));
    QDir(dir.path()).mkdir("sub");
    QCOMPARE(mdlBrowse::FileExists(path.replace("<dir>", dir.path())), exists);
}

void TestBrowse::trimNulls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Joined in as a QChar because a null inside a string literal would end the text early when it
    // is converted to QString.
    const QChar nul(0);
    QTest::newRow("trailing") << QString("/a/b.tst") + nul + nul << "/a/b.tst";
    // Trimming works from the end and stops at the first other character, so the null between a
    // and b survives.
    QTest::newRow("inner kept") << QString("a") + nul + "b" + nul << QString("a") + nul + "b";
    QTest::newRow("only nulls") << QString(3, nul) << "";
    QTest::newRow("none") << "abc"
                          << "abc";
    QTest::newRow("blank kept") << QString("a ") + nul << "a ";
}

void TestBrowse::trimNulls() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(mdlBrowse::TrimNulls(text), expected);
}

void TestBrowse::fileTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("full path") << "/home/u/tests/Physics.tst"
                               << "Physics";
    QTest::newRow("several dots") << "/home/u/my.test.tst"
                                  << "my.test";
    QTest::newRow("dot in folder, none in name") << "/home/u.v2/Physics"
                                                 << "Physics";
    QTest::newRow("name only") << "Physics.tst"
                               << "Physics";
    QTest::newRow("name without dot") << "Physics"
                                      << "Physics";
    // Taking the leading dot as the start of an extension would leave an empty title.
    QTest::newRow("hidden name") << "/d/.tst"
                                 << ".tst";
    // A dot in last place has no extension after it, so the name is kept whole, dot included.
    QTest::newRow("final dot not seen") << "/d/name."
                                        << "name.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBrowse::fileTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(mdlBrowse::GetFileTitle(path), title);
}

void TestBrowse::getFolder_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file") << "/home/u/a.tst"
                          << "/home/u";
    // The search for a slash skips the last character, so "/home/u/" is treated like "/home/u" and
    // gives its parent.
    QTest::newRow("trailing slash not looked at") << "/home/u/"
                                                  << "/home";
    // The slash is kept here, since cutting before it would leave an empty path instead of the
    // root.
    QTest::newRow("root") << "/a.tst"
                          << "/";
    QTest::newRow("no folder") << "a.tst"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBrowse::getFolder() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(mdlBrowse::GetFolder(path), folder);
}

void TestBrowse::stripExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a.b.c") << "a.b.c"
                           << "a.b";
    QTest::newRow("Physics.tst") << "Physics.tst"
                                 << "Physics";
    // Differs from GetFileTitle: a final dot, or no dot at all, gives an empty string and not the
    // name itself. Callers can't swap one function for the other.
    QTest::newRow("final dot only") << "name."
                                    << "";
    QTest::newRow("no dot") << "name"
                            << "";
    QTest::newRow("one character") << "."
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBrowse::stripExtension() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(mdlCommonFunction::StripExtension(name), expected);
}

void TestBrowse::addBackslash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("without") << "/opt/quadrell"
                             << "/opt/quadrell/";
    QTest::newRow("with") << "/opt/quadrell/"
                          << "/opt/quadrell/";
    // An empty path stays empty; adding a slash would turn it into the root folder.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("root") << "/"
                          << "/";
}

void TestBrowse::addBackslash() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(mdlCommonFunction::AddBackslash(path), expected);
}

void TestBrowse::appPath() {
    // Cleared first so that a value set in the environment of the test run can't hide the fallback
    // to the program's own folder.
    qunsetenv("QUADRELL_HOME");
    QCOMPARE(mdlCommonFunction::AppPath(), QCoreApplication::applicationDirPath());
    // The trailing slash is there on purpose: AppPath must drop it, so that both sources give a
    // path of the same form.
    qputenv("QUADRELL_HOME", "/srv/quadrell/");
    QCOMPARE(mdlCommonFunction::AppPath(), "/srv/quadrell");
    qunsetenv("QUADRELL_HOME");
}

void TestBrowse::messageBoxes() {
    // Boxes without a title id take their title from the application name, so it is set to a known
    // value first.
    QCoreApplication::setApplicationName("Quadrell - admin");
    qd::ScriptedPrompter prompter;
    // One answer for two message boxes: the first takes No, the second finds none left and gets
    // its first button, Ok. Inputs have a separate list, where nullopt stands for Cancel.
    prompter.answers << qd::MsgResult::No;
    prompter.inputs << std::optional<QString>("typed") << std::nullopt;

    // Answers are handed out in call order, so moving any of these calls changes both the results
    // and the indexes checked below.
    QCOMPARE(qd::msgBox(204, qd::MsgIcon::Question, qd::MsgButtons::YesNo), qd::MsgResult::No);
    QCOMPARE(qd::msgBox(101, qd::MsgIcon::Critical, qd::MsgButtons::Ok, 204), qd::MsgResult::Ok);
    QCOMPARE(qd::inputBox(101, 0, "dflt", true), std::optional<QString>("typed"));
    QCOMPARE(qd::inputBox(101, 204), std::nullopt);

    QCOMPARE(prompter.messages.size(), 2);
    const qd::MsgRequest &first = prompter.messages.at(0);
    QCOMPARE(first.text, mdlLanguage::GetLangString(204));
    QCOMPARE(first.title, "Quadrell - admin"); // title 0: the program's
    QCOMPARE(first.textId, 204);
    QCOMPARE(first.icon, qd::MsgIcon::Question);
    QCOMPARE(prompter.messages.at(1).title, mdlLanguage::GetLangString(204));
    QCOMPARE(prompter.messages.at(1).titleId, 204);
    QCOMPARE(prompter.unscripted, 1); // the second box found no answer: its first button
    QCOMPARE(prompter.inputRequests.at(0).password, true);
    QCOMPARE(prompter.inputRequests.at(0).defaultText, "dflt");
    QCOMPARE(prompter.inputRequests.at(0).title, "Quadrell - admin");
    QCOMPARE(prompter.inputRequests.at(1).title, mdlLanguage::GetLangString(204));
}

void TestBrowse::boxesOutliveTheirOwner_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("message box") << "message";
    QTest::newRow("open dialog") << "open";
    QTest::newRow("save dialog") << "save";
}

// A timer running inside the box's loop may close its owner; the box must go with it quietly.
void TestBrowse::boxesOutliveTheirOwner() {
    QFETCH(QString, box);
    QTemporaryDir dir;
    // QPointer turns null when the widget is destroyed, which lets the last check see that the
    // owner is really gone.
    QPointer<QWidget> owner = new QWidget;
    owner->show();
    // A zero timer fires once an event loop runs, and the first to run is the box's own. The owner
    // is thus deleted while the call below is still waiting.
    QTimer::singleShot(0, owner, [owner] { owner->deleteLater(); });
    if (box == "message") {
        // Nobody presses a button, so the box that vanished must report No, the answer that agrees
        // to nothing.
        QCOMPARE(qd::msgBoxText("t", qd::MsgIcon::Question, qd::MsgButtons::YesNo, "x", owner),
                 qd::MsgResult::No);
    } else if (box == "open") {
        QCOMPARE(mdlBrowse::ShowOpen(owner, TestFilter, "", dir.path()), QString());
    } else {
        QCOMPARE(mdlBrowse::ShowSave(owner, TestFilter, "", dir.path()), QString());
    }
    QVERIFY(owner.isNull());
}

// The owner is a widget, and widgets need the application object this macro creates.
QTEST_MAIN(TestBrowse)
#include "tst_browse.moc"
