#include "common/frmSplashScreen.h"

#include "common/mdlLanguage.h"
#include "platform/settings/settings.h"
#include "platform/winres/winres.h"
#include "support/recording_desktop.h"

#include <QTemporaryDir>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <utility>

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
    void translatorLine_data();
    void translatorLine();
    void linksOpenThroughTheDesktop_data();
    void linksOpenThroughTheDesktop();
    void goneBeforeTheMainWindowOpens();
};

namespace {

bool noVisibleSplash() {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmSplashScreen *>(w) && w->isVisible())
            return false;
    }
    return true;
}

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
    const int shown = std::exchange(frmSplashScreen::displayMilliseconds, 100);
    QPointer<frmSplashScreen> about =
        new frmSplashScreen(frmSplashScreen::Program::Client, [&] { ++opened; });
    frmSplashScreen::displayMilliseconds = shown;
    about->Timer1->stop();
    about->show();
    QTest::qWait(300); // past the splash time
    QVERIFY(!about.isNull());
    QCOMPARE(opened, 0);
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(opened, 1);
    QTRY_VERIFY(about.isNull());
}

// The translator line shows only when the language names a translator (the built-in table and
// a library without one leave it out).
void TestSplash::translatorLine_data() {
    QTest::addColumn<QString>("translator");
    QTest::newRow("built-in texts") << QString();
    QTest::newRow("library without a translator") << "";
    QTest::newRow("library with one") << "A. Translator";
}

void TestSplash::translatorLine() {
    QFETCH(QString, translator);
    QTemporaryDir dir;
    if (!translator.isNull()) {
        QMap<int, QString> texts{{256, "Translated by: "}, {257, translator}};
        const auto image = qd::winres::writeStringLibrary(texts, 1033);
        QVERIFY(image);
        QFile file(dir.filePath("lang.dll"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(*image) == image->size());
        file.close();
        mdlLanguage::LoadLanguageDll(file.fileName());
        QVERIFY(mdlLanguage::g_hLangDll != 0);
    }
    frmSplashScreen about(frmSplashScreen::Program::Client, [] {});
    about.Timer1->stop();
    about.show();
    const bool shown = !translator.isEmpty();
    QCOMPARE(about.lblTranslater->isVisible(), shown);
    QCOMPARE(about.lblLang->isVisible(), shown);
    if (shown) {
        QCOMPARE(about.lblTranslater->text(), translator);
        QCOMPARE(about.lblLang->text(), QStringLiteral("Translated by: "));
    }
    mdlLanguage::FreeLanguageDll();
}

// The about box's links reach the desktop: the mail address, the web site, and the translator's
// link from the language library (a web or a mail address; anything else opens nothing).
void TestSplash::linksOpenThroughTheDesktop_data() {
    QTest::addColumn<QString>("link"); // text 258 of the library
    QTest::addColumn<QUrl>("opened");  // empty: nothing
    QTest::newRow("web") << "https://translator.example/" << QUrl("https://translator.example/");
    QTest::newRow("mail") << "t@translator.example" << QUrl("mailto:t@translator.example");
    QTest::newRow("a file") << "file:///etc/passwd" << QUrl();
}

void TestSplash::linksOpenThroughTheDesktop() {
    QFETCH(QString, link);
    QFETCH(QUrl, opened);
    QTemporaryDir dir;
    const auto image = qd::winres::writeStringLibrary(
        {{256, "Translated by: "}, {257, "A. T."}, {258, link}}, 1033);
    QVERIFY(image);
    QFile file(dir.filePath("lang.dll"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(*image) == image->size());
    file.close();
    mdlLanguage::LoadLanguageDll(file.fileName());
    const auto unload = qScopeGuard([] { mdlLanguage::FreeLanguageDll(); });
    frmSplashScreen about(frmSplashScreen::Program::Client, [] {});
    about.Timer1->stop();
    about.show();
    qd::RecordingDesktop desktop;
    QTest::mouseClick(about.Label5, Qt::LeftButton);
    QTest::mouseClick(about.Label9, Qt::LeftButton);
    QTest::mouseClick(about.lblTranslater, Qt::LeftButton);
    QList<QUrl> expected{QUrl(QStringLiteral("mailto:") + about.Label5->text()),
                         QUrl(about.Label9->text())};
    if (!opened.isEmpty())
        expected << opened;
    QCOMPARE(desktop.opened, expected);
    QVERIFY(about.isVisible()); // a link is no click that ends the box
}

// The splash is off the screen when the main window opens, so a box the main window shows while
// it opens (help, a test that cannot be opened) is never behind it.
void TestSplash::goneBeforeTheMainWindowOpens() {
    bool splashVisible = true;
    auto *splash = new frmSplashScreen(frmSplashScreen::Program::Client,
                                       [&] { splashVisible = !noVisibleSplash(); });
    splash->show();
    splash->Timer1_Timer();
    QVERIFY(!splashVisible);
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
