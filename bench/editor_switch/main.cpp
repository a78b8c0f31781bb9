// The editor's question pane under load: switching between two questions with 20 rich answers
// each (store, load, lay out), and typing into a question of about 1 MB of RTF.
#include "common/option_keys.h"
#include "common/template_filler.h"
#include "common/testdoc.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/frmmain.h"
#include "editor/main/mdlCommonFunction.h"
#include "platform/richtext/richtext.h"
#include "platform/settings/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

#include <cstdio>

namespace cf = editor::mdlCommonFunction;

namespace {

// Three measurements share one editor window and one open test: switching questions, typing into a
// long one, and opening questions with thousands of answers. Test content is written straight into
// the document, after which the window is initialised again and driven through its selection and
// click handlers. Events are handled inside each timed stretch, so the work they trigger is
// counted with the step that caused it. The later parts build on the state left by the earlier
// ones, so their order matters.
QString richAnswer(int q, int a) {
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman "
                          "Times New Roman;}}{\\colortbl;\\red200\\green0\\blue0;}\\pard\\qc\\f0"
                          "\\fs24 Answer %1.%2 with {\\b bold}, {\\i italic}, {\\cf1 colour} and "
                          "{\\f1\\fs32 another font}\\par\\pard more text on a second line\\par}")
        .arg(q)
        .arg(a);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qd::settings::saveSetting(QStringLiteral("Admin"), QStringLiteral("autoupdate"),
                              QStringLiteral("0"));
    editor::frmmain window;
    window.show();
    // Must run before the loop below, which takes questions 1 and 2 from the open test.
    window.Toolbar1_ButtonClick(1);
    for (int q = 1; q <= 2; ++q) {
        qd::xml::Node quest = cf::QuestNode(qd::editor::openTest().document(), q);
        // Tops up whatever answers the question already has, so both end with at least 20.
        while (cf::GetAnswerCount(q) < 20) {
            qd::xml::Node a = cf::AddNode(quest, QStringLiteral("answer"), QString());
            cf::AddNode(a, QStringLiteral("text"), QString());
            cf::AddNode(a, QStringLiteral("is_right"), QStringLiteral("0"));
        }
        int m = 0;
        // Rewrites every answer, those that were there before included, numbering them from 1.
        // Number 0 marks the question's own text.
        for (qd::xml::Node a : quest.children(u"answer"))
            a.child(u"text").setText(richAnswer(q, ++m));
        quest.child(u"question").setText(richAnswer(q, 0));
    }
    // The document was changed without going through the window, so this comes after the edits and
    // before the first switch.
    window.InitControl();
    const int rounds = 20;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) {
        // The targets run 2, 1, 2, 1, so each round after the first leaves the question that the
        // round before it opened.
        const int target = i % 2 == 0 ? 2 : 1;
        // The author typed something first, so the switch stores as well as loads.
        window.rtbA->rtb1->setSelStart(0);
        // The key press falls inside the timed loop, so the printed average covers it too: 1240 ms
        // over 20 rounds print as 62.0 ms.
        QTest::keyClick(window.rtbA->rtb1, Qt::Key_X);
        window.selectQuestions({target});
        window.lvwQ_Click();
        QCoreApplication::processEvents();
    }
    std::printf("switch between two questions of 20 rich answers: %.1f ms each (aim: under 100)\n",
                double(t.elapsed()) / rounds);

    // About 1 MB of RTF in the question.
    QString big = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ");
    // Stops at the first length of a million characters or more, so the text runs over by less
    // than one added line.
    while (big.size() < 1000000)
        big += QStringLiteral(
            "Some {\\b bold} words and {\\i more} words in a long question.\\par\r\n");
    big += u'}';
    window.rtbQ->setTextRTF(big);
    window.rtbQ->rtb1->setFocus();
    // Typing starts near the beginning, with almost the whole text after the cursor.
    window.rtbQ->rtb1->setSelStart(500);
    const int keys = 200;
    t.restart();
    for (int i = 0; i < keys; ++i) {
        QTest::keyClick(window.rtbQ->rtb1, Qt::Key_A);
        // Handled after each key, so that layout and painting are paid for key by key and not
        // merged into one update at the end.
        QCoreApplication::processEvents();
    }
    std::printf("typing into 1 MB of RTF: %.2f ms a key\n", double(t.elapsed()) / keys);

    // Questions with many answers (an imported or hand-made file may hold thousands): opening
    // one must take time in proportion to its answers. The floor is reading the same answers
    // from the document without a window.
    window.rtbQ->setTextRTF(QString());
    // The second size is four times the first, so times in proportion to the answers should grow
    // about fourfold.
    for (const int answers : {2000, 8000}) {
        const int q = window.model().addQuestion(0);
        qd::xml::Node quest = window.model().question(q);
        // Starts after the answers the new question already has: with 2 present, the first one
        // added is number 3.
        for (int m = window.model().answerCount(q) + 1; m <= answers; ++m) {
            qd::xml::Node a = cf::AddNode(quest, QStringLiteral("answer"), QString());
            cf::AddNode(a, QStringLiteral("text"), richAnswer(q, m));
            cf::AddNode(a, QStringLiteral("is_right"), QStringLiteral("0"));
        }
        t.restart();
        // The page filled here as the reading floor is also the input of the preview timing below.
        qd::QuestionPage page;
        const qd::xml::Node options = window.model().document().documentElement().child(u"options");
        page.pageTemplate = qd::testoptions::value(options, u"template_common");
        page.answerTemplate = qd::testoptions::value(options, u"template_answer");
        for (qd::xml::Node a : quest.children(u"answer"))
            page.answers << a.child(u"text").text();
        const double readMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        {
            // The inner block destroys the preview document before the clock is read, so freeing
            // it is counted as well.
            QTextDocument preview;
            qd::buildQuestionPage(preview, page);
        }
        const double previewMs = double(t.nsecsElapsed()) / 1e6;
        window.InitControl();
        // Goes to question 1 first, outside the timing, so that selecting the large question
        // afterwards is a real switch.
        window.selectQuestions({1});
        window.lvwQ_Click();
        QCoreApplication::processEvents();
        t.restart();
        window.selectQuestions({q});
        window.lvwQ_Click();
        QCoreApplication::processEvents();
        const double openMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("open a question of %d answers: %.1f ms (floor: reading them %.1f ms, their "
                    "preview page alone %.1f ms)\n",
                    answers, openMs, readMs, previewMs);
    }
    window.TestIsOpen = false;
    return 0;
}
