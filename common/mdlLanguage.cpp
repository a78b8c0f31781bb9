#include "common/mdlLanguage.h"

#include "common/Registry.h"
#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/msg_box.h"
#include "common/own_translator.h"
#include "common/qt_translations.h"
#include "common/string_table.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "platform/winres/winres.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <optional>

namespace mdlLanguage {

namespace {

std::optional<qd::winres::StringTable> &loadedTable() {
    static std::optional<qd::winres::StringTable> table;
    return table;
}
long g_lastHandle = 0;
// The language of the loaded library's texts; empty while the built-in texts serve.
QString g_loadedLanguage;

const QString Russian = QStringLiteral("Russian");

QString languageKey() {
    return Registry::SectionKey(QStringLiteral("Language"));
}

// A language name becomes part of a path; one that could reach outside the language folder
// (it may come from a test file) names no language.
bool isPlainName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

// The entry of `dir` called `name` without regard to case (the exact spelling first); the
// exact spelling when there is none.
QString findCaseless(const QString &dir, const QString &name) {
    const QString exact = dir + u'/' + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (QString::compare(entry, name, Qt::CaseInsensitive) == 0)
            return dir + u'/' + entry;
    }
    return exact;
}

// The locale the user's messages are in: the first of LC_ALL, LC_MESSAGES, LANG that is set.
QLocale userLocale() {
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(var);
        if (value.isEmpty())
            continue;
        value = value.section(u'.', 0, 0).section(u'@', 0, 0);
        return QLocale(value);
    }
    return QLocale::system();
}

} // namespace

QString BuiltinLanguage() {
    return Russian;
}

bool IsBuiltinLanguage(const QString &Language) {
    return QString::compare(Language, Russian, Qt::CaseInsensitive) == 0;
}

QString DefaultLanguageFor(const QLocale &locale) {
    switch (locale.language()) {
    case QLocale::German:
        return QStringLiteral("German");
    case QLocale::Russian:
        return Russian;
    case QLocale::Ukrainian:
        return QStringLiteral("Ukrainian");
    case QLocale::Belarusian:
        return QStringLiteral("Belorussian");
    default:
        return QStringLiteral("English");
    }
}

QString GetDefaultLanguage() {
    return DefaultLanguageFor(userLocale());
}

QString GetLanguageSetting() {
    return Registry::GetValue(Registry::HKEY_CURRENT_USER, languageKey(),
                              QStringLiteral("Language"))
        .value_or(QString());
}

void SaveLanguageSetting(const QString &Language) {
    Registry::SetValue(Registry::HKEY_CURRENT_USER, languageKey(), QStringLiteral("Language"),
                       Language);
}

// Library texts come whole: no caller relies on a cut text, and a cut RTF template is broken.
QString LoadLangString(int Id) {
    if (g_hLangDll == 0 || !loadedTable())
        return {};
    return loadedTable()->text(Id).value_or(QString());
}

QString LoadLangStringLong(int Id) {
    return LoadLangString(Id);
}

QString GetLangString(int Id) {
    QString text = LoadLangString(Id);
    if (text.isEmpty())
        text = qd::strings::builtin(Id).value_or(QString());
    return text;
}

QString GetLangStringLong(int Id) {
    QString text = LoadLangStringLong(Id);
    if (text.isEmpty())
        text = qd::strings::builtin(Id).value_or(QString());
    return text;
}

int CodePageToCharset(const QString &CodePage) {
    static const struct {
        const char *codePage;
        int charset;
    } table[] = {{"932", 128},  {"936", 134},  {"949", 129},  {"950", 136},
                 {"1250", 238}, {"1251", 204}, {"1252", 0},   {"1253", 161},
                 {"1254", 162}, {"1255", 177}, {"1256", 178}, {"1257", 186}};
    for (const auto &row : table) {
        if (CodePage == QLatin1String(row.codePage))
            return row.charset;
    }
    return 0;
}

QString StripNull(const QString &Text) {
    const qsizetype nul = Text.indexOf(QChar(0));
    return nul < 0 ? Text : Text.left(nul);
}

