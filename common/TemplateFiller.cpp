/*
 * Fills the placeholders of a page template in a text document and reports where each answer
 * landed. buildQuestionPage loads the template, places the question, then puts one joined block of
 * answer templates at "?02?" and fills that block answer by answer. The filler remembers the
 * ranges of inserted values, so placeholder text inside a question or an answer is not taken for a
 * real one. load must come first, as it clears those ranges.
 */
#include "common/TemplateFiller.h"

#include "platform/rtf/rtf.h"

#include <QTextDocument>

#include <algorithm>

namespace qd {

QString joinAnswerBlock(const QString &answerTemplate, int n) {
    if (n < 1 || answerTemplate.isEmpty())
        return {};
    QString copy = answerTemplate;
    const bool isRtf = rtf::isRtf(QStringView(copy));
    if (isRtf) {
        // Text after the closing brace is cut, because the joining below relies on the brace being
        // the last character.
        const qsizetype lastBrace = copy.lastIndexOf(QLatin1Char('}'));
        if (lastBrace >= 0)
            copy.truncate(lastBrace + 1);
    }
    if (!isRtf || copy.size() < 2)
        return copy.repeated(n);
    const QStringView body = QStringView(copy).mid(1);
    QString block;
    block.reserve(copy.size() * n);
    block = copy;
    // Each turn drops the closing brace and adds the template without its opening one, giving one
    // RTF group: "{A}" becomes "{AA}", then "{AAA}".
    for (int k = 1; k < n; ++k) {
        block.chop(1);
        block += body;
    }
    return block;
}

TemplateFiller::TemplateFiller(QTextDocument &doc) : doc_(doc) {}

void TemplateFiller::load(const QString &templateText) {
    rtf::read(doc_, templateText);
    values_.clear();
}

// Ranges are half-open and sorted by start, which allows the early break. A token at 5 to 9 does
// not touch a value at 9 to 12.
bool TemplateFiller::insideValue(int from, int to) const {
    for (const auto &[start, end] : values_) {
        if (start >= to)
            break;
        if (end > from)
            return true;
    }
    return false;
}

std::pair<int, int> TemplateFiller::replace(const QString &token, const QString &value,
                                            bool protect) {
    if (token.isEmpty())
        return {-1, 0};
    int from = 0;
    int at = -1;
    for (;;) {
        at = rtf::find(doc_, token, from, -1, rtf::FindOption::MatchCase);
        if (at < 0)
            return {-1, 0};
        if (!insideValue(at, at + static_cast<int>(token.size())))
            break;
        from = at + 1;
    }
    const int tokenEnd = at + static_cast<int>(token.size());
    const int before = doc_.characterCount();
    int end;
    if (!value.isEmpty() && rtf::isRtf(QStringView(value)))
        end = rtf::replaceRtf(doc_, at, tokenEnd, value);
    else
        end = rtf::replaceText(doc_, at, tokenEnd, value);
    // The shift is measured on the document, since RTF source is longer than the text it yields.
    // If 4 characters become 10, a range at 20 to 25 moves to 26 to 31.
    const int delta = doc_.characterCount() - before;
    for (auto &range : values_) {
        if (range.first >= tokenEnd) {
            range.first += delta;
            range.second += delta;
        }
    }
    if (protect && end > at) {
        values_.emplace_back(at, end);
        std::sort(values_.begin(), values_.end());
    }
    return {at, end - at};
}

std::vector<std::pair<int, int>> buildQuestionPage(QTextDocument &doc, const QuestionPage &page) {
    TemplateFiller filler(doc);
    return buildQuestionPage(filler, page);
}

std::vector<std::pair<int, int>> buildQuestionPage(TemplateFiller &filler,
                                                   const QuestionPage &page) {
    const auto token1 = QStringLiteral("?01?");
    const auto token2 = QStringLiteral("?02?");
    const int n = static_cast<int>(page.answers.size());
    std::vector<std::pair<int, int>> spans(page.withAnswerBlock ? n : 0, {0, 0});

    filler.load(page.pageTemplate);
    filler.replace(token1, page.question);
    if (!page.withAnswerBlock) {
        filler.replace(token2, QString());
        return spans;
    }
    // The block stays unprotected; otherwise the searches for its own tokens would skip it and no
    // answer would be placed.
    filler.replace(token2, joinAnswerBlock(page.answerTemplate, n), false);
    // A later replacement may lie before a span already taken (an answer line without "?02?"
    // sends its answer further down the page): move such spans with the text.
    std::vector<bool> placed(spans.size(), false);
    auto follow = [&](const QString &token, const QString &value) {
        const auto [at, length] = filler.replace(token, value);
        if (at < 0)
            return std::pair{at, length};
        const int tokenEnd = at + static_cast<int>(token.size());
        const int shift = length - static_cast<int>(token.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            if (placed[i] && spans[i].first >= tokenEnd)
                spans[i].first += shift;
        }
        return std::pair{at, length};
    };
    // Each search takes the first free token from the top, so answers must be filled in order for
    // answer k to reach copy k.
    for (int k = 0; k < n; ++k) {
        follow(token1, QString::number(k + 1));
        const auto [start, length] = follow(token2, page.answers.at(k));
        // An answer that found no token keeps the span {0, 0} and is left out of later shifts.
        if (start >= 0) {
            spans[k] = {start, length};
            placed[k] = true;
        }
    }
    return spans;
}

} // namespace qd
