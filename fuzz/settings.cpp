// The settings store: any file is read without harm, and a value saved into it reads back as
// saved while every other value stays as it was. Input: the file, then NUL-separated section,
// key and value to save, then a section and key of another value to watch.
#include "fuzz_support.h"

#include "platform/settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A settings folder of the run's own, in memory where the machine has it (saves sync to disk).
const QString &configHome() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/qd-fuzz-settings-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/qd-fuzz-settings-XXXXXX"));
    static const QString path = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        return dir.path();
    }();
    return path;
}

bool sameName(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(false);
    (void)configHome();
    const QList<QByteArrayView> in = qdfuzz::parts(qdfuzz::bytes(data, size), 6);
    const QString path = qd::settings::filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(in.at(0).data(), in.at(0).size());
    }
    const QStringList sections = qd::settings::sections();
    for (const QString &s : sections)
        (void)qd::settings::value(s, QStringLiteral("x"));
    if (in.size() < 4)
        return 0;
    auto text = [&](int i) { return i < in.size() ? QString::fromUtf8(in.at(i)) : QString(); };
    const QString section = text(1), key = text(2), value = text(3);
    const QString otherSection = text(4), otherKey = text(5);
    const bool other =
        !otherKey.isEmpty() && !(sameName(section, otherSection) && sameName(key, otherKey));
    const auto before = other ? qd::settings::value(otherSection, otherKey) : std::nullopt;

    const bool saved = qd::settings::saveSetting(section, key, value);
    QD_FUZZ_CHECK(saved == !key.isEmpty());
    if (saved)
        QD_FUZZ_CHECK(qd::settings::value(section, key) == std::optional<QString>(value));
    if (other)
        QD_FUZZ_CHECK(qd::settings::value(otherSection, otherKey) == before);
    if (saved) {
        QD_FUZZ_CHECK(qd::settings::deleteSetting(section, key));
        QD_FUZZ_CHECK(!qd::settings::value(section, key).has_value());
        if (other)
            QD_FUZZ_CHECK(qd::settings::value(otherSection, otherKey) == before);
    }
    return 0;
}
