#pragma once
// Appending attempts to result files: result.rst beside the client and the mirror file a test
// names, locally or on an SMB share. A file is read, the attempt added and the whole file
// written back under a lock, so that many clients appending to one file lose nothing; the file is
// replaced through a temporary file, so that a crash leaves the old file or the new one, whole.
//
// Everything here works on bytes and documents of its own, so an append may run on a worker
// thread while the result page stays responsive.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <map>
#include <memory>

namespace qd::report {

// A held lock; released when destroyed.
class StoreLock {
public:
    virtual ~StoreLock() = default;
};

// The file operations an append needs, for one kind of place (local folders, an SMB share).
class FileStore {
public:
    virtual ~FileStore() = default;

    enum class ReadStatus { Ok, Missing, Failed };
    virtual ReadStatus readAll(const QString &path, QByteArray &bytes, QString *error) = 0;
    // Replaces the whole file: a temporary file beside it, written, synced and renamed over it.
    virtual bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) = 0;
    // Makes every missing folder of `folder`; false when one cannot be made.
    virtual bool makeFolders(const QString &folder) = 0;

    // The lock beside `path` ("<path>.lock"): created exclusively; taken over when its holder is
    // gone (a process of this machine that no longer runs) or when it stayed unchanged for
    // staleMs while others waited. Waits up to waitMs; nullptr (with a reason) when not taken,
    // `busy` set when others held it all that time.
    virtual std::unique_ptr<StoreLock> lock(const QString &path, int waitMs, QString *error,
                                            bool *busy = nullptr) = 0;

    int staleMs = 30000;

protected:
    // Lock files seen while waiting: their content and since when it has not changed.
    struct Seen {
        QByteArray content;
        QElapsedTimer since;
    };
    std::map<QString, Seen> m_seen;
    // Whether the lock with this content has been seen unchanged for staleMs.
    bool staleByAge(const QString &lockPath, const QByteArray &content);
};

// Local folders: the own user's rights; flock on the lock file as well.
class LocalFileStore : public FileStore {
public:
    ReadStatus readAll(const QString &path, QByteArray &bytes, QString *error) override;
    bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) override;
    bool makeFolders(const QString &folder) override;
    std::unique_ptr<StoreLock> lock(const QString &path, int waitMs, QString *error,
                                    bool *busy = nullptr) override;
};

enum class AppendOutcome {
    Created,        // the file did not exist and now holds the run's document
    Appended,       // the attempt was added to the file
    NotAResultFile, // the file is there but is not a result file: left untouched
    Unavailable,    // cannot be reached or read: nothing changed
    Busy,           // locked by other clients for longer than the wait: nothing changed
    WriteFailed,    // could not be written: the old file stays
};

struct AppendResult {
    AppendOutcome outcome = AppendOutcome::Unavailable;
    QString error; // why, for the message ("" on success)
    bool ok() const {
        return outcome == AppendOutcome::Created || outcome == AppendOutcome::Appended;
    }
};

// The attempt in the two forms an append needs: the whole result document of the run (for a new
// file) and its `result` element alone (to add to an existing one), both as written text.
struct AttemptText {
    QString document;
    QString result;
};

// Appends the attempt to the result file at `path` on `store`. `password` enciphers the file.
// The folder of the file is made first when makeFolder is set (the mirror file).
AppendResult appendAttempt(FileStore &store, const QString &path, const AttemptText &attempt,
                           const QString &password, bool makeFolder, int lockWaitMs = 3000);

// What a lock file says about its holder: process, machine and time.
QByteArray lockContent();
// The holder named in a lock file is a process of this machine that has ended.
bool lockHolderGone(const QByteArray &content);

// Whether `path` names a file on an SMB share: \\host\share\... or smb://host/share/...
bool isSharePath(const QString &path);
// A local path as this system writes it: backslashes become slashes.
QString localPath(const QString &path);

// The side file for an attempt that could not be stored: a new result file in `folder`, named
// so that the results viewer offers it with the other result files. Returns its path, or "" with
// the reason when it cannot be written either.
QString writeSideFile(const QString &folder, const AttemptText &attempt, const QString &password,
                      QString *error);

} // namespace qd::report
