/*
 * Checks how the interface language is chosen, loaded and used to look up texts, and how it
 * affects fonts. InitLanguage takes the name from the setting or else from the locale, looks for a
 * library of that name in the program's language folder, and sets g_Language, g_LangFile and
 * g_hLangDll. Lookups then ask the library first and the built-in table second. This state is
 * shared by the whole process, as are the environment and the settings, so init() and cleanup()
 * reset what one test could leave for the next.
 */
#include "common/Registry.h"
#include "common/mdlLanguage.h"
#include "common/string_table.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "platform/settings/settings.h"
#include "support/files.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString MissingTitle = QString::fromUtf8("Ошибка загрузки языка");
// The closing blank belongs to the text, because the path of the file is appended directly to it.
const QString MissingText = QString::fromUtf8("Отсутствует файл перевода ");

// An id without a built-in text gives an empty string, the same answer GetLangString gives for an
// unknown id.
QString builtin(int id) {
    return qd::strings::builtin(id).value_or(QString());
}

// QD_TEST_DATA has to be a string literal, since it is joined with the next literal at compile
// time.
QString languageFile(const char *name) {
    return QStringLiteral(QD_TEST_DATA "/language/") + name;
}

// A program folder of our own, with language files copied in under the names asked for.
struct LanguageFolder {
    fixture::ProgramFolder folder;
    // The subfolder must exist before add() is called, as QFile::copy does not create folders.
    LanguageFolder() { QDir(folder.path()).mkdir("language"); }
    QString path() const { return folder.path(); }
    // The name in the folder is independent of the fixture's name. A row can thus place a library
    // under a name in other case, or a file that is no library at all under a .dll name.
    QString add(const char *fixtureName, const QString &as) const {
        const QString to = folder.path() + "/language/" + as;
        QFile::copy(languageFile(fixtureName), to);
        return to;
    }
};

// LC_ALL and LC_MESSAGES take precedence over LANG, so both are removed to let LANG decide. Tests
// that need them set them after this call.
void setLocaleEnv(const QByteArray &lang) {
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qputenv("LANG", lang);
}

// "<absent>" removes the value, which is a different case from storing an empty name. The value is
// written through Registry and removed through qd::settings, so both must reach the same store.
void setLanguageSetting(const QString &name) {
    if (name == "<absent>")
        qd::settings::deleteSetting("Language", "Language");
    else
        Registry::SetValue(Registry::HKEY_CURRENT_USER, Registry::SectionKey("Language"),
                           "Language", name);
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultLanguageOfLocale_data();
    void defaultLanguageOfLocale();
    void defaultLanguageFromEnvironment_data();
    void defaultLanguageFromEnvironment();
    void languageChoice_data();
    void languageChoice();
    void switchingLanguages();
    void lookupWithPartialLibrary();
    void placeholders_data();
    void placeholders();
    void formatValues();
    void codePageToCharset_data();
    void codePageToCharset();
    void stripNull_data();
    void stripNull();
    void formFonts();

private:
    // Holds the settings written during the run; as a member it exists until the last test has
    // finished.
    QTemporaryDir m_config;
};

void TestLanguage::initTestCase() {
    // Never the user's own settings, even when run by hand.
    QVERIFY(m_config.isValid());
    // This has to happen before init(), which runs ahead of the first test and already deletes
    // settings.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

// Runs before each row of a table too, so a row starts with the built-in texts and no language
// setting.
void TestLanguage::init() {
    mdlLanguage::FreeLanguageDll();
    qd::settings::deleteSetting("Language");
}

// Qt Test calls this after a failed test as well, so a check that leaves a test early cannot pass
// on its library, settings or default locale.
void TestLanguage::cleanup() {
    mdlLanguage::FreeLanguageDll();
    qd::settings::deleteSetting("Language");
    QLocale::setDefault(QLocale::c());
}

// The language part of the locale decides, not the country: ru_UA gives Russian and de_AT German.
// Languages without an entry of their own, such as French, get English, and so does C. The names
// returned also form the file name, for example German.dll, so their spelling matters.
void TestLanguage::defaultLanguageOfLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("de_DE") << "de_DE"
                           << "German";
    QTest::newRow("de_AT") << "de_AT"
                           << "German";
    QTest::newRow("de_CH") << "de_CH"
                           << "German";
    QTest::newRow("ru_RU") << "ru_RU"
                           << "Russian";
    QTest::newRow("ru_UA") << "ru_UA"
                           << "Russian";
    QTest::newRow("uk_UA") << "uk_UA"
                           << "Ukrainian";
    QTest::newRow("be_BY") << "be_BY"
                           << "Belorussian";
    QTest::newRow("en_US") << "en_US"
                           << "English";
    QTest::newRow("fr_FR") << "fr_FR"
                           << "English";
    QTest::newRow("C") << "C"
                       << "English";
}

