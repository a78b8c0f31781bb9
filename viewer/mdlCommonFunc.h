#pragma once
// The viewer's module: the merged results document, loading and merging result files, the
// digests of test files and the matching of the table's rows with them, and the start-up.
#include "common/resultfile.h"
#include "viewer/matching.h"
#include "viewer/result_index.h"

#include <QString>

#include <memory>
#include <vector>

namespace qd::viewer {
class ResultsModel;
}
namespace qd::winmsg {
class Endpoint;
}

namespace viewer {

namespace mdlCommonFunc {

// Every loaded file, in load order: its text and where its attempts are. The table's rows point
// into them; nothing is copied from one file to another.
inline std::vector<std::shared_ptr<const qd::viewer::ResultIndex>> g_ResultFiles;
// The file read last (the last of g_ResultFiles once it is taken).
inline std::shared_ptr<const qd::viewer::ResultIndex> g_oResultFile;
// The rows of the results table (the main window's model); null before the window exists.
inline qd::viewer::ResultsModel *g_Table = nullptr;
// The viewer's endpoint for messages from our other programs; null when it could not be opened.
inline qd::winmsg::Endpoint *g_Endpoint = nullptr;
// 1-based row double-clicked last (0 before the first), the argument of the last review start,
// and whether the last attempt was delivered.
inline int g_SelectedRow = 0;
inline QString g_PreviewTest;
inline bool g_SendDone = false;

// Start-up: the language, then the splash screen or the main window.
void Main();
// Opens the main window (the splash screen's end, or at once).
void ShowMainWindow();

// No files loaded (the main window's load and close).
void ResetDocuments();

// Deciphers and indexes the result file and adds it to g_ResultFiles. False when the file does
// not decipher into a results document (root `results`); g_ResultFiles is then unchanged.
bool MergeResultFile(const QString &sFile, qd::ResultFileStatus *status = nullptr);
// The number of attempts of every loaded file.
int LoadedAttemptCount();

// True when the path, without blanks around it, is a folder; a path that cannot be looked at
// counts as one.
bool IsDirectory(const QString &Path);

// The digests of a test file; three empty texts when it does not decipher into a test.
TestHashes GetTestHashes(const QString &Path);

// Gives every row that `Hashes` fits the tag `Path` and the colour of its match, leaves the others
// alone, and repaints the table. Returns the number of rows tied.
int MatchTestWithResults(const QString &Path, const TestHashes &Hashes);

} // namespace mdlCommonFunc

} // namespace viewer
