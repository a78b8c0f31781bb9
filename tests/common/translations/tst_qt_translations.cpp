#include "common/mdlLanguage.h"
#include "common/qt_translations.h"
#include "platform/settings/settings.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString cancelText() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
} // namespace

// Qt's own dialog texts speak the interface language in use, whatever the system locale.
class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A locale unlike every language below: nothing may follow it.
        qputenv("LC_ALL", "fr_FR.UTF-8");
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    void byLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Russian") << "Russian" << true << QString::fromUtf8("Отмена");
        QTest::newRow("name in any case") << "rUSSIAN" << true << QString::fromUtf8("Отмена");
        QTest::newRow("German") << "German" << true << "Abbrechen";
        QTest::newRow("Ukrainian") << "Ukrainian" << true << QString::fromUtf8("Скасувати");
        QTest::newRow("English needs none") << "English" << true << "Cancel";
        QTest::newRow("unknown name: Qt's own English") << "Klingon" << false << "Cancel";
    }
    void byLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, found);
        QFETCH(QString, cancel);
        // Start from another language each time: the old translations must go.
        QVERIFY(qd::installQtTranslations(QStringLiteral("Russian")));
        QCOMPARE(qd::installQtTranslations(language), found);
        QCOMPARE(cancelText(), cancel);
    }

    void localeOfLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("expected");
        QTest::newRow("English") << "English" << int(QLocale::English);
        QTest::newRow("Belorussian, the library's spelling")
            << "Belorussian" << int(QLocale::Belarusian);
        QTest::newRow("Belarusian") << "belarusian" << int(QLocale::Belarusian);
        QTest::newRow("empty") << "" << int(QLocale::C);
        QTest::newRow("a file name of no language") << "MyTranslation" << int(QLocale::C);
    }
    void localeOfLanguage() {
        QFETCH(QString, language);
        QFETCH(int, expected);
        QCOMPARE(int(qd::localeOfLanguage(language).language()), expected);
    }

    // Choosing the interface language takes Qt's texts along: the library's language when it
    // loads, the built-in Russian when it is missing or when Russian is chosen.
    void followTheInterfaceLanguage() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("QUADRELL_HOME", home.path().toUtf8());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("language")));
        QVERIFY(QFile::copy(QStringLiteral(QD_TEST_DATA "/language/English.dll"),
                            home.filePath(QStringLiteral("language/English.dll"))));
        qd::ScriptedPrompter prompter;

        qd::settings::saveSetting("Language", "Language", "English");
        mdlLanguage::InitLanguage();
        QCOMPARE(mdlLanguage::InterfaceLanguage(), QStringLiteral("English"));
        QCOMPARE(cancelText(), QStringLiteral("Cancel"));

        qd::settings::saveSetting("Language", "Language", "Russian");
        mdlLanguage::InitLanguage();
        QCOMPARE(mdlLanguage::InterfaceLanguage(), QStringLiteral("Russian"));
        QCOMPARE(cancelText(), QString::fromUtf8("Отмена"));

        // German has no library here: the texts stay Russian, and so do Qt's.
        qd::settings::saveSetting("Language", "Language", "German");
        mdlLanguage::InitLanguage();
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(mdlLanguage::InterfaceLanguage(), QStringLiteral("Russian"));
        QCOMPARE(cancelText(), QString::fromUtf8("Отмена"));
        qd::settings::deleteSetting("Language", "Language");
        mdlLanguage::FreeLanguageDll();
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
