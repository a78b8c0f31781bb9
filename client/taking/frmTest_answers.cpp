// The answer area of the test window: the controls of each question type built from the result
// record, the restoring of a stored answer, the review marks, and the handlers of the choice
// rows and the text box, which write every answer into the result document at once.
#include "client/taking/frmTest.h"

#include "client/taking/answer_record.h"
#include "client/taking/ctrCompliance.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/review_marks.h"
#include "client/taking/run_texts.h"
#include "client/taking/window_layout.h"
#include "common/answer_rule.h"
#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

using mdlLanguage::GetLangString;

namespace client {

using namespace mdlCommonFunction;

namespace {

int px(int twips) {
    return qd::twipsToPixels(twips);
}

qd::xml::Node answerAt(const qd::xml::NodeList &answers, int p) {
    return p >= 1 && p <= answers.size() ? answers.at(p - 1) : qd::xml::Node();
}

template <typename T> void dropAll(std::vector<T *> &widgets) {
    for (T *w : widgets) {
        w->hide();
        w->deleteLater();
    }
    widgets.clear();
}

} // namespace

void frmTest::clearAnswerArea(QWidget *keep) {
    cancelDrag();
    dropAll(chkAnswer);
    dropAll(optAnswer);
    dropAll(pA);
    // Kept items stay shown inside their column: the next question takes them as they are, in
    // the same order, and hides only those it does not need.
    auto spare = [](std::vector<ctrCompliance *> &items, std::vector<ctrCompliance *> &spares) {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            (*it)->setStateChange(false);
            spares.push_back(*it);
        }
        items.clear();
    };
    m_shownTexts.clear();
    spare(sideA, m_spareLeft);
    spare(sideB, m_spareRight);
    spare(OrdeR, m_spareOrder);
    dropAll(pctOrderRes);
    dropAll(lblOrderNum);
    frmCompliance->setLines({});
    pA_T->setMark(qd::Mark::None);
    for (QWidget *w : {static_cast<QWidget *>(frmHelpTip), static_cast<QWidget *>(frmManual),
                       static_cast<QWidget *>(frmCompliance), static_cast<QWidget *>(frmOrder),
                       static_cast<QWidget *>(frmInputText)})
        if (!keep || (w != keep && w != frmHelpTip))
            w->hide();
    Text1->setPalette(QPalette());
    lstTXTanswer->clear();
    // The accepted replies belong to review only.
    lstTXTanswer->setVisible(g_Mode == ModeReview);
    Label14->setVisible(g_Mode == ModeReview);
}

