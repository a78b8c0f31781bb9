/*
 * Runs the settings store against a real file in a temporary folder, which XDG_CONFIG_HOME points
 * to for the length of one test. The tests save, read and delete through the public functions, and
 * several also inspect the bytes of the file to see what a write left alone. For the tests with
 * several processes the program starts copies of itself: main sees --writer and runs the small
 * writing loop instead of the tests. The copies inherit the environment, so they work on the same
 * file as the test that started them.
 */
#include "platform/settings/settings.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace settings = qd::settings;

namespace {

// Child mode: write `count` values "<prefix>_<i>" into section Race, each its own write.
int runWriter(const char *prefix, int count) {
    // The value repeats its key, as alpha_0 and alpha_0=v, so the parent can tell that a value
    // ended up under the right key. The first failed write ends the process with code 2, which the
    // parent sees as an exit code other than 0.
    for (int i = 0; i < count; ++i) {
        const QString key = QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i);
        if (!settings::saveSetting(QStringLiteral("Race"), key, key + QStringLiteral("=v")))
            return 2;
    }
    return 0;
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so every row
// of roundTrip starts without a settings file.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fileUnderConfigHome();
    void roundTrip_data();
    void roundTrip();
    void absentAndEmptyDiffer();
    void namesIgnoreCase();
    void handWrittenFile();
    void deleting();
    void garbageFileIsKept();
    void unreadableFileIsNotReplaced();
    void twoProcessesKeepEachOthersValues();
    void readWhileOthersWrite();

private:
    // Destroying the QTemporaryDir deletes the folder and the settings file in it.
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome;
};

// The variable must be set before the first call to the store and before a child process is
// started, since a child gets the environment as it is at its start.
void TestSettings::init() {
    m_home = std::make_unique<QTemporaryDir>();
    m_oldHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
}

// The old value goes back before the folder is deleted, so the variable does not name a folder
// that is gone.
void TestSettings::cleanup() {
    qputenv("XDG_CONFIG_HOME", m_oldHome);
    m_home.reset();
}

void TestSettings::fileUnderConfigHome() {
    // The path is asked for again after each change of the variable, so it must follow the
    // environment and not be remembered from the first call.
    QCOMPARE(settings::filePath(), m_home->path() + "/Quadrell/Quadrell.ini");
    qputenv("XDG_CONFIG_HOME", "relative/dir"); // not absolute: ignored
    QCOMPARE(settings::filePath(), QDir::homePath() + "/.config/Quadrell/Quadrell.ini");
    qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
}

