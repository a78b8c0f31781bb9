#include "common/template_filler.h"

#include "common/file_format.h"
#include "platform/rtf/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace qd {

namespace {

const QString kQuestionToken = QStringLiteral("?01?");
const QString kAnswerToken = QStringLiteral("?02?");
constexpr int kTokenLength = 4;

enum TokenKind { Number = 1, Answer = 2 };

struct Token {
    int pos;
    TokenKind kind;
    int value = -1; // index of the value it gets; -1: it stays as written
};

// The tokens of a document's text in order. Where two would overlap the first is taken.
std::vector<Token> tokensOf(const QTextDocument &doc) {
    const QString story = rtf::storyText(doc);
    std::vector<Token> tokens;
    for (qsizetype at = story.indexOf(QLatin1Char('?')); at >= 0;
         at = story.indexOf(QLatin1Char('?'), at)) {
        const QStringView here = QStringView(story).mid(at, kTokenLength);
        if (here == kQuestionToken || here == kAnswerToken) {
            tokens.push_back({int(at), here == kQuestionToken ? Number : Answer});
            at += kTokenLength;
        } else {
            ++at;
        }
    }
    return tokens;
}

// Puts value in place of the token at pos: an RTF with its own formats, or a plain text in the
// token's format. Returns the value's length in the document.
int putValue(QTextDocument &doc, int pos, const QString &value) {
    const int end = !value.isEmpty() && rtf::isRtf(QStringView(value))
                        ? rtf::replaceRtf(doc, pos, pos + kTokenLength, value)
                        : rtf::replaceText(doc, pos, pos + kTokenLength, value);
    return end - pos;
}

qsizetype saturatedAdd(qsizetype a, qsizetype b) {
    return a > std::numeric_limits<qsizetype>::max() - b ? std::numeric_limits<qsizetype>::max()
                                                         : a + b;
}

} // namespace

void readAnswerBlock(QTextDocument &doc, const QString &answerTemplate, int n) {
    if (n < 1 || answerTemplate.isEmpty()) {
        rtf::read(doc, QString());
        return;
    }
    QString copy = answerTemplate;
    const bool isRtf = rtf::isRtf(QStringView(copy));
    if (isRtf) {
        const qsizetype lastBrace = copy.lastIndexOf(QLatin1Char('}'));
        if (lastBrace >= 0)
            copy.truncate(lastBrace + 1);
    }
    if (!isRtf || copy.size() < 2) {
        // Plain text: the copies follow each other as they are.
        QTextDocument one;
        rtf::read(one, copy);
        const QString text = one.toPlainText();
        rtf::read(doc, QString());
        QTextCursor cursor(&doc);
        cursor.beginEditBlock();
        for (int k = 0; k < n; ++k)
            cursor.insertText(text);
        cursor.endEditBlock();
        return;
    }
    if (n == 1) {
        rtf::read(doc, copy);
        return;
    }
    // The pieces of the splice: the first copy without its closing brace, the middle ones without
    // both, the last without its opening one. An RTF held in a QString is read as its bytes.
    const QByteArray first = rtf::toRtfBytes(copy.chopped(1));
    const QByteArray middle = rtf::toRtfBytes(copy.mid(1).chopped(1));
    const QByteArray last = rtf::toRtfBytes(copy.mid(1));
    std::vector<QByteArrayView> pieces(std::size_t(n), QByteArrayView{middle});
    pieces.front() = QByteArrayView(first);
    pieces.back() = QByteArrayView(last);
    rtf::read(doc, std::span<const QByteArrayView>(pieces));
}

TemplateFiller::TemplateFiller(QTextDocument &doc) : m_doc(doc) {}

void TemplateFiller::load(const QString &templateText) {
    rtf::read(m_doc, templateText);
    m_values.clear();
}

bool TemplateFiller::insideValue(int from, int to) const {
    for (const auto &[start, end] : m_values) {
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
        at = rtf::find(m_doc, token, from, -1, rtf::FindOption::MatchCase);
        if (at < 0)
            return {-1, 0};
        if (!insideValue(at, at + static_cast<int>(token.size())))
            break;
        from = at + 1;
    }
    const int tokenEnd = at + static_cast<int>(token.size());
    const int before = m_doc.characterCount();
    int end;
    if (!value.isEmpty() && rtf::isRtf(QStringView(value)))
        end = rtf::replaceRtf(m_doc, at, tokenEnd, value);
    else
        end = rtf::replaceText(m_doc, at, tokenEnd, value);
    const int delta = m_doc.characterCount() - before;
    for (auto &range : m_values) {
        if (range.first >= tokenEnd) {
            range.first += delta;
            range.second += delta;
        }
    }
    if (protect && end > at) {
        m_values.emplace_back(at, end);
        std::sort(m_values.begin(), m_values.end());
    }
    return {at, end - at};
}