void TestLanguage::defaultLanguageOfLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(mdlLanguage::DefaultLanguageFor(QLocale(locale)), language);
}

// An empty value in the first two columns means that the variable stays unset.
void TestLanguage::defaultLanguageFromEnvironment_data() {
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("language");
    QTest::newRow("LANG with encoding")
        << QByteArray() << QByteArray() << QByteArray("de_AT.UTF-8") << "German";
    // The encoding and the modifier after the locale name must not hinder recognising the
    // language.
    QTest::newRow("LANG with modifier")
        << QByteArray() << QByteArray() << QByteArray("be_BY.UTF-8@latin") << "Belorussian";
    QTest::newRow("LC_MESSAGES over LANG")
        << QByteArray() << QByteArray("ru_RU.UTF-8") << QByteArray("en_US.UTF-8") << "Russian";
    // The three variables name three different languages, so the result shows which one was used.
    QTest::newRow("LC_ALL over all") << QByteArray("uk_UA.UTF-8") << QByteArray("ru_RU.UTF-8")
                                     << QByteArray("de_DE.UTF-8") << "Ukrainian";
    QTest::newRow("POSIX") << QByteArray() << QByteArray() << QByteArray("POSIX") << "English";
}

void TestLanguage::defaultLanguageFromEnvironment() {
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(QString, language);
    setLocaleEnv(lang);
    // Set after setLocaleEnv, which would otherwise remove it again.
    if (!lcAll.isEmpty())
        qputenv("LC_ALL", lcAll);
    if (!lcMessages.isEmpty())
        qputenv("LC_MESSAGES", lcMessages);
    QCOMPARE(mdlLanguage::GetDefaultLanguage(), language);
}

void TestLanguage::languageChoice_data() {
    QTest::addColumn<QString>("setting"); // "<absent>": no setting
    QTest::addColumn<QByteArray>("locale");
    // A row such as "English.dll=russian.dll" copies the fixture on the left to the name on the
    // right.
    QTest::addColumn<QStringList>("files"); // fixture=name in the language folder
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fileName"); // expected file name of g_LangFile
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("message");
    const QStringList none;
    // Russian needs no library because its texts are built in, so a missing file is not reported.
    QTest::newRow("Russian user, nothing set")
        << "<absent>" << QByteArray("ru_RU.UTF-8") << none << "Russian"
        << "Russian.dll" << false << false;
    QTest::newRow("English user, no library")
        << "<absent>" << QByteArray("en_US.UTF-8") << none << "English"
        << "English.dll" << false << true;
    QTest::newRow("English user, library") << "<absent>" << QByteArray("en_US.UTF-8")
                                           << QStringList{"English.dll=English.dll"} << "English"
                                           << "English.dll" << true << false;
    QTest::newRow("setting wins over locale") << "English" << QByteArray("ru_RU.UTF-8")
                                              << QStringList{"English.dll=English.dll"} << "English"
                                              << "English.dll" << true << false;
    // Case is ignored when deciding that Russian needs no file, yet the name is kept as it was
    // set, in g_Language and in the file name.
    QTest::newRow("russian in lower case, no file")
        << "russian" << QByteArray("en_US.UTF-8") << none << "russian"
        << "russian.dll" << false << false;
    // If a file for Russian does exist, it is loaded and its texts come before the built-in ones.
    QTest::newRow("russian in lower case, file present")
        << "russian" << QByteArray("en_US.UTF-8") << QStringList{"English.dll=russian.dll"}
        << "russian"
        << "russian.dll" << true << false;
    // The file is found although the case differs, and g_LangFile then holds the name as it is on
    // disk.
    QTest::newRow("file name in other case") << "English" << QByteArray("ru_RU.UTF-8")
                                             << QStringList{"English.dll=ENGLISH.DLL"} << "English"
                                             << "ENGLISH.DLL" << true << false;
    // The copied file exists but cannot be loaded as a library. The message is kept for a file
    // that is absent, so here the built-in texts are used silently.
    QTest::newRow("damaged library: built-in texts, no message")
        << "English" << QByteArray("ru_RU.UTF-8") << QStringList{"English.rc=English.dll"}
        << "English"
        << "English.dll" << false << false;
    // A setting with a path in it is not accepted as a language name. The choice falls back to the
    // locale, here Russian, and the English library in the folder stays unused.
    QTest::newRow("name reaching outside the folder")
        << "../English" << QByteArray("ru_RU.UTF-8") << QStringList{"English.dll=English.dll"}
        << "Russian"
        << "Russian.dll" << false << false;
}

