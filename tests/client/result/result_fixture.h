#pragma once
// The result store's tests: an attempt to append, and the peer process that appends beside them.
#include "client/result/result_store.h"
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/xml/xml.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>

namespace resultfixture {

// The run's document and its attempt for a test taker named `name`.
inline qd::report::AttemptText attempt(const QString &name) {
    qd::xml::Document doc;
    doc.loadXml(QStringLiteral("<?xml version=\"1.0\"?><results><result><info><version>1</version>"
                               "<username>%1</username><point>1</point></info><quest><rn>1</rn>"
                               "<a><pos>1</pos><sel>1</sel></a></quest></result></results>")
                    .arg(name.toHtmlEscaped()));
    return {doc.xml(), doc.documentElement().child(u"result").xml()};
}

// Signals a running process; nothing for one that has ended (its id is 0 then, and a signal to
// 0 would go to the whole process group, the test among it).
inline void signalTo(QProcess &process, int sig) {
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(pid_t(pid), sig);
}

#ifdef QD_BINARY_DIR
// A result_append_peer process: the attempts it reported stored, and the steps it reached.
class Peer {
public:
    Peer(const QStringList &args, bool steps = false, bool once = false, int giveUpMs = 0,
         const QString &stopAt = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!stopAt.isEmpty())
            env.insert(QStringLiteral("QD_PEER_STOP_AT"), stopAt);
        if (giveUpMs > 0)
            env.insert(QStringLiteral("QD_PEER_GIVE_UP_MS"), QString::number(giveUpMs));
        if (steps)
            env.insert(QStringLiteral("QD_PEER_STEPS"), QStringLiteral("1"));
        if (once)
            env.insert(QStringLiteral("QD_PEER_ONCE"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QD_BINARY_DIR "/tests/result_append_peer"), args);
    }
    // Reads what it printed; true when a line "step <name>" (or any step, for "") came.
    bool read(const QString &waitForStep = QStringLiteral("\x01"), int ms = 0) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(QLatin1String("stored ")))
                    stored << line.mid(7);
                else if (line.startsWith(QLatin1String("failed ")))
                    failure = line.mid(7);
                else if (line.startsWith(QLatin1String("step ")) &&
                         (waitForStep.isEmpty() || line.mid(5) == waitForStep))
                    return true;
            }
            if (t.elapsed() >= ms || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(std::max<qint64>(1, std::min<qint64>(50, ms - t.elapsed())));
        }
    }
    // Whether it has stopped itself (waits up to ms).
    bool waitStopped(int ms) {
        QElapsedTimer t;
        t.start();
        do {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                const qsizetype close = line.lastIndexOf(')');
                if (close > 0 && line.mid(close + 2, 1) == "T")
                    return true;
            }
            read(QStringLiteral("\x01"), 20);
        } while (t.elapsed() < ms);
        return false;
    }
    void finish(int ms = 300000) {
        process.waitForFinished(ms);
        read();
    }
    QProcess process;
    QStringList stored;
    QString failure;
};
#endif

} // namespace resultfixture
