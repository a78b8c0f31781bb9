/*
 * Reads enciphered result files and plans appends to them. A read takes the file's bytes, undoes
 * an unfinished append with the journal beside it, deciphers, and then either parses or hands over
 * the text. Since another process may be writing meanwhile, an end that looks cut short is read
 * again a few times. Planning an append works on the file's first and last bytes alone and returns
 * the bytes to write, without touching the file.
 */
#include "common/resultfile.h"

#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/files/files.h"
#include "platform/xml/splice.h"

#include <QCryptographicHash>
#include <QThread>

namespace qd {

bool isResultRoot(QStringView name) {
    return name == QLatin1String(kResultRoot);
}

bool isResultDocument(const qd::xml::Document &doc) {
    return isResultRoot(doc.documentElement().nodeName());
}

// Deciphers its own copy of the bytes in place. A document that parses but has another root stays
// loaded in `doc`; only the status tells it apart.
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

QString resultJournalPath(const QString &path) {
    return path + QStringLiteral("-journal");
}

namespace {

// Journal layout: these 6 bytes, three 8-byte numbers (size, offset, length of the old end), the
// old end, then a 16-byte MD5 of all before it. An old end of 100 bytes makes 6 + 24 + 100 + 16 =
// 146 bytes.
const QByteArray kJournalMagic = "QDRJ1\n";

// Lowest byte first whatever the machine: 258 is written as 2, 1 and six zeros.
QByteArray le64(qint64 v) {
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char((quint64(v) >> (8 * i)) & 0xff);
    return out;
}

qint64 readLe64(const char *p) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return qint64(v);
}

} // namespace

QByteArray resultJournalBytes(const ResultJournal &j) {
    QByteArray out = kJournalMagic + le64(j.size) + le64(j.offset) + le64(j.old.size()) + j.old;
    out += QCryptographicHash::hash(out, QCryptographicHash::Md5);
    return out;
}

std::optional<ResultJournal> parseResultJournal(QByteArrayView bytes) {
    const qsizetype head = kJournalMagic.size() + 24;
    if (bytes.size() < head + 16 || !bytes.startsWith(kJournalMagic))
        return std::nullopt;
    // The digest is checked before the numbers are used, so a journal cut short while being
    // written is not taken for a real one.
    if (QCryptographicHash::hash(bytes.first(bytes.size() - 16), QCryptographicHash::Md5) !=
        bytes.last(16))
        return std::nullopt;
    ResultJournal j;
    j.size = readLe64(bytes.data() + kJournalMagic.size());
    j.offset = readLe64(bytes.data() + kJournalMagic.size() + 8);
    const qint64 count = readLe64(bytes.data() + kJournalMagic.size() + 16);
    // The old end must reach exactly to the old size, and the journal must have no bytes left
    // over: size 1000 and offset 900 need a count of 100 and 146 bytes in all.
    if (j.size < 0 || j.offset < 0 || count < 0 || j.offset + count != j.size ||
        head + count + 16 != bytes.size())
        return std::nullopt;
    j.old = bytes.sliced(head, qsizetype(count)).toByteArray();
    return j;
}

// With offset 900 and 100 old bytes, a file grown to 1300 is cut to 900 and comes back as 1000. A
// file shorter than the offset cannot match the journal and is returned unchanged.
QByteArray beforeJournal(QByteArray file, const ResultJournal &journal) {
    if (journal.offset > file.size())
        return file;
    file.truncate(qsizetype(journal.offset));
    file.append(journal.old);
    return file;
}