qsizetype pageSourceSize(qsizetype pageTemplate, qsizetype answerTemplate, qsizetype question,
                         qsizetype answerCount, qsizetype answersTotal, bool withAnswerBlock) {
    qsizetype size = saturatedAdd(pageTemplate, question);
    if (!withAnswerBlock)
        return size;
    const qsizetype lines =
        answerCount > 0 && answerTemplate > std::numeric_limits<qsizetype>::max() / answerCount
            ? std::numeric_limits<qsizetype>::max()
            : answerTemplate * std::max<qsizetype>(answerCount, 0);
    return saturatedAdd(saturatedAdd(size, lines), answersTotal);
}

qsizetype pageSourceSize(const QuestionPage &page) {
    qsizetype answers = 0;
    for (const QString &a : page.answers)
        answers = saturatedAdd(answers, a.size());
    return pageSourceSize(page.pageTemplate.size(), page.answerTemplate.size(),
                          page.question.size(), page.answers.size(), answers, page.withAnswerBlock);
}

qsizetype rtfParagraphs(QStringView rtf) {
    qsizetype count = 0;
    for (qsizetype at = rtf.indexOf(u'\\'); at >= 0; at = rtf.indexOf(u'\\', at + 1)) {
        const QStringView word = rtf.sliced(at + 1);
        qsizetype len = 0;
        if (word.startsWith(u"par"))
            len = 3;
        else if (word.startsWith(u"line"))
            len = 4;
        if (len == 0 || (word.size() > len && word[len].isLetter()))
            continue; // \pard, \lineN... are not breaks
        ++count;
    }
    return count;
}

qsizetype pageParagraphs(const QuestionPage &page) {
    qsizetype count = saturatedAdd(rtfParagraphs(page.pageTemplate), rtfParagraphs(page.question));
    if (!page.withAnswerBlock)
        return count;
    const qsizetype perAnswer = rtfParagraphs(page.answerTemplate);
    for (const QString &a : page.answers)
        count = saturatedAdd(count, saturatedAdd(perAnswer, rtfParagraphs(a)));
    return count;
}

int firstOversizedPage(const xml::Document &test, const QString &defaultPageTemplate) {
    const xml::Node root = test.documentElement();
    const xml::Node options = root.child(u"options");
    QString pageText = options.child(u"template_common").text();
    if (pageText.trimmed().isEmpty())
        pageText = defaultPageTemplate;
    const qsizetype pageTemplate = pageText.size();
    const QString answerText = options.child(u"template_answer").text();
    const qsizetype answerTemplate = answerText.size();
    const qsizetype pageBreaks = rtfParagraphs(pageText), answerBreaks = rtfParagraphs(answerText);
    int number = 0;
    for (const xml::Node &quest : root.child(u"questions").children(u"quest")) {
        ++number;
        const QuestionType type = questionType(quest);
        const bool choice = type != QuestionType::TextInput && type != QuestionType::Matching &&
                            type != QuestionType::Ordering;
        qsizetype count = 0, answers = 0;
        const QString question = quest.child(u"question").text();
        qsizetype breaks = saturatedAdd(pageBreaks, rtfParagraphs(question));
        if (choice) {
            for (const xml::Node &answer : quest.children(u"answer")) {
                ++count;
                const QString text = answer.child(u"text").text();
                answers = saturatedAdd(answers, text.size());
                breaks = saturatedAdd(breaks, saturatedAdd(answerBreaks, rtfParagraphs(text)));
            }
        }
        if (pageSourceSize(pageTemplate, answerTemplate, question.size(), count, answers, choice) >
                kMaxPageSource ||
            breaks > kMaxPageParagraphs)
            return number;
    }
    return 0;
}

std::vector<std::pair<int, int>> buildQuestionPage(QTextDocument &doc, const QuestionPage &page) {
    TemplateFiller filler(doc);
    return buildQuestionPage(filler, page);
}

