// The viewer's rules without windows: the table's cells and minutes, the matching of attempts
// with test files, the window's layout, the CSV fields and the spreadsheet cell plan.
#include "platform/codepage/codepage.h"
#include "viewer/csv_export.h"
#include "viewer/matching.h"
#include "viewer/report_layout.h"
#include "viewer/results_model.h"
#include "viewer/results_table.h"
#include "viewer/sheet_export.h"

#include <QtTest>

using namespace qd::viewer;

// QTest keeps the data columns in QVariant, so these types must be declared before addColumn and
// QFETCH use them.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(qd::viewer::MatchKind)
Q_DECLARE_METATYPE(qd::viewer::SheetCell::Type)

class TestViewerRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void minutes_data();
    void minutes();
    void rowCellsOfSparseAttempt();
    void longFieldIsShownCut();
    void match_data();
    void match();
    void layout_data();
    void layout();
    void csvField_data();
    void csvField();
    void csvHeaderHasNoLineBreak();
    void cellPlan_data();
    void cellPlan();
};

void TestViewerRules::initTestCase() {
    // Numbers and dates read as a Russian user's machine writes them.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

// Minutes are the minute boundaries crossed between start and end, not the time elapsed. A text
// that cannot be read as a date gives no value at all, which is kept apart from 0.
void TestViewerRules::minutes_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<std::optional<qint64>>("minutes");
    const auto m = [](qint64 v) { return std::optional<qint64>(v); };
    // One second passes, but the clock goes from 10:00 to 10:01, so the answer is 1.
    QTest::newRow("minute boundary") << "26.12.2026 10:00:59"
                                     << "26.12.2026 10:01:00" << m(1);
    // Fifty-nine seconds pass within 10:00, so the answer is 0, although more time has gone by
    // than in the row above.
    QTest::newRow("same minute") << "26.12.2026 10:00:00"
                                 << "26.12.2026 10:00:59" << m(0);
    // The sign is kept: an end half an hour before the start gives -30 and is not raised to 0.
    QTest::newRow("end before start") << "26.12.2026 10:30:00"
                                      << "26.12.2026 10:00:00" << m(-30);
    // The boundaries at 00:00 and 00:01 are crossed, with day, month and year all changing.
    QTest::newRow("over midnight") << "31.12.2026 23:59:00"
                                   << "01.01.2027 00:01:00" << m(2);
    // Both years are short, so the difference is 10 in whichever century they are read; the row
    // checks that the short year and the one-digit hour are accepted.
    QTest::newRow("short year") << "26.12.26 9:05:00"
                                << "26.12.26 9:15:00" << m(10);
    // From 9:05 to 13:05 is 240 minutes; with the PM ignored it would be -480. As 26 can be no
    // month, the date has to be read month first.
    QTest::newRow("US form") << "12/26/2026 9:05:00 AM"
                             << "12/26/2026 1:05:00 PM" << m(240);
    QTest::newRow("ISO form") << "2026-12-26 10:00:00"
                              << "2026-12-26 11:00:00" << m(60);
    // The word is Russian for "yesterday": text that a person could read as a day but that is no
    // date.
    QTest::newRow("not a date") << "вчера"
                                << "26.12.2026 10:00:00" << std::optional<qint64>();
    QTest::newRow("empty end") << "26.12.2026 10:00:00"
                               << "" << std::optional<qint64>();
}

void TestViewerRules::minutes() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(std::optional<qint64>, minutes);
    QCOMPARE(minutesBetween(start, end), minutes);
}

void TestViewerRules::rowCellsOfSparseAttempt() {
    // An attempt with a name, a start that is no date and two empty questions; all other elements
    // are absent.
    const auto file = ResultIndex::make(
        qd::codepage::fromUnicode(u"<results><result><info><username>Петров</username>"
                                  u"<starttime>x</starttime></info><quest/><quest/></result>"
                                  u"</results>"));
    QVERIFY(file);
    // The 0 picks the attempt, and the 7 is the number to print in the first column. The caller
    // does the numbering, which is how an export can renumber the ticked rows.
    const QStringList cells = rowCells(*file, 0, 7);
    QCOMPARE(cells.size(), kColumnCount);
    QCOMPARE(cells[0], QStringLiteral("7"));
    QCOMPARE(cells[1], QStringLiteral("Петров"));
    QCOMPARE(cells[6], QString()); // minutes of a start that is no date
    // The number of quest elements, counted even when they are empty.
    QCOMPARE(cells[11], QStringLiteral("2"));
    // An absent element gives an empty cell and never "0". Column 4 is left out because it holds
    // the start, which this attempt has, and column 6 is checked above.
    for (int c : {2, 3, 5, 7, 8, 9, 10, 12, 13, 14})
        QVERIFY2(cells[c].isEmpty(), qPrintable(QString::number(c)));
}

