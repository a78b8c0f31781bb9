/*
 * Checks that the code page stored in the settings is applied when it is a supported number, and
 * that 1251 is used otherwise, with each row writing to its own temporary configuration folder.
 */
#include "common/code_page_setting.h"
#include "platform/codepage/codepage.h"
#include "platform/settings/settings.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCodePageSetting : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row; resetting to 1251 keeps a page applied by one row from reaching
    // the next.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_oldHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
        qd::codepage::setCurrent(1251);
    }
    void cleanup() {
        qd::codepage::setCurrent(1251);
        qputenv("XDG_CONFIG_HOME", m_oldHome);
        m_home.reset();
    }

    void applied_data() {
        QTest::addColumn<QString>("stored"); // "<absent>" for none
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << "<absent>" << 1251;
        QTest::newRow("1252") << "1252" << 1252;
        QTest::newRow("blanks around") << " 1250 " << 1250;
        QTest::newRow("not a number") << "cp1252" << 1251;
        // A valid number isn't enough: an unsupported page falls back like unreadable text.
        QTest::newRow("unsupported") << "65001" << 1251;
    }
    void applied() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (stored != "<absent>")
            QVERIFY(qd::settings::saveSetting("Language", "CodePage", stored));
        QCOMPARE(qd::applyCodePageSetting(), expected);
        // The returned page must also be the one in force.
        QCOMPARE(qd::codepage::current(), expected);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_oldHome;
};

QTEST_APPLESS_MAIN(TestCodePageSetting)
#include "tst_code_page_setting.moc"
