// The exports read back by readers that are not ours: the CSV by Python's strict CSV reader and
// by LibreOffice, the .xlsx by openpyxl, the OpenDocument file by LibreOffice.
#include "common/mdlLanguage.h"
#include "common/passwords.h"
#include "support/files.h"
#include "support/result_xml.h"
#include "support/scripted_prompter.h"
#include "viewer/frmExportCSV.h"
#include "viewer/frmReport.h"
#include "viewer/results_model.h"
#include "viewer/sheet_export.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <unistd.h>

namespace {

// Debian's Python, which has the packages scripts/install-deps installs (a python3 earlier on the
// PATH may be another one).
QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                             : QStringLiteral("python3");
}

// Runs read_back.py with a mode ("csv", "xlsx" or "convert") and that mode's arguments, and parses
// the JSON object it prints. A failure gives an empty object after a warning with the script's
// error output, so callers compare the number of rows or cells before they index into them.
QJsonObject readBack(const QStringList &args) {
    QProcess p;
    p.start(python(),
            QStringList{QStringLiteral(QD_SOURCE_DIR "/tests/viewer/read_back.py")} + args);
    // waitForFinished is also false when the process could not start, so a missing interpreter
    // takes the same way out as a timeout.
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        qWarning() << "read_back failed:" << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Asks the same interpreter that readBack starts, so a yes here holds for the script too. An
// interpreter that cannot be started counts as no.
bool haveOpenpyxl() {
    QProcess p;
    p.start(python(), {"-c", "import openpyxl"});
    return p.waitForFinished() && p.exitCode() == 0;
}

// The tick box of a cell, where the style draws it.
QRect tickBox(QTableView *table, const QModelIndex &index) {
    // Asks the style for the box instead of assuming a place, so the clicks hit it under whatever
    // style runs the tests. HasCheckIndicator is needed: without it the style lays out no box.
    // visualRect is in viewport coordinates, and so is the result, which is why the clicks go to
    // the viewport.
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.widget = table;
    option.rect = table->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    return table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
}

} // namespace

// Drives the exports through the real window and dialog, then judges the written file with outside
// readers. Each test starts with a fresh folder, prompter and window, and with the three attempts
// of initTestCase loaded as rows 0 to 2. The prompter answers the file and message prompts, and
// setSheetOpener stands in for the spreadsheet program and catches the path of the file. In what
// is read back, row 0 is the header, so attempt n is found at row n + 1 while all rows are
// exported.
class TestViewerExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void csvReadsBackWhole_data();
    void csvReadsBackWhole();
    void rowsTickedInTheTableGoOut();
    void csvThroughLibreOffice();
    void csvOutsideTheCodePageIsUtf8();
    void exportsStayInAPrivateFolder();
    void csvWriteFailureIsReported();
    void csvShortNameAndExtension();
    void xlsxValuesFormatsWidths_data();
    void xlsxValuesFormatsWidths();
    void odsThroughLibreOffice();
    void noSpreadsheetProgram();
    void cancelKeepsRowsSoFar();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString exportCsv(int separatorIndex, int qualifierIndex, const QString &savePath);
    QString exportSheet(bool excel);

    // Not reset in cleanup: the folder of one run lives until the next init replaces it or the
    // test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;
    // Owned by hand: init creates it and cleanup deletes it, so no test may delete it.
    viewer::frmReport *m_window = nullptr;
    // Filled once in initTestCase and only read after that; init writes it to a new file for each
    // test.
    QList<fixture::Attempt> m_attempts;
};

void TestViewerExport::initTestCase() {
    // Makes the comma the decimal sign, so that "2,5" and "0,5" below are numbers.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The plain attempt keeps the fixture's defaults. The tricky one brings what can break a file:
    // a separator, quotes, a line break and a formula. The odd one has a leading minus in a text
    // field, a start that is no date, and no points.
    fixture::Attempt plain, tricky, odd;
    tricky.user = QStringLiteral("Смит; \"Джон\"\r\nмл.");
    tricky.group = QStringLiteral("=HYPERLINK(\"http://x\";\"y\")");
    tricky.point = QStringLiteral("2,5");
    tricky.tipsUsed = QStringLiteral("1");
    tricky.tipsPoint = QStringLiteral("0,5");
    odd.user = QStringLiteral("-Петров");
    odd.start = QStringLiteral("когда-то");
    odd.point = QStringLiteral("");
    m_attempts = {plain, tricky, odd};
}

