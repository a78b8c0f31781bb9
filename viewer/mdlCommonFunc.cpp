/*
 * Handles start-up, the set of loaded result files, and the tying of test files to table rows.
 * MergeResultFile appends shared indexes to g_ResultFiles, which LoadedAttemptCount sums.
 * GetTestHashes digests a test file, and MatchTestWithResults takes such hashes to tag and colour
 * the rows that fit.
 */
#include "viewer/mdlCommonFunc.h"

#include "common/frmSplashScreen.h"
#include "common/mdlLanguage.h"
#include "common/resultfile.h"
#include "common/testfile.h"
#include "viewer/frmReport.h"
#include "viewer/mdlListView.h"
#include "viewer/results_model.h"

#include <QFileInfo>

namespace viewer {

namespace mdlCommonFunc {

void ShowMainWindow() {
    auto *main = new frmReport;
    main->show();
}

void Main() {
    mdlLanguage::InitLanguage();
    if (frmSplashScreen::switchedOff(frmSplashScreen::Program::Report)) {
        ShowMainWindow();
        return;
    }
    auto *splash = new frmSplashScreen(frmSplashScreen::Program::Report, [] { ShowMainWindow(); });
    splash->show();
}

void ResetDocuments() {
    g_oResultFile.reset();
    g_ResultFiles.clear();
}

bool MergeResultFile(const QString &sFile, qd::ResultFileStatus *status) {
    // Anything but a result document (a test file, another document) would only give rows of
    // empty cells.
    const qd::ResultFileStatus read = qd::viewer::readResultIndex(sFile, g_oResultFile);
    if (status)
        *status = read;
    // readResultIndex resets the index before reading, so a failed read leaves g_oResultFile null
    // while the files taken earlier stay loaded.
    if (!read.ok())
        return false;
    g_ResultFiles.push_back(g_oResultFile);
    return true;
}

int LoadedAttemptCount() {
    int count = 0;
    for (const auto &file : g_ResultFiles)
        count += file->attemptCount();
    return count;
}

bool IsDirectory(const QString &Path) {
    const QFileInfo fi(Path.trimmed());
    // isDir() is false for a missing path, so this test is what makes one count as a folder.
    if (!fi.exists())
        return true;
    return fi.isDir();
}

TestHashes GetTestHashes(const QString &Path) {
    const qd::TestFileRead read = qd::readTestFile(Path);
    if (!read.status.ok())
        return {};
    const qd::xml::Node options = read.document.documentElement().child(u"options");
    auto digest = std::make_shared<const mdlHashMD5::DocumentDigest>(read.document);
    return {digest->ours(), options.child(u"soft_hash_q").text(),
            options.child(u"soft_hash_c").text(), digest};
}

int MatchTestWithResults(const QString &Path, const TestHashes &Hashes) {
    if (!g_Table)
        return 0;
    int tied = 0;
    for (int row : g_Table->rowsSharingDigests(Hashes)) {
        const qd::viewer::MatchKind kind = qd::viewer::matchAttempt(g_Table->digests(row), Hashes);
        if (kind == qd::viewer::MatchKind::None)
            continue;
        g_Table->setTag(row, Path);
        // Model rows count from 0 and stored colours from 1, so row 0 is coloured as row 1.
        mdlListView::SetRowColour(row + 1, qd::viewer::matchColour(kind));
        ++tied;
    }
    // SetRowColour only writes to a list outside the table, so the table is refreshed once after
    // the loop.
    g_Table->refresh();
    return tied;
}

} // namespace mdlCommonFunc

} // namespace viewer
