/*
 * Builds the random orders of a run by drawing a number and drawing again while it is already
 * used. pickQuestions and shuffleAnswers share distinctDraws, whose loop can finish only while
 * count does not exceed total, which both callers ensure. shuffleCompliance has its own loop
 * because it also refuses a row's own partner.
 */
#include "client/taking/answer_order.h"

#include "client/taking/random_source.h"

#include <algorithm>

namespace qd {

namespace {
// Only the first `upTo` entries count; the rest are still zero placeholders.
bool holds(const std::vector<int> &v, int upTo, int value) {
    return std::find(v.begin(), v.begin() + upTo, value) != v.begin() + upTo;
}

// `count` distinct values of 1..total: drawn in turn when `random`, otherwise 1..count in order.
std::vector<int> distinctDraws(int count, int total, bool random, RandomSource &rng) {
    std::vector<int> order(count, 0);
    for (int k = 0; k < count; ++k) {
        if (!random) {
            order[k] = k + 1;
            continue;
        }
        int d;
        do {
            d = rng.drawOver(total);
        } while (holds(order, k, d));
        order[k] = d;
    }
    return order;
}
} // namespace

std::vector<int> pickQuestions(int count, int total, bool random, RandomSource &rng) {
    // A negative total is raised first, because std::clamp needs its upper bound not below the
    // lower.
    total = std::max(total, 0);
    return distinctDraws(std::clamp(count, 0, total), total, random, rng);
}

std::vector<int> shuffleAnswers(int n, bool shuffle, RandomSource &rng) {
    n = std::max(n, 0);
    return distinctDraws(n, n, shuffle, rng);
}

std::vector<int> shuffleCompliance(const std::vector<int> &answerOrder, RandomSource &rng) {
    const int n = static_cast<int>(answerOrder.size());
    std::vector<int> order(n, 0);
    for (int i = 0; i < n; ++i) {
        int d;
        for (;;) {
            d = rng.drawOver(n);
            if (holds(order, i, d))
                continue;
            // Earlier rows have at least two values left, so another can be drawn. The last row
            // has just one: with answerOrder 1, 2, 3 and rows 2, 1 already set, only 3 remains and
            // must be accepted or the loop would not end.
            if (d == answerOrder[i] && i < n - 1)
                continue;
            break;
        }
        order[i] = d;
    }
    return order;
}

} // namespace qd
