// Quadrell - report: the results viewer.
#include "common/code_page_setting.h"
#include "common/program_icon.h"
#include "common/qt_translations.h"
#include "platform/files/files.h"
#include "platform/winmsg/winmsg.h"
#include "viewer/mdlCommonFunc.h"

#include <QApplication>

int main(int argc, char **argv) {
    qd::files::writeErrorsForSizeLimits();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quadrell - report"));
    QApplication::setApplicationVersion(QStringLiteral(QD_VERSION));
    qd::installQtTranslations();
    qd::useProgramIcon(qd::Program::Report);
    qd::applyCodePageSetting();
    // Our other programs find the viewer's windows through it: the client's single-instance
    // raise, and the review exchange.
    qd::winmsg::Endpoint endpoint(qd::winmsg::kReportProgram);
    if (endpoint.listen())
        viewer::mdlCommonFunc::g_Endpoint = &endpoint;
    viewer::mdlCommonFunc::Main();
    return app.exec();
}