void TestViewerExport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // The prompter has to stand before the window is made and the file is loaded, so that anything
    // they ask is answered by it.
    m_prompter = std::make_unique<qd::ScriptedPrompter>();
    m_window = new viewer::frmReport;
    m_window->show();
    QVERIFY(fixture::writeResultFile(path("r.rst"), m_attempts));
    m_window->LoadResultFile(path("r.rst"));
    // The tests address the attempts by row number, so a file that loads only in part must stop
    // them here.
    QCOMPARE(m_window->model()->rowCount(), 3);
}

void TestViewerExport::cleanup() {
    // The window goes while the prompter is still there to answer it.
    delete m_window;
    // An opener set by a test writes to that test's local variables, which are gone by now, so it
    // must not stay for the next test.
    qd::viewer::setSheetOpener({});
    m_prompter.reset();
}

// Exports through the dialog and returns the path that was asked for if the dialog was accepted,
// else an empty string. It is not always the name on disk: for "table.txt" it returns "table.txt"
// although the file is "table.txt.csv".
QString TestViewerExport::exportCsv(int separatorIndex, int qualifierIndex,
                                    const QString &savePath) {
    // The path is captured by value because the handler stays in the prompter after this function
    // returns. A request other than Save gets no answer, as if the user had cancelled.
    m_prompter->onFile = [savePath](const qd::FileRequest &r) {
        return r.kind == qd::FileKind::Save ? std::optional<qd::FileAnswer>({savePath, 0})
                                            : std::nullopt;
    };
    viewer::frmExportCSV dialog(m_window->model());
    // The indexes are those of the dialog's controls: 0 semicolon, 1 comma, 2 tab, 3 blank for the
    // separator; 0 double quote, 1 apostrophe, 2 none for the qualifier.
    dialog.Option1[separatorIndex]->setChecked(true);
    dialog.Combo1->setCurrentIndex(qualifierIndex);
    dialog.cmdExport_Click();
    return dialog.result() == QDialog::Accepted ? savePath : QString();
}

// The first two columns pick the dialog's controls; the last two tell the reader which characters
// that choice stands for. The two must agree, or the reader splits the fields wrongly.
void TestViewerExport::csvReadsBackWhole_data() {
    QTest::addColumn<int>("separator");
    QTest::addColumn<int>("qualifier");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("quote");
    QTest::newRow("semicolon, double quote") << 0 << 0 << ";"
                                             << "\"";
    QTest::newRow("comma, apostrophe") << 1 << 1 << ","
                                       << "'";
    QTest::newRow("tab, none") << 2 << 2 << "\t"
                               << "";
    QTest::newRow("blank, none") << 3 << 2 << " "
                                 << "";
}