void TestLanguage::languageChoice() {
    QFETCH(QString, setting);
    QFETCH(QByteArray, locale);
    QFETCH(QStringList, files);
    QFETCH(QString, language);
    QFETCH(QString, fileName);
    QFETCH(bool, loaded);
    QFETCH(bool, message);

    LanguageFolder folder;
    for (const QString &f : files)
        folder.add(f.section('=', 0, 0).toUtf8().constData(), f.section('=', 1));
    setLocaleEnv(locale);
    setLanguageSetting(setting);
    // Must exist before InitLanguage, so that a message box is recorded here and can be counted
    // afterwards.
    qd::ScriptedPrompter prompter;

    mdlLanguage::InitLanguage();

    QCOMPARE(mdlLanguage::g_Language, language);
    // The path is set even if nothing was loaded, because the message names the missing file.
    QCOMPARE(mdlLanguage::g_LangFile, folder.path() + "/language/" + fileName);
    QCOMPARE(mdlLanguage::g_hLangDll != 0, loaded);
    // Beyond the handle, this shows which source answers: "Admin panel" is the library's text for
    // 101.
    QCOMPARE(mdlLanguage::GetLangString(101), loaded ? QString("Admin panel") : builtin(101));
    QCOMPARE(prompter.messages.size(), message ? 1 : 0);
    if (message) {
        const qd::MsgRequest &box = prompter.messages.first();
        QCOMPARE(box.text, MissingText + mdlLanguage::g_LangFile);
        QCOMPARE(box.title, MissingTitle);
        QCOMPARE(box.icon, qd::MsgIcon::None);
        QCOMPARE(box.buttons, qd::MsgButtons::Ok);
    }
}

// Calls InitLanguage three times without a reset in between, to check what one choice leaves
// behind for the next.
void TestLanguage::switchingLanguages() {
    LanguageFolder folder;
    folder.add("English.dll", "English.dll");
    setLocaleEnv("ru_RU.UTF-8");
    qd::ScriptedPrompter prompter;

    setLanguageSetting("English");
    mdlLanguage::InitLanguage();
    QCOMPARE(mdlLanguage::GetLangString(101), "Admin panel");

    // A language without its file: told so, and the texts shown so far stay.
    setLanguageSetting("German");
    // The failed switch reports the missing file but does not unload the English library, so the
    // interface does not change language halfway.
    mdlLanguage::InitLanguage();
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(mdlLanguage::GetLangString(101), "Admin panel");

    // Back to Russian: the built-in table, not the English library left in front.
    setLanguageSetting("Russian");
    mdlLanguage::InitLanguage();
    // The count covers the whole test: still 1 means that going back to Russian added no message.
    QCOMPARE(prompter.messages.size(), 1);
    // While a library is loaded its texts win, so the built-in ones return just because it is
    // released here.
    QCOMPARE(mdlLanguage::g_hLangDll, 0);
    QCOMPARE(mdlLanguage::GetLangString(101), builtin(101));
}

