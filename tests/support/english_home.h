#pragma once
// A program folder of the test's own holding the English language library, named by
// QUADRELL_HOME while the object lives. Its end brings back the built-in Russian texts and the
// previous QUADRELL_HOME, also when a check fails half-way through a test. The test target
// defines QD_ENGLISH_DLL, the built library's path.
#include "common/mdlLanguage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

namespace qdtest {

class EnglishHome {
public:
    EnglishHome()
        : m_hadPrevious(qEnvironmentVariableIsSet("QUADRELL_HOME")),
          m_previous(qgetenv("QUADRELL_HOME")) {
        QDir().mkpath(m_home.filePath(QStringLiteral("language")));
        m_ready = QFile::copy(QStringLiteral(QD_ENGLISH_DLL),
                              m_home.filePath(QStringLiteral("language/English.dll")));
        qputenv("QUADRELL_HOME", QFile::encodeName(m_home.path()));
    }
    ~EnglishHome() {
        mdlLanguage::FreeLanguageDll();
        mdlLanguage::g_Language = QStringLiteral("Russian");
        if (m_hadPrevious)
            qputenv("QUADRELL_HOME", m_previous);
        else
            qunsetenv("QUADRELL_HOME");
    }
    EnglishHome(const EnglishHome &) = delete;
    EnglishHome &operator=(const EnglishHome &) = delete;

    // The library is in place.
    bool ready() const { return m_ready; }
    QString filePath(const QString &name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
    bool m_hadPrevious = false;
    QByteArray m_previous;
    bool m_ready = false;
};

} // namespace qdtest
