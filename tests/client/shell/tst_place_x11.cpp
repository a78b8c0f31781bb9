// Where the client's windows stand under a real window manager (openbox on a server of the test's
// own): each window opens centred, and a window shown again (the test window for the review, the
// result page after it) comes back to its place instead of where the window manager would put a
// new window. Runs offscreen, and skips, only when no X server can be started.
#include "support/files.h"
#include "support/scripted_prompter.h"
#include "support/test_xml.h"
#include "support/windows.h"
#include "support/x11_session.h"

#include "client/result/frmReport.h"
#include "client/shell/frmLogin.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "common/mdlLanguage.h"
#include "platform/settings/settings.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace client::mdlCommonFunction;
using client::frmLogin;
using client::frmReport;
using client::frmTest;

namespace {

// How far a frame's centre may stand from the screen's (odd sizes, a window manager's rounding).
constexpr int kSlack = 32;

QPoint screenCentre(const QWidget *w) {
    return w->screen()->availableGeometry().center();
}

// Judged by the client area, which the program sets (the frame's own geometry comes from the
// window manager and may lag behind on a loaded machine); the slack covers the title bar.
bool centred(const QWidget *w) {
    const QPoint d = w->geometry().center() - screenCentre(w);
    return std::abs(d.x()) <= kSlack && std::abs(d.y()) <= kSlack;
}

QString where(const QWidget *w) {
    const QRect f = w->frameGeometry();
    const QPoint c = screenCentre(w);
    return QStringLiteral("%1 at %2,%3 %4x%5, screen centre %6,%7")
        .arg(w->objectName())
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(c.x())
        .arg(c.y());
}

// The window is on screen and the window manager has framed it.
void waitPlaced(QWidget *w) {
    QVERIFY(QTest::qWaitForWindowExposed(w, x11session::kWait));
    QTRY_VERIFY_WITH_TIMEOUT(w->width() > 50 && w->height() > 50, x11session::kWait);
    QTest::qWait(300); // the window manager's own placement, if any, has come
}

#define VERIFY_CENTRED(w) QTRY_VERIFY2_WITH_TIMEOUT(centred(w), qPrintable(where(w)), 5000)

} // namespace

class TestPlaceX11 : public QObject {
    Q_OBJECT
    std::unique_ptr<fixture::ProgramFolder> m_folder;
    std::unique_ptr<qd::ScriptedPrompter> m_prompter;

private slots:
    void initTestCase() {
        if (x11session::display().isEmpty())
            QSKIP("no X server could be started (Xvfb or openbox missing or failing)");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        fixture::usePrivateRuntimeDir();
        qd::settings::saveSetting("Language", "Language", "Russian");
        mdlLanguage::InitLanguage();
        client::installResultPage();
    }
    void init() {
        m_folder = std::make_unique<fixture::ProgramFolder>();
        m_prompter = std::make_unique<qd::ScriptedPrompter>();
        static qd::LcgRandomSource fixed(3);
        fixed.seed(3);
        qd::setRng(&fixed);
    }
    void cleanup() {
        qd::setRng(nullptr);
        fixture::closeTopLevelWindows();
        m_prompter.reset();
        m_folder.reset();
    }

    // The road of a run with the review offered: test window, result page, the answers again,
    // the result page again; every window centred each time.
    void runReviewAndBack() {
        const QString page = fixture::rtfOf(QStringLiteral("?01?\\par ?02?\\par"));
        QVERIFY(OpenTestText(fixture::testXml(
            {fixture::questionOf(1, 2), fixture::questionOf(1, 2)},
            {"randomquest", "0", "randomansw", "0", "show_answer", "1", "waitonresult", "0",
             "template_common", page, "template_answer", page})));
        g_Mode = ModeNone;
        g_TestName = QStringLiteral("t");
        g_UserName = QStringLiteral("Petrov");
        g_CountQuest = 2;
        g_TimeOver = false;
        auto *test = new frmTest;
        test->show();
        g_Mode = ModeTest;
        waitPlaced(test);
        VERIFY_CENTRED(test);

        test->FinishTest(false);
        frmReport *result = client::ResultPage();
        QVERIFY(result);
        waitPlaced(result);
        VERIFY_CENTRED(result);
        QVERIFY(!test->isVisible());

        QTest::mouseClick(result->cmdBackToTest, Qt::LeftButton);
        waitPlaced(test);
        VERIFY_CENTRED(test);

        QTest::mouseClick(test->cmdFinish, Qt::LeftButton);
        waitPlaced(result);
        VERIFY_CENTRED(result);

        // A window the user moved comes back where the user put it.
        QTest::mouseClick(result->cmdBackToTest, Qt::LeftButton);
        waitPlaced(test);
        const QPoint moved = test->pos() + QPoint(-60, -40);
        test->move(moved);
        QTRY_VERIFY_WITH_TIMEOUT((test->pos() - moved).manhattanLength() <= 4, x11session::kWait);
        QTest::qWait(300);
        const QPoint client = test->geometry().topLeft();
        QTest::mouseClick(test->cmdFinish, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!test->isVisible(), x11session::kWait);
        QTest::mouseClick(result->cmdBackToTest, Qt::LeftButton);
        waitPlaced(test);
        QTRY_VERIFY2_WITH_TIMEOUT((test->geometry().topLeft() - client).manhattanLength() <= 4,
                                  qPrintable(where(test)), 5000);
    }

    // The login window: centred, and again after it was hidden (the about box's road).
    void loginCentredAgain() {
        QVERIFY(m_folder->addTest("alpha.tst"));
        auto *login = new frmLogin;
        login->show();
        waitPlaced(login);
        VERIFY_CENTRED(login);
        login->hide();
        QTest::qWait(200);
        login->show();
        waitPlaced(login);
        VERIFY_CENTRED(login);
    }
};

int main(int argc, char **argv) {
    x11session::start();
    int rc = 0;
    {
        QApplication app(argc, argv);
        TestPlaceX11 test;
        rc = QTest::qExec(&test, argc, argv);
    }
    x11session::stop();
    return rc;
}

#include "tst_place_x11.moc"
