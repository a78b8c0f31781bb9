#pragma once
// Files and folders for the tests: whole files written and read, test and result files
// enciphered as the programs write them, program folders of a test's own.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace fixture {

struct TestShape;

// The whole file; empty when it cannot be read.
QByteArray readBytes(const QString &path);
// Writes the file whole, making its folder first; true when every byte was written.
bool writeBytes(const QString &path, const QByteArray &bytes);

// Enciphers `text` into `path` (its folder made first) with `password`.
bool writeEnciphered(const QString &path, const QString &text, const QString &password);
// A test file: `xml` enciphered with the test-file password (or `password` when given).
bool writeTestFile(const QString &path, const QString &xml, const QString &password = {});

// A path `name` no write can succeed on, also for root: its parent is a regular file in `dir`.
QString unwritablePath(const QTemporaryDir &dir, const QString &name = QStringLiteral("test.tst"));

// Points XDG_RUNTIME_DIR at a short folder of this test program's own (for the life of the
// process). The build tree's runtime folder is too long for socket paths, and the shared fallback
// under /tmp would let test programs running side by side find each other's lock and windows.
void usePrivateRuntimeDir();

// A new empty program folder, made QUADRELL_HOME for the life of the object (the previous value
// comes back at its end).
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // A test file of choice questions (choiceTestXml) under `name`.
    bool addTest(const QString &name, const TestShape &shape) const;
    bool addTest(const QString &name) const;
    bool addRaw(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome;
};

} // namespace fixture
