// Saving and opening a large test: 2000 questions whose RTF bodies (with pictures as hex) total
// about 50 MB. Prints MB/s per stage and the peak memory; the open runs in a fresh process so
// its peak is its own. The floor is libcrypto's RC4 and MD5 over as many bytes, in the same run.
//   bench_testfile [--questions 2000] [--body 26000]   (body: bytes of RTF per question)
#include "bench/support/bench_support.h"
#include "common/CryptAPI.h"
#include "common/mdlHashMD5.h"
#include "common/passwords.h"
#include "common/testdoc.h"
#include "common/testfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Returns kilobytes as the kernel prints them, where bench::peakMemory() returns bytes, so callers
// scale the value themselves. A line "VmHWM:   123456 kB" loses its six-character label, is
// trimmed to "123456 kB", and its first word gives 123456.
long peakRssKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double mb(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// MB here is 1024 * 1024 bytes. 52428800 bytes in 500000000 ns give s = 0.5, printed as 500.0 ms
// and 100.0 MB/s. A stage too short for the clock prints 0.0 instead of dividing by zero.
void report(const char *stage, qint64 bytes, qint64 ns) {
    const double s = double(ns) / 1e9;
    std::printf("  %-28s %8.1f ms  %8.1f MB/s\n", stage, s * 1000.0, s > 0 ? mb(bytes) / s : 0.0);
}

// One question body: Cyrillic text as \'xx escapes and a picture as hex, about `size` bytes.
QString rtfBody(int index, int size, QRandomGenerator &rng) {
    QString body =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 "
                       "Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 Вопрос %1: "
                       "\\'c2\\'ee\\'ef\\'f0\\'ee\\'f1 \\b bold\\b0\\par\r\n{\\pict\\pngblip"
                       "\\picw64\\pich64\r\n")
            .arg(index);
    // The picture grows in rows of 64 hex digits and a line break, 66 characters each, until it
    // comes within 200 of `size`; the RTF around it takes up roughly the rest. For 26000 the limit
    // is 25800, reached after 391 rows with 25806 characters. A size of 200 or less gives no rows.
    static const char hex[] = "0123456789abcdef";
    QString pict;
    pict.reserve(size);
    while (pict.size() < size - 200) {
        for (int i = 0; i < 64; ++i)
            pict += QLatin1Char(hex[rng.bounded(16)]);
        pict += QStringLiteral("\r\n");
    }
    body += pict + QStringLiteral("}\\par\r\n}\r\n");
    return body;
}

