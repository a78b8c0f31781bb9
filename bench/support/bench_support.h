#pragma once
// What every bench shares: its sizes from the command line, the floors it measures in the same
// run (libcrypto's RC4 and MD5 over the same number of bytes), medians, the peak memory, and one
// line per figure: ours, the floor, their ratio, and the memory where it is known.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// "--name value" of the command line, or the fallback.
inline QString option(const QStringList &args, const QString &name, const QString &fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

inline int intOption(const QStringList &args, const QString &name, int fallback) {
    bool ok = false;
    const int v = option(args, name, QString()).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

// "--name 200,1000": a list of positive numbers.
inline QList<int> intListOption(const QStringList &args, const QString &name,
                                const QList<int> &fallback) {
    const QString text = option(args, name, QString());
    if (text.isEmpty())
        return fallback;
    QList<int> values;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.toInt(&ok);
        if (ok && v >= 0)
            values << v;
    }
    return values.isEmpty() ? fallback : values;
}

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Milliseconds of one call of f, as the median of `runs` calls.
inline double medianMs(int runs, const std::function<void()> &f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

// Peak resident memory of this process so far, in bytes (VmHWM); -1 when unknown.
inline qint64 peakMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Resets the peak, so that the next peakMemory() is that of what follows (Linux >= 4.0).
inline void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline qint64 currentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// The floors: libcrypto alone over `data` in place (RC4 under a 16-byte key) and its MD5.
inline void opensslRc4(QByteArray &data) {
    static const unsigned char key[16] = {1, 2, 3, 4, 5};
    RC4_KEY state;
    RC4_set_key(&state, 16, key);
    auto *p = reinterpret_cast<unsigned char *>(data.data());
    RC4(&state, size_t(data.size()), p, p);
}

inline QByteArray opensslMd5(const QByteArray &data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

// Median milliseconds of libcrypto's RC4 (and, with md5, its MD5 as well) over `bytes` bytes.
inline double rc4FloorMs(qint64 bytes, bool md5 = false, int runs = 5) {
    QByteArray data(bytes, 'x');
    QByteArray sink;
    const double ms = medianMs(runs, [&] {
        opensslRc4(data);
        if (md5)
            sink = opensslMd5(data);
    });
    return ms + (sink.size() > 100 ? 1 : 0); // keeps the digest from being optimised away
}

inline double mb(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// The table's header and one row of it. memory: bytes (or -1), with the size it is compared with.
inline void printHeader(const char *bench) {
    std::printf("%s\n%-52s %10s %10s %7s  %s\n", bench, "figure", "ours ms", "floor ms", "ratio",
                "memory");
}

inline void printRow(const QString &figure, double ours, double floor, qint64 memory = -1,
                     qint64 against = 0) {
    QString mem;
    if (memory >= 0) {
        mem = QStringLiteral("%1 MB").arg(mb(memory), 0, 'f', 1);
        if (against > 0)
            mem += QStringLiteral(" = %1x").arg(double(memory) / double(against), 0, 'f', 2);
    }
    std::printf("%-52s %10.1f %10.1f %7.2f  %s\n", qPrintable(figure), ours, floor,
                floor > 0 ? ours / floor : 0.0, qPrintable(mem));
    std::fflush(stdout);
}

} // namespace bench
