/*
 * Turns numbered questions in a rich text document into test questions. runMarkupPass deletes the
 * texts to ignore, flattens the document into a MarkupView that remembers each character's
 * document position and type face, and lets parseMarkup find questions and answers as ranges of
 * that view. Colouring and the XML building map those ranges back to document positions, so the
 * text must not be edited between the pass and their calls; a change of background is harmless, as
 * it moves nothing.
 */
#include "editor/exchange/markup_import.h"

#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"
#include "common/testdoc.h"
#include "platform/rtf/rtf.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>

using mdlCommonFunction::AddNode;

namespace mdlArabicRim {

QString ArabicToRoman(qint64 N) {
    static const struct {
        int value;
        const char *letters;
    } pairs[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                 {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                 {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    if (N < 1)
        return out;
    // Beyond a few thousand the thousands are a run of M; the text would only grow.
    N = std::min<qint64>(N, 1000000);
    // The pairs run from large to small and include the subtractive forms, so taking the largest
    // that still fits is enough: 1994 gives M, CM, XC, IV.
    for (const auto &p : pairs) {
        while (N >= p.value) {
            out += QLatin1String(p.letters);
            N -= p.value;
        }
    }
    return out;
}

} // namespace mdlArabicRim

namespace qd::exchange {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isBlankOrBreak(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Simple case folding, one character for one, so that folded indexes are view indexes.
QString folded(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        // Half of a surrogate pair means nothing by itself, so it is left as it is.
        if (!c.isSurrogate())
            c = QChar(char16_t(QChar::toCaseFolded(char32_t(c.unicode()))));
    }
    return out;
}

// Searches of the parse: letter case ignored, within a range of the view.
class Finder {
public:
    explicit Finder(const QString &text) : m_folded(folded(text)) {}
    // First occurrence of what starting at or after from and ending at or before to; -1 if none.
    int find(const QString &what, int from, int to) const {
        // An empty text is never found. This is how the numbering ends when a number has no
        // symbol, as after Z.
        if (what.isEmpty() || from > to)
            return -1;
        // Cutting the text at `to` first keeps a match from reaching past the end of the range.
        const qsizetype at = QStringView(m_folded).first(to).indexOf(folded(what), from);
        return int(at);
    }
    // Last occurrence lying wholly in [from, to).
    int findLast(const QString &what, int from, int to) const {
        if (what.isEmpty() || from > to)
            return -1;
        const qsizetype at =
            QStringView(m_folded).sliced(from, to - from).lastIndexOf(folded(what));
        return at < 0 ? -1 : int(at) + from;
    }

private:
    QString m_folded;
};

void trimLeading(const QString &t, ViewRange &r) {
    while (r.from < r.to && isBlankOrBreak(t[r.from])) {
        // A CR is the first of a CR LF pair.
        r.from += t[r.from] == u'\r' && r.from + 1 < r.to && t[r.from + 1] == u'\n' ? 2 : 1;
    }
}

// With marks set, blanks and marks are taken off in any mixture: "Why ? :" becomes "Why".
void trimTrailing(const QString &t, ViewRange &r, bool marks) {
    while (r.to > r.from) {
        const QChar c = t[r.to - 1];
        if (isBlankOrBreak(c) || (marks && (c == u'?' || c == u':')))
            --r.to;
        else
            break;
    }
}

// Each ticked style must hold for each letter of the range, so one plain letter in a bold answer
// makes it wrong. With no style ticked, or no letter in the range, the answer is not right.
bool isRight(const MarkupView &view, const ViewRange &r, const MarkupSettings &s) {
    if (!s.rightBold && !s.rightItalic && !s.rightUnderline)
        return false;
    bool any = false;
    for (int i = r.from; i < r.to; ++i) {
        if (!view.isLetter(i))
            continue; // breaks and pictures have no type face to look at
        any = true;
        if ((s.rightBold && !view.bold(i)) || (s.rightItalic && !view.italic(i)) ||
            (s.rightUnderline && !view.underline(i)))
            return false;
    }
    return any;
}

// The non-overlapping occurrences of what in the story text (breaks as CR), letter case ignored.
std::vector<int> occurrences(const QTextDocument &doc, const QString &what) {
    std::vector<int> out;
    // The story text has one character for a break, so a CR LF in the search text must shrink to
    // CR or it would never match. The positions found are then document positions.
    QString needle = what;
    needle.replace(kCrLf, QStringLiteral("\r"));
    needle.replace(u'\n', u'\r');
    if (needle.isEmpty())
        return out;
    QString story = qd::rtf::storyText(doc);
    story.replace(u'\v', u'\r');
    const QString hay = folded(story);
    const QString n = folded(needle);
    for (qsizetype at = hay.indexOf(n); at >= 0; at = hay.indexOf(n, at + n.size()))
        out.push_back(int(at));
    return out;
}

QString rangeRtf(const QTextDocument &doc, const MarkupView &view, const ViewRange &r) {
    return qd::rtf::writeString(doc, view.docPosition(r.from), view.docPosition(r.to));
}

} // namespace

QString numberSymbol(qint64 n, int style) {
    // An empty result means the style has no symbol for n. Latin runs from 64 + 1 = 65, "A", to
    // 90, "Z"; Cyrillic from 1039 + 1 = 1040 to 1071, the 32 capitals in code order.
    switch (NumberingStyle(style)) {
    case NumberingStyle::Decimal:
        return QString::number(n);
    case NumberingStyle::Roman:
        return mdlArabicRim::ArabicToRoman(n);
    case NumberingStyle::Latin:
        return n >= 1 && n <= 26 ? QString(QChar(char16_t(64 + n))) : QString();
    case NumberingStyle::Cyrillic:
        return n >= 1 && n <= 32 ? QString(QChar(char16_t(1039 + n))) : QString();
    }
    return QString();
}

QString questionMarker(const MarkupSettings &s, qint64 n) {
    const QString symbol = numberSymbol(n, s.questionStyle);
    if (symbol.isEmpty())
        return QString();
    const QString marker = s.questionPrefix + symbol + s.questionSuffix;
    // The first question may stand at the very start of the text with no break before it, so its
    // marker never asks for one. With suffix "." and start 1 the markers are "1.", then CR LF
    // "2.", and so on.
    return s.questionNewLine && n != s.startFrom ? kCrLf + marker : marker;
}

QString answerMarker(const MarkupSettings &s, qint64 k) {
    const QString symbol = numberSymbol(k, s.answerStyle);
    if (symbol.isEmpty())
        return QString();
    return (s.answerNewLine ? kCrLf : QString()) + symbol + s.answerSuffix;
}

MarkupView::MarkupView(const QTextDocument &doc) {
    const QString story = qd::rtf::storyText(doc);
    m_end = int(story.size());
    std::vector<unsigned char> flags(story.size(), 0);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            const QTextCharFormat fmt = f.charFormat();
            // Bit 8 marks a character that belongs to a text fragment, 1 bold, 2 italic, 4
            // underlined. Positions outside the fragments keep 0.
            unsigned char bits = 8;
            if (fmt.fontWeight() >= QFont::DemiBold)
                bits |= 1;
            if (fmt.fontItalic())
                bits |= 2;
            if (fmt.underlineStyle() != QTextCharFormat::NoUnderline || fmt.fontUnderline())
                bits |= 4;
            // Fragment positions are clamped because flags has exactly one entry for each story
            // character.
            const int from = std::max(0, f.position());
            const int to = std::min(m_end, f.position() + f.length());
            for (int p = from; p < to; ++p)
                flags[size_t(p)] = bits;
        }
    }
    m_text.reserve(story.size() + story.size() / 20);
    m_pos.reserve(story.size() + story.size() / 20);
    m_flags.reserve(story.size() + story.size() / 20);
    for (int p = 0; p < m_end; ++p) {
        const QChar c = story[p];
        // One document character becomes two in the view, and the second maps to the position
        // after the break. "a", break, "b" gives the positions 0, 1, 2, 2, so a range starting or
        // ending beside the pair maps correctly.
        if (c == u'\r' || c == u'\v') {
            m_text += kCrLf;
            m_pos.push_back(p);
            m_pos.push_back(p + 1);
            m_flags.push_back(0);
            m_flags.push_back(0);
        } else if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1) {
            continue; // table frame marks take a position but are no text
        } else {
            m_text += c;
            m_pos.push_back(p);
            m_flags.push_back(c == QChar::ObjectReplacementCharacter ? 0 : flags[size_t(p)]);
        }
    }
}

