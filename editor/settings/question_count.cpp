/*
 * Bounds the new question count and derives the status text and type-list state from it: 7 over a
 * current 10 fills 291 with 3, 12 over 10 fills 292 with 2.
 */
#include "editor/settings/question_count.h"

#include "common/mdlLanguage.h"

#include <algorithm>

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

} // namespace editor::questioncount
