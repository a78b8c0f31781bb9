#pragma once
// The editor's common module: the procedures on the open test (which the model holds,
// qd::editor::openTest()), the start procedure and the folder test of file drops. The stateless
// procedures on test documents come from common/.
#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/testdoc.h"
#include "editor/model/test_model.h"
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

// Question type codes as the editor's controls use them.
inline constexpr int QuestMulti = int(qd::QuestionType::MultipleChoice);
inline constexpr int QuestSingle = int(qd::QuestionType::SingleChoice);
inline constexpr int QuestText = int(qd::QuestionType::TextInput);
inline constexpr int QuestMatch = int(qd::QuestionType::Matching);
inline constexpr int QuestOrder = int(qd::QuestionType::Ordering);

// Replaces the open test with a new one (TestModel::newTest).
void NewTestDocument();
// On the open test.
QString GetQuestionText(int Index);
int GetQuestionCount();
int GetAnswerCount(int Index);
// Answers of the current question.
int GetAnswerCountCurrent();
// `text` of answer AIndex of question QIndex ("" past the last answer).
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
// True when the trimmed Path names a folder.
bool IsDirectory(const QString &Path);

} // namespace mdlCommonFunction

} // namespace editor
