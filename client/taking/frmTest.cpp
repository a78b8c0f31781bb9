#include "client/taking/frmTest.h"

#include "client/taking/answer_order.h"
#include "client/taking/kiosk.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/random_source.h"
#include "client/taking/run_options.h"
#include "client/taking/run_texts.h"
#include "common/MsgBox.h"
#include "common/TemplateFiller.h"
#include "common/mdlLanguage.h"
#include "common/twips.h"
#include "platform/richtext/richtext.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace mdlCommonFunction;
using mdlLanguage::GetLangString;
using mdlLanguage::GetLangStringFormat;

namespace {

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

frmTest::frmTest(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmTest"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    Form_Load();
}

frmTest::~frmTest() {
    leaveKiosk();
}

void frmTest::buildControls() {
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(4);

    auto *top = new QHBoxLayout;
    Label2 = new QLabel(this);
    lblBlink = new QLabel(this);
    lblBlink->setObjectName(QStringLiteral("lblBlink"));
    cmdRemZoom = new QPushButton(QStringLiteral("-"), this);
    cmdAddZoom = new QPushButton(QStringLiteral("+"), this);
    for (QPushButton *b : {cmdRemZoom, cmdAddZoom})
        b->setFixedWidth(32);
    top->addWidget(Label2, 1);
    top->addWidget(cmdRemZoom);
    top->addWidget(cmdAddZoom);
    top->addWidget(lblBlink);
    root->addLayout(top);

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    root->addWidget(TabStrip1);

    tabPages = new QStackedWidget(this);
    root->addWidget(tabPages, 1);

    // The question page: the page box, and beside it the column of choice rows.
    frmQuestion = plainFrame(tabPages);
    auto *q = new QHBoxLayout(frmQuestion);
    q->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    rtbQ = new qd::RichTextView(frmQuestion);
    rtbQ->setObjectName(QStringLiteral("rtbQ"));
    left->addWidget(rtbQ, 1);
    frmInputText = plainFrame(frmQuestion);
    auto *input = new QVBoxLayout(frmInputText);
    Text1 = new QLineEdit(frmInputText);
    Label4 = new QLabel(frmInputText);
    Label4->setWordWrap(true);
    Label14 = new QLabel(frmInputText);
    input->addWidget(Text1);
    input->addWidget(Label4);
    input->addWidget(Label14);
    frmInputText->hide();
    left->addWidget(frmInputText);
    q->addLayout(left, 1);

    auto *column = new QVBoxLayout;
    Label1 = new QLabel(frmQuestion);
    Label1->setWordWrap(true);
    Label15 = new QLabel(frmQuestion);
    Label15->setWordWrap(true);
    Label15->hide();
    frmManual = plainFrame(frmQuestion);
    auto *manual = new QVBoxLayout(frmManual);
    Label12 = new QLabel(frmManual);
    Label13 = new QLabel(frmManual);
    manual->addWidget(Label12);
    manual->addWidget(Label13);
    frmManual->hide();
    auto *rows = new QHBoxLayout;
    pctAnswer = new QWidget(frmQuestion);
    pctAnswer->setObjectName(QStringLiteral("pctAnswer"));
    pctAnswer->setFixedWidth(qd::twipsToPixels(1455));
    VScroll1 = new QScrollBar(Qt::Vertical, frmQuestion);
    rows->addWidget(pctAnswer);
    rows->addWidget(VScroll1);
    column->addWidget(Label1);
    column->addWidget(Label15);
    column->addWidget(frmManual);
    column->addLayout(rows, 1);
    q->addLayout(column);
    tabPages->addWidget(frmQuestion);

    // The tip page: the tip itself, or the panel that sells it.
    frmTip = plainFrame(tabPages);
    auto *tip = new QVBoxLayout(frmTip);
    tip->setContentsMargins(0, 0, 0, 0);
    rtbTip = new qd::RichTextView(frmTip);
    rtbTip->setObjectName(QStringLiteral("rtbTip"));
    tip->addWidget(rtbTip, 1);
    frmTipComand = new QFrame(frmTip);
    auto *sell = new QGridLayout(frmTipComand);
    Label5 = new QLabel(frmTipComand);
    Label7 = new QLabel(frmTipComand);
    Label6 = new QLabel(frmTipComand);
    Label8 = new QLabel(frmTipComand);
    Command2 = new QPushButton(frmTipComand);
    Label11 = new QLabel(frmTipComand);
    Label11->setWordWrap(true);
    sell->addWidget(Label5, 0, 0);
    sell->addWidget(Label7, 0, 1);
    sell->addWidget(Label6, 1, 0);
    sell->addWidget(Label8, 1, 1);
    sell->addWidget(Command2, 2, 0, 1, 2);
    sell->addWidget(Label11, 3, 0, 1, 2);
    tip->addWidget(frmTipComand, 0, Qt::AlignCenter);
    frmTipComand->hide();
    tabPages->addWidget(frmTip);

    frmTeoriya = plainFrame(tabPages);
    auto *teoriya = new QVBoxLayout(frmTeoriya);
    teoriya->setContentsMargins(0, 0, 0, 0);
    rtbTeoriya = new qd::RichTextView(frmTeoriya);
    rtbTeoriya->setObjectName(QStringLiteral("rtbTeoriya"));
    teoriya->addWidget(rtbTeoriya);
    tabPages->addWidget(frmTeoriya);

    auto *buttons = new QHBoxLayout;
    cmdFinish = new QPushButton(this);
    cmdPreviosNoAnswer = new QPushButton(QStringLiteral("<"), this);
    cmdPrevQuest = new QPushButton(this);
    cmdNextQuest = new QPushButton(this);
    cmdFirstNoAnswer = new QPushButton(QStringLiteral(">"), this);
    Command1 = new QPushButton(this);
    cmdPreviosNoAnswer->setFixedWidth(qd::twipsToPixels(375));
    cmdFirstNoAnswer->setFixedWidth(qd::twipsToPixels(375));
    buttons->addWidget(cmdFinish);
    buttons->addStretch(1);
    buttons->addWidget(cmdPreviosNoAnswer);
    buttons->addWidget(cmdPrevQuest);
    buttons->addWidget(cmdNextQuest);
    buttons->addWidget(cmdFirstNoAnswer);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    root->addLayout(buttons);

    stb1 = new QWidget(this);
    auto *status = new QHBoxLayout(stb1);
    status->setContentsMargins(4, 0, 4, 2);
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(stb1);
        panel->setFrameShape(QFrame::StyledPanel);
        stb1Panels.push_back(panel);
        status->addWidget(panel, i == 0 ? 2 : 1);
    }
    root->addWidget(stb1);