namespace {

ResultFileStatus statusOf(const files::ReadResult &read) {
    ResultFileStatus status;
    switch (read.status) {
    case files::ReadStatus::Ok:
        return status;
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

// A missing, unreadable, oversized or incomplete journal gives nullopt, which callers take as no
// append under way.
std::optional<ResultJournal> journalOf(const QString &path) {
    const files::ReadResult journal = files::readFile(resultJournalPath(path), 64LL * 1024 * 1024);
    if (!journal.ok())
        return std::nullopt;
    return parseResultJournal(journal.bytes);
}

// The file's enciphered bytes as the last complete append left them.
ResultFileStatus readEnciphered(QByteArray &bytes, const QString &path) {
    // The file is read before the journal. The other way round, an append starting in between
    // would go unnoticed and its half-written end would be taken as it is.
    files::ReadResult read = files::readFile(path, kMaxResultFileSize);
    const ResultFileStatus status = statusOf(read);
    if (status.ok()) {
        // An append under way (or cut short) is read as not made yet.
        if (const std::optional<ResultJournal> j = journalOf(path))
            read.bytes = beforeJournal(std::move(read.bytes), *j);
        bytes = std::move(read.bytes);
    }
    return status;
}

} // namespace

namespace {

// A writer elsewhere can finish its new end and remove its journal between our reading the file
// and the journal, so the bytes read may hold half that end: a file that looks cut short is read
// again for a moment before it is judged damaged.
bool readAgain(int &round) {
    // Ten rereads 50 ms apart, so a file that really is damaged costs about half a second before
    // it is reported.
    constexpr int kRereads = 10;
    if (round++ >= kRereads)
        return false;
    QThread::msleep(50);
    return true;
}

// A cheap sign of a whole document without parsing: trailing space aside, it ends with the closing
// root tag or with a self-closed tag.
bool endsWithRoot(QByteArrayView text) {
    while (!text.isEmpty() && QChar::isSpace(uchar(text.back())))
        text.chop(1);
    return text.endsWith(QByteArray("</") + kResultRoot + '>') || text.endsWith("/>");
}

} // namespace

ResultFileStatus loadResultFile(qd::xml::Document &doc, const QString &path) {
    for (int round = 0;;) {
        QByteArray bytes;
        ResultFileStatus status = readEnciphered(bytes, path);
        if (!status.ok())
            return status;
        status = loadResultBytes(doc, std::move(bytes));
        // Only a failed parse is worth another read; a document that parsed with the wrong root is
        // returned at once.
        if (status.ok() || doc.parseError().ok || !readAgain(round))
            return status;
    }
}

ResultFileStatus readResultText(QByteArray &text, const QString &path) {
    for (int round = 0;;) {
        QByteArray bytes;
        ResultFileStatus status = readEnciphered(bytes, path);
        if (!status.ok())
            return status;
        if (bytes.isEmpty()) {
            status.error = ResultFileError::Unreadable;
            status.detail = QStringLiteral("The file is empty.");
            return status;
        }
        CryptAPI().DecryptByte(bytes, resultFilePassword());
        // When the rereads run out the text is handed over with an Ok status even though its end
        // looks cut short, so the caller must cope with that.
        if (endsWithRoot(bytes) || !readAgain(round)) {
            text = std::move(bytes);
            return status;
        }
    }
}

ResultFileStatus ResultFilePieces::open(const QString &path) {
    m_path = path;
    m_whole = false;
    ResultFileStatus status = statusOf(m_reader.open(path, kMaxResultFileSize));
    if (!status.ok())
        return status;
    if (m_reader.size() == 0) {
        status.error = ResultFileError::Unreadable;
        status.detail = QStringLiteral("The file is empty.");
        return status;
    }
    // Looked up after the file is opened. An append that begins later is left for complete() to
    // notice.
    m_whole = journalOf(path).has_value();
    return status;
}

bool ResultFilePieces::complete() {
    return !m_reader.more() && !journalOf(m_path);
}

ResultFileRead readResultFile(const QString &path) {
    ResultFileRead out;
    out.status = loadResultFile(out.document, path);
    return out;
}

ResultAppendPlan planResultAppend(QByteArrayView head, QByteArrayView tail, qint64 tailOffset,
                                  qint64 size, QByteArrayView lines, const QString &password) {
    ResultAppendPlan plan;
    // The tail must run to the end of the file. Head and tail may overlap, as they do in a small
    // file.
    if (tailOffset < 0 || tailOffset + tail.size() != size || head.size() > size) {
        plan.error = QStringLiteral("The pieces do not make up the file.");
        return plan;
    }
    const CryptAPI::Stream start = CryptAPI::StreamFor(password);
    QByteArray plainHead = head.toByteArray();
    // Works on a copy, so `start` stays at offset 0 for use below. The same apply both deciphers
    // and enciphers.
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
    // Must be found while the bytes are still plain. For `<result/>`, a newline and `</results>`
    // it is 10, the bytes before the closing tag.
    plan.kept = std::max<qsizetype>(0, splice.bytes.lastIndexOf("</"));
    // The stream is only moved forward, so a splice that begins before the tail has to start from
    // offset 0. With the tail at 34464 and the splice at 99990, 65526 bytes are skipped.
    CryptAPI::Stream at = splice.offset >= tailOffset ? atTail : start;
    at.skip(splice.offset - at.offset());
    at.apply(splice.bytes.data(), splice.bytes.size());
    plan.offset = splice.offset;
    plan.enciphered = std::move(splice.bytes);
    return plan;
}

} // namespace qd
