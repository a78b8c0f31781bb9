/*
 * Exercises the Registry calls with Qt Test, root by root. Values under HKEY_CURRENT_USER are
 * written and read through SetValue and GetValue, and some are cross-checked through qd::settings,
 * which has to see the same data. Qt Test runs init before each test function and each data row,
 * so a case starts with an empty configuration directory and cleanup drops it afterwards.
 * HKEY_CLASSES_ROOT works through a backend that a test plugs in, here a map the test can inspect
 * directly.
 */
#include "common/Registry.h"
#include "platform/settings/settings.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

using namespace Registry;

namespace {

// A classes-root store in memory, standing in for the file association's.
class MemoryBackend : public Backend {
public:
    // The map belongs to the test and is not copied, so it has to outlive the backend.
    explicit MemoryBackend(QMap<QString, QString> *values) : m_values(values) {}
    bool available() const override { return true; }
    std::optional<QString> getValue(const QString &key, const QString &name) override {
        // Key and name are joined with '|', so the default value of ".tst" is stored under
        // ".tst|". The match is exact, including case.
        const auto it = m_values->constFind(key + '|' + name);
        return it == m_values->constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    bool setValue(const QString &key, const QString &name, const QString &data) override {
        m_values->insert(key + '|' + name, data);
        return true;
    }
    bool deleteKey(const QString &) override { return false; }
    bool deleteValue(const QString &key, const QString &name) override {
        // QMap::remove returns how many entries went, so deleting an absent value reports false.
        return m_values->remove(key + '|' + name) > 0;
    }

private:
    QMap<QString, QString> *m_values;
};

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void programSectionsAreSettingsSections();
    void readingMissingCreatesNothing();
    void deleting();
    void classesRootSeam();
    void otherRoots();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestRegistry::init() {
    m_config = std::make_unique<QTemporaryDir>();
    // Must be set before a test's first registry or settings call, so that the store lands in the
    // fresh directory.
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
}

void TestRegistry::cleanup() {
    m_config.reset();
}

void TestRegistry::roundTrip_data() {
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("data");
    QTest::newRow("language") << SectionKey("Language") << "Language"
                              << "English";
    // An empty string that was stored must come back as a present, empty value, not as
    // std::nullopt.
    QTest::newRow("empty data") << SectionKey("Client") << "OldAppForTst"
                                << "";
    QTest::newRow("default value") << SectionKey("Client") << ""
                                   << "x";
    // Mixes a Cyrillic letter, a line break and the characters '=' and ';', which a line-based
    // text store has to escape to return them unchanged.
    QTest::newRow("other key") << "Software\\Other\\Deep"
                               << "v" << QString::fromUtf8("Ж\r\n=;");
    QTest::newRow("key spelled with '/'") << "Software/Quadrell/Admin"
                                          << "a"
                                          << "1";
}

void TestRegistry::roundTrip() {
    QFETCH(QString, subKey);
    QFETCH(QString, name);
    QFETCH(QString, data);
    QVERIFY(SetValue(HKEY_CURRENT_USER, subKey, name, data));
    QCOMPARE(GetValue(HKEY_CURRENT_USER, subKey, name), std::optional<QString>(data));
    // Key and name are found regardless of case: a value written as "Language" is read back as
    // "language" under the upper-cased key.
    QCOMPARE(GetValue(HKEY_CURRENT_USER, subKey.toUpper(), name.toLower()),
             std::optional<QString>(data));
    QCOMPARE(GetValue(HKEY_CURRENT_USER, subKey, name + "x"), std::nullopt);
}

void TestRegistry::programSectionsAreSettingsSections() {
    SetValue(HKEY_CURRENT_USER, SectionKey("Language"), "Language", "German");
    QCOMPARE(qd::settings::getSetting("Language", "Language"), "German");
    // The opposite direction: saved through the settings, read through the registry, with the name
    // in another case and the key spelled out in full.
    qd::settings::saveSetting("Admin", "autoupdate", "1");
    QCOMPARE(GetValue(HKEY_CURRENT_USER, "Software\\Quadrell\\Admin", "AutoUpdate"),
             std::optional<QString>("1"));
    // A deeper key is not folded into a program section.
    SetValue(HKEY_CURRENT_USER, "Software\\Quadrell\\Admin\\Sub", "autoupdate", "2");
    QCOMPARE(qd::settings::getSetting("Admin", "autoupdate"), "1");
}

void TestRegistry::readingMissingCreatesNothing() {
    QCOMPARE(GetValue(HKEY_CURRENT_USER, "Software\\Nothing", "x"), std::nullopt);
    // Meaningful because init gave this test a new directory, so a file here could only come from
    // the read above.
    QVERIFY(!QFile::exists(qd::settings::filePath()));
}

void TestRegistry::deleting() {
    SetValue(HKEY_CURRENT_USER, SectionKey("Client"), "a", "1");
    SetValue(HKEY_CURRENT_USER, SectionKey("Client"), "b", "2");
    SetValue(HKEY_CURRENT_USER, "Software\\Other", "c", "3");
    SetValue(HKEY_CURRENT_USER, "Software\\Other\\Child", "d", "4");

    DeleteValue(HKEY_CURRENT_USER, SectionKey("Client"), "A");
    QCOMPARE(GetValue(HKEY_CURRENT_USER, SectionKey("Client"), "a"), std::nullopt);
    QCOMPARE(GetValue(HKEY_CURRENT_USER, SectionKey("Client"), "b"), std::optional<QString>("2"));

    QVERIFY(!DeleteKey(HKEY_CURRENT_USER, "Software\\Other")); // it has a subkey
    QCOMPARE(GetValue(HKEY_CURRENT_USER, "Software\\Other", "c"), std::optional<QString>("3"));
    QVERIFY(!DeleteKey(HKEY_CURRENT_USER, AppSettingsKey)); // the program sections are subkeys
    // Children go first: the parent refused deletion above while this subkey existed, and accepts
    // it once the subkey is gone.
    QVERIFY(DeleteKey(HKEY_CURRENT_USER, "Software\\Other\\Child"));
    QCOMPARE(GetValue(HKEY_CURRENT_USER, "Software\\Other\\Child", "d"), std::nullopt);
    QVERIFY(DeleteKey(HKEY_CURRENT_USER, "Software\\Other"));
    QCOMPARE(GetValue(HKEY_CURRENT_USER, "Software\\Other", "c"), std::nullopt);
    QVERIFY(DeleteKey(HKEY_CURRENT_USER, SectionKey("client")));
    QCOMPARE(GetValue(HKEY_CURRENT_USER, SectionKey("Client"), "b"), std::nullopt);
}

void TestRegistry::classesRootSeam() {
    QVERIFY(!classesRootAvailable());
    QVERIFY(!SetValue(HKEY_CLASSES_ROOT, ".tst", "", "Quadrell.Test"));
    QCOMPARE(GetValue(HKEY_CLASSES_ROOT, ".tst", ""), std::nullopt);
    QVERIFY(!QFile::exists(qd::settings::filePath())); // nothing went to the user's store

    QMap<QString, QString> values;
    setClassesRootBackend(std::make_unique<MemoryBackend>(&values));
    QVERIFY(classesRootAvailable());
    // The backslashes around the key are stripped before the backend sees it, which is why the map
    // holds ".tst|".
    QVERIFY(SetValue(HKEY_CLASSES_ROOT, "\\.tst\\", "", "Quadrell.Test"));
    QCOMPARE(values.value(".tst|"), "Quadrell.Test");
    QCOMPARE(GetValue(HKEY_CLASSES_ROOT, ".tst", ""), std::optional<QString>("Quadrell.Test"));
    QVERIFY(DeleteValue(HKEY_CLASSES_ROOT, ".tst", ""));
    QVERIFY(values.isEmpty());

    setClassesRootBackend(nullptr);
    QVERIFY(!classesRootAvailable());
}

void TestRegistry::otherRoots() {
    QVERIFY(!SetValue(HKEY_LOCAL_MACHINE, "Software\\Quadrell", "x", "1"));
    QCOMPARE(GetValue(HKEY_LOCAL_MACHINE, "Software\\Quadrell", "x"), std::nullopt);
    QCOMPARE(GetValue(0x1234, "x", "y"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
