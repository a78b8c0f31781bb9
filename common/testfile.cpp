#include "testfile.h"

#include "common/CryptAPI.h"
#include "common/mdlHashMD5.h"
#include "common/passwords.h"
#include "platform/files/files.h"

namespace qd {

bool isTestDocument(const qd::xml::Document &doc) {
    const qd::xml::Node root = doc.documentElement();
    return root.nodeName() == u"test" && !root.child(u"questions").isNull() &&
           !root.child(u"options").isNull();
}

TestFileStatus loadTestFile(qd::xml::Document &doc, const QString &path) {
    TestFileStatus status;
    // Opened before anything is asked of it: a file being replaced is read, not taken for
    // missing, and a huge one is refused before it is read.
    files::ReadResult read = files::readFile(path, files::kMaxDocumentSize);
    if (read.status == files::ReadStatus::Missing) {
        status.error = TestFileError::Missing;
        status.detail = QStringLiteral("The file does not exist.");
        return status;
    }
    if (read.status == files::ReadStatus::TooLarge) {
        status.error = TestFileError::TooLarge;
        status.detail = read.error;
        return status;
    }
    if (!read.ok() || read.bytes.isEmpty()) {
        status.error = TestFileError::Unreadable;
        status.detail = read.ok() ? QStringLiteral("The file is empty.") : read.error;
        return status;
    }
    std::optional<QByteArray> bytes = std::move(read.bytes);
    CryptAPI().DecryptByte(*bytes, testFilePassword());
    const bool parsed = doc.loadAnsi(*bytes);
    bytes.reset(); // the parser holds its own copy; do not keep two
    if (!parsed) {
        status.error = TestFileError::NotATest;
        status.detail = doc.parseError().reason;
    } else if (!isTestDocument(doc)) {
        status.error = TestFileError::NotATest;
        status.detail = QStringLiteral("The document is not a test.");
    }
    return status;
}

TestFileRead readTestFile(const QString &path) {
    TestFileRead out;
    out.status = loadTestFile(out.document, path);
    return out;
}

QString testDigest(const qd::xml::Document &doc) {
    return mdlHashMD5::HashMD5(doc);
}

} // namespace qd
