/*
 * Grades how well an attempt's digests fit a candidate test, trying the strongest evidence first,
 * then turns the grade into a row colour.
 */
#include "viewer/matching.h"

namespace qd::viewer {

namespace {

bool sameDigest(const std::optional<QString> &attempt, const QString &test) {
    return attempt && !attempt->isEmpty() && !test.isEmpty() && *attempt == test;
}

constexpr int rgb(int r, int g, int b) {
    // Red takes the low byte, so rgb(218, 255, 204) packs to 0x00CCFFDA.
    return r | (g << 8) | (b << 16);
}

} // namespace

MatchKind matchAttempt(const AttemptDigests &attempt, const ::viewer::TestHashes &test) {
    if (!test.TestHash.isEmpty() && attempt.testHash == test.TestHash)
        return MatchKind::Exact;
    if (test.Digest && test.Digest->matches(attempt.testHash))
        return MatchKind::Exact;
    // The grading digest counts only once the questions agree: an equal soft_hash_c with a
    // different soft_hash_q still gives None.
    if (!sameDigest(attempt.softHashQ, test.SoftHashQ))
        return MatchKind::None;
    return sameDigest(attempt.softHashC, test.SoftHashC) ? MatchKind::SettingsChanged
                                                         : MatchKind::GradingChanged;
}

int matchColour(MatchKind kind) {
    switch (kind) {
    case MatchKind::Exact:
        return rgb(218, 255, 204);
    case MatchKind::SettingsChanged:
        return rgb(245, 255, 174);
    case MatchKind::GradingChanged:
        return rgb(255, 194, 174);
    case MatchKind::None:
        break;
    }
    return 0;
}

} // namespace qd::viewer
