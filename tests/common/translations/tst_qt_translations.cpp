#include "common/QtTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

// The standard dialogs follow the user's locale: a Russian user gets Russian buttons.
class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void russianLocale() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(qd::installQtTranslations());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Отмена"));
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
