/*
 * Builds the test window, sets it up for a run or a review, and controls how it zooms, closes and
 * leaves kiosk mode. The constructor creates the controls first, then Form_Load reads the options,
 * settles the question order in g_QuestOrder, loads the first question and, outside review, starts
 * the clock. Run state such as g_Mode, g_CurIndex and g_oTest is shared through mdlCommonFunction
 * and has to be filled before construction. Closing by the learner is turned into a finish request
 * or refused; closeByProgram raises a flag that lets closeEvent accept. Both the accepted close
 * and its fallback go through endRun, which stops the clock and gives up the event filter and the
 * kiosk.
 */
#include "client/taking/frmTest.h"

#include "client/taking/answer_order.h"
#include "client/taking/kiosk.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "client/taking/random_source.h"
#include "client/taking/review_marks.h"
#include "client/taking/run_options.h"
#include "client/taking/run_texts.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/template_filler.h"
#include "common/window_place.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>

using mdlLanguage::GetLangString;
using mdlLanguage::GetLangStringFormat;

namespace client {

using namespace mdlCommonFunction;

namespace {

// Milliseconds between two ticks of m_clock. Ticks only prompt the work: the length of the run is
// measured apart from them by m_runClock, so a late tick loses no time.
constexpr int kClockInterval = 1000;
// The smallest size of the window outside kiosk mode, in pixels.
constexpr int kMinWidth = 791;
constexpr int kMinHeight = 561;

QFrame *plainFrame(QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

} // namespace

// The order matters: Form_Load and InitControl use the control pointers without null checks, so
// buildControls has to come first. With WA_DeleteOnClose off, closing only hides the window, and
// the object lives on until its owner deletes it.
frmTest::frmTest(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmTest"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    Form_Load();
    qd::keepCentredPlace(this);
}

// Covers a window destroyed without having gone through endRun. The filter on qApp needs no
// removal here, because Qt drops the filters of a destroyed object.
frmTest::~frmTest() {
    leaveKiosk();
}

void frmTest::buildControls() {
    // Every control is placed by Form_Resize, in twips as the window was designed.
    Label2 = new QLabel(this);
    lblBlink = new QLabel(this);
    lblBlink->setObjectName(QStringLiteral("lblBlink"));
    QPalette red = lblBlink->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lblBlink->setPalette(red);
    lblBlink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdRemZoom = new QPushButton(QStringLiteral("-"), this);
    cmdAddZoom = new QPushButton(QStringLiteral("+"), this);
    Command1 = new QPushButton(this);

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    TabStrip1->setDrawBase(true);

    tabPages = new QStackedWidget(this);

    // The question page: the page box, beside it the column of choice rows, under it the block
    // of the question type.
    frmQuestion = plainFrame(tabPages);
    rtbQ = new qd::RichTextView(frmQuestion);
    rtbQ->setObjectName(QStringLiteral("rtbQ"));
    Label1 = new QLabel(frmQuestion);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pctAnswer = new QWidget(frmQuestion);
    pctAnswer->setObjectName(QStringLiteral("pctAnswer"));
    VScroll1 = new QScrollBar(Qt::Vertical, frmQuestion);

    frmInputText = plainFrame(frmQuestion);
    frmTextBlock = plainFrame(frmInputText);
    Text1 = new QLineEdit(frmTextBlock);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label4 = new QLabel(frmInputText);
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lstTXTanswer = new QListWidget(frmInputText);
    lstTXTanswer->setObjectName(QStringLiteral("lstTXTanswer"));
    Label14 = new QLabel(frmInputText);
    Label14->setWordWrap(true);
    pA_T = new qd::ReviewMark(frmInputText);
    // Children become visible together with their parent unless they were hidden explicitly. That
    // is why the parts that only some questions need are each hidden here, before the window is
    // first shown.
    lstTXTanswer->hide();
    Label14->hide();
    frmInputText->hide();

    frmCompliance = new qd::LineCanvas(frmQuestion);
    frmCompliance->setObjectName(QStringLiteral("frmCompliance"));
    frmCompliance->hide();
    frmOrder = plainFrame(frmQuestion);
    frmOrder->setObjectName(QStringLiteral("frmOrder"));
    frmOrder->hide();

    frmHelpTip = plainFrame(frmQuestion);
    Label15 = new QLabel(frmHelpTip);
    Label15->setWordWrap(true);
    Label15->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    frmHelpTip->hide();
    frmManual = new qd::LineCanvas(frmQuestion);
    Label12 = new QLabel(frmManual);
    Label13 = new QLabel(frmManual);
    for (QLabel *l : {Label12, Label13})
        l->setWordWrap(true);
    frmManual->hide();
    // The pages are added in the order question 0, tip 1, theory 2. The first one added becomes
    // the current page, so the window opens on the question.
    tabPages->addWidget(frmQuestion);

    // The tip page: the tip itself, or the panel that sells it.
    frmTip = plainFrame(tabPages);
    rtbTip = new qd::RichTextView(frmTip);
    rtbTip->setObjectName(QStringLiteral("rtbTip"));
    frmTipComand = new QFrame(frmTip);
    frmTipComand->setFrameShape(QFrame::StyledPanel);
    auto *sell = new QGridLayout(frmTipComand);
    Label5 = new QLabel(frmTipComand);
    Label7 = new QLabel(frmTipComand);
    Label6 = new QLabel(frmTipComand);
    Label8 = new QLabel(frmTipComand);
    Command2 = new QPushButton(frmTipComand);
    Label11 = new QLabel(frmTipComand);
    for (QLabel *l : {Label5, Label6, Label11})
        l->setWordWrap(true);
    // Labels 5 and 6 stand in the left column, which takes the spare width, with 7 and 8 beside
    // them. The button and Label11 each span both columns.
    sell->addWidget(Label5, 0, 0);
    sell->addWidget(Label7, 0, 1);
    sell->addWidget(Label6, 1, 0);
    sell->addWidget(Label8, 1, 1);
    sell->addWidget(Command2, 2, 0, 1, 2);
    sell->addWidget(Label11, 3, 0, 1, 2);
    sell->setColumnStretch(0, 1);
    frmTipComand->hide();
    tabPages->addWidget(frmTip);

    frmTeoriya = plainFrame(tabPages);
    rtbTeoriya = new qd::RichTextView(frmTeoriya);
    rtbTeoriya->setObjectName(QStringLiteral("rtbTeoriya"));
    tabPages->addWidget(frmTeoriya);

    pctPr = new qd::ProgressStrip(this);

    cmdFinish = new QPushButton(this);
    cmdPreviosNoAnswer = new QPushButton(QStringLiteral("<"), this);
    cmdPrevQuest = new QPushButton(this);
    cmdNextQuest = new QPushButton(this);
    cmdFirstNoAnswer = new QPushButton(QStringLiteral(">"), this);

    stb1 = new QWidget(this);
    stb1->setObjectName(QStringLiteral("stb1"));
    auto *status = new QHBoxLayout(stb1);
    status->setContentsMargins(2, 1, 2, 1);
    status->setSpacing(2);
    // The first panel has stretch 2 and the others 1, so 400 free pixels are shared out as about
    // 200, 100 and 100.
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(stb1);
        panel->setFrameShape(QFrame::StyledPanel);
        stb1Panels.push_back(panel);
        status->addWidget(panel, i == 0 ? 2 : 1);
    }
    // Sits in the same row as the three panels. A hidden widget takes no room in a box layout, so
    // showing this label and hiding the panels, or the reverse, needs no new layout.
    stb1Simple = new QLabel(stb1);
    stb1Simple->setFrameShape(QFrame::StyledPanel);
    stb1Simple->hide();
    status->addWidget(stb1Simple, 1);

