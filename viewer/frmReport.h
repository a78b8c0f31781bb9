#pragma once
// The results viewer's main window: collects result files, shows every attempt in one table,
// ties attempts to test files, exports the table and opens an attempt in the client's review.
#include "viewer/report_layout.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTableView;

namespace qd::viewer {
class ResultsModel;
}

namespace viewer {

class frmReport : public QWidget {
    Q_OBJECT
public:
    explicit frmReport(QWidget *parent = nullptr);
    ~frmReport() override;

    // Loads one result file into the results document and the table; message 194 when it is not
    // a result file.
    void LoadResultFile(const QString &sFile);
    // Adds the rows of the file read last to the table.
    void LoadResultInfo();
    // Brings the window to the state after a load.
    void AfterAddItem();
    // True disables the controls an export must not be disturbed by; false enables them again.
    void LockObject(bool bState);

    qd::viewer::ResultsModel *model() const { return m_model; }

    // Opens the attempt of a 0-based row in the client's review (the double click's work).
    void PreviewRow(int row);
    // Starts the client for the remembered row with a row tag or a chosen path and a line feed.
    void PreparePreview(const QString &sPathTest);
    // A message of a client addressed to one of this window's reviews; nullopt when it is for
    // none of them.
    std::optional<QByteArray> ReceiveReply(const QString &caption, const QByteArray &bytes);
    // Reviews started and not ended yet (waiting for delivery or for the reply).
    int pendingReviews() const { return int(m_reviews.size()); }
    // Where the client program is: the program folder's quadrell-client.
    static QString clientProgram();

    // The export's cancel request (the status frame's Cancel button sets it).
    bool bAbort = false;

    QPushButton *cmdAddFile = nullptr;
    QListWidget *lstResult = nullptr;
    QTableView *lvR = nullptr;
    QPushButton *cmdExtendedView = nullptr;
    QPushButton *cmdExportCSV = nullptr;
    std::array<QLabel *, 4> Label1{};
    std::array<QLabel *, 4> Label2{};
    QComboBox *cmbLang = nullptr;
    QLabel *lblAbout = nullptr;
    QLabel *lblVersion = nullptr;
    QFrame *frmStatus = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *prgBar = nullptr;
    QPushButton *Command1 = nullptr;
    QMenu *mnuExport = nullptr;
    QAction *mnuCSV = nullptr;
    QAction *mnuMS = nullptr;
    QAction *mnuOO = nullptr;
    QTimer *tmrSend = nullptr;

public slots:
    void cmdAddFile_Click();
    void cmdExportCSV_Click();
    void cmdExtendedView_Click();
    void Command1_Click();
    void lblAbout_Click();
    void cmbLang_Click();
    void mnuCSV_Click();
    void mnuMS_Click();
    void mnuOO_Click();
    void lvR_DblClick();
    void tmrSend_Timer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void UpdateCaptions();
    void LoadMenuLang();
    void Form_Resize();
    void placeControls();
    // Runs one spreadsheet export; `excel` chooses the .xlsx writer, else the OpenDocument one.
    void exportSheet(bool excel);

    struct Review {
        QString id;
        int row = 0;      // 0-based row double-clicked
        QString argument; // the row tag or chosen path the review started with
        QString parentCaption;
        QByteArray attempt; // the text sent, in the ANSI code page
        QString testHash;
        qint64 pid = 0;
        bool delivered = false;
        QDeadlineTimer deadline;
    };
    void endReview(std::vector<Review>::iterator &it);

    std::vector<Review> m_reviews;
    qd::viewer::ResultsModel *m_model = nullptr;
    qd::viewer::ReportLayout m_layout;
    bool m_langListBusy = false;
};

} // namespace viewer
