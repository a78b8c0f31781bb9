// A test file (its deciphered text) to question pages: any bytes load as a test or are refused,
// and each question of a test that loads gives a page.
#include "fuzz_support.h"

#include "common/option_keys.h"
#include "common/template_filler.h"
#include "common/testfile.h"
#include "platform/rtf/rtf.h"
#include "platform/xml/xml.h"

#include <QTextDocument>

namespace {

// A test names the built-in templates by a placeholder; stand-ins of the same shape.
QString templateOr(const QString &stored, const char *builtIn) {
    return stored.startsWith(u'@') || stored.trimmed().isEmpty() ? QString::fromLatin1(builtIn)
                                                                 : stored;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(true);
    qd::xml::Document doc;
    if (!doc.loadAnsi(qdfuzz::bytes(data, size)) || !qd::isTestDocument(doc))
        return 0;
    (void)qd::testDigest(doc);
    const QString pageTemplate =
        templateOr(qd::testoptions::value(doc, u"template_common"),
                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ?01?\\par ?02?\\par}");
    const QString answerTemplate =
        templateOr(qd::testoptions::value(doc, u"template_answer"),
                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ?01? ?02?\\par}");
    int pages = 0;
    for (const qd::xml::Node &quest : doc.documentElement().selectNodes(u"questions/quest")) {
        if (++pages > 8)
            break;
        qd::QuestionPage page;
        page.pageTemplate = pageTemplate;
        page.answerTemplate = answerTemplate;
        page.question = quest.child(u"question").text();
        for (const qd::xml::Node &answer : quest.children(u"answer")) {
            if (page.answers.size() >= 64)
                break;
            page.answers << answer.child(u"text").text();
        }
        QTextDocument target;
        const auto spans = qd::buildQuestionPage(target, page);
        const int length = int(qd::rtf::storyText(target).size());
        for (const auto &[start, count] : spans)
            QD_FUZZ_CHECK(start >= 0 && count >= 0 && start + count <= length);
    }
    return 0;
}
