/*
 * Turns a table of question and answer cases into the XML that the answer rule reads. A Case pairs
 * a question and the rows of a record with the expected verdict; testQuestXml writes the question,
 * recordXml writes the record, and the caller parses both and compares the rule's result with
 * right. The functions are inline so that several test sources can include this header. The table
 * is built on the first call of cases() and stays constant afterwards.
 */
#pragma once
// One table of right and wrong answers over every question type, used by the rule's own test and
// by the scoring test (where each case becomes one asked question of a run).
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace answercases {

// A test question: its type ("" for none) and its answers. For choice questions an answer is its
// is_right text; for text questions it is the accepted reply.
struct TestQuestion {
    // Null and empty differ: for a null QString testQuestXml leaves the type element out, while an
    // empty string writes an empty element. The "no type" case therefore uses QString().
    QString type;
    // Order matters: the pos of a row counts these answers from 1, so pos 2 means the second
    // entry.
    QStringList answers;
};

// One `a` of a result record; nullptr leaves the field out.
using Row = std::array<const char *, 4>; // pos, sel, val1, val2

// The table fills this struct by position, so moving or inserting a field means changing each
// entry of the table with it.
struct Case {
    const char *name;
    TestQuestion question;
    std::vector<Row> rows;
    bool right;
};

inline QString esc(const QString &s) {
    return s.toHtmlEscaped();
}

// The type and the answers are escaped, but point goes in as it is, so a caller must pass text
// that is valid inside an element.
inline QString testQuestXml(const TestQuestion &q, const QString &point = QStringLiteral("1")) {
    QString x = QStringLiteral("<quest>");
    if (!q.type.isNull())
        x += QStringLiteral("<type>%1</type>").arg(esc(q.type));
    x += QStringLiteral("<question>q</question>");
    // Exactly "2" selects the text layout. Every other type, a missing one included, gets the
    // choice layout, so for matching and ordering the "1" entries mainly set how many answers
    // there are.
    const bool text = q.type == u"2";
    for (const QString &a : q.answers) {
        // is_right is 0 even for an accepted reply, so the expected verdict of a text case rests
        // on the text element alone.
        if (text)
            x += QStringLiteral("<answer><text>%1</text><is_right>0</is_right></answer>")
                     .arg(esc(a));
        else
            x += QStringLiteral("<answer><text>t</text><text2>t2</text2><is_right>%1</is_right>"
                                "</answer>")
                     .arg(esc(a));
    }
    x += QStringLiteral("<point>%1</point></quest>").arg(point);
    return x;
}

// Rows are written in the order given, not sorted by pos, which lets a case test shuffled records
// and the rule that a text question looks at the first row. An empty vector gives a record with no
// a element.
inline QString recordXml(int rn, const std::vector<Row> &rows) {
    // These names run parallel to the fields of Row: index 0 is pos and index 3 is val2. Change
    // both together.
    static const char *const names[] = {"pos", "sel", "val1", "val2"};
    QString x = QStringLiteral("<quest><time_iq>0</time_iq><point>0</point><rn>%1</rn>"
                               "<is_used_tip>0</is_used_tip>")
                    .arg(rn);
    for (const Row &row : rows) {
        x += QStringLiteral("<a>");
        for (int i = 0; i < 4; ++i) {
            // A Row with fewer than four initialisers has null pointers in the rest, so {"1", "1"}
            // writes pos and sel only, while "" still writes an empty element. Both arguments go
            // into one arg call, so a value that itself contained %1 would not be replaced again.
            if (row[i])
                x += QStringLiteral("<%1>%2</%1>")
                         .arg(QLatin1String(names[i]), esc(QString::fromUtf8(row[i])));
        }
        x += QStringLiteral("</a>");
    }
    x += QStringLiteral("</quest>");
    return x;
}

// For matching, val1 is the row where left item pos stands and val2 the row where right text sel
// stands. With rows {1, 2, 1, 2} and {2, 1, 2, 1}, left item 1 is in row 1 and text 1 has val2 1,
// so they meet; item 2 and text 2 meet in row 2, and the case is right. For ordering, val1 must
// equal pos: {2, 2, 1} puts answer 2 in row 1 and is wrong.
inline const std::vector<Case> &cases() {
    // The value 4294967297 is 2^32 + 1: cut to 32 bits it would become 1, a valid position, so the
    // case catches a conversion that drops the high bits. Records without rows are expected to be
    // right for choice, matching and ordering, even when a right answer exists that nobody ticked.
    static const std::vector<Case> table = {
        // Several choices (0) and one choice (1): every row ticked exactly when it is right.
        {"multi all right ticked",
         {"0", {"1", "0", "1"}},
         {{"3", "1"}, {"1", "1"}, {"2", "0"}},
         true},
        {"multi two of three right ticked",
         {"0", {"1", "1", "1"}},
         {{"1", "1"}, {"2", "1"}, {"3", "0"}},
         false},
        {"multi wrong one ticked", {"0", {"1", "0"}}, {{"1", "1"}, {"2", "1"}}, false},
        {"multi only wrong answers, none ticked",
         {"0", {"0", "0"}},
         {{"1", "0"}, {"2", "0"}},
         true},
        {"multi sel neither 0 nor 1", {"0", {"1", "0"}}, {{"1", "2"}, {"2", "0"}}, false},
        {"multi sel empty", {"0", {"0"}}, {{"1", ""}}, false},
        {"is_right any non-zero number",
         {"0", {"7", "-1", "0"}},
         {{"1", "1"}, {"2", "1"}, {"3", "0"}},
         true},
        {"is_right not a number", {"0", {"yes", "0"}}, {{"1", "1"}, {"2", "0"}}, false},
        {"is_right missing", {"0", {""}}, {{"1", "0"}}, false},
        {"single right chosen", {"1", {"0", "1", "0"}}, {{"2", "1"}, {"3", "0"}, {"1", "0"}}, true},
        {"single wrong chosen", {"1", {"0", "1"}}, {{"1", "1"}, {"2", "0"}}, false},
        {"no type is a choice question", {QString(), {"1", "0"}}, {{"1", "1"}, {"2", "0"}}, true},
        {"unknown type is a choice question", {"9", {"1", "0"}}, {{"1", "0"}, {"2", "0"}}, false},
        {"type not a number is a choice question", {"x", {"1"}}, {{"1", "1"}}, true},
        {"pos not a number", {"0", {"0", "0"}}, {{"one", "0"}, {"2", "0"}}, false},
        {"pos missing", {"0", {"0"}}, {{nullptr, "0"}}, false},
        {"pos past the last answer", {"0", {"0", "0"}}, {{"1", "0"}, {"3", "0"}}, false},
        {"pos zero", {"0", {"0"}}, {{"0", "0"}}, false},
        {"pos negative", {"0", {"0"}}, {{"-1", "0"}}, false},
        {"pos with blanks around it", {"0", {"1"}}, {{" 1 ", "1"}}, true},
        {"pos too big for 32 bits", {"0", {"0"}}, {{"4294967297", "0"}}, false},
        {"choice record without rows", {"0", {"1"}}, {}, true},

        // Text input (2): blanks around and letter case do not count, inner blanks do.
        {"text exact", {"2", {"Moscow"}}, {{"1", "Moscow"}}, true},
        {"text case and outer blanks", {"2", {"Moscow"}}, {{"1", "  moSCOW "}}, true},
        {"text Cyrillic case", {"2", {"Москва"}}, {{"1", "мОСКВА"}}, true},
        {"text blank inside", {"2", {"Moscow"}}, {{"1", "Mos cow"}}, false},
        {"text tab is not a blank", {"2", {"Moscow"}}, {{"1", "\tMoscow"}}, false},
        {"text second accepted reply", {"2", {"Moscow", "Moskva"}}, {{"1", "moskva"}}, true},
        {"text none of the replies", {"2", {"Moscow", "Moskva"}}, {{"1", "Paris"}}, false},
        {"text only the first row counts", {"2", {"a", "b"}}, {{"1", "x"}, {"2", "b"}}, false},
        {"text empty matches an empty reply", {"2", {"", "x"}}, {{"1", ""}, {"2", ""}}, true},
        {"text question without answers", {"2", {}}, {{"1", ""}}, false},
        {"text record without rows and an empty reply", {"2", {""}}, {}, true},

        // Matching (3): the right-hand text in the row of answer pos must be answer pos's partner.
        {"matching untouched, partners shifted",
         {"3", {"1", "1"}},
         {{"1", "2", "1", "1"}, {"2", "1", "2", "2"}},
         false},
        {"matching right text moved beside its left item",
         {"3", {"1", "1"}},
         {{"1", "2", "1", "2"}, {"2", "1", "2", "1"}},
         true},
        {"matching rows swapped together stay right",
         {"3", {"1", "1", "1"}},
         {{"1", "1", "2", "2"}, {"2", "2", "1", "1"}, {"3", "3", "3", "3"}},
         true},
        {"matching one answer", {"3", {"1"}}, {{"1", "1", "1", "1"}}, true},
        {"matching no partner row",
         {"3", {"1", "1"}},
         {{"1", "1", "1", "1"}, {"2", "2", "3", "2"}},
         false},
        {"matching val1 not a number", {"3", {"1"}}, {{"1", "1", "a", "1"}}, false},
        {"matching val2 missing", {"3", {"1"}}, {{"1", "1", "1", nullptr}}, false},
        {"matching sel not a number", {"3", {"1"}}, {{"1", "x", "1", "1"}}, false},
        {"matching pos past the last answer", {"3", {"1"}}, {{"2", "2", "1", "1"}}, false},
        {"matching record without rows", {"3", {"1"}}, {}, true},

        // Ordering (4): answer k stands in row k.
        {"ordering right",
         {"4", {"1", "1", "1"}},
         {{"2", "2", "2"}, {"1", "1", "1"}, {"3", "3", "3"}},
         true},
        {"ordering untouched in shuffled order",
         {"4", {"1", "1"}},
         {{"2", "2", "1"}, {"1", "1", "2"}},
         false},
        {"ordering val1 not a number", {"4", {"1"}}, {{"1", "1", "first"}}, false},
        {"ordering val1 missing", {"4", {"1"}}, {{"1", "1"}}, false},
        {"ordering pos past the last answer", {"4", {"1"}}, {{"2", "2", "2"}}, false},
        {"ordering record without rows", {"4", {"1"}}, {}, true},
    };
    return table;
}

} // namespace answercases