// A 4 MB user name: the table shows its start, an export gets it whole.
void TestViewerRules::longFieldIsShownCut() {
    const QString name(4 * 1024 * 1024, u'\u0416');
    const auto file = ResultIndex::make(qd::codepage::fromUnicode(
        QStringLiteral("<results><result><info><username>%1</username></info></result></results>")
            .arg(name)));
    QVERIFY(file);
    ResultsModel model;
    model.appendFile(file);
    const QString shown = model.data(model.index(0, 1), Qt::DisplayRole).toString();
    // kShownLength characters of the name and one more for the ellipsis, U+2026, which chopped(1)
    // takes off before the comparison.
    QCOMPARE(shown.size(), ResultsModel::kShownLength + 1);
    QVERIFY(name.startsWith(shown.chopped(1)));
    QCOMPARE(shown.back(), QChar(0x2026));
    // A short cell is shown as it is, with no ellipsis.
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("1"));
    // rowCells, which the table's cut does not touch, still gives the full text.
    QCOMPARE(rowCells(*file, 0, 1)[1], name);
}

// Each row gives the attempt's three digests and then the test file's three: whole test,
// questions, grading. The whole-test digest is decisive if it is equal; otherwise the questions
// must agree before the grading digest is looked at.
void TestViewerRules::match_data() {
    QTest::addColumn<QString>("testhash");
    QTest::addColumn<QString>("softQ"); // null: the attempt has no element
    QTest::addColumn<QString>("softC");
    QTest::addColumn<QString>("fileHash");
    QTest::addColumn<QString>("fileQ");
    QTest::addColumn<QString>("fileC");
    QTest::addColumn<MatchKind>("kind");
    // A null string, which match() turns into an absent element. The empty string e below stands
    // for an element that is present but has no text, so the two must not be exchanged.
    const QString n; // absent
    const QString e = QStringLiteral("");
    QTest::newRow("exact") << "H1"
                           << "Q"
                           << "C"
                           << "H1"
                           << "Q"
                           << "C" << MatchKind::Exact;
    // An equal whole-test digest is enough; the missing soft digests do not weaken it.
    QTest::newRow("exact without soft digests") << "H1" << n << n << "H1"
                                                << ""
                                                << "" << MatchKind::Exact;
    // The whole digest differs while questions and grading agree, so the change lies in something
    // else.
    QTest::newRow("settings changed") << "H1"
                                      << "Q"
                                      << "C"
                                      << "H2"
                                      << "Q"
                                      << "C" << MatchKind::SettingsChanged;
    // The questions agree and the grading does not ("C" against "C2"), so the attempt still
    // belongs to the test, but its marks may not.
    QTest::newRow("grading changed") << "H1"
                                     << "Q"
                                     << "C"
                                     << "H2"
                                     << "Q"
                                     << "C2" << MatchKind::GradingChanged;
    // Without a grading digest nothing proves the grading unchanged, so the answer is the more
    // careful GradingChanged and not SettingsChanged.
    QTest::newRow("attempt without grading digest") << "H1"
                                                    << "Q" << n << "H2"
                                                    << "Q"
                                                    << "C" << MatchKind::GradingChanged;
    // Other questions rule the test out, even though the grading digests agree.
    QTest::newRow("question changed") << "H1"
                                      << "Q"
                                      << "C"
                                      << "H2"
                                      << "Q2"
                                      << "C" << MatchKind::None;
    // With no question digest there is nothing to tie the two, and an equal grading digest cannot
    // do it alone.
    QTest::newRow("attempt without question digest") << "H1" << n << "C"
                                                     << "H2"
                                                     << "Q"
                                                     << "C" << MatchKind::None;
    // "ab" and "AB" are compared as plain text, not as hexadecimal numbers.
    QTest::newRow("digest letter case counts") << "ab" << n << n << "AB"
                                               << ""
                                               << "" << MatchKind::None;
    // Empty digests say nothing about the test: they never tie anything.
    QTest::newRow("undecipherable test, attempt without testhash") << "" << n << n << ""
                                                                   << ""
                                                                   << "" << MatchKind::None;
    // Compared merely as strings, both empty soft digests would be equal here and give
    // SettingsChanged; the rule for empty digests prevents that.
    QTest::newRow("undecipherable test, empty soft digests") << "H1" << e << e << ""
                                                             << ""
                                                             << "" << MatchKind::None;
    QTest::newRow("review reply against empty soft digests") << "H9" << e << n << "H1"
                                                             << ""
                                                             << "" << MatchKind::None;
    // The reverse case: the attempt has soft digests and the test file has none to hold against
    // them.
    QTest::newRow("test never saved by the editor") << "H1"
                                                    << "Q"
                                                    << "C"
                                                    << "H2"
                                                    << ""
                                                    << "" << MatchKind::None;
    // The questions tie the two. The grading digests are equal but empty, which proves nothing, so
    // it is GradingChanged as for a missing one.
    QTest::newRow("questions equal, test's grading digest empty")
        << "H1"
        << "Q"
        << ""
        << "H2"
        << "Q"
        << "" << MatchKind::GradingChanged;
}