    connect(TabStrip1, &QTabBar::currentChanged, this, &frmTest::TabStrip1_Click);
    connect(Command1, &QPushButton::clicked, this, &frmTest::Command1_Click);
    connect(cmdAddZoom, &QPushButton::clicked, this, &frmTest::cmdAddZoom_Click);
    connect(cmdRemZoom, &QPushButton::clicked, this, &frmTest::cmdRemZoom_Click);
    connect(cmdFinish, &QPushButton::clicked, this, &frmTest::cmdFinish_Click);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmTest::ScrollingAnswerArea);

    clock_ = new QTimer(this);
    clock_->setInterval(kClockInterval);
    connect(clock_, &QTimer::timeout, this, &frmTest::clockTick);
}

void frmTest::Form_Load() {
    IsLoading = true;
    InitControl();
    if (g_Mode != ModeReview)
        CreateResult();
    if (!g_QuestOrder.empty())
        LoadQuestion(g_QuestOrder.front());
    UpdateLang();
    mdlLanguage::SetFormFont(this);
    // Review mode is switched on by the review part of the window; a run starts its clock.
    if (g_Mode != ModeReview)
        clock_->start();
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
        for (const auto &quest : g_oResult.selectNodes(u"results/result/quest"))
            g_QuestOrder.push_back(qd::wholeNumber(quest.child(u"rn").text()));
        g_CountQuest = static_cast<int>(g_QuestOrder.size());
    } else {
        setWindowTitle(product + QStringLiteral(" - [") + g_TestName + QStringLiteral("] - ") +
                       g_UserName);
        g_TotalQuest = GetQuestionCountOfTest();
        // A count outside 1..questions cannot be asked: ask what the test has.
        g_CountQuest = std::clamp(g_CountQuest, std::min(1, g_TotalQuest), g_TotalQuest);
        qd::rng().randomize();
        g_QuestOrder = qd::pickQuestions(g_CountQuest, g_TotalQuest,
                                         qd::readRunOptions(g_oTest).randomQuest, qd::rng());
    }

    const qd::RunOptions o = qd::readRunOptions(g_oTest, g_Mode == ModeReview,
                                                IsFormLoaded(QStringLiteral("frmReport")));
    cmdPrevQuest->setVisible(o.showPrevious);
    g_RandomAnsw = o.randomAnswers;
    TimeLimit = o.timeLimit;
    if (o.showLimit)
        lblBlink->setText(GetLangStringFormat(1117, "|1", TimeLimit));
    lblBlink->setVisible(o.showLimit);
    g_StartTime = QDateTime::currentDateTime();
    g_CurIndex = 1;
    if (o.backColour) {
        const QColor back = qd::rtf::colorFromOle(*o.backColour);
        for (qd::RichTextView *box : {rtbQ, rtbTeoriya, rtbTip})
            box->setBackColor(back);
    }
    g_HighLightColour = o.highlightColour;
    g_DisButtPrev = o.disButtPrev;
    g_DisButtNext = o.disButtNext;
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
        wheelZoom_ = true;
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

