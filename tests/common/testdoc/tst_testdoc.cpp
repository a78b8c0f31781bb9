/*
 * Checks how a test document is built, edited, digested, saved as an enciphered file and opened
 * again, with scripted answers standing in for the user. Tests that save go through the shared
 * `edited` record: a document is built into it, a ScriptedPrompter and, where a name is needed, a
 * SaveDialog are set up, and save() passes the record to SaveTest, which updates its path and
 * title. A prompter has to be in scope before such a call because the functions under test are not
 * handed one. Results are then compared with the document in memory, with bytes on disk, or with
 * fixtures and digests produced independently.
 */
#include "common/CryptAPI.h"
#include "common/mdlHashMD5.h"
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/passwords.h"
#include "common/testdoc.h"
#include "common/testfile.h"
#include "platform/codepage/codepage.h"
#include "support/files.h"
#include "support/scripted_prompter.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace mdlCommonFunction;
using qd::xml::Document;
using qd::xml::Node;
namespace opt = qd::testoptions;

namespace {

// Answers the save dialog of `prompter` with a fixed name (empty: Cancel).
class SaveDialog {
public:
    // Works only through its constructor, which stores a callback in the prompter. The callback
    // holds its own copy of the answer, so it does not depend on this object staying alive.
    SaveDialog(qd::ScriptedPrompter &prompter, QString answer) {
        prompter.onFile = [answer](const qd::FileRequest &) -> std::optional<qd::FileAnswer> {
            // A missing value stands for Cancel, so a test passes an empty string to cancel and a
            // full path to accept.
            if (answer.isEmpty())
                return std::nullopt;
            return qd::FileAnswer{answer, 0};
        };
    }
};

// Every element path with its own text (elements holding only elements give ""), in order.
QStringList outline(const Node &n, const QString &prefix = {}) {
    // Walks the tree in document order, parents before their children, and leaves out the name of
    // the starting node. Called on the root of <test><a><b>1</b></a></test> it gives "/a=" and
    // then "/a/b=1".
    QStringList out;
    for (const Node &c : n.children()) {
        const QString path = prefix + u'/' + c.nodeName();
        // Text is taken only from elements without child elements, so the indentation between
        // nested elements cannot cause a difference.
        const bool leaf = c.children().isEmpty();
        // Line ends read back as LF (XML normalises them) and are written as CR LF again.
        out << path + u'=' +
                   (leaf ? c.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                         : QString());
        out += outline(c, path);
    }
    return out;
}

// Keeps document order and repeated names, so callers can check where a key was placed and that it
// was not added twice.
QStringList optionNames(const Document &doc) {
    QStringList names;
    for (const Node &c : doc.documentElement().child(u"options").children())
        names << c.nodeName();
    return names;
}

// Escaped as the serialiser writes element text.
QString escaped(QString s) {
    // The ampersand has to go first. Done last, it would escape the entities just written, and "<"
    // would end up as "&amp;lt;".
    s.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
    // Line ends are reduced to a lone LF before they are widened. Without the first step a CR LF
    // would become two LFs and then two CR LF pairs.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(u'\n', QStringLiteral("\r\n"));
    return s;
}

// The open test as the editor keeps it.
struct EditedTest {
    // One instance shared by the tests. SaveTest writes back to it: after a first save, path and
    // title hold the chosen name, and doc holds the new version, password and digests. An empty
    // path is what makes the next save ask for a name.
    Document doc;
    QString path;
    QString title;
} edited;

// With the default false a saved test ends up as version 3; with true it is written as version 2
// and no version question is asked.
SaveResult save(bool oldCompatible = false) {
    return SaveTest(edited.doc, edited.path, edited.title, oldCompatible);
}

// A test saved once, with password "pw", at dir/name.tst.
QString savedTest(const QTemporaryDir &dir, const QString &name = "t") {
    // Replaces whatever `edited` held. The path is cleared so that the save goes through the
    // dialog and takes the new name; a path left from an earlier save would be written to instead.
    // On return `edited` matches the file on disk, and callers go on saving from it.
    BuildNewTest(edited.doc);
    edited.path.clear();
    qd::ScriptedPrompter prompter;
    prompter.inputs << QString("pw");
    SaveDialog dialog(prompter, dir.filePath(name));
    const SaveResult r = save();
    // The QtTest check macros return without a value, so they cannot be used in a function that
    // returns a string. A failure is logged here and shows up in the caller through the path it
    // gets back.
    if (r.outcome != SaveResult::Outcome::Saved)
        qWarning("save failed: %s", qPrintable(r.error));
    return edited.path;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the slot of
// the same name, which then runs once for each row.
class TestTestDoc : public QObject {
    Q_OBJECT
private slots:
    // Set once for the whole run; the tests with Cyrillic text depend on this code page for their
    // bytes and digests.
    void initTestCase() { qd::codepage::setCurrent(1251); }
    // Runs before each test and each data row. It leaves edited.doc alone, so a test that saves
    // has to build or assign a document first. The C locale keeps number parsing independent of
    // the machine.
    void init() {
        edited.path.clear();
        edited.title.clear();
        QLocale::setDefault(QLocale::c());
    }

    // The whole text of a new test, byte for byte (templates stand as markers in the file, so
    // that editing a template does not touch this file).
    void newTestGolden() {
        // Compares the serialised text as a whole, so a change in element order, indentation, line
        // ends or default values fails here.
        BuildNewTest(edited.doc);
        QString golden =
            QString::fromUtf8(fixture::readBytes(QD_TEST_DATA "/xml/new_test_document.xml"));
        // Must come before the templates are inserted. escaped() already gives CR LF, and
        // replacing LF afterwards would turn those line ends into CR CR LF.
        golden.replace(u'\n', QStringLiteral("\r\n"));
        for (int id : {51, 55, 56}) {
            // If the language texts were not loaded, both sides would hold empty templates and
            // could still agree, so empty texts are ruled out first.
            QVERIFY(!mdlLanguage::GetLangStringLong(id).isEmpty());
            golden.replace(QStringLiteral("@TEMPLATE_%1@").arg(id),
                           escaped(mdlLanguage::GetLangStringLong(id)));
        }
        const QString actual = edited.doc.xml();
        // Written before the comparison because a failing QCOMPARE leaves the function at once.
        if (actual != golden) { // left for comparing by eye
            QFile out(QD_BINARY_DIR "/new_test_document.actual.xml");
            if (out.open(QIODevice::WriteOnly))
                out.write(actual.toUtf8());
        }
        QCOMPARE(actual, golden);
        // The same tree read back from its text writes the same bytes.
        Document reread;
        QVERIFY(reread.loadXml(actual));
        QCOMPARE(reread.xml(), actual);
        QCOMPARE(GetQuestionCount(edited.doc), 2);
        // A new test starts as version 2 and becomes 3 on its first ordinary save; roundTrip and
        // versionRule build on this.
        QCOMPARE(opt::value(edited.doc, u"version"), QString("2"));
    }

    // Each row gives the type code and the answers a new question starts with. "1+,1+" means two
    // answers, both marked right and both with a text2 element. The unknown code 7 gets the same
    // two answers as code 0, but 7 is still written as its type.
    void addQuestion_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("answers"); // is_right of each answer, '+' when it has text2
        QTest::newRow("multiple choice") << 0 << "0,0";
        QTest::newRow("single choice") << 1 << "0,0";
        QTest::newRow("text input") << 2 << "1";
        QTest::newRow("matching") << 3 << "1+,1+";
        QTest::newRow("ordering") << 4 << "1,1";
        QTest::newRow("unknown code") << 7 << "0,0";
    }
    // Adds a third question to the two of a new test and checks the order of its children: type,
    // question, the answers, point. The expected names grow with the answers found, so their
    // number is checked separately through `got`.
    void addQuestion() {
        QFETCH(int, type);
        QFETCH(QString, answers);
        BuildNewTest(edited.doc);
        const Node questions = edited.doc.selectSingleNode(u"test/questions");
        AddQuestion(questions, qd::QuestionType(type));
        QCOMPARE(GetQuestionCount(edited.doc), 3);
        const Node quest = qd::questNode(edited.doc, 3);
        QStringList names;
        for (const Node &c : quest.children())
            names << c.nodeName();
        QStringList expectedNames{"type", "question"};
        QStringList got;
        for (const Node &a : quest.children(u"answer")) {
            expectedNames << "answer";
            got << a.child(u"is_right").text() + (a.child(u"text2").isNull() ? "" : "+");
            QVERIFY(!a.child(u"text").isNull());
        }
        expectedNames << "point";
        QCOMPARE(names, expectedNames);
        QCOMPARE(got.join(u','), answers);
        QCOMPARE(quest.child(u"type").text(), QString::number(type));
        QCOMPARE(quest.child(u"point").text(), QString("1"));
        // One comma separates two answers, so "0,0" gives 1 + 1 = 2 and "1" gives 0 + 1 = 1.
        QCOMPARE(GetAnswerCount(edited.doc, 3), int(answers.count(u',') + 1));
    }

    // Question numbers start at 1. A number past the end gives empty text, and a question without
    // answers counts 0.
    void sharedHelpers() {
        Document doc;
        QVERIFY(doc.loadXml(u"<test><questions/></test>"));
        QCOMPARE(GetQuestionCount(doc), 0);
        QCOMPARE(GetQuestionText(doc, 1), QString());
        // An empty value still creates a text node, hence one child, yet the element is written in
        // its short form.
        const Node element = AddNode(doc.documentElement(), "x", "");
        QCOMPARE(element.childCount(), 1);
        QCOMPARE(element.firstChild().type(), qd::xml::NodeType::Text);
        QCOMPARE(element.xml(), QString("<x/>"));
        // The empty text node is still there, but it does not stop the serialiser from putting the
        // new child on its own indented line.
        AddNode(element, "y", "1");
        QCOMPARE(element.xml(), QString("<x>\r\n\t<y>1</y>\r\n</x>"));

        QVERIFY(doc.loadXml(
            u"<test><questions><quest><question>Q1</question></quest><quest>"
            "<question>Q2</question><answer/><answer/><answer/></quest></questions></test>"));
        QCOMPARE(GetQuestionCount(doc), 2);
        QCOMPARE(GetQuestionText(doc, 2), QString("Q2"));
        QCOMPARE(GetAnswerCount(doc, 2), 3);
        QCOMPARE(GetAnswerCount(doc, 1), 0);
    }

    // The second answer lists its fields in another order and the third lacks is_right, which
    // shows that fields are found by name. isRight is optional so that a missing mark can be told
    // from a stored 0. Reading past the last answer, or from a question that does not exist, gives
    // empty fields.
    void answers() {
        Document doc;
        QVERIFY(doc.loadXml(
            u"<test><questions><quest><answer><text>A1</text><is_right>1</is_right></answer>"
            "<answer><is_right>0</is_right><text2>R2</text2><text>A2</text></answer>"
            "<answer><text>A3</text></answer></quest></questions></test>"));
        AnswerFields second = ReadAnswer(doc, 1, 2);
        QCOMPARE(second.text, QString("A2"));
        QCOMPARE(second.isRight, std::optional<int>(0));
        QCOMPARE(second.text2, QString("R2"));
        const AnswerFields first = ReadAnswer(doc, 1, 1);
        QCOMPARE(first.text, QString("A1"));
        QCOMPARE(first.isRight, std::optional<int>(1));
        QCOMPARE(first.text2, QString());
        QCOMPARE(ReadAnswer(doc, 1, 3).isRight, std::nullopt);
        const AnswerFields past = ReadAnswer(doc, 1, 4);
        QCOMPARE(past.text, QString());
        QCOMPARE(past.isRight, std::nullopt);
        QCOMPARE(ReadAnswer(doc, 2, 1).text, QString());

        // A new answer inserted after the first one.
        const Node quest = qd::questNode(doc, 1);
        // children().at(1) counts from 0 and is the second answer, while ReadAnswer counts from 1.
        // The new node becomes answer 2, so A2 moves from place 2 to place 3.
        InsertNodeBefore(quest, quest.children(u"answer").at(1), "answer", "");
        QCOMPARE(GetAnswerCount(doc, 1), 4);
        QCOMPARE(ReadAnswer(doc, 1, 3).text, QString("A2"));
    }

    void optionsTable() {
        // The builder writes its group in table order, nothing else.
        BuildNewTest(edited.doc);
        QStringList builder;
        // The expected names come from the key table itself, so adding a builder key there needs
        // no change in this test.
        for (const opt::Key &k : opt::keys())
            if (k.group == opt::Group::Builder)
                builder << k.name;
        QCOMPARE(optionNames(edited.doc), builder);
        QCOMPARE(edited.doc.selectSingleNode(u"test/options/mirror").children().size(), 3);

        // A reader treats a missing key as its default.
        Document imported;
        // Holds only three keys, with mirror itself incomplete, so the reads below show stored
        // values and defaults side by side.
        QVERIFY(imported.loadXml(u"<test><questions/><options><version>1</version><pass>x</pass>"
                                 "<mirror><path>p</path></mirror></options></test>"));
        QCOMPARE(opt::value(imported, u"pass"), QString("x"));
        QCOMPARE(opt::value(imported, u"order_button_ud"), QString("1"));
        QCOMPARE(opt::value(imported, u"back_colour"), QString("-2147483643"));
        QCOMPARE(opt::value(imported, u"highlight_colour"), QString("-1"));
        // This default is not a constant in the table but text from the language module, so it is
        // compared with that text.
        QCOMPARE(opt::value(imported, u"template_common"), mdlLanguage::GetLangStringLong(55));
        QCOMPARE(opt::value(imported, u"no_such_key"), QString());
        const Node options = imported.selectSingleNode(u"test/options");
        QCOMPARE(opt::childValue(options, u"mirror", u"path"), QString("p"));
        // Two levels can be missing: here mirror exists without nt_user, and below margin is
        // absent altogether. Both reads fall back to the default of the inner key.
        QCOMPARE(opt::childValue(options, u"mirror", u"nt_user"), QString());
        QCOMPARE(opt::childValue(options, u"margin", u"t"), QString("10"));

        // The settings dialog appends what is missing, in its own order, and keeps the rest.
        opt::appendMissingDialogKeys(options);
        // The three keys already present keep their places at the front, and the missing ones
        // follow in dialog order. The names are spelled out because this order differs from that
        // of the table.
        const QStringList expected{"version",
                                   "pass",
                                   "mirror",
                                   "back_colour",
                                   "highlight_colour",
                                   "dis_butt_prev",
                                   "dis_butt_next",
                                   "fullscreen",
                                   "lingvo",
                                   "show_answer",
                                   "disable_tip",
                                   "allow_print_button",
                                   "rename_tip",
                                   "margin",
                                   "rename_teory",
                                   "compl_num_type",
                                   "compl_button_ud",
                                   "pass_view",
                                   "compl_button_link",
                                   "order_num_type",
                                   "order_button_ud",
                                   "order_button_link"};
        QCOMPARE(optionNames(imported), expected);
        QCOMPARE(options.child(u"margin").children().size(), 4);
        // A second call must find nothing missing. If it added keys again, the list would hold
        // duplicates.
        opt::appendMissingDialogKeys(options);
        QCOMPARE(optionNames(imported), expected);
    }

    // A comma is accepted as the decimal sign even under the C locale set in init(), so "2,5"
    // gives 2.5. Text that does not parse gives 0, which versionRule relies on.
    void versionNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "3" << 3.0;
        QTest::newRow("comma") << "2,5" << 2.5;
        QTest::newRow("not a number") << "x" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void versionNumbers() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(opt::versionNumber(text), value);
    }