void TestViewerExport::csvReadsBackWhole() {
    QFETCH(int, separator);
    QFETCH(int, qualifier);
    QFETCH(QString, sep);
    QFETCH(QString, quote);
    // Leaves the tricky and the odd attempt, which must come out as numbers 1 and 2 and not as 2
    // and 3.
    m_window->model()->setChecked(0, false); // only ticked rows go out, renumbered
    const QString file = exportCsv(separator, qualifier, path("out.csv"));
    QCOMPARE(file, path("out.csv"));
    QCOMPARE(m_prompter->messages.last().text,
             QStringLiteral("Файл сохранен\r\n") + path("out.csv"));
    QCOMPARE(m_prompter->messages.size(), 1); // every text fits the code page: no word of it
    const QJsonObject back = readBack({"csv", file, sep, quote});
    QVERIFY(!back["bom"].toBool());
    const QJsonArray rows = back["rows"].toArray();
    QCOMPARE(rows.size(), 3);          // header and two rows
    QCOMPARE(back["crlf"].toInt(), 3); // the name's line break is a bare LF, as files hold it
    const QJsonArray header = rows[0].toArray();
    QCOMPARE(header.size(), 15);
    // The language text ends in a line break, which the export has to drop; a break kept in the
    // header would also raise the CR LF count above 3.
    QCOMPARE(header[14].toString(), mdlLanguage::GetLangString(1269).trimmed());
    const QJsonArray tricky = rows[1].toArray();
    QCOMPARE(tricky.size(), 15);
    QCOMPARE(tricky[0].toString(), QStringLiteral("1"));
    // initTestCase gave the name a CR LF; the CR is gone after the way through the result file,
    // and the separator and quotes inside the name survive.
    QCOMPARE(tricky[1].toString(), QStringLiteral("Смит; \"Джон\"\nмл."));
    // The apostrophe in front keeps a spreadsheet program from running the text as a formula. The
    // .xlsx export needs none, since there the cell itself says it is text.
    QCOMPARE(tricky[2].toString(), QStringLiteral("'=HYPERLINK(\"http://x\";\"y\")"));
    // In the row with the comma as separator this stays one field only because it is qualified.
    QCOMPARE(tricky[7].toString(), QStringLiteral("2,5"));
    QCOMPARE(tricky[14].toString(), QStringLiteral("0,5"));
    const QJsonArray odd = rows[2].toArray();
    QCOMPARE(odd[0].toString(), QStringLiteral("2"));
    QCOMPARE(odd[1].toString(), QStringLiteral("'-Петров"));
    QCOMPARE(odd[6].toString(), QString()); // minutes of a start that is no date
}

// The ticks are set in the table: a click on a row's box, the space bar on the current row.
// Only the ticked rows are exported.
void TestViewerExport::rowsTickedInTheTableGoOut() {
    // The click points are worked out from the laid-out table, so the window has to be on the
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTableView *table = m_window->lvR;
    qd::viewer::ResultsModel *model = m_window->model();
    // Rows start ticked, so the first click on a box clears it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      tickBox(table, model->index(0, 0)).center());
    QVERIFY(!model->isChecked(0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      tickBox(table, model->index(2, 0)).center());
    QVERIFY(!model->isChecked(2));
    // A click beside the box makes the row the current one; the space bar ticks it.
    const QRect cell = table->visualRect(model->index(2, 0));
    // Two pixels inside the right edge of the first column's cell, at half its height.
    const QPoint beside(cell.right() - 2, cell.center().y());
    // Guards the test itself: if the style put the box under this point, the next click would tick
    // the row and prove nothing about clicks beside it.
    QVERIFY(!tickBox(table, model->index(2, 0)).contains(beside));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, beside);
    QVERIFY(!model->isChecked(2));
    // The click above made row 2 current without ticking it, so the space bar turns its cleared
    // box on again.
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(model->isChecked(2));
    // Moves the current row from 2 to 1; the two space strokes after it clear the box and set it
    // again.
    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(!model->isChecked(1));
    QTest::keyClick(table, Qt::Key_Space);
    QVERIFY(model->isChecked(1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      tickBox(table, model->index(2, 0)).center());
    // Row 0 was cleared once, row 1 cleared and set again, and row 2 cleared, set and cleared,
    // which leaves row 1 alone.
    QCOMPARE((QList<bool>{model->isChecked(0), model->isChecked(1), model->isChecked(2)}),
             (QList<bool>{false, true, false}));

    const QString file = exportCsv(0, 0, path("ticked.csv"));
    QCOMPARE(file, path("ticked.csv"));
    const QJsonArray rows = readBack({"csv", file, ";", "\""})["rows"].toArray();
    QCOMPARE(rows.size(), 2); // header and the one ticked row
    // The second row of the table is the first one exported, so its number is 1.
    QCOMPARE(rows[1].toArray()[0].toString(), QStringLiteral("1"));
    QCOMPARE(rows[1].toArray()[1].toString(), QStringLiteral("Смит; \"Джон\"\nмл."));
}

// Letters the code page lacks are never question marks: the teacher is told, and the file is
// UTF-8 with a byte-order mark, read back whole.
void TestViewerExport::csvOutsideTheCodePageIsUtf8() {
    fixture::Attempt foreign;
    // A marker for the replace below to find. The references put there are ë (235), Ω (937) and ☺
    // (9786), so the name must come back as "Zoë Ωmega ☺".
    foreign.user = QStringLiteral("USER");
    // As the client writes them: characters outside the code page as references.
    const QString xml = fixture::resultsXml({foreign}).replace(
        QStringLiteral("<username>USER<"),
        QStringLiteral("<username>Zo&#235; &#937;mega &#9786;<"));
    // The changed XML is enciphered here with the result file password, as LoadResultFile expects
    // an enciphered file.
    QVERIFY(fixture::writeEnciphered(path("foreign.rst"), xml, qd::resultFilePassword()));
    m_window->LoadResultFile(path("foreign.rst"));
    // Loading a second file adds to the table: three attempts from init and this one, which is row
    // 4 of the export after the header.
    QCOMPARE(m_window->model()->rowCount(), 4);
    const QString file = exportCsv(0, 0, path("foreign.csv"));
    QCOMPARE(file, path("foreign.csv"));
    QCOMPARE(m_prompter->messages.size(), 2);
    QCOMPARE(m_prompter->messages[0].textId, 5203); // said before the file is written
    QCOMPARE(m_prompter->messages[1].textId, 5204);
    const QJsonObject back = readBack({"csv", file, ";", "\""});
    QVERIFY(back["bom"].toBool());
    const QJsonArray rows = back["rows"].toArray();
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[4].toArray()[1].toString(), QStringLiteral("Zoë Ωmega ☺"));
    // The encoding changes for the whole file, so a name that the code page does hold must read
    // back correctly too.
    QCOMPARE(rows[1].toArray()[1].toString(), QStringLiteral("Иванов"));
}

