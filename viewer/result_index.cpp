#include "viewer/result_index.h"

#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "platform/codepage/codepage.h"
#include "platform/xml/scan.h"

#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace qd::viewer {

namespace {

constexpr std::array<QByteArrayView, kFieldCount> kFieldNames{
    "username",       "usergroup", "testname", "starttime",   "endtime",
    "point",          "all_point", "verdikt",  "good_q",      "q_without_a",
    "count_tip_used", "point_tip", "testhash", "soft_hash_q", "soft_hash_c"};

bool isBlank(QByteArrayView bytes) {
    for (char c : bytes)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

} // namespace

// Fills an index from the reader's events: the root, its `result` children, their first `info`
// and its fields, and the count of their `quest` children. Nothing deeper is reported.
class ResultIndexer : public qd::xml::ScanHandler {
public:
    explicit ResultIndexer(ResultIndex &index) : m_index(index) {}

    bool startElement(QByteArrayView name, qsizetype tagBegin, qsizetype contentBegin) override {
        const int depth = ++m_depth;
        m_kind[size_t(depth)] = Kind::Other;
        if (depth == 1) {
            m_isResults = name == QByteArrayView(qd::kResultRoot);
            return m_isResults;
        }
        if (depth == 2) {
            if (name != QByteArrayView("result"))
                return false;
            m_kind[2] = Kind::Attempt;
            ResultIndex::Attempt a;
            a.begin = tagBegin;
            a.fields.fill({ResultIndex::kAbsent, 0, 0});
            m_index.m_attempts.push_back(a);
            m_infoSeen = false;
            return true;
        }
        ResultIndex::Attempt &a = m_index.m_attempts.back();
        if (depth == 3) {
            if (name == QByteArrayView("quest")) {
                ++a.quests;
            } else if (!m_infoSeen && name == QByteArrayView("info")) {
                m_infoSeen = true;
                m_kind[3] = Kind::Info;
                m_next = 0;
                return true;
            }
            return false;
        }
        // depth 4, in the first `info`: the fields usually come in this order.
        for (int k = 0; k < kFieldCount; ++k) {
            const int f = (m_next + k) % kFieldCount;
            if (name != kFieldNames[size_t(f)])
                continue;
            ResultIndex::Place &place = a.fields[size_t(f)];
            if (place.tag == ResultIndex::kAbsent) {
                place.tag = quint32(tagBegin - a.begin);
                place.content = quint32(contentBegin - a.begin);
                m_kind[4] = Kind::Field;
                m_field = f;
                m_next = (f + 1) % kFieldCount;
            }
            break;
        }
        return false;
    }

    void endElement(qsizetype contentEnd, qsizetype tagEnd) override {
        const int depth = m_depth--;
        if (m_kind[size_t(depth)] == Kind::Attempt)
            m_index.m_attempts.back().end = tagEnd;
        else if (m_kind[size_t(depth)] == Kind::Field) {
            ResultIndex::Attempt &a = m_index.m_attempts.back();
            a.fields[size_t(m_field)].contentEnd = quint32(contentEnd - a.begin);
        }
    }

    bool isResults() const { return m_isResults; }

private:
    enum class Kind : quint8 { Other, Attempt, Info, Field };
    ResultIndex &m_index;
    int m_depth = 0;
    std::array<Kind, 5> m_kind{};
    bool m_isResults = false;
    bool m_infoSeen = false;
    int m_next = 0;
    int m_field = 0;
};

// Reads bytes into place and deciphers them on a thread of its own, a piece at a time, telling the
// reader how far it has come. `fill` reads (how many bytes it put there; none ends the work: the
// rest are zeros, and failed() says so).
class ResultIndex::Decipherer {
public:
    using Fill = std::function<qsizetype(char *into, qsizetype size)>;
    Decipherer(char *data, qsizetype size, const QString &password, Fill fill)
        : m_data(data), m_size(size), m_stream(CryptAPI::StreamFor(password)),
          m_fill(std::move(fill)), m_thread([this] { run(); }) {}
    ~Decipherer() { finish(); }
    Decipherer(const Decipherer &) = delete;
    Decipherer &operator=(const Decipherer &) = delete;

    qsizetype ready(qsizetype need) {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return m_done >= std::min(need, m_size); });
        return m_done;
    }
    // Every byte deciphered.
    void finish() {
        if (m_thread.joinable())
            m_thread.join();
    }
    // After finish(): whether a piece could not be read.
    bool failed() const { return m_failed; }

private:
    static constexpr qsizetype kPiece = 256 * 1024;
    void run() {
        for (qsizetype at = 0; at < m_size;) {
            const qsizetype n = std::min(kPiece, m_size - at);
            if (!fillPiece(m_data + at, n)) {
                // The reader is told the rest is there: it reads zeros and gives up.
                std::memset(m_data + at, 0, size_t(m_size - at));
                m_failed = true;
                {
                    std::lock_guard lock(m_lock);
                    m_done = m_size;
                }
                m_changed.notify_one();
                return;
            }
            m_stream.apply(m_data + at, n);
            at += n;
            {
                std::lock_guard lock(m_lock);
                m_done = at;
            }
            m_changed.notify_one();
        }
    }

    bool fillPiece(char *into, qsizetype size) {
        while (size > 0) {
            const qsizetype got = m_fill(into, size);
            if (got <= 0)
                return false;
            into += got;
            size -= got;
        }
        return true;
    }

    char *m_data;
    qsizetype m_size;
    CryptAPI::Stream m_stream;
    Fill m_fill;
    bool m_failed = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    qsizetype m_done = 0;
    std::thread m_thread; // last: it starts once the rest is there
};

std::shared_ptr<const ResultIndex> ResultIndex::make(QByteArray text, QString *error) {
    return index(std::move(text), error, nullptr, nullptr);
}

