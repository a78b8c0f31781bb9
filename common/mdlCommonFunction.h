#pragma once
// The common module's procedures that the editor and the client carry with the same code, on the
// test document each program passes in. Each program keeps its own module variables: the editor's
// open test in the editor, the client's run state in client/taking. Questions and answers are
// numbered from 1 by their position.
#include "common/mdlCommonFunction_path.h"
#include "platform/xml/xml.h"

#include <QString>

namespace mdlCommonFunction {

// Appends to Parent an element Name holding one text node Text (created also for an empty Text).
// The nodes are made by Parent's document. Returns the new element.
qd::xml::Node AddNode(qd::xml::Node Parent, const QString &Name, const QString &Text);

// `question` of the Index-th quest of a test document.
QString GetQuestionText(const qd::xml::Document &Doc, int Index);
// `quest` elements under `questions`.
int GetQuestionCount(const qd::xml::Document &Doc);
// `answer` elements of the Index-th quest.
int GetAnswerCount(const qd::xml::Document &Doc, int Index);

// The caption of a grade condition code (common/grade_rule.h); "" outside 0..4.
QString GetConditionName(int Code);

} // namespace mdlCommonFunction
