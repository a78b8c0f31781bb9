#pragma once
// The vocabulary of the test file format that every program reads: question types, questions by
// number, and the number texts found in tests and results.
#include "platform/xml/xml.h"

#include <QString>
#include <QStringView>

namespace qd {

// Text of a quest's `type`. Values outside the five are kept as read: a reader treats them as it
// treats an unknown type (mostly like multiple choice).
enum class QuestionType : int {
    MultipleChoice = 0,
    SingleChoice = 1,
    TextInput = 2,
    Matching = 3,
    Ordering = 4,
};

// The type of a `quest` element; a missing or empty `type` counts as multiple choice.
QuestionType questionType(const qd::xml::Node &quest);
// The text written into `type` for a type.
QString questionTypeText(QuestionType type);

// The `quest` elements of a test by number (1-based, by position under `questions`). The index
// is a list taken once; a document that gains or loses questions needs a new one (follow()).
class QuestionIndex {
public:
    QuestionIndex() = default;
    explicit QuestionIndex(const qd::xml::Document &test);

    // Re-reads the list when `test` is not the document (or the root) indexed last; cheap when
    // it is, so a caller can follow its document before each lookup.
    void follow(const qd::xml::Document &test);

    int count() const { return static_cast<int>(m_quests.size()); }
    // The number-th quest; null outside 1..count().
    qd::xml::Node quest(int number) const;

private:
    qd::xml::Document m_doc;
    qd::xml::Node m_root;
    qd::xml::NodeList m_quests;
    bool m_valid = false;
};

// One lookup on a test whose question list may change between calls (the editor's).
qd::xml::Node questNode(const qd::xml::Document &test, int number);

// A whole number as stored in tests and results (a type, a flag, a position, a count): leading
// blanks, an optional sign and the digits, up to the first other character ("1.0" reads 1, "abc"
// reads 0). Values beyond the int range are held at its ends.
int wholeNumber(QStringView text);
// A decimal written in any locale ("1,5" or "1.5"); 0 for a text that is not a number.
double readDecimal(QStringView text, bool *ok = nullptr);
// A decimal with at most `decimals` places and the local decimal separator, halves away from 0,
// no grouping and no trailing zeros: the form every decimal of a test or a result is written in.
QString writeDecimal(double value, int decimals = 1);

} // namespace qd
