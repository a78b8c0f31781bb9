/*
 * Adds and strips path endings as plain text, and finds the program folder from the environment,
 * the application object or the kernel, in that order.
 */
#include "common/mdlCommonFunction_path.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace mdlCommonFunction {

QString AddBackslash(const QString &Path) {
    if (Path.isEmpty() || Path.endsWith(u'/'))
        return Path;
    return Path + u'/';
}

QString StripExtension(const QString &FileName) {
    if (FileName.size() < 2)
        return {};
    // "a.b." gives "a", since the search starts at the "b"; ".b" gives an empty name.
    const qsizetype dot = FileName.lastIndexOf(u'.', FileName.size() - 2);
    return dot < 0 ? QString() : FileName.left(dot);
}

QString AppPath() {
    QString home = qEnvironmentVariable("QUADRELL_HOME");
    if (!home.isEmpty()) {
        // Stops at one character, so that a home of "/" stays the root.
        while (home.size() > 1 && home.endsWith(u'/'))
            home.chop(1);
        return home;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists: ask the kernel where the executable is.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

} // namespace mdlCommonFunction
