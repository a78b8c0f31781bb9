// Build tool: turns a translation's text table (and its RTF documents) into the resource library
// the programs load from language/<Name>.dll.
//   make_language_library <table.tsv> <rtf folder> <language id> <out.dll>
// The table has the format of resources/strings/ru.tsv; the folder holds <id>.rtf files in plain
// ASCII (other characters as RTF escapes). A malformed line fails the build; ids the built-in
// table has but the translation lacks are reported (the built-in texts serve for them).
#include "common/string_table.h"
#include "platform/winres/winres.h"
#include "resources/strings/string_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

int g_warnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        ++g_warnings;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

int fail(const QString &message) {
    std::fprintf(stderr, "make_language_library: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5)
        return fail("usage: make_language_library <table.tsv> <rtf folder> <language id> <out>");
    const QString tablePath = QString::fromLocal8Bit(argv[1]);
    const QString rtfFolder = QString::fromLocal8Bit(argv[2]);
    bool okLanguage = false;
    const int language = QString::fromLocal8Bit(argv[3]).toInt(&okLanguage);
    const QString outPath = QString::fromLocal8Bit(argv[4]);
    if (!okLanguage)
        return fail("the language id is not a number");

    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly))
        return fail(tablePath + ": " + table.errorString());
    qInstallMessageHandler(countWarnings);
    const auto rows = qd::strings::detail::parseTable(table.readAll());
    qInstallMessageHandler(nullptr);
    if (g_warnings)
        return fail(tablePath + ": malformed lines");

    QMap<int, QString> texts;
    for (const auto &[id, text] : rows)
        texts.insert(id, text);
    const QStringList files = QDir(rtfFolder).entryList({QStringLiteral("*.rtf")}, QDir::Files);
    for (const QString &name : files) {
        bool okId = false;
        const int id = QFileInfo(name).completeBaseName().toInt(&okId);
        if (!okId)
            return fail(rtfFolder + "/" + name + ": the file name is not an id");
        QFile file(rtfFolder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.fileName() + ": " + file.errorString());
        const QByteArray bytes = file.readAll();
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return fail(file.fileName() + ": not plain ASCII");
        }
        if (texts.contains(id))
            return fail(QStringLiteral("id %1 given both in the table and as a file").arg(id));
        texts.insert(id, QString::fromLatin1(bytes));
    }

    QStringList missing;
    for (int id : qd::strings::ids()) {
        if (!texts.contains(id) && !qd::strings::builtin(id).value_or(QString()).isEmpty())
            missing << QString::number(id);
    }
    if (!missing.isEmpty())
        std::fprintf(stderr, "make_language_library: %s lacks ids %s\n", qPrintable(tablePath),
                     qPrintable(missing.join(u' ')));

    const std::optional<QByteArray> image = qd::winres::writeStringLibrary(texts, language);
    if (!image)
        return fail("a text or an id does not fit in a string table");
    QDir().mkpath(QFileInfo(outPath).absolutePath());
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(*image) != image->size() || !out.commit())
        return fail(outPath + ": " + out.errorString());
    return 0;
}