    // currentChanged also fires when code adds the first tab or removes the current one, so this
    // slot runs on more than the learner's clicks.
    connect(TabStrip1, &QTabBar::currentChanged, this, &frmTest::TabStrip1_Click);
    connect(Command1, &QPushButton::clicked, this, &frmTest::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmTest::Command2_Click);
    connect(cmdAddZoom, &QPushButton::clicked, this, &frmTest::cmdAddZoom_Click);
    connect(cmdRemZoom, &QPushButton::clicked, this, &frmTest::cmdRemZoom_Click);
    connect(cmdFinish, &QPushButton::clicked, this, &frmTest::cmdFinish_Click);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmTest::ScrollingAnswerArea);
    // A typed answer is stored when its edit ends: Enter or the focus leaving the box.
    connect(Text1, &QLineEdit::editingFinished, this, &frmTest::Text1_Validate);

    m_clock = new QTimer(this);
    m_clock->setInterval(kClockInterval);
    connect(m_clock, &QTimer::timeout, this, &frmTest::TimerProc);
    tmrBl2min = new QTimer(this);
    tmrBlink = new QTimer(this);
    // The two blink timers are only prepared here, at 800 ms; nothing in the set-up starts them.
    for (QTimer *blink : {tmrBl2min, tmrBlink})
        blink->setInterval(800);
    connect(tmrBl2min, &QTimer::timeout, this, &frmTest::tmrBl2min_Timer);
    connect(tmrBlink, &QTimer::timeout, this, &frmTest::tmrBlink_Timer);
    connect(cmdNextQuest, &QPushButton::clicked, this, &frmTest::cmdNextQuest_Click);
    connect(cmdPrevQuest, &QPushButton::clicked, this, &frmTest::cmdPrevQuest_Click);
    connect(cmdFirstNoAnswer, &QPushButton::clicked, this, &frmTest::cmdFirstNoAnswer_Click);
    connect(cmdPreviosNoAnswer, &QPushButton::clicked, this, &frmTest::cmdPreviosNoAnswer_Click);
    connect(pctPr, &qd::ProgressStrip::pressed, this, &frmTest::pctPr_MouseDown);
    connect(pctPr, &qd::ProgressStrip::hovered, this, &frmTest::pctPr_MouseMove);
}

