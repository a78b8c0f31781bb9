// The test window's layout: the geometry of the window by its size, the question type on screen
// and the mode comes from layoutTestWindow (twips); this part reads the inputs from the window,
// converts the rectangles to pixels and applies them.
#include "client/taking/frmTest.h"

#include "client/taking/answer_record.h"
#include "client/taking/ctrCompliance.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "client/taking/review_marks.h"
#include "client/taking/window_layout.h"
#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

namespace client {

using namespace mdlCommonFunction;
using mdlLanguage::GetLangString;

namespace {

int px(int twips) {
    return qd::twipsToPixels(twips);
}

int tw(int pixels) {
    return qd::pixelsToTwips(pixels);
}

QRect toPixels(const QRect &t) {
    const int left = px(t.left());
    const int top = px(t.top());
    // Edges convert, so that neighbours stay neighbours.
    return QRect(left, top, px(t.left() + t.width()) - left, px(t.top() + t.height()) - top);
}

} // namespace

qd::TestLayoutInput frmTest::layoutInput() const {
    qd::TestLayoutInput in;
    in.width = tw(width());
    in.height = tw(height());
    in.type = m_typeOnScreen;
    const bool onScreen = g_CurIndex >= 1 && g_CurIndex <= static_cast<int>(g_QuestOrder.size());
    in.answerCount = onScreen ? GetAnswerCountOfTest(g_QuestOrder[g_CurIndex - 1]) : 0;
    // The rows are those of the record; a record of another length than the test's question
    // still gets rows that fit.
    const auto &items = in.type == qd::QuestionType::Matching ? sideA : OrdeR;
    if (!items.empty())
        in.answerCount = static_cast<int>(items.size());
    in.review = g_Mode == ModeReview;
    for (const ctrCompliance *item : items)
        in.positions.push_back(item->Position());
    for (const ctrCompliance *item : sideB)
        in.positions2.push_back(item->Position());
    if (in.review && in.type == qd::QuestionType::Matching) {
        for (size_t k = 0; k < sideA.size(); ++k)
            in.partnerRows.push_back(GetEqualSel(g_CurIndex, static_cast<int>(k) + 1));
    }
    in.choiceRows = static_cast<int>(std::max(chkAnswer.size(), optAnswer.size()));
    in.columnHeight = tw(pctAnswer->height());
    in.tipPanelWidth = tw(frmTipComand->sizeHint().width());
    in.tipPanelHeight = tw(frmTipComand->sizeHint().height());
    // Room for the longest text the label takes during the run (the limit, the two-minute
    // warning, the time over) or in review (the time spent), so that none is cut later.
    const QFontMetrics fm(lblBlink->font());
    int widest = fm.horizontalAdvance(lblBlink->text());
    QStringList later;
    if (g_Mode == ModeReview)
        later << mdlLanguage::GetLangStringFormat(1288, "|1", 9999);
    else if (TimeLimit > 0)
        later << mdlLanguage::GetLangStringFormat(1117, "|1", TimeLimit)
              << mdlLanguage::GetLangString(1124) << mdlLanguage::GetLangString(1113);
    for (const QString &text : later)
        widest = std::max(widest, fm.horizontalAdvance(text));
    in.blinkWidth = std::max(1290, tw(widest + 2 * lblBlink->margin() + 4) + 120);
    // The hint beside the question wraps at blanks: its longest word must fit on a line.
    const QFontMetrics hint(Label1->font());
    int longestWord = 0;
    for (const QString &word :
         Label1->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, hint.horizontalAdvance(word));
    in.label1Extra = std::max(0, tw(longestWord + 2 * Label1->margin() + 4) - in.label1Width);
    return in;
}

void frmTest::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmTest::Form_Resize() {
    // Maximising from inside a resize would come back here.
    if (m_resizing)
        return;
    m_resizing = true;
    if (g_FullScreen && isVisible() && !(windowState() & Qt::WindowFullScreen))
        setWindowState(windowState() | Qt::WindowFullScreen);
    if (!(windowState() & Qt::WindowMinimized))
        applyLayout();
    m_resizing = false;
}

void frmTest::applyLayout() {
    const qd::TestLayout l = qd::layoutTestWindow(layoutInput());
    const int sw = tw(width());

    // The top row: the zoom hint and buttons, the refresh button, the time warning.
    const int rowTop = px(75);
    const int rowHeight = px(330);
    // The zoom hint gives way to the time text when the row is short: it is cut short with an
    // ellipsis (its whole text in its tool tip), never the time.
    const QString hint = GetLangString(1115);
    const QFontMetrics hintMetrics(Label2->font());
    Command1->adjustSize();
    const int fixedRow = px(120) + px(120) + 2 * (px(375) + px(30)) + px(90) +
                         Command1->sizeHint().width() + px(120) + px(120) +
                         px(l.blink.width() - 120) + px(120);
    const int hintRoom = std::max(px(600), width() - fixedRow);
    Label2->setText(hintMetrics.elidedText(hint, Qt::ElideRight, hintRoom));
    Label2->setToolTip(Label2->text() == hint ? QString() : hint);
    Label2->adjustSize();
    Label2->move(px(120), px(240) - Label2->height() / 2);
    int x = Label2->x() + Label2->width() + px(120);
    for (QPushButton *b : {cmdRemZoom, cmdAddZoom}) {
        b->setGeometry(x, rowTop, px(375), rowHeight);
        x += px(375) + px(30);
    }
    Command1->adjustSize();
    Command1->setGeometry(x + px(90), rowTop, Command1->sizeHint().width() + px(120), rowHeight);
    // The time text keeps clear of the refresh button, whose width follows its caption; where
    // the row is too short for it, its start stays readable.
    QRect blink = toPixels(l.blink.adjusted(0, -60, -120, 60));
    blink.setLeft(std::max(blink.left(), Command1->geometry().right() + 1 + px(120)));
    lblBlink->setGeometry(blink);
    lblBlink->setAlignment(
        (lblBlink->sizeHint().width() <= blink.width() ? Qt::AlignRight : Qt::AlignLeft) |
        Qt::AlignVCenter);

    TabStrip1->setGeometry(toPixels(QRect(l.tabStrip.left(), l.tabStrip.top(), sw, 390)));
    tabPages->setGeometry(toPixels(l.page));
    rtbQ->setGeometry(toPixels(l.rtbQ));
    rtbTip->setGeometry(toPixels(l.rtbTip));
    rtbTeoriya->setGeometry(toPixels(l.rtbTeoriya));
    frmTipComand->setGeometry(toPixels(l.tipPanel));

    Label1->setGeometry(toPixels(l.label1));
    pctAnswer->setGeometry(toPixels(l.answerColumn));
    VScroll1->setGeometry(toPixels(l.scrollBar));
    if (l.scrollRangeSet && VScroll1->isEnabled())
        VScroll1->setRange(0, std::max(0, l.scrollMax));

    frmInputText->setGeometry(toPixels(l.inputBlock));
    frmTextBlock->setGeometry(toPixels(l.textBlock));
    Text1->setGeometry(0, 0, frmTextBlock->width(), px(450));
    Label4->setGeometry(toPixels(l.textHint));
    lstTXTanswer->setGeometry(toPixels(l.replyList));
    // The label over the accepted replies grows to its wrapped lines.
    QRect replies = toPixels(l.replyListLabel);
    replies.setHeight(std::max(replies.height(), Label14->heightForWidth(replies.width())));
    Label14->setGeometry(replies);
    pA_T->setGeometry(toPixels(l.replyMark));

    const bool matching = m_typeOnScreen == qd::QuestionType::Matching;
    QWidget *block = matching ? static_cast<QWidget *>(frmCompliance) : frmOrder;
    if (matching || m_typeOnScreen == qd::QuestionType::Ordering) {
        block->setGeometry(toPixels(l.itemBlock));
        const auto &left = matching ? sideA : OrdeR;
        for (size_t k = 0; k < left.size() && k < l.items.size(); ++k)
            left[k]->setGeometry(toPixels(l.items[k]));
        for (size_t k = 0; k < sideB.size() && k < l.items2.size(); ++k)
            sideB[k]->setGeometry(toPixels(l.items2[k]));
        for (size_t k = 0; k < pctOrderRes.size() && k < l.orderMarks.size(); ++k)
            pctOrderRes[k]->setGeometry(toPixels(l.orderMarks[k]));
        for (size_t k = 0; k < lblOrderNum.size() && k < l.orderNumbers.size(); ++k)
            lblOrderNum[k]->setGeometry(toPixels(l.orderNumbers[k]));
        std::vector<qd::LineCanvas::Line> lines;
        for (size_t k = 0; k < l.matchLines.size(); ++k) {
            const QLine t = l.matchLines[k];
            const int partner = k < sideA.size() ? GetEqualSel(g_CurIndex, int(k) + 1) : 0;
            const QColor colour = partner == int(k) + 1 ? QColor(0, 128, 0) : QColor(128, 0, 0);
            lines.push_back({QLine(px(t.x1()), px(t.y1()), px(t.x2()), px(t.y2())), colour});
        }
        frmCompliance->setLines(std::move(lines));
        frmHelpTip->setGeometry(toPixels(l.helpTip));
        Label15->setGeometry(0, 0, frmHelpTip->width(), frmHelpTip->height());
        if (!l.legend.isNull()) {
            // Each sample line with its text below it, the texts as tall as their wrapped lines.
            QRect legend = toPixels(l.legend);
            const int w = legend.width();
            const int textWidth = w - px(120);
            const int h12 = std::max(px(600), Label12->heightForWidth(textWidth));
            const int h13 = std::max(px(600), Label13->heightForWidth(textWidth));
            const int line2 = px(150) + h12 + px(30);
            Label12->setGeometry(px(60), px(150), textWidth, h12);
            Label13->setGeometry(px(60), line2 + px(90), textWidth, h13);
            legend.setHeight(std::max(legend.height(), line2 + px(90) + h13 + px(30)));
            frmManual->setGeometry(legend);
            frmManual->setLines({{QLine(px(60), px(60), w - px(60), px(60)), QColor(0, 128, 0)},
                                 {QLine(px(60), line2, w - px(60), line2), QColor(128, 0, 0)}});
        }
    }

    pctPr->setGeometry(toPixels(l.progress));
    const QList<QPushButton *> buttons = {cmdFinish, cmdPreviosNoAnswer, cmdPrevQuest, cmdNextQuest,
                                          cmdFirstNoAnswer};
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setGeometry(toPixels(l.buttons[i]));
    const int statusHeight = std::max(px(345), stb1->sizeHint().height());
    stb1->setGeometry(0, height() - statusHeight, width(), statusHeight);
    ResizeProgress();
}

void frmTest::setStatusText(const QString &text) {
    stb1Simple->setText(text);
    for (QLabel *panel : stb1Panels)
        panel->hide();
    stb1Simple->show();
}

void frmTest::restoreStatusPanels() {
    stb1Simple->hide();
    for (QLabel *panel : stb1Panels)
        panel->show();
}

bool frmTest::statusTextShown() const {
    return !stb1Simple->isHidden();
}

} // namespace client
