// The viewer's main window: loading and merging result files, the table, matching rows with
// test files, the test-file search dialog, and what bad files do.
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/passwords.h"
#include "common/testfile.h"
#include "platform/settings/settings.h"
#include "support/english_home.h"
#include "support/files.h"
#include "support/result_xml.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"
#include "viewer/frmDialog.h"
#include "viewer/frmExportCSV.h"
#include "viewer/frmReport.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/mdlListView.h"
#include "viewer/results_model.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

// The tests drive a real frmReport: they write result and test files into a temporary folder, load
// them through the window, and read back the model, the row colours and the messages caught by the
// scripted prompter. Model rows count from 0, while the row colours in mdlListView count from 1.
class TestViewerWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mergesFilesInLoadOrder();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void addButtonIgnoresAPathListedAlready();
    void dropStopsAtAMissingFile();
    void rebuildKeepsColoursAndEmptiesTags();
    void matchesByDigests();
    void matchesTheOtherSerialisersTestDigest();
    void searchTiesRowsAndCounts();
    void searchCanBeCancelled();
    void folderChosenInTheDialogIsSearchedAndRemembered();
    void exportWithoutRowsSaysSo();
    void thousandsOfAttempts();
    void datesShowWholeAndCutCellsTellTheirText();
    void cutHeadersTellTheirText_data();
    void cutHeadersTellTheirText();
    void csvDialogTexts_data();
    void csvDialogTexts();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Returns the full path, which the matching tests later expect as a row's tag. It stops with
    // qFatal because QVERIFY returns without a value and cannot be used in a function that returns
    // one.
    QString testFile(const QString &name, const QString &xml) {
        const QString p = path(name);
        if (!fixture::writeTestFile(p, xml))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }
    // Takes the digest from the file as read back, so an attempt given this value matches what the
    // viewer computes for the same file.
    static QString digestOf(const QString &testPath) {
        return qd::testDigest(qd::readTestFile(testPath).document);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;
    // Owned through a plain pointer: cleanup deletes it, and a test that replaces the window must
    // delete the old one itself.
    viewer::frmReport *m_window = nullptr;
};

void TestViewerWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // The window is never handed the prompter, yet its messages and file requests arrive there, so
    // the prompter is set up before the window exists.
    m_prompter = std::make_unique<qd::ScriptedPrompter>();
    // The colours are static and outlive the window; left over, they would colour rows in the next
    // test.
    viewer::mdlListView::g_RowColour.clear();
    m_window = new viewer::frmReport;
    m_window->show();
}

void TestViewerWindow::cleanup() {
    // The window goes before the prompter, so the prompter is there for as long as the window is.
    delete m_window;
    m_window = nullptr;
    m_prompter.reset();
}

void TestViewerWindow::mergesFilesInLoadOrder() {
    fixture::Attempt a, b, c;
    a.user = "A";
    b.user = "B";
    c.user = "C";
    c.tipsUsed = "2";
    QVERIFY(fixture::writeResultFile(path("one.rst"), {a, b}));
    QVERIFY(fixture::writeResultFile(path("two.rst"), {c}));
    // The table stays hidden until a file has been loaded. isHidden is the widget's own state and
    // does not depend on whether its parent is on screen.
    QVERIFY(m_window->lvR->isHidden());
    m_window->LoadResultFile(path("one.rst"));
    m_window->LoadResultFile(path("two.rst"));
    QCOMPARE(m_prompter->messages.size(), 0);
    QCOMPARE(m_window->lstResult->count(), 2);
    QVERIFY(!m_window->lvR->isHidden());
    QVERIFY(!m_window->cmdExportCSV->isHidden());
    const qd::viewer::ResultsModel *m = m_window->model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->cells(0)[1], QStringLiteral("A"));
    // Numbering runs on across files: the only attempt of two.rst follows the two of one.rst, so
    // row 2 shows "3".
    QCOMPARE(m->cells(2)[0], QStringLiteral("3"));
    QCOMPARE(m->cells(2)[1], QStringLiteral("C"));
    QCOMPARE(m->cells(2)[6], QStringLiteral("12"));
    QCOMPARE(m->cells(2)[11], QStringLiteral("5"));
    // Column 13 holds the tips used. Only the third attempt sets them, so row 0 must show an empty
    // cell.
    QCOMPARE(m->cells(2)[13], QStringLiteral("2"));
    QCOMPARE(m->cells(0)[13], QString());
    for (int r = 0; r < 3; ++r)
        QVERIFY(m->isChecked(r));
    QCOMPARE(viewer::mdlCommonFunc::LoadedAttemptCount(), 3);
}