// InitControl must run first, since it fills g_QuestOrder, the options and the time limit that the
// later steps use. IsLoading stays true until the last step is done.
void frmTest::Form_Load() {
    IsLoading = true;
    InitControl();
    // In review the record exists already and InitControl has just read the question order from
    // it; only a run needs a new result document.
    if (g_Mode != ModeReview)
        CreateResult();
    // A test without questions leaves the order empty, and front() on an empty vector is
    // undefined.
    if (!g_QuestOrder.empty())
        LoadQuestion(g_QuestOrder.front());
    // The check below uses isHidden and not isVisible: during construction the window itself is
    // not shown yet, so isVisible would be false even for a label that is switched on.
    UpdateLang();
    // The limit the test shows stands there from the start, not only once the clock warns.
    if (g_Mode != ModeReview && !lblBlink->isHidden())
        lblBlink->setText(GetLangStringFormat(1117, "|1", TimeLimit));
    mdlLanguage::SetFormFont(this);
    if (g_Mode == ModeReview)
        PrepareShowAnswer();
    else {
        // Started after the first page is loaded, so loading does not count as test time. In
        // review it stays null and m_clock is not started.
        m_runClock = std::make_unique<QElapsedTimer>();
        m_runClock->start();
        m_clock->start();
    }
    IsLoading = false;
}

