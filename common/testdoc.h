#pragma once
// Work on a test document as the editor does it: building a new test, adding questions and
// answers, opening a test file with its password, the soft digests, and the file work of the Save
// command. Stateless: the editor passes its open test; the client's demo and the tests build
// tests with the same code.
#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "platform/xml/xml.h"

#include <QString>

#include <optional>

class QWidget;

namespace mdlCommonFunction {

// Largest number of questions the editor keeps in a test.
inline constexpr int MaxQuestions = 2000;

// Builds a new test into `doc`: two multiple-choice questions, the builder's options at their
// defaults and an empty grading scale.
void BuildNewTest(qd::xml::Document &doc);
// Appends a new `quest` of type QType to Questions, with the default answers of that type.
void AddQuestion(qd::xml::Node Questions, qd::QuestionType QType);
// Deciphers and loads Path into Doc; asks for the test's password when it has one. False for a
// file that is missing, unreadable or not a test, and for a wrong, empty or cancelled password.
// Doc keeps whatever was loaded.
bool OpenTestFile(qd::xml::Document &Doc, const QString &Path);
// Inserts into Parent, before RefChild, an element Name holding a text node Text (made by
// Parent's document). Returns the new element.
qd::xml::Node InsertNodeBefore(qd::xml::Node Parent, const qd::xml::Node &RefChild,
                               const QString &Name, const QString &Text);

// What an answer holds, as GetAnswer reads it.
struct AnswerFields {
    QString text;               // "" past the last answer
    QString text2;              // "" when the answer has none
    std::optional<int> isRight; // absent when the answer has no `is_right` (or does not exist)
};
// Answer AIndex of question QIndex of Doc.
AnswerFields ReadAnswer(const qd::xml::Document &Doc, int QIndex, int AIndex);
// Stores the digests of `questions` and `category` in `options` (soft_hash_q, soft_hash_c);
// the main window's AddSoftHash.
void AddSoftHash(qd::xml::Document &Doc);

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

// Saves Doc: asks for a password while the test has none, applies the version rule, stores the
// soft digests and writes the enciphered file to Path (asking for a name when Path is empty; the
// chosen name goes to Path and its title to Title, both kept when the first write fails).
// `oldCompatible`: the save for older program versions (version 2).
SaveResult SaveTest(qd::xml::Document &Doc, QString &Path, QString &Title,
                    bool oldCompatible = false, QWidget *owner = nullptr);
// The main window's caption for a test title.
QString MainCaption(const QString &title);

} // namespace mdlCommonFunction
