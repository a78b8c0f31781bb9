#pragma once
// Question pick and answer order of a test run: pure functions over counts, so the rules can be
// checked without a test document or a window.
#include <vector>

namespace qd {
class RandomSource;

// The asked questions: `count` test question numbers (1-based) in asked order. With `random` a
// random subset in random order, otherwise the first `count` in test order. The count is clamped
// to 0..total so that a pick can always finish.
std::vector<int> pickQuestions(int count, int total, bool random, RandomSource &rng);

// Display order of n answers: entry j-1 is the test answer shown in row j. `shuffle` gives a
// uniformly random permutation, otherwise the test order.
std::vector<int> shuffleAnswers(int n, bool shuffle, RandomSource &rng);

// Right-hand column of a matching question: entry j-1 is the answer whose right-hand text starts
// in row j. In every row but the last the text is never the partner of the left-hand item of that
// row (`answerOrder` entry j-1).
std::vector<int> shuffleCompliance(const std::vector<int> &answerOrder, RandomSource &rng);

} // namespace qd