void LoadLanguageDll(const QString &Path) {
    loadedTable() = qd::winres::StringTable::load(Path);
    g_hLangDll = loadedTable() ? ++g_lastHandle : 0;
    g_loadedLanguage = g_hLangDll ? QFileInfo(Path).completeBaseName() : QString();
}

void FreeLanguageDll() {
    loadedTable().reset();
    g_hLangDll = 0;
    g_loadedLanguage.clear();
}

QString InterfaceLanguage() {
    return g_hLangDll ? g_loadedLanguage : Russian;
}

void InitLanguage() {
    g_Language = GetLanguageSetting();
    if (!isPlainName(g_Language))
        g_Language = GetDefaultLanguage();
    g_LangFile = LanguageFile(g_Language);

    if (mdlBrowse::FileExists(g_LangFile)) {
        FreeLanguageDll();
        LoadLanguageDll(g_LangFile);
    } else if (IsBuiltinLanguage(g_Language)) {
        // The built-in table is Russian: a library of another language must not stay in front.
        FreeLanguageDll();
    } else {
        // Fixed texts: this box says that the translation could not be loaded, so it cannot
        // come from a translation.
        qd::msgBoxText(QStringLiteral("Отсутствует файл перевода ") + g_LangFile, qd::MsgIcon::None,
                       qd::MsgButtons::Ok, QStringLiteral("Ошибка загрузки языка"));
    }
    qd::installQtTranslations();
    qd::installOwnTranslator();
}

QString LanguageFolder() {
    return findCaseless(mdlCommonFunction::AppPath(), QStringLiteral("language"));
}

QString LanguageFile(const QString &Language) {
    return findCaseless(LanguageFolder(), Language + QLatin1String(".dll"));
}

QString ReplacePlaceholders(const QString &text, const QStringList &pairs) {
    QList<std::pair<QString, QString>> subs;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        if (!pairs.at(i).isEmpty())
            subs.append({pairs.at(i), pairs.at(i + 1)});
    }
    if (subs.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    qsizetype pos = 0;
    while (pos < text.size()) {
        bool replaced = false;
        for (const auto &[placeholder, value] : std::as_const(subs)) {
            if (view.mid(pos).startsWith(placeholder)) {
                out += value;
                pos += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text.at(pos++);
    }
    return out;
}

void SetFormFont(QWidget *Frm) {
    if (!Frm)
        return;
    const int charset = CodePageToCharset(QString::number(qd::codepage::current()));
    const QList<QWidget *> children = Frm->findChildren<QWidget *>();
    // Qt hands a container's font down to its children: a rich-text box that never set a face
    // of its own would take the one given to its frame. Pin each box's face first.
    for (QWidget *w : children) {
        if (qd::isRichTextBox(w)) {
            QFont own = w->font();
            own.setFamily(own.family());
            w->setFont(own);
        }
    }
    for (QWidget *w : children) {
        bool insideRich = false;
        for (const QWidget *p = w; p && p != Frm; p = p->parentWidget()) {
            if (qd::isRichTextBox(p)) {
                insideRich = true;
                break;
            }
        }
        if (insideRich)
            continue;
        QFont font = w->font();
        font.setFamily(QStringLiteral("Lucida Sans Unicode"));
        w->setFont(font);
        w->setProperty("FontCharset", charset);
    }
}

QStringList LibraryNames() {
    const QString folder = LanguageFolder();
    QStringList names;
    if (!mdlBrowse::FileExists(folder))
        return names;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.dll")}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QString &file : files)
        names.append(mdlCommonFunction::StripExtension(file));
    return names;
}

bool SwitchLanguage(const QString &Language) {
    // The built-in language needs no library: choosing it drops the one loaded.
    if (Language.isEmpty() ||
        (!mdlBrowse::FileExists(LanguageFile(Language)) && !IsBuiltinLanguage(Language)))
        return false;
    SaveLanguageSetting(Language);
    g_Language = Language;
    InitLanguage();
    return true;
}

} // namespace mdlLanguage
