#include "editor/main/mdlCommonFunction.h"

#include "common/frmSplashScreen.h"
#include "common/mdlLanguage.h"
#include "editor/main/frmmain.h"

#include <QFileInfo>
#include <QPointer>

namespace mdlCommonFunction {

namespace {
QPointer<frmmain> g_MainWindow;
}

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