// Each row is a name or value that a file of plain "key=value" lines could garble: line breaks,
// delimiters, edge blanks, or text that looks like a section or comment. roundTrip expects all of
// them back unchanged.
void TestSettings::roundTrip_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Admin"
                           << "autoupdate"
                           << "1";
    QTest::newRow("empty") << "Client"
                           << "OldAppForTst"
                           << "";
    QTest::newRow("CR LF") << "Report"
                           << "Text"
                           << "line 1\r\nline 2\r\n";
    // A lone CR and a lone LF must come back as they were, not turned into each other or into CR
    // LF.
    QTest::newRow("lone CR and LF") << "Report"
                                    << "Text"
                                    << "a\rb\nc";
    QTest::newRow("delimiters") << "Admin"
                                << "K"
                                << "a=b; c [d] # e";
    QTest::newRow("blanks at both ends") << "Admin"
                                         << "K"
                                         << "  padded\t ";
    QTest::newRow("only blanks") << "Admin"
                                 << "K"
                                 << "   ";
    QTest::newRow("backslashes") << "Admin"
                                 << "Path"
                                 << "C:\\temp\\new\\x41\\";
    QTest::newRow("non-ASCII") << "Language"
                               << "Language" << QString::fromUtf8("Русский ß € 中 😀");
    // The literal is split after \x7f because b is a hex digit and would be taken into the escape.
    // The zero character is added separately, since fromUtf8 would stop at it.
    QTest::newRow("controls") << "Admin"
                              << "K"
                              << QString::fromUtf8("a\x01\x1f\x7f"
                                                   "b") +
                                     QChar(0) + "z";
    // Half of a surrogate pair has no valid UTF-8 form, so a plain conversion to UTF-8 would lose
    // it.
    QTest::newRow("lone surrogate") << "Admin"
                                    << "K" << QString(QChar(0xd800)) + "x";
    QTest::newRow("value like a section") << "Admin"
                                          << "K"
                                          << "[Client]";
    QTest::newRow("key with '='") << "Admin"
                                  << "a=b"
                                  << "v";
    QTest::newRow("key like a section") << "Admin"
                                        << "[Client]"
                                        << "v";
    QTest::newRow("key like a comment") << "Admin"
                                        << ";x"
                                        << "v";
    QTest::newRow("key with blanks") << "Admin"
                                     << " k "
                                     << "v";
    QTest::newRow("section with ']'") << "A]B"
                                      << "k"
                                      << "v";
    // Blanks other than the ASCII one are data, at the edges too.
    for (const char16_t blank : {u'\u00a0', u'\u3000', u'\u2028', u'\u0085', u'\u2009'}) {
        // QString::trimmed() strips these characters as well, so code that used it to drop blanks
        // around names and values would lose them.
        const QString b(QChar{blank});
        // The code in hex, such as a0 or 3000, keeps the row names distinct.
        const QByteArray tag = QByteArray::number(uint(blank), 16);
        QTest::newRow("value with U+" + tag) << "Admin"
                                             << "K" << b + "v" + b;
        QTest::newRow("key with U+" + tag) << "Admin" << b + "k" + b << "v";
        QTest::newRow("section with U+" + tag) << b + "S" + b << "k"
                                               << "v";
        QTest::newRow("only U+" + tag) << "Admin"
                                       << "K" << b;
    }
    QTest::newRow("registry-like section") << "HKEY_CURRENT_USER\\Software\\X"
                                           << "@"
                                           << "v";
}

void TestSettings::roundTrip() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // Another section gets one value before and one after the tested save, so damage shows both in
    // what was already there and in what is written later.
    QVERIFY(settings::saveSetting("Other", "Before", "1"));
    QVERIFY(settings::saveSetting(section, key, value));
    QVERIFY(settings::saveSetting("Other", "After", "2"));
    QCOMPARE(settings::value(section, key), std::optional<QString>(value));
    // The escaping of one value must not disturb its neighbours.
    QCOMPARE(settings::getSetting("Other", "Before"), "1");
    QCOMPARE(settings::getSetting("Other", "After"), "2");
    // There must be exactly Other and the section of the row. A value such as [Client] written
    // without escaping could show up as a third.
    QCOMPARE(settings::sections().size(), 2);
    // Saving the same value again finds it: the file stays as it was.
    const QByteArray before = fixture::readBytes(settings::filePath());
    QVERIFY(settings::saveSetting(section, key, value));
    QCOMPARE(fixture::readBytes(settings::filePath()), before);
}

void TestSettings::absentAndEmptyDiffer() {
    QCOMPARE(settings::value("Admin", "x"), std::nullopt); // no file at all
    QVERIFY(!QFile::exists(settings::filePath()));         // reading made none
    QVERIFY(settings::saveSetting("Admin", "empty", ""));
    // An optional with an empty string in it is a value that is there; nullopt means that there is
    // none.
    QCOMPARE(settings::value("Admin", "empty"), std::optional<QString>(QString()));
    QCOMPARE(settings::value("Admin", "missing"), std::nullopt);
    QCOMPARE(settings::value("Client", "empty"), std::nullopt);
    // The default stands in for a missing value, but an empty value that was saved is returned as
    // empty.
    QCOMPARE(settings::getSetting("Admin", "missing", "dflt"), "dflt");
    QCOMPARE(settings::getSetting("Admin", "empty", "dflt"), "");
}

