// The question page built from hostile templates: NUL-separated page template, answer template,
// question and answers (each RTF or plain text). Any of them gives a page, and every answer's
// place lies inside it.
#include "fuzz_support.h"

#include "common/template_filler.h"
#include "platform/codepage/codepage.h"
#include "platform/rtf/rtf.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    qdfuzz::ensureApplication(true);
    const QList<QByteArrayView> in = qdfuzz::parts(qdfuzz::bytes(data, size), 3 + 64);
    auto text = [&](int i) {
        return i < in.size() ? qd::codepage::toUnicode(in.at(i)) : QString();
    };
    qd::QuestionPage page;
    page.pageTemplate = text(0);
    page.answerTemplate = text(1);
    page.question = text(2);
    for (int i = 3; i < in.size(); ++i)
        page.answers << text(i);
    page.withAnswerBlock = !page.answers.isEmpty() || size % 2 == 0;

    QTextDocument doc;
    const auto spans = qd::buildQuestionPage(doc, page);
    const int length = int(qd::rtf::storyText(doc).size());
    for (const auto &[start, count] : spans) {
        QD_FUZZ_CHECK(start >= 0 && count >= 0);
        QD_FUZZ_CHECK(start + count <= length);
    }
    (void)qd::rtf::write(doc);
    QTextDocument block;
    qd::readAnswerBlock(block, page.answerTemplate, int(page.answers.size()));
    return 0;
}
