/*
 * Builds the identities, arguments and texts of a review, and judges a received attempt and a
 * password against a test. Nothing is kept between calls; the functions are tied by the formats
 * they share. A reply made by replyFor is what tagAfterReply reads, and the tag it writes is taken
 * apart again by tagPath and tagPassword.
 */
#include "common/ReviewExchange.h"

#include "common/mdlHashMD5.h"
#include "common/resultfile.h"

#include <QRandomGenerator>

namespace qd::review {

QString newReviewId() {
    QString out;
    // Each number is padded to eight digits, so 0x1f gives "0000001f" and the id keeps its full
    // length.
    for (int i = 0; i < 4; ++i)
        out += QStringLiteral("%1").arg(qulonglong(QRandomGenerator::system()->generate()), 8, 16,
                                        QChar(u'0'));
    return out.toUpper();
}

QString waitIdentity(const QString &id) {
    return id.isEmpty() ? kWaitCaption : kWaitCaption + QStringLiteral(" #") + id;
}

QString parentIdentity(const QString &viewerCaption, const QString &id) {
    return viewerCaption + QStringLiteral(" #") + id;
}

QStringList clientArguments(const QString &parentCaption, const QString &testPath) {
    return {QStringLiteral("/parent"), parentCaption, QStringLiteral("/preview"), testPath};
}

bool isAcceptableTestPath(const QString &path) {
    return !path.isEmpty() && !path.contains(u'\n') && !path.contains(u'\r') &&
           !path.contains(QChar(0));
}

QString tagPath(const QString &tag) {
    return tag.section(u'\n', 0, 0);
}

// The last line feed counts, so the newest password wins: "t\na\nb" gives "b", while tagPath still
// gives "t".
QString tagPassword(const QString &tag) {
    const qsizetype lf = tag.lastIndexOf(u'\n');
    return lf < 0 ? QString() : tag.mid(lf + 1);
}

// An empty reply is not the code 0: it adds a bare line feed, which tagPassword reads as an empty
// password.
QString tagAfterReply(const QString &argument, const QString &reply) {
    if (!reply.isEmpty() && reply.front() == QChar(0))
        return argument;
    return argument + u'\n' + reply;
}

QString attemptText(const qd::xml::Node &result) {
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n<results>") + result.xml() +
           QStringLiteral("</results>");
}

namespace {

// The text of an option or an attempt field; nullopt when the element is absent.
std::optional<QString> field(const qd::xml::Node &parent, QStringView name) {
    const qd::xml::Node n = parent.child(name);
    if (n.isNull())
        return std::nullopt;
    return n.text();
}

// Absent or empty digests never count as equal, so two files that both lack them do not pass as
// unchanged.
bool sameSoftDigest(const std::optional<QString> &attempt, const std::optional<QString> &test) {
    return attempt && test && !attempt->isEmpty() && *attempt == *test;
}

} // namespace

Fit examineAttempt(const qd::xml::Document &received, const qd::xml::Document &test) {
    const qd::xml::Node root = received.documentElement();
    const qd::xml::Node info = root.child(u"result").child(u"info");
    if (!isResultRoot(root.nodeName()) || info.child(u"testhash").isNull())
        return Fit::Refuse;
    const QString testHash = info.child(u"testhash").text();
    // The digest of the whole test settles it at once; the soft digests matter only after the test
    // was edited.
    if (mdlHashMD5::DocumentDigest(test).matches(testHash))
        return Fit::Accept;
    const qd::xml::Node options = test.documentElement().child(u"options");
    const bool questions =
        sameSoftDigest(field(info, u"soft_hash_q"), field(options, u"soft_hash_q"));
    const bool grading =
        sameSoftDigest(field(info, u"soft_hash_c"), field(options, u"soft_hash_c"));
    // Changed questions refuse the attempt even when the grading digest is equal. A missing
    // grading digest gives the warning, not a refusal.
    if (!questions)
        return Fit::Refuse;
    return grading ? Fit::Accept : Fit::WarnGrading;
}

bool checkCmdPassword(const QString &password, const qd::xml::Document &test) {
    const qd::xml::Node options = test.documentElement().child(u"options");
    const QString view = options.child(u"pass_view").text();
    // Without the emptiness check, an empty password would be accepted for a test that has only
    // `pass` set.
    if (!view.isEmpty() && view == password)
        return true;
    return options.child(u"pass").text() == password;
}

bool isPreviewPasswordRight(const QString &entry, const qd::xml::Document &test) {
    const qd::xml::Node options = test.documentElement().child(u"options");
    const QString view = options.child(u"pass_view").text();
    return entry == options.child(u"pass").text() || (!view.isEmpty() && entry == view);
}

std::optional<QString> replyFor(const QString &cmdPassword, bool cmdAccepted,
                                const std::optional<QString> &typed) {
    if (!cmdAccepted)
        return typed; // the typed password (nullopt: cancelled, nothing is sent)
    // The code 0 reports acceptance without a password, so the tag stays as it was. An accepted
    // non-empty password needs no reply.
    if (cmdPassword.isEmpty())
        return QString(QChar(0));
    return std::nullopt;
}

} // namespace qd::review
