#pragma once
// The commands of the question list on a test document: delete, append, merge, and the check
// before the save for older program versions. Stateless; the test model calls them on the open
// test.
#include "platform/xml/xml.h"

#include <QList>
#include <QString>

namespace qd::editor {

// The question type as the editor reads it: `type` as a whole number; 0 when missing.
int questionType(qd::xml::Node quest);

struct DeleteOutcome {
    QList<int> deleted;    // question numbers removed, highest first
    bool keptLast = false; // stopped because one question was left
    int current = 0;       // the current question afterwards
    QString status;        // the last status text
};
// Deletes the selected questions (numbers from 1), from the highest down, never the last one.
DeleteOutcome deleteQuestions(const qd::xml::Document &test, QList<int> selected, int current);

// Appends a question of the type; false when the test already holds the most questions allowed.
bool appendQuestion(const qd::xml::Document &test, int type);

struct MergePlan {
    int present = 0; // questions of the open test
    int offered = 0; // questions of the other test
    int fitting = 0; // how many will be copied
    bool overLimit = false;
    QString question; // the confirmation text
};
MergePlan planMerge(const qd::xml::Document &test, const qd::xml::Document &other);
// Copies the other test's questions (deep copies, in order) until all are copied or the limit is
// reached. Returns the number copied.
int mergeQuestions(const qd::xml::Document &test, const qd::xml::Document &other);

// Question numbers (from 1) of the questions whose type the older program versions cannot read.
QList<int> questionsOldVersionsCannotKeep(const qd::xml::Document &test);

} // namespace qd::editor