std::shared_ptr<const ResultIndex> ResultIndex::read(qd::ResultFilePieces &pieces,
                                                     const QString &password, QString *error,
                                                     bool *complete) {
    *complete = false;
    if (pieces.size() > std::numeric_limits<qsizetype>::max() / 2)
        return {};
    QByteArray text(qsizetype(pieces.size()), Qt::Uninitialized);
    bool failed = false;
    std::shared_ptr<const ResultIndex> index;
    // Below this a thread costs more than it saves, and on a busy machine it may wait its turn.
    constexpr qsizetype kAlone = 256 * 1024;
    if (text.size() < kAlone) {
        for (qsizetype at = 0, n; at < text.size() && !failed; at += n) {
            n = pieces.read(text.data() + at, text.size() - at);
            failed = n <= 0;
        }
        if (!failed) {
            CryptAPI::StreamFor(password).apply(text.data(), text.size());
            index = ResultIndex::index(std::move(text), error, nullptr, nullptr);
        }
    } else {
        Decipherer decipherer(
            text.data(), text.size(), password,
            [&pieces](char *into, qsizetype size) { return pieces.read(into, size); });
        index = ResultIndex::index(std::move(text), error, &decipherer, &failed);
    }
    // The bytes are the file's only when it stood still while read.
    *complete = !failed && pieces.complete();
    return *complete ? index : nullptr;
}

std::shared_ptr<const ResultIndex> ResultIndex::index(QByteArray text, QString *error,
                                                      Decipherer *decipherer, bool *failed) {
    auto index = std::make_shared<ResultIndex>();
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::shared_ptr<const ResultIndex>();
    };
    ResultIndexer indexer(*index);
    qd::xml::ScanReady ready;
    if (decipherer)
        ready = [decipherer](qsizetype need) { return decipherer->ready(need); };
    const qd::xml::ScanResult read = qd::xml::scanAnsi(text, indexer, ready);
    if (decipherer) {
        decipherer->finish();
        if (decipherer->failed()) {
            if (failed)
                *failed = true;
            return {};
        }
    }
    if (read != qd::xml::ScanResult::Read) {
        // A form the quick reader does not vouch for: the parser decides, and its own writing
        // of the document (which the quick reader reads) is kept instead.
        qd::xml::Document doc;
        if (!doc.loadAnsi(text))
            return fail(doc.parseError().reason);
        if (!qd::isResultDocument(doc))
            return fail(QStringLiteral("The document is not a result file."));
        text = doc.xmlAnsi();
        doc = qd::xml::Document();
        index = std::make_shared<ResultIndex>();
        ResultIndexer again(*index);
        if (qd::xml::scanAnsi(text, again) != qd::xml::ScanResult::Read)
            return fail(QStringLiteral("The document cannot be read."));
    } else if (!indexer.isResults()) {
        return fail(QStringLiteral("The document is not a result file."));
    }
    index->m_text = std::move(text);
    index->m_attempts.shrink_to_fit();
    return index;
}

QByteArrayView ResultIndex::rawField(int attempt, Field field) const {
    const Attempt &a = m_attempts[size_t(attempt)];
    const Place &p = a.fields[size_t(field)];
    if (p.tag == kAbsent)
        return {};
    return QByteArrayView(m_text.constData() + a.begin + p.content, p.contentEnd - p.content);
}

std::optional<QString> ResultIndex::field(int attempt, Field field) const {
    const Attempt &a = m_attempts[size_t(attempt)];
    const Place &p = a.fields[size_t(field)];
    if (p.tag == kAbsent)
        return std::nullopt;
    const QByteArrayView raw = rawField(attempt, field);
    if (!raw.contains('<') && !raw.contains('&') && !raw.contains('\r')) {
        // Plain text: one text node, or none when it is only white space.
        if (isBlank(raw))
            return QString();
        return qd::codepage::toUnicode(raw);
    }
    // Entities, line ends, comments or sections: the element alone, as the parser reads it.
    const qsizetype from = a.begin + p.tag;
    const qsizetype close = m_text.indexOf('>', a.begin + p.contentEnd);
    qd::xml::Document doc;
    if (close < 0 || !doc.loadAnsi(QByteArrayView(m_text).sliced(from, close + 1 - from)))
        return QString();
    return doc.documentElement().text();
}

qd::xml::Node ResultIndex::attempt(int attempt) const {
    const Attempt &a = m_attempts[size_t(attempt)];
    qd::xml::Document doc;
    doc.loadAnsi(QByteArrayView(m_text).sliced(a.begin, a.end - a.begin));
    return doc.documentElement();
}

qsizetype ResultIndex::memory() const {
    return m_text.capacity() + qsizetype(m_attempts.capacity() * sizeof(Attempt));
}

ResultFileStatus readResultIndex(const QString &path, std::shared_ptr<const ResultIndex> &index) {
    index.reset();
    QString why;
    qd::ResultFilePieces pieces;
    ResultFileStatus status = pieces.open(path);
    if (!status.ok())
        return status;
    if (!pieces.whole()) {
        bool complete = false;
        index = ResultIndex::read(pieces, qd::resultFilePassword(), &why, &complete);
        if (complete && index)
            return status;
        // It changed while read, could not be read on, or is no result file as read (perhaps
        // caught while a writer elsewhere ended its append): read it whole, as it stands now.
        index.reset();
    }
    QByteArray text;
    status = qd::readResultText(text, path);
    if (!status.ok())
        return status;
    index = ResultIndex::make(std::move(text), &why);
    if (!index) {
        status.error = ResultFileError::NotAResultFile;
        status.detail = why;
    }
    return status;
}

} // namespace qd::viewer
