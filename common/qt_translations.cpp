/*
 * Swaps the translator for Qt's own texts when the interface language changes. A language name is
 * turned into a locale, which picks the qtbase translation to load; the one installed translator
 * is remembered between calls.
 */
#include "common/qt_translations.h"

#include "common/mdlLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace qd {

namespace {

// Does not own the translator: the application is its parent, and the pointer turns null on
// deletion, so nothing is deleted twice.
QPointer<QTranslator> &installed() {
    static QPointer<QTranslator> translator;
    return translator;
}

void removeInstalled() {
    if (QTranslator *old = installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
}

} // namespace

QLocale localeOfLanguage(const QString &language) {
    // The old spelling the programs have always used for the library's name.
    if (language.compare(QLatin1String("Belorussian"), Qt::CaseInsensitive) == 0)
        return QLocale(QLocale::Belarusian);
    // Starts after C, so that an unmatched name and the C locale come out the same.
    for (int l = QLocale::C + 1; l <= QLocale::LastLanguage; ++l) {
        const auto lang = static_cast<QLocale::Language>(l);
        if (language.compare(QLocale::languageToString(lang), Qt::CaseInsensitive) == 0)
            return QLocale(lang);
    }
    return QLocale::c();
}

bool installQtTranslations(const QString &language) {
    if (!QCoreApplication::instance())
        return false;
    // Done before the new language is known to work: English, an unknown name or a failed load all
    // leave Qt's built-in English texts, not the previous language.
    removeInstalled();
    const QLocale locale = localeOfLanguage(language);
    if (locale.language() == QLocale::English)
        return true;
    if (locale.language() == QLocale::C)
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Remembered only after a successful load, for the next call to remove.
    installed() = translator;
    return true;
}

bool installQtTranslations() {
    return installQtTranslations(mdlLanguage::InterfaceLanguage());
}

} // namespace qd
