// The page tabs of the test window and the buying of a tip.
#include "client/taking/frmTest.h"

#include "client/taking/answer_record.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/run_texts.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "platform/richtext/richtext.h"

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>

#include <cmath>

namespace client {

using namespace mdlCommonFunction;

namespace {

// Points are fixed-point amounts of four decimals; they add up in whole ten-thousandths.
qint64 amountOf(const QString &text) {
    return std::llround(qd::readDecimal(text) * 10000.0);
}

QString amountText(qint64 amount) {
    return qd::decimalText(static_cast<double>(amount) / 10000.0);
}

} // namespace

void frmTest::TabStrip1_Click(int index) {
    if (index < 0)
        return;
    const QString key = TabStrip1->tabData(index).toString();
    if (key == u"t") {
        tabPages->setCurrentWidget(frmTip);
        // A tip that is shown counts as used; one still for sale does not.
        if (!rtbTip->isHidden() && g_Mode != ModeReview)
            qd::questRecord(g_oResult, g_CurIndex)
                .child(u"is_used_tip")
                .setText(QStringLiteral("1"));
    } else if (key == u"i") {
        tabPages->setCurrentWidget(frmTeoriya);
    } else {
        tabPages->setCurrentWidget(frmQuestion);
    }
}

void frmTest::Command2_Click() {
    if (g_Mode == ModeReview || g_CurIndex < 1 ||
        g_CurIndex > static_cast<int>(g_QuestOrder.size()))
        return;
    qd::xml::Node question = QuestionOfTest(g_QuestOrder[g_CurIndex - 1]);
    qd::xml::Node tipPoint = question.child(u"tip_point");
    if (tipPoint.isNull())
        return;
    frmTipComand->hide();
    rtbTip->show();
    qd::xml::Node record = qd::questRecord(g_oResult, g_CurIndex);
    record.child(u"is_used_tip").setText(QStringLiteral("1"));
    const qint64 cost = amountOf(tipPoint.text());
    qd::xml::Node spent = g_oResult.selectSingleNode(u"results/result/info/point_tip");
    spent.setText(amountText(amountOf(spent.text()) + cost));
    // The question is worth less for the rest of the run; a dear tip may leave it negative.
    qd::xml::Node point = question.child(u"point");
    point.setText(amountText(amountOf(point.text()) - cost));
    tipPoint.setText(QStringLiteral("0"));
    stb1Panels[0]->setText(mdlLanguage::GetLangStringFormat(1111, "|1", point.text()));
}

} // namespace client