void TestViewerWindow::badFilesAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("reason"); // the id of the second line: why
    QTest::newRow("missing") << "missing" << 5202;
    QTest::newRow("empty") << "empty" << 5013;
    QTest::newRow("not enciphered XML") << "garbage" << 5005;
    QTest::newRow("a test, not results") << "test" << 5005;
    QTest::newRow("a folder") << "folder" << 5012;
}

void TestViewerWindow::badFilesAreRefused() {
    QFETCH(QString, kind);
    QFETCH(int, reason);
    // A good file is loaded first, so that the checks at the end can show that a refused file
    // leaves the list, the rows and the attempt count as they were.
    QVERIFY(fixture::writeResultFile(path("good.rst"), {fixture::Attempt()}));
    m_window->LoadResultFile(path("good.rst"));
    // For the kind "missing" nothing is created at this path.
    const QString bad = path("bad.rst");
    if (kind == "empty" || kind == "garbage") {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file object ends with this block, which flushes and closes the file before the
        // viewer reads it.
        if (kind == "garbage")
            f.write(QByteArray(5000, '\x5a'));
    } else if (kind == "test") {
        // This file is enciphered with the password of result files, so it is its content that
        // gets it refused. The reason shown is the same 5005 as for the garbage bytes.
        QVERIFY(fixture::writeEnciphered(bad, fixture::testXml("q", "g", "Q", "C"),
                                         qd::resultFilePassword()));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(bad));
    }
    m_prompter->messages.clear();
    m_window->LoadResultFile(bad);
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].textId, 194);
    // The box names the file, and why on the line after it.
    const QStringList lines = m_prompter->messages[0].text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(0), mdlLanguage::GetLangString(194));
    QCOMPARE(lines.value(1), QDir::toNativeSeparators(bad));
    QCOMPARE(lines.value(2), mdlLanguage::GetLangString(reason));
    QCOMPARE(m_window->lstResult->count(), 1);
    QCOMPARE(m_window->model()->rowCount(), 1);
    QCOMPARE(viewer::mdlCommonFunc::LoadedAttemptCount(), 1);
}

void TestViewerWindow::addButtonIgnoresAPathListedAlready() {
    QVERIFY(fixture::writeResultFile(path("r.rst"), {fixture::Attempt()}));
    int asked = 0;
    // Answers both requests with the same path, as if the user had picked the same file twice.
    m_prompter->onFile = [&](const qd::FileRequest &) {
        ++asked;
        return std::optional<qd::FileAnswer>({path("r.rst"), 0});
    };
    m_window->cmdAddFile->click();
    m_window->cmdAddFile->click();
    // The second click still asks for a file; the path is recognised only after the answer, and
    // the list stays at one entry.
    QCOMPARE(asked, 2);
    QCOMPARE(m_window->lstResult->count(), 1);
    QCOMPARE(m_window->model()->rowCount(), 1);
    QCOMPARE(qd::settings::getSetting("Report", "LastPathBrowseFileRST"), path("r.rst"));
}

