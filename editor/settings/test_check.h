#pragma once
// The test check: every finding about the open test as log lines with their colour kinds. The
// check changes the test in one way only: a question's tip cost without a tip is removed.
// No widgets; the check window shows the lines.
#include "platform/xml/xml.h"

#include <QList>
#include <QString>

namespace editor::testcheck {

enum Kind { Remark = 0, Summary = 1, Fault = 2 };

struct LogLine {
    QString text;
    int kind = Remark;
    friend bool operator==(const LogLine &, const LogLine &) = default;
};

struct Result {
    QList<LogLine> lines;
    bool changed = false;        // tip costs without a tip were removed from the test
    QList<int> changedQuestions; // the questions they were removed from (1-based)
};

// The grade walk lists at most this many point values; a larger total is cut with a remark.
inline constexpr int WalkLimit = 2000;

// The background colour of a kind as a colour value (red lowest).
qint64 kindColour(int kind);

// Whether a stored question, answer, tip or theory text shows nothing: no visible character and
// no picture, whatever formatting its RTF carries.
bool isEmptyText(const QString &stored);

// Runs the whole check over `test`.
Result run(qd::xml::Document &test);

} // namespace editor::testcheck
