// Appending one attempt to a result file of 10,000 attempts, on a local folder and on a Samba
// share started for the run, beside the floor: deciphering and enciphering the same file.
//   bench_result_append [attempts]
#include "client/result/smb_server.h"

#include "client/result/result_store.h"
#include "client/result/share_store.h"
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/xml/xml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One attempt of a 30-question test, as the client writes it.
QString attemptXml(int n) {
    QString x = QStringLiteral("<result><info><version>1</version><starttime>05.03.2024 10:00:00"
                               "</starttime><endtime>05.03.2024 10:20:00</endtime><testname>"
                               "Physics</testname><testhash>0123456789ABCDEF0123456789ABCDEF"
                               "</testhash><compname>PC-%1</compname><username>Student %1"
                               "</username><usergroup>7B</usergroup><point>12</point><all_point>"
                               "30</all_point><good_q>12</good_q><verdikt>3</verdikt></info>")
                    .arg(n);
    for (int q = 1; q <= 30; ++q) {
        x += QStringLiteral("<quest><time_iq>20</time_iq><point>0</point><rn>%1</rn>"
                            "<is_used_tip>0</is_used_tip>")
                 .arg(q);
        for (int a = 1; a <= 4; ++a)
            x += QStringLiteral("<a><pos>%1</pos><sel>%2</sel></a>").arg(a).arg(a == 1 ? 1 : 0);
        x += QStringLiteral("</quest>");
    }
    return x + QStringLiteral("</result>");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(const char *where, qd::report::FileStore &store, const QString &storePath,
         const QString &localPath, const QByteArray &plain) {
    const QString password = qd::resultFilePassword();
    CryptAPI crypt;
    std::vector<double> floor, append;
    for (int round = 0; round < 5; ++round) {
        QByteArray bytes = plain;
        crypt.EncryptByte(bytes, password);
        QFile f(localPath);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();

        QElapsedTimer t;
        t.start();
        QByteArray read;
        QString why;
        store.readAll(storePath, read, &why);
        crypt.DecryptByte(read, password);
        crypt.EncryptByte(read, password);
        store.writeWhole(storePath + QStringLiteral(".copy"), read, &why);
        floor.push_back(t.nsecsElapsed() / 1e6);

        const qd::xml::Document one = [] {
            qd::xml::Document d;
            d.loadXml(QStringLiteral("<results>") + attemptXml(0) + QStringLiteral("</results>"));
            return d;
        }();
        const qd::report::AttemptText attempt{one.xml(),
                                              one.documentElement().child(u"result").xml()};
        t.start();
        const auto r = qd::report::appendAttempt(store, storePath, attempt, password, false);
        append.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok()) {
            std::printf("%s: append failed: %s\n", where, qPrintable(r.error));
            return;
        }
    }
    const double fl = median(floor), ap = median(append);
    std::printf("%-6s file %.1f MB  read+decipher+encipher+write %8.1f ms  append %8.1f ms  "
                "ratio %.2f\n",
                where, plain.size() / 1048576.0, fl, ap, ap / fl);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int attempts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    qd::xml::Document doc;
    QString x = QStringLiteral("<?xml version=\"1.0\"?><results>");
    for (int i = 1; i <= attempts; ++i)
        x += attemptXml(i);
    x += QStringLiteral("</results>");
    doc.loadXml(x);
    const QByteArray plain = doc.xmlAnsi();

    QTemporaryDir dir;
    qd::report::LocalFileStore local;
    const QString localFile = dir.filePath(QStringLiteral("result.rst"));
    run("local", local, localFile, localFile, plain);

    SmbServer server;
    const QString why = server.start();
    if (!why.isEmpty()) {
        std::printf("share: skipped (%s)\n", qPrintable(why));
        return 0;
    }
    QString error;
    const QString unc = server.uncPath(QStringLiteral("result.rst"));
    const auto share =
        qd::report::storeFor(unc, SmbServer::account(), QLatin1String(SmbServer::Password), &error);
    if (!share) {
        std::printf("share: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    const QString onShare = server.sharePath() + QStringLiteral("/result.rst");
    run("share", *share, qd::report::storePath(unc), onShare, plain);
    QFile::setPermissions(onShare, QFileDevice::Permissions(0x6666));
    return 0;
}
