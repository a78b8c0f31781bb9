// The progress strip of the test window: one cell per asked question, filled when answered.
#include "client/taking/frmTest.h"

#include "client/taking/answer_record.h"
#include "client/taking/mdlCommonFunction.h"
#include "client/taking/progress_strip.h"
#include "common/mdlLanguage.h"

using namespace mdlCommonFunction;

void frmTest::ResizeProgress() {
    const int n = static_cast<int>(g_QuestOrder.size());
    std::vector<bool> filled(n, false);
    int painted = 0;
    for (int i = 1; i <= n; ++i) {
        const bool answered = qd::isAnswered(GetTypeQuest(g_QuestOrder[i - 1]),
                                             qd::readAnswerRows(qd::questRecord(g_oResult, i)));
        filled[i - 1] = answered;
        painted += answered ? 1 : 0;
    }
    const int percent = qd::progressPercent(painted, n);
    pctPr->setCells(std::move(filled), g_CurIndex,
                    mdlLanguage::GetLangStringFormat(1271, "|1", percent));
}
