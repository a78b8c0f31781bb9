/*
 * Creates, opens, reads and saves tests held as XML documents. A new test is put together node by
 * node with two starter questions; an existing one is loaded from its file and handed over after
 * its password, if it has one, was entered. Saving runs in a fixed order: password, then path and
 * format version, then the hashes, and last the encrypted write. The user's choices along the way
 * are stored in the document's options element, so they have to be settled before the document is
 * turned into bytes.
 */
#include "testdoc.h"

#include "common/CryptAPI.h"
#include "common/mdlBrowse.h"
#include "common/mdlHashMD5.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/option_keys.h"
#include "common/passwords.h"
#include "common/testfile.h"

namespace mdlCommonFunction {

using mdlLanguage::GetLangString;
using qd::xml::Document;
using qd::xml::Node;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

// Assigning a fresh Document first lets go of whatever doc held, so the new tree starts empty. The
// test element gets type, questions, options and category in that order.
void BuildNewTest(Document &doc) {
    doc = Document();
    doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\""));
    Node test = doc.appendChild(doc.createElement("test"));
    test.appendChild(doc.createTextNode("\r\n\t"));
    AddNode(test, "type", "0");
    const Node questions = test.appendChild(doc.createElement("questions"));
    AddQuestion(questions, qd::QuestionType::MultipleChoice);
    AddQuestion(questions, qd::QuestionType::MultipleChoice);
    const Node options = AddNode(test, "options", "");
    qd::testoptions::appendBuilderKeys(options);
    AddNode(test, "category", "");
}

// Answers are seeded by type: text input gets one, the others two. Matching answers also carry a
// text2. Text input, matching and ordering answers start with is_right 1, as there is no wrong one
// to choose; the remaining types start with 0, so a new choice question has no right answer until
// one is marked.
void AddQuestion(Node Questions, qd::QuestionType QType) {
    using qd::QuestionType;
    const Node quest = AddNode(Questions, "quest", "");
    AddNode(quest, "type", qd::questionTypeText(QType));
    AddNode(quest, "question", "");
    const Node first = AddNode(quest, "answer", "");
    AddNode(first, "text", "");
    switch (QType) {
    case QuestionType::TextInput:
        AddNode(first, "is_right", "1");
        break;
    case QuestionType::Matching: {
        AddNode(first, "text2", "");
        AddNode(first, "is_right", "1");
        const Node second = AddNode(quest, "answer", "");
        AddNode(second, "text", "");
        AddNode(second, "text2", "");
        AddNode(second, "is_right", "1");
        break;
    }
    case QuestionType::Ordering: {
        AddNode(first, "is_right", "1");
        const Node second = AddNode(quest, "answer", "");
        AddNode(second, "text", "");
        AddNode(second, "is_right", "1");
        break;
    }
    default: {
        AddNode(first, "is_right", "0");
        const Node second = AddNode(quest, "answer", "");
        AddNode(second, "text", "");
        AddNode(second, "is_right", "0");
        break;
    }
    }
    AddNode(quest, "point", "1");
}

// False stands for a failed load, a cancelled box and a wrong password alike. In the last two
// cases Doc has already been filled, so callers must go by the return value and not by whether Doc
// has content.
bool OpenTestFile(Document &Doc, const QString &Path) {
    if (!qd::loadTestFile(Doc, Path).ok())
        return false;
    const Node options = Doc.documentElement().child(u"options");
    const QString pass = options.child(u"pass").text();
    if (pass.isEmpty())
        return true;
    qd::InputRequest request;
    request.prompt = GetLangString(645) + kCrLf + kCrLf + GetLangString(646) + kCrLf +
                     options.child(u"tip_pass").text();
    request.title = GetLangString(647);
    request.password = true;
    request.promptId = 645;
    request.titleId = 647;
    const std::optional<QString> entry = qd::inputBoxText(request);
    // A cancelled box gives no entry and counts as a refusal; otherwise the match is exact,
    // including upper and lower case.
    return entry && *entry == pass;
}

Node InsertNodeBefore(Node Parent, const Node &RefChild, const QString &Name, const QString &Text) {
    if (Parent.isNull())
        return {};
    // Made by Parent's document, as AddNode does, so nothing is copied between documents.
    Document doc = Parent.ownerDocument();
    Node element = doc.createElement(Name);
    element.appendChild(doc.createTextNode(Text));
    return Parent.insertBefore(element, RefChild);
}

// AIndex counts from 1, so 1 reads answers.at(0); 0 or a number past the last answer returns the
// default fields.
AnswerFields ReadAnswer(const Document &Doc, int QIndex, int AIndex) {
    AnswerFields fields;
    const qd::xml::NodeList answers = qd::questNode(Doc, QIndex).children(u"answer");
    if (AIndex < 1 || AIndex > answers.size())
        return fields;
    // One pass over the children in whatever order they stand. A missing element leaves its field
    // at the default, and of two with the same name the later one counts.
    for (const Node &child : answers.at(AIndex - 1).children()) {
        const QString name = child.nodeName();
        if (name == u"text")
            fields.text = child.text();
        else if (name == u"is_right")
            fields.isRight = qd::wholeNumber(child.text());
        else if (name == u"text2")
            fields.text2 = child.text();
    }
    return fields;
}

// The hashes cover the questions and category elements but are stored under options, so writing
// them does not change what was hashed. They go stale with the next edit and have to be renewed
// before the document is written.
void AddSoftHash(Document &Doc) {
    const Node root = Doc.documentElement();
    const Node options = root.child(u"options");
    qd::testoptions::setValue(options, "soft_hash_q",
                              mdlHashMD5::HashMD5(root.child(u"questions")));
    const Node category = root.child(u"category");
    if (!category.isNull())
        qd::testoptions::setValue(options, "soft_hash_c", mdlHashMD5::HashMD5(category));
}

