/*
 * Builds the web addresses and the client's command line that the editor hands to the desktop. The
 * addresses come from the settings with built-in defaults; startClient combines clientProgram and
 * clientArguments into one detached start.
 */
#include "editor/main/shell_commands.h"

#include "common/mdlCommonFunction_path.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"

namespace qd::editor {

QString siteAddress() {
    return qd::settings::getSetting(QStringLiteral("Admin"), QStringLiteral("SiteAddress"),
                                    QStringLiteral(QD_WEBSITE));
}

QString donationAddress() {
    // "donate" is appended without a separator, so the default is a page below the site only if
    // QD_WEBSITE ends in a slash.
    return qd::settings::getSetting(QStringLiteral("Admin"), QStringLiteral("DonateAddress"),
                                    QStringLiteral(QD_WEBSITE) + QStringLiteral("donate"));
}

QString clientProgram() {
    return mdlCommonFunction::AddBackslash(mdlCommonFunction::AppPath()) +
           QStringLiteral("quadrell-client");
}

QStringList clientArguments(const QString &testPath) {
    return {QStringLiteral("/t"), testPath};
}

bool startClient(const QString &testPath) {
    // Arguments go to the program as they are: no shell sees the path.
    return qd::shell::startDetached(clientProgram(), clientArguments(testPath),
                                    mdlCommonFunction::AppPath());
}

} // namespace qd::editor