void TestViewerWindow::dropStopsAtAMissingFile() {
    QVERIFY(fixture::writeResultFile(path("a.rst"), {fixture::Attempt()}));
    QVERIFY(fixture::writeResultFile(path("c.RST"), {fixture::Attempt()}));
    QVERIFY(fixture::writeResultFile(path("d.txt"), {fixture::Attempt()}));
    QMimeData data;
    // Taken in order: a.rst loads, d.txt is passed over, a.rst loads again, and gone.rst ends the
    // run before c.RST. That makes two entries.
    data.setUrls({QUrl::fromLocalFile(path("a.rst")), QUrl::fromLocalFile(path("d.txt")),
                  QUrl::fromLocalFile(path("a.rst")), QUrl::fromLocalFile(path("gone.rst")),
                  QUrl::fromLocalFile(path("c.RST"))});
    // A drop goes to the widget that took the drag's entry.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &drop);
    QVERIFY(drop.isAccepted());
    // Loading may come after the drop event has returned, so the count is polled. The events are
    // then run once more and the count repeated, to catch a third file arriving late.
    QTRY_COMPARE(m_window->lstResult->count(), 2);
    QCoreApplication::processEvents();
    // The same file dropped twice is loaded twice; what follows a missing file is not looked at.
    QCOMPARE(m_window->lstResult->count(), 2);
    QCOMPARE(m_window->model()->rowCount(), 2);
}

void TestViewerWindow::rebuildKeepsColoursAndEmptiesTags() {
    QVERIFY(fixture::writeResultFile(path("a.rst"), {fixture::Attempt(), fixture::Attempt()}));
    m_window->LoadResultFile(path("a.rst"));
    qd::viewer::ResultsModel *m = m_window->model();
    // Row 1 gets a tag and, as row 2 in the colour list, a colour; row 0 loses its tick. After the
    // rebuild the tag is gone and the tick is back, but the colour has stayed.
    m->setTag(1, "x.tst");
    m->setChecked(0, false);
    viewer::mdlListView::SetRowColour(2, 0x123456);
    m_window->LoadResultFile(path("a.rst")); // a copy: the Add button would refuse it
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->tag(1), QString());
    QVERIFY(m->isChecked(0));
    QCOMPARE(viewer::mdlListView::RowColour(2), 0x123456);
    // Four rows numbered from 1 need indexes up to 4, hence at least five entries.
    QVERIFY(viewer::mdlListView::g_RowColour.size() >= 5);
}