// The child process's half of the bench. It returns 0 on success, 1 when the file cannot be
// opened, 2 when it does not parse, and 3 when the whole read fails or the staged pass gives
// another digest.
int runOpen(const QString &path) {
    const qint64 size = QFileInfo(path).size();
    QElapsedTimer t;
    std::printf("open (%.1f MB):\n", mb(size));

    // The whole open as the programs do it, first, so that the peak memory is its own.
    t.start();
    QString digest;
    {
        // The inner scope destroys the document before the clock is read, so the whole open
        // includes freeing it and the staged pass below does not start with a second copy in
        // memory.
        const qd::TestFileRead read = qd::readTestFile(path);
        if (!read.status.ok())
            return 3;
        digest = qd::testDigest(read.document);
    }
    const qint64 wholeNs = t.nsecsElapsed();
    // Taken before the stages run: VmHWM only rises, so a later reading would cover the staged
    // pass as well.
    const long peakKb = peakRssKb();
    report("whole open (readTestFile)", size, wholeNs);

    // The same stage by stage.
    t.restart();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray bytes = file.readAll();
    file.close();
    report("  read", size, t.nsecsElapsed());

    t.restart();
    // Deciphers in place, so this stage needs no second buffer of the file's size. Deriving the
    // key is part of the measured time.
    CryptAPI::Rc4(bytes.data(), bytes.size(), CryptAPI::DeriveKey(qd::testFilePassword()));
    report("  decipher", size, t.nsecsElapsed());

    t.restart();
    qd::xml::Document doc;
    if (!doc.loadAnsi(bytes))
        return 2;
    // The plain bytes are dropped once parsed, so that they do not sit beside the tree while the
    // digest is taken.
    bytes = QByteArray();
    report("  parse", size, t.nsecsElapsed());

    t.restart();
    // Ties the two passes together: the stages must arrive at the same document as readTestFile,
    // or their times would not describe the same work.
    if (qd::testDigest(doc) != digest)
        return 3;
    report("  digest of the document", size, t.nsecsElapsed());
    doc = qd::xml::Document();

    // The floor: libcrypto's RC4 and MD5 alone over as many bytes.
    const double floorMs = bench::rc4FloorMs(size, true);
    const double wholeMs = double(wholeNs) / 1e6;
    bench::printHeader("test open (floor: RC4 + MD5 of the file)");
    // When the peak is unknown, -1 times 1024 is still negative, and printRow leaves the memory
    // column empty.
    bench::printRow(QStringLiteral("test open, %1 MB").arg(mb(size), 0, 'f', 1), wholeMs, floorMs,
                    qint64(peakKb) * 1024, size);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program starts itself again in this form at the end of main, with the path of the saved
    // file as the third argument.
    if (args.size() == 3 && args.at(1) == u"--open")
        return runOpen(args.at(2));

    const int questionCount = bench::intOption(args, QStringLiteral("--questions"), 2000);
    const int bodySize = bench::intOption(args, QStringLiteral("--body"), 26000);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tst");
    // A fixed seed gives the same hex digits in every run, so that runs of the same sizes work on
    // equal bodies.
    QRandomGenerator rng(2024);
    QElapsedTimer t;

    t.start();
    qd::xml::Document doc;
    mdlCommonFunction::BuildNewTest(doc);
    const qd::xml::Node questions = doc.selectSingleNode(u"test/questions");
    // The count is asked again before each addition, so questions that BuildNewTest already put in
    // count towards the total.
    while (mdlCommonFunction::GetQuestionCount(doc) < questionCount)
        mdlCommonFunction::AddQuestion(questions, qd::QuestionType::SingleChoice);
    qint64 bodies = 0;
    int index = 0;
    for (const qd::xml::Node &quest : questions.children(u"quest")) {
        const QString body = rtfBody(++index, bodySize, rng);
        bodies += body.size();
        quest.child(u"question").setText(body);
    }
    std::printf("built %d questions, RTF bodies %.1f MB, in %.0f ms\n", questionCount, mb(bodies),
                t.nsecsElapsed() / 1e6);

    std::printf("save:\n");
    t.restart();
    // The digests go into the document before it is serialised, so the bytes timed below contain
    // them.
    mdlCommonFunction::AddSoftHash(doc);
    const qint64 hashNs = t.nsecsElapsed();
    t.restart();
    QByteArray bytes = doc.xmlAnsi();
    const qint64 serialiseNs = t.nsecsElapsed();
    const qint64 size = bytes.size();
    report("soft digests", size, hashNs);
    report("serialise", size, serialiseNs);
    t.restart();
    // The buffer is overwritten with its cipher text and keeps its length, which is why `size`
    // still holds for the write.
    CryptAPI::Rc4(bytes.data(), bytes.size(), CryptAPI::DeriveKey(qd::testFilePassword()));
    report("encipher", size, t.nsecsElapsed());
    t.restart();
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(), so the
    // time includes that last step.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != size ||
        !file.commit())
        return 1;
    report("write", size, t.nsecsElapsed());
    bytes = QByteArray();
    t.restart();
    // Saves once more through the call the programs use, starting from the document because
    // `bytes` is already gone. The digests are not computed again, so their earlier time is added
    // in the report. This second file is the one the child opens.
    if (!CryptAPI().EncryptFileBytes(doc.xmlAnsi(), path, qd::testFilePassword()))
        return 1;
    report("whole save (serialise..write)", size, t.nsecsElapsed() + hashNs);
    std::printf("  peak memory while building and saving: %.1f MB\n", peakRssKb() / 1024.0);
    // The child writes to the same output through forwarded channels. Text still buffered here
    // would otherwise come out after the child's lines.
    std::fflush(stdout);

    QProcess open;
    open.setProcessChannelMode(QProcess::ForwardedChannels);
    open.start(app.applicationFilePath(), {"--open", path});
    // -1 waits without limit; the default of 30 seconds could cut off a large test.
    open.waitForFinished(-1);
    return open.exitCode();
}