// The page's tokens take their values in document order, the first "?01?" the question and the
// first "?02?" the answer block; then, in the page with the block in place, each further "?01?"
// the next row number and each further "?02?" the next answer. That is what replacing the first
// remaining token again and again gives, without searching the page for each replacement; the
// values are then put in from the front, each where its token was plus what the values before it
// added.
std::vector<std::pair<int, int>> buildQuestionPage(TemplateFiller &filler,
                                                   const QuestionPage &page) {
    QTextDocument &doc = filler.document();
    const int n = static_cast<int>(page.answers.size());
    const bool fits =
        pageSourceSize(page) <= kMaxPageSource && pageParagraphs(page) <= kMaxPageParagraphs;
    const bool withBlock = page.withAnswerBlock && fits;
    std::vector<std::pair<int, int>> spans(page.withAnswerBlock ? n : 0, {0, 0});

    filler.load(page.pageTemplate);
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    QTextCursor editBlock(&doc);
    editBlock.beginEditBlock();

    std::vector<Token> pageTokens = tokensOf(doc);
    int questionAt = -1, blockAt = -1;
    for (int i = 0; i < int(pageTokens.size()); ++i) {
        if (questionAt < 0 && pageTokens[i].kind == Number)
            questionAt = i;
        else if (blockAt < 0 && pageTokens[i].kind == Answer)
            blockAt = i;
    }

    QTextDocument block;
    std::vector<Token> blockTokens;
    // Inserting the block drops its last paragraph mark, or the whole last paragraph when that is
    // empty. Whether it is empty must be judged on the block as written, as when its tokens were
    // replaced in the page: the tokens of the last paragraph (an empty answer, or one ending in a
    // paragraph mark, could empty it) take their values only once the block is in the page.
    std::size_t lateTokens = 0;
    if (withBlock && blockAt >= 0) {
        rtf::chargePicturesTo(block, doc);
        block.setDefaultFont(doc.defaultFont());
        block.setUndoRedoEnabled(false);
        readAnswerBlock(block, page.answerTemplate, n);
        blockTokens = tokensOf(block);
        const int lastParagraph = block.lastBlock().position();
        lateTokens =
            std::size_t(std::count_if(blockTokens.begin(), blockTokens.end(),
                                      [&](const Token &t) { return t.pos >= lastParagraph; }));
    }

    // Values: the row numbers and answers in the order their tokens stand.
    int numbers = 0, answers = 0;
    auto assign = [&](Token &t) {
        if (!withBlock)
            return;
        if (t.kind == Number && numbers < n)
            t.value = numbers++;
        else if (t.kind == Answer && answers < n)
            t.value = answers++;
    };
    for (int i = 0; i < int(pageTokens.size()); ++i) {
        if (i == blockAt) {
            for (Token &t : blockTokens)
                assign(t);
        } else if (i != questionAt) {
            assign(pageTokens[i]);
        }
    }

    std::vector<std::pair<int, int>> values; // protected values, in document order
    // Puts the value of the token standing at pos of target; base: where target's text stands in
    // the page once in place. Returns the value's length.
    auto putToken = [&](QTextDocument &target, const Token &t, int pos, int base) {
        const QString value =
            t.kind == Number ? QString::number(t.value + 1) : page.answers.at(t.value);
        const int length = putValue(target, pos, value);
        if (t.kind == Answer)
            spans[std::size_t(t.value)] = {base + pos, length};
        if (length > 0)
            values.emplace_back(base + pos, base + pos + length);
        return length;
    };
    // Fills tokens [from, to) of target, each standing at its pos plus shift; returns the shift
    // after them.
    auto fill = [&](QTextDocument &target, const std::vector<Token> &tokens, std::size_t from,
                    std::size_t to, int shift, int base) {
        for (std::size_t k = from; k < to; ++k)
            if (tokens[k].value >= 0)
                shift += putToken(target, tokens[k], tokens[k].pos + shift, base) - kTokenLength;
        return shift;
    };

    // The page's own tokens from the front; the block is filled on its own when its turn comes,
    // then put in as a whole.
    int shift = 0;
    for (int i = 0; i < int(pageTokens.size()); ++i) {
        const Token &t = pageTokens[i];
        const int pos = t.pos + shift;
        int length = kTokenLength;
        if (i == questionAt) {
            length = putValue(doc, pos, page.question);
            if (length > 0)
                values.emplace_back(pos, pos + length);
        } else if (i == blockAt) {
            if (withBlock) {
                const std::size_t early = blockTokens.size() - lateTokens;
                const int blockShift = fill(block, blockTokens, 0, early, 0, pos);
                QTextCursor at(&doc);
                at.setPosition(pos);
                at.setPosition(pos + kTokenLength, QTextCursor::KeepAnchor);
                rtf::insert(at, block);
                length = at.position() - pos;
                length += fill(doc, blockTokens, early, blockTokens.size(), pos + blockShift, 0) -
                          (pos + blockShift);
            } else {
                length = putValue(doc, pos, QString());
            }
        } else if (t.value >= 0) {
            length = putToken(doc, t, pos, 0);
        }
        shift += length - kTokenLength;
    }

    editBlock.endEditBlock();
    doc.setUndoRedoEnabled(undo);
    filler.setValues(std::move(values));
    return spans;
}

} // namespace qd
