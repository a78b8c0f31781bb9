#pragma once
// Small tests written as XML text, so each case shows what it holds, and test documents as the
// editor makes them.
#include "platform/xml/xml.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace fixture {

struct Question {
    int type = 0; // -1: no <type> element
    QString text;
    QStringList answers;
    QString point = QStringLiteral("1");
    QStringList partners; // text2 of matching answers
    QString tip;          // empty: no <tip>
    QString tipPoint;     // empty: no <tip_point>
    QString instruction;  // empty: no <instruction>
};

QString escape(const QString &s);

// A test of `questions`, every answer right. options: pairs of key and value, appended after the
// version (a null version: no <version>); withCategory: one grade.
QString testXml(const std::vector<Question> &questions, const QStringList &options = {},
                const QString &version = QStringLiteral("2"), bool withCategory = true);

// Choice questions "Q1", "Q2", ... of two answers, worth the points given.
std::vector<Question> questionsOfPoints(const QStringList &points);

// A small RTF body in the code page of the test files.
QString rtfOf(const QString &body);

// Plain text as the editor stores it: RTF in Arial 12.
QString plainRtf(const QString &text);

// A question of the type with numbered answers (typed replies for text input) and partners.
Question questionOf(int type, int answers);

// An option value that leaves the key out of the test.
inline const QString kAbsent = QStringLiteral("<absent>");

struct TestShape {
    int questions = 3;
    std::map<QString, QString> options; // added to (or replacing) the defaults of choiceTestXml
};

// A test of `shape.questions` choice questions ("да" right, "нет" wrong) with a full set of
// options, as the login window expects them.
QString choiceTestXml(const TestShape &shape = {});

// A test of one question; `question` and `grade` tell tests apart, `author` changes only a
// setting; null digests leave their elements out.
QString testXml(const QString &question, const QString &grade, const QString &softQ,
                const QString &softC, const QString &author = QStringLiteral("A"));

// A new test as the editor makes it, with `questions` multiple-choice questions, each question's
// text its number (so that moves and removals can be seen).
qd::xml::Document numberedTest(int questions);

} // namespace fixture