// Spreadsheet exports go to the user's own closed folder, and those of earlier days go.
void TestViewerExport::exportsStayInAPrivateFolder() {
    const QString folder = qd::viewer::sheetExportFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(!folder.startsWith(QDir::tempPath() + QStringLiteral("/quadrell-report")));
    const QFileInfo info(folder);
    QCOMPARE(info.ownerId(), ::getuid());
    // The mask leaves only the rights of the group and of others; 0 means that none of the six is
    // granted. The owner's rights are not looked at.
    QCOMPARE(int(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)),
             0);
    // An export of two days ago goes, one of this morning stays, other files stay.
    const auto make = [&](const QString &name, int hoursAgo) {
        // The file is written and closed first, and its time is set on a second opening, so that
        // no late write of the data can move the time back to now. setFileTime needs an open file.
        QFile f(QDir(folder).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600 * hoursAgo),
                              QFileDevice::FileModificationTime));
    };
    // Two days old under an export's name, so it must go. The next file is two hours old, and
    // notes.txt is as old as this one but is no export.
    make("results-old.xlsx", 48);
    make("results-recent.ods", 2);
    make("notes.txt", 48);
    // Asking for a new path is what clears the folder, so the three files must exist before this
    // call and are checked after it.
    const QString path = qd::viewer::temporarySheetPath(qd::viewer::SheetKind::Excel);
    QVERIFY(path.startsWith(folder + u'/'));
    QVERIFY(path.endsWith(".xlsx"));
    QVERIFY(!QFile::exists(QDir(folder).filePath("results-old.xlsx")));
    QVERIFY(QFile::exists(QDir(folder).filePath("results-recent.ods")));
    QVERIFY(QFile::exists(QDir(folder).filePath("notes.txt")));
    // The folder is the user's real one and not m_dir, so what the clearing leaves has to be
    // removed by hand.
    QFile::remove(QDir(folder).filePath("results-recent.ods"));
    QFile::remove(QDir(folder).filePath("notes.txt"));
}

