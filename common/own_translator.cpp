/*
 * Answers Qt translation requests for a few fixed messages with texts from the program's string
 * table. Qt calls translate with a context and an English source; a match in kTexts gives the id
 * to look up.
 */
#include "common/own_translator.h"

#include "common/mdlLanguage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

#include <cstring>

namespace qd {

namespace {

// The platform's texts, by translation context and English source, and their ids.
struct OwnText {
    const char *context;
    const char *source;
    int id;
};
// Both strings must equal those passed to QCoreApplication::translate exactly, or the message
// stays English.
constexpr OwnText kTexts[] = {
    {"qd::files", "It is a folder, not a file.", 5012},
    {"qd::files", "Not a file.", 5013},
    {"qd::files", "The file is too large: more than %1 MB.", 5014},
};

class OwnTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    // No translation file is loaded, so the base class would report empty, and Qt would then send
    // no language change event on installing.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override {
        if (!context || !sourceText)
            return {};
        for (const OwnText &t : kTexts) {
            if (std::strcmp(context, t.context) != 0 || std::strcmp(sourceText, t.source) != 0)
                continue;
            // The table writes placeholders as |1, |2; the callers fill them with QString::arg.
            QString text = mdlLanguage::GetLangString(t.id);
            for (int n = 1; n <= 9; ++n)
                text.replace(u'|' + QString::number(n), u'%' + QString::number(n));
            return text;
        }
        // A null string tells Qt to ask the next translator and finally use the source text.
        return {};
    }
};

} // namespace

void installOwnTranslator() {
    // The application owns the translator; the pointer clears itself when that is destroyed, so a
    // later application object gets a new one.
    static QPointer<OwnTranslator> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed)
        return;
    installed = new OwnTranslator(app);
    QCoreApplication::installTranslator(installed);
}

} // namespace qd
