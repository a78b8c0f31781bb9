#pragma once
// A program folder of test files for the client shell's tests. Tests are written as small XML
// texts and enciphered like real test files, so the login window opens them the way it opens any.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <map>

namespace shelltest {

// An option value that leaves the key out of the test.
inline const QString kAbsent = QStringLiteral("<absent>");

struct TestShape {
    int questions = 3;
    std::map<QString, QString> options; // added to (or replacing) the defaults below
};

// The XML text of a test with `shape.questions` choice questions.
QString testXml(const TestShape &shape);
// Enciphers `xml` into `path` with the test-file password (or `password` when given).
bool writeTestFile(const QString &path, const QString &xml, const QString &password = {});

// Points XDG_RUNTIME_DIR at a short folder of this test program's own (for the life of the
// process). The build tree's runtime folder is too long for socket paths, and the shared fallback
// under /tmp would let test programs running side by side find each other's lock and windows.
void usePrivateRuntimeDir();

// The visible top-level windows of class T.
template <typename T> QList<T *> windowsOf() {
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            out << t;
    }
    return out;
}

// Deletes the top-level windows a test left open (popups of combo boxes belong to their boxes).
void closeTopLevelWindows();

class ProgramFolder {
public:
    ProgramFolder(); // sets QUADRELL_HOME to a new empty folder
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    bool addTest(const QString &name, const TestShape &shape = {}) const;
    bool addRaw(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

} // namespace shelltest