void TestSettings::namesIgnoreCase() {
    QVERIFY(settings::saveSetting("Admin", "AutoUpdate", "1"));
    QCOMPARE(settings::getSetting("admin", "autoupdate"), "1");
    QVERIFY(settings::saveSetting("ADMIN", "AUTOUPDATE", "0"));
    QCOMPARE(settings::getSetting("Admin", "AutoUpdate"), "0");
    QCOMPARE(fixture::readBytes(settings::filePath()).count("="), 1); // replaced, not added
    QCOMPARE(settings::getSetting("Админ", "x", "-"), "-");
    // Ignoring case must work beyond ASCII too: ЯЗЫК and ключ find what was saved as Язык and
    // Ключ.
    QVERIFY(settings::saveSetting("Язык", "Ключ", "v"));
    QCOMPARE(settings::getSetting("ЯЗЫК", "ключ"), "v");
}

void TestSettings::handWrittenFile() {
    // The file has what a person might write: a comment, blanks around a name and its value, CR LF
    // line ends, an empty line and a key given twice.
    QVERIFY(fixture::writeBytes(settings::filePath(), "; made by hand\r\n"
                                                      "[Admin]\r\n"
                                                      "  autoupdate = 1  \r\n"
                                                      "DontShowSplashScreen=1\r\n"
                                                      "autoupdate=second\r\n"
                                                      "\r\n"
                                                      "[Client]\r\n"
                                                      "x=y\r\n"));
    QCOMPARE(settings::getSetting("Admin", "AutoUpdate"), "1"); // the first one counts
    QCOMPARE(settings::getSetting("Client", "X"), "y");
    QVERIFY(settings::saveSetting("Admin", "New", "n"));
    QVERIFY(settings::saveSetting("Admin", "AUTOUPDATE", "0"));
    const QByteArray after = fixture::readBytes(settings::filePath());
    QVERIFY(after.startsWith("; made by hand\r\n[Admin]\r\n"));
    // The search is case-sensitive, so a count of 1 also shows that the remaining line kept the
    // spelling autoupdate, although the save named AUTOUPDATE. A line rewritten in capitals would
    // give 0.
    QCOMPARE(after.count("utoupdate"), 1); // the duplicate went with the update
    QCOMPARE(settings::getSetting("Admin", "autoupdate"), "0");
    QCOMPARE(settings::getSetting("Admin", "new"), "n");
    QCOMPARE(settings::getSetting("Client", "x"), "y");
    // A new value of an existing section lands in it, not after the next section.
    QVERIFY(after.indexOf("New=n") < after.indexOf("[Client]"));
}

void TestSettings::deleting() {
    QVERIFY(settings::deleteSetting("Admin", "x")); // nothing there: fine, no file made
    QVERIFY(!QFile::exists(settings::filePath()));
    QVERIFY(settings::saveSetting("Admin", "a", "1"));
    QVERIFY(settings::saveSetting("Admin", "b", "2"));
    QVERIFY(settings::saveSetting("Client", "a", "3"));
    // Other case than in the save, and Client has a key of the same name, which must survive.
    QVERIFY(settings::deleteSetting("admin", "A"));
    QCOMPARE(settings::value("Admin", "a"), std::nullopt);
    QCOMPARE(settings::getSetting("Admin", "b"), "2");
    QCOMPARE(settings::getSetting("Client", "a"), "3");
    // Without a key the whole section goes. It must also vanish from the list of sections, not
    // stay there empty.
    QVERIFY(settings::deleteSetting("Admin"));
    QCOMPARE(settings::value("Admin", "b"), std::nullopt);
    QCOMPARE(settings::sections(), QStringList{"Client"});
}

void TestSettings::garbageFileIsKept() {
    // The factor 37 is odd, so the formula runs through all 256 byte values, twice in 512 steps:
    // 11, 48, 85 and so on. The bytes are the same in each run, and zero bytes and line ends are
    // among them.
    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage += char((i * 37 + 11) & 0xff);
    // Adds bytes that are not valid UTF-8, a section header without its closing bracket and a line
    // with no key before the equals sign.
    garbage += "\n\xff\xfe[Admin\n=novalue\n";
    QVERIFY(fixture::writeBytes(settings::filePath(), garbage));
    QCOMPARE(settings::value("Admin", "x"), std::nullopt);
    (void)settings::sections();
    QCOMPARE(fixture::readBytes(settings::filePath()), garbage); // reads never touch it
    QVERIFY(settings::saveSetting("Admin", "x", "1"));
    QCOMPARE(settings::getSetting("Admin", "x"), "1");
    QVERIFY(fixture::readBytes(settings::filePath()).startsWith(garbage)); // not thrown away either
}

