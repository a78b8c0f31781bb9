#pragma once
// One loaded result file as the viewer keeps it: the deciphered text, once, and where each
// attempt and the `info` fields the table shows sit in it. Values are decoded when asked for; a
// tree is built only for the one attempt a review sends.
#include "common/resultfile.h"
#include "platform/xml/xml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace qd::viewer {

// The `info` fields of an attempt the viewer reads.
enum class Field {
    UserName,
    UserGroup,
    TestName,
    StartTime,
    EndTime,
    Point,
    AllPoint,
    Verdict,
    GoodQuestions,
    WithoutAnswer,
    TipsUsed,
    TipsPoint,
    TestHash,
    SoftHashQ,
    SoftHashC,
};
inline constexpr int kFieldCount = 15;

class ResultIndex {
public:
    // Indexes a deciphered result document (bytes of the ANSI code page). Null, with the reason
    // in `error`, when it is not one (root `results`).
    static std::shared_ptr<const ResultIndex> make(QByteArray text, QString *error = nullptr);

    // The `result` children of the root, in file order.
    int attemptCount() const { return int(m_attempts.size()); }
    // The text of the attempt's first `info` child's first `field` element, as Node::text()
    // reads it; nullopt when there is no such element.
    std::optional<QString> field(int attempt, Field field) const;
    // The same field's content as the file holds it (entities not decoded); empty when absent.
    QByteArrayView rawField(int attempt, Field field) const;
    // The number of `quest` children of the attempt.
    int questCount(int attempt) const { return int(m_attempts[size_t(attempt)].quests); }
    // The attempt's `result` element, read into a document of its own.
    qd::xml::Node attempt(int attempt) const;

    // The bytes kept: the text and the index.
    qsizetype memory() const;

private:
    // An element's offsets relative to the start of its attempt; `tag` is kAbsent when missing.
    struct Place {
        quint32 tag;
        quint32 content;
        quint32 contentEnd;
    };
    static constexpr quint32 kAbsent = 0xFFFFFFFFu;
    struct Attempt {
        qint64 begin = 0; // its '<'
        qint64 end = 0;   // after its end tag
        quint32 quests = 0;
        std::array<Place, kFieldCount> fields;
    };
    friend class ResultIndexer;
    class Decipherer;
    static std::shared_ptr<const ResultIndex> index(QByteArray text, QString *error,
                                                    Decipherer *decipherer, bool *failed);
    // Reads, deciphers and indexes at once; `complete` false: the file changed while read or
    // could not be read on, and the result means nothing.
    static std::shared_ptr<const ResultIndex>
    read(qd::ResultFilePieces &pieces, const QString &password, QString *error, bool *complete);
    friend ResultFileStatus readResultIndex(const QString &path,
                                            std::shared_ptr<const ResultIndex> &index);

    QByteArray m_text;
    std::vector<Attempt> m_attempts;
};

// Reads, deciphers and indexes a result file. On failure `index` is null and the status says why.
ResultFileStatus readResultIndex(const QString &path, std::shared_ptr<const ResultIndex> &index);

} // namespace qd::viewer