void TestViewerRules::match() {
    QFETCH(QString, testhash);
    QFETCH(QString, softQ);
    QFETCH(QString, softC);
    QFETCH(QString, fileHash);
    QFETCH(QString, fileQ);
    QFETCH(QString, fileC);
    QFETCH(MatchKind, kind);
    // Keeps null and empty apart: null becomes no value, while "" stays a value that is empty.
    const auto opt = [](const QString &s) {
        return s.isNull() ? std::optional<QString>() : std::optional<QString>(s);
    };
    const AttemptDigests attempt{testhash, opt(softQ), opt(softC)};
    QCOMPARE(matchAttempt(attempt, {fileHash, fileQ, fileC, {}}), kind);
}

// The expected places follow from how far the client area differs from the design size of 791 by
// 563. Buttons and texts at the bottom move with the height, widths follow the width, and
// frmStatus is centred with halves rounded down.
void TestViewerRules::layout_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("tableShown");
    QTest::addColumn<QRect>("lvR");
    QTest::addColumn<QRect>("cmdExportCSV");
    QTest::addColumn<QRect>("cmdExtendedView");
    QTest::addColumn<QRect>("label2Step3");
    QTest::addColumn<QRect>("label2Step4");
    QTest::addColumn<QRect>("cmbLang");
    QTest::addColumn<QRect>("frmStatus");
    QTest::addColumn<int>("label1Step3Top");
    QTest::addColumn<int>("label1Step4Top");
    QTest::addColumn<int>("lstResultWidth");
    QTest::addColumn<int>("lblAboutTop");
    QTest::addColumn<int>("lblVersionRight");
    // At the design size the rules give the design back.
    QTest::newRow("design size") << QSize(791, 563) << true << QRect(8, 128, 775, 350)
                                 << QRect(48, 522, 185, 33) << QRect(48, 482, 185, 33)
                                 << QRect(248, 482, 466, 41) << QRect(248, 514, 435, 65)
                                 << QRect(686, 536, 97, 24) << QRect(159, 225, 473, 113) << 479
                                 << 522 << 775 << 516 << 782;
    // 489 wider and 237 higher than the design. The table grows from 775 by 350 to 1264 by 587,
    // the export button moves from 522 to 759, and frmStatus lands at (1280 - 473) / 2 = 403.5, so
    // 403.
    QTest::newRow("maximised") << QSize(1280, 800) << true << QRect(8, 128, 1264, 587)
                               << QRect(48, 759, 185, 33) << QRect(48, 719, 185, 33)
                               << QRect(248, 719, 955, 41) << QRect(248, 751, 924, 65)
                               << QRect(1175, 773, 97, 24) << QRect(403, 343, 473, 113) << 716
                               << 759 << 1264 << 753 << 1271;
    // 191 narrower and 163 lower, so the export button goes from 522 to 359. The hidden table does
    // not follow the client area, and the step 3 number hangs on the table: 128 + 321 + 1 = 450,
    // while the button beside it moves to 319.
    QTest::newRow("minimum, table hidden")
        << QSize(600, 400) << false << QRect(8, 128, 777, 321) << QRect(48, 359, 185, 33)
        << QRect(48, 319, 185, 33) << QRect(248, 319, 275, 41) << QRect(248, 351, 244, 65)
        << QRect(495, 373, 97, 24) << QRect(63, 143, 473, 113) << 450 << 359 << 584 << 353 << 591;
}

