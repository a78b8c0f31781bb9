#include "platform/shell/shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

namespace qd::shell {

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

bool openMailAddress(const QString &address) {
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    if (!text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("mailto:"));
    const QUrl url(text);
    if (!url.isValid() || url.scheme().toLower() != QStringLiteral("mailto") ||
        url.path().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, const QHash<QString, QString> &environment,
                   qint64 *pid) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }
    return process.startDetached(pid);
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

} // namespace qd::shell
