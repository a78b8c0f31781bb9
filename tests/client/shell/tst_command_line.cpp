/*
 * Pins down how a command line becomes tokens and how two readers take options from them: one for
 * start-up, one for the login window. Each test is a table of rows run by the function of the same
 * name without _data. The parsing tests work on plain strings and lists, so they need no
 * application object and no files; whether a preview file opens is decided by a function passed
 * in. The option rows start from ready tokens and do not depend on the splitting.
 */
#include "client/shell/command_line.h"

#include <QtTest>

using namespace qd::cmdline;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void tokenize_data();
    void tokenize();
    void joinArguments_data();
    void joinArguments();
    void startupOptions_data();
    void startupOptions();
    void loginOptions_data();
    void loginOptions();
};

void TestCommandLine::tokenize_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks only") << "   " << QStringList{};
    QTest::newRow("plain") << "/t a.tst" << QStringList{"/t", "a.tst"};
    QTest::newRow("many blanks") << "  /q   5  " << QStringList{"/q", "5"};
    // Only the blank separates, so the tab stays inside its token.
    QTest::newRow("tab does not separate") << "a\tb c" << QStringList{"a\tb", "c"};
    QTest::newRow("quoted with blank") << "/t \"my test.tst\"" << QStringList{"/t", "my test.tst"};
    // A closing quote ends the token even with no blank after it, so c starts a new one.
    QTest::newRow("quote closes before char") << "\"a b\"c" << QStringList{"a b", "c"};
    // A quote met in the middle of an unquoted token is dropped and opens nothing, so a blank
    // after it still separates. The next row shows this: ab"c d" gives abc and d, and the last
    // quote vanishes too.
    QTest::newRow("quote inside plain dropped") << "ab\"cd" << QStringList{"abcd"};
    QTest::newRow("quote in plain then blank") << "ab\"c d\"" << QStringList{"abc", "d"};
    // The empty token has to survive: without it /passw would take /preview as its value and x
    // would be left over.
    QTest::newRow("empty quoted keeps places")
        << "/passw \"\" /preview x" << QStringList{"/passw", "", "/preview", "x"};
    QTest::newRow("unclosed quote runs to end") << "\"a b" << QStringList{"a b"};
    QTest::newRow("two quoted back to back") << "\"a\"\"b\"" << QStringList{"a", "b"};
    QTest::newRow("cyrillic") << "/t \"Тест 1.tst\"" << QStringList{"/t", "Тест 1.tst"};
}

void TestCommandLine::tokenize() {
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    QCOMPARE(qd::cmdline::tokenize(line), tokens);
}

void TestCommandLine::joinArguments_data() {
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("path with blank") << QStringList{"/t", "/home/u/My tests/a b.tst"}
                                     << QStringList{"/t", "/home/u/My tests/a b.tst"};
    QTest::newRow("empty argument keeps place") << QStringList{"/passw", "", "/preview", "x.tst"}
                                                << QStringList{"/passw", "", "/preview", "x.tst"};
    // The tokenizer knows no escape for a quote, so an argument cannot keep one. Left in, the
    // quote in a"b c would close the quoted token right after a.
    QTest::newRow("quote in argument dropped")
        << QStringList{"a\"b c", "d"} << QStringList{"ab c", "d"};
    QTest::newRow("tab kept") << QStringList{"a\tb"} << QStringList{"a\tb"};
}

// Checks the round trip and not the joined text, so the way arguments are quoted may change as
// long as tokenize gives the same list back.
void TestCommandLine::joinArguments() {
    QFETCH(QStringList, argv);
    QFETCH(QStringList, tokens);
    QCOMPARE(qd::cmdline::tokenize(qd::cmdline::joinArguments(argv)), tokens);
}

void TestCommandLine::startupOptions_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("passw");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("preview"); // "-" for none
    // canPreview accepts every path that ends in ".tst".
    QTest::newRow("full review start")
        << QStringList{"/parent", "Quadrell - report", "/passw", "", "/preview", "/r/a b.tst"} << ""
        << "Quadrell - report"
        << "/r/a b.tst";
    // Reading stops at the first accepted preview, so passw stays empty and "secret" is not seen.
    QTest::newRow("passw after preview is not read")
        << QStringList{"/preview", "a.tst", "/passw", "secret"} << ""
        << ""
        << "a.tst";
    // /passw takes the next token as its value without consuming it. The token /preview is
    // therefore first the password and then, on the next step, an option of its own with a.tst as
    // its value.
    QTest::newRow("passw swallows preview, then preview is an option")
        << QStringList{"/passw", "/preview", "a.tst"} << "/preview"
        << ""
        << "a.tst";
    QTest::newRow("capitals, value keeps case") << QStringList{"/PREVIEW", "Dir/A.tst"} << ""
                                                << ""
                                                << "Dir/A.tst";
    QTest::newRow("preview last is ignored") << QStringList{"/preview"} << ""
                                             << ""
                                             << "-";
    // A refused path does not stop the reading: /passw after it is still found, and no preview is
    // set.
    QTest::newRow("preview of a file that does not open")
        << QStringList{"/preview", "missing.txt", "/passw", "p"} << "p"
        << ""
        << "-";
    QTest::newRow("first qualifying preview")
        << QStringList{"/preview", "bad", "/preview", "b.tst"} << ""
        << ""
        << "b.tst";
    QTest::newRow("passw last is empty") << QStringList{"/passw"} << ""
                                         << ""
                                         << "-";
    QTest::newRow("parent value") << QStringList{"/parent", "cap"} << ""
                                  << "cap"
                                  << "-";
    // The value of /t is skipped. If /passw were read as an option here, the password would come
    // out as "/preview" instead of empty.
    QTest::newRow("path after /t is no option")
        << QStringList{"/t", "/passw", "/preview", "a.tst"} << ""
        << ""
        << "a.tst";
}

