#pragma once
// The editor's common module: the open test and its state (the document, the current question
// and answer, title and path), the procedures that work on it, the start procedure and the
// folder test of file drops. The stateless procedures on test documents come from common/.
#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/testdoc.h"
#include "platform/xml/xml.h"

#include <QString>

namespace editor {

class frmmain;

namespace mdlCommonFunction {

// The procedures the three programs build from one source.
using namespace ::mdlCommonFunction;
// Overloaded here on the open test, so named one by one.
using ::mdlCommonFunction::GetAnswerCount;
using ::mdlCommonFunction::GetQuestionCount;
using ::mdlCommonFunction::GetQuestionText;

// The open test; replaced by New, by Open and by the text-import wizard.
inline qd::xml::Document g_TestDoc;
inline int g_CurQuestion = 0;    // current question (1-based)
inline int g_CurAnswer = 0;      // current answer of the current question (1-based)
inline QString g_TestTitle;      // file title of the open test, or "new test"
inline int g_LastIsRight = 0;    // is_right of the answer GetAnswer read last
inline int g_QuestionCount = 0;  // question count as the main window last counted it
inline int g_CurAnswerCount = 0; // answers of the current question
inline QString g_TestPath;       // full path of the open test file; "" until first saved
inline QString g_LastText2;      // text2 of the answer GetAnswer read last

// Question type codes as the editor's controls use them.
inline constexpr int QuestMulti = int(qd::QuestionType::MultipleChoice);
inline constexpr int QuestSingle = int(qd::QuestionType::SingleChoice);
inline constexpr int QuestText = int(qd::QuestionType::TextInput);
inline constexpr int QuestMatch = int(qd::QuestionType::Matching);
inline constexpr int QuestOrder = int(qd::QuestionType::Ordering);

// Replaces g_TestDoc with a new test.
void NewTestDocument();
// On the open test (g_TestDoc).
QString GetQuestionText(int Index);
int GetQuestionCount();
int GetAnswerCount(int Index);
// Answers of question g_CurQuestion.
int GetAnswerCountCurrent();
// `text` of answer AIndex of question QIndex; sets g_LastIsRight and g_LastText2 from it.
QString GetAnswer(int QIndex, int AIndex);
// The Index-th quest of a test (null when there is none).
inline qd::xml::Node QuestNode(const qd::xml::Document &Doc, int Index) {
    return qd::questNode(Doc, Index);
}

// The start procedure: the language, then the splash screen or the main window by the setting
// "DontShowSplashScreen" of section "Admin".
void Main();
// Opens the main window (or brings it forward) and returns it.
frmmain *ShowMainWindow();
// The main window once it exists; nullptr before.
frmmain *MainWindow();
// True when the trimmed Path names a folder.
bool IsDirectory(const QString &Path);

} // namespace mdlCommonFunction

} // namespace editor
