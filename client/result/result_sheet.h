#pragma once
// The result page's logic without its window: scoring an attempt, the number texts of the sheet,
// and filling the result template with the values of the attempt.
#include "platform/xml/xml.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

class QTextDocument;

namespace qd::report {

// Points are fixed-point ten-thousandths (qd::grades::FixedScale).
struct Score {
    qint64 points = 0;   // scored
    int rightCount = 0;  // questions answered right
    qint64 possible = 0; // the points of the asked questions
};

// A point value of a test: a decimal with either separator, four places kept (halves away from
// zero); 0 for a text that is not a number.
qint64 readPoints(const QString &text);

// Scores the first `result` of `result` against `test`: every record right or not by the one
// right-answer rule; a right question earns its current `point`. Changes neither document.
Score countResultPoint(const qd::xml::Document &test, const qd::xml::Document &result);

// A fixed-point value with the fewest decimals needed (up to four), no grouping, the user's
// decimal separator: 7, 7,5.
QString numberText(qint64 fixed);
// points / possible * 100 as a whole number (halves away from zero) with the user's digit
// grouping; "0" when nothing was possible.
QString percentText(qint64 points, qint64 possible);

// The values of one sheet, besides what the test and the result hold.
struct SheetContext {
    int countQuest = 0; // questions asked
    QString group;      // as typed at the login
    QDateTime now;      // the moment the page is built
};

struct SheetOutcome {
    Score score;
    int grade = -1; // 0-based position in the scale; -1 when the test has no grades
    std::optional<int> minutes;
};

// The template the sheet is made from: `template_result` of the test, or the built-in simple
// sheet when that is empty or not RTF.
QString resultTemplate(const qd::xml::Document &test);

// Fills the sheet into `sheet` in the fixed order of the tokens and writes point, good_q and (when
// the test has grades) verdikt into the result's info.
SheetOutcome fillResultSheet(QTextDocument &sheet, const qd::xml::Document &test,
                             const qd::xml::Document &result, const SheetContext &context);

} // namespace qd::report
