#pragma once
// Reading result files (.rst), shared by the client's result store and the results viewer:
// decipher with the result-file password, parse, check the root. And, for appending without
// reading the whole file, the same check on a file's first and last bytes alone.
#include "platform/files/files.h"
#include "platform/xml/xml.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace qd {

// The root of every result document.
inline constexpr char kResultRoot[] = "results";
// The largest result file that is read or grown. A school keeps years of attempts in one mirror
// file, so this is far above the test files' limit; a bigger file is refused before it is read.
inline constexpr qint64 kMaxResultFileSize = 4LL * 1024 * 1024 * 1024;

enum class ResultFileError {
    None,
    Missing,        // no such file
    Unreadable,     // empty, a folder, or cannot be read
    TooLarge,       // larger than kMaxResultFileSize; not read
    NotAResultFile, // does not parse (damaged, other password) or its root is not `results`
};

struct ResultFileStatus {
    ResultFileError error = ResultFileError::None;
    QString detail; // why, for logs and tests; the user sees the caller's text
    bool ok() const { return error == ResultFileError::None; }
};

// The one root check: the root element of a result document.
bool isResultRoot(QStringView name);
bool isResultDocument(const qd::xml::Document &doc);

// Deciphers the whole file's bytes and loads them into `doc` (empty when they do not parse).
ResultFileStatus loadResultBytes(qd::xml::Document &doc, QByteArray enciphered);
// Reads the file and deciphers it into `text` (bytes of the ANSI code page), not parsed: for
// readers that look at it without a tree. Fails only when the file cannot be read.
ResultFileStatus readResultText(QByteArray &text, const QString &path);
// Reads the file into `doc`. A missing or unreadable file leaves `doc` as it was.
ResultFileStatus loadResultFile(qd::xml::Document &doc, const QString &path);

// A result file read in pieces (files::PieceReader), for a reader that deciphers and looks at its
// start while the rest comes. An append under way changes the file's end, so such a file is read
// whole instead (readResultText), as is one whose pieces do not make a result file: the whole
// read looks again at an end that seems cut short.
class ResultFilePieces {
public:
    // Checks the file as readResultText does. Ok with whole() set: a journal lies beside the
    // file, nothing was opened.
    ResultFileStatus open(const QString &path);
    bool whole() const { return m_whole; }
    qint64 size() const { return m_reader.size(); }
    // As files::PieceReader::read.
    qsizetype read(char *into, qsizetype max) { return m_reader.read(into, max); }
    // After size() bytes: whether they are the file as readResultText reads it now (it did
    // not grow, and no append began meanwhile).
    bool complete();

private:
    QString m_path;
    files::PieceReader m_reader;
    bool m_whole = false;
};

struct ResultFileRead {
    qd::xml::Document document;
    ResultFileStatus status;
};
ResultFileRead readResultFile(const QString &path);

// The journal an append leaves beside the file ("<file>-journal") while it writes the file's new
// end in place: the old end and its offset. A writer that dies midway is rolled back from it by
// the next writer; until then a reader reads the file as it was before that append.
struct ResultJournal {
    qint64 size = -1;   // the file's size before the append
    qint64 offset = -1; // where its old end starts
    QByteArray old;     // the old end, enciphered as in the file
};
QString resultJournalPath(const QString &path);
QByteArray resultJournalBytes(const ResultJournal &journal);
// A journal written whole (its digest holds); nullopt for one cut short or empty (none).
std::optional<ResultJournal> parseResultJournal(QByteArrayView bytes);
// The file's bytes as they were before the append a journal describes (the file as it stands
// when the journal does not fit it).
QByteArray beforeJournal(QByteArray file, const ResultJournal &journal);

// How much of a file's start and end an append looks at.
inline constexpr qsizetype kResultHeadSize = 4096;
inline constexpr qsizetype kResultTailSize = 65536;

// Where an attempt goes into a result file and the enciphered bytes that replace the file's end
// from there on.
struct ResultAppendPlan {
    qint64 offset = -1;
    QByteArray enciphered;
    // How many of those bytes stay when the next attempt is appended (all before the closing tag).
    qsizetype kept = 0;
    QString error; // why the file cannot take it (not a result file), when offset < 0
    bool ok() const { return offset >= 0; }
};

// Plans appending `lines` (the attempt's `result` as qd::xml::childLines writes it) to a result
// file of `size` bytes from its enciphered first bytes `head` and its enciphered bytes from
// `tailOffset` to the end, `tail`: the file must start with the root `results` and end with its
// closing tag. Costs one pass of the cipher over the file's length, and memory for the attempt.
ResultAppendPlan planResultAppend(QByteArrayView head, QByteArrayView tail, qint64 tailOffset,
                                  qint64 size, QByteArrayView lines, const QString &password);

} // namespace qd
