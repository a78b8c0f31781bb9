// Time from the login's Start to the first question page built and painted, for a demo-like test
// and for a test of 2000 questions of about 50 MB. Opening the file (done when the test is chosen
// in the login window, before Start) is timed apart. The floor: what any start must do, libcrypto's
// MD5 over the test's bytes (the test's digest goes into the result) and a bare Qt window with a
// text browser built and painted; the test sizes come from the arguments, so that growth shows.
//   bench_client_page [--questions 2000,4000]
#include "bench/support/bench_support.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/CryptAPI.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/passwords.h"
#include "common/testdoc.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <cstdio>

namespace {

QString rtfBody(const QString &text, const QString &pictureHex = {}) {
    QString r = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\fnil\\fcharset204 "
        "Calibri;}}\\viewkind4\\uc1\\pard\\f0\\fs24 ");
    r += text;
    if (!pictureHex.isEmpty())
        r += QStringLiteral("\\par {\\pict\\pngblip\\picw64\\pich64\\picwgoal960\\pichgoal960 ") +
             pictureHex + u'}';
    r += QStringLiteral("\\par}");
    return r;
}

// A test made with the editor's builder: its two first questions of several choices, then
// single-choice ones up to `questions` (the demo-like test: one of each type), four answers each,
// every question body padded with a picture of pictureBytes bytes (as hex).
QString makeTest(int questions, int pictureBytes, bool everyType) {
    QRandomGenerator rng(7);
    QString hex;
    hex.reserve(pictureBytes * 2);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < pictureBytes; ++i) {
        const quint32 b = rng.bounded(256);
        hex += QLatin1Char(digits[b >> 4]);
        hex += QLatin1Char(digits[b & 15]);
        if (i % 64 == 63)
            hex += QStringLiteral("\r\n");
    }
    qd::xml::Document doc;
    client::mdlCommonFunction::BuildNewTest(doc);
    auto list = doc.documentElement().child(u"questions");
    using qd::QuestionType;
    const QuestionType types[] = {QuestionType::SingleChoice, QuestionType::TextInput,
                                  QuestionType::Matching, QuestionType::Ordering};
    for (int q = 3; q <= questions; ++q)
        client::mdlCommonFunction::AddQuestion(list, everyType ? types[(q - 3) % 4]
                                                               : QuestionType::SingleChoice);
    int q = 0;
    for (auto quest : list.children(u"quest")) {
        ++q;
        quest.child(u"question")
            .setText(rtfBody(QStringLiteral("Question %1: which of these is right?").arg(q), hex));
        auto answers = quest.children(u"answer");
        while (answers.size() < 4) {
            auto extra = client::mdlCommonFunction::AddNode(quest, QStringLiteral("answer"), {});
            client::mdlCommonFunction::AddNode(extra, QStringLiteral("text"), {});
            client::mdlCommonFunction::AddNode(extra, QStringLiteral("is_right"),
                                               QStringLiteral("0"));
            answers = quest.children(u"answer");
        }
        int a = 0;
        for (auto answer : answers)
            answer.child(u"text").setText(
                rtfBody(QStringLiteral("Answer %1 of question %2").arg(++a).arg(q)));
    }
    qd::testoptions::setValue(doc, "randomquest", QStringLiteral("1"));
    qd::testoptions::setValue(doc, "randomansw", QStringLiteral("1"));
    qd::testoptions::setValue(doc, "button_previos", QStringLiteral("1"));
    qd::testoptions::setValue(doc, "highlight_colour", QStringLiteral("65535"));
    return doc.xml();
}

// Milliseconds from Start to the first page painted; -1 when the test does not open.
double run(const char *name, const QString &xml, int count) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.tst"));
    CryptAPI crypt;
    if (!crypt.EncryptFileBytes(qd::codepage::fromUnicode(xml), path, qd::testFilePassword())) {
        std::printf("%s: cannot write the test file\n", name);
        return -1;
    }
    QElapsedTimer t;
    t.start();
    if (!client::mdlCommonFunction::OpenTest(path)) {
        std::printf("%s: the test does not open\n", name);
        return -1;
    }
    const qint64 openMs = t.elapsed();

    t.restart();
    client::mdlCommonFunction::resetRunState({.testName = QString::fromLatin1(name),
                                              .userName = QStringLiteral("Bench"),
                                              .userGroup = QStringLiteral("B"),
                                              .countQuest = count});
    auto *w = new client::frmTest;
    const qint64 builtMs = t.elapsed();
    w->resize(1024, 768);
    w->show();
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    w->render(&painter);
    painter.end();
    const qint64 paintedMs = t.elapsed();
    // QD_BENCH_IMAGE=<folder>: keep the painted windows to look at.
    if (const QString folder = qEnvironmentVariable("QD_BENCH_IMAGE"); !folder.isEmpty())
        image.save(folder + QLatin1Char('/') + QString::number(qHash(QString::fromLatin1(name))) +
                   QStringLiteral(".png"));
    client::mdlCommonFunction::g_Mode = client::mdlCommonFunction::ModeTest;
    std::printf("%-22s %7.2f MB  open file %6lld ms  Start->page built %6lld ms  "
                "->painted %6lld ms\n",
                name, xml.size() / 1e6, static_cast<long long>(openMs),
                static_cast<long long>(builtMs), static_cast<long long>(paintedMs));
    w->closeByProgram();
    delete w;
    return double(paintedMs);
}

// The floor of a start: the digest of the test's bytes and a bare window painted.
double floorMs(qint64 bytes) {
    QByteArray data(bytes, 'x');
    QElapsedTimer t;
    t.start();
    const QByteArray digest = bench::opensslMd5(data);
    QTextBrowser window;
    window.resize(1024, 768);
    window.setHtml(QStringLiteral("<p>Question 1: which of these is right?</p><p>Answer 1</p>"));
    window.show();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    window.render(&painter);
    painter.end();
    return double(t.nsecsElapsed()) / 1e6 + (digest.isEmpty() ? 1 : 0);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<int> sizes =
        bench::intListOption(app.arguments(), QStringLiteral("--questions"), {2000, 4000});
    run("demo-like (5 q)", makeTest(5, 2000, true), 5);
    struct Row {
        int questions;
        qint64 bytes;
        double ours, floor;
    };
    std::vector<Row> rows;
    for (int n : sizes) {
        const QString large = makeTest(n, 12400, false);
        const qint64 bytes = qd::codepage::fromUnicode(large).size();
        const QByteArray name = QStringLiteral("%1 questions").arg(n).toLatin1();
        const double ours = run(name.constData(), large, n);
        run(QStringLiteral("%1 q, 30 asked").arg(n).toLatin1().constData(), large, 30);
        rows.push_back({n, bytes, ours, floorMs(bytes)});
    }
    bench::printHeader("client first page, all questions asked (floor: MD5 of the test + a bare "
                       "window)");
    for (const Row &r : rows)
        bench::printRow(QStringLiteral("first page, %1 questions (%2 MB)")
                            .arg(r.questions)
                            .arg(bench::mb(r.bytes), 0, 'f', 1),
                        r.ours, r.floor);
    if (rows.size() >= 2 && rows.front().ours > 0)
        std::printf("growth: %.2fx the time for %.2fx the questions\n",
                    rows.back().ours / rows.front().ours,
                    double(rows.back().questions) / rows.front().questions);
    return 0;
}