void TestViewerRules::layout() {
    QFETCH(QSize, client);
    QFETCH(bool, tableShown);
    // Each row starts from the design again, since layoutFor changes the layout it is given in
    // place.
    ReportLayout l = designLayout();
    layoutFor(l, client, tableShown);
    QTEST(l.lvR, "lvR");
    QTEST(l.cmdExportCSV, "cmdExportCSV");
    QTEST(l.cmdExtendedView, "cmdExtendedView");
    // The indexes of Label2 are crossed against those of Label1: for step 3 the text is Label2[3]
    // and the number Label1[2], for step 4 they are Label2[2] and Label1[3].
    QTEST(l.Label2[3], "label2Step3");
    QTEST(l.Label2[2], "label2Step4");
    QTEST(l.cmbLang, "cmbLang");
    QTEST(l.frmStatus, "frmStatus");
    // The step numbers follow the table and the export button; the list follows the width; the
    // first steps never move.
    QTEST(l.Label1[2].top(), "label1Step3Top");
    QTEST(l.Label1[3].top(), "label1Step4Top");
    QTEST(l.lstResult.width(), "lstResultWidth");
    QCOMPARE(l.cmdAddFile, QRect(48, 8, 185, 33));
    QTEST(l.lblAbout.top(), "lblAboutTop");
    QTEST(l.lblVersion.right(), "lblVersionRight");
}

// The numeric column says whether the field stands in a column of numbers. It matters only for
// text that begins like a formula.
void TestViewerRules::csvField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Иванов"
                           << ";"
                           << "\"" << false << "\"Иванов\"";
    // A qualifier inside the text is doubled, so the reader does not take it for the end of the
    // field.
    QTest::newRow("qualifier doubled") << "a\"b"
                                       << ";"
                                       << "\"" << false << "\"a\"\"b\"";
    QTest::newRow("apostrophe qualifier doubled") << "O'Neil"
                                                  << ";"
                                                  << "'" << false << "'O''Neil'";
    QTest::newRow("no qualifier, plain") << "abc"
                                         << "\t"
                                         << "" << false << "abc";
    // Even with no qualifier chosen, a field that would break the record is put in double quotes;
    // "abc" above has nothing to protect and stays bare.
    QTest::newRow("no qualifier, separator inside") << "a;b"
                                                    << ";"
                                                    << "" << false << "\"a;b\"";
    QTest::newRow("no qualifier, line break") << "a\r\nb"
                                              << ","
                                              << "" << false << "\"a\r\nb\"";
    // The quote inside is doubled although it was not chosen as qualifier, because the field is
    // wrapped in double quotes.
    QTest::newRow("no qualifier, quote inside") << "5\" disk"
                                                << " "
                                                << "" << false << "\"5\"\" disk\"";
    // The apostrophe is set first and the qualifier goes around it; the quotes of the formula are
    // doubled as in any other text.
    QTest::newRow("formula =") << "=HYPERLINK(\"x\")"
                               << ";"
                               << "\"" << false << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("formula +") << "+1+1"
                               << ";"
                               << "" << false << "'+1+1";
    QTest::newRow("formula -") << "-2+3"
                               << ";"
                               << "\"" << false << "\"'-2+3\"";
    QTest::newRow("formula @") << "@SUM(A1)"
                               << ";"
                               << "\"" << false << "\"'@SUM(A1)\"";
    // The tab gets an apostrophe but no quotes, since it is not the separator here.
    QTest::newRow("leading tab") << "\tx"
                                 << ";"
                                 << "" << false << "'\tx";
    // A CR gets both: the apostrophe as a leading character that can start a formula, and the
    // quotes because it is a line break.
    QTest::newRow("leading CR") << "\rx"
                                << ";"
                                << "" << false << "\"'\rx\"";
    // A real number in a number column keeps its minus without an apostrophe, or it would arrive
    // as text.
    QTest::newRow("negative number stays") << "-3"
                                           << ";"
                                           << "\"" << true << "\"-3\"";
    // The comma is the decimal sign of the Russian locale, so this is a number; with the semicolon
    // as separator it needs no quotes.
    QTest::newRow("decimal number stays") << "-1,5"
                                          << ";"
                                          << "" << true << "-1,5";
    // The column alone does not excuse the text: "=1+2" is no number and gets the apostrophe.
    QTest::newRow("formula in a number column") << "=1+2"
                                                << ";"
                                                << "" << true << "'=1+2";
    // The same "-3" as above, now in a text column, is guarded like any other text with a leading
    // minus.
    QTest::newRow("minus in a text column") << "-3"
                                            << ";"
                                            << "" << false << "'-3";
    // An empty text still gets its pair of qualifiers.
    QTest::newRow("empty") << ""
                           << ";"
                           << "\"" << false << "\"\"";
}