void TestCommandLine::startupOptions() {
    QFETCH(QStringList, tokens);
    QFETCH(QString, passw);
    QFETCH(QString, parent);
    QFETCH(QString, preview);
    // The lambda stands in for the check that a file can be opened, so the rows steer acceptance
    // by the ending of the name alone.
    const StartupOptions o = readStartupOptions(
        tokens, [](const QString &p) { return p.endsWith(QLatin1String(".tst")); });
    QCOMPARE(o.cmdPassw, passw);
    QCOMPARE(o.parentCaption, parent);
    QCOMPARE(o.previewPath.value_or(QStringLiteral("-")), preview);
}

void TestCommandLine::loginOptions_data() {
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QStringList>("files");
    // No row may use -1 as a typed count, as it could not be told from an absent one. Zero is a
    // real value here, see "-q 0 is read".
    QTest::addColumn<int>("count"); // -1 for none
    QTest::addColumn<bool>("help");
    QTest::newRow("nothing") << QStringList{} << QStringList{} << -1 << false;
    QTest::newRow("-t and -q") << QStringList{"-t", "a.tst", "-q", "5"} << QStringList{"a.tst"} << 5
                               << false;
    QTest::newRow("capital /T /Q")
        << QStringList{"/T", "A.tst", "/Q", "3"} << QStringList{"A.tst"} << 3 << false;
    QTest::newRow("-t last has no value") << QStringList{"-t"} << QStringList{} << -1 << false;
    QTest::newRow("-q last has no value") << QStringList{"-q"} << QStringList{} << -1 << false;
    QTest::newRow("last -q wins") << QStringList{"-q", "3", "/q", "7"} << QStringList{} << 7
                                  << false;
    // A value that is no number leaves the earlier count alone: 4 stays, it is not reset to none
    // or 0.
    QTest::newRow("-q abc is as absent")
        << QStringList{"-q", "4", "-q", "abc"} << QStringList{} << 4 << false;
    // The reader does no range check, so 0 and 99999 come through as typed. Limits are applied by
    // the login rules, which know the number of questions.
    QTest::newRow("-q 0 is read") << QStringList{"/q", "0"} << QStringList{} << 0 << false;
    QTest::newRow("-q 99999 is read")
        << QStringList{"/q", "99999"} << QStringList{} << 99999 << false;
    // Help ends the reading: options before it keep their effect, those after it are not looked
    // at, so the count remains absent.
    QTest::newRow("-t before -h applied")
        << QStringList{"-t", "a.tst", "-h", "-q", "3"} << QStringList{"a.tst"} << -1 << true;
    QTest::newRow("-t after -h not read")
        << QStringList{"/?", "-t", "a.tst"} << QStringList{} << -1 << true;
    QTest::newRow("-? and /h") << QStringList{"-?"} << QStringList{} << -1 << true;
    // A value that begins with a slash is consumed together with /t. Otherwise an absolute path
    // could be taken for an option, and this row would ask for help.
    QTest::newRow("absolute path is the value of /t, never /h")
        << QStringList{"/t", "/h"} << QStringList{"/h"} << -1 << false;
    QTest::newRow("absolute path value, then options")
        << QStringList{"/t", "/home/u/a.tst", "/q", "2"} << QStringList{"/home/u/a.tst"} << 2
        << false;
    // A value without a leading slash is read twice: -q becomes a test file and then also the
    // option that takes 3. Compare the row with /t and /h, where the value is used once.
    QTest::newRow("relative value is still looked at")
        << QStringList{"-t", "-q", "3"} << QStringList{"-q"} << 3 << false;
    QTest::newRow("several -t") << QStringList{"-t", "a.tst", "-t", "b.tst"}
                                << QStringList{"a.tst", "b.tst"} << -1 << false;
}

// Both the file list and the count are compared on each row, so an option that leaks into the
// other's value shows up.
void TestCommandLine::loginOptions() {
    QFETCH(QStringList, tokens);
    QFETCH(QStringList, files);
    QFETCH(int, count);
    QFETCH(bool, help);
    const LoginOptions o = readLoginOptions(tokens);
    QCOMPARE(o.testFiles, files);
    QCOMPARE(o.questionCount.value_or(-1), count);
    QCOMPARE(o.help, help);
}

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
