// Time per switch between two questions of one type with 200 answers each: the page, the answer
// area built and restored, the layout and a paint. Aim: under 50 ms.
//
//   bench_answer_area                 the benchmark
//   bench_answer_area --shots DIR T   opens test file T and saves a picture of every question
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "platform/rtf/rtf.h"

#include "client/result/result_handover.h"
#include "client/taking/ctrCompliance.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace mdlCommonFunction;

namespace {

QString rtf(const QString &text) {
    return qd::rtf::plainTextToRtf(text, QStringLiteral("Arial"), 12);
}

QString testOf(int type, int answers) {
    QString x = QStringLiteral("<test><type>0</type><questions>");
    for (int q = 0; q < 2; ++q) {
        x += QStringLiteral("<quest><type>%1</type><question>%2</question>")
                 .arg(type)
                 .arg(rtf(QStringLiteral("Question %1").arg(q + 1)).toHtmlEscaped());
        for (int a = 0; a < answers; ++a) {
            const QString text = type == 2 ? QStringLiteral("reply %1").arg(a)
                                           : rtf(QStringLiteral("Answer %1").arg(a + 1));
            x += QStringLiteral("<answer><text>%1</text><text2>%2</text2><is_right>1</is_right>"
                                "</answer>")
                     .arg(text.toHtmlEscaped(),
                          rtf(QStringLiteral("Partner %1").arg(a + 1)).toHtmlEscaped());
        }
        x += QStringLiteral("<point>1</point></quest>");
    }
    x += QStringLiteral("</questions><options><version>2</version><randomquest>0</randomquest>"
                        "<randomansw>1</randomansw><button_previos>1</button_previos>"
                        "<time_limit>0</time_limit><type_limit>0</type_limit>"
                        "<order_button_link>0</order_button_link>"
                        "<compl_button_link>0</compl_button_link>"
                        "<compl_button_ud>1</compl_button_ud></options></test>");
    return x;
}

int shots(const QString &dir, const QString &testPath) {
    if (!OpenTest(testPath)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(testPath));
        return 1;
    }
    g_TestName = QStringLiteral("Демо");
    g_UserName = QStringLiteral("Иванов");
    g_CountQuest = GetQuestionCountOfTest();
    auto *w = new frmTest;
    w->resize(1024, 720);
    w->show();
    g_Mode = ModeTest;
    QDir().mkpath(dir);
    int index = 0;
    auto next = [&](const QString &mode) {
        QApplication::processEvents();
        const int type = static_cast<int>(GetTypeQuest(g_QuestOrder[g_CurIndex - 1]));
        w->grab().save(
            QStringLiteral("%1/%2_question%3_type%4.png").arg(dir, mode).arg(g_CurIndex).arg(type));
        ++index;
    };
    auto settle = [] {
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 300)
            QApplication::processEvents();
    };
    // No offer to finish in the middle of the pictures.
    w->LastPercent = 100;
    // A run: each question shown, then answered a little, for the review pictures after it.
    for (int k = 1; k <= g_CountQuest; ++k) {
        g_CurIndex = k;
        w->LoadQuestion(g_QuestOrder[k - 1]);
        settle();
        next(QStringLiteral("run"));
        if (!w->chkAnswer.empty())
            w->chkAnswer[0]->click();
        if (w->optAnswer.size() > 1)
            w->optAnswer[1]->click();
        if (!w->OrdeR.empty())
            w->OrdeR.back()->btnUp->click();
        if (!w->sideB.empty())
            w->sideB.front()->btnDown->click();
        if (!w->frmInputText->isHidden()) {
            w->Text1->setText(QStringLiteral("366"));
            w->Text1_Validate();
        }
    }
    g_Mode = ModeReview;
    w->PrepareShowAnswer();
    for (int k = 1; k <= g_CountQuest; ++k) {
        g_CurIndex = k;
        w->LoadQuestion(g_QuestOrder[k - 1]);
        settle();
        next(QStringLiteral("review"));
    }
    std::printf("%d pictures in %s\n", index, qPrintable(dir));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == u"--shots")
        return shots(args[2], args[3]);

    for (int type = 0; type <= 4; ++type) {
        if (!OpenTestText(testOf(type, 200))) {
            std::fprintf(stderr, "the bench test does not open\n");
            return 1;
        }
        g_Mode = ModeNone;
        g_TestName = QStringLiteral("bench");
        g_UserName = QStringLiteral("bench");
        g_CountQuest = 2;
        QElapsedTimer build;
        build.start();
        frmTest w;
        w.resize(1024, 720);
        w.show();
        QApplication::processEvents();
        const double first = build.nsecsElapsed() / 1e6;
        const int switches = 10;
        QElapsedTimer timer;
        timer.start();
        qint64 loading = 0;
        for (int s = 0; s < switches; ++s) {
            g_CurIndex = 1 + (s + 1) % 2;
            QElapsedTimer load;
            load.start();
            w.LoadQuestion(g_QuestOrder[g_CurIndex - 1]);
            loading += load.nsecsElapsed();
            w.repaint();
            QApplication::processEvents();
        }
        const double per = timer.nsecsElapsed() / 1e6 / switches;
        std::printf("type %d, 200 answers: first page %.1f ms, %.1f ms per switch (%.1f ms of it "
                    "building)%s\n",
                    type, first, per, loading / 1e6 / switches, per < 50.0 ? "" : "  (over 50 ms)");
        w.closeByProgram();
    }
    return 0;
}