void frmTest::LoadListAnswer(int QNum) {
    IsLoading = true;
    const std::vector<qd::AnswerRow> rows =
        qd::readAnswerRows(qd::questRecord(g_oResult, g_CurIndex));
    const int n = static_cast<int>(rows.size());
    const qd::QuestionType type = GetTypeQuest(QNum);
    const bool review = g_Mode == ModeReview;
    // Rows are dropped and built while their containers are hidden, and each container is shown
    // once at the end: showing or hiding a widget inside a visible window costs a round trip to
    // the X server (the enter and leave events ask where the pointer is), one per row otherwise,
    // and a shown widget is painted again later. A column of items on screen that the question
    // fills with as many items stays shown: they take the new texts where they are.
    QWidget *inPlace = nullptr;
    if (!review && type == qd::QuestionType::Matching && frmCompliance->isVisible() &&
        sideA.size() == rows.size())
        inPlace = frmCompliance;
    else if (!review && type == qd::QuestionType::Ordering && frmOrder->isVisible() &&
             OrdeR.size() == rows.size())
        inPlace = frmOrder;
    for (QWidget *w : {pctAnswer, static_cast<QWidget *>(frmCompliance),
                       static_cast<QWidget *>(frmOrder), static_cast<QWidget *>(frmInputText)})
        if (w != inPlace)
            w->hide();
    clearAnswerArea(inPlace);
    m_textRecord = 0;
    VScroll1->setEnabled(false);

    if (type == qd::QuestionType::MultipleChoice || type == qd::QuestionType::SingleChoice) {
        buildChoiceRows(type, n);
        if (review)
            Label1->setText(GetLangString(1135));
    } else if (type == qd::QuestionType::TextInput) {
        const QString s = n > 0 ? rows[0].sel : QString();
        {
            const QSignalBlocker block(Text1);
            Text1->setText(s.trimmed().isEmpty() ? QString() : s);
        }
        if (review) {
            // The mark says what the scoring says: one rule for both.
            const bool found = qd::answers::isGoodAnswer(QuestionOfTest(QNum),
                                                         qd::questRecord(g_oResult, g_CurIndex));
            for (const qd::xml::Node &answer : QuestionOfTest(QNum).children(u"answer"))
                lstTXTanswer->addItem(answer.child(u"text").text());
            QPalette colours = Text1->palette();
            colours.setColor(QPalette::Base, found ? QColor(128, 255, 128) : QColor(255, 128, 128));
            Text1->setPalette(colours);
            pA_T->setMark(found ? qd::Mark::Tick : qd::Mark::Cross);
        }
        m_textRecord = g_CurIndex;
    } else if (type == qd::QuestionType::Matching || type == qd::QuestionType::Ordering) {
        buildItems(type, QNum);
    }

    Form_Resize();
    if (VScroll1->isEnabled()) {
        VScroll1->setSingleStep(qd::kChoicePitch);
        VScroll1->setPageStep(std::max(1, qd::pixelsToTwips(pctAnswer->height()) - 1));
        VScroll1->raise();
    }
    {
        const QSignalBlocker block(VScroll1);
        VScroll1->setValue(0);
    }
    ScrollingAnswerArea();
    pctAnswer->setVisible(qd::isChoiceType(type));
    frmInputText->setVisible(type == qd::QuestionType::TextInput);
    frmCompliance->setVisible(type == qd::QuestionType::Matching);
    frmOrder->setVisible(type == qd::QuestionType::Ordering);
    setAnswerTabOrder();
    // A stored answer counts as given when the question is shown again.
    IsAnswered = qd::isAnswered(type, rows);
    IsLoading = false;
}

