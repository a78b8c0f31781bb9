// Building and showing a question page: the default templates, n answers of a line each, built
// into the page view of the test window (800 x 600), laid out and painted. Prints the times of the
// build and of the first paint, and the process's peak memory.
#ifdef QD_BENCH_WINDOW
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#endif
#include "common/template_filler.h"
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

// Puts each page through the same steps: a view is shown, the page is built into its document, its
// full height is asked for, and it is painted into an image. The pages differ only in where their
// bulk lies, in many answers, one unbroken word, or a long answer template. When QD_BENCH_WINDOW
// is defined, the complete test window is measured as well, fed with a test written as XML.
// Arguments choose single cases, which matters for the memory figure because it is a peak for the
// whole process.
QString readTemplate(const char *name) {
    QFile f(QStringLiteral(QD_SOURCE_DIR "/resources/templates/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

// The text goes in unescaped, so callers may pass control words such as \par, and must pass no
// stray brace or backslash.
QString rtfOf(const QString &text) {
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 "
                          "Calibri;}}\\pard\\f0\\fs24 ") +
           text + QStringLiteral("\\par}");
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this value in kilobytes, hence the division. It never falls during the process,
    // so a later row also shows the peak of earlier ones; run a case alone to get its own.
    return usage.ru_maxrss / 1024;
}

void run(const char *name, const qd::QuestionPage &page) {
    qd::RichTextView view;
    view.resize(800, 600);
    // The view is shown before the clock starts, so its creation and first showing are not
    // counted.
    view.show();
    QElapsedTimer t;
    t.start();
    const auto spans = qd::buildQuestionPage(*view.document(), page);
    // The layout of the whole page, as the scroll bars need it.
    const QSizeF size = view.contentSize();
    // Read after the content size, so the time covers the layout of the whole page and not just
    // the visible part.
    const qint64 builtMs = t.elapsed();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    // The same clock runs on, so this figure includes the build: 300 ms built and 340 ms painted
    // means 40 ms of painting.
    const qint64 paintedMs = t.elapsed();
    std::printf("%-34s built and laid out %7lld ms  painted %7lld ms  %9d characters  "
                "height %8.0f px  peak %5ld MB\n",
                name, static_cast<long long>(builtMs), static_cast<long long>(paintedMs),
                view.document()->characterCount(), size.height(), peakMegabytes());
    (void)spans;
}

// With 0 answers the list stays empty, and the caller can fill it with its own.
qd::QuestionPage choicePage(int answers) {
    qd::QuestionPage page;
    page.pageTemplate = readTemplate("55.rtf");
    page.answerTemplate = readTemplate("56.rtf");
    page.question = rtfOf(QStringLiteral("Which of these answers is right?"));
    for (int k = 1; k <= answers; ++k)
        page.answers << rtfOf(QStringLiteral("Answer number %1 of this question").arg(k));
    return page;
}

#ifdef QD_BENCH_WINDOW
// The whole test window showing one single-choice question of n answers under the default
// templates: the test opened from its text, the window built (page and answer area) and painted.
void runWindow(int answers) {
    // The RTF is escaped before it goes into the XML, so no character of it can be taken for
    // markup.
    QString xml =
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<test><type>0</type><questions>"
                       "<quest><type>1</type><question>%1</question>")
            .arg(rtfOf(QStringLiteral("Which of these answers is right?")).toHtmlEscaped());
    for (int k = 1; k <= answers; ++k)
        xml += QStringLiteral("<answer><text>%1</text><is_right>%2</is_right></answer>")
                   .arg(rtfOf(QStringLiteral("Answer number %1 of this question").arg(k))
                            .toHtmlEscaped())
                   .arg(k == 1 ? 1 : 0);
    // The two-string arg() fills both places in one pass, so a %2 that happened to stand in the
    // first template would be left alone.
    xml += QStringLiteral("<point>1</point></quest></questions><options><version>2</version>"
                          "<template_common>%1</template_common><template_answer>%2"
                          "</template_answer></options><category><cat><level>0</level>"
                          "<condition>0</condition><name>ok</name><descr></descr></cat>"
                          "</category></test>")
               .arg(readTemplate("55.rtf").toHtmlEscaped(), readTemplate("56.rtf").toHtmlEscaped());
    QElapsedTimer t;
    t.start();
    // The window's constructor takes no arguments, so the test has to be opened, and the run state
    // reset, before the window is made.
    if (!client::mdlCommonFunction::OpenTestText(xml)) {
        std::printf("window, %d answers: the test does not open\n", answers);
        return;
    }
    const qint64 openMs = t.elapsed();
    client::mdlCommonFunction::resetRunState({.testName = QStringLiteral("Bench"),
                                              .userName = QStringLiteral("Bench"),
                                              .userGroup = QStringLiteral("B"),
                                              .countQuest = 1});
    auto *w = new client::frmTest;
    const qint64 builtMs = t.elapsed();
    w->resize(1024, 768);
    w->show();
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    w->render(&painter);
    painter.end();
    // All three times count from the opening of the test, so each includes the ones before it.
    const qint64 paintedMs = t.elapsed();
    std::printf("%-34s opened %7lld ms  window built %7lld ms  painted %7lld ms  peak %5ld MB\n",
                qPrintable(QStringLiteral("window, %1 answers").arg(answers)),
                static_cast<long long>(openMs), static_cast<long long>(builtMs),
                static_cast<long long>(paintedMs), peakMegabytes());
    client::mdlCommonFunction::g_Mode = client::mdlCommonFunction::ModeTest;
    w->closeByProgram();
    // Nothing else is given the window here, so it is deleted by hand once closed, before the next
    // size opens another test.
    delete w;
}
#endif

} // namespace

