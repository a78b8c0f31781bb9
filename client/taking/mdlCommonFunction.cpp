/*
 * Loads a test into g_oTest, answers questions about it by 1-based number, and writes the result
 * document of a run. The two ways of opening differ only in how they load and share
 * CheckOpenedTest for the verdict. Everything else works on the run state in the header's globals,
 * so order matters: resetRunState empties g_QuestOrder, which has to be filled again before
 * GetAllPoint or CreateResult walks it. CreateResult shuffles each asked question through the same
 * globals, so afterwards g_CountAnswer and both answer orders describe the last question asked.
 */
#include "client/taking/mdlCommonFunction.h"

#include "client/taking/answer_order.h"
#include "client/taking/random_source.h"
#include "client/taking/run_texts.h"
#include "common/date_text.h"
#include "common/file_format.h"
#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction.h"
#include "common/mdlHashMD5.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/option_keys.h"
#include "common/template_filler.h"
#include "common/testfile.h"

#include <QApplication>
#include <QSysInfo>
#include <QWidget>

#include <cmath>
#include <pwd.h>
#include <tuple>
#include <unistd.h>

using qd::xml::Node;

namespace client {

namespace mdlCommonFunction {

namespace {

// The questions of g_oTest by number. A run asks many small questions of a test of up to 2000
// questions; walking the list for each would make the set-up quadratic. The client never adds or
// removes questions, so the index holds while the document is the same.
const qd::QuestionIndex &questionIndex() {
    // The current document is handed over on each access, so the functions that replace g_oTest
    // need no call of their own to renew the index.
    static qd::QuestionIndex index;
    index.follow(g_oTest);
    return index;
}

// Looked up afresh on each call rather than kept, since opening another test replaces the document
// the node belongs to.
Node optionsNode() {
    return g_oTest.documentElement().child(u"options");
}

} // namespace

// Has to run before the question order is picked and the display options are set, because it wipes
// both. g_CurIndex goes back to 1, not 0, as positions in g_QuestOrder count from 1.
void resetRunState(const RunStart &start) {
    g_oResult = qd::xml::Document();
    g_Mode = ModeNone;
    g_TestName = start.testName;
    g_UserName = start.userName;
    g_UserGroup = start.userGroup;
    g_CountQuest = start.countQuest;
    g_TotalQuest = 0;
    g_QuestOrder.clear();
    g_CurIndex = 1;
    g_AnswOrder.clear();
    g_AnswOrder2.clear();
    g_CountAnswer = 0;
    g_RandomAnsw = false;
    g_StartTime = QDateTime();
    g_TimeIQ = 0;
    g_TimeOver = false;
    g_HighLightColour = -1;
    g_DisButtPrev = false;
    g_DisButtNext = false;
    g_FullScreen = false;
    g_DisableTip = false;
    g_RenameTip.clear();
    g_RenameTeory.clear();
    g_OrderButtonUD = true;
    g_OrderButtonLink = true;
    g_ComplButtonUD = false;
    g_ComplButtonLink = false;
}

bool OpenTest(const QString &path) {
    // The old test is dropped before loading, so after a failed open there is no previous test to
    // go back to.
    g_oTest = qd::xml::Document();
    if (!qd::loadTestFile(g_oTest, path).ok())
        return false;
    return CheckOpenedTest();
}

bool OpenTestText(const QString &xmlText) {
    g_oTest = qd::xml::Document();
    if (!g_oTest.loadXml(xmlText))
        return false;
    return CheckOpenedTest();
}

// The checks run from the document root to the version, the question count and the page size. A
// refused test is left in g_oTest, so callers must go by the return value and not by whether a
// document is there.
bool CheckOpenedTest() {
    if (g_oTest.documentElement().isNull())
        return false;
    // Compared as text: a missing version reads as "" and is refused with the same message as an
    // unknown one, and so is "1.0".
    const QString version = GetOptionText(QStringLiteral("version"));
    if (version != u"1" && version != u"2" && version != u"3") {
        const QString text =
            mdlLanguage::GetLangString(1150) + QStringLiteral("\r\n") +
            mdlLanguage::GetLangStringFormat(1151, "|1", QStringLiteral(QD_WEBSITE));
        qd::msgBoxText(text, qd::MsgIcon::Critical, qd::MsgButtons::Ok,
                       mdlLanguage::GetLangString(1152), nullptr, 1150, 1152);
        return false;
    }
    // Nothing could be asked: the caller reports the file as one that cannot be opened.
    if (GetQuestionCountOfTest() < 1)
        return false;
    // Nor can a test whose page would grow past what a page may hold (many answers under a big
    // answer line): building it would freeze the client.
    if (qd::firstOversizedPage(g_oTest, mdlLanguage::GetLangStringLong(55)) > 0)
        return false;
    return true;
}

Node QuestionOfTest(int qNum) {
    return questionIndex().quest(qNum);
}

int GetQuestionCountOfTest() {
    return questionIndex().count();
}

int GetAnswerCountOfTest(int qNum) {
    return QuestionOfTest(qNum).children(u"answer").size();
}

qd::QuestionType GetTypeQuest(int qNum) {
    return qd::questionType(QuestionOfTest(qNum));
}

// Both ends of the range are checked because the list counts from 0: with two answers, aIndex 2
// reads entry 1, while 0 and 3 give "".
QString GetAnswerText(int qIndex, int aIndex) {
    if (aIndex < 1)
        return {};
    const auto answers = QuestionOfTest(qIndex).children(u"answer");
    if (aIndex > answers.size())
        return {};
    return answers.at(aIndex - 1).child(u"text").text();
}

// An absent option and an empty one both read as ""; use HasOption where the difference matters.
QString GetOptionText(const QString &key) {
    return optionsNode().child(key).text();
}

bool HasOption(const QString &key) {
    return !optionsNode().child(key).isNull();
}

double GetAllPoint() {
    double sum = 0.0;
    for (int q : g_QuestOrder)
        sum += qd::readDecimal(QuestionOfTest(q).child(u"point").text());
    // Rounding removes the binary remainder of adding decimals: 0.1 + 0.2 sums to slightly over
    // 0.3, becomes 3000 after scaling and rounding, and comes back as 0.3.
    return std::round(sum * 10000.0) / 10000.0;
}

// Ordering questions ask for a shuffle whatever g_RandomAnsw says; the other types follow that
// flag. Also sets g_CountAnswer, which CreateResult uses as its row count.
void ShuffleAnswers(int qNum) {
    g_CountAnswer = GetAnswerCountOfTest(qNum);
    g_AnswOrder = qd::shuffleAnswers(
        g_CountAnswer, GetTypeQuest(qNum) == qd::QuestionType::Ordering || g_RandomAnsw, qd::rng());
}

// Builds on the order in g_AnswOrder, so ShuffleAnswers must have run for the same question just
// before.
void ShuffleCompliance(int qNum) {
    g_CountAnswer = GetAnswerCountOfTest(qNum);
    std::vector<int> left = g_AnswOrder;
    // Works on a copy fitted to this question's answer count, leaving g_AnswOrder as it is: an
    // order of five entries is cut to three for three answers, and a shorter one is filled up with
    // 0.
    left.resize(g_CountAnswer, 0);
    g_AnswOrder2 = qd::shuffleCompliance(left, qd::rng());
}

// Needs the opened test, the names, g_QuestOrder and g_RandomAnsw in place. Writes one info block,
// then one quest per entry of g_QuestOrder with one a per answer row. Shuffling happens here, in
// asking order, so calling it again replaces the document and draws new orders.
void CreateResult() {
    g_oResult = qd::xml::Document();
    g_oResult.appendChild(g_oResult.createProcessingInstruction(QStringLiteral("xml"),
                                                                QStringLiteral("version=\"1.0\"")));
    Node results = g_oResult.appendChild(g_oResult.createElement(QStringLiteral("results")));
    results.appendChild(g_oResult.createTextNode(QStringLiteral("\r\n\t")));
    Node result = results.appendChild(g_oResult.createElement(QStringLiteral("result")));
    result.appendChild(g_oResult.createTextNode(QStringLiteral("\r\n\t")));
    Node info = AddNode(result, QStringLiteral("info"), {});

    AddNode(info, QStringLiteral("version"), QStringLiteral("1"));
    // The start is the moment of this call, not g_StartTime; the end stays empty here.
    AddNode(info, QStringLiteral("starttime"), qd::writeDateTime(QDateTime::currentDateTime()));
    AddNode(info, QStringLiteral("endtime"), {});
    AddNode(info, QStringLiteral("testname"), g_TestName);
    // The test's digest and, for a test saved without it, that of its questions: both from one
    // serialisation of the test.
    const Node options = optionsNode();
    const Node storedQ = options.child(u"soft_hash_q");
    QString testHash;
    QString questionsHash;
    // A stored question digest is copied as it stands, so only the whole test needs digesting.
    if (storedQ) {
        testHash = qd::testDigest(g_oTest);
        questionsHash = storedQ.text();
    } else {
        std::tie(testHash, questionsHash) =
            mdlHashMD5::HashMD5WithPart(g_oTest, g_oTest.documentElement().child(u"questions"));
    }
    AddNode(info, QStringLiteral("testhash"), testHash);
    AddNode(info, QStringLiteral("compname"), GetCompName());
    AddNode(info, QStringLiteral("nt_username"), GetNTUserName());
    AddNode(info, QStringLiteral("username"), g_UserName);
    AddNode(info, QStringLiteral("usergroup"), g_UserGroup);
    // The scores are only starting values; all_point alone is worked out here, from the questions
    // asked and not from the whole test.
    AddNode(info, QStringLiteral("point"), QStringLiteral("0"));
    AddNode(info, QStringLiteral("all_point"), qd::decimalText(GetAllPoint()));
    AddNode(info, QStringLiteral("good_q"), QStringLiteral("0"));
    AddNode(info, QStringLiteral("verdikt"), {});
    AddNode(info, QStringLiteral("q_without_a"), QStringLiteral("0"));
    AddNode(info, QStringLiteral("count_tip_used"), QStringLiteral("0"));
    AddNode(info, QStringLiteral("point_tip"), QStringLiteral("0"));

    AddNode(info, QStringLiteral("soft_hash_q"), questionsHash);
    const Node category = g_oTest.documentElement().child(u"category");
    // Written only when the test has a category, so a reader must expect soft_hash_c to be absent.
    // A stored digest is preferred to computing one.
    if (category) {
        const Node storedC = options.child(u"soft_hash_c");
        AddNode(info, QStringLiteral("soft_hash_c"),
                storedC ? storedC.text() : mdlHashMD5::HashMD5(category));
    }

    for (int q : g_QuestOrder) {
        Node quest = AddNode(result, QStringLiteral("quest"), {});
        AddNode(quest, QStringLiteral("time_iq"), QStringLiteral("0"));
        AddNode(quest, QStringLiteral("point"), QStringLiteral("0"));
        // The place of a quest gives the asking order and rn the number in the test: an order of
        // 7, 2 writes rn 7 first, then rn 2.
        AddNode(quest, QStringLiteral("rn"), QString::number(q));
        AddNode(quest, QStringLiteral("is_used_tip"), QStringLiteral("0"));
        // ShuffleCompliance reads what ShuffleAnswers leaves, so these two keep this order. The
        // next question overwrites the globals; pos and sel are what preserves each question's
        // orders.
        ShuffleAnswers(q);
        ShuffleCompliance(q);
        const qd::QuestionType type = GetTypeQuest(q);
        for (int j = 1; j <= g_CountAnswer; ++j) {
            Node a = AddNode(quest, QStringLiteral("a"), {});
            const QString row = QString::number(j);
            // With g_AnswOrder 3, 1, 2 the first row gets pos 3, meaning row 1 shows the test's
            // third answer.
            AddNode(a, QStringLiteral("pos"), QString::number(g_AnswOrder[j - 1]));
            // The type decides what an untouched answer looks like: empty text for typed input,
            // the shuffled starting arrangement for matching and ordering, and 0 for the rest.
            switch (type) {
            case qd::QuestionType::TextInput:
                AddNode(a, QStringLiteral("sel"), {});
                break;
            case qd::QuestionType::Matching:
                AddNode(a, QStringLiteral("sel"), QString::number(g_AnswOrder2[j - 1]));
                AddNode(a, QStringLiteral("val1"), row);
                AddNode(a, QStringLiteral("val2"), row);
                break;
            case qd::QuestionType::Ordering:
                AddNode(a, QStringLiteral("sel"), QString::number(g_AnswOrder[j - 1]));
                AddNode(a, QStringLiteral("val1"), row);
                break;
            default:
                AddNode(a, QStringLiteral("sel"), QStringLiteral("0"));
                break;
            }
        }
    }
}

QString GetCompName() {
    // Trimmed again at the end, for blanks left at either side after TrimNulls.
    return mdlBrowse::TrimNulls(QSysInfo::machineHostName().trimmed()).trimmed();
}

QString GetNTUserName() {
    // Goes by the effective user id, so it names the account the process runs as. The C library
    // owns the record and may overwrite it on a later call, hence the immediate copy into a
    // QString. USER is the fallback for an id without an account entry.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Accepts the object name or the class name without its namespaces, so a class client::frmTest is
// found as "FRMTEST". Hidden top-level widgets count too.
bool IsFormLoaded(const QString &formName) {
    const auto widgets = QApplication::topLevelWidgets();
    for (const QWidget *w : widgets) {
        if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0 ||
            QString::fromLatin1(w->metaObject()->className())
                    .section(QStringLiteral("::"), -1)
                    .compare(formName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace mdlCommonFunction

} // namespace client
