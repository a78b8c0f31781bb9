#pragma once
// The client's run state and the test-taking procedures of its common module: opening a test
// for taking, the questions the test window asks of the test, the answer shuffles and the
// result document of a run.
//
// The login window fills g_TestName, g_UserName, g_UserGroup and g_CountQuest, calls OpenTest,
// shows frmTest and only then sets g_Mode to 10 (the window's set-up sees 0, which counts like 10).
#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "platform/xml/xml.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace client {

namespace mdlCommonFunction {

// The procedures the three programs build from one source.
using namespace ::mdlCommonFunction;

// Run modes; only ModeReview is ever tested for.
inline constexpr int ModeNone = 0;
inline constexpr int ModeTest = 10;
inline constexpr int ModeReview = 30;

inline qd::xml::Document g_oTest;   // the opened test
inline qd::xml::Document g_oResult; // the result document of the run
inline int g_Mode = ModeNone;
inline QString g_TestName;
inline QString g_UserName;
inline QString g_UserGroup;
inline int g_CountQuest = 0;          // questions asked in this run
inline int g_TotalQuest = 0;          // questions in the test
inline std::vector<int> g_QuestOrder; // entry k-1: test question number asked k-th
inline int g_CurIndex = 1;            // 1-based position in g_QuestOrder of the question on screen
inline std::vector<int> g_AnswOrder;  // entry j-1: test answer shown in row j (last shuffle)
inline std::vector<int> g_AnswOrder2; // entry j-1: right-hand text starting in row j (matching)
inline int g_CountAnswer = 0;
inline bool g_RandomAnsw = false;
inline QDateTime g_StartTime;
inline int g_TimeIQ = 0; // seconds spent on the question on screen
inline bool g_TimeOver = false;
inline int g_HighLightColour = -1; // &H00BBGGRR, -1 for none
inline bool g_DisButtPrev = false;
inline bool g_DisButtNext = false;
inline bool g_FullScreen = false;
inline bool g_DisableTip = false;
inline QString g_RenameTip;
inline QString g_RenameTeory;
inline bool g_OrderButtonUD = true;
inline bool g_OrderButtonLink = true;
inline bool g_ComplButtonUD = false;
inline bool g_ComplButtonLink = false;

// Who takes the test: what the login window hands to the test window.
struct RunStart {
    QString testName = {};
    QString userName = {};
    QString userGroup = {};
    int countQuest = 0;
};
// Puts every run-state variable above back to its value at the client's start (no run, no result,
// the time not over), except the opened test g_oTest, then takes the run's start from `start`.
void resetRunState(const RunStart &start = {});

// Opens the test file at path into g_oTest. True when the test can be taken. A test of a newer
// version is refused with a message box; a file that does not load and a test without questions
// are refused without one (the caller reports the file as one that cannot be opened).
bool OpenTest(const QString &path);
// The same checks on a test already deciphered to its XML text (for tests and the review start).
bool OpenTestText(const QString &xmlText);
// The checks alone, on the test already loaded into g_oTest.
bool CheckOpenedTest();

// Reading the opened test. Questions and answers are numbered from 1 by position.
int GetQuestionCountOfTest();
int GetAnswerCountOfTest(int qNum);
qd::xml::Node QuestionOfTest(int qNum);        // its `quest`; null past the last question
qd::QuestionType GetTypeQuest(int qNum);       // multiple choice when it has no `type`
QString GetAnswerText(int qIndex, int aIndex); // "" past the last answer
QString GetOptionText(const QString &key);     // text of options/<key>, "" when absent
bool HasOption(const QString &key);
// Sum of the points of the asked questions (g_QuestOrder), rounded to four decimals; a point
// is read in either decimal form.
double GetAllPoint();

// Fill g_AnswOrder / g_AnswOrder2 for test question qNum from qd::rng().
void ShuffleAnswers(int qNum);
void ShuffleCompliance(int qNum);

// Replaces g_oResult with a new result document for the run state.
void CreateResult();

// Names of the machine and the logged-on account for the result.
QString GetCompName();
QString GetNTUserName();

// Whether a top-level window whose object name is formName (any letter case) exists.
bool IsFormLoaded(const QString &formName);

} // namespace mdlCommonFunction

} // namespace client