void frmTest::InitControl() {
    const QString product = QStringLiteral("Quadrell ");
    if (g_Mode == ModeReview) {
        const auto info = g_oResult.selectSingleNode(u"results/result/info");
        setWindowTitle(product + QStringLiteral(" - [") + info.child(u"testname").text() +
                       QStringLiteral("] - ") +
                       GetLangStringFormat(1270, "|1", info.child(u"username").text(), "|2",
                                           info.child(u"starttime").text()));
        g_TotalQuest = GetQuestionCountOfTest();
        g_QuestOrder.clear();
        // The order comes from the saved record, one rn per quest element, so review shows the
        // questions in the order of the record and g_CountQuest is the number recorded.
        for (const auto &quest : g_oResult.selectNodes(u"results/result/quest"))
            g_QuestOrder.push_back(qd::wholeNumber(quest.child(u"rn").text()));
        g_CountQuest = static_cast<int>(g_QuestOrder.size());
    } else {
        setWindowTitle(product + QStringLiteral(" - [") + g_TestName + QStringLiteral("] - ") +
                       g_UserName);
        // The total is needed first as the upper bound. With 10 questions, a count of 15 becomes
        // 10 and 0 becomes 1. With no questions, min(1, 0) makes the lower bound 0 too, which
        // keeps it from exceeding the upper bound, as std::clamp requires.
        g_TotalQuest = GetQuestionCountOfTest();
        // A count outside 1..questions cannot be asked: ask what the test has.
        g_CountQuest = std::clamp(g_CountQuest, std::min(1, g_TotalQuest), g_TotalQuest);
        qd::rng().randomize();
        g_QuestOrder = qd::pickQuestions(g_CountQuest, g_TotalQuest,
                                         qd::readRunOptions(g_oTest).randomQuest, qd::rng());
    }

    // The full option set also depends on whether this is a review and whether frmReport is
    // loaded; the earlier read for a run took only randomQuest.
    const qd::RunOptions o = qd::readRunOptions(g_oTest, g_Mode == ModeReview,
                                                IsFormLoaded(QStringLiteral("frmReport")));
    cmdPrevQuest->setVisible(o.showPrevious);
    g_RandomAnsw = o.randomAnswers;
    TimeLimit = o.timeLimit;
    if (o.showLimit)
        lblBlink->setText(GetLangStringFormat(1117, "|1", TimeLimit));
    lblBlink->setVisible(o.showLimit);
    g_StartTime = QDateTime::currentDateTime();
    // Positions count from 1, while g_QuestOrder is indexed from 0; Command1_Click subtracts the
    // 1.
    g_CurIndex = 1;
    // The colour is optional: without one, the three text boxes keep the background they have.
    if (o.backColour) {
        const QColor back = qd::rtf::colorFromOle(*o.backColour);
        for (qd::RichTextView *box : {rtbQ, rtbTeoriya, rtbTip})
            box->setBackColor(back);
    }
    g_HighLightColour = o.highlightColour;
    g_DisButtPrev = o.disButtPrev;
    g_DisButtNext = o.disButtNext;
    // Either flag hides both jump buttons. disButtNext also hides cmdPrevQuest whatever
    // showPrevious said, so this must stay after the line that applies showPrevious.
    cmdFirstNoAnswer->setVisible(!o.disButtPrev && !o.disButtNext);
    cmdPreviosNoAnswer->setVisible(!o.disButtPrev && !o.disButtNext);
    if (o.disButtNext)
        cmdPrevQuest->hide();
    g_DisableTip = o.disableTip;
    g_RenameTip = o.renameTip;
    g_RenameTeory = o.renameTeory;
    g_ComplButtonUD = o.complButtonUD;
    g_ComplButtonLink = o.complButtonLink;
    g_OrderButtonUD = o.orderButtonUD;
    g_OrderButtonLink = o.orderButtonLink;

    // Kiosk mode or the ordinary sizable window.
    g_FullScreen = false;
    if (o.fullScreen) {
        enterKiosk();
    } else {
        leaveKiosk();
        setMinimumSize(kMinWidth, kMinHeight);
        m_wheelZoom = true;
        // The filter sits on the application because wheel events go to the child widget under the
        // pointer, not to this window. Installing it again does not make it run twice.
        qApp->installEventFilter(this);
    }

    ZoomLevel = 100;
    SetZoom(ZoomLevel);
    for (QFrame *f : {frmQuestion, frmTeoriya, frmTip})
        f->setFrameShape(QFrame::NoFrame);
    rtbTip->hide();
    while (TabStrip1->count() > 0)
        TabStrip1->removeTab(0);
}

// The window flags are set before the topmost and full-screen states because changing them hides a
// shown window and can recreate its native window. The minimum size is lifted so that it cannot
// exceed a small screen.
void frmTest::enterKiosk() {
    g_FullScreen = true;
    m_wheelZoom = false;
    qApp->removeEventFilter(this);
    setMinimumSize(0, 0);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    qd::SetTopMost(this, true);
    setWindowState(Qt::WindowFullScreen);
    if (!m_kiosk)
        m_kiosk = new qd::KioskGuard(this);
    // While the constructor runs the window is not visible yet; showEvent then does the grab.
    if (isVisible())
        m_kiosk->grab();
}

// Does nothing without a guard, so the destructor, InitControl and endRun can all call it.
// Clearing the pointer also makes changeEvent stop forcing full screen.
void frmTest::leaveKiosk() {
    if (!m_kiosk)
        return;
    m_kiosk->release();
    delete m_kiosk;
    m_kiosk = nullptr;
}

bool frmTest::clockRunning() const {
    return m_clock && m_clock->isActive();
}

QTextDocument *frmTest::pageDocument() const {
    return rtbQ->document();
}

