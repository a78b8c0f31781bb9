#include "platform/shell/shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <optional>

namespace qd::shell {

namespace {

Recorder *g_recorder = nullptr;

// What the call answers when a recorder took the request; nullopt when there is none.
std::optional<bool> record(Request request) {
    if (!g_recorder)
        return std::nullopt;
    g_recorder->requests.append(std::move(request));
    return g_recorder->succeeds;
}

} // namespace

Recorder::Recorder() : m_previous(g_recorder) {
    g_recorder = this;
}

Recorder::~Recorder() {
    g_recorder = m_previous;
}

bool isWebAddress(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

bool openWebAddress(const QString &address) {
    if (!isWebAddress(address))
        return false;
    const QUrl url(address.trimmed());
    if (const std::optional<bool> answer =
            record({Request::Kind::WebAddress, url.toString(), {}, {}, {}}))
        return *answer;
    return QDesktopServices::openUrl(url);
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
    if (const std::optional<bool> answer =
            record({Request::Kind::MailAddress, url.toString(), {}, {}, {}}))
        return *answer;
    return QDesktopServices::openUrl(url);
}

bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, const QHash<QString, QString> &environment,
                   qint64 *pid) {
    if (const std::optional<bool> answer =
            record({Request::Kind::Program, program, arguments, workingDirectory, environment})) {
        if (pid)
            *pid = *answer ? g_recorder->pid : 0;
        return *answer;
    }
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
    if (const std::optional<bool> answer =
            record({Request::Kind::FileManager, absolute, {}, {}, {}}))
        return *answer;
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
