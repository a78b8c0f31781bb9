// Time per switch between two questions of one type with N answers each: the page, the answer
// area built and restored, the layout, a paint and the X server done with it; beside it the
// floor, a bare Qt window of the same widget kinds built and shown the same way. Run on a real X
// server (bench/support/on-xvfb starts one); headless, there are no round trips to measure.
//
//   bench/support/on-xvfb bench_answer_area [--answers 200,1000] [--switches 10] [--types 0,3]
//   bench_answer_area --shots DIR T   opens test file T and saves a picture of every question
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "platform/rtf/rtf.h"

#include "bench/support/bench_support.h"
#include "client/result/result_handover.h"
#include "client/taking/ctrCompliance.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

#ifdef QD_HAVE_XCB
#include <xcb/xcb.h>
#endif

using namespace client::mdlCommonFunction;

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
    auto *w = new client::frmTest;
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

// Waits until the X server has carried out every request sent so far (one round trip), so that
// a switch counts what the server does for it too.
void syncServer() {
#ifdef QD_HAVE_XCB
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *c = x11->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
#endif
}

// The floor: what bare Qt needs for the same widget kinds. The page is a text browser; the rows
// are check boxes, option buttons, a line edit with a list, or items of a rich text view, a
// number and two arrow buttons (two columns of them for matching), built in a hidden container
// that is shown once, the old one dropped.
class BareArea {
public:
    explicit BareArea(int type) : m_type(type) {
        m_window.resize(1024, 720);
        m_page = new QTextBrowser(&m_window);
        m_page->setGeometry(10, 10, 1004, 300);
        m_clip = new QWidget(&m_window);
        m_clip->setGeometry(10, 320, 1004, 390);
        m_window.show();
        QApplication::processEvents();
    }

    void show(int question, int answers) {
        QString html = QStringLiteral("<p>Question %1</p>").arg(question);
        if (m_type <= 1)
            for (int a = 0; a < answers; ++a)
                html += QStringLiteral("<p>%1. Answer %2</p>").arg(a + 1).arg(a + 1);
        m_page->setHtml(html);
        if (m_rows) {
            m_rows->hide();
            delete m_rows;
        }
        m_rows = new QWidget(m_clip);
        m_rows->hide();
        const int columns = m_type == 3 ? 2 : 1;
        int height = 0;
        if (m_type == 0 || m_type == 1) {
            for (int a = 0; a < answers; ++a) {
                QAbstractButton *b = m_type == 0 ? static_cast<QAbstractButton *>(new QCheckBox(
                                                       QString::number(a + 1), m_rows))
                                                 : new QRadioButton(QString::number(a + 1), m_rows);
                b->setGeometry(8, 8 + 24 * a, 60, 17);
            }
            height = 8 + 24 * answers;
        } else if (m_type == 2) {
            auto *edit = new QLineEdit(m_rows);
            edit->setGeometry(8, 8, 600, 30);
            auto *list = new QListWidget(m_rows);
            list->setGeometry(8, 50, 600, 200);
            height = 260;
        } else {
            for (int c = 0; c < columns; ++c) {
                for (int a = 0; a < answers; ++a) {
                    auto *item = new QWidget(m_rows);
                    item->setGeometry(8 + c * 500, 8 + 64 * a, 480, 60);
                    auto *text = new QTextBrowser(item);
                    text->setFrameShape(QFrame::NoFrame);
                    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                    text->setGeometry(64, 1, 414, 58);
                    text->setHtml(QStringLiteral("<p>%1 %2</p>")
                                      .arg(c ? QStringLiteral("Partner") : QStringLiteral("Answer"))
                                      .arg(a + 1));
                    auto *number = new QLabel(QString::number(a + 1), item);
                    number->move(8, 20);
                    auto *up = new QToolButton(item);
                    up->setArrowType(Qt::UpArrow);
                    up->setGeometry(30, 14, 32, 15);
                    auto *down = new QToolButton(item);
                    down->setArrowType(Qt::DownArrow);
                    down->setGeometry(30, 29, 32, 15);
                }
            }
            height = 8 + 64 * answers;
        }
        m_rows->setGeometry(0, 0, 1004, height);
        m_rows->show();
        m_window.repaint();
        QApplication::processEvents();
        syncServer();
    }

private:
    int m_type;
    QWidget m_window;
    QTextBrowser *m_page = nullptr;
    QWidget *m_clip = nullptr;
    QWidget *m_rows = nullptr;
};

// Median milliseconds per switch of the test window between the two questions of `type`.
double oursPerSwitch(int type, int answers, int switches) {
    if (!OpenTestText(testOf(type, answers))) {
        std::fprintf(stderr, "the bench test does not open\n");
        std::exit(1);
    }
    resetRunState({.testName = QStringLiteral("bench"),
                   .userName = QStringLiteral("bench"),
                   .countQuest = 2});
    client::frmTest w;
    w.resize(1024, 720);
    w.show();
    QApplication::processEvents();
    syncServer();
    std::vector<double> times;
    for (int s = 0; s < switches + 1; ++s) {
        g_CurIndex = 1 + (s + 1) % 2;
        QElapsedTimer t;
        t.start();
        w.LoadQuestion(g_QuestOrder[g_CurIndex - 1]);
        w.repaint();
        QApplication::processEvents();
        syncServer();
        // The first switch fills the spare items; the others are the steady state.
        if (s > 0)
            times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    w.closeByProgram();
    return bench::median(times);
}

double floorPerSwitch(int type, int answers, int switches) {
    BareArea area(type);
    std::vector<double> times;
    for (int s = 0; s < switches + 1; ++s) {
        QElapsedTimer t;
        t.start();
        area.show(1 + s % 2, answers);
        if (s > 0)
            times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == u"--shots")
        return shots(args[2], args[3]);

    const QList<int> sizes = bench::intListOption(args, QStringLiteral("--answers"), {200, 1000});
    const QList<int> types = bench::intListOption(args, QStringLiteral("--types"), {0, 1, 2, 3, 4});
    const int switches = bench::intOption(args, QStringLiteral("--switches"), 10);
    if (QGuiApplication::platformName() != u"xcb")
        std::printf("not on an X server (%s): no round trips are measured; run it through "
                    "bench/support/on-xvfb\n",
                    qPrintable(QGuiApplication::platformName()));
    bench::printHeader("answer switch, median of the switches");
    static const char *const names[] = {"multiple choice", "single choice", "text input",
                                        "matching", "ordering"};
    for (int type : types) {
        if (type < 0 || type > 4)
            continue;
        for (int answers : sizes) {
            // --only ours|floor: one side alone (for a profiler).
            const QString only = bench::option(args, QStringLiteral("--only"), QString());
            const double ours = only == u"floor" ? 0 : oursPerSwitch(type, answers, switches);
            const double floor = only == u"ours" ? 0 : floorPerSwitch(type, answers, switches);
            bench::printRow(QStringLiteral("%1, %2 answers").arg(names[type]).arg(answers), ours,
                            floor);
        }
    }
    return 0;
}
