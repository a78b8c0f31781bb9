// Building and showing a question page: the default templates, n answers of a line each, built
// into the page view of the test window (800 x 600), laid out and painted. Prints the times of the
// build and of the first paint, and the process's peak memory.
#include "common/TemplateFiller.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <sys/resource.h>

#include <cstdio>

namespace {

QString readTemplate(const char *name) {
    QFile f(QStringLiteral(QD_SOURCE_DIR "/resources/templates/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

QString rtfOf(const QString &text) {
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 "
                          "Calibri;}}\\pard\\f0\\fs24 ") +
           text + QStringLiteral("\\par}");
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void run(const char *name, const qd::QuestionPage &page) {
    qd::RichTextView view;
    view.resize(800, 600);
    view.show();
    QElapsedTimer t;
    t.start();
    const auto spans = qd::buildQuestionPage(*view.document(), page);
    // The layout of the whole page, as the scroll bars need it.
    const QSizeF size = view.contentSize();
    const qint64 builtMs = t.elapsed();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    const qint64 paintedMs = t.elapsed();
    std::printf("%-34s built and laid out %7lld ms  painted %7lld ms  %9d characters  "
                "height %8.0f px  peak %5ld MB\n",
                name, static_cast<long long>(builtMs), static_cast<long long>(paintedMs),
                view.document()->characterCount(), size.height(), peakMegabytes());
    (void)spans;
}

qd::QuestionPage choicePage(int answers) {
    qd::QuestionPage page;
    page.pageTemplate = readTemplate("55.rtf");
    page.answerTemplate = readTemplate("56.rtf");
    page.question = rtfOf(QStringLiteral("Which of these answers is right?"));
    for (int k = 1; k <= answers; ++k)
        page.answers << rtfOf(QStringLiteral("Answer number %1 of this question").arg(k));
    return page;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qd::codepage::setCurrent(1251);
    const QStringList args = app.arguments().mid(1);
    const bool only = !args.isEmpty();
    for (const int n : {1000, 5000, 20000}) {
        if (only && !args.contains(QString::number(n)))
            continue;
        run(qPrintable(QStringLiteral("%1 answers").arg(n)), choicePage(n));
    }
    if (!only || args.contains(QStringLiteral("word"))) {
        qd::QuestionPage page = choicePage(4);
        page.question = rtfOf(QString(200000, QLatin1Char('a')));
        run("one word of 200000 letters", page);
    }
    if (!only || args.contains(QStringLiteral("hostile"))) {
        // 3000 empty answers under a 150 KB answer template: past the page bound.
        qd::QuestionPage page = choicePage(0);
        page.answerTemplate =
            rtfOf(QStringLiteral("?01? ?02? ") + QString(150000, QLatin1Char('x')));
        for (int k = 0; k < 3000; ++k)
            page.answers << QString();
        run("3000 answers, 150 KB answer line", page);
    }
    return 0;
}
