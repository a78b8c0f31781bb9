/*
 * Checks the decisions behind the login window apart from the window itself: which tests are
 * listed, how many questions are asked, what a test named on the command line selects and which
 * languages are offered. The rules take plain values, and the existence of a file is answered by a
 * function passed in, so most rows touch no disk; only the folder listing uses a real temporary
 * folder. The one rule with memory is resolveTestOption, whose state object carries the outcome of
 * the first successful value to the later ones.
 */
#include "client/shell/login_rules.h"

#include <QTemporaryDir>
#include <QtTest>

#include <QFile>

using namespace qd::login;

class TestLoginRules : public QObject {
    Q_OBJECT
private slots:
    void testNames_data();
    void testNames();
    void folderListing();
    void countForTest_data();
    void countForTest();
    void commandLineCount_data();
    void commandLineCount();
    void clamp_data();
    void clamp();
    void resolveTestOption_data();
    void resolveTestOption();
    void laterTestOptions();
    void findListItem();
    void languageList_data();
    void languageList();
};

void TestLoginRules::testNames_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("anyCase");
    QTest::addColumn<QStringList>("names");
    // Covers the edges of the ending: ".tst" has no name before it and is left out in both modes,
    // while "d.tst.bak" and "x.tstx" merely contain the ending. The order of the files is kept in
    // the names.
    const QStringList files{"a.tst", "B.TST", ".tst", "c.Tst", "d.tst.bak", "x.tstx", "ab.tst"};
    QTest::newRow("start-up: lower case only") << files << false << QStringList{"a", "ab"};
    QTest::newRow("after browse: any case") << files << true << QStringList{"a", "B", "c", "ab"};
    QTest::newRow("empty folder") << QStringList{} << false << QStringList{};
}

void TestLoginRules::testNames() {
    QFETCH(QStringList, files);
    QFETCH(bool, anyCase);
    QFETCH(QStringList, names);
    QCOMPARE(qd::login::testNames(files, anyCase), names);
}

void TestLoginRules::folderListing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Created out of order, so the sorted result below cannot come from the order of creation.
    // Opening for writing is enough to make the empty file.
    for (const char *n : {"b.tst", "A.tst", "c.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.tst"))); // a folder is no test
    // The listing does not filter by ending: c.txt is still in it, and testNames takes it out in
    // the next check.
    QCOMPARE(folderFileNames(dir.path()), (QStringList{"A.tst", "b.tst", "c.txt"}));
    QCOMPARE(qd::login::testNames(folderFileNames(dir.path()), false), (QStringList{"A", "b"}));
    // A folder that does not exist gives an empty list, the same as an empty folder.
    QCOMPARE(folderFileNames(dir.filePath(QStringLiteral("missing"))), QStringList());
}

// A fixed count holds only if it is above zero and no larger than the number of questions.
// Otherwise the choice is free and the value starts at the full count: 11 of 10 gives 10, not
// fixed.
void TestLoginRules::countForTest_data() {
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<bool>("isFixed");
    QTest::addColumn<int>("value");
    QTest::newRow("free choice") << 10 << 0 << false << 10;
    QTest::newRow("fixed within") << 10 << 4 << true << 4;
    QTest::newRow("fixed equal to count") << 10 << 10 << true << 10;
    QTest::newRow("fixed above count: free") << 10 << 11 << false << 10;
    QTest::newRow("negative: free") << 10 << -3 << false << 10;
    QTest::newRow("one question") << 1 << 0 << false << 1;
}

void TestLoginRules::countForTest() {
    QFETCH(int, questions);
    QFETCH(int, fixed);
    QFETCH(bool, isFixed);
    QFETCH(int, value);
    const CountChoice c = qd::login::countForTest(questions, fixed);
    QCOMPARE(c.fixed, isFixed);
    QCOMPARE(c.value, value);
}

// A count from the command line must lie between 2 and the number of questions. One outside is
// refused, not clamped: 99999 with 10 questions does not apply, whereas the same number typed in
// the window would become 10.
void TestLoginRules::commandLineCount_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("applies");
    QTest::newRow("applies") << 5 << true << "0" << 10 << true;
    QTest::newRow("lowest") << 2 << true << "0" << 10 << true;
    QTest::newRow("highest") << 10 << true << "0" << 10 << true;
    QTest::newRow("/q 0") << 0 << true << "0" << 10 << false;
    QTest::newRow("/q 1") << 1 << true << "0" << 10 << false;
    QTest::newRow("/q 99999") << 99999 << true << "0" << 10 << false;
    QTest::newRow("no open test") << 5 << false << "0" << 10 << false;
    QTest::newRow("test fixes its count") << 5 << true << "3" << 10 << false;
    // An empty string is not treated as "0": only an explicit zero leaves the count free for the
    // command line.
    QTest::newRow("fixedcountquest missing") << 5 << true << "" << 10 << false;
}