void TestLanguage::lookupWithPartialLibrary() {
    // Without this, the comparison for 102 below could pass with two empty strings.
    QVERIFY(!builtin(102).isEmpty());
    mdlLanguage::LoadLanguageDll(languageFile("English.dll"));
    QVERIFY(mdlLanguage::g_hLangDll != 0);
    QCOMPARE(mdlLanguage::GetLangString(204), "Result |1 of |2");
    // String resources are stored in blocks of sixteen. 101 and 102 both lie in the block from 96
    // to 111, so 102 has an empty slot there, which must count as missing and lead to the built-in
    // text.
    QCOMPARE(mdlLanguage::GetLangString(102), builtin(102));   // same block, not in library
    QCOMPARE(mdlLanguage::GetLangString(1001), builtin(1001)); // neighbour of a library id
    // LoadLangString asks the library alone, so the gap stays visible as an empty string.
    QCOMPARE(mdlLanguage::LoadLangString(102), "");
    // The characters come from different scripts and do not fit one single-byte code page, so a
    // conversion through one would damage them.
    QCOMPARE(mdlLanguage::GetLangString(1002), QString::fromUtf8("Straße € 中"));
    // Long library texts come whole.
    QCOMPARE(mdlLanguage::GetLangString(1100).size(), 280);
    QCOMPARE(mdlLanguage::GetLangStringLong(1100).size(), 280);
    QCOMPARE(mdlLanguage::GetLangString(99999), ""); // in neither
    // After release, GetLangString returns to the built-in table, while LoadLangString has nothing
    // left to ask.
    mdlLanguage::FreeLanguageDll();
    QCOMPARE(mdlLanguage::g_hLangDll, 0);
    QCOMPARE(mdlLanguage::GetLangString(204), builtin(204));
    QCOMPARE(mdlLanguage::LoadLangString(204), "");
}

void TestLanguage::placeholders_data() {
    QTest::addColumn<QString>("text");
    // A flat list: placeholder, value, placeholder, value.
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two placeholders")
        << "Result |1 of |2" << QStringList{"|1", "3", "|2", "10"} << "Result 3 of 10";
    QTest::newRow("twice") << "|1 and |1" << QStringList{"|1", "x"} << "x and x";
    QTest::newRow("value holds its own placeholder")
        << "File |1 saved" << QStringList{"|1", "/tmp/a|1b"} << "File /tmp/a|1b saved";
    // Replacing one pair after another would turn "|1: |2" into "a|2: |2" and then "ab: b". The
    // expected "a|2: b" requires that inserted values are not searched again.
    QTest::newRow("value holds the next placeholder")
        << "|1: |2" << QStringList{"|1", "a|2", "|2", "b"} << "a|2: b";
    // A placeholder without a value stays in the text.
    QTest::newRow("odd last pair ignored") << "|1 |2" << QStringList{"|1", "a", "|2"} << "a |2";
    QTest::newRow("no pairs") << "|1" << QStringList{} << "|1";
    // An empty placeholder would match at every position, so its pair is skipped.
    QTest::newRow("empty placeholder ignored") << "ab" << QStringList{"", "x"} << "ab";
    QTest::newRow("empty value") << "a|1b" << QStringList{"|1", ""} << "ab";
    QTest::newRow("case matters") << "|A |a" << QStringList{"|a", "x"} << "|A x";
    QTest::newRow("placeholder absent") << "plain" << QStringList{"|1", "x"} << "plain";
    // The order of the pairs need not follow the order in the text.
    QTest::newRow("three") << "|3|2|1" << QStringList{"|1", "a", "|2", "b", "|3", "c"} << "cba";
}

void TestLanguage::placeholders() {
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    QFETCH(QString, expected);
    QCOMPARE(mdlLanguage::ReplacePlaceholders(text, pairs), expected);
}

// The arguments are pairs again but may mix integers, strings and floating-point values. No
// library is loaded at first, so the Russian text for 204 is filled in.
void TestLanguage::formatValues() {
    QCOMPARE(mdlLanguage::GetLangStringFormat(204, "|1", 3, "|2", 10),
             QString::fromUtf8("Результат 3 из 10"));
    QCOMPARE(mdlLanguage::GetLangStringFormat(204, "|1", QString("a|1"), "|2", -7LL),
             QString::fromUtf8("Результат a|1 из -7"));
    // Floating-point values follow the default locale: 2.5 gets a comma, and 1234567.0 is written
    // without grouping, exponent or decimals. cleanup() restores the locale.
    QLocale::setDefault(QLocale(QLocale::Russian));
    QCOMPARE(mdlLanguage::GetLangStringFormat(204, "|1", 2.5, "|2", 1234567.0),
             QString::fromUtf8("Результат 2,5 из 1234567"));
    mdlLanguage::LoadLanguageDll(languageFile("English.dll"));
    QCOMPARE(mdlLanguage::GetLangStringFormat(204, "|1", 3, "|2", 10), "Result 3 of 10");
}