void TestViewerRules::csvField() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    QFETCH(bool, numeric);
    // Takes the first character, so every data row needs a separator that is not empty.
    CsvOptions options{separator.at(0), qualifier};
    QTEST(qd::viewer::csvField(text, options, numeric), "field");
}

void TestViewerRules::csvHeaderHasNoLineBreak() {
    // No qualifier is chosen, so a line break left in the header would show up as a quoted field.
    // The expected text also fixes that every record ends in CR LF, the last one included.
    const QString text =
        csvText({QStringLiteral("№"), QStringLiteral("Стоимость\r\n")},
                {{QStringLiteral("1"), QStringLiteral("0,5")}}, {u';', QStringLiteral("")});
    QCOMPARE(text, QStringLiteral("№;Стоимость\r\n1;0,5\r\n"));
}

// The type says how the cell is stored and the format how it is shown. "@" marks text, "0" whole
// numbers, and an empty format leaves the program's default; "datetime" is a name which the writer
// turns into the user's date format.
void TestViewerRules::cellPlan_data() {
    QTest::addColumn<int>("kind"); // 0 Excel, 1 Calc
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SheetCell::Type>("type");
    QTest::addColumn<QString>("format");
    using T = SheetCell::Type;
    QTest::newRow("row number") << 0 << 0 << "12" << T::Number << "";
    // The name stays text even when it looks like a formula, so no apostrophe is needed as in the
    // CSV.
    QTest::newRow("name is text") << 0 << 1 << "=1+1" << T::Text << "@";
    // The format belongs to the column, so a blank cell carries it too.
    QTest::newRow("empty group keeps text format") << 0 << 2 << "" << T::Blank << "@";
    QTest::newRow("start date") << 0 << 4 << "26.12.2026 10:00:00" << T::DateTime << "datetime";
    // A start that cannot be read is kept as plain text and loses the date format with it.
    QTest::newRow("start that is no date") << 1 << 4 << "вчера" << T::Text << "";
    // The two programs differ here: Excel gets the whole-number format for minutes, Calc the
    // default.
    QTest::newRow("minutes, Excel") << 0 << 6 << "12" << T::Number << "0";
    QTest::newRow("minutes, Calc") << 1 << 6 << "12" << T::Number << "";
    QTest::newRow("empty minutes, Calc") << 1 << 6 << "" << T::Blank << "";
    // Needs the Russian locale set in initTestCase, where "2,5" is a number.
    QTest::newRow("points in the locale") << 0 << 7 << "2,5" << T::Number << "";
    QTest::newRow("points not a number") << 0 << 7 << "много" << T::Text << "";
    QTest::newRow("empty points") << 0 << 8 << "" << T::Blank << "";
    // A grade is text even when it is a digit; it is Calc that marks it "@", and Excel that leaves
    // the format out.
    QTest::newRow("grade, Excel") << 0 << 9 << "5" << T::Text << "";
    QTest::newRow("grade, Calc") << 1 << 9 << "5" << T::Text << "@";
    QTest::newRow("right answers") << 0 << 10 << "4" << T::Number << "0";
    QTest::newRow("empty unanswered") << 0 << 12 << "" << T::Blank << "0";
    QTest::newRow("empty tip cost") << 1 << 14 << "" << T::Blank << "";
    // The decimal point is accepted under the Russian locale as well as the comma.
    QTest::newRow("tip cost") << 1 << 14 << "0.5" << T::Number << "";
}

void TestViewerRules::cellPlan() {
    QFETCH(int, kind);
    QFETCH(int, column);
    QFETCH(QString, text);
    const SheetCell cell = planCell(kind == 0 ? SheetKind::Excel : SheetKind::Calc, column, text);
    QTEST(cell.type, "type");
    QTEST(cell.format, "format");
}

// No window is opened here, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestViewerRules)
#include "tst_viewer_rules.moc"
