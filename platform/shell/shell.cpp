/*
 * Turns requests for web pages, mail, files, folders and programs into calls on a single
 * replaceable Desktop object, whose default methods use QDesktopServices, QProcess and the session
 * bus. The free functions check or complete their input first and then call desktop(), which picks
 * the replacement given to setDesktop() or else a built-in instance. runTool() goes around that
 * object: it runs its own process and blocks until the process ends or the time is up.
 */
#include "platform/shell/shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace qd::shell {

namespace {

Desktop *g_desktop = nullptr;

Desktop &desktop() {
    static Desktop real;
    return g_desktop ? *g_desktop : real;
}

// "name@host": one '@' with something on each side, and nothing of another address kind (no
// scheme, path or blank), so "mailto:" is never put before a web or file address.
bool isMailbox(const QString &path) {
    // Anchored at both ends, with a second '@', blanks, '/' and ':' excluded: "ann@host" matches,
    // "a@b@c" and "@host" do not.
    static const QRegularExpression mailbox(QStringLiteral("^[^@\\s/:]+@[^@\\s/:]+$"));
    return mailbox.match(path).hasMatch();
}

} // namespace

bool Desktop::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

bool Desktop::startDetached(const StartRequest &request, qint64 *pid) {
    QProcess process;
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    if (!request.workingDirectory.isEmpty())
        process.setWorkingDirectory(request.workingDirectory);
    if (!request.environment.isEmpty()) {
        // Setting an environment replaces the whole of it, so the additions go onto a copy of this
        // program's; a name already there takes the new value.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = request.environment.cbegin(); it != request.environment.cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }
    return process.startDetached(pid);
}

bool Desktop::showItem(const QString &absolutePath) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(absolutePath).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Blocks for up to 3 seconds. A timeout or an error gives another message type, so the result
    // is false and showInFileManager() falls back to the folder.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

Desktop *setDesktop(Desktop *replacement) {
    Desktop *previous = g_desktop;
    g_desktop = replacement;
    return previous;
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
    return desktop().openUrl(QUrl(address.trimmed()));
}

bool openMailAddress(const QString &address) {
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    // "ann@host" becomes "mailto:ann@host". A web address gets the prefix too, and isMailbox()
    // then refuses it for the ':' and '/' in its path.
    if (!text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("mailto:"));
    const QUrl url(text);
    if (!url.isValid() || url.scheme().toLower() != QStringLiteral("mailto") ||
        !isMailbox(url.path()))
        return false;
    return desktop().openUrl(url);
}

bool openFile(const QString &path) {
    if (path.isEmpty())
        return false;
    return desktop().openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, const QHash<QString, QString> &environment,
                   qint64 *pid) {
    return desktop().startDetached({program, arguments, workingDirectory, environment}, pid);
}

bool showInFileManager(const QString &path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (desktop().showItem(absolute))
        return true;
    // absolutePath() drops the last part: for /a/b.txt the folder /a is opened.
    return desktop().openUrl(QUrl::fromLocalFile(QFileInfo(absolute).absolutePath()));
}

std::optional<ToolOutput> runTool(const QString &program, const QStringList &arguments,
                                  int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return std::nullopt;
    // Starting and running each get the full timeoutMs, so a call can last about twice that, plus
    // up to a second for the killed process to go.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // A crash gives nullopt, but a nonzero exit code is still a result, left to the caller to
    // judge.
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return ToolOutput{process.exitCode(), process.readAllStandardOutput()};
}

} // namespace qd::shell
