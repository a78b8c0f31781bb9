/*
 * Stores and loads the files the tests work on, plain or enciphered by CryptAPI, and redirects
 * environment variables for the running process. A test file passes from choiceTestXml through
 * writeTestFile to writeEnciphered. Code that looks up QUADRELL_HOME sees the temporary folder
 * just while a ProgramFolder lives.
 */
#include "support/files.h"

#include "common/CryptAPI.h"
#include "common/passwords.h"
#include "support/test_xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fixture {

QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool writeEnciphered(const QString &path, const QString &text, const QString &password) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return CryptAPI().EncryptFile(text, path, password);
}

bool writeTestFile(const QString &path, const QString &xml, const QString &password) {
    // An empty password counts as not given and selects the standard one.
    return writeEnciphered(path, xml, password.isEmpty() ? qd::testFilePassword() : password);
}

QString unwritablePath(const QTemporaryDir &dir, const QString &name) {
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    // With a file where a folder is needed, mkpath cannot make the parent either.
    writeBytes(blocker, QByteArrayLiteral("x"));
    return blocker + u'/' + name;
}

void usePrivateRuntimeDir() {
    // Made on the first call and kept by later ones, so the path stays the same until the process
    // ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qdrt-XXXXXX"));
    Q_ASSERT(dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

// qgetenv gives an empty array for an unset variable as well as an empty one; m_hadHome tells them
// apart.
ProgramFolder::ProgramFolder()
    : m_oldHome(qgetenv("QUADRELL_HOME")), m_hadHome(qEnvironmentVariableIsSet("QUADRELL_HOME")) {
    qputenv("QUADRELL_HOME", QFile::encodeName(m_dir.path()));
}

// Runs before m_dir removes its folder, so the variable is restored first.
ProgramFolder::~ProgramFolder() {
    if (m_hadHome)
        qputenv("QUADRELL_HOME", m_oldHome);
    else
        qunsetenv("QUADRELL_HOME");
}

bool ProgramFolder::addTest(const QString &name, const TestShape &shape) const {
    return writeTestFile(file(name), choiceTestXml(shape));
}

bool ProgramFolder::addTest(const QString &name) const {
    return addTest(name, TestShape{});
}

bool ProgramFolder::addRaw(const QString &name, const QByteArray &bytes) const {
    return writeBytes(file(name), bytes);
}

} // namespace fixture
