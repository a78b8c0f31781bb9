#pragma once
// Filling the page templates of a test: the question page of the client and the editor's preview.
//
// A template is an RTF document holding four-character tokens ("?01?"). Each replacement takes the
// first remaining occurrence of its token. Tokens are looked for only in template text: the texts
// put in for a question or an answer are never searched again, so a question that itself contains
// "?02?" keeps it as written and cannot swallow the answer block.
#include "platform/xml/xml.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QTextDocument;

namespace qd {

// Reads the answer block of n answer lines into doc: n copies of the answer template spliced into
// one RTF group, read copy after copy without making the joined text. Each further copy loses its
// opening brace and the text so far its closing one. Anything after the template's last closing
// brace (a line break a rich-text box may add) is left out first, so the splice always meets two
// braces. A template that is not RTF is repeated as it is. Empty for n < 1 or an empty template.
void readAnswerBlock(QTextDocument &doc, const QString &answerTemplate, int n);

// A rich-text document being filled from a template.
class TemplateFiller {
public:
    explicit TemplateFiller(QTextDocument &doc);

    QTextDocument &document() { return m_doc; }

    // Replaces the whole document by the template (RTF, or plain text when it is not RTF).
    void load(const QString &templateText);

    // Replaces the first occurrence of token outside the values put in so far by value (RTF with
    // its own formats, or plain text in the token's format). Returns the inserted value's range
    // (start, length); (-1, 0) when the token is not found, which changes nothing.
    // With protect false the value stays searchable (the answer block's own tokens).
    std::pair<int, int> replace(const QString &token, const QString &value, bool protect = true);

    // Values put in by a page built at once (in document order, after the template was loaded).
    void setValues(std::vector<std::pair<int, int>> values) { m_values = std::move(values); }

private:
    bool insideValue(int from, int to) const;

    QTextDocument &m_doc;
    std::vector<std::pair<int, int>> m_values; // [start, end) of protected values, ascending
};

struct QuestionPage {
    QString pageTemplate;   // template_common
    QString answerTemplate; // template_answer
    QString question;       // text of the question (RTF)
    QStringList answers;    // answer texts in display order
    bool withAnswerBlock = true;
};

// A page is built from at most this many characters of templates and texts (the answer template
// counting once per answer); a page past it would take the client minutes and gigabytes.
inline constexpr qsizetype kMaxPageSource = qsizetype(16) << 20;

// A page holds at most this many paragraphs (of its question, answers and templates, the answer
// template counting once per answer): a few megabytes of empty paragraphs would freeze the
// client as surely as a huge text.
inline constexpr qsizetype kMaxPageParagraphs = 50000;
// The paragraph and line breaks of an RTF text (\par and \line).
qsizetype rtfParagraphs(QStringView rtf);

// The characters the page is built from, as counted against kMaxPageSource.
qsizetype pageSourceSize(qsizetype pageTemplate, qsizetype answerTemplate, qsizetype question,
                         qsizetype answerCount, qsizetype answersTotal, bool withAnswerBlock);
qsizetype pageSourceSize(const QuestionPage &page);
// The paragraphs the page is built from, as counted against kMaxPageParagraphs.
qsizetype pageParagraphs(const QuestionPage &page);

// The number (1-based) of the first question of the test whose page would pass the bound; 0 when
// every page fits. An empty page template stands for defaultPageTemplate.
int firstOversizedPage(const xml::Document &test, const QString &defaultPageTemplate);

// Builds the page into the filler's document in one edit block (the document is laid out once),
// taking each token's value in turn without searching the page again. Returns one (start,
// length) per answer: where its text stands; (0, 0) for an answer whose line has no "?02?" (or
// every answer without the block). The filler then knows the values put in, for later
// replacements on the same page. A page past kMaxPageSource is built without its answers.
std::vector<std::pair<int, int>> buildQuestionPage(TemplateFiller &filler,
                                                   const QuestionPage &page);
std::vector<std::pair<int, int>> buildQuestionPage(QTextDocument &doc, const QuestionPage &page);

} // namespace qd
