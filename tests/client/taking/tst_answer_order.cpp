// Question pick and answer orders: permutations, clamps and the matching column's rule.
#include "client/taking/answer_order.h"
#include "client/taking/random_source.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <set>

using namespace qd;

namespace {
// Checks the question pick, the answer shuffle and the matching column's order against random
// sources with known output. ScriptedRandomSource is given its values and counts its calls, which
// pins down single draws; LcgRandomSource with a fixed seed gives long runs that repeat exactly,
// for the checks over many orders. The two helpers describe a valid order as the numbers 1 to n,
// each once. In the matching tests the left column's order goes into shuffleCompliance, and the
// right column's order is then compared with it row by row.
bool isPermutationOf1ToN(std::vector<int> v) {
    // The vector is a copy, so the caller's order survives the sort. Once sorted, {3, 1, 2} reads
    // 1, 2, 3 and passes, {1, 1, 3} fails at index 1, and an empty vector passes.
    std::sort(v.begin(), v.end());
    for (int i = 0; i < static_cast<int>(v.size()); ++i)
        if (v[i] != i + 1)
            return false;
    return true;
}
// Gives the test's own order, 1 to n, as a left column whose partners are known beforehand.
std::vector<int> identity(int n) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = i + 1;
    return v;
}
} // namespace

class TestAnswerOrder : public QObject {
    Q_OBJECT
private slots:
    void drawOver_data() {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("draw");
        QTest::newRow("zero") << 0.0 << 5 << 1;
        QTest::newRow("just below one") << 0.9999999 << 5 << 5;
        // The draw is the whole part of r * n, plus 1: 0.5 * 4 = 2, so 3.
        QTest::newRow("middle") << 0.5 << 4 << 3;
        // Unclamped, 1.0 * 5 + 1 would give 6, one past the last value.
        QTest::newRow("one is clamped") << 1.0 << 5 << 5;
        QTest::newRow("negative is clamped") << -0.5 << 5 << 1;
        // An empty range still yields 1, so a caller with no values must not use the draw as a
        // position.
        QTest::newRow("no values") << 0.7 << 0 << 1;
    }
    void drawOver() {
        QFETCH(double, r);
        QFETCH(int, n);
        QFETCH(int, draw);
        ScriptedRandomSource src({r});
        QCOMPARE(src.drawOver(n), draw);
    }

    void seededSourceRepeats() {
        LcgRandomSource a(1234), b(1234);
        for (int i = 0; i < 100; ++i) {
            const double x = a.next();
            // The upper end is excluded because a value of 1.0 would draw past the last number
            // without the clamp.
            QVERIFY(x >= 0.0 && x < 1.0);
            QCOMPARE(x, b.next());
        }
    }