void TestViewerExport::csvThroughLibreOffice() {
    if (QStandardPaths::findExecutable("soffice").isEmpty() || !haveOpenpyxl())
        QSKIP("LibreOffice or openpyxl is not installed (scripts/install-deps installs them)");
    // Semicolon and double quote, the pair that the import filter below names by their character
    // codes 59 and 34.
    const QString file = exportCsv(0, 0, path("lo.csv"));
    QVERIFY(!file.isEmpty());
    // Semicolon, double quote, Windows-1251, from line 1.
    QProcess lo;
    // With a profile of its own LibreOffice does not hand the work to an instance the user has
    // open, and the user's settings do not change the result.
    lo.start("soffice", {"-env:UserInstallation=file://" + m_dir->path() + "/lo-profile",
                         "--headless", "--infilter=CSV:59,34,34,1", "--convert-to", "xlsx",
                         "--outdir", m_dir->path() + "/lo2", file});
    QVERIFY(lo.waitForFinished(240000));
    const QJsonObject back = readBack({"xlsx", m_dir->path() + "/lo2/lo.xlsx"});
    const QJsonArray cells = back["cells"].toArray();
    // The header and all three attempts, since nothing was unticked here.
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells[2].toArray()[1].toObject()["v"].toString(),
             QStringLiteral("Смит; \"Джон\"\nмл."));
    // The apostrophe comes in as a plain character of the text, which shows that the cell was not
    // taken for a formula.
    QCOMPARE(cells[2].toArray()[2].toObject()["v"].toString(),
             QStringLiteral("'=HYPERLINK(\"http://x\";\"y\")"));
    QCOMPARE(cells[3].toArray()[1].toObject()["v"].toString(), QStringLiteral("'-Петров"));
}

