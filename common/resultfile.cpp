#include "common/resultfile.h"

#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/files/files.h"
#include "platform/xml/splice.h"

namespace qd {

bool isResultRoot(QStringView name) {
    return name == QLatin1String(kResultRoot);
}

bool isResultDocument(const qd::xml::Document &doc) {
    return isResultRoot(doc.documentElement().nodeName());
}

ResultFileStatus loadResultBytes(qd::xml::Document &doc, QByteArray enciphered) {
    ResultFileStatus status;
    if (enciphered.isEmpty()) {
        doc = qd::xml::Document();
        status.error = ResultFileError::Unreadable;
        status.detail = QStringLiteral("The file is empty.");
        return status;
    }
    CryptAPI().DecryptByte(enciphered, resultFilePassword());
    const bool parsed = doc.loadAnsi(enciphered);
    enciphered = QByteArray(); // the parser holds its own copy; do not keep two
    if (!parsed) {
        status.error = ResultFileError::NotAResultFile;
        status.detail = doc.parseError().reason;
    } else if (!isResultDocument(doc)) {
        status.error = ResultFileError::NotAResultFile;
        status.detail = QStringLiteral("The document is not a result file.");
    }
    return status;
}

ResultFileStatus loadResultFile(qd::xml::Document &doc, const QString &path) {
    ResultFileStatus status;
    files::ReadResult read = files::readFile(path, kMaxResultFileSize);
    switch (read.status) {
    case files::ReadStatus::Ok:
        return loadResultBytes(doc, std::move(read.bytes));
    case files::ReadStatus::Missing:
        status.error = ResultFileError::Missing;
        break;
    case files::ReadStatus::TooLarge:
        status.error = ResultFileError::TooLarge;
        break;
    case files::ReadStatus::Unreadable:
        status.error = ResultFileError::Unreadable;
        break;
    }
    status.detail = read.error;
    return status;
}

ResultFileRead readResultFile(const QString &path) {
    ResultFileRead out;
    out.status = loadResultFile(out.document, path);
    return out;
}

ResultAppendPlan planResultAppend(QByteArrayView head, QByteArrayView tail, qint64 tailOffset,
                                  qint64 size, QByteArrayView lines, const QString &password) {
    ResultAppendPlan plan;
    if (tailOffset < 0 || tailOffset + tail.size() != size || head.size() > size) {
        plan.error = QStringLiteral("The pieces do not make up the file.");
        return plan;
    }
    const CryptAPI::Stream start = CryptAPI::StreamFor(password);
    QByteArray plainHead = head.toByteArray();
    CryptAPI::Stream(start).apply(plainHead.data(), plainHead.size());
    // The one pass over the file's length: the key stream up to its last bytes.
    CryptAPI::Stream atTail = start;
    atTail.skip(tailOffset);
    QByteArray plainTail = tail.toByteArray();
    CryptAPI::Stream(atTail).apply(plainTail.data(), plainTail.size());

    qd::xml::Splice splice = qd::xml::appendChildSplice(plainHead, plainTail, tailOffset, size,
                                                        QByteArrayView(kResultRoot), lines);
    if (!splice.ok()) {
        plan.error = splice.error;
        return plan;
    }
    plan.kept = std::max<qsizetype>(0, splice.bytes.lastIndexOf("</"));
    CryptAPI::Stream at = splice.offset >= tailOffset ? atTail : start;
    at.skip(splice.offset - at.offset());
    at.apply(splice.bytes.data(), splice.bytes.size());
    plan.offset = splice.offset;
    plan.enciphered = std::move(splice.bytes);
    return plan;
}

} // namespace qd