    void pickInTestOrder_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("5 of 20") << 5 << 20 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("all") << 3 << 3 << QList<int>{1, 2, 3};
        // A count outside 0 to total is cut to the nearer end, so 99999 of 3 gives all three and
        // -4 gives none.
        QTest::newRow("more than the test has") << 99999 << 3 << QList<int>{1, 2, 3};
        QTest::newRow("zero") << 0 << 3 << QList<int>{};
        QTest::newRow("negative") << -4 << 3 << QList<int>{};
        QTest::newRow("empty test") << 5 << 0 << QList<int>{};
    }
    void pickInTestOrder() {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QList<int>, expected);
        ScriptedRandomSource src({0.3});
        const auto got = pickQuestions(count, total, false, src);
        QCOMPARE(QList<int>(got.begin(), got.end()), expected);
        // A pick in test order must take nothing from the source, otherwise every later draw of
        // the run would shift.
        QCOMPARE(src.calls(), 0);
    }

    void randomPickIsSubsetWithoutRepeats_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("asked");
        QTest::newRow("5 of 20") << 5 << 20 << 5;
        QTest::newRow("all of 20") << 20 << 20 << 20;
        QTest::newRow("one of one") << 1 << 1 << 1;
        // A count above the test's questions must end, asking each question once.
        QTest::newRow("too many") << 50 << 7 << 7;
    }
    void randomPickIsSubsetWithoutRepeats() {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(int, asked);
        for (uint32_t seed = 1; seed <= 50; ++seed) {
            // Fifty seeds, 7919 to 395950, each with a fresh source, so the check does not hang on
            // one lucky sequence.
            LcgRandomSource src(seed * 7919);
            const auto got = pickQuestions(count, total, true, src);
            QCOMPARE(static_cast<int>(got.size()), asked);
            // The set drops repeats, so an equal size proves there were none. It is also sorted,
            // which makes its two ends the smallest and largest number picked.
            const std::set<int> distinct(got.begin(), got.end());
            QCOMPARE(static_cast<int>(distinct.size()), asked);
            QVERIFY(*distinct.begin() >= 1);
            QVERIFY(*distinct.rbegin() <= total);
        }
    }

    void randomPickRedrawsTakenNumbers() {
        // Draws over 4: 3, 3 again (refused), 1, then 4.
        ScriptedRandomSource src({0.5, 0.6, 0.0, 0.9});
        const auto got = pickQuestions(3, 4, true, src);
        QCOMPARE(QList<int>(got.begin(), got.end()), (QList<int>{3, 1, 4}));
        // Three picks cost four draws: 0.5 and 0.6 over 4 both give 3, and the refused one counts
        // as a call too.
        QCOMPARE(src.calls(), 4);
    }

    void answersInTestOrderUnlessShuffled() {
        ScriptedRandomSource src({0.1});
        const auto kept = shuffleAnswers(4, false, src);
        QCOMPARE(QList<int>(kept.begin(), kept.end()), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(src.calls(), 0);
        // With no answers a shuffle must return an empty order. This stands after the call count,
        // which covers the unshuffled case only.
        QVERIFY(shuffleAnswers(0, true, src).empty());
    }

    void shuffledAnswersAreUniformPermutations() {
        // All 6 orders of 3 answers come up about equally often.
        LcgRandomSource src(42);
        std::map<std::vector<int>, int> seen;
        const int runs = 6000;
        for (int i = 0; i < runs; ++i) {
            const auto order = shuffleAnswers(3, true, src);
            QVERIFY(isPermutationOf1ToN(order));
            ++seen[order];
        }
        // Must hold before the sum below: an order that never came up has no entry in the map and
        // would add nothing to it.
        QCOMPARE(static_cast<int>(seen.size()), 6);
        // Each order is expected 6000 / 6 = 1000 times; a count of 1050 adds 50 * 50 / 1000 = 2.5
        // to the sum. The seed is fixed, so the result is the same on each run.
        double chi = 0;
        for (const auto &[order, count] : seen)
            chi += (count - 1000.0) * (count - 1000.0) / 1000.0;
        QVERIFY2(chi < 20.5, qPrintable(QString::number(chi))); // p < 0.001 for 5 degrees
    }

    void complianceNeverStartsWithPartnerBeforeLastRow_data() {
        QTest::addColumn<int>("n");
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
        QTest::newRow("7") << 7;
    }
    void complianceNeverStartsWithPartnerBeforeLastRow() {
        QFETCH(int, n);
        LcgRandomSource src(99);
        bool lastRowMatched = false;
        for (int run = 0; run < 500; ++run) {
            const auto left = shuffleAnswers(n, true, src);
            const auto right = shuffleCompliance(left, src);
            QVERIFY(isPermutationOf1ToN(right));
            // The last row is left out on purpose: when the rows before it are filled, its own
            // partner may be the only number left.
            for (int j = 0; j < n - 1; ++j)
                QVERIFY(right[j] != left[j]);
            // Collected over all runs. With two rows it stays false, because row 1 must take the
            // other number and so leaves row 2 without its own.
            lastRowMatched |= right[n - 1] == left[n - 1];
        }
        // With three or more the last row may show its own partner.
        if (n >= 3)
            QVERIFY(lastRowMatched);
    }

    void complianceOfTwoInTestOrderIsCrossed() {
        LcgRandomSource src(5);
        // For two rows {2, 1} is the only order that keeps the rule, so the result may not depend
        // on what is drawn.
        for (int run = 0; run < 20; ++run) {
            const auto right = shuffleCompliance(identity(2), src);
            QCOMPARE(QList<int>(right.begin(), right.end()), (QList<int>{2, 1}));
        }
    }

    // A single row is the last row, so the rule does not touch it. Asking for another partner here
    // could never be met and a redraw would not end.
    void complianceOfOneShowsItsPartner() {
        ScriptedRandomSource src({0.4});
        const auto right = shuffleCompliance({1}, src);
        QCOMPARE(QList<int>(right.begin(), right.end()), QList<int>{1});
    }
};

QTEST_GUILESS_MAIN(TestAnswerOrder)
#include "tst_answer_order.moc"
