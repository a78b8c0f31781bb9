/*
 * Builds the surroundings the shell tests run in: enciphered test files in a temporary program
 * folder, a private runtime folder and a clean set of windows. A TestShape is turned into XML,
 * enciphered and written under the folder that QUADRELL_HOME names for as long as a ProgramFolder
 * lives. Environment variables belong to the whole process, so the folder object puts the old
 * value back when it goes.
 */
#include "shell_fixture.h"

#include "common/CryptAPI.h"
#include "common/passwords.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace shelltest {

QString testXml(const TestShape &shape) {
    std::map<QString, QString> options{
        {"version", "3"},     {"fixedcountquest", "0"}, {"randomquest", "0"}, {"randomansw", "0"},
        {"tip", "Подсказка"}, {"author", "Иванов"},     {"description", ""},  {"lingvo", ""},
        {"pass", ""},         {"fullscreen", "0"}};
    for (const auto &[k, v] : shape.options)
        options[k] = v;
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><test><type>0</type><questions>");
    for (int i = 1; i <= shape.questions; ++i) {
        xml += QStringLiteral("<quest><type>0</type><question>Вопрос %1</question>"
                              "<answer><text>да</text><is_right>1</is_right></answer>"
                              "<answer><text>нет</text><is_right>0</is_right></answer>"
                              "<point>1</point></quest>")
                   .arg(i);
    }
    xml += QStringLiteral("</questions><options>");
    for (const auto &[k, v] : options) {
        // Dropping the key here, after the merge, lets a test remove a default option too, not
        // only leave out one of its own.
        if (v == kAbsent)
            continue;
        QString value = v;
        // The ampersand goes first: "a<b" becomes "a&lt;b", while the other order would escape the
        // new ampersand again and give "a&amp;lt;b".
        value.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;"));
        xml += u'<' + k + u'>' + value + QStringLiteral("</") + k + u'>';
    }
    xml += QStringLiteral("</options><category/></test>");
    return xml;
}

bool writeTestFile(const QString &path, const QString &xml, const QString &password) {
    return CryptAPI().EncryptFile(xml, path,
                                  password.isEmpty() ? qd::testFilePassword() : password);
}

void usePrivateRuntimeDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qdrt-XXXXXX"));
    Q_ASSERT(dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

// The old value is read in the initializer list, before the body overwrites the variable.
ProgramFolder::ProgramFolder() : m_oldHome(qgetenv("QUADRELL_HOME")) {
    qputenv("QUADRELL_HOME", QFile::encodeName(m_dir.path()));
}

ProgramFolder::~ProgramFolder() {
    // An unset variable and an empty one both read as empty, so both end up unset.
    if (m_oldHome.isEmpty())
        qunsetenv("QUADRELL_HOME");
    else
        qputenv("QUADRELL_HOME", m_oldHome);
}

bool ProgramFolder::addTest(const QString &name, const TestShape &shape) const {
    return writeTestFile(file(name), testXml(shape));
}

bool ProgramFolder::addRaw(const QString &name, const QByteArray &bytes) const {
    QFile f(file(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void closeTopLevelWindows() {
    // Deleting one window may destroy another in the list. Its QPointer is then null, and deleting
    // null does nothing.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            open << w;
    }
    for (const QPointer<QWidget> &w : open)
        delete w.data();
}

} // namespace shelltest
