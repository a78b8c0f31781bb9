/*
 * Supplies random draws through one replaceable source. rng() returns the installed source or a
 * built-in generator created on first use, and drawOver maps its next() to 1..n. setRng keeps a
 * bare pointer, so an installed source must live until it is replaced.
 */
#include "client/taking/random_source.h"

#include <QDateTime>

#include <cmath>

namespace qd {

int RandomSource::drawOver(int n) {
    if (n < 1)
        return 1;
    const double r = next();
    // With n 4, r 0.5 gives 3 and r 0.99 gives 4.
    int d = static_cast<int>(std::floor(r * n + 1.0));
    if (d < 1)
        d = 1;
    // A source that misbehaves (r == 1) must not name a value past the end.
    if (d > n)
        d = n;
    return d;
}

LcgRandomSource::LcgRandomSource(uint32_t seed) : m_state(seed & 0xFFFFFFu) {}

double LcgRandomSource::next() {
    // Unsigned wrap-around at 32 bits does no harm, as only the low 24 bits are kept.
    m_state = (m_state * 1140671485u + 12820163u) & 0xFFFFFFu;
    return static_cast<double>(m_state) / 16777216.0;
}

void LcgRandomSource::randomize() {
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // Folds higher clock bits into the 24 that seed keeps.
    seed(static_cast<uint32_t>(ms ^ (ms >> 24)));
}

void LcgRandomSource::seed(uint32_t seed) {
    m_state = seed & 0xFFFFFFu;
}

ScriptedRandomSource::ScriptedRandomSource(QList<double> values) : m_values(std::move(values)) {}

double ScriptedRandomSource::next() {
    // Counted even when the list is empty.
    ++m_calls;
    if (m_values.isEmpty())
        return 0.0;
    const double v = m_values.at(m_index);
    m_index = (m_index + 1) % m_values.size();
    return v;
}

namespace {
LcgRandomSource &builtinSource() {
    static LcgRandomSource source;
    return source;
}
RandomSource *g_current = nullptr;
} // namespace

RandomSource &rng() {
    return g_current ? *g_current : builtinSource();
}

RandomSource *setRng(RandomSource *source) {
    RandomSource *previous = g_current;
    g_current = source;
    return previous;
}

} // namespace qd
