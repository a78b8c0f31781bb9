#pragma once
// A real Samba server for the tests: smbd started as a child on 127.0.0.1 with a port of its own,
// a private configuration in a temporary folder and one account made for the test ("qdtest",
// mapped to the system's "nobody", so the machine's own users stay untouched).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

class SmbServer {
public:
    static constexpr const char *User = "qdtest";
    static constexpr const char *Password = "Secret-42";

    ~SmbServer() { stop(); }

    // Empty when it runs; otherwise why not.
    QString start() {
        const QString smbd = QStandardPaths::findExecutable(QStringLiteral("smbd"), {"/usr/sbin"});
        const QString pdbedit =
            QStandardPaths::findExecutable(QStringLiteral("pdbedit"), {"/usr/bin", "/usr/sbin"});
        if (smbd.isEmpty() || pdbedit.isEmpty())
            return QStringLiteral("smbd or pdbedit is not installed (scripts/install-deps)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString d = m_dir.path();
        for (const char *sub : {"private", "lock", "state", "cache", "pid", "share", "ncalrpc"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        // The account of the share is an unprivileged one: it must reach its folder.
        chmod(QFile::encodeName(d).constData(), 0755);
        chmod(QFile::encodeName(sharePath()).constData(), 0777);
        m_port = freePort();
        QFile conf(d + QStringLiteral("/smb.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("[global]\n"
                                  "workgroup = WORKGROUP\n"
                                  "server role = standalone server\n"
                                  "security = user\n"
                                  "map to guest = never\n"
                                  "smb ports = %2\n"
                                  "interfaces = 127.0.0.1\n"
                                  "bind interfaces only = yes\n"
                                  "disable netbios = yes\n"
                                  "private dir = %1/private\n"
                                  "lock directory = %1/lock\n"
                                  "state directory = %1/state\n"
                                  "cache directory = %1/cache\n"
                                  "pid directory = %1/pid\n"
                                  "ncalrpc dir = %1/ncalrpc\n"
                                  "binddns dir = %1/binddns\n"
                                  "log file = %1/log.%m\n"
                                  "passdb backend = tdbsam:%1/private/passdb.tdb\n"
                                  "username map = %1/users.map\n"
                                  "load printers = no\n"
                                  "printcap name = /dev/null\n"
                                  "disable spoolss = yes\n"
                                  "server min protocol = SMB2\n"
                                  "[results]\n"
                                  "path = %1/share\n"
                                  "read only = no\n"
                                  "guest ok = no\n"
                                  "valid users = nobody\n")
                       .arg(d)
                       .arg(m_port)
                       .toUtf8());
        conf.close();
        QFile map(d + QStringLiteral("/users.map"));
        map.open(QIODevice::WriteOnly);
        map.write(QByteArray("nobody = ") + User + '\n');
        map.close();

        QProcess add;
        add.start(pdbedit, {"-s", conf.fileName(), "-a", "-u", "nobody", "-t"});
        add.write(QByteArray(Password) + '\n' + Password + '\n');
        add.closeWriteChannel();
        if (!add.waitForFinished(30000) || add.exitCode() != 0)
            return QStringLiteral("pdbedit failed: ") + add.readAllStandardError();

        m_server.setProgram(smbd);
        m_server.setArguments(
            {"--foreground", "--no-process-group", "--configfile=" + conf.fileName()});
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // smbd signals its whole process group when it stops: a group of its own.
        m_server.setChildProcessModifier([] { setsid(); });
        return launch(QString());
    }

    void stop() {
        if (m_server.state() == QProcess::Running) {
            m_server.terminate();
            if (!m_server.waitForFinished(10000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
        }
    }

    // Stops the server and starts it again on the same port and configuration (clients that
    // were connected lose their connection, as when a file server restarts).
    QString restart() {
        stop();
        return launch(QStringLiteral(" again"));
    }

    quint16 port() const { return m_port; }
    // The share's folder on this machine.
    QString sharePath() const { return m_dir.path() + QStringLiteral("/share"); }
    // A path on the share in the backslash form a test holds.
    QString uncPath(const QString &relative) const {
        QString r = relative;
        r.replace(u'/', u'\\');
        return QStringLiteral("\\\\127.0.0.1:%1\\results\\").arg(m_port) + r;
    }
    static QString account() { return QStringLiteral("%1@WORKGROUP").arg(QLatin1String(User)); }

private:
    // Starts the configured server and waits until it accepts connections (bounded: 30 s); the
    // reason it did not, else empty. `again` ends the messages of a restart.
    QString launch(const QString &again) {
        m_server.start();
        if (!m_server.waitForStarted(10000))
            return QStringLiteral("smbd did not start") + again;
        for (int i = 0; i < 300; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            if (probe.waitForConnected(100))
                return {};
            if (m_server.state() != QProcess::Running)
                return QStringLiteral("smbd ended: ") + m_server.readAll();
            QThread::msleep(100);
        }
        return QStringLiteral("smbd does not accept connections") + again;
    }

    static quint16 freePort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
};
