// Review mode of the test window: a finished or stored run shown again, answers fixed, the right
// answers marked.
#include "client/taking/frmTest.h"

#include "client/taking/mdlCommonFunction.h"
#include "common/answer_rule.h"
#include "common/date_text.h"
#include "common/mdlLanguage.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using mdlLanguage::GetLangString;

namespace client {

using namespace mdlCommonFunction;

void frmTest::PrepareShowAnswer() {
    pctAnswer->setEnabled(false);
    // The stored reply stays readable on its green or red ground; it only cannot be changed.
    Text1->setReadOnly(true);
    for (QPushButton *b : {cmdFirstNoAnswer, cmdPreviosNoAnswer, cmdPrevQuest, cmdNextQuest})
        b->show();
    lstTXTanswer->show();
    Label14->show();
    cmdFinish->setText(GetLangString(1136));
    cmdFinish->setToolTip(GetLangString(1137));
    cmdPreviosNoAnswer->setToolTip(GetLangString(1138));
    cmdFirstNoAnswer->setToolTip(GetLangString(1139));
    g_CurIndex = 1;
    if (!g_QuestOrder.empty())
        LoadQuestion(g_QuestOrder.front());
    // The time the run took; left out when the stored dates do not read.
    const qd::xml::Node info = g_oResult.selectSingleNode(u"results/result/info");
    const auto minutes =
        qd::answers::minutesSpent(qd::readDateTime(info.child(u"starttime").text()),
                                  qd::readDateTime(info.child(u"endtime").text()));
    if (minutes) {
        lblBlink->setText(mdlLanguage::GetLangStringFormat(1288, "|1", *minutes));
        lblBlink->show();
    } else {
        lblBlink->hide();
    }
}

} // namespace client