void TestLoginRules::commandLineCount() {
    QFETCH(int, n);
    QFETCH(bool, open);
    QFETCH(QString, fixed);
    QFETCH(int, questions);
    QFETCH(bool, applies);
    QCOMPARE(commandLineCountApplies(n, open, fixed, questions), applies);
}

// The lower limit of 2 gives way to the number of questions. With one question, 0 typed is raised
// to 2 and then cut to 1, so the upper limit has to be applied last.
void TestLoginRules::clamp_data() {
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("result");
    QTest::newRow("within") << 5 << 10 << 5;
    QTest::newRow("below 2") << 1 << 10 << 2;
    QTest::newRow("zero") << 0 << 10 << 2;
    QTest::newRow("above count") << 50 << 10 << 10;
    QTest::newRow("3 questions, 1 typed") << 1 << 3 << 2;
    QTest::newRow("2 questions always 2") << 1 << 2 << 2;
    QTest::newRow("2 questions, 9 typed") << 9 << 2 << 2;
    QTest::newRow("1 question never above it") << 2 << 1 << 1;
    QTest::newRow("1 question, 0 typed") << 0 << 1 << 1;
}

void TestLoginRules::clamp() {
    QFETCH(int, typed);
    QFETCH(int, questions);
    QFETCH(int, result);
    QCOMPARE(clampCount(typed, questions), result);
    // A clamped count must pass through countToAsk unchanged, otherwise the run would ask a
    // different number than the window shows.
    QVERIFY(countToAsk(result, questions) == result);
}

void TestLoginRules::resolveTestOption_data() {
    QTest::addColumn<QString>("value");
    // The paths that count as existing, compared as exact strings. A row therefore also fixes how
    // folder and value are joined.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pathOrName");
    const QString prog = QStringLiteral("/opt/q");
    QTest::newRow("in program folder") << "a.tst" << QStringList{"/opt/q/a.tst"}
                                       << int(TestOptionAction::SelectInProgram) << "a.tst";
    QTest::newRow("subfolder of program folder")
        << "sub/a.tst" << QStringList{"/opt/q/sub/a.tst"} << int(TestOptionAction::SelectInProgram)
        << "sub/a.tst";
    QTest::newRow("full path elsewhere")
        << "/home/u/b.tst" << QStringList{"/home/u/b.tst"}
        << int(TestOptionAction::ListFolderAndSelect) << "/home/u/b.tst";
    // Both readings of the value exist, and the one inside /opt/q wins over the path taken as it
    // stands.
    QTest::newRow("program folder first") << "a.tst" << QStringList{"/opt/q/a.tst", "a.tst"}
                                          << int(TestOptionAction::SelectInProgram) << "a.tst";
    QTest::newRow("found nowhere") << "x.tst" << QStringList{} << int(TestOptionAction::None) << "";
    // The folder itself is listed as existing, so joining it with an empty value would find
    // something. The value must be turned down before any path is tried.
    QTest::newRow("empty value") << "" << QStringList{"/opt/q/"} << int(TestOptionAction::None)
                                 << "";
}

void TestLoginRules::resolveTestOption() {
    QFETCH(QString, value);
    QFETCH(QStringList, existing);
    QFETCH(int, kind);
    QFETCH(QString, pathOrName);
    TestOptionState state;
    const TestOptionAction a =
        qd::login::resolveTestOption(value, QStringLiteral("/opt/q"), state,
                                     [&](const QString &p) { return existing.contains(p); });
    QCOMPARE(int(a.kind), kind);
    // The action fills a different field for each kind: path when a folder has to be listed, name
    // otherwise. For None the name is expected to be empty.
    QCOMPARE(a.kind == TestOptionAction::ListFolderAndSelect ? a.path : a.name, pathOrName);
    // The state may change only on success. A value found nowhere leaves it at Nothing, so the
    // next value is still searched for afresh.
    QCOMPARE(state.where == TestOptionState::Nothing, kind == int(TestOptionAction::None));
}

