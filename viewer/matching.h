#pragma once
// Tying attempts to test files by their digests. An attempt carries the digest of the whole test
// it was taken with and the editor's digests of its questions and grading scale; a candidate test
// file gives the same three. No widgets here.
#include "common/mdlHashMD5.h"

#include <QString>

#include <memory>
#include <optional>

namespace viewer {

struct TestHashes {
    QString TestHash;  // digest of the whole deciphered test document
    QString SoftHashQ; // the test's soft_hash_q option
    QString SoftHashC; // the test's soft_hash_c option
    // The deciphered test's digest in both forms; when set, an attempt whose testhash is the
    // other serialiser's form of it is also the very test. TestHash is its ours().
    std::shared_ptr<const mdlHashMD5::DocumentDigest> Digest;
};

} // namespace viewer

namespace qd::viewer {

// What an attempt's `info` says about its test; an absent element is nullopt.
struct AttemptDigests {
    QString testHash;
    std::optional<QString> softHashQ;
    std::optional<QString> softHashC;
};

enum class MatchKind {
    None,            // questions changed, or nothing to compare
    Exact,           // the very test the attempt was taken with
    SettingsChanged, // questions and grading scale unchanged
    GradingChanged,  // questions unchanged, grading scale changed
};

// How `test` fits `attempt`. An empty digest on either side says nothing about which test it
// came from (a file that did not decipher, an attempt without the field), so it never equals
// anything: it cannot tie an attempt to a test it was not taken with.
MatchKind matchAttempt(const AttemptDigests &attempt, const ::viewer::TestHashes &test);

// The row background of a match (0x00BBGGRR, 0 = the table's own colours).
int matchColour(MatchKind kind);

} // namespace qd::viewer
