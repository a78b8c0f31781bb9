// Appending one attempt to a result file of 10,000 attempts (or the number given), on a local
// folder and on a Samba share started for the run, beside two floors measured in the same run with
// OpenSSL's RC4: reading, deciphering, enciphering and writing the whole file, and one pass of the
// cipher plus the copy.
//   bench_result_append [attempts]
#include "support/smb_server.h"

#include "client/result/result_store.h"
#include "client/result/share_store.h"
#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/xml/splice.h"
#include "platform/xml/xml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rc4.h>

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

// OpenSSL's RC4 over the bytes, as the floor's cipher.
void opensslRc4(QByteArray &bytes, const QByteArray &key) {
    RC4_KEY state;
    RC4_set_key(&state, int(key.size()), reinterpret_cast<const unsigned char *>(key.constData()));
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    RC4(&state, size_t(bytes.size()), p, p);
}

bool readAll(qd::report::FileStore &store, const QString &path, QByteArray &out) {
    qd::report::FileStore::OpenStatus st;
    auto f = store.open(path, false, st, nullptr);
    qint64 size = 0;
    if (!f || !f->size(size, nullptr))
        return false;
    out.resize(qsizetype(size));
    return f->readAt(0, out.data(), size, nullptr);
}

bool writeCopy(qd::report::FileStore &store, const QString &path, const QByteArray &bytes) {
    store.remove(path, nullptr);
    auto f = store.createNew(path, nullptr);
    return f && f->writeAt(0, bytes.constData(), bytes.size(), nullptr) && f->sync(nullptr) &&
           f->close(nullptr);
}

void run(const char *where, qd::report::FileStore &store, const QString &storePath,
         const QString &localPath, const QByteArray &plain, int attempts) {
    const QString password = qd::resultFilePassword();
    const QByteArray key = CryptAPI::DeriveKey(password);
    std::vector<double> floorBoth, floorOne, append;
    const qd::xml::Document one = [] {
        qd::xml::Document d;
        d.loadXml(QStringLiteral("<results>") + attemptXml(0) + QStringLiteral("</results>"));
        return d;
    }();
    const qd::report::AttemptText attempt{one.xml(), one.documentElement().child(u"result").xml()};
    QByteArray file = plain;
    opensslRc4(file, key);
    for (int round = 0; round < 5; ++round) {
        QFile f(localPath);
        f.open(QIODevice::WriteOnly);
        f.write(file);
        f.close();
        // Written here as this user; the share's account appends to it in place.
        f.setPermissions(QFileDevice::Permissions(0x6666));

        // Floor of a whole-file append: read, decipher, encipher, write a copy (OpenSSL).
        QElapsedTimer t;
        t.start();
        QByteArray read;
        readAll(store, storePath, read);
        opensslRc4(read, key);
        opensslRc4(read, key);
        writeCopy(store, storePath + QStringLiteral(".copy"), read);
        floorBoth.push_back(t.nsecsElapsed() / 1e6);
        // Floor of the aim: one pass of the cipher over the file, plus the copy.
        t.start();
        readAll(store, storePath, read);
        opensslRc4(read, key);
        writeCopy(store, storePath + QStringLiteral(".copy"), read);
        floorOne.push_back(t.nsecsElapsed() / 1e6);
        read = QByteArray();

        t.start();
        const auto r = qd::report::appendAttempt(store, storePath, attempt, password, false);
        append.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok()) {
            std::printf("%s: append failed: %s\n", where, qPrintable(r.error));
            return;
        }
    }
    store.remove(storePath + QStringLiteral(".copy"), nullptr);
    const double both = median(floorBoth), onePass = median(floorOne), ap = median(append);
    const double mb = plain.size() / 1048576.0;
    std::printf("%-6s %7d attempts %8.1f MB  append %8.2f ms (%.3f ms/MB)  floor decipher+encipher "
                "%8.1f ms  ratio %.3f  floor one pass+copy %8.1f ms  ratio %.3f\n",
                where, attempts, mb, ap, ap / mb, both, ap / both, onePass, ap / onePass);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int attempts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    // The file as the serialiser writes it, one attempt's lines at a time (no tree of it all).
    QByteArray plain = "<?xml version=\"1.0\"?>\r\n<results>\r\n";
    for (int i = 1; i <= attempts; ++i) {
        qd::xml::Document one;
        one.loadXml(attemptXml(i));
        plain += qd::xml::childLines(one.documentElement());
    }
    plain += "</results>\r\n";

    QTemporaryDir dir;
    qd::report::LocalFileStore local;
    const QString localFile = dir.filePath(QStringLiteral("result.rst"));
    run("local", local, localFile, localFile, plain, attempts);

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
    run("share", *share, qd::report::storePath(unc), onShare, plain, attempts);
    QFile::setPermissions(onShare, QFileDevice::Permissions(0x6666));
    return 0;
}
