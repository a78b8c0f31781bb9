#pragma once
// Whole files read and written safely: the one road for test files, result files and settings.
//
// Reading opens first and only then looks at the file, so a file that another program is replacing
// at that moment is read (old or new) rather than taken for missing; only "no such file" from the
// open itself means missing. Writing goes to a temporary file beside the target, synced to disk,
// renamed over the target, and the folder synced after, so that after a power loss the target is
// the old file or the new one, never an empty one.
#include <QByteArray>
#include <QString>

#include <functional>

namespace qd::files {

// The largest test file that is read (result files have their own, higher limit). Real ones
// stay far below it; a bigger one is refused before it is read, so a damaged or hostile file
// cannot eat the machine's memory.
inline constexpr qint64 kMaxDocumentSize = 128LL * 1024 * 1024;

enum class ReadStatus {
    Ok,
    Missing,    // open() said there is no such file
    TooLarge,   // larger than the limit given; nothing was read
    Unreadable, // a folder or other non-file, no permission, a read error
};

struct ReadResult {
    ReadStatus status = ReadStatus::Unreadable;
    QByteArray bytes; // the whole file when ok
    QString error;    // why not, in words (the system's reason where it gave one)
    bool ok() const { return status == ReadStatus::Ok; }
};

// The system's text for an errno value, in the locale's encoding.
QString errnoText(int err);

// Reads the whole regular file at `path`; `maxSize` < 0: no limit.
ReadResult readFile(const QString &path, qint64 maxSize = -1);

// A regular file read in pieces, for a reader that looks at its start while the rest comes.
// open() checks the file as readFile does; read() then gives its bytes up to the size it had
// when opened. Use it from one thread at a time.
class PieceReader {
public:
    PieceReader() = default;
    ~PieceReader();
    PieceReader(const PieceReader &) = delete;
    PieceReader &operator=(const PieceReader &) = delete;

    // The status and reason as readFile gives them; the bytes stay empty.
    ReadResult open(const QString &path, qint64 maxSize = -1);
    qint64 size() const { return m_size; }
    // The next bytes, at most `max`, into `into`: how many; 0 once size() are read; -1 when the
    // file cannot be read on (error() says why), also when it became shorter.
    qsizetype read(char *into, qsizetype max);
    // After size() bytes: whether the file holds more now (it grew while it was read); a read
    // error counts as more.
    bool more();
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_done = 0;
    QString m_error;
};

// The same file handed over in pieces of at most kPieceSize bytes, in order, instead of held
// whole: for a file that is turned into something else as it is read (deciphered and converted),
// so that it is never in memory twice. `prepare` may change each piece in place; for a large file
// it runs on a reading thread, ahead of `piece` on the caller's thread. The result holds no
// bytes. A file that grows past the limit while it is read, or a read error, ends the read after
// some pieces were handed over: the caller drops them.
inline constexpr qsizetype kPieceSize = 256 * 1024;
struct Pieces {
    std::function<void(qint64 size)> opened;                 // its size when it was opened
    std::function<void(char *data, qsizetype size)> prepare; // may be empty
    std::function<void(const char *data, qsizetype size)> piece;
};
ReadResult readFilePieces(const QString &path, qint64 maxSize, const Pieces &to);

// Writes `bytes` as the whole file at `path`, keeping the permissions of a file it replaces. On
// failure the old file stays untouched, no temporary file is left, and `error` (when given) holds
// the system's reason (a full disk says so, also when it let part of the data through).
bool writeFile(const QString &path, QByteArrayView bytes, QString *error = nullptr);

// A file size limit (ulimit -f) makes a write that goes beyond it fail with EFBIG, reported like
// a full disk, instead of ending the program with SIGXFSZ. Each program calls it first thing.
void writeErrorsForSizeLimits();

} // namespace qd::files
