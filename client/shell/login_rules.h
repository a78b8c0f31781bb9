#pragma once
// Rules of the login window that need no window: which files are tests, how the question count
// is chosen and clamped, and where a "-t" value points.
#include "common/language_list.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qd::login {

// List texts of the test files among `fileNames` (names without folder, in the order given):
// a name longer than four characters ending in ".tst" without that ending. `anyCase` accepts
// ".TST" and every other case too (after browsing).
QStringList testNames(const QStringList &fileNames, bool anyCase);
// The file names of `folder` as the file list gives them: files only, sorted by name.
QStringList folderFileNames(const QString &folder);

// The count box of an opened test.
struct CountChoice {
    bool fixed = false; // the test taker cannot choose
    int value = 0;
};
// From the test's `fixedcountquest`: between 1 and the question count it fixes the count,
// otherwise the test taker chooses, starting at the question count.
CountChoice countForTest(int questionCount, int fixedCountQuest);
// A "-q" number fixes the count only for an open test whose `fixedcountquest` text is "0" and
// when 2 <= n <= the question count.
bool commandLineCountApplies(int n, bool testOpen, const QString &fixedCountQuestText,
                             int questionCount);
// A value the test taker typed, clamped: at least 2 (tests of fewer than 3 questions always
// give 2), at most the question count; never above the question count nor below 1, so a test of
// one question still starts.
int clampCount(int typed, int questionCount);
// The count handed to the test window: the box's value kept within 1..questionCount.
int countToAsk(int boxValue, int questionCount);

// Where one "-t" value leads, given what earlier "-t" values found.
struct TestOptionState {
    enum Where { Nothing, ProgramFolder, Path };
    Where where = Nothing;
    QString path; // the file found at its path (Where::Path)
};
struct TestOptionAction {
    enum Kind {
        None,               // nothing found: no effect, the list stays free
        SelectInProgram,    // select `name` among the program folder's tests
        ListFolderAndSelect // list the folder of `path`, select its file title
    };
    Kind kind = None;
    QString name; // SelectInProgram: the value as typed, compared with ".tst" appended
    QString path;
};
TestOptionAction resolveTestOption(const QString &value, const QString &programFolder,
                                   TestOptionState &state,
                                   const std::function<bool(const QString &)> &exists);
// The language list of the login window: the rule all programs share.
using qd::language::LanguageList;
using qd::language::languageList;

// The index of the list text that `fileName` names (compared in upper case, list text + ".TST"
// against the name), or -1.
int findListItem(const QStringList &items, const QString &fileName);

} // namespace qd::login
