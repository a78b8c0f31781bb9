// Quadrell - admin: the author's test editor.
#include "common/code_page_setting.h"
#include "common/program_icon.h"
#include "common/qt_translations.h"
#include "editor/exchange/frmExport.h"
#include "editor/exchange/install_windows.h"
#include "editor/main/mdlCommonFunction.h"
#include "editor/settings/frmOptions.h"
#include "editor/settings/grading_windows.h"
#include "platform/files/files.h"

#include <QApplication>

int main(int argc, char **argv) {
    qd::files::writeErrorsForSizeLimits();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quadrell - admin"));
    QApplication::setApplicationVersion(QStringLiteral(QD_EDITOR_VERSION));
    qd::useProgramIcon(qd::Program::Admin);
    qd::installQtTranslations();
    // Test files are written in the ANSI code page of the user's setting (default 1251).
    qd::applyCodePageSetting();
    editor::installGradingWindows();
    editor::installOptionsWindow();
    editor::frmExport::install();
    qd::exchange::installImportWindows();
    editor::mdlCommonFunction::Main();
    return app.exec();
}