void frmTest::setAnswerTabOrder() {
    std::vector<QWidget *> chain{rtbQ};
    for (QCheckBox *box : chkAnswer)
        chain.push_back(box);
    for (QRadioButton *option : optAnswer)
        chain.push_back(option);
    chain.push_back(Text1);
    for (const std::vector<ctrCompliance *> *column : {&OrdeR, &sideA, &sideB}) {
        std::vector<ctrCompliance *> items = *column;
        std::stable_sort(items.begin(), items.end(),
                         [](const ctrCompliance *a, const ctrCompliance *b) {
                             return a->Position() < b->Position();
                         });
        for (ctrCompliance *item : items) {
            chain.push_back(item);
            chain.push_back(item->btnUp);
            chain.push_back(item->btnDown);
        }
    }
    for (QWidget *w : std::initializer_list<QWidget *>{Command2, cmdPreviosNoAnswer, cmdPrevQuest,
                                                       cmdNextQuest, cmdFirstNoAnswer, cmdFinish,
                                                       TabStrip1, cmdRemZoom, cmdAddZoom, Command1})
        chain.push_back(w);
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void frmTest::buildChoiceRows(qd::QuestionType type, int n) {
    const std::vector<qd::AnswerRow> rows =
        qd::readAnswerRows(qd::questRecord(g_oResult, g_CurIndex));
    const int qNum = g_QuestOrder[g_CurIndex - 1];
    const bool review = g_Mode == ModeReview;
    const qd::xml::NodeList answers = QuestionOfTest(qNum).children(u"answer");
    for (int i = 0; i < n; ++i) {
        QAbstractButton *row = nullptr;
        if (type == qd::QuestionType::MultipleChoice) {
            auto *box = new QCheckBox(QString::number(i + 1), pctAnswer);
            connect(box, &QCheckBox::clicked, this, [this, i] { chkAnswer_Click(i); });
            chkAnswer.push_back(box);
            row = box;
        } else {
            auto *option = new QRadioButton(QString::number(i + 1), pctAnswer);
            connect(option, &QRadioButton::clicked, this, [this, i] { optAnswer_Click(i); });
            optAnswer.push_back(option);
            row = option;
        }
        // As wide as its box and number, so that a click anywhere on it counts.
        row->setGeometry(px(120), px(qd::kChoiceTop + qd::kChoicePitch * i),
                         std::min(px(975), row->sizeHint().width()), px(255));
        // Restoring sets the state only: the handlers that write answers are not run.
        row->setChecked(rows[i].sel == u"1");
        row->show();
        if (review) {
            auto *mark = new qd::ReviewMark(pctAnswer);
            mark->setGeometry(px(720), px(qd::kChoiceTop + qd::kChoicePitch * i), px(375), px(375));
            const bool right =
                qd::wholeNumber(answerAt(answers, rows[i].pos).child(u"is_right").text()) == 1;
            mark->setMark(right ? qd::Mark::Tick : qd::Mark::None);
            mark->show();
            pA.push_back(mark);
        }
    }
    for (int i = 0; i < n; ++i) {
        const bool on = type == qd::QuestionType::MultipleChoice ? chkAnswer[i]->isChecked()
                                                                 : optAnswer[i]->isChecked();
        if (on)
            HighLight(i, true);
    }
    // The column scrolls when its rows are taller than it.
    const int h = n * qd::kChoicePitch + qd::kChoiceTop;
    const int over = h - qd::pixelsToTwips(pctAnswer->height());
    VScroll1->setEnabled(over >= 0 && n > 0);
    VScroll1->setRange(0, std::max(0, over));
}

void frmTest::ScrollingAnswerArea() {
    const int v = VScroll1->value();
    auto place = [v](const auto &rows) {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->move(rows[i]->x(),
                          px(qd::kChoiceTop + qd::kChoicePitch * static_cast<int>(i) - v));
    };
    place(chkAnswer);
    place(optAnswer);
    place(pA);
}

void frmTest::chkAnswer_Click(int Index) {
    if (Index < 0 || Index >= static_cast<int>(chkAnswer.size()))
        return;
    const bool ticked = chkAnswer[Index]->isChecked();
    if (!IsLoading && g_Mode != ModeReview) {
        const qd::xml::NodeList rows = qd::questRecord(g_oResult, g_CurIndex).children(u"a");
        if (Index < rows.size())
            rows.at(Index).child(u"sel").setText(ticked ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
    }
    HighLight(Index, ticked);
    IsAnswered = std::any_of(chkAnswer.begin(), chkAnswer.end(),
                             [](const QCheckBox *b) { return b->isChecked(); });
    ResizeProgress();
}

void frmTest::optAnswer_Click(int Index) {
    if (optAnswer.empty() || optAnswer[0]->isHidden())
        return;
    if (Index < 0 || Index >= static_cast<int>(optAnswer.size()) ||
        !optAnswer[Index]->isChecked()) {
        ResizeProgress();
        return;
    }
    const bool write = !IsLoading && g_Mode != ModeReview;
    const qd::xml::NodeList rows = qd::questRecord(g_oResult, g_CurIndex).children(u"a");
    for (int i = 0; i < rows.size(); ++i) {
        if (write)
            rows.at(i).child(u"sel").setText(i == Index ? QStringLiteral("1")
                                                        : QStringLiteral("0"));
        HighLight(i, i == Index);
    }
    IsAnswered = true;
    ResizeProgress();
}

void frmTest::Text1_Validate() {
    if (g_Mode == ModeReview || m_textRecord < 1)
        return;
    const QString text = Text1->text();
    const bool given = !text.trimmed().isEmpty();
    if (!IsLoading) {
        const qd::xml::Node first = qd::questRecord(g_oResult, m_textRecord).child(u"a");
        first.child(u"sel").setText(given ? text : QString());
    }
    if (m_textRecord == g_CurIndex) {
        IsAnswered = given;
        ResizeProgress();
    }
    // An entry of blanks only is no answer: the box shows its grey prompt again.
    if (!given && !text.isEmpty()) {
        const QSignalBlocker block(Text1);
        Text1->clear();
    }
    Text1->setModified(false);
}

void frmTest::commitPendingAnswer() {
    if (m_textRecord >= 1 && Text1->isModified())
        Text1_Validate();
}

int frmTest::GetEqualSel(int QIndex, int Value) const {
    Q_UNUSED(QIndex); // the current record, as every caller passes
    return qd::answers::equalSel(qd::questRecord(g_oResult, g_CurIndex), Value);
}

QString frmTest::GetLetterByNum(int N, qd::QuestionType QType) {
    return qd::answers::letterByNum(N, QType, g_oTest.selectSingleNode(u"test/options"));
}

} // namespace client