// close() calls closeEvent before it returns, so the flag is needed only around that call. Left
// set, it would let the learner's next close through as well.
void frmTest::closeByProgram() {
    m_closingByProgram = true;
    close();
    m_closingByProgram = false;
    // Asked from inside the learner's close (finishing from the close box), the window system
    // swallows the nested close: end the run here all the same.
    if (isVisible()) {
        endRun();
        hide();
    }
}

// May run twice for one run: stopping a stopped timer, removing an absent filter and leaving a
// kiosk that has ended have no effect.
void frmTest::endRun() {
    m_clock->stop();
    qApp->removeEventFilter(this);
    m_wheelZoom = false;
    leaveKiosk();
}

void frmTest::closeEvent(QCloseEvent *event) {
    if (m_closingByProgram) {
        endRun();
        event->accept();
        return;
    }
    // The learner may not simply close a running test.
    event->ignore();
    // A non-zero can_drop_test, or review mode, sends the close box down the same path as the
    // finish button. The event is already ignored, so the window stays open if the learner
    // declines.
    if (qd::wholeNumber(GetOptionText(QStringLiteral("can_drop_test"))) != 0 ||
        g_Mode == ModeReview) {
        cmdFinish_Click();
        return;
    }
    // The box takes the program's title; while it is open the hard limit waits for it.
    commitPendingAnswer();
    // The result of runBox can be dropped because nothing follows it. Typed text was committed
    // just before, so it is in the record even if the time runs out while the box is open.
    runBox(QCoreApplication::applicationName(),
           [this] { qd::msgBox(1119, qd::MsgIcon::Information, qd::MsgButtons::Ok, 0, this); });
}

void frmTest::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_kiosk)
        return;
    // A kiosk is never minimised or restored to a window: back to full screen at once.
    if (windowState() & (Qt::WindowMinimized) || !(windowState() & Qt::WindowFullScreen)) {
        // The zero delay lets the current state change finish before a new one is requested. The
        // kiosk may end in between, hence the second check, and passing this as context cancels
        // the call if the window is destroyed. The change to full screen raises this event again
        // but fails the test above, so it does not loop.
        QTimer::singleShot(0, this, [this] {
            if (!m_kiosk)
                return;
            setWindowState(Qt::WindowFullScreen);
            show();
            raise();
            activateWindow();
        });
    }
}

// Completes the grab that enterKiosk skips for a hidden window, and repeats it whenever the kiosk
// window is shown again.
void frmTest::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_kiosk)
        m_kiosk->grab();
}

bool frmTest::eventFilter(QObject *watched, QEvent *event) {
    if (m_wheelZoom && event->type() == QEvent::Wheel) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *wheel = static_cast<QWheelEvent *>(event);
        // Comparing window() leaves message boxes and other top-level windows alone. Objects that
        // are not widgets fail the cast and pass through unchanged.
        if (widget && widget->window() == this && wheel->modifiers() & Qt::ControlModifier) {
            // One usual wheel notch is 120 units: 240 gives 2 steps and adds 20 percent, -120
            // takes 10 away. A delta of 60 gives 0 and no zoom, yet the event is still consumed
            // below, so the page does not scroll while Ctrl is held.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0) {
                ZoomLevel += 10 * steps;
                SetZoom(ZoomLevel);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reloads the question on screen. LoadQuestion takes the question's number in the test, not its
// position: with the order 7, 2 and g_CurIndex 2, it loads question 2. The range check covers an
// empty order.
void frmTest::Command1_Click() {
    const int index = g_CurIndex - 1;
    if (index >= 0 && index < static_cast<int>(g_QuestOrder.size()))
        LoadQuestion(g_QuestOrder[index]);
}

// The same 10 percent step as a wheel notch, but not tied to m_wheelZoom, so it also works in
// kiosk mode.
void frmTest::cmdAddZoom_Click() {
    ZoomLevel += 10;
    SetZoom(ZoomLevel);
}

void frmTest::cmdRemZoom_Click() {
    ZoomLevel -= 10;
    SetZoom(ZoomLevel);
}

// Reached from the button and from closeEvent; true asks the learner to confirm, unlike the exit
// when time is over.
void frmTest::cmdFinish_Click() {
    FinishTest(true);
}

} // namespace client
