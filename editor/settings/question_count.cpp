#include "editor/settings/question_count.h"

#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"

#include <algorithm>

using qd::xml::Node;

namespace editor::questioncount {

int clampCount(int n) {
    return std::clamp(n, MinCount, MaxCount);
}

QString statusText(int n, int c) {
    if (n < c)
        return mdlLanguage::GetLangStringFormat(291, "|1", c - n);
    if (n > c)
        return mdlLanguage::GetLangStringFormat(292, "|1", n - c);
    return {};
}

bool typeListEnabled(int n, int c) {
    return n > c;
}

Outcome apply(qd::xml::Document &test, int n, qd::QuestionType type) {
    Outcome out;
    const Node root = test.documentElement();
    Node questions = root.child(u"questions");
    if (!questions)
        return out;
    const qd::xml::NodeList quests = questions.children(u"quest");
    const int c = static_cast<int>(quests.size());
    if (n < c) {
        for (int i = c - 1; i >= n; --i)
            questions.removeChild(quests[i]);
        out.removed = c - n;
        Node fixed = root.child(u"options").child(u"fixedcountquest");
        if (fixed && qd::wholeNumber(fixed.text()) > n) {
            fixed.setText(QStringLiteral("0"));
            out.fixedCountSwitchedOff = true;
        }
    } else if (n > c) {
        for (int i = c; i < n; ++i)
            mdlCommonFunction::AddQuestion(questions, type);
        out.added = n - c;
    }
    return out;
}

} // namespace editor::questioncount
