#include "common/frmSplashScreen.h"

#include "platform/settings/settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>

// The splash screen opens the main window exactly once, whatever ends it.
class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void endsOnce_data();
    void endsOnce();
    void checkBoxStoresSetting();
    void versionLabelHasTwoLines();
    void aboutBoxWithoutTimerStays();
};

namespace {

enum Trigger { Timer, Click, FocusLoss };

void fire(frmSplashScreen *s, Trigger t) {
    switch (t) {
    case Timer:
        s->Timer1_Timer();
        break;
    case Click:
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(5, 5));
        break;
    case FocusLoss: {
        static QWidget *other = nullptr;
        if (!other) {
            other = new QWidget;
            other->setWindowTitle("other");
        }
        other->show();
        QApplication::setActiveWindow(other);
        break;
    }
    }
}

} // namespace

void TestSplash::init() {
    qd::settings::deleteSetting(QStringLiteral("Client"), QStringLiteral("DontShowSplashScreen"));
}

void TestSplash::endsOnce_data() {
    QTest::addColumn<QList<int>>("triggers");
    QTest::newRow("timer") << QList<int>{Timer};
    QTest::newRow("click") << QList<int>{Click};
    QTest::newRow("focus loss") << QList<int>{FocusLoss};
    QTest::newRow("click, then the timer") << QList<int>{Click, Timer};
    QTest::newRow("focus loss, click, timer") << QList<int>{FocusLoss, Click, Timer};
    QTest::newRow("timer twice") << QList<int>{Timer, Timer};
}

void TestSplash::endsOnce() {
    QFETCH(QList<int>, triggers);
    static int opened; // outlives a failed row's window
    opened = 0;
    QPointer<frmSplashScreen> splash =
        new frmSplashScreen(frmSplashScreen::Program::Client, [&] { ++opened; });
    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash));
    if (triggers.contains(FocusLoss)) {
        QApplication::setActiveWindow(splash); // it must have had the focus to lose it
        QTRY_VERIFY(splash->isActiveWindow());
    }
    for (int t : triggers) {
        if (splash)
            fire(splash, Trigger(t));
    }
    QCOMPARE(opened, 1);
    QTRY_VERIFY(splash.isNull()); // gone, and no later timer tick can reach it
    QTest::qWait(50);
    QCOMPARE(opened, 1);
}

void TestSplash::checkBoxStoresSetting() {
    frmSplashScreen splash(frmSplashScreen::Program::Client, [] {});
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!splash.Check1->isChecked());
    splash.Check1->click();
    QCOMPARE(qd::settings::getSetting("Client", "DontShowSplashScreen"), QStringLiteral("1"));
    QTest::mouseClick(splash.Label1, Qt::LeftButton); // the caption toggles the box too
    QVERIFY(!splash.Check1->isChecked());
    QCOMPARE(qd::settings::getSetting("Client", "DontShowSplashScreen"), QStringLiteral("0"));

    qd::settings::saveSetting("Client", "DontShowSplashScreen", "1");
    frmSplashScreen again(frmSplashScreen::Program::Client, [] {});
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(again.Check1->isChecked());
    // Another program's section is its own.
    frmSplashScreen viewer(frmSplashScreen::Program::Report, [] {});
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!viewer.Check1->isChecked());
}

void TestSplash::versionLabelHasTwoLines() {
    QCOMPARE(frmSplashScreen::versionText(QStringLiteral("1.4.17")),
             QStringLiteral("Версия 1.4\r\n (сборка 17) "));
    QCOMPARE(frmSplashScreen::versionText(QString()), QStringLiteral("Версия 0.0\r\n (сборка 0) "));
}

void TestSplash::aboutBoxWithoutTimerStays() {
    int opened = 0;
    QPointer<frmSplashScreen> about =
        new frmSplashScreen(frmSplashScreen::Program::Client, [&] { ++opened; });
    about->Timer1->stop();
    about->show();
    QTest::qWait(1700); // past the splash time
    QVERIFY(!about.isNull());
    QCOMPARE(opened, 0);
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(opened, 1);
    QTRY_VERIFY(about.isNull());
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
