#include "editor/main/shell_commands.h"

#include "common/mdlCommonFunction_path.h"
#include "platform/settings/settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qd::editor {

bool isWebAddress(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

bool openWebAddress(const QString &address) {
    if (!isWebAddress(address))
        return false;
    return QDesktopServices::openUrl(QUrl(address.trimmed()));
}

QString siteAddress() {
    return qd::settings::getSetting(QStringLiteral("Admin"), QStringLiteral("SiteAddress"),
                                    QStringLiteral(QD_WEBSITE));
}

QString donationAddress() {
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
    return QProcess::startDetached(clientProgram(), clientArguments(testPath),
                                   mdlCommonFunction::AppPath());
}

bool showInFileManager(const QString &path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(absolute).absolutePath()));
}

} // namespace qd::editor
