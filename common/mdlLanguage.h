#pragma once
// Interface language: every text the user sees is looked up by number, first in the translation
// library of the chosen language, then in the built-in (Russian) table.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <concepts>
#include <type_traits>

class QWidget;

namespace mdlLanguage {

// Handle of the loaded translation library; 0 when none is loaded.
inline long g_hLangDll = 0;
// Name of the interface language ("Russian", "English", ... or the base name of a language file).
inline QString g_Language;
// Full path of the translation library of g_Language.
inline QString g_LangFile;

// The language of the built-in table ("Russian"): it needs no library.
QString BuiltinLanguage();
bool IsBuiltinLanguage(const QString &Language);

// The language whose texts the program shows: that of the loaded library, else the built-in one.
QString InterfaceLanguage();

// Language name from the user's locale: German, Russian, Ukrainian, Belorussian, else English.
QString GetDefaultLanguage();
// The same for a given locale (what GetDefaultLanguage uses).
QString DefaultLanguageFor(const QLocale &locale);
// The stored language setting ("" when absent), and storing it.
QString GetLanguageSetting();
void SaveLanguageSetting(const QString &Language);

// The loaded library's text of Id; "" when no library is loaded or it lacks the text.
QString LoadLangString(int Id);
QString LoadLangStringLong(int Id);
// Library text, else the built-in text; "" when neither has one.
QString GetLangString(int Id);
QString GetLangStringLong(int Id);

// Character set number of a code page given as text ("1251" -> 204); 0 for unknown ones.
int CodePageToCharset(const QString &CodePage);
// The text before its first NUL character.
QString StripNull(const QString &Text);

// Loads a translation library (replacing none: call FreeLanguageDll first). A file that cannot be
// read as one leaves g_hLangDll at 0, so the built-in texts serve.
void LoadLanguageDll(const QString &Path);
void FreeLanguageDll();
// Chooses the language (setting, else the locale's) and loads its library from
// <program folder>/language/<Name>.dll; tells the user when a non-Russian library is missing.
// Qt's own dialog texts follow the language shown.
void InitLanguage();
// The language folder of the program folder and the library of a language in it, both found
// without regard to case (the exact spelling when there is none).
QString LanguageFolder();
QString LanguageFile(const QString &Language);
// Names of the libraries in the language folder (file names without ".dll"), by name without
// regard to case; empty when there is no folder.
QStringList LibraryNames();
// Makes Language the interface language (setting saved, library loaded) when it is the built-in
// language or has a library in the language folder. False, with nothing changed, otherwise.
bool SwitchLanguage(const QString &Language);

// The text with each placeholder replaced by its value. Pairs: placeholder, value, placeholder,
// value...; a missing value of an odd last pair is ignored. The text is scanned once from left to
// right, so inserted values are never searched again.
QString ReplacePlaceholders(const QString &text, const QStringList &pairs);

namespace detail {
inline QString asText(const QString &v) {
    return v;
}
inline QString asText(QStringView v) {
    return v.toString();
}
inline QString asText(const char *v) {
    return QString::fromUtf8(v);
}
inline QString asText(QChar v) {
    return QString(v);
}
template <typename T>
requires(std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>) QString asText(T v) {
    return QString::number(v);
}
template <std::floating_point T> QString asText(T v) {
    // Numbers shown to the user follow the machine's locale (decimal separator), no grouping.
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(static_cast<double>(v), 'g', 15);
}
} // namespace detail

// GetLangString(Id) with placeholders filled: GetLangStringFormat(204, "|1", 3, "|2", 10).
// Values may be texts, whole numbers or floating-point numbers.
template <typename... Args> QString GetLangStringFormat(int Id, const Args &...args) {
    QStringList pairs;
    pairs.reserve(sizeof...(args));
    (pairs.append(detail::asText(args)), ...);
    return ReplacePlaceholders(GetLangString(Id), pairs);
}

// Gives every control of the window except rich-text boxes the font "Lucida Sans Unicode"; the
// character set of the user's code page is kept in each control's property "FontCharset".
void SetFormFont(QWidget *Frm);

} // namespace mdlLanguage