void TestViewerWindow::matchesByDigests() {
    // Against the attempt below, the four tests differ by degrees: exact has its digest, settings
    // shares QQ and CC but has another author, grading shares only QQ, and changed shares only CC.
    const QString exact = testFile("exact.tst", fixture::testXml("q1", "g", "QQ", "CC"));
    const QString settings =
        testFile("settings.tst", fixture::testXml("q1", "g", "QQ", "CC", "other author"));
    const QString grading = testFile("grading.tst", fixture::testXml("q1", "g2", "QQ", "C2"));
    const QString changed = testFile("changed.tst", fixture::testXml("q2", "g", "Q2", "CC"));
    QFile damaged(path("damaged.tst"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a test at all");
    // The object lives to the end of the test, so without this call the text could still sit in
    // its buffer when the viewer reads the file.
    damaged.close();

    fixture::Attempt taken, noSoft, emptyEverything;
    taken.testHash = digestOf(exact);
    taken.softQ = "QQ";
    taken.softC = "CC";
    noSoft.testHash = "0123456789ABCDEF0123456789ABCDEF";
    // With empty digests this attempt would tie to the damaged test, whose digest is empty too, if
    // two empty strings counted as a match.
    emptyEverything.testHash = "";
    emptyEverything.softQ = "";
    emptyEverything.softC = "";
    // An empty digest here would make the exact match below meaningless.
    QVERIFY(!taken.testHash.isEmpty());
    QVERIFY(fixture::writeResultFile(path("r.rst"), {taken, noSoft, emptyEverything}));
    m_window->LoadResultFile(path("r.rst"));
    qd::viewer::ResultsModel *m = m_window->model();

    struct Step {
        QString file;
        int tied;
        int colour;
    };
    // Red is in the lowest byte, then green, then blue. The first colour is 218 + 255 * 256 + 204
    // * 65536 = 13434842, or 0xCCFFDA, which the model must turn into QColor(218, 255, 204).
    const int green = 218 | 255 << 8 | 204 << 16, yellow = 245 | 255 << 8 | 174 << 16,
              orange = 255 | 194 << 8 | 174 << 16;
    // The steps go from no match to the very test, and the row keeps its ties between steps. So
    // the orange tie must give way to yellow and yellow to green, with the tag changing to the
    // newer file each time.
    for (const Step &s :
         {Step{changed, 0, 0}, Step{path("damaged.tst"), 0, 0}, Step{grading, 1, orange},
          Step{settings, 1, yellow}, Step{exact, 1, green}}) {
        const viewer::TestHashes h = viewer::mdlCommonFunc::GetTestHashes(s.file);
        QCOMPARE(viewer::mdlCommonFunc::MatchTestWithResults(s.file, h), s.tied);
        if (s.tied) {
            QCOMPARE(m->tag(0), s.file);
            QCOMPARE(viewer::mdlListView::RowColour(1), s.colour);
        }
    }
    // The undecipherable test and the attempt with empty digests tie nothing.
    QCOMPARE(viewer::mdlCommonFunc::GetTestHashes(path("damaged.tst")).TestHash, QString());
    QCOMPARE(m->tag(1), QString());
    QCOMPARE(m->tag(2), QString());
    QCOMPARE(viewer::mdlListView::RowColour(3), 0);
    QCOMPARE(m->data(m->index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(218, 255, 204));
}

// An attempt stored by the other serialiser carries the digest of the test written without the
// line break that ends each RTF text: it is the very test.
void TestViewerWindow::matchesTheOtherSerialisersTestDigest() {
    const QString test = testFile("rtf.tst", fixture::testXml("{\\rtf1 q}\r\n", "g", "QQ", "CC"));
    const qd::TestFileRead read = qd::readTestFile(test);
    QVERIFY(read.status.ok());
    const mdlHashMD5::DocumentDigest digest(read.document);
    // If the two digests were equal, the row would tie through the ordinary one and the test would
    // prove nothing.
    QVERIFY(digest.withoutTextLineEnds() != digest.ours());
    fixture::Attempt theirs, unrelated;
    theirs.testHash = digest.withoutTextLineEnds();
    theirs.softQ = "other"; // so that only the test digest can tie it
    unrelated.testHash = "0123456789ABCDEF0123456789ABCDEF";
    // The unrelated attempt goes first, so the tie must land on row 1 and not simply on the first
    // row.
    QVERIFY(fixture::writeResultFile(path("r.rst"), {unrelated, theirs}));
    m_window->LoadResultFile(path("r.rst"));
    QCOMPARE(viewer::mdlCommonFunc::MatchTestWithResults(
                 test, viewer::mdlCommonFunc::GetTestHashes(test)),
             1);
    QCOMPARE(m_window->model()->tag(1), test);
    QCOMPARE(m_window->model()->tag(0), QString());
    // Row 1 of the model is row 2 here. The colour is the one given to an exact match, not one of
    // the weaker ones.
    QCOMPARE(viewer::mdlListView::RowColour(2), 218 | 255 << 8 | 204 << 16);
}

void TestViewerWindow::searchTiesRowsAndCounts() {
    const QString exact = testFile("tests/a/exact.tst", fixture::testXml("q1", "g", "QQ", "CC"));
    testFile("tests/other.tst", fixture::testXml("q3", "g", "Q3", "C3"));
    // Holds the same content as exact.tst, but its folder is not entered. Of the four files three
    // are counted, more.TST among them since letter case in the pattern is ignored.
    testFile("tests/b/Processed/hidden.tst", fixture::testXml("q1", "g", "QQ", "CC"));
    testFile("tests/b/more.TST", fixture::testXml("q4", "g", "Q4", "C4"));
    fixture::Attempt a;
    a.testHash = digestOf(exact);
    // Two attempts share the digest, so one test file ties two rows; the third attempt stays
    // untied.
    QVERIFY(fixture::writeResultFile(path("r.rst"), {a, a, fixture::Attempt()}));
    m_window->LoadResultFile(path("r.rst"));

    viewer::frmDialog dialog(m_window);
    dialog.show();
    QSignalSpy finished(&dialog, &viewer::frmDialog::searchFinished);
    dialog.SearchFiles(path("tests"));
    // wait() sees only signals sent after it is called, so the search has to finish from the event
    // loop and not inside SearchFiles.
    QVERIFY(finished.wait(20000));
    QCOMPARE(dialog.lblCountSearched->text(), QStringLiteral("3"));
    QCOMPARE(dialog.lblCountAnaly->text(), QStringLiteral("3"));
    QVERIFY(dialog.lblStatus->text().contains(QStringLiteral("2")));
    QVERIFY(dialog.lblSearchPath->text().contains(mdlLanguage::GetLangString(1464)));
    QVERIFY(!dialog.Frame1->isHidden());
    QCOMPARE(m_window->model()->taggedCount(), 2);
    QCOMPARE(m_window->model()->tag(0), exact);
}

void TestViewerWindow::searchCanBeCancelled() {
    // Enough folders that the search is still going when the button is pressed.
    for (int i = 0; i < 300; ++i)
        QVERIFY(QDir().mkpath(path(QStringLiteral("deep/%1/x/y").arg(i))));
    viewer::frmDialog dialog(m_window);
    dialog.show();
    dialog.SearchFiles(path("deep"));
    QVERIFY(dialog.isSearching());
    // The same button starts and stops: during a search a click cancels it, and the caption then
    // goes back to text 1454.
    dialog.cmdBrowse->click(); // "Прервать..."
    QVERIFY(!dialog.isSearching());
    QVERIFY(dialog.lblSearchPath->text().contains(mdlLanguage::GetLangString(1458)));
    QCOMPARE(dialog.cmdBrowse->text(), mdlLanguage::GetLangString(1454));
    // Gives anything still queued from the cancelled search time to arrive; it must not write over
    // the "cancelled" text in the label.
    QTest::qWait(50);
    QVERIFY(dialog.lblSearchPath->text().contains(mdlLanguage::GetLangString(1458)));
}

// The browse button asks for the folder through the prompter: a cancel changes nothing, a chosen
// folder is searched and offered first the next time.
void TestViewerWindow::folderChosenInTheDialogIsSearchedAndRemembered() {
    const QString exact = testFile("picked/exact.tst", fixture::testXml("q1", "g", "QQ", "CC"));
    fixture::Attempt a;
    a.testHash = digestOf(exact);
    QVERIFY(fixture::writeResultFile(path("r.rst"), {a}));
    m_window->LoadResultFile(path("r.rst"));
    // Without a remembered folder the first request has to start at AppPath. A value left by an
    // earlier run would break that check.
    qd::settings::deleteSetting(QStringLiteral("Report"), QStringLiteral("LastPathBrowseFolder"));

    viewer::frmDialog dialog(m_window);
    dialog.show();
    QSignalSpy finished(&dialog, &viewer::frmDialog::searchFinished);
    dialog.cmdBrowse->click(); // no callback: Cancel
    QCOMPARE(m_prompter->folderRequests.size(), 1);
    QCOMPARE(m_prompter->folderRequests[0].title, mdlLanguage::GetLangString(1459));
    QCOMPARE(m_prompter->folderRequests[0].initDir, mdlCommonFunction::AppPath());
    QVERIFY(!dialog.isSearching());
    // A cancelled request must not start a search, not even one that ends at once.
    QCOMPARE(finished.count(), 0);

    m_prompter->onFolder = [&](const qd::FolderRequest &) { return path("picked"); };
    dialog.cmdBrowse->click();
    QVERIFY(finished.wait(20000));
    QCOMPARE(dialog.lblPath->toolTip(), path("picked"));
    QCOMPARE(m_window->model()->tag(0), exact);
    QCOMPARE(qd::settings::getSetting("Report", "LastPathBrowseFolder"), path("picked"));

    dialog.cmdBrowse->click();
    // The cancelled request, the first chosen folder and this one make three; the last is at index
    // 2 and starts at the remembered folder.
    QCOMPARE(m_prompter->folderRequests.size(), 3);
    QCOMPARE(m_prompter->folderRequests[2].initDir, path("picked"));
    // Lets the second search end before the dialog is destroyed on leaving the test.
    QVERIFY(finished.wait(20000));
}

void TestViewerWindow::exportWithoutRowsSaysSo() {
    // No file has been loaded, so the click handler must answer with a message instead of going on
    // to the export.
    m_window->cmdExportCSV_Click();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].textId, 1264);
    QCOMPARE(m_prompter->messages[0].titleId, 1265);
}

void TestViewerWindow::thousandsOfAttempts() {
    QList<fixture::Attempt> many;
    for (int i = 0; i < 3000; ++i) {
        fixture::Attempt a;
        a.user = QStringLiteral("U%1").arg(i);
        // Every seventh attempt, from the first on, has no point, and every fifth has a start time
        // in month-first form; the others keep the fixture's start. Such values must not cost a
        // row.
        a.point = i % 7 ? QStringLiteral("x%1").arg(i) : QString(); // odd points and gaps
        a.start = i % 5 ? a.start : QStringLiteral("12/26/2026 10:00:00 AM");
        many << a;
    }
    QVERIFY(fixture::writeResultFile(path("many.rst"), many));
    m_window->LoadResultFile(path("many.rst"));
    QCOMPARE(m_window->model()->rowCount(), 3000);
    // The last row is numbered 3000 but holds user U2999, as the users count from 0.
    QCOMPARE(m_window->model()->cells(2999)[0], QStringLiteral("3000"));
    QCOMPARE(m_window->model()->cells(2999)[1], QStringLiteral("U2999"));
}

// A date and time shows whole in its column, the last header sits on its line like the others,
// and a cell that is cut still tells its text in a tool tip.
void TestViewerWindow::datesShowWholeAndCutCellsTellTheirText() {
    fixture::Attempt a;
    a.start = QStringLiteral("28.12.2026 22:58:58");
    a.user = QStringLiteral("Константинопольский-Задунайский Александр Вячеславович");
    QVERIFY(fixture::writeResultFile(path("r.rst"), {a}));
    m_window->LoadResultFile(path("r.rst"));
    m_window->resize(900, 500);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTableView *table = m_window->lvR;
    const QFontMetrics fm(table->font());
    // Columns 4 and 5 must have room for their text and 8 pixels more at this window width.
    for (int c : {4, 5}) {
        const QString text = m_window->model()->cells(0)[c];
        QVERIFY2(fm.horizontalAdvance(text) + 8 <= table->columnWidth(c), qPrintable(text));
    }
    for (int c = 0; c < qd::viewer::kColumnCount; ++c) {
        const QString header =
            m_window->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A line break would make one header two lines high and put its text out of line with the
        // others.
        QVERIFY2(!header.contains(u'\n') && !header.contains(u'\r'), qPrintable(header));
    }
    // The name is longer than its column: its tool tip is the whole name.
    const QModelIndex name = m_window->model()->index(0, 1);
    const QRect cell = table->visualRect(name);
    // Makes sure the name really is cut here; otherwise the tool tip check below would not test
    // that case.
    QVERIFY(fm.horizontalAdvance(a.user) > cell.width());
    // A table takes its tool tip events through its viewport, so the event is sent there, with the
    // position in viewport coordinates.
    QHelpEvent help(QEvent::ToolTip, cell.center(), table->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(table->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    // Only the first line is compared, so the tool tip may carry more lines below the name.
    QCOMPARE(QToolTip::text().section(u'\n', 0, 0), a.user);
    QToolTip::hideText();
    const QString folder = qEnvironmentVariable("QD_SCREENSHOTS");
    // Saves a picture only when the variable names a folder; an ordinary run writes nothing.
    if (!folder.isEmpty())
        m_window->grab().save(QDir(folder).filePath("viewer-Russian.png"));
}

// At the window's first size several headers are longer than their columns: each of them tells
// its whole text in a tool tip, in both languages, and one that fits shows none.
void TestViewerWindow::cutHeadersTellTheirText_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Russian") << "Russian";
    QTest::newRow("English") << "English";
}
void TestViewerWindow::cutHeadersTellTheirText() {
    QFETCH(QString, language);
    qdtest::EnglishHome home;
    QVERIFY(home.ready());
    QVERIFY(mdlLanguage::SwitchLanguage(language));
    // A window made after the switch has its headers in that language.
    delete m_window;
    // Put back into m_window so that cleanup deletes this window like the first one.
    m_window = new viewer::frmReport;
    m_window->show();
    QVERIFY(fixture::writeResultFile(path("r.rst"), {fixture::Attempt{}}));
    m_window->LoadResultFile(path("r.rst"));
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTableView *table = m_window->lvR;
    QHeaderView *header = table->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true); // the header of the selected row's cells is drawn bold
    int cut = 0;
    for (int c = 0; c < qd::viewer::kColumnCount; ++c) {
        const QString text =
            m_window->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // Some columns lie outside the visible part. Scrolling comes before the position is taken,
        // since sectionViewportPosition changes with it.
        table->scrollTo(m_window->model()->index(0, c));
        const QPoint centre(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                            header->height() / 2);
        QHelpEvent help(QEvent::ToolTip, centre, header->viewport()->mapToGlobal(centre));
        QApplication::sendEvent(header->viewport(), &help);
        // The room needed is the bold text plus a margin on both sides: a text 100 pixels wide
        // with a margin of 4 needs 108, so a section of 105 counts as cut.
        const int needed =
            QFontMetrics(bold).horizontalAdvance(text) +
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        if (needed > header->sectionSize(c)) {
            ++cut;
            QTRY_VERIFY2(QToolTip::isVisible(), qPrintable(text));
            QCOMPARE(QToolTip::text(), text);
        } else if (QToolTip::isVisible()) {
            // A header that fits may still show some other tool tip, but not its own text.
            QVERIFY2(QToolTip::text() != text, qPrintable(text));
        }
        // Waits until the tip is gone; one left from this column would pass for the next column's.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
    // With no header cut, the loop would have checked no full text at all.
    QVERIFY(cut > 0);
    // The language belongs to the whole program, so it is set back for the tests that follow.
    QVERIFY(mdlLanguage::SwitchLanguage(QStringLiteral("Russian")));
}

// The CSV dialog names the qualifier box for what it is, and its title is never cut.
void TestViewerWindow::csvDialogTexts_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Russian") << "Russian";
    QTest::newRow("English") << "English";
}
void TestViewerWindow::csvDialogTexts() {
    QFETCH(QString, language);
    qdtest::EnglishHome home;
    QVERIFY(home.ready());
    QVERIFY(mdlLanguage::SwitchLanguage(language));
    {
        // The dialog lives in its own block and is gone before the language is switched back.
        viewer::frmExportCSV dialog(m_window->model());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.Label1->text(), mdlLanguage::GetLangString(1232));
        // The check above only compares with the language table; this one fixes the English
        // wording itself.
        if (language == u"English")
            QCOMPARE(dialog.Label1->text(), QStringLiteral("Text delimiter"));
        QFont bold = dialog.font();
        bold.setBold(true);
        // The window manager draws the title, so its width is estimated in bold, with 100 pixels
        // added for the rest of the title bar.
        QVERIFY(dialog.width() >= QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 100);
        const QString folder = qEnvironmentVariable("QD_SCREENSHOTS");
        if (!folder.isEmpty())
            dialog.grab().save(QDir(folder).filePath("csv-dialog-" + language + ".png"));
    }
    QVERIFY(mdlLanguage::SwitchLanguage(QStringLiteral("Russian")));
}

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestViewerWindow)
#include "tst_viewer_window.moc"
