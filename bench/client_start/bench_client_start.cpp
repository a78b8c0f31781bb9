// Starts quadrell-client (offscreen, splash off) with "/t <test>" and measures the time until it
// reports its login window shown, for the demo test and a large test. Prints the median of runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// A generator program first writes each test into a temporary home folder, then the client is
// started on it several times in a fresh process. The child gets its folders, display platform and
// exit-on-login switch through environment variables, and answers with one line on its standard
// output. That line yields two times, one seen from outside and one counted by the client itself,
// and each gets its own median. A missing report or a test that could not be made ends the
// benchmark with exit code 1.
struct Timing {
    // Stays -1 when no report line came, which the caller uses as the failure mark.
    qint64 wallMs = -1;   // from QProcess::start to the report line
    qint64 insideMs = -1; // what the client measured from main()
};

Timing runOnce(const QString &home, const QString &config, const QString &runtime,
               const QString &testName) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUADRELL_HOME", home);
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QUADRELL_EXIT_ON_LOGIN_SHOWN", "1");
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    // The clock starts before the process does, so the wall time includes creating the process and
    // loading its libraries.
    t.start();
    p.start(QStringLiteral(QD_CLIENT), {QStringLiteral("/t"), testName});
    Timing out;
    // The second condition keeps the loop going when 30 seconds pass in silence but the client
    // still runs.
    while (p.waitForReadyRead(30000) || p.state() == QProcess::Running) {
        const QByteArray line = p.readLine().trimmed();
        if (line.startsWith("login-shown")) {
            out.wallMs = t.elapsed();
            // The prefix has 11 characters and a separator follows, so "login-shown 184" gives
            // 184.
            out.insideMs = line.mid(12).toLongLong();
            break;
        }
        if (t.elapsed() > 60000)
            break;
    }
    p.waitForFinished(10000);
    return out;
}

// Takes a copy, so sorting leaves the caller's order alone. Five values give the one at index 2;
// an even count gives the upper of the middle two.
qint64 median(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

bool makeTest(const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(QD_MAKE_TEST), args);
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = 5;
    QTemporaryDir home, config, runtime;
    QFile ini(config.filePath("Quadrell/Quadrell.ini"));
    // QFile does not create folders, so this one must exist before the open below.
    QDir().mkpath(config.filePath("Quadrell"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Client]\nDontShowSplashScreen=1\n[Language]\nLanguage=Russian\n");
    // Closing flushes the settings to disk before a client process reads them.
    ini.close();

    struct Case {
        const char *label;
        QStringList makeArgs;
        QString file;
    };
    const QString demo = home.filePath("demo.tst");
    const QString large = home.filePath("large.tst");
    const Case cases[] = {
        {"demo test", {demo}, demo},
        {"2000-question test", {"--large", "2000", large}, large},
    };
    std::printf("client start to login window shown (median of %d runs, offscreen)\n", runs);
    for (const Case &c : cases) {
        if (!makeTest(c.makeArgs)) {
            std::fprintf(stderr, "could not make %s\n", c.label);
            return 1;
        }
        std::vector<qint64> wall, inside;
        for (int i = 0; i < runs; ++i) {
            // Only the bare file name is passed; the folder that holds the test goes in as the
            // client's home.
            const Timing t =
                runOnce(home.path(), config.path(), runtime.path(), QFileInfo(c.file).fileName());
            if (t.wallMs < 0) {
                std::fprintf(stderr, "%s: the login window was not reported\n", c.label);
                return 1;
            }
            wall.push_back(t.wallMs);
            inside.push_back(t.insideMs);
        }
        std::printf("  %-20s %6.2f MB  process start: %4lld ms   from main(): %4lld ms\n", c.label,
                    QFileInfo(c.file).size() / 1e6, static_cast<long long>(median(wall)),
                    static_cast<long long>(median(inside)));
    }
    std::printf("aim: 300 ms\n");
    return 0;
}