void TestLoginRules::laterTestOptions() {
    const auto none = [](const QString &) { return false; };
    const auto all = [](const QString &) { return true; };
    // The first success decides how later values are taken, even values naming no file.
    TestOptionState inProgram;
    qd::login::resolveTestOption(QStringLiteral("a.tst"), QStringLiteral("/opt/q"), inProgram, all);
    // Nothing exists for this call, yet b.tst is selected by name because the first value was
    // found in the program folder.
    const auto second = qd::login::resolveTestOption(QStringLiteral("b.tst"),
                                                     QStringLiteral("/opt/q"), inProgram, none);
    QCOMPARE(second.kind, TestOptionAction::SelectInProgram);
    QCOMPARE(second.name, QStringLiteral("b.tst"));

    TestOptionState atPath;
    qd::login::resolveTestOption(QStringLiteral("/home/u/a.tst"), QStringLiteral("/opt/q"), atPath,
                                 [](const QString &p) { return p == u"/home/u/a.tst"; });
    // After a hit by full path the later value is ignored altogether: "zzz" yields the first path
    // again.
    const auto again =
        qd::login::resolveTestOption(QStringLiteral("zzz"), QStringLiteral("/opt/q"), atPath, none);
    QCOMPARE(again.kind, TestOptionAction::ListFolderAndSelect);
    QCOMPARE(again.path, QStringLiteral("/home/u/a.tst"));
}

// The value is compared as a file name, so it needs the ending, and the list item is matched
// against the part before it in any case. A folder in the value is not stripped, which is why
// "sub/beta.tst" finds nothing although "beta" is listed.
void TestLoginRules::findListItem() {
    const QStringList items{"Alpha", "beta"};
    QCOMPARE(qd::login::findListItem(items, QStringLiteral("alpha.TST")), 0);
    QCOMPARE(qd::login::findListItem(items, QStringLiteral("BETA.tst")), 1);
    QCOMPARE(qd::login::findListItem(items, QStringLiteral("beta")), -1); // no extension
    QCOMPARE(qd::login::findListItem(items, QStringLiteral("sub/beta.tst")), -1);
}

// The built-in language has no library, so it is added to the libraries by name. The current index
// refers to the finished list, after that insertion.
void TestLoginRules::languageList_data() {
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("current");
    const QStringList en{"English"};
    QTest::newRow("built-in in use, only English.dll")
        << en << "Russian" << false << QStringList{"English", "Russian"} << 1;
    QTest::newRow("English in use")
        << en << "English" << true << QStringList{"English", "Russian"} << 0;
    QTest::newRow("name in another case")
        << en << "ENGLISH" << true << QStringList{"English", "Russian"} << 0;
    // Russian goes between German and Ukrainian, which makes its index 2 and moves Ukrainian from
    // 2 to 3.
    QTest::newRow("built-in placed by name")
        << QStringList{"Belorussian", "German", "Ukrainian"} << "Russian" << false
        << QStringList{"Belorussian", "German", "Russian", "Ukrainian"} << 2;
    // The comparison ignores case, so "russian" already stands for the built-in language and keeps
    // its own spelling.
    QTest::newRow("a Russian library is not doubled")
        << QStringList{"English", "russian"} << "Russian" << true
        << QStringList{"English", "russian"} << 1;
    // The language in use is not in the list. With nothing loaded the built-in texts are showing,
    // so Russian at 1 is marked; in the next row another library supplies the texts, and -1 marks
    // no entry.
    QTest::newRow("missing library, nothing loaded: built-in texts")
        << en << "German" << false << QStringList{"English", "Russian"} << 1;
    QTest::newRow("missing library, an earlier one still loaded")
        << en << "German" << true << QStringList{"English", "Russian"} << -1;
    // With no library there is nothing to choose between, so the built-in language is not added
    // either.
    QTest::newRow("no libraries: empty list")
        << QStringList{} << "Russian" << false << QStringList{} << -1;
}

void TestLoginRules::languageList() {
    QFETCH(QStringList, libraries);
    QFETCH(QString, inUse);
    QFETCH(bool, loaded);
    QFETCH(QStringList, entries);
    QFETCH(int, current);
    const LanguageList list = qd::login::languageList(libraries, "Russian", inUse, loaded);
    QCOMPARE(list.entries, entries);
    QCOMPARE(list.current, current);
}

QTEST_APPLESS_MAIN(TestLoginRules)
#include "tst_login_rules.moc"