int main(int argc, char **argv) {
    // Set only when the variable is empty, so the bench can also be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qd::codepage::setCurrent(1251);
    const QStringList args = app.arguments().mid(1);
    // With no arguments every case runs. Otherwise a case runs only if its own word or number is
    // given: "1000 bound" runs two, and an unknown word runs none.
    const bool only = !args.isEmpty();
    for (const int n : {1000, 5000, 20000}) {
        if (only && !args.contains(QString::number(n)))
            continue;
        run(qPrintable(QStringLiteral("%1 answers").arg(n)), choicePage(n));
    }
    if (!only || args.contains(QStringLiteral("word"))) {
        qd::QuestionPage page = choicePage(4);
        // A single word with no place to break at a space, which tests line breaking rather than
        // the number of answers.
        page.question = rtfOf(QString(200000, QLatin1Char('a')));
        run("one word of 200000 letters", page);
    }
    if (!only || args.contains(QStringLiteral("bound"))) {
        // Just under the bound: 150 answers under a 100 KB answer line of words.
        qd::QuestionPage page = choicePage(150);
        QString words;
        // Adds 18 characters at a time and stops at the first length of 100,000 or more: 5,556
        // rounds, 100,008 characters.
        while (words.size() < 100000)
            words += QStringLiteral("lorem ipsum dolor ");
        page.answerTemplate = rtfOf(QStringLiteral("?01? ?02?\\par ") + words);
        run("150 answers, 100 KB answer line", page);
    }
    if (!only || args.contains(QStringLiteral("hostile"))) {
        // 3000 empty answers under a 150 KB answer template: past the page bound.
        qd::QuestionPage page = choicePage(0);
        // Over 3000 answers this template would come to 450 million characters, against about 15
        // million in the case above.
        page.answerTemplate =
            rtfOf(QStringLiteral("?01? ?02? ") + QString(150000, QLatin1Char('x')));
        // The answers are empty strings, not empty RTF documents, so the weight lies in the
        // template alone.
        for (int k = 0; k < 3000; ++k)
            page.answers << QString();
        run("3000 answers, 150 KB answer line", page);
    }
#ifdef QD_BENCH_WINDOW
    if (!only || args.contains(QStringLiteral("window"))) {
        for (const int n : {1000, 5000, 20000})
            runWindow(n);
    }
#endif
    return 0;
}
