#pragma once
// What the fuzz targets share: the application object the rich-text code needs, a check that
// stops the run on a broken rule (so that libFuzzer keeps the input), and input splitting.
#include <QByteArrayView>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qdfuzz {

[[noreturn]] inline void broken(const char *what, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

#define QD_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::qdfuzz::broken(#condition, __FILE__, __LINE__);                                      \
    } while (0)

// Damaged input makes the code under test warn, which is expected and only slows the run.
inline void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(text));
        std::abort();
    }
}

// One application for the whole run; rich text needs a GUI one (fonts, images).
inline void ensureApplication(bool gui) {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qInstallMessageHandler(quietMessages);
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    } else {
        static QCoreApplication app(argc, argv);
    }
}

inline QByteArrayView bytes(const uint8_t *data, size_t size) {
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input cut at each NUL byte: several texts from one input (at most `most`; the last part
// keeps the rest).
inline QList<QByteArrayView> parts(QByteArrayView input, int most) {
    QList<QByteArrayView> out;
    while (out.size() + 1 < most) {
        const qsizetype at = input.indexOf('\0');
        if (at < 0)
            break;
        out.append(input.first(at));
        input = input.sliced(at + 1);
    }
    out.append(input);
    return out;
}

} // namespace qdfuzz
