#pragma once
// The one random generator of a test run. Every draw of the question pick and the answer
// shuffles goes through it, so a test can seed it or script its values.
#include <QList>

#include <cstdint>
#include <memory>

namespace qd {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value r with 0 <= r < 1.
    virtual double next() = 0;
    // Seeds from the system clock (once per run).
    virtual void randomize() = 0;

    // A draw over n values: the integer part of r * n + 1, so 1 <= d <= n; a draw of 0 counts
    // as 1. n below 1 gives 1.
    int drawOver(int n);
};

// A 24-bit linear congruential generator: small, fast and reproducible from a seed.
class LcgRandomSource : public RandomSource {
public:
    explicit LcgRandomSource(uint32_t seed = 0x50000u);
    double next() override;
    void randomize() override;
    void seed(uint32_t seed);

private:
    uint32_t m_state;
};

// Returns the given values in turn, then starts over; for tests that need exact draws.
class ScriptedRandomSource : public RandomSource {
public:
    explicit ScriptedRandomSource(QList<double> values);
    double next() override;
    void randomize() override {}
    int calls() const { return m_calls; }

private:
    QList<double> m_values;
    int m_index = 0;
    int m_calls = 0;
};

// The generator in use (an LcgRandomSource until replaced).
RandomSource &rng();
// Installs a generator (nullptr: the built-in one again). Returns the previous one, which the
// caller keeps owning.
RandomSource *setRng(RandomSource *source);

} // namespace qd
