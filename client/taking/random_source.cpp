#include "client/taking/random_source.h"

#include <QDateTime>

#include <cmath>

namespace qd {

int RandomSource::drawOver(int n) {
    if (n < 1)
        return 1;
    const double r = next();
    int d = static_cast<int>(std::floor(r * n + 1.0));
    if (d < 1)
        d = 1;
    // A source that misbehaves (r == 1) must not name a value past the end.
    if (d > n)
        d = n;
    return d;
}

LcgRandomSource::LcgRandomSource(uint32_t seed) : state_(seed & 0xFFFFFFu) {}

double LcgRandomSource::next() {
    state_ = (state_ * 1140671485u + 12820163u) & 0xFFFFFFu;
    return static_cast<double>(state_) / 16777216.0;
}

void LcgRandomSource::randomize() {
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    seed(static_cast<uint32_t>(ms ^ (ms >> 24)));
}

void LcgRandomSource::seed(uint32_t seed) {
    state_ = seed & 0xFFFFFFu;
}

ScriptedRandomSource::ScriptedRandomSource(QList<double> values) : values_(std::move(values)) {}

double ScriptedRandomSource::next() {
    ++calls_;
    if (values_.isEmpty())
        return 0.0;
    const double v = values_.at(index_);
    index_ = (index_ + 1) % values_.size();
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
