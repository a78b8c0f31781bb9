// The .tst association in a home of its own: what is written, what the desktop's tools make of
// it, and that a previous default comes back.
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "editor/main/mdlAssociatingFile.h"
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace assoc = editor::mdlAssociatingFile;

namespace {

// The tool's error output is merged into its normal output, so a complaint shows up in the
// returned text. The text is trimmed, so a tool that prints only a line break gives an empty
// string; registerAndRemove relies on that after the removal.
QString run(const QString &tool, const QStringList &args, int *exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll()).trimmed();
}

// A file that is missing or can't be opened reads as an empty string, so a check for contained
// text fails on it like on any other wrong content.
QString readText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The tests share one temporary directory. init() runs before each test function and each data row
// and empties it, so a row never meets the files of the one before.
class tst_Association : public QObject {
    Q_OBJECT
    QTemporaryDir home;

private slots:
    void init() {
        QVERIFY(home.isValid());
        // This deletes the directory itself as well as its contents, hence the mkpath that
        // follows.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        // Child processes inherit these variables, so xdg-mime looks at the same home as the code
        // under test.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        // Nothing creates this directory: entries and defaults installed on the machine must not
        // answer for the test's own.
        qputenv("XDG_DATA_DIRS", (home.path() + QStringLiteral("/none")).toUtf8());
    }

    void iniEditingKeepsTheRest() {
        const QString text = QStringLiteral("[Default Applications]\ntext/plain=ed.desktop\n\n"
                                            "[Other]\nkey=value\n");
        QString t =
            assoc::withIniValue(text, QStringLiteral("Default Applications"),
                                QStringLiteral("application/x-a"), QStringLiteral("a.desktop"));
        QCOMPARE(assoc::iniValue(t, QStringLiteral("Default Applications"),
                                 QStringLiteral("text/plain")),
                 QStringLiteral("ed.desktop"));
        QCOMPARE(assoc::iniValue(t, QStringLiteral("Default Applications"),
                                 QStringLiteral("application/x-a")),
                 QStringLiteral("a.desktop"));
        QCOMPARE(assoc::iniValue(t, QStringLiteral("Other"), QStringLiteral("key")),
                 QStringLiteral("value"));
        // A null value takes the key out again. The result must equal the starting text character
        // for character, blank line between the groups included.
        t = assoc::withIniValue(t, QStringLiteral("Default Applications"),
                                QStringLiteral("application/x-a"), QString());
        QCOMPARE(t, text);
    }

    void execArguments_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        // What a path becomes in an Exec line: a blank or a dollar puts it in double quotes, and
        // the dollar also gets a backslash, so /opt/$x/c becomes "/opt/\$x/c". A percent sign is
        // doubled without quotes, since a single one starts a field code such as %f.
        QTest::newRow("plain") << "/opt/q/client"
                               << "/opt/q/client";
        QTest::newRow("blank") << "/opt/my q/client"
                               << "\"/opt/my q/client\"";
        QTest::newRow("dollar") << "/opt/$x/c"
                                << "\"/opt/\\$x/c\"";
        QTest::newRow("percent") << "/opt/100%/c"
                                 << "/opt/100%%/c";
    }
    void execArguments() {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(assoc::execArgument(argument), written);
    }

    void registerAndRemove() {
        QVERIFY(!assoc::IsAssociated());
        qd::ScriptedPrompter prompter;
        // The prompter stands ready before the call, so that a question, had one been asked, would
        // be counted below.
        assoc::AssociateFile(true);
        QCOMPARE(prompter.messages.size(), 0); // nobody owned test files: nothing asked
        QVERIFY(assoc::IsAssociated());
        const QString entry = readText(assoc::desktopEntryPath());
        QVERIFY(
            entry.contains(QStringLiteral("Name=") + mdlLanguage::GetLangString(630).trimmed()));
        QVERIFY(entry.contains(QStringLiteral("[Desktop Action Open]")));
        QVERIFY(entry.contains(QStringLiteral(" /t %f")));
        QVERIFY(readText(assoc::mimePackagePath()).contains(QStringLiteral("*.tst")));

        // An empty path means the tool isn't installed. Its checks are then left out, and the test
        // ends as skipped.
        const QString validate =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validate.isEmpty()) {
            int code = -1;
            const QString out = run(validate, {assoc::desktopEntryPath()}, &code);
            QVERIFY2(code == 0 && !out.contains(QStringLiteral("error")), qPrintable(out));
        }
        // xdg-mime works out the default by its own reading of the files, so it confirms what
        // IsAssociated says independently.
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (!xdgMime.isEmpty())
            QCOMPARE(
                run(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), assoc::MimeType}),
                assoc::DesktopFile);

        assoc::AssociateFile(false);
        QVERIFY(!assoc::IsAssociated());
        QVERIFY(!QFile::exists(assoc::desktopEntryPath()));
        QVERIFY(assoc::CurrentDefault().isEmpty());
        if (!xdgMime.isEmpty())
            QCOMPARE(
                run(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), assoc::MimeType}),
                QString());
        // The skip comes last, so the checks that need no tools have run by then and can still
        // fail the test.
        if (validate.isEmpty() || xdgMime.isEmpty())
            QSKIP("desktop-file-validate or xdg-mime is not installed: the desktop's view was not "
                  "checked");
    }

    void anotherOwner_data() {
        QTest::addColumn<qd::MsgResult>("answer");
        QTest::newRow("no") << qd::MsgResult::No;
        QTest::newRow("yes") << qd::MsgResult::Yes;
    }
    void anotherOwner() {
        QFETCH(qd::MsgResult, answer);
        const QString mimeapps = assoc::mimeAppsPath();
        // init() leaves the home empty, so the folder has to exist before the file can be opened
        // for writing.
        QDir().mkpath(QFileInfo(mimeapps).absolutePath());
        const QString before = QStringLiteral("[Default Applications]\n") + assoc::MimeType +
                               QStringLiteral("=other.desktop\n");
        {
            // The block ends the file's life here: its destructor writes out and closes it before
            // AssociateFile reads it.
            QFile f(mimeapps);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before.toUtf8());
        }
        qd::ScriptedPrompter prompter;
        prompter.answers << answer;
        assoc::AssociateFile(true);
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.first().textId, 631);
        // After a No the file must be byte for byte as it was, and the other program stays the
        // default.
        if (answer == qd::MsgResult::No) {
            QCOMPARE(readText(mimeapps), before);
            QVERIFY(!assoc::IsAssociated());
            return;
        }
        QVERIFY(assoc::IsAssociated());
        // After a Yes the previous default is kept in a setting. Removing the association puts it
        // back and deletes the setting.
        QCOMPARE(qd::settings::getSetting(QStringLiteral("Client"), QStringLiteral("OldAppForTst")),
                 QStringLiteral("other.desktop"));
        assoc::AssociateFile(false);
        QCOMPARE(assoc::CurrentDefault(), QStringLiteral("other.desktop"));
        QVERIFY(!qd::settings::value(QStringLiteral("Client"), QStringLiteral("OldAppForTst")));
    }

    void magicIsTheEncipheredDeclaration() {
        const QByteArray magic = assoc::testFileMagic();
        QCOMPARE(magic.size(), 21);
        // The first magic byte must appear in the package as a backslash, an x and two hex digits,
        // padded with a zero: 10 is written \x0a. The cast to quint8 keeps the number between 0
        // and 255.
        QVERIFY(assoc::mimePackageText().contains(
            QStringLiteral("\\x%1").arg(quint8(magic[0]), 2, 16, QLatin1Char('0'))));
    }
};

QTEST_MAIN(tst_Association)
#include "tst_association.moc"
