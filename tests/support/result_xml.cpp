/*
 * Builds result files from Attempt values and checks what a program left in such a file. Writing
 * goes from element through resultXml and resultsXml to writeResultFile; names reads the user
 * names back, and lostOrTwice compares them with those reported as stored. The user name is the
 * sole key of that comparison, so attempts checked this way need distinct names.
 */
#include "support/result_xml.h"

#include "common/passwords.h"
#include "common/resultfile.h"
#include "platform/xml/xml.h"
#include "support/files.h"

#include <QSet>

namespace fixture {

QString element(const QString &name, const QString &value) {
    // Null and empty differ: a null value leaves the element out, an empty one gives
    // "<point></point>".
    if (value.isNull())
        return {};
    // Both arguments go in with one arg call, so a value that contains "%1" is not substituted
    // again.
    return QStringLiteral("<%1>%2</%1>").arg(name, value.toHtmlEscaped());
}

QString resultXml(const Attempt &a) {
    QString x = QStringLiteral("<result><info>");
    x += element("username", a.user) + element("usergroup", a.group) + element("testname", a.test) +
         element("starttime", a.start) + element("endtime", a.end) + element("point", a.point) +
         element("all_point", a.allPoint) + element("verdikt", a.verdict) +
         element("good_q", a.good) + element("q_without_a", a.withoutAnswer) +
         element("count_tip_used", a.tipsUsed) + element("point_tip", a.tipsPoint) +
         element("testhash", a.testHash) + element("soft_hash_q", a.softQ) +
         element("soft_hash_c", a.softC);
    x += QStringLiteral("</info>");
    // With quests = 2 this writes rn 1 and rn 2, each with one selected answer; the totals above
    // come from their own fields and do not follow this count.
    for (int i = 1; i <= a.quests; ++i)
        x += QStringLiteral("<quest><rn>%1</rn><a><pos>1</pos><sel>1</sel></a></quest>").arg(i);
    return x + QStringLiteral("</result>");
}

QString resultsXml(const QList<Attempt> &attempts) {
    QString x = QStringLiteral("<?xml version=\"1.0\"?>\r\n<results>");
    for (const Attempt &a : attempts)
        x += resultXml(a);
    return x + QStringLiteral("</results>");
}

bool writeResultFile(const QString &path, const QList<Attempt> &attempts) {
    return writeEnciphered(path, resultsXml(attempts), qd::resultFilePassword());
}

std::optional<QStringList> names(const QString &path) {
    const qd::ResultFileRead read = qd::readResultFile(path);
    if (!read.status.ok())
        return std::nullopt;
    const qd::xml::Document &doc = read.document;
    QStringList out;
    for (const qd::xml::Node &r : doc.documentElement().children(u"result"))
        out << r.child(u"info").child(u"username").text();
    return out;
}

QString lostOrTwice(const QStringList &reported, const QStringList &present) {
    const QSet<QString> there(present.begin(), present.end());
    // The set drops repeats: A, B, A has three entries but a set of two.
    if (there.size() != present.size())
        return QStringLiteral("an attempt is in the file twice");
    // The check goes one way: a name that is present but was not reported is accepted.
    for (const QString &r : reported)
        if (!there.contains(r))
            return QStringLiteral("reported stored but not in the file: ") + r;
    return {};
}

} // namespace fixture