void frmTest::enterKiosk() {
    g_FullScreen = true;
    wheelZoom_ = false;
    qApp->removeEventFilter(this);
    setMinimumSize(0, 0);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    qd::SetTopMost(this, true);
    setWindowState(Qt::WindowFullScreen);
    if (!kiosk_)
        kiosk_ = new qd::KioskGuard(this);
    if (isVisible())
        kiosk_->grab();
}

void frmTest::leaveKiosk() {
    if (!kiosk_)
        return;
    kiosk_->release();
    delete kiosk_;
    kiosk_ = nullptr;
}

bool frmTest::clockRunning() const {
    return clock_ && clock_->isActive();
}

QTextDocument *frmTest::pageDocument() const {
    return rtbQ->document();
}

void frmTest::closeByProgram() {
    closingByProgram_ = true;
    close();
    closingByProgram_ = false;
    // Asked from inside the learner's close (finishing from the close box), the window system
    // swallows the nested close: end the run here all the same.
    if (isVisible()) {
        endRun();
        hide();
    }
}

void frmTest::endRun() {
    clock_->stop();
    qApp->removeEventFilter(this);
    wheelZoom_ = false;
    leaveKiosk();
}

void frmTest::closeEvent(QCloseEvent *event) {
    if (closingByProgram_) {
        endRun();
        event->accept();
        return;
    }
    // The learner may not simply close a running test.
    event->ignore();
    if (qd::wholeNumber(GetOptionText(QStringLiteral("can_drop_test"))) != 0 ||
        g_Mode == ModeReview) {
        cmdFinish_Click();
        return;
    }
    // The box takes the program's title; the clock finds the box by this same text.
    MsgTitle = QCoreApplication::applicationName();
    qd::msgBox(1119, qd::MsgIcon::Information, qd::MsgButtons::Ok, 0, this);
    if (g_TimeOver)
        emit emergencyExitRequested();
}

void frmTest::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !kiosk_)
        return;
    // A kiosk is never minimised or restored to a window: back to full screen at once.
    if (windowState() & (Qt::WindowMinimized) || !(windowState() & Qt::WindowFullScreen)) {
        QTimer::singleShot(0, this, [this] {
            if (!kiosk_)
                return;
            setWindowState(Qt::WindowFullScreen);
            show();
            raise();
            activateWindow();
        });
    }
}

void frmTest::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (kiosk_)
        kiosk_->grab();
}

bool frmTest::eventFilter(QObject *watched, QEvent *event) {
    if (wheelZoom_ && event->type() == QEvent::Wheel) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (widget && widget->window() == this && wheel->modifiers() & Qt::ControlModifier) {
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

void frmTest::Command1_Click() {
    const int index = g_CurIndex - 1;
    if (index >= 0 && index < static_cast<int>(g_QuestOrder.size()))
        LoadQuestion(g_QuestOrder[index]);
}

void frmTest::cmdAddZoom_Click() {
    ZoomLevel += 10;
    SetZoom(ZoomLevel);
}

void frmTest::cmdRemZoom_Click() {
    ZoomLevel -= 10;
    SetZoom(ZoomLevel);
}

void frmTest::cmdFinish_Click() {
    emit finishRequested();
}

void frmTest::TabStrip1_Click(int index) {
    if (index < 0)
        return;
    const QString key = TabStrip1->tabData(index).toString();
    if (key == u"t")
        tabPages->setCurrentWidget(frmTip);
    else if (key == u"i")
        tabPages->setCurrentWidget(frmTeoriya);
    else
        tabPages->setCurrentWidget(frmQuestion);
}
