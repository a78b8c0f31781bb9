#pragma once
// The common module: the editor's open test and the small procedures that the editor and the
// client share on test documents. Questions and answers are numbered from 1 by their position.
#include "common/mdlCommonFunction_path.h"
#include "platform/xml/xml.h"

#include <QString>

namespace mdlCommonFunction {

// The editor's open test and its state.
inline qd::xml::Document g_TestDoc;
inline int g_CurQuestion = 0;    // current question (1-based)
inline int g_CurAnswer = 0;      // current answer of the current question (1-based)
inline QString g_TestTitle;      // file title of the open test, or "new test"
inline int g_LastIsRight = 0;    // is_right of the answer GetAnswer read last
inline int g_QuestionCount = 0;  // question count as the main window last counted it
inline int g_CurAnswerCount = 0; // answers of the current question
inline QString g_TestPath;       // full path of the open test file; "" until first saved
inline QString g_LastText2;      // text2 of the answer GetAnswer read last

// Appends to Parent an element Name holding one text node Text (created also for an empty Text).
// The nodes are made by Parent's document. Returns the new element.
qd::xml::Node AddNode(const qd::xml::Node &Parent, const QString &Name, const QString &Text);

// On the editor's open test (g_TestDoc) ...
QString GetQuestionText(int Index);
int GetQuestionCount();
int GetAnswerCount(int Index);
// ... and on a given test document (the client's g_oTest).
QString GetQuestionText(const qd::xml::Document &Doc, int Index);
int GetQuestionCount(const qd::xml::Document &Doc);
int GetAnswerCount(const qd::xml::Document &Doc, int Index);

// The Index-th quest under questions (null when there is none).
qd::xml::Node QuestNode(const qd::xml::Document &Doc, int Index);

} // namespace mdlCommonFunction
