#pragma once
// The grading scale of a test (`category` with one `cat` per grade: level, condition, name,
// descr) and the grade rule that the client's result page and the editor's test check share:
// the first grade in document order whose condition holds for the points; position 0 when none
// holds.
#include "platform/xml/xml.h"

#include <QString>
#include <QtGlobal>

namespace qd::grades {

// Condition codes as stored in `condition`.
enum Condition { Equal = 0, Greater = 1, Less = 2, GreaterOrEqual = 3, LessOrEqual = 4 };

// Points as fixed-point ten-thousandths (7.5 points are 75000).
inline constexpr qint64 FixedScale = 10000;

// The caption of a condition code (string ids 640 to 644); "" for any other code.
QString conditionName(int code);

// Whether condition `code` holds for points p and level l (any code outside 0..4 never holds).
bool conditionHolds(int code, qint64 p, qint64 l);

// The number of grades (`cat` elements) of a scale; 0 for a null one.
int gradeCount(const qd::xml::Node &category);

// The client's rule: points in ten-thousandths, levels read as decimals with either separator.
// A grade whose level or condition is missing or not a number never holds.
int resultBall(const qd::xml::Node &category, qint64 points);
// The editor's rule: whole points, levels rounded to whole numbers (halves to even).
int resultBallWhole(const qd::xml::Node &category, int points);

// Whether both rules can read a grade with this level and condition text: the condition is a
// code 0..4 and the level a number within the editor's whole-number range. Anything the grade
// dialog writes passes this.
bool gradeReadable(const QString &level, const QString &condition);

// The grade at a 0-based position (null past the last).
qd::xml::Node gradeAt(const qd::xml::Node &category, int position);

} // namespace qd::grades
