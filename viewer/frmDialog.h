#pragma once
// Setting up the detailed view: explains how attempts are tied to their test files, and ties them
// automatically by searching a folder tree for test files and matching each with every row. The
// search runs on a thread of its own, so the window stays responsive and can be cancelled.
#include "viewer/matching.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QThread;
class QTimer;
namespace viewer {

class cFindFiles;

class frmDialog : public QDialog {
    Q_OBJECT
public:
    explicit frmDialog(QWidget *parent = nullptr);
    ~frmDialog() override;

    // Searches Path and its subfolders and matches every test file found with the table. Returns
    // at once; the work goes on from the event loop. searchFinished() tells its end.
    void SearchFiles(const QString &Path);
    bool isSearching() const { return Searching; }

    QLabel *Label1 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *lblHeadManual = nullptr;
    QLabel *lblDescMan = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLabel *lblPath = nullptr;
    QGroupBox *frmSearch = nullptr;
    QLabel *lblSearchPath = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblCountSearched = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *lblCountAnaly = nullptr;
    QLabel *lblCounting = nullptr; // the note while the files are counted
    QGroupBox *Frame1 = nullptr;
    QLabel *lblLeg1 = nullptr;
    QLabel *lblLeg2 = nullptr;
    QLabel *lblLeg3 = nullptr;
    QLabel *lblLeg4 = nullptr;

signals:
    void searchFinished();

public slots:
    void cmdBrowse_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void UpdateLang();
    void stopSearch();
    void joinWorker();
    void onFileHashed(const QString &file, const TestHashes &hashes);
    void onListed(int count);
    void onWorkerDone();
    void endSearch(int closingTextId);
    QString shortened(const QLabel *label, const QString &path) const;

    bool Searching = false;
    int m_analysed = 0;
    int m_pending = 0; // files listed but not analysed yet
    bool m_listed = false;
    int m_generation = 0; // results of an earlier search are not this one's
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<cFindFiles> m_finder;
    QThread *m_worker = nullptr;
    QTimer *m_progress = nullptr;
};

} // namespace viewer
