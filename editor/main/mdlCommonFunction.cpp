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
QPointer<frmmain> g_MainWindow;

class SplashClicks : public QObject {
public:
    explicit SplashClicks(frmSplashScreen *splash) : QObject(splash), m_splash(splash) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            m_splash->Timer1_Timer();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmSplashScreen *m_splash;
};
} // namespace

frmmain *MainWindow() {
    return g_MainWindow.data();
}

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
    BuildNewTest(g_TestDoc);
}

QString GetQuestionText(int Index) {
    return GetQuestionText(g_TestDoc, Index);
}

int GetQuestionCount() {
    return GetQuestionCount(g_TestDoc);
}

int GetAnswerCount(int Index) {
    return GetAnswerCount(g_TestDoc, Index);
}

int GetAnswerCountCurrent() {
    return GetAnswerCount(g_CurQuestion);
}

QString GetAnswer(int QIndex, int AIndex) {
    const AnswerFields a = ReadAnswer(g_TestDoc, QIndex, AIndex);
    g_LastText2 = a.text2;
    if (a.isRight)
        g_LastIsRight = *a.isRight;
    return a.text;
}

bool IsDirectory(const QString &Path) {
    const QString p = Path.trimmed();
    return !p.isEmpty() && QFileInfo(p).isDir();
}

} // namespace mdlCommonFunction

} // namespace editor