// The code page is compared as text, without trimming or converting it to a number: " 1251" and
// "01251" give 0 although 1251 gives 204. Unlisted pages such as 866 also give 0, which is the
// value for 1252 too.
void TestLanguage::codePageToCharset_data() {
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<int>("charset");
    const QList<std::pair<const char *, int>> table = {
        {"932", 128}, {"936", 134},  {"949", 129},  {"950", 136},  {"1250", 238}, {"1251", 204},
        {"1252", 0},  {"1253", 161}, {"1254", 162}, {"1255", 177}, {"1256", 178}, {"1257", 186},
        {"1258", 0},  {"866", 0},    {"", 0},       {" 1251", 0},  {"01251", 0}};
    for (const auto &[cp, cs] : table)
        QTest::newRow(*cp ? cp : "empty") << QString(cp) << cs;
}

void TestLanguage::codePageToCharset() {
    QFETCH(QString, codePage);
    QFETCH(int, charset);
    QCOMPARE(mdlLanguage::CodePageToCharset(codePage), charset);
}

// The text is cut at the first null character, and what follows is dropped, not joined on.
void TestLanguage::stripNull_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "abc"
                          << "abc";
    // The null is added as a QChar because a plain literal would end at it when converted to
    // QString.
    QTest::newRow("middle") << QString("ab") + QChar(0) + "cd"
                            << "ab";
    QTest::newRow("first") << QString(QChar(0)) + "x"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLanguage::stripNull() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(mdlLanguage::StripNull(text), expected);
}

// SetFormFont gives the widgets of a form one font family and notes the character set of the
// current code page in the FontCharset property. Rich-text widgets are left out, and that has to
// hold against Qt's own rule that children inherit a parent's font.
void TestLanguage::formFonts() {
    // Code page 1251 corresponds to character set 204, and 1257 further down to 186.
    qd::codepage::setCurrent(1251);
    // The form owns the widgets created below through their parent, so they are deleted with it.
    QWidget form;
    auto *label = new QLabel("l", &form);
    auto *panel = new QWidget(&form);
    auto *button = new QPushButton("b", panel);
    // Both rich-text widgets keep their own fonts; a plain text box does not.
    auto *rich = new qd::RichTextBox(&form);
    auto *view = new qd::RichTextView(&form);
    auto *plainEdit = new QTextEdit(&form);
    QFont courier("Courier New", 13);
    rich->setFont(courier);
    view->setFont(courier);
    // One that never set a font of its own, inside a container: the container's new font must
    // not reach it.
    auto *framedRich = new qd::RichTextBox(panel);
    const QString framedFamily = framedRich->font().family();
    // If the face were already the new one, the comparisons at the end could not show that it was
    // left alone.
    QVERIFY(framedFamily != "Lucida Sans Unicode");

    mdlLanguage::SetFormFont(&form);

    for (QWidget *w : {static_cast<QWidget *>(label), panel, static_cast<QWidget *>(button),
                       static_cast<QWidget *>(plainEdit)}) {
        QCOMPARE(w->font().family(), "Lucida Sans Unicode");
        QCOMPARE(w->property("FontCharset").toInt(), 204);
    }
    // QFont() is the application's default, whose size the button had before the call.
    QCOMPARE(button->font().pointSize(), QFont().pointSize()); // only the face changes
    for (QAbstractScrollArea *w :
         {static_cast<QAbstractScrollArea *>(rich), static_cast<QAbstractScrollArea *>(view)}) {
        QCOMPARE(w->font().family(), "Courier New");
        QCOMPARE(w->font().pointSize(), 13);
        // An invalid property means it was never set, so the widget was skipped and not just given
        // its old font again.
        QVERIFY(!w->property("FontCharset").isValid());
        QCOMPARE(w->viewport()->font().family(), "Courier New"); // its inner parts too
    }
    QCOMPARE(framedRich->font().family(), framedFamily);
    // A text document has a default font of its own, separate from the widget's, so both are
    // checked.
    QCOMPARE(framedRich->document()->defaultFont().family(), framedFamily);
    // A second call on the same form must replace the noted character set, not keep the first.
    qd::codepage::setCurrent(1257);
    mdlLanguage::SetFormFont(&form);
    QCOMPARE(label->property("FontCharset").toInt(), 186);
    // The code page is shared by the process and is not reset in cleanup().
    qd::codepage::setCurrent(1251);
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