QString MainCaption(const QString &title) {
    return QStringLiteral("Quadrell  - ") + GetLangString(101) + QStringLiteral(" - [") + title +
           u']';
}

namespace {

// Asks until the test has a password or the user insists on none.
void askForPassword(const Node &options) {
    Node pass = options.child(u"pass");
    // A null pass node reads as empty text, so a test without the element is asked about just like
    // one whose password is empty. A test that has a password skips the loop.
    while (pass.text().isEmpty()) {
        qd::InputRequest request;
        request.prompt =
            GetLangString(200) + kCrLf + kCrLf + GetLangString(201) + kCrLf + GetLangString(202);
        request.title = QStringLiteral("Quadrell - ") + GetLangString(203);
        request.promptId = 200;
        request.titleId = 203;
        // Cancelling and confirming an empty box are treated the same: both lead to the question
        // whether to go without a password.
        const QString entry = qd::inputBoxText(request).value_or(QString());
        if (entry.isEmpty()) {
            const qd::MsgResult answer = qd::msgBoxText(
                GetLangString(213) + kCrLf, qd::MsgIcon::Information, qd::MsgButtons::YesNo,
                GetLangString(214) + kCrLf, nullptr, 213, 214);
            if (answer != qd::MsgResult::Yes)
                continue;
        }
        if (pass.isNull())
            pass = AddNode(options, "pass", entry);
        else
            pass.setText(entry);
        // Needed for the user who chose no password: pass is still empty then, and the loop
        // condition alone would ask again. For the same reason the next save asks anew.
        break;
    }
}

bool confirmVersionRaise() {
    const QString menu = GetLangString(140) + QStringLiteral("=>") + GetLangString(209);
    const QString text = GetLangString(205) + kCrLf +
                         mdlLanguage::ReplacePlaceholders(GetLangString(248), {"|1", menu}) +
                         kCrLf + GetLangString(206);
    return qd::msgBoxText(text, qd::MsgIcon::Question, qd::MsgButtons::YesNo, GetLangString(207),
                          nullptr, 205, 207) == qd::MsgResult::Yes;
}

} // namespace

// Path and Title are both input and output: an empty Path means the test has no file yet and
// brings up the save dialog. The two early returns write nothing to disk, though a password
// entered just before stays in Doc.
SaveResult SaveTest(Document &Doc, QString &Path, QString &Title, bool oldCompatible,
                    QWidget *owner) {
    SaveResult result;
    const Node options = Doc.documentElement().child(u"options");
    askForPassword(options);

    const QString previousPath = Path;
    const QString previousTitle = Title;
    if (!Path.isEmpty()) {
        // The old format is set without a question. Otherwise a file marked 2 needs the user's
        // consent to become 3, while one at 3 or above keeps its number.
        if (oldCompatible) {
            qd::testoptions::setValue(options, "version", "2");
        } else if (qd::testoptions::versionNumber(options.child(u"version").text()) < 3) {
            if (!confirmVersionRaise()) {
                result.outcome = SaveResult::Outcome::VersionRefused;
                result.status = GetLangString(208);
                return result;
            }
            qd::testoptions::setValue(options, "version", "3");
        }
    } else {
        const QString filter = GetLangString(196) + QStringLiteral(" (*.tst)|*.tst|");
        QString chosen =
            mdlBrowse::TrimNulls(mdlBrowse::ShowSave(owner, filter, GetLangString(197), AppPath()));
        result.enableFileCommands = true;
        if (chosen.isEmpty()) {
            result.outcome = SaveResult::Outcome::DialogCancelled;
            return result;
        }
        // The test ignores case, so "A.TST" stays as it is, while "a" becomes "a.tst" and "a.txt"
        // becomes "a.txt.tst".
        if (!chosen.endsWith(QStringLiteral(".tst"), Qt::CaseInsensitive))
            chosen += QStringLiteral(".tst");
        Path = chosen;
        Title = mdlBrowse::GetFileTitle(chosen);
        result.caption = MainCaption(Title);
        qd::testoptions::setValue(options, "version", oldCompatible ? "2" : "3");
    }

    // Has to come before xmlAnsi() below, or the file would carry the hashes of an earlier state.
    AddSoftHash(Doc);
    QString error;
    result.enableFileCommands = true;
    if (!CryptAPI().EncryptFileBytes(Doc.xmlAnsi(), Path, qd::testFilePassword(), &error)) {
        // Not "saved": the user learns that the file on disk is the old one (or none). A test
        // that never had a file keeps asking for a name, so another folder can be chosen.
        result.outcome = SaveResult::Outcome::WriteFailed;
        result.error = error;
        result.caption.clear();
        // Copied because Path may be put back to empty next, while the message still has to name
        // the file that could not be written.
        const QString target = Path;
        if (previousPath.isEmpty()) {
            Path = previousPath;
            Title = previousTitle;
        }
        // The file writer's box without its "number" line: there is no runtime error number here.
        qd::msgBoxText(GetLangString(622) + u'=' + error + kCrLf + target, qd::MsgIcon::Information,
                       qd::MsgButtons::Ok, GetLangString(623), owner, 622, 623);
        return result;
    }
    result.status = mdlLanguage::ReplacePlaceholders(GetLangString(198), {"|1", Path});
    return result;
}

} // namespace mdlCommonFunction