    // The entry column separates an empty optional, which is Cancel, from an empty string, which
    // is OK with nothing typed. Both refuse a protected file. In the first row the scripted entry
    // is never used.
    void openWithPassword_data() {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<std::optional<QString>>("entry");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no password asks nothing") << "" << std::optional<QString>() << true;
        QTest::newRow("right") << "Secret" << std::optional<QString>("Secret") << true;
        QTest::newRow("case matters") << "Secret" << std::optional<QString>("secret") << false;
        QTest::newRow("empty entry") << "Secret" << std::optional<QString>("") << false;
        QTest::newRow("cancel") << "Secret" << std::optional<QString>() << false;
    }
    // Writes a file with a known password and hint, then checks the result together with the
    // number of questions asked: none without a password, otherwise exactly one, since a wrong
    // entry is not asked for again.
    void openWithPassword() {
        QFETCH(QString, pass);
        QFETCH(std::optional<QString>, entry);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        const QString path = dir.filePath("p.tst");
        QVERIFY(fixture::writeEnciphered(
            path,
            "<?xml version=\"1.0\"?><test><questions/><options><pass>" + pass +
                "</pass><tip_pass>the hint</tip_pass></options></test>",
            "goto end"));
        qd::ScriptedPrompter prompter;
        prompter.inputs << entry;
        Document doc;
        QCOMPARE(OpenTestFile(doc, path), opens);
        QCOMPARE(prompter.inputRequests.size(), pass.isEmpty() ? 0 : 1);
        if (!pass.isEmpty()) {
            const qd::InputRequest &r = prompter.inputRequests.first();
            // The hint stored in tip_pass is appended as the last line of the prompt.
            QCOMPARE(r.prompt, mdlLanguage::GetLangString(645) + "\r\n\r\n" +
                                   mdlLanguage::GetLangString(646) + "\r\nthe hint");
            QCOMPARE(r.title, mdlLanguage::GetLangString(647));
        }
        // The document keeps what was loaded, whatever the result.
        QCOMPARE(doc.documentElement().nodeName(), QString("test"));
    }

