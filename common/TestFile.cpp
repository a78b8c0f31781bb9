/*
 * Loads an enciphered test file in stages: existence, deciphering, parsing, then the shape of the
 * document. The first stage that fails sets the error and its detail, so callers can tell a
 * missing file from an unreadable one or one that is not a test.
 */
#include "TestFile.h"

#include "common/CryptAPI.h"
#include "common/Passwords.h"
#include "common/mdlHashMD5.h"

#include <QFileInfo>

namespace qd {

bool isTestDocument(const qd::xml::Document &doc) {
    const qd::xml::Node root = doc.documentElement();
    return root.nodeName() == u"test" && !root.child(u"questions").isNull() &&
           !root.child(u"options").isNull();
}

TestFileStatus loadTestFile(const qd::xml::Document &doc, const QString &path) {
    TestFileStatus status;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        status.error = TestFileError::Missing;
        status.detail = QStringLiteral("The file does not exist.");
        return status;
    }
    QString why;
    std::optional<QByteArray> bytes = CryptAPI().DecryptFileBytes(path, testFilePassword(), &why);
    if (!bytes) {
        status.error = TestFileError::Unreadable;
        status.detail = why;
        return status;
    }
    // The copy is a handle to the same document, so the caller's `doc` receives the content;
    // readTestFile relies on this. After a failed shape check the loaded content stays there.
    qd::xml::Document target = doc;
    const bool parsed = target.loadAnsi(*bytes);
    bytes.reset(); // the parser holds its own copy; do not keep two
    if (!parsed) {
        status.error = TestFileError::NotATest;
        status.detail = target.parseError().reason;
    } else if (!isTestDocument(target)) {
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
