#pragma once
// The marked-up text import: questions and answers found in a rich text by their numbering
// (prefix, number in one of four styles, suffix), right answers by their formatting. The parse
// runs over a plain view of the document; the wizard frmIntelliImport only gathers the settings,
// shows the colours and hands the questions on.
#include "editor/exchange/import_document.h"
#include "platform/xml/xml.h"

#include <QColor>
#include <QList>
#include <QString>

#include <vector>

class QTextDocument;

namespace mdlArabicRim {
// The Roman numeral of N ("IV", "MMMM" for 4000); "" below 1.
QString ArabicToRoman(qint64 N);
} // namespace mdlArabicRim

namespace qd::exchange {

enum class NumberingStyle { Decimal = 0, Roman = 1, Latin = 2, Cyrillic = 3 };

struct MarkupSettings {
    QString questionPrefix;
    int questionStyle = 0; // NumberingStyle
    QString questionSuffix;
    int startFrom = 1;
    bool questionNewLine = false; // each question marker but the first starts a line
    bool answerNewLine = false;   // each answer marker starts a line
    int answerStyle = 0;
    QString answerSuffix;
    QString ignore1, ignore2; // deleted from the source before the parse
    bool rightBold = false, rightItalic = false, rightUnderline = false;
    bool trimQuestionMarks = false; // "?" and ":" at the end of a question
    bool trimAnswerPoints = false;  // ";" after an answer, "." ";" and pictures after the last
};

// The symbol of n in a numbering style (GetNextSymbol): "" where the style has none (letters
// past the end of their alphabet, a style outside the four).
QString numberSymbol(qint64 n, int style);
// The texts searched for question n and answer k; "" when the number has no symbol, so such a
// marker is never found and every pass ends.
QString questionMarker(const MarkupSettings &settings, qint64 n);
QString answerMarker(const MarkupSettings &settings, qint64 k);

// The document as the parse sees it: a paragraph or line break is CR LF, a picture one U+FFFC,
// every other character itself, with its bold, italic and underline.
class MarkupView {
public:
    MarkupView() = default;
    explicit MarkupView(const QTextDocument &doc);
    const QString &text() const { return m_text; }
    // The document position of the boundary before view character i (i = size: the end).
    int docPosition(int i) const;
    bool bold(int i) const { return m_flags[size_t(i)] & 1; }
    bool italic(int i) const { return m_flags[size_t(i)] & 2; }
    bool underline(int i) const { return m_flags[size_t(i)] & 4; }
    // Characters that carry a format of their own (not a break, not a picture).
    bool isLetter(int i) const { return m_flags[size_t(i)] & 8; }

private:
    QString m_text;
    std::vector<int> m_pos;
    std::vector<unsigned char> m_flags;
    int m_end = 0;
};

struct ViewRange {
    int from = 0, to = 0;
};
struct MarkupAnswer {
    ViewRange range;
    bool right = false;
};
struct MarkupQuestion {
    ViewRange text;
    QList<MarkupAnswer> answers;
};
struct MarkupPass {
    MarkupView view;
    QList<MarkupQuestion> questions;
    int blocks = 0;       // question markers taken (a block may give no question)
    int rightAnswers = 0; // answers found right
};

// Deletes every occurrence of the two ignore texts (letter case ignored) from the document.
void deleteIgnoreTexts(QTextDocument &doc, const MarkupSettings &settings);
// The parse over the view of a document.
MarkupPass parseMarkup(const MarkupView &view, const MarkupSettings &settings);
// A whole pass: the ignore texts deleted from the document, then the parse.
MarkupPass runMarkupPass(QTextDocument &doc, const MarkupSettings &settings);

// The preview colours of a pass on its document.
inline const QColor kQuestionColour(255, 128, 128);
inline const QColor kAnswerColour(128, 255, 128);
inline const QColor kRightAnswerColour(255, 255, 128);
inline const QColor kMarkerColour(150, 150, 203);
inline const QColor kIgnoreColour(255, 0, 0);
void colourPass(QTextDocument &doc, const MarkupPass &pass);
// Every occurrence of text (letter case ignored; one CR at its end dropped), overlapping ones
// too, gets the background colour (the live highlighting of the wizard's boxes).
void highlightOccurrences(QTextDocument &doc, const QString &text, const QColor &colour);
// Back to the automatic background everywhere.
void clearColours(QTextDocument &doc);

// Appends the pass's questions to `questions` (type 0, the texts as RTF documents of their
// ranges, point 1). Returns how many answers were right.
int appendMarkupQuestions(qd::xml::Node questions, const QTextDocument &doc,
                          const MarkupPass &pass);
// A new test of the pass's questions: the new-test builder's document, whose two empty
// questions make way for the imported ones when there are any.
qd::xml::Document buildMarkupTest(const QTextDocument &doc, const MarkupPass &pass);

// Reads an RTF file as the wizard's source. False with a message naming the file when it cannot
// be read or is no RTF.
bool readMarkupFile(const QString &path, QByteArray &rtf, ImportError &error);

} // namespace qd::exchange
