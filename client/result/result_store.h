#pragma once
// Appending attempts to result files: result.rst beside the client and the mirror file a test
// names, locally or on an SMB share.
//
// A result file is enciphered with a stream cipher and each attempt goes in before the root's
// closing tag, so an append rewrites only the file's end, in place, under a lock:
//   1. the lock beside the file ("<file>.lock");
//   2. a journal left by a writer that died midway ("<file>-journal") is rolled back, and our
//      own leftovers are cleaned or, when the file is missing, the file is recovered from them;
//   3. the file's first and last bytes are checked (root `results` at the start, its closing
//      tag at the end) and the new end is enciphered;
//   4. the file is opened for the change (on a share no one else may write it until it is
//      closed) and checked to be the one that was read (size and end);
//   5. the old end and its offset go to the journal, which is synced; the new end is written in
//      place and synced;
//   6. the journal is cleared, the file closed, and only then is the attempt reported stored.
// At every moment the file reads whole and holds the attempts before the append or after it;
// nothing is ever deleted or renamed over it. A missing file is made whole under a temporary
// name and put in place only where no file is.
//
// On a share the lock is advice: a holder stopped (a suspended laptop) is taken over once its
// lock stayed unchanged for the stale time. What keeps attempts whole is step 4: the check and
// the write happen under the one open the server lets write the file, so a holder that resumes
// after others appended finds the file changed and appends again. A holder stopped between
// steps 4 and 6 (a few round trips) keeps that open, and the others wait until it resumes or its
// connection ends.
//
// Everything here works on bytes and documents of its own, so an append may run on a worker
// thread while the result page stays responsive.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace qd::report {

// A held lock; released when destroyed.
class StoreLock {
public:
    virtual ~StoreLock() = default;
};

// A file opened by a store: reads and writes at offsets.
class StoreFile {
public:
    virtual ~StoreFile() = default;
    virtual bool size(qint64 &size, QString *error) = 0;
    // Exactly `size` bytes, or false.
    virtual bool readAt(qint64 offset, char *data, qint64 size, QString *error) = 0;
    virtual bool writeAt(qint64 offset, const char *data, qint64 size, QString *error) = 0;
    virtual bool truncate(qint64 size, QString *error) = 0;
    // The data on disk (on a share: acknowledged by the server).
    virtual bool sync(QString *error) = 0;
    // Closes now; false when the system reports a failed write at the close.
    virtual bool close(QString *error) = 0;
};

// The file operations an append needs, for one kind of place (local folders, an SMB share).
class FileStore {
public:
    virtual ~FileStore() = default;

    enum class OpenStatus {
        Ok,
        Missing, // no such file
        Foreign, // not a plain file of its own (a link another user planted, a folder, ...)
        Failed,  // cannot be opened (rights, the share refuses us)
        Busy,    // another client has it open for a change
    };
    // Opens an existing file for reading and writing (`create`: made when missing).
    virtual std::unique_ptr<StoreFile> open(const QString &path, bool create, OpenStatus &status,
                                            QString *error) = 0;
    // Opens an existing file for reading only (on a share, an open for writing would keep others
    // from changing it).
    virtual std::unique_ptr<StoreFile> openRead(const QString &path, OpenStatus &status,
                                                QString *error) {
        return open(path, false, status, error);
    }
    // Opens an existing file for a change no one else makes at the same time: on a share, no
    // other open may write it until this one is closed (Busy while another has it so). Locally
    // the lock already keeps writers apart.
    virtual std::unique_ptr<StoreFile> openForChange(const QString &path, OpenStatus &status,
                                                     QString *error) {
        return open(path, false, status, error);
    }
    // Makes a new file where none is (fails when one is).
    virtual std::unique_ptr<StoreFile> createNew(const QString &path, QString *error) = 0;
    // Puts the complete file `from` at `to`, only where no file is: never replaces one.
    virtual bool placeNew(const QString &from, const QString &to, QString *error) = 0;
    virtual bool remove(const QString &path, QString *error) = 0;
    virtual bool exists(const QString &path) = 0;
    // The names in `folder` that start with `prefix` (files only).
    virtual QStringList list(const QString &folder, const QString &prefix) = 0;
    // Makes every missing folder of `folder`; false when one cannot be made.
    virtual bool makeFolders(const QString &folder) = 0;
    // Makes what was removed or placed in `folder` durable.
    virtual void syncFolder(const QString &folder) { (void)folder; }

    // The lock beside `path` ("<path>.lock"). Waits up to waitMs; nullptr (with a reason) when not
    // taken: `busy` set when others held it all that time, `foreign` when the lock is not a file
    // of ours to use.
    virtual std::unique_ptr<StoreLock> lock(const QString &path, int waitMs, QString *error,
                                            bool *busy = nullptr, bool *foreign = nullptr) = 0;

    // A lock that stayed unchanged for this long while others waited is taken over (shares,
    // where no lock of the system's own outlives its holder).
    int staleMs = 30000;

    // Called at each step of an append with the step's name, for tests that stop or kill a
    // writer at a given step; nothing in the programs sets it.
    std::function<void(const char *step)> onStep;

    // An append that may have reached the file though it was not reported stored (its writer
    // lost the share at the last step): the retry looks for it before appending again.
    struct Pending {
        QByteArray attempt; // the attempt's lines
        qint64 offset = -1;
        QByteArray kept; // the enciphered bytes at offset that stay when others append after it
    };
    std::map<QString, Pending> pending;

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

// Local folders: the own user's rights; the lock is an flock on the lock file, which the system
// releases when its holder ends, however it ends.
class LocalFileStore : public FileStore {
public:
    std::unique_ptr<StoreFile> open(const QString &path, bool create, OpenStatus &status,
                                    QString *error) override;
    std::unique_ptr<StoreFile> createNew(const QString &path, QString *error) override;
    bool placeNew(const QString &from, const QString &to, QString *error) override;
    bool remove(const QString &path, QString *error) override;
    bool exists(const QString &path) override;
    QStringList list(const QString &folder, const QString &prefix) override;
    bool makeFolders(const QString &folder) override;
    void syncFolder(const QString &folder) override;
    std::unique_ptr<StoreLock> lock(const QString &path, int waitMs, QString *error,
                                    bool *busy = nullptr, bool *foreign = nullptr) override;
};

enum class AppendOutcome {
    Created,        // the file did not exist and now holds the run's document
    Appended,       // the attempt was added to the file
    NotAResultFile, // the file is there but is not a result file: left untouched
    Unavailable,    // cannot be reached or read: nothing changed
    Busy,           // locked by other clients for longer than the wait: nothing changed
    WriteFailed,    // could not be written: the old file stays
    Foreign,        // the file or its lock is not ours to use (a planted link, a folder)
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
