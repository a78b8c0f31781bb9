#include "testfile.h"

#include "common/CryptAPI.h"
#include "common/mdlHashMD5.h"
#include "common/passwords.h"
#include "platform/files/files.h"

#include <optional>

namespace qd {

bool isTestDocument(const qd::xml::Document &doc) {
    const qd::xml::Node root = doc.documentElement();
    return root.nodeName() == u"test" && !root.child(u"questions").isNull() &&
           !root.child(u"options").isNull();
}

TestFileStatus loadTestFile(qd::xml::Document &doc, const QString &path) {
    TestFileStatus status;
    // Opened before anything is asked of it: a file being replaced is read, not taken for
    // missing, and a huge one is refused before it is read. Each piece is deciphered and
    // converted for the parser as it is read, so that the file is held once, and passed over
    // once while it is in the cache.
    CryptAPI::Stream cipher = CryptAPI::StreamFor(testFilePassword());
    std::optional<qd::xml::AnsiText> text;
    files::Pieces to;
    to.opened = [&text](qint64 size) { text.emplace(qsizetype(size)); };
    to.prepare = [&cipher](char *data, qsizetype size) { cipher.apply(data, size); };
    to.piece = [&text](const char *data, qsizetype size) {
        text->append(QByteArrayView(data, size));
    };
    const files::ReadResult read = files::readFilePieces(path, files::kMaxDocumentSize, to);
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
    if (!read.ok() || text->size() == 0) {
        status.error = TestFileError::Unreadable;
        status.detail = read.ok() ? QStringLiteral("The file is empty.") : read.error;
        return status;
    }
    if (!doc.loadAnsi(std::move(*text))) {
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
