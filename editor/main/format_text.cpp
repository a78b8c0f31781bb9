/*
 * Pushes one set of text attributes into the RTF strings held in a test's XML. Each chosen text
 * goes through a temporary QTextDocument and comes back as RTF into the same node, so the caller's
 * document is changed in place.
 */
#include "editor/main/format_text.h"

#include "common/file_format.h"

#include <QTextDocument>

namespace qd::editor {

using qd::xml::Node;

QString formatRtfText(const QString &rtf, const qd::rtf::RangeFormat &format) {
    QTextDocument doc;
    qd::rtf::read(doc, rtf);
    // The range from 0 to -1 covers the whole text.
    qd::rtf::applyFormat(doc, 0, -1, format);
    return qd::rtf::writeString(doc);
}

int applyBatchFormat(const qd::xml::Document &test, const qd::rtf::RangeFormat &format,
                     const FormatAreas &areas) {
    int changed = 0;
    const auto rewrite = [&](Node element) {
        if (element.isNull())
            return;
        element.setText(formatRtfText(element.text(), format));
        ++changed;
    };
    for (Node quest : test.documentElement().child(u"questions").children(u"quest")) {
        const qd::QuestionType type = qd::questionType(quest);
        if (areas.questions)
            rewrite(quest.child(u"question"));
        if (areas.answers && type != qd::QuestionType::TextInput) {
            for (Node answer : quest.children(u"answer")) {
                rewrite(answer.child(u"text"));
                if (type == qd::QuestionType::Matching)
                    rewrite(answer.child(u"text2"));
            }
        }
        // Empty tips and theory texts are skipped and not counted; question and answer texts are
        // rewritten even when empty.
        if (areas.tips && !quest.child(u"tip").text().isEmpty())
            rewrite(quest.child(u"tip"));
        if (areas.theory && !quest.child(u"instruction").text().isEmpty())
            rewrite(quest.child(u"instruction"));
    }
    return changed;
}

} // namespace qd::editor
