/*
 * Starts the editor and answers questions about the open test. Main loads the language before it
 * creates a window, then either opens the main window at once or shows a splash whose callback
 * opens it. The main window is tracked by one guarded pointer, so repeated calls bring the same
 * one forward. The test procedures keep no state and ask qd::editor::openTest() afresh on every
 * call.
 */
#include "editor/main/mdlCommonFunction.h"

#include "common/frmSplashScreen.h"
#include "common/mdlLanguage.h"
#include "editor/main/frmmain.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

namespace editor {

namespace mdlCommonFunction {

namespace {
// WA_DeleteOnClose destroys the window when it closes; the QPointer then turns null by itself, so
// the next ShowMainWindow builds a new window instead of using a dangling pointer.
QPointer<frmmain> g_MainWindow;

// A child of the splash and deleted with it, so it needs no owner of its own in Main.
class SplashClicks : public QObject {
public:
    explicit SplashClicks(frmSplashScreen *splash) : QObject(splash), m_splash(splash) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            m_splash->Timer1_Timer();
            // Consumes the press, so neither the label nor, through it, the splash behind handles
            // the same click again.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmSplashScreen *m_splash;
};
} // namespace

frmmain *ShowMainWindow() {
    if (!g_MainWindow) {
        g_MainWindow = new frmmain;
        g_MainWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_MainWindow->show();
    g_MainWindow->raise();
    g_MainWindow->activateWindow();
    return g_MainWindow.data();
}

void Main() {
    mdlLanguage::InitLanguage();
    if (frmSplashScreen::switchedOff(frmSplashScreen::Program::Admin)) {
        ShowMainWindow();
        return;
    }
    auto *splash = new frmSplashScreen(frmSplashScreen::Program::Admin, [] { ShowMainWindow(); });
    // In the editor a click on the texts of the splash opens the main window too.
    auto *clicks = new SplashClicks(splash);
    for (QWidget *text :
         {static_cast<QWidget *>(splash->Label10), static_cast<QWidget *>(splash->Label11),
          static_cast<QWidget *>(splash->Label12), static_cast<QWidget *>(splash->Label4),
          static_cast<QWidget *>(splash->lblVersion)})
        text->installEventFilter(clicks);
    splash->show();
}

void NewTestDocument() {
    qd::editor::openTest().newTest();
}

QString GetQuestionText(int Index) {
    return GetQuestionText(qd::editor::openTest().document(), Index);
}

int GetQuestionCount() {
    return qd::editor::openTest().questionCount();
}

int GetAnswerCount(int Index) {
    return qd::editor::openTest().answerCount(Index);
}

int GetAnswerCountCurrent() {
    const qd::editor::TestModel &test = qd::editor::openTest();
    return test.answerCount(test.currentQuestion());
}

QString GetAnswer(int QIndex, int AIndex) {
    return qd::editor::openTest().answer(QIndex, AIndex).child(u"text").text();
}

bool IsDirectory(const QString &Path) {
    const QString p = Path.trimmed();
    return !p.isEmpty() && QFileInfo(p).isDir();
}

} // namespace mdlCommonFunction

} // namespace editor
