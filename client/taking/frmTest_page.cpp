// The question page of the test window: the page built from the test's templates, its status
// texts and tabs, the zoom and the highlighting of chosen answers.
#include "client/taking/frmTest.h"

#include "client/taking/mdlCommonFunction.h"
#include "client/taking/page_zoom.h"
#include "client/taking/run_texts.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/template_filler.h"
#include "common/ui_text.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"
#include "platform/units/twips.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>

using mdlLanguage::GetLangString;
using mdlLanguage::GetLangStringFormat;

namespace client {

using namespace mdlCommonFunction;

namespace {

qd::xml::Node runRecord(int index) {
    return g_oResult.selectSingleNode(QStringLiteral("results/result/quest[%1]").arg(index));
}

// Unknown types show their answers as the choice types do.
bool isChoiceType(qd::QuestionType type) {
    using qd::QuestionType;
    return type != QuestionType::TextInput && type != QuestionType::Matching &&
           type != QuestionType::Ordering;
}

int hintId(bool upDown, bool link) {
    if (!upDown)
        return 1054;
    return link ? 1052 : 1053;
}

} // namespace

void frmTest::LoadQuestion(int QNum) {
    IsAnswered = false;
    stb1Panels[1]->setText(GetLangStringFormat(337, "|1", g_CurIndex, "|2", g_CountQuest));

    QString pageTemplate = GetOptionText(QStringLiteral("template_common"));
    // An empty page would hide the question itself; the built-in page shows it.
    if (pageTemplate.trimmed().isEmpty())
        pageTemplate = mdlLanguage::GetLangStringLong(55);
    const qd::QuestionType type = GetTypeQuest(QNum);
    const qd::xml::Node question = QuestionOfTest(QNum);
    const qd::xml::NodeList rows = runRecord(g_CurIndex).children(u"a");
    const int n = static_cast<int>(rows.size());

    qd::QuestionPage page;
    page.pageTemplate = pageTemplate;
    page.answerTemplate = GetOptionText(QStringLiteral("template_answer"));
    page.question = question.child(u"question").text();
    page.withAnswerBlock = isChoiceType(type);
    if (page.withAnswerBlock) {
        // The answer list is taken once: looking each row's answer up from the question again
        // would walk the list once per row.
        const qd::xml::NodeList answers = question.children(u"answer");
        for (const auto &row : rows) {
            const int pos = qd::wholeNumber(row.child(u"pos").text());
            page.answers << (pos >= 1 && pos <= answers.size()
                                 ? answers.at(pos - 1).child(u"text").text()
                                 : QString());
        }
    }

    rtbQ->hide();
    m_page = std::make_unique<qd::TemplateFiller>(*rtbQ->document());
    const auto spans = qd::buildQuestionPage(*m_page, page);
    AnswerSpans.assign(n, {0, 0});
    for (int k = 0; k < n && k < static_cast<int>(spans.size()); ++k)
        AnswerSpans[k] = spans[k];
    Label1->setVisible(page.withAnswerBlock);
    VScroll1->setVisible(page.withAnswerBlock);

    using qd::QuestionType;
    if (type == QuestionType::Matching) {
        Label15->setText(GetLangString(hintId(g_ComplButtonUD, g_ComplButtonLink)));
    } else if (type == QuestionType::Ordering) {
        Label15->setText(GetLangString(hintId(g_OrderButtonUD, g_OrderButtonLink)));
    }
    Label15->setVisible(type == QuestionType::Matching || type == QuestionType::Ordering);

    rtbQ->show();
    rtbQ->scrollToTop();
    m_typeOnScreen = type;
    LoadListAnswer(QNum);

    stb1Panels[0]->setText(GetLangStringFormat(1111, "|1", question.child(u"point").text()));
    g_TimeIQ = qd::wholeNumber(runRecord(g_CurIndex).child(u"time_iq").text());

    // Tabs: the tip left of the question, the theory part only in review.
    const QSignalBlocker block(TabStrip1);
    while (TabStrip1->count() > 0)
        TabStrip1->removeTab(0);
    const qd::xml::Node tip = question.child(u"tip");
    if (!g_DisableTip && tip && !tip.text().isEmpty()) {
        rtbTip->setTextRTF(tip.text());
        const qd::xml::Node tipPoint = question.child(u"tip_point");
        if (tipPoint && tipPoint.text() != u"0" && g_Mode != ModeReview) {
            frmTipComand->show();
            rtbTip->hide();
            // Written as the points left beside it are: the file may hold either separator.
            Label7->setText(qd::decimalText(qd::readDecimal(tipPoint.text())));
            Label8->setText(qd::decimalText(qd::readDecimal(question.child(u"point").text()) -
                                            qd::readDecimal(tipPoint.text())));
        } else {
            frmTipComand->hide();
            rtbTip->show();
        }
        const int t =
            TabStrip1->addTab(tabIcon(QStyle::SP_DialogHelpButton), qd::captionText(g_RenameTip));
        TabStrip1->setTabData(t, QStringLiteral("t"));
    }
    const int q = TabStrip1->addTab(tabIcon(QStyle::SP_MessageBoxQuestion),
                                    qd::captionText(GetLangString(125)));
    TabStrip1->setTabData(q, QStringLiteral("q"));
    if (g_Mode == ModeReview) {
        const qd::xml::Node instruction = question.child(u"instruction");
        if (instruction && !instruction.text().isEmpty()) {
            const int i = TabStrip1->addTab(tabIcon(QStyle::SP_FileDialogInfoView),
                                            qd::captionText(g_RenameTeory));
            TabStrip1->setTabData(i, QStringLiteral("i"));
            rtbTeoriya->setTextRTF(instruction.text());
        }
    }
    TabStrip1->setCurrentIndex(q);
    TabStrip1_Click(q);
    ResizeProgress();
}

QIcon frmTest::tabIcon(QStyle::StandardPixmap which) {
    // Looked up once: the style searches the icon theme's folders on every call.
    auto found = m_tabIcons.find(which);
    if (found == m_tabIcons.end())
        found = m_tabIcons.emplace(which, QApplication::style()->standardIcon(which)).first;
    return found->second;
}

void frmTest::RepPre(const QString &Find, const QString &RTF) {
    if (!m_page)
        m_page = std::make_unique<qd::TemplateFiller>(*rtbQ->document());
    m_page->replace(Find, RTF);
}

void frmTest::HighLight(int Index, bool On) {
    if (g_HighLightColour == -1)
        return;
    if (Index < 0 || Index >= static_cast<int>(AnswerSpans.size()))
        return;
    const auto [start, length] = AnswerSpans[Index];
    if (length <= 0)
        return;
    QTextDocument &doc = *rtbQ->document();
    if (On)
        qd::rtf::setBackground(doc, start, start + length,
                               qd::rtf::colorFromOle(g_HighLightColour));
    else
        qd::rtf::clearBackground(doc, start, start + length);
    rtbQ->viewport()->update();
}

void frmTest::SetZoom(int Percent) {
    const auto ratio = qd::zoomRatio(Percent);
    if (!ratio)
        return;
    rtbQ->setZoom(ratio->first, ratio->second);
}

void frmTest::UpdateLang() {
    // The grey prompt of an empty box; never a text that could be stored as an answer.
    Text1->setPlaceholderText(GetLangString(1100));
    Label4->setText(GetLangString(1101));
    cmdPrevQuest->setText(GetLangString(1102));
    cmdPreviosNoAnswer->setToolTip(GetLangString(1103));
    cmdFirstNoAnswer->setToolTip(GetLangString(1104));
    cmdFinish->setText(GetLangString(1105));
    cmdFinish->setToolTip(GetLangString(1106));
    Command1->setText(GetLangString(1107));
    Command1->setToolTip(GetLangString(1108));
    cmdNextQuest->setText(GetLangString(1109));
    stb1->setToolTip(GetLangString(1110));
    stb1Panels[2]->setToolTip(GetLangString(1112));
    lblBlink->setText(QString());
    lblBlink->setToolTip(GetLangString(1114));
    Label2->setText(GetLangString(1115));
    Label1->setText(GetLangString(1116));
    // Several of these texts end in a line break, which would lift them off their line.
    Label5->setText(qd::labelText(GetLangString(1134)));
    Label6->setText(qd::labelText(GetLangString(1131)));
    Command2->setText(qd::captionText(GetLangString(1132)));
    Label11->setText(qd::labelText(GetLangString(1133)));
    Label12->setText(qd::labelText(GetLangString(1400)));
    Label13->setText(qd::labelText(GetLangString(1401)));
    Label14->setText(qd::labelText(GetLangString(1153)));
}

} // namespace client