int MarkupView::docPosition(int i) const {
    if (i < 0)
        return 0;
    // A range end equal to the text length has no entry of its own and maps to the end of the
    // document.
    if (i >= int(m_pos.size()))
        return m_end;
    return m_pos[size_t(i)];
}

void deleteIgnoreTexts(QTextDocument &doc, const MarkupSettings &settings) {
    for (const QString &ignore : {settings.ignore1, settings.ignore2}) {
        if (ignore.isEmpty())
            continue;
        // Deleting may join the text around an occurrence into a new one; those go too.
        for (int round = 0; round < 64; ++round) {
            // The positions are searched anew in each round, since the deletions moved the text.
            // Ignoring "ab" in "aabb" leaves a new "ab", which the second round removes.
            const std::vector<int> at = occurrences(doc, ignore);
            if (at.empty())
                break;
            QString needle = ignore;
            needle.replace(kCrLf, QStringLiteral("\r"));
            needle.replace(u'\n', u'\r');
            QTextCursor cursor(&doc);
            cursor.beginEditBlock();
            // From last to first, so that a deletion does not shift the positions still to be
            // handled.
            for (auto it = at.rbegin(); it != at.rend(); ++it) {
                cursor.setPosition(*it);
                cursor.setPosition(*it + int(needle.size()), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            cursor.endEditBlock();
        }
    }
}

// Works block by block, from one question marker to the next. With question suffix ".", Latin
// answers, suffix ")" and no line breaks asked for, "1.Sum?A)3B)4" has its block at 2 to 12. "A)"
// is found at 6, so the question is 2 to 6; "B)" at 9 makes the answers 8 to 9 and 11 to 12.
MarkupPass parseMarkup(const MarkupView &view, const MarkupSettings &s) {
    MarkupPass pass;
    // The pass keeps its own copy of the view, because the ranges mean nothing without it and
    // runMarkupPass hands in a temporary.
    pass.view = view;
    const QString &t = pass.view.text();
    const int end = int(t.size());
    const Finder finder(t);

    qint64 n = s.startFrom;
    QString marker = questionMarker(s, n);
    int at = finder.find(marker, 0, end);
    while (at >= 0) {
        ++pass.blocks;
        // Each question marker is looked for after the one before it, so blocks follow the text.
        const int blockFrom = at + int(marker.size());
        const QString nextMarker = questionMarker(s, n + 1);
        // The numbers must follow without a gap. If question 3 is missing, the block of question 2
        // runs to the end of the text and the pass stops there.
        const int next = finder.find(nextMarker, blockFrom, end);
        const int blockTo = next >= 0 ? next : end;

        // The question ends where the last "first answer" marker of the block starts.
        const QString first = numberSymbol(1, s.answerStyle) + s.answerSuffix;
        // Taking the last occurrence lets the question text itself contain "A)". This marker is
        // searched without a line break even when answers are set to start on new lines.
        const int cut = finder.findLast(first, blockFrom, blockTo);
        // A block without a first answer gives no question but has been counted in blocks, so the
        // two numbers can differ.
        if (cut >= 0) {
            MarkupQuestion q;
            q.text = {blockFrom, cut};
            trimLeading(t, q.text);
            trimTrailing(t, q.text, s.trimQuestionMarks);
            // Answer 1 starts where the question was cut; each next one after the one before.
            int answerFrom = cut + int(first.size());
            for (qint64 k = 1;; ++k) {
                const QString nextAnswer = answerMarker(s, k + 1);
                // When no further marker is found, or the style has run out of symbols, this
                // answer takes the rest of the block and is the last one.
                const int nx = finder.find(nextAnswer, answerFrom, blockTo);
                MarkupAnswer a;
                a.range = {answerFrom, nx >= 0 ? nx : blockTo};
                trimLeading(t, a.range);
                trimTrailing(t, a.range, false);
                if (s.trimAnswerPoints) {
                    // A semicolon is dropped after each answer, a full stop or a picture only
                    // after the last one of the block, where nx is negative.
                    while (a.range.to > a.range.from) {
                        const QChar c = t[a.range.to - 1];
                        if (c == u';' ||
                            (nx < 0 && (c == u'.' || c == QChar::ObjectReplacementCharacter)))
                            --a.range.to;
                        else
                            break;
                    }
                }
                // Judged after trimming, so the type face of the cut blanks and points has no say.
                a.right = isRight(pass.view, a.range, s);
                if (a.right)
                    ++pass.rightAnswers;
                q.answers << a;
                if (nx < 0)
                    break;
                answerFrom = nx + int(nextAnswer.size());
            }
            pass.questions << q;
        }
        if (next < 0)
            break;
        ++n;
        marker = nextMarker;
        at = next;
    }
    return pass;
}

MarkupPass runMarkupPass(QTextDocument &doc, const MarkupSettings &settings) {
    // Must come before the view is built, as deleting moves the positions the view records.
    deleteIgnoreTexts(doc, settings);
    return parseMarkup(MarkupView(doc), settings);
}

void clearColours(QTextDocument &doc) {
    if (doc.isEmpty())
        return;
    qd::rtf::clearBackground(doc, 0, -1);
}

// Markers lie outside the ranges and so stay uncoloured. Colours from an earlier pass are not
// removed here; clearColours does that.
void colourPass(QTextDocument &doc, const MarkupPass &pass) {
    const MarkupView &v = pass.view;
    for (const MarkupQuestion &q : pass.questions) {
        qd::rtf::setBackground(doc, v.docPosition(q.text.from), v.docPosition(q.text.to),
                               kQuestionColour);
        for (const MarkupAnswer &a : q.answers)
            qd::rtf::setBackground(doc, v.docPosition(a.range.from), v.docPosition(a.range.to),
                                   a.right ? kRightAnswerColour : kAnswerColour);
    }
}

void highlightOccurrences(QTextDocument &doc, const QString &text, const QColor &colour) {
    QString what = text;
    // Only a lone CR at the end is dropped; a text ending in CR LF keeps its break as part of the
    // search.
    if (what.endsWith(u'\r'))
        what.chop(1);
    QString needle = what;
    needle.replace(kCrLf, QStringLiteral("\r"));
    needle.replace(u'\n', u'\r');
    if (needle.isEmpty())
        return;
    QString story = qd::rtf::storyText(doc);
    story.replace(u'\v', u'\r');
    const QString hay = folded(story);
    const QString n = folded(needle);
    // Moves on by one character, so overlapping matches are coloured as well: "aa" in "aaa"
    // colours 0 to 2 and 1 to 3. The deletion of texts to ignore skips overlaps instead.
    for (qsizetype at = hay.indexOf(n); at >= 0; at = hay.indexOf(n, at + 1))
        qd::rtf::setBackground(doc, int(at), int(at + n.size()), colour);
}

// Returns the number of right answers, not of questions. The texts are cut from doc as RTF, so doc
// must be the document the pass was made from.
int appendMarkupQuestions(qd::xml::Node questions, const QTextDocument &doc,
                          const MarkupPass &pass) {
    int right = 0;
    for (const MarkupQuestion &q : pass.questions) {
        qd::xml::Node quest = AddNode(questions, QStringLiteral("quest"), QString());
        AddNode(quest, QStringLiteral("type"), QStringLiteral("0"));
        AddNode(quest, QStringLiteral("question"), rangeRtf(doc, pass.view, q.text));
        for (const MarkupAnswer &a : q.answers) {
            qd::xml::Node answer = AddNode(quest, QStringLiteral("answer"), QString());
            AddNode(answer, QStringLiteral("text"), rangeRtf(doc, pass.view, a.range));
            AddNode(answer, QStringLiteral("is_right"),
                    a.right ? QStringLiteral("1") : QStringLiteral("0"));
            right += a.right ? 1 : 0;
        }
        AddNode(quest, QStringLiteral("point"), QStringLiteral("1"));
    }
    return right;
}

qd::xml::Document buildMarkupTest(const QTextDocument &doc, const MarkupPass &pass) {
    qd::xml::Document test;
    mdlCommonFunction::BuildNewTest(test);
    qd::xml::Node questions = test.selectSingleNode(u"test/questions");
    appendMarkupQuestions(questions, doc, pass);
    // Relies on BuildNewTest starting the test with two questions, which stand before the appended
    // ones; with another number there, this loop would have to change too. When nothing was found
    // they stay, so the test is not left without questions.
    if (!pass.questions.isEmpty()) {
        for (int i = 0; i < 2; ++i)
            questions.removeChild(questions.child(u"quest"));
    }
    return test;
}

bool readMarkupFile(const QString &path, QByteArray &rtf, ImportError &error) {
    if (!readImportFile(path, rtf, error))
        return false;
    // rtf already holds the file's bytes when this check fails, so use them only after a true
    // result.
    if (!qd::rtf::isRtf(rtf)) {
        error.message = mdlLanguage::GetLangStringFormat(5260, "|1", shownPath(path));
        return false;
    }
    return true;
}

} // namespace qd::exchange
