// The English translation library made at build time: complete, true to the Russian texts'
// placeholders, template variables and line ends, readable by our own reader, and the one the
// programs load for a user whose locale is not Russian.
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/own_translator.h"
#include "common/string_table.h"
#include "platform/files/files.h"
#include "platform/rtf/rtf.h"
#include "platform/settings/settings.h"
#include "platform/winres/winres.h"
#include "support/scripted_prompter.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

const QList<int> kRtfIds{50, 51, 55, 56, 60};

QStringList matches(const QString &text, const QRegularExpression &re) {
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    out.sort();
    return out;
}

QString builtin(int id) {
    return qd::strings::builtin(id).value_or(QString());
}

} // namespace

class TestEnglishLibrary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_library = qd::winres::StringTable::load(QStringLiteral(QD_ENGLISH_DLL));
        QVERIFY2(m_library, "language/English.dll is missing or unreadable");
    }

    // Every id with a built-in text has its English text, and the library holds nothing else.
    void everyId() {
        int translated = 0;
        for (int id : qd::strings::ids()) {
            if (builtin(id).isEmpty()) {
                QVERIFY2(!m_library->text(id), qPrintable(QString::number(id)));
                continue;
            }
            QVERIFY2(m_library->text(id), qPrintable(QStringLiteral("id %1 missing").arg(id)));
            ++translated;
        }
        QCOMPARE(m_library->size(), translated);
        QVERIFY(translated > 780);
    }

    void textsMatchTheRussian_data() {
        QTest::addColumn<int>("id");
        for (int id : qd::strings::ids()) {
            if (!builtin(id).isEmpty())
                QTest::newRow(qPrintable(QString::number(id))) << id;
        }
    }
    // What code fills in or relies on stays: the placeholders, the template variables, the
    // line breaks and a closing blank; and the text is English (the two numbering styles name
    // Russian letters on purpose).
    void textsMatchTheRussian() {
        QFETCH(int, id);
        const QString ru = builtin(id);
        const QString en = m_library->text(id).value_or(QString());
        static const QRegularExpression placeholder(QStringLiteral("\\|\\d"));
        static const QRegularExpression variable(QStringLiteral("\\?\\d\\d\\?"));
        QCOMPARE(matches(en, placeholder), matches(ru, placeholder));
        QCOMPARE(matches(en, variable), matches(ru, variable));
        if (kRtfIds.contains(id))
            return; // an RTF document's line breaks are its own
        QCOMPARE(en.count(QLatin1String("\r\n")), ru.count(QLatin1String("\r\n")));
        QCOMPARE(en.endsWith(u' '), ru.endsWith(u' '));
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        if (id != 375 && id != 1316)
            QVERIFY2(!en.contains(cyrillic), qPrintable(en));
        QVERIFY(en != ru);
    }

    // The RTF documents read as RTF, with their variables in the text where the filler finds them.
    void rtfDocuments_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("words");
        QTest::newRow("50 full result sheet") << 50 << "Surname: ?01?";
        QTest::newRow("51 simple result sheet") << 51 << "Time spent: ?09? minutes.";
        QTest::newRow("55 question page") << 55 << "Answer options:";
        QTest::newRow("56 answer line") << 56 << "Answer No. ?01?";
        QTest::newRow("60 preview off") << 60 << "Preview is switched off";
    }
    void rtfDocuments() {
        QFETCH(int, id);
        QFETCH(QString, words);
        const QString en = m_library->text(id).value_or(QString());
        QVERIFY(en.startsWith(QLatin1String("{\\rtf1\\ansi")));
        QCOMPARE(en.endsWith(QLatin1String("}\r\n")), builtin(id).endsWith(QLatin1String("}\r\n")));
        const QString plain = qd::rtf::plainTextOf(en);
        QVERIFY2(plain.contains(words), qPrintable(plain));
        QCOMPARE(matches(plain, QRegularExpression(QStringLiteral("\\?\\d\\d\\?"))),
                 matches(qd::rtf::plainTextOf(builtin(id)),
                         QRegularExpression(QStringLiteral("\\?\\d\\d\\?"))));
    }

    // A user with an English (or any non-Russian) locale and no setting: the library beside the
    // programs is found and loaded, without the missing-translation box.
    void loadedForAnEnglishUser() {
        qputenv("QUADRELL_HOME",
                QFileInfo(QStringLiteral(QD_ENGLISH_DLL)).absolutePath().toUtf8() + "/..");
        qputenv("LC_ALL", "C.UTF-8");
        qd::settings::deleteSetting("Language", "Language");
        qd::ScriptedPrompter prompter;
        mdlLanguage::InitLanguage();
        QCOMPARE(prompter.messages.size(), 0);
        QCOMPARE(mdlLanguage::g_Language, QStringLiteral("English"));
        QVERIFY(mdlLanguage::g_hLangDll != 0);
        QCOMPARE(mdlLanguage::GetLangString(1000), QStringLiteral("Identification"));
        QCOMPARE(mdlLanguage::GetLangStringFormat(204, "|1", 3, "|2", 10),
                 QStringLiteral("Result 3 of 10"));
        // The programs' own messages speak English too.
        QCOMPARE(mdlLanguage::GetLangStringFormat(5004, "|1", "/srv/result.rst"),
                 QStringLiteral("The file is in use by another program (/srv/result.rst)."));
        mdlLanguage::FreeLanguageDll();
        QCOMPARE(mdlLanguage::GetLangString(5005), QStringLiteral("Это не файл результатов."));
    }

    // The platform layer's reasons, worded in English there, speak the language shown as well.
    void platformReasonsFollowTheLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder, English") << true << true << "It is a folder, not a file.";
        QTest::newRow("folder, built-in") << false << true << "Это папка, а не файл.";
        QTest::newRow("too large, English")
            << true << false << "The file is too large: more than 1 MB.";
        QTest::newRow("too large, built-in")
            << false << false << "Файл слишком велик: больше 1 МБ.";
    }
    void platformReasonsFollowTheLanguage() {
        QFETCH(bool, english);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        qd::installOwnTranslator();
        qd::installOwnTranslator(); // a second call adds nothing
        mdlLanguage::FreeLanguageDll();
        if (english)
            mdlLanguage::LoadLanguageDll(QStringLiteral(QD_ENGLISH_DLL));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = dir.path();
        if (!folder) {
            path = dir.filePath(QStringLiteral("big"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(QByteArray(1024 * 1024 + 1, 'x')) == 1024 * 1024 + 1);
        }
        const qd::files::ReadResult read = qd::files::readFile(path, 1024 * 1024);
        mdlLanguage::FreeLanguageDll();
        QVERIFY(!read.ok());
        QCOMPARE(read.error, reason);
    }

private:
    std::optional<qd::winres::StringTable> m_library;
};

QTEST_MAIN(TestEnglishLibrary)
#include "tst_english_library.moc"