    // The rows fail at different stages: no file, no bytes, text that does not decipher or parse,
    // and well-formed XML that lacks the test root, the questions or the options. An empty file is
    // reported as Unreadable rather than as NotATest.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("plain"); // enciphered with `password` unless raw
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<int>("error");
        const QByteArray good =
            "<?xml version=\"1.0\"?><test><questions><quest/></questions><options/></test>";
        const int notTest = int(qd::TestFileError::NotATest);
        QTest::newRow("truncated") << good.left(good.size() / 2) << "goto end" << false << notTest;
        QTest::newRow("empty") << QByteArray() << "" << true << int(qd::TestFileError::Unreadable);
        QTest::newRow("wrong password") << good << "q =-4;" << false << notTest;
        QTest::newRow("not enciphered") << good << "" << true << notTest;
        QByteArray noise(4096, '\0');
        // The fixed seed gives the same noise on each run, so a failure can be repeated.
        QRandomGenerator seeded(7);
        for (char &c : noise)
            c = char(seeded.bounded(256));
        QTest::newRow("random bytes") << noise << "" << true << notTest;
        QTest::newRow("other root")
            << QByteArray("<results><result/></results>") << "goto end" << false << notTest;
        QTest::newRow("no options")
            << QByteArray("<test><questions/></test>") << "goto end" << false << notTest;
        QTest::newRow("no questions")
            << QByteArray("<test><options/></test>") << "goto end" << false << notTest;
        QTest::newRow("missing") << QByteArray() << "" << false << int(qd::TestFileError::Missing);
    }
    // Reads each file twice, directly for the error code and through OpenTestFile for what the
    // user meets. A damaged file must be refused before a password is asked for, and its bytes
    // must stay as they were.
    void damagedFiles() {
        QFETCH(QByteArray, plain);
        QFETCH(QString, password);
        QFETCH(bool, raw);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.tst");
        // The missing row writes nothing; its plain, password and raw columns have no effect.
        if (error != int(qd::TestFileError::Missing)) {
            QByteArray bytes = plain;
            if (!raw)
                CryptAPI().EncryptByte(bytes, password);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // The QFile above has left its block and is closed by now, so its buffered bytes are on
        // disk.
        const QByteArray before = fixture::readBytes(path);
        const qd::TestFileRead read = qd::readTestFile(path);
        QCOMPARE(int(read.status.error), error);
        QVERIFY(!read.status.detail.isEmpty());
        qd::ScriptedPrompter prompter;
        Document doc;
        QVERIFY(!OpenTestFile(doc, path));
        QCOMPARE(prompter.inputRequests.size(), 0);
        QCOMPARE(fixture::readBytes(path), before);
        // Trying to open a missing file must not create it.
        QCOMPARE(QFileInfo::exists(path), error != int(qd::TestFileError::Missing));
    }

    // A file far larger than any test is refused by its size, before a byte of it is read.
    void hugeFileIsRefusedUnread() {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.tst");
        {
            // The inner block closes the file before it is read. Its size is 2 to the power of 30,
            // or 1073741824 bytes.
            QFile f(path); // sparse: a gigabyte that takes no disk
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(1) << 30));
        }
        const qd::TestFileRead read = qd::readTestFile(path);
        QCOMPARE(int(read.status.error), int(qd::TestFileError::TooLarge));
        QVERIFY(read.status.detail.contains("MB"));
        QVERIFY(read.document.documentElement().isNull());
    }

    // New test -> save -> open -> save: the same test, version 3, the password entered, and
    // the soft digests unchanged; the second file is the first one byte for byte.
    void roundTrip() {
        QTemporaryDir dir;
        BuildNewTest(edited.doc);
        // Taken before saving, because the save changes the version and password and adds the
        // digests to this same document.
        const QString built = edited.doc.xml();
        {
            qd::ScriptedPrompter prompter;
            prompter.inputs << QString("pw");
            // The name is given without an extension, so the path gains ".tst" while title and
            // caption show the bare name.
            SaveDialog dialog(prompter, dir.filePath("exam"));
            const SaveResult r = save();
            QCOMPARE(int(r.outcome), int(SaveResult::Outcome::Saved));
            QCOMPARE(prompter.messages.size(), 0); // a new file raises the version unasked
            QCOMPARE(edited.path, dir.filePath("exam.tst"));
            QCOMPARE(edited.title, QString("exam"));
            QCOMPARE(r.caption, "Quadrell  - " + mdlLanguage::GetLangString(101) + " - [exam]");
            QCOMPARE(r.status, mdlLanguage::GetLangString(198).replace("|1", edited.path));
            QVERIFY(r.enableFileCommands);
        }
        const QByteArray first = fixture::readBytes(edited.path);
        const Document saved = edited.doc;

        Document opened;
        {
            qd::ScriptedPrompter prompter;
            prompter.inputs << QString("pw");
            QVERIFY(OpenTestFile(opened, edited.path));
        }
        QCOMPARE(outline(opened.documentElement()), outline(saved.documentElement()));
        QCOMPARE(opt::value(opened, u"version"), QString("3"));
        QCOMPARE(opt::value(opened, u"pass"), QString("pw"));
        const QStringList names = optionNames(opened);
        // The digests are appended as the last two options, in this order.
        QCOMPARE(names.mid(names.size() - 2), QStringList({"soft_hash_q", "soft_hash_c"}));
        // The digest covers the serialised questions element alone, not the whole document.
        QCOMPARE(opt::value(opened, u"soft_hash_q"),
                 mdlHashMD5::HashMD5(opened.documentElement().child(u"questions").xml()));
        // Apart from the saved keys, the file holds the tree that was built.
        Document stripped;
        // Parsed again from text to get a separate tree, since `opened` is saved further down and
        // must keep its digests and password.
        QVERIFY(stripped.loadXml(opened.xml()));
        Node options = stripped.selectSingleNode(u"test/options");
        for (const char *k : {"soft_hash_q", "soft_hash_c"})
            options.removeChild(options.child(QString::fromLatin1(k)));
        // Puts back the two values the save changed. With the digests removed as well, the text
        // must equal the one taken before the save.
        options.child(u"version").setText("2");
        options.child(u"pass").setText("");
        QCOMPARE(stripped.xml(), built);

        // The second save has its path, a version of 3 and a password already, so nothing is
        // scripted and nothing may be asked.
        edited.doc = opened;
        {
            qd::ScriptedPrompter prompter;
            QCOMPARE(int(save().outcome), int(SaveResult::Outcome::Saved));
            QCOMPARE(prompter.messages.size() + prompter.inputRequests.size(), 0);
        }
        QCOMPARE(fixture::readBytes(edited.path), first);
        QCOMPARE(opt::value(edited.doc, u"soft_hash_q"), opt::value(saved, u"soft_hash_q"));
        QCOMPARE(opt::value(edited.doc, u"soft_hash_c"), opt::value(saved, u"soft_hash_c"));
    }

    // The scripted answers are used in order: an empty entry brings up the first message, No leads
    // back to the entry, Cancel brings up the second message, and Yes saves without a password.
    // That makes two entries and two messages.
    void savePasswordLoop() {
        QTemporaryDir dir;
        BuildNewTest(edited.doc);
        qd::ScriptedPrompter prompter;
        // Empty entry, "No" (ask again), Cancel, "Yes" (keep no password).
        prompter.inputs << QString("") << std::optional<QString>();
        prompter.answers << qd::MsgResult::No << qd::MsgResult::Yes;
        SaveDialog dialog(prompter, dir.filePath("t.tst"));
        QCOMPARE(int(save().outcome), int(SaveResult::Outcome::Saved));
        QCOMPARE(prompter.inputRequests.size(), 2);
        QCOMPARE(prompter.inputRequests.first().title,
                 "Quadrell - " + mdlLanguage::GetLangString(203));
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(prompter.messages.first().text, mdlLanguage::GetLangString(213) + "\r\n");
        QCOMPARE(prompter.messages.first().buttons, qd::MsgButtons::YesNo);
        QCOMPARE(opt::value(edited.doc, u"pass"), QString());
        // Without a password every save asks again.
        prompter.inputs << QString("later");
        // The path is known by now, so only the password is asked for. The prompter's counters run
        // on through the test, hence 3 requests.
        QCOMPARE(int(save().outcome), int(SaveResult::Outcome::Saved));
        QCOMPARE(prompter.inputRequests.size(), 3);
        QCOMPARE(opt::value(edited.doc, u"pass"), QString("later"));
    }

    // The extension is matched without regard to case and kept as typed. Any other extension is
    // treated as part of the name, so "d.xml" becomes "d.xml.tst".
    void saveName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no extension") << "a"
                                      << "a.tst";
        QTest::newRow("lower") << "b.tst"
                               << "b.tst";
        QTest::newRow("upper") << "c.TST"
                               << "c.TST";
        QTest::newRow("other extension") << "d.xml"
                                         << "d.xml.tst";
    }
    void saveName() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        BuildNewTest(edited.doc);
        qd::ScriptedPrompter prompter;
        prompter.inputs << QString("pw");
        SaveDialog dialog(prompter, dir.filePath(typed));
        QCOMPARE(int(save().outcome), int(SaveResult::Outcome::Saved));
        QCOMPARE(edited.path, dir.filePath(stored));
        QVERIFY(QFileInfo::exists(edited.path));
    }

    // Cancelling leaves the path empty, so the test still counts as unnamed. File commands stay
    // enabled here, unlike after the refusal in versionRule.
    void saveDialogCancelled() {
        BuildNewTest(edited.doc);
        qd::ScriptedPrompter prompter;
        prompter.inputs << QString("pw");
        SaveDialog dialog(prompter, "");
        const SaveResult r = save();
        QCOMPARE(int(r.outcome), int(SaveResult::Outcome::DialogCancelled));
        QVERIFY(r.enableFileCommands);
        QVERIFY(edited.path.isEmpty());
    }

    // Saving an already saved version-2 file asks once; No writes nothing.
    void versionRule() {
        QTemporaryDir dir;
        const QString path = savedTest(dir);
        // Make it an old-compatible file first.
        {
            qd::ScriptedPrompter prompter;
            // savedTest() left the document at version 3; saving in the old form takes it back to
            // 2 without a question.
            QCOMPARE(int(save(true).outcome), int(SaveResult::Outcome::Saved));
            QCOMPARE(prompter.messages.size(), 0);
        }
        QCOMPARE(opt::value(edited.doc, u"version"), QString("2"));
        const QByteArray v2 = fixture::readBytes(path);
        {
            qd::ScriptedPrompter prompter;
            prompter.answers << qd::MsgResult::No;
            const SaveResult r = save();
            QCOMPARE(int(r.outcome), int(SaveResult::Outcome::VersionRefused));
            QCOMPARE(r.status, mdlLanguage::GetLangString(208));
            QVERIFY(!r.enableFileCommands);
            QCOMPARE(prompter.messages.size(), 1);
            QCOMPARE(prompter.messages.first().icon, qd::MsgIcon::Question);
            QCOMPARE(prompter.messages.first().title, mdlLanguage::GetLangString(207));
            QVERIFY(prompter.messages.first().text.startsWith(mdlLanguage::GetLangString(205)));
            // The placeholder in the message must have been filled in.
            QVERIFY(!prompter.messages.first().text.contains(u"|1"));
        }
        QCOMPARE(fixture::readBytes(path), v2);
        {
            qd::ScriptedPrompter prompter;
            prompter.answers << qd::MsgResult::Yes;
            QCOMPARE(int(save().outcome), int(SaveResult::Outcome::Saved));
            QCOMPARE(prompter.messages.size(), 1);
            // After Yes the document itself holds version 3, so the next save asks nothing and the
            // message count stays at 1.
            QCOMPARE(int(save().outcome), int(SaveResult::Outcome::Saved));
            QCOMPARE(prompter.messages.size(), 1);
        }
        QCOMPARE(opt::value(qd::readTestFile(path).document, u"version"), QString("3"));
        // A version that is not a number counts as 0: asked again.
        edited.doc.selectSingleNode(u"test/options/version").setText("x");
        qd::ScriptedPrompter prompter;
        prompter.answers << qd::MsgResult::Yes;
        save();
        QCOMPARE(prompter.messages.size(), 1);
    }

    // Digests made outside the code under test: tests/data/testdoc/soft_digests.py hashes the
    // bytes the serialiser must write, typed there by hand.
    void softDigests_data() {
        QTest::addColumn<QString>("xml"); // empty: a new test from the builder
        QTest::addColumn<QString>("questions");
        QTest::addColumn<QString>("category");
        QTest::newRow("new test") << QString() << "36CC2ABF6160A087FD5155CBF2D51CC7"
                                  << "209870A66D1D5912DF556AB4DB6BD234";
        QTest::newRow("Cyrillic, markup, line break, character outside the code page")
            << QStringLiteral("<test><questions><quest><type>1</type><question>{\\rtf1 Сколько "
                              "&lt;2&gt; &amp; 3? \u263A}\nвторая строка</question><answer>"
                              "<text>Да</text><is_right>1</is_right></answer><point>1,5</point>"
                              "</quest></questions><options/><category><cat><name>Отлично</name>"
                              "<level>5</level><condition>3</condition></cat></category></test>")
            << "F5CF47401BA246EA692647F305F0B4F0"
            << "E1D33CC75C74AC3C3097BEBAB5DBA2B7";
    }
    // The digests are fixed values, so a change in how the serialiser writes text fails here even
    // if reading and writing still agree with each other.
    void softDigests() {
        QFETCH(QString, xml);
        QFETCH(QString, questions);
        QFETCH(QString, category);
        Document doc;
        if (xml.isEmpty())
            BuildNewTest(doc);
        else
            QVERIFY(doc.loadXml(xml));
        AddSoftHash(doc);
        const QStringList names = optionNames(doc);
        QCOMPARE(names.mid(names.size() - 2), QStringList({"soft_hash_q", "soft_hash_c"}));
        QCOMPARE(opt::value(doc, u"soft_hash_q"), questions);
        QCOMPARE(opt::value(doc, u"soft_hash_c"), category);
    }

    void softDigestsUpdatedInPlace() {
        BuildNewTest(edited.doc);
        AddSoftHash(edited.doc);
        const QString q = opt::value(edited.doc, u"soft_hash_q");
        // Updated in place; options are not covered.
        edited.doc.selectSingleNode(u"test/options/author").setText("me");
        // Added after the digests so that their place can be checked: if AddSoftHash removed and
        // appended them again, "later" would no longer be the last name.
        AddNode(edited.doc.selectSingleNode(u"test/options"), "later", "");
        AddSoftHash(edited.doc);
        QCOMPARE(opt::value(edited.doc, u"soft_hash_q"), q);
        QCOMPARE(optionNames(edited.doc).count("soft_hash_q"), 1);
        QCOMPARE(optionNames(edited.doc).last(), QString("later"));
        edited.doc.selectSingleNode(u"test/questions/quest/question").setText("{\\rtf1 new}");
        AddSoftHash(edited.doc);
        QVERIFY(opt::value(edited.doc, u"soft_hash_q") != q);

        // Without category: no soft_hash_c.
        Document bare;
        QVERIFY(bare.loadXml(u"<test><questions/><options/></test>"));
        AddSoftHash(bare);
        QCOMPARE(optionNames(bare), QStringList({"soft_hash_q"}));
    }

    // A failed write is reported, never as saved, and the old file stays and still opens.
    void failedSave() {
        QTemporaryDir dir;
        {
            // Creates a regular file where the save path below needs a directory, so the write
            // fails whatever rights the user has.
            QFile plain(dir.filePath("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
        }
        BuildNewTest(edited.doc);
        {
            qd::ScriptedPrompter prompter;
            prompter.inputs << QString("pw");
            SaveDialog dialog(prompter, dir.filePath("plain/t.tst"));
            const SaveResult r = save();
            QCOMPARE(int(r.outcome), int(SaveResult::Outcome::WriteFailed));
            QVERIFY(r.status.isEmpty());
            QVERIFY(!r.error.isEmpty());
            QCOMPARE(prompter.messages.size(), 1);
            const qd::MsgRequest &box = prompter.messages.first();
            QCOMPARE(box.icon, qd::MsgIcon::Information);
            QCOMPARE(box.title, mdlLanguage::GetLangString(623));
            QCOMPARE(box.text, mdlLanguage::GetLangString(622) + u'=' + r.error + "\r\n" +
                                   dir.filePath("plain/t.tst"));
            QVERIFY(edited.path.isEmpty()); // the next save asks for a name again
        }

        const QString path = savedTest(dir, "kept");
        const QByteArray old = fixture::readBytes(path);
        // Make the test large, then save under a file-size limit (a full disk for any user).
        edited.doc.selectSingleNode(u"test/questions/quest/question")
            .setText(QString(100000, u'x'));
        // Kept so that the process limit can be put back after the save.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error that the save can report.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered; the hard limit stays, so the old value can be restored
        // without special rights. The 100000 characters of the question go well past 8192 bytes.
        small.rlim_cur = 8192;
        setrlimit(RLIMIT_FSIZE, &small);
        SaveResult r;
        {
            qd::ScriptedPrompter prompter;
            r = save();
        }
        // Limit and signal handler are restored before the first check. A failing QCOMPARE returns
        // at once and would leave the limit in force for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(int(r.outcome), int(SaveResult::Outcome::WriteFailed));
        QCOMPARE(edited.path, path);
        QCOMPARE(fixture::readBytes(path), old);
        qd::ScriptedPrompter prompter;
        prompter.inputs << QString("pw");
        Document reopened;
        QVERIFY(OpenTestFile(reopened, path));
        // The first question is empty as the builder made it, so the file holds the earlier save
        // and not the long text.
        QCOMPARE(GetQuestionText(reopened, 1), QString());
    }

    // A file made by an independent cipher, with digests of the text as it must be written: the
    // cipher, the code page and the serialiser agree with it.
    void fileFromAnotherWriter() {
        // The fixture is only read; its bytes are compared again at the end to show that opening
        // does not rewrite it.
        const QString path = QD_TEST_DATA "/testdoc/cyrillic.tst";
        const QByteArray before = fixture::readBytes(path);
        const qd::TestFileRead read = qd::readTestFile(path);
        QVERIFY2(read.status.ok(), qPrintable(read.status.detail));
        const Document &doc = read.document;
        QCOMPARE(GetQuestionText(doc, 1), QStringLiteral("{\\rtf1 Столица России?}\n"));
        QCOMPARE(GetAnswerCount(doc, 1), 2);
        QCOMPARE(qd::questNode(doc, 1).selectSingleNode(u"answer/text").text(),
                 QStringLiteral("Москва & область"));
        QCOMPARE(qd::readDecimal(qd::questNode(doc, 1).child(u"point").text()), 1.5);
        QCOMPARE(opt::value(doc, u"author"), QStringLiteral("Иванов"));
        const Node root = doc.documentElement();
        // Computed from the loaded nodes and compared with the values stored in the file, so a
        // wrongly deciphered or decoded character in either part would change the result.
        QCOMPARE(mdlHashMD5::HashMD5(root.child(u"questions")), opt::value(doc, u"soft_hash_q"));
        QCOMPARE(mdlHashMD5::HashMD5(root.child(u"category")), opt::value(doc, u"soft_hash_c"));
        qd::ScriptedPrompter prompter;
        Document reopened;
        QVERIFY(OpenTestFile(reopened, path));
        QCOMPARE(prompter.inputRequests.size(), 0);
        QCOMPARE(fixture::readBytes(path), before);
    }

    // What the client and the viewer read: the digest of the loaded test.
    void readForOtherPrograms() {
        // This digest covers the whole document, options included, unlike the soft digests. It
        // must also match the document still in memory, so a save has to leave there exactly what
        // it wrote to the file.
        QTemporaryDir dir;
        const QString path = savedTest(dir);
        const qd::TestFileRead read = qd::readTestFile(path);
        QVERIFY(read.status.ok());
        QCOMPARE(qd::testDigest(read.document), mdlHashMD5::HashMD5(read.document.xml()));
        QCOMPARE(qd::testDigest(read.document), mdlHashMD5::HashMD5(edited.doc.xml()));
    }
};

// Supplies main(), which runs the class above. The moc output is included below because a class
// with Q_OBJECT is declared in a source file here, not in a header.
QTEST_MAIN(TestTestDoc)
#include "tst_testdoc.moc"
