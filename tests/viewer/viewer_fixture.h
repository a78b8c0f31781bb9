/*
 * Builds small result and test files as XML text and writes them enciphered for the viewer's
 * tests. A test fills in an Attempt, resultXml and resultsXml turn a list of them into one
 * document, and writeResultFile enciphers it with the result password; testXml and writeTestFile
 * do the same for a test file with the test password. Optional values pass through element(),
 * which decides whether a tag appears at all. Nothing is kept between calls.
 */
#pragma once
// Small result and test files for the viewer's tests, written as XML so each case shows what it
// holds, enciphered as the client and the editor write them.
#include "common/CryptAPI.h"
#include "common/passwords.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace fixture {

// The defaults describe one finished attempt with 3 of 5 points, so a case sets only the fields it
// is about. testHash is null by default as well, so its element is left out until a case sets it.
struct Attempt {
    QString user = QStringLiteral("Иванов");
    QString group = QStringLiteral("10А");
    QString test = QStringLiteral("Физика");
    QString start = QStringLiteral("26.12.2026 10:00:00");
    QString end = QStringLiteral("26.12.2026 10:12:30");
    QString point = QStringLiteral("3");
    QString allPoint = QStringLiteral("5");
    QString verdict = QStringLiteral("хорошо");
    QString good = QStringLiteral("3");
    int quests = 5;
    QString testHash;
    QString softQ; // null: no element
    QString softC; // null: no element
    QString withoutAnswer = QStringLiteral("1");
    QString tipsUsed;  // null: no element
    QString tipsPoint; // null: no element
};

// Null and empty differ here: a null value gives no element, an empty one gives an element without
// text. The value is escaped, so a<b is stored as a&lt;b. Both arguments go in with one arg()
// call, so a %1 inside a value is not filled in again.
inline QString element(const QString &name, const QString &value) {
    if (value.isNull())
        return {};
    return QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
}

inline QString resultXml(const Attempt &a) {
    QString x = QStringLiteral("<result><info>");
    x += element("username", a.user) + element("usergroup", a.group) + element("testname", a.test) +
         element("starttime", a.start) + element("endtime", a.end) + element("point", a.point) +
         element("all_point", a.allPoint) + element("verdikt", a.verdict) +
         element("good_q", a.good) + element("q_without_a", a.withoutAnswer) +
         element("count_tip_used", a.tipsUsed) + element("point_tip", a.tipsPoint) +
         element("testhash", a.testHash) + element("soft_hash_q", a.softQ) +
         element("soft_hash_c", a.softC);
    x += QStringLiteral("</info>");
    // Questions are numbered from 1 and all hold the same answer, with position 1 selected. With
    // quests at 0 the result has no quest element.
    for (int i = 1; i <= a.quests; ++i)
        x += QStringLiteral("<quest><rn>%1</rn><a><pos>1</pos><sel>1</sel></a></quest>").arg(i);
    return x + QStringLiteral("</result>");
}

inline QString resultsXml(const QList<Attempt> &attempts) {
    QString x = QStringLiteral("<?xml version=\"1.0\"?>\r\n<results>");
    for (const Attempt &a : attempts)
        x += resultXml(a);
    return x + QStringLiteral("</results>");
}

// Creates the missing folders above the file first, so a case may name a path in a folder that
// does not exist yet. The return value is that of the enciphering write.
inline bool writeEnciphered(const QString &path, const QString &text, const QString &password) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return CryptAPI().EncryptFile(text, path, password);
}

inline bool writeResultFile(const QString &path, const QList<Attempt> &attempts) {
    return writeEnciphered(path, resultsXml(attempts), qd::resultFilePassword());
}

// A small test; `question` and `grade` tell tests apart, `author` changes only a setting.
inline QString testXml(const QString &question, const QString &grade, const QString &softQ,
                       const QString &softC, const QString &author = QStringLiteral("A")) {
    // Only question is escaped here; author and grade go in as given and must already be valid XML
    // text. A null softQ or softC leaves its element out.
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n<test><type>0</type><questions><quest>"
                          "<type>1</type><question>%1</question><answer><text>a</text>"
                          "<is_right>1</is_right></answer><point>1</point></quest></questions>"
                          "<options><version>3</version><author>%2</author>%3%4</options>"
                          "<category><cat><level>0</level><condition>3</condition><name>%5</name>"
                          "</cat></category></test>")
        .arg(question.toHtmlEscaped(), author, element("soft_hash_q", softQ),
             element("soft_hash_c", softC), grade);
}

inline bool writeTestFile(const QString &path, const QString &xml) {
    return writeEnciphered(path, xml, qd::testFilePassword());
}

} // namespace fixture
