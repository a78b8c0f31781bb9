/*
 * Digests texts, bytes and XML nodes with MD5. Bytes go straight to Md5, while nodes are
 * serialised into PipedMd5, which moves the digesting to a worker thread once a first piece is
 * full. The writing thread fills pieces and queues them, the worker takes them out in the same
 * order, and hex joins the worker before it reads the result. DocumentDigest computes its two
 * digests on first use and keeps them for later comparisons.
 */
#include "mdlHashMD5.h"

#include "platform/codepage/codepage.h"
#include "platform/xml/xml.h"

#include <openssl/evp.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace mdlHashMD5 {

namespace {

// libcrypto's MD5, fed in pieces; the algorithm is fetched once for the process.
class Md5 {
public:
    Md5() : m_ctx(EVP_MD_CTX_new()) { EVP_DigestInit_ex(m_ctx.get(), algorithm(), nullptr); }
    void add(const char *data, qsizetype size) {
        if (size > 0)
            EVP_DigestUpdate(m_ctx.get(), data, size_t(size));
    }
    QString hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // Finalising closes the context, so hex is called once per object and nothing is added
        // after it.
        EVP_DigestFinal_ex(m_ctx.get(), digest, &length);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper());
    }

private:
    static const EVP_MD *algorithm() {
        static const EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return md5;
    }
    struct Free {
        void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> m_ctx;
};

// MD5 of a long serialisation beside the walk that writes it: pieces of a megabyte go to a
// second thread, so that writing and digesting a large test overlap instead of adding up. Short
// texts (below one piece) are digested on the caller's thread alone.
class PipedMd5 {
public:
    // Covers the case where hex was not reached: destroying a std::thread that is still joinable
    // ends the program.
    ~PipedMd5() { stop(); }
    void add(const char *data, qsizetype size) {
        m_piece.append(data, size);
        if (m_piece.size() >= kPiece)
            handOver();
    }
    QString hex() {
        // Without a worker no piece was handed over, so m_piece still holds the whole text.
        if (!m_worker.joinable()) {
            m_md5.add(m_piece.constData(), m_piece.size());
            return m_md5.hex();
        }
        // The last piece, possibly empty, is queued before stop. Only after the join may this
        // thread touch m_md5.
        handOver();
        stop();
        return m_md5.hex();
    }

private:
    static constexpr qsizetype kPiece = 1 << 20;
    static constexpr size_t kQueued = 4; // pieces waiting at most: the memory stays small
    void handOver() {
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
        std::unique_lock lock(m_mutex);
        // Holds the writer back while the queue is full; run signals m_room after each piece it
        // takes.
        m_room.wait(lock, [this] { return m_queue.size() < kQueued; });
        m_queue.push_back(std::move(m_piece));
        m_ready.notify_one();
        m_piece = QByteArray();
        // The append that fills a piece may run past the megabyte; the extra 65536 bytes save a
        // reallocation when it does so by no more than that.
        m_piece.reserve(kPiece + (1 << 16));
    }
    void run() {
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty() || m_done; });
                // The wait ended with an empty queue, so m_done is set. Pieces still queued at
                // that moment are digested first, and no bytes are lost.
                if (m_queue.empty())
                    return;
                piece = std::move(m_queue.front());
                m_queue.pop_front();
                m_room.notify_one();
            }
            // Runs outside the lock, so the writer can queue more pieces meanwhile.
            m_md5.add(piece.constData(), piece.size());
        }
    }
    void stop() {
        if (!m_worker.joinable())
            return;
        {
            // Setting the flag under the mutex keeps the worker from missing it between testing
            // its condition and going to sleep.
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ready.notify_one();
        m_worker.join();
    }

    Md5 m_md5; // touched by the worker only while it runs
    QByteArray m_piece;
    std::deque<QByteArray> m_queue;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    bool m_done = false;
    std::thread m_worker;
};

QString digestOf(const qd::xml::Node &node, qd::xml::TextLineEnd lineEnd) {
    PipedMd5 md5;
    node.writeAnsi([&md5](const char *data, qsizetype size) { md5.add(data, size); }, lineEnd);
    return md5.hex();
}

} // namespace

QString HashMD5Bytes(QByteArrayView Bytes) {
    Md5 md5;
    md5.add(Bytes.data(), Bytes.size());
    return md5.hex();
}

QString HashMD5(const QString &Text) {
    return HashMD5Bytes(qd::codepage::fromUnicode(Text));
}

QString HashMD5(const qd::xml::Node &Node) {
    return digestOf(Node, qd::xml::TextLineEnd::Kept);
}

QString HashMD5(const qd::xml::Document &Doc) {
    return HashMD5(Doc.node());
}

std::pair<QString, QString> HashMD5WithPart(const qd::xml::Document &Doc,
                                            const qd::xml::Node &Part) {
    PipedMd5 all;
    PipedMd5 part;
    // When writeAnsi returns false, both running digests are discarded and each one is made by its
    // own pass.
    if (Doc.node().writeAnsi([&all](const char *data, qsizetype size) { all.add(data, size); },
                             Part,
                             [&part](const char *data, qsizetype size) { part.add(data, size); }))
        return {all.hex(), part.hex()};
    return {HashMD5(Doc), HashMD5(Part)};
}

DocumentDigest::DocumentDigest(qd::xml::Node node) : m_node(std::move(node)) {}

// The optional tells "not computed yet" from an empty digest, so the empty text for a null node is
// kept as well.
const QString &DocumentDigest::ours() const {
    if (!m_ours)
        m_ours = m_node.isNull() ? QString() : HashMD5(m_node);
    return *m_ours;
}

const QString &DocumentDigest::withoutTextLineEnds() const {
    if (!m_other)
        m_other = m_node.isNull() ? QString() : digestOf(m_node, qd::xml::TextLineEnd::Dropped);
    return *m_other;
}

bool DocumentDigest::matches(const QString &stored) const {
    if (stored.isEmpty() || m_node.isNull())
        return false;
    // The comparison minds case, so a stored digest in lower-case digits does not match.
    return stored == ours() || stored == withoutTextLineEnds();
}

} // namespace mdlHashMD5
