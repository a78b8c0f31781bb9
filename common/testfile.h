#pragma once
// Reading test files (.tst), shared by the three programs: decipher with the test-file password,
// parse, check that it is a test. Nothing is ever written to the file.
#include "platform/xml/xml.h"

#include <QString>

namespace qd {

enum class TestFileError {
    None,
    Missing,    // no such file
    Unreadable, // empty, a folder, or cannot be read
    TooLarge,   // larger than any test may be (files::kMaxDocumentSize); not read
    NotATest,   // does not parse (damaged, other password), or no test/questions/options
};

struct TestFileStatus {
    TestFileError error = TestFileError::None;
    QString detail; // why, for logs and tests; the user sees the caller's "cannot open" text
    bool ok() const { return error == TestFileError::None; }
};

// Loads the file into `doc`. A missing or unreadable file leaves `doc` as it was; a file that is
// read replaces its content (empty when it does not parse).
TestFileStatus loadTestFile(qd::xml::Document &doc, const QString &path);

struct TestFileRead {
    qd::xml::Document document;
    TestFileStatus status;
};
TestFileRead readTestFile(const QString &path);

// Whether a loaded document has the shape of a test: root `test` with `questions` and `options`.
bool isTestDocument(const qd::xml::Document &doc);

// The digest of a whole loaded test (the result's test digest): HashMD5 of its written text.
QString testDigest(const qd::xml::Document &doc);

} // namespace qd
