#pragma once
// The editor's test document: building a new test, adding questions and answers, opening a test
// file with its password, the soft digests, and the file work of the Save command.
#include "common/mdlCommonFunction.h"
#include "platform/xml/xml.h"

#include <QString>

class QWidget;

namespace mdlCommonFunction {

// Question type codes.
enum QuestionType {
    QuestMulti = 0,
    QuestSingle = 1,
    QuestText = 2,
    QuestMatch = 3,
    QuestOrder = 4
};

// Largest number of questions the editor keeps in a test.
inline constexpr int MaxQuestions = 2000;

// Replaces g_TestDoc with a new test: two questions of type 0, the builder's options at their
// defaults and an empty grading scale.
void NewTestDocument();
// Builds a new test into `doc` (what NewTestDocument does for g_TestDoc).
void BuildNewTest(qd::xml::Document &doc);
// Appends a new `quest` of type QType to Questions, with the default answers of that type.
void AddQuestion(const qd::xml::Node &Questions, int QType);
// Deciphers and loads Path into Doc; asks for the test's password when it has one. False for a
// file that is missing, unreadable or not a test, and for a wrong, empty or cancelled password.
// Doc keeps whatever was loaded.
bool OpenTestFile(const qd::xml::Document &Doc, const QString &Path);
// Inserts into Parent, before RefChild, an element Name holding a text node Text (made by
// Parent's document). Returns the new element.
qd::xml::Node InsertNodeBefore(const qd::xml::Node &Parent, const qd::xml::Node &RefChild,
                               const QString &Name, const QString &Text);
// Answers of question g_CurQuestion.
int GetAnswerCountCurrent();
// `text` of answer AIndex of question QIndex; sets g_LastIsRight and g_LastText2 from it.
QString GetAnswer(int QIndex, int AIndex);
// Stores the digests of `questions` and `category` in `options` (soft_hash_q, soft_hash_c);
// the main window's AddSoftHash.
void AddSoftHash(const qd::xml::Document &Doc);

// --- The Save command's file work ---

struct SaveResult {
    enum class Outcome {
        Saved,
        WriteFailed,     // reported to the user; the old file is kept
        VersionRefused,  // the user declined raising the version: nothing written
        DialogCancelled, // the save dialog was cancelled: nothing written
    };
    Outcome outcome = Outcome::Saved;
    QString status;  // for the status bar ("" when there is nothing to show)
    QString caption; // the main window's new caption when the test got a file; "" otherwise
    QString error;   // why the write failed
    bool enableFileCommands = false; // "show in file manager" and "run in client"
};

// Saves g_TestDoc: asks for a password while the test has none, applies the version rule,
// stores the soft digests and writes the enciphered file to g_TestPath (asking for a name when
// the test has none yet). `oldCompatible`: the save for older program versions (version 2).
SaveResult SaveTest(bool oldCompatible = false, QWidget *owner = nullptr);
// The main window's caption for a test title.
QString MainCaption(const QString &title);

} // namespace mdlCommonFunction