void TestSettings::unreadableFileIsNotReplaced() {
    // A folder in the file's place cannot be read, whoever we run as.
    QVERIFY(QDir().mkpath(settings::filePath()));
    QCOMPARE(settings::value("Admin", "x"), std::nullopt);
    // A store that cannot be read gives no value, just like a missing one, but the save has to
    // report failure. With no file at all, as in absentAndEmptyDiffer, the save succeeds.
    QVERIFY(!settings::saveSetting("Admin", "x", "1"));
    QVERIFY(QFileInfo(settings::filePath()).isDir());
}

void TestSettings::twoProcessesKeepEachOthersValues() {
    const int count = 150;
    QList<QProcess *> writers;
    for (const char *prefix : {"alpha", "beta", "gamma"}) {
        // The test object is the parent of the processes and deletes them at its end, also when a
        // failed check leaves the function early.
        auto *p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        // With the program name these make four arguments, which is what main tests for.
        p->setArguments({"--writer", prefix, QString::number(count)});
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        writers << p;
    }
    // Starting them in a loop of their own, after all are set up, lets their writes overlap as
    // much as possible.
    for (QProcess *p : writers)
        p->start();
    for (QProcess *p : writers) {
        // Waits at most two minutes for a process. The exit status is checked before the exit code
        // because the code means nothing after a crash.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    // Counts instead of stopping at the first loss, so the log names all lost keys. All 3 * 150 =
    // 450 values must be there.
    int found = 0;
    for (const char *prefix : {"alpha", "beta", "gamma"}) {
        for (int i = 0; i < count; ++i) {
            const QString key = QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i);
            if (settings::getSetting("Race", key) == key + "=v")
                ++found;
            else
                qWarning("lost %s", qPrintable(key));
        }
    }
    QCOMPARE(found, 3 * count);
    // No temporary files are left beside the store.
    const QStringList left =
        QDir(QFileInfo(settings::filePath()).absolutePath()).entryList(QDir::Files);
    // The lock file is expected to stay. The extra brackets keep the comma in the list from
    // splitting the macro's arguments.
    QCOMPARE(left, (QStringList{"Quadrell.ini", "Quadrell.ini.lock"}));
}

// A value that is there must never read as missing because another program is replacing the
// file at that moment.
void TestSettings::readWhileOthersWrite() {
    // Saved before the writers start. They write to section Race alone, so this value must read
    // the same throughout.
    QVERIFY(settings::saveSetting("Stable", "Key", "here"));
    QList<QProcess *> writers;
    for (const char *prefix : {"w1", "w2", "w3"}) {
        auto *p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({"--writer", prefix, "400"});
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        writers << p;
        p->start();
    }
    // True while at least one writer has not ended.
    auto running = [&] {
        for (QProcess *p : writers)
            if (p->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    for (QProcess *p : writers)
        QVERIFY(p->waitForStarted());
    int reads = 0, misses = 0;
    while (running()) {
        // Fifty reads between two looks at the processes keep most of the time on reading while
        // the file changes.
        for (int i = 0; i < 50; ++i, ++reads) {
            if (settings::value("Stable", "Key") != std::optional<QString>(QStringLiteral("here")))
                ++misses;
        }
        // QProcess learns through events that a child has ended. Without this call the states
        // would not change and the loop would not end.
        QCoreApplication::processEvents();
    }
    for (QProcess *p : writers)
        QCOMPARE(p->exitCode(), 0);
    // The number of reads depends on the speed of the machine, so it is logged and not checked.
    qInfo("%d reads while others wrote", reads);
    QCOMPARE(misses, 0);
}

// Written out instead of QTEST_MAIN because the writer mode must be recognised before any test
// runs. A child returns here with the result of runWriter as its exit code.
int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(argv[2], std::atoi(argv[3]));
    // The application object must exist before the tests, which use applicationFilePath() and
    // process events.
    QCoreApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
