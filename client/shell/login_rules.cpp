/*
 * Holds the login window's decisions apart from its widgets: which files are tests, how many
 * questions may be asked and which file a "-t" value means. Apart from the TestOptionState that
 * resolveTestOption updates for its caller, the functions keep nothing between calls.
 */
#include "client/shell/login_rules.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qd::login {

QStringList testNames(const QStringList &fileNames, bool anyCase) {
    QStringList out;
    for (const QString &name : fileNames) {
        // A bare ".tst" has no name before the ending; "a.tst" is the shortest that counts.
        if (name.size() <= 4)
            continue;
        const bool isTest = anyCase ? name.endsWith(QLatin1String(".tst"), Qt::CaseInsensitive)
                                    : name.endsWith(QLatin1String(".tst"));
        if (isTest)
            out.append(name.chopped(4));
    }
    return out;
}

QStringList folderFileNames(const QString &folder) {
    // QDir takes an empty path for the current folder, whose files would then be listed.
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

CountChoice countForTest(int questionCount, int fixedCountQuest) {
    if (fixedCountQuest >= 1 && fixedCountQuest <= questionCount)
        return {true, fixedCountQuest};
    return {false, questionCount};
}

bool commandLineCountApplies(int n, bool testOpen, const QString &fixedCountQuestText,
                             int questionCount) {
    // Only a test whose option reads exactly "0" leaves the number open; with 10 questions, 2 to
    // 10 are accepted.
    return testOpen && fixedCountQuestText == u"0" && n >= 2 && n <= questionCount;
}

// The last step wins: a test of 1 question gives 1 and an empty one also 1, though the lower limit
// is otherwise 2.
int clampCount(int typed, int questionCount) {
    int v = questionCount < 3 ? 2 : std::max(typed, 2);
    v = std::min(v, questionCount);
    return std::max(v, 1);
}

int countToAsk(int boxValue, int questionCount) {
    // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when the
    // bounds cross.
    return std::clamp(boxValue, 1, std::max(questionCount, 1));
}

TestOptionAction resolveTestOption(const QString &value, const QString &programFolder,
                                   TestOptionState &state,
                                   const std::function<bool(const QString &)> &exists) {
    // An earlier hit decides without asking the disk again; only in the state Nothing is the
    // program folder tried, and then the value as a path.
    switch (state.where) {
    case TestOptionState::ProgramFolder:
        return {TestOptionAction::SelectInProgram, value, {}};
    case TestOptionState::Path:
        return {TestOptionAction::ListFolderAndSelect, {}, state.path};
    case TestOptionState::Nothing:
        break;
    }
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    if (!value.isEmpty() && exists(folder + value)) {
        state.where = TestOptionState::ProgramFolder;
        return {TestOptionAction::SelectInProgram, value, {}};
    }
    if (!value.isEmpty() && exists(value)) {
        // A bare name found in the current folder is taken with that folder.
        const QString path = value.contains(u'/') ? value : QFileInfo(value).absoluteFilePath();
        state.where = TestOptionState::Path;
        state.path = path;
        return {TestOptionAction::ListFolderAndSelect, {}, path};
    }
    return {};
}

// Items carry no ending, so it is added before comparing in upper case; the first match wins.
int findListItem(const QStringList &items, const QString &fileName) {
    const QString wanted = fileName.toUpper();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).toUpper() + QLatin1String(".TST") == wanted)
            return int(i);
    }
    return -1;
}

} // namespace qd::login