void TestViewerExport::csvWriteFailureIsReported() {
    QFile blocker(path("plain-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A parent that is a regular file fails for root too; so does a folder that the appended
    // ".csv" names.
    QVERIFY(QDir().mkpath(path("data.txt.csv")));
    // For the second target the dialog appends ".csv" and meets the folder made above; the first
    // one fails because its parent is no folder.
    for (const QString &target : {path("plain-file/out.csv"), path("data.txt")}) {
        // Each target has to give exactly one message, so those of the one before are dropped.
        m_prompter->messages.clear();
        QCOMPARE(exportCsv(0, 0, target), QString());
        QCOMPARE(m_prompter->messages.size(), 1);
        QVERIFY(m_prompter->messages[0].text.startsWith(QStringLiteral("Файл не сохранен")));
        QCOMPARE(m_prompter->messages[0].icon, qd::MsgIcon::Critical);
    }
}

void TestViewerExport::csvShortNameAndExtension() {
    // The name is refused with message 1218 and not completed to "a.c.csv".
    QCOMPARE(exportCsv(0, 0, QStringLiteral("a.c")), QString());
    QCOMPARE(m_prompter->messages.last().textId, 1218);
    // Any other ending gets ".csv" after it; ".CsV" is kept.
    QCOMPARE(exportCsv(0, 0, path("table.txt")), path("table.txt"));
    QVERIFY(QFile::exists(path("table.txt.csv")));
    QCOMPARE(exportCsv(0, 0, path("table.CsV")), path("table.CsV"));
    QVERIFY(QFile::exists(path("table.CsV")));
}

QString TestViewerExport::exportSheet(bool excel) {
    QString opened;
    // The opener must be called while the menu handler runs, since it fills a local variable; if
    // it is never called, an empty path is returned. Returning true tells the export that a
    // program took the file, so no message follows.
    qd::viewer::setSheetOpener([&](const QString &p) {
        opened = p;
        return true;
    });
    // A flag left set would end the export after the first row, as cancelKeepsRowsSoFar shows.
    m_window->bAbort = false;
    if (excel)
        m_window->mnuMS_Click();
    else
        m_window->mnuOO_Click();
    return opened;
}

// Under every locale of the user the file holds numbers with a point (the C library formats
// after LC_NUMERIC, which the toolkit takes from the user's locale); the dates follow the user's
// short date. The locales are made by scripts/install-deps: a missing one is a failure, not a
// reason to skip.
void TestViewerExport::xlsxValuesFormatsWidths_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dateFormat");
    QTest::newRow("ru_RU") << "ru_RU"
                           << "dd.mm.yyyy hh:mm:ss";
    QTest::newRow("en_US") << "en_US"
                           << "m/d/yyyy hh:mm:ss";
}

void TestViewerExport::xlsxValuesFormatsWidths() {
    QFETCH(QString, locale);
    QFETCH(QString, dateFormat);
    QVERIFY2(haveOpenpyxl(), "openpyxl is missing (scripts/install-deps installs it)");
    const QByteArray name = locale.toLatin1() + ".UTF-8";
    // Copied into a QByteArray because the text setlocale returns may be overwritten by the next
    // call.
    QByteArray before = std::setlocale(LC_ALL, nullptr);
    QVERIFY2(std::setlocale(LC_ALL, name.constData()),
             "the locale is missing (scripts/install-deps makes it)");
    // A default-built QLocale is the current default, here the Russian one of initTestCase, which
    // the later tests need back.
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(locale));
    // QCOMPARE and QVERIFY leave the function on failure, so the locales are put back by a guard
    // and not by lines at the end.
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_ALL, before.constData());
        QLocale::setDefault(qtBefore);
    });
    m_window->model()->setChecked(0, false); // spreadsheets take every row
    const QString file = exportSheet(true);
    // What the file says, as written: no decimal comma in any number, width or margin.
    QProcess unzip;
    // An .xlsx is a zip archive, and the sheet is read from it as raw text, so that the number's
    // spelling is seen before a reader has turned it into a value.
    unzip.start(python(), {"-c",
                           "import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "sys.stdout.write(z.read('xl/worksheets/sheet1.xml').decode())",
                           file});
    QVERIFY(unzip.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // Without this an empty output would pass the search for commas.
    QVERIFY(sheet.contains(QStringLiteral("<v>")));
    // Finds a comma between digits at the start of a value or an attribute: "<v>2,5" and
    // "width=\"17,86\"" match, "<v>2.5" does not.
    static const QRegularExpression comma(QStringLiteral("(<v>|=\")[-0-9.]*,[0-9]"));
    QVERIFY2(!sheet.contains(comma), qPrintable(sheet.left(2000)));
    QVERIFY(file.endsWith(".xlsx"));
    QCOMPARE(m_prompter->messages.size(), 0);
    const QJsonObject back = readBack({"xlsx", file});
    const QJsonArray cells = back["cells"].toArray();
    QCOMPARE(cells.size(), 4);
    const auto cell = [&](int row, int col) { return cells[row].toArray()[col].toObject(); };
    QVERIFY(cell(0, 0)["bold"].toBool());
    QVERIFY(cell(0, 14)["wrap"].toBool());
    // The header without the table text's trailing line break.
    QCOMPARE(cell(0, 14)["v"].toString(), mdlLanguage::GetLangString(1269).trimmed());
    QCOMPARE(cell(1, 0)["v"].toDouble(), 1.0);
    QCOMPARE(cell(1, 1)["fmt"].toString(), QStringLiteral("@"));
    QCOMPARE(cell(1, 4)["v"].toObject()["datetime"].toString(),
             QStringLiteral("2026-12-26T10:00:00"));
    // The moment is the same under both locales; only the format changes, from dd.mm.yyyy to
    // m/d/yyyy.
    QCOMPARE(cell(1, 4)["fmt"].toString(), dateFormat);
    // From 10:00:00 to 10:12:30, the end that the OpenDocument test reads, twelve minute
    // boundaries are crossed.
    QCOMPARE(cell(1, 6)["v"].toDouble(), 12.0);
    QCOMPARE(cell(1, 6)["fmt"].toString(), QStringLiteral("0"));
    QCOMPARE(cell(1, 10)["fmt"].toString(), QStringLiteral("0"));
    QCOMPARE(cell(2, 2)["v"].toString(), QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"));
    // The attempt holds "2,5", which must become 2.5 under en_US too, where the comma is not the
    // decimal sign.
    QCOMPARE(cell(2, 7)["v"].toDouble(), 2.5);
    QCOMPARE(cell(2, 14)["v"].toDouble(), 0.5);
    QCOMPARE(cell(3, 4)["v"].toString(), QStringLiteral("когда-то")); // not a date: text
    // Missing points stay an empty cell; a 0 would read as a result.
    QVERIFY(cell(3, 7)["v"].isNull());
    const QJsonObject widths = back["widths"].toObject();
    // Stored widths carry Excel's padding: (characters * 7 + 5) / 7, to 1/256.
    const auto shown = [&](const char *col) { return (widths[col].toDouble() * 7 - 5) / 7; };
    // Traced for A: 5.71 characters are stored as (5.71 * 7 + 5) / 7, about 6.42, and shown()
    // turns that back into 5.71. The 0.1 leaves room for rounding.
    QVERIFY(qAbs(shown("A") - 5.71) < 0.1);
    QVERIFY(qAbs(shown("B") - 17.86) < 0.1);
    // C gets no width of its own and keeps the program's default.
    QVERIFY(!widths.contains("C"));
    QVERIFY(qAbs(shown("O") - 14.86) < 0.1);
}

void TestViewerExport::odsThroughLibreOffice() {
    if (QStandardPaths::findExecutable("soffice").isEmpty() || !haveOpenpyxl())
        QSKIP("LibreOffice or openpyxl is not installed (scripts/install-deps installs them)");
    const QString file = exportSheet(false);
    QVERIFY(file.endsWith(".ods"));
    // LibreOffice opens the .ods and saves it as .xlsx, so the same cell reader serves both
    // formats; the script reports where the copy went.
    const QJsonObject conv = readBack({"convert", file, "xlsx", m_dir->path() + "/ods"});
    const QJsonObject back = readBack({"xlsx", conv["path"].toString()});
    const QJsonArray cells = back["cells"].toArray();
    QCOMPARE(cells.size(), 4);
    const auto cell = [&](int row, int col) { return cells[row].toArray()[col].toObject(); };
    QVERIFY(cell(0, 3)["bold"].toBool());
    QCOMPARE(cell(1, 0)["v"].toDouble(), 1.0);
    QCOMPARE(cell(1, 1)["fmt"].toString(), QStringLiteral("@"));
    QCOMPARE(cell(1, 1)["v"].toString(), QStringLiteral("Иванов"));
    QCOMPARE(cell(1, 5)["v"].toObject()["datetime"].toString(),
             QStringLiteral("2026-12-26T10:12:30"));
    QCOMPARE(cell(2, 1)["v"].toString(), QStringLiteral("Смит; \"Джон\"\nмл."));
    QCOMPARE(cell(2, 7)["v"].toDouble(), 2.5);
    QVERIFY(cell(3, 14)["v"].isNull());
    const QJsonObject widths = back["widths"].toObject();
    QVERIFY(widths.contains("A") && widths.contains("N"));
    // These widths have been through a conversion, so their proportion is checked and not exact
    // figures.
    QVERIFY(widths["B"].toDouble() > widths["A"].toDouble() * 2);
}

void TestViewerExport::noSpreadsheetProgram() {
    // An opener that returns false plays a machine where no program took the file.
    qd::viewer::setSheetOpener([](const QString &) { return false; });
    m_window->mnuOO_Click();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].textId, 343);
    QCOMPARE(m_prompter->messages[0].titleId, 344);
    QVERIFY(m_prompter->messages[0].text.contains("OpenOffice Calc"));
}

void TestViewerExport::cancelKeepsRowsSoFar() {
    if (!haveOpenpyxl())
        QSKIP("openpyxl is not installed (scripts/install-deps installs it)");
    QString opened;
    qd::viewer::setSheetOpener([&](const QString &p) {
        opened = p;
        return true;
    });
    // Set by hand before the handler runs, which therefore must not clear it at its start.
    // exportSheet cannot be used here because it resets the flag.
    m_window->bAbort = true; // Cancel pressed before the first row is done
    m_window->mnuMS_Click();
    QCOMPARE(m_prompter->messages.size(), 1);
    QCOMPARE(m_prompter->messages[0].textId, 340);
    // The file is still saved and opened after a cancel; the message with id 340 is the one sign
    // that it is cut short.
    const QJsonArray cells = readBack({"xlsx", opened})["cells"].toArray();
    QCOMPARE(cells.size(), 2); // the header and the row being written
}

QTEST_MAIN(TestViewerExport)
#include "tst_viewer_export.moc"
