/*
 * Lets the user choose a folder, searches it for test files on a worker thread and matches each
 * with the results table. SearchFiles starts the worker, which lists the files, reports their
 * count to onListed and then sends the hashes of each file to onFileHashed. These calls are queued
 * to the window's thread, where the widgets and the table are touched. m_cancel stops the worker,
 * m_generation marks which search a queued call belongs to, and m_pending tells when the last file
 * is done. A worker has to be joined before its finder or the dialog goes away.
 */
#include "viewer/frmDialog.h"

#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "platform/settings/settings.h"
#include "viewer/cFindFiles.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/results_model.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace viewer {

namespace {

// Section and key under which the last chosen folder is remembered; with other names the stored
// folder would no longer be found.
const QString kSection = QStringLiteral("Report");
const QString kLastFolder = QStringLiteral("LastPathBrowseFolder");

// A label paints its own background only with autoFillBackground on. Without a text colour the
// default QColor is invalid and the label keeps the colour it had.
void colourLabel(QLabel *label, const QColor &background, const QColor &text = {}) {
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    if (text.isValid())
        p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
}

QLabel *wrapped(QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

frmDialog::frmDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDialog"));
    Label1 = wrapped(this);
    Label6 = wrapped(this);
    colourLabel(Label6, palette().color(QPalette::Window), QColor(128, 128, 128));
    const QColor orange(255, 128, 0);
    lblHeadManual = new QLabel(this);
    Label2 = new QLabel(this);
    for (QLabel *head : {lblHeadManual, Label2}) {
        QFont f = head->font();
        f.setBold(true);
        head->setFont(f);
        colourLabel(head, palette().color(QPalette::Window), orange);
        // colourLabel has just switched the fill on; the headings need only its text colour, so
        // the fill is switched off again.
        head->setAutoFillBackground(false);
    }
    lblDescMan = wrapped(this);
    Label4 = wrapped(this);
    cmdBrowse = new QPushButton(this);
    lblPath = new QLabel(QStringLiteral("..."), this);
    lblPath->setMinimumWidth(300);

    frmSearch = new QGroupBox(this);
    lblSearchPath = new QLabel(QStringLiteral("..."), frmSearch);
    lblStatus = wrapped(frmSearch);
    Label3 = new QLabel(frmSearch);
    lblCountSearched = new QLabel(QStringLiteral("0"), frmSearch);
    Label7 = new QLabel(frmSearch);
    lblCountAnaly = new QLabel(QStringLiteral("0"), frmSearch);
    auto *search = new QGridLayout(frmSearch);
    search->addWidget(lblSearchPath, 0, 0, 1, 2);
    search->addWidget(Label3, 1, 0);
    search->addWidget(lblCountSearched, 1, 1);
    search->addWidget(Label7, 2, 0);
    search->addWidget(lblCountAnaly, 2, 1);
    search->addWidget(lblStatus, 3, 0, 1, 2);
    // frmSearch and lblCounting stand side by side and take turns: the note shows while files are
    // being listed, the group once their number is known.
    frmSearch->hide();
    lblCounting = wrapped(this);
    lblCounting->setAlignment(Qt::AlignCenter);
    lblCounting->hide();

    Frame1 = new QGroupBox(this);
    lblLeg1 = wrapped(Frame1);
    lblLeg3 = wrapped(Frame1);
    lblLeg4 = wrapped(Frame1);
    lblLeg2 = wrapped(Frame1);
    colourLabel(lblLeg1, QColor(192, 255, 192), Qt::black);
    colourLabel(lblLeg3, QColor(255, 255, 192), Qt::black);
    colourLabel(lblLeg4, QColor(255, 224, 192), Qt::black);
    colourLabel(lblLeg2, Qt::white, Qt::black);
    auto *legend = new QVBoxLayout(Frame1);
    // The order on screen is 1, 3, 4, 2, not that of the numbers in the names.
    for (QLabel *l : {lblLeg1, lblLeg3, lblLeg4, lblLeg2})
        legend->addWidget(l);
    Frame1->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label6);
    layout->addWidget(lblHeadManual);
    layout->addWidget(lblDescMan);
    layout->addWidget(Label2);
    layout->addWidget(Label4);
    auto *browse = new QHBoxLayout;
    browse->addWidget(cmdBrowse);
    browse->addWidget(lblPath, 1);
    layout->addLayout(browse);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Frame1, 1);
    bottom->addWidget(frmSearch, 1);
    bottom->addWidget(lblCounting, 1);
    layout->addLayout(bottom);
    layout->addStretch();
    resize(560, 460);

    m_progress = new QTimer(this);
    m_progress->setInterval(200);
    // The worker reports nothing until the listing is complete, so the window reads the finder's
    // atomic counter every 200 ms. m_finder is null until the first search.
    connect(m_progress, &QTimer::timeout, this, [this] {
        if (m_finder && !m_listed)
            lblCounting->setText(GetLangString(1461) + QStringLiteral("\n") +
                                 QString::number(m_finder->filesFound().load()));
    });
    connect(cmdBrowse, &QPushButton::clicked, this, &frmDialog::cmdBrowse_Click);
    UpdateLang();
    mdlLanguage::SetFormFont(this);
}

// The worker uses this, the finder and m_cancel, so the destructor must wait for it before the
// members are destroyed. Setting the flag alone would not be enough.
frmDialog::~frmDialog() {
    stopSearch();
    joinWorker();
}

void frmDialog::UpdateLang() {
    setWindowTitle(GetLangString(1446));
    Label1->setText(GetLangString(1465));
    Label6->setText(GetLangString(1455));
    lblHeadManual->setText(GetLangString(1456));
    lblDescMan->setText(GetLangString(1466));
    Label2->setText(GetLangString(1457));
    Label4->setText(GetLangString(1467));
    cmdBrowse->setText(GetLangString(1454));
    Label3->setText(GetLangString(1453));
    Label7->setText(GetLangString(1452));
    Frame1->setTitle(GetLangString(1447));
    lblLeg1->setText(GetLangString(1448));
    lblLeg3->setText(GetLangString(1451));
    lblLeg4->setText(GetLangString(1450));
    lblLeg2->setText(GetLangString(1449));
}

// Cuts the middle out of a long path so that its start and file name stay readable. The floor of
// 50 pixels keeps some text when the label is still very narrow.
QString frmDialog::shortened(const QLabel *label, const QString &path) const {
    return label->fontMetrics().elidedText(path, Qt::ElideMiddle, qMax(label->width(), 50));
}

// One button starts and stops the search. While a search runs, a click only raises the flag and
// closes the display at once; the worker may still be busy with its current file.
void frmDialog::cmdBrowse_Click() {
    if (Searching) {
        stopSearch();
        endSearch(1458);
        Frame1->show();
        return;
    }
    QString initial = qd::settings::getSetting(kSection, kLastFolder, mdlCommonFunction::AppPath());
    // The remembered folder may be gone since the last time; the box then opens in the program's
    // folder.
    if (!mdlBrowse::FileExists(initial))
        initial = mdlCommonFunction::AppPath();
    const std::optional<QString> chosen = qd::folderBox({this, GetLangString(1459), initial});
    if (!chosen || chosen->isEmpty())
        return;
    const QString folder = *chosen;
    // Saved before the search begins, so the folder is remembered even when the search is
    // cancelled.
    qd::settings::saveSetting(kSection, kLastFolder, folder);
    lblPath->setToolTip(folder);
    lblPath->setText(shortened(lblPath, folder));
    SearchFiles(folder);
}

void frmDialog::SearchFiles(const QString &Path) {
    // Must come first: an earlier worker that was cancelled may still be running. If m_cancel were
    // cleared before it ended, it would carry on, and replacing m_finder below would delete the
    // finder it is using. The window waits here until that worker has finished its current step.
    joinWorker();
    cmdBrowse->setText(GetLangString(1460));
    Searching = true;
    m_cancel = false;
    m_analysed = 0;
    m_pending = 0;
    m_listed = false;
    lblCountAnaly->setText(QStringLiteral("0"));
    lblCountSearched->setText(QStringLiteral("0"));
    lblSearchPath->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    frmSearch->hide();
    lblCounting->setText(GetLangString(1461));
    lblCounting->show();
    m_progress->start();

    // Calls queued by an earlier worker can still be waiting after it was joined. Each carries the
    // number of its search: once search 2 has begun, a call marked 1 no longer equals m_generation
    // and is dropped.
    const int generation = ++m_generation;
    m_finder = std::make_unique<cFindFiles>();
    m_finder->setCancelFlag(&m_cancel);
    cFindFiles *finder = m_finder.get();
    std::atomic<bool> *cancel = &m_cancel;
    m_worker = QThread::create([this, finder, cancel, Path, generation] {
        const QStringList files = finder->DoFileSystemSearch(Path, QStringLiteral("*.tst"));
        // A cancelled listing is incomplete, so neither its count nor its files are passed on.
        if (cancel->load())
            return;
        // With this as context the lambda runs on the window's thread, so m_generation is read
        // only there, and Qt drops the call if the dialog is destroyed first. The count is queued
        // before any file's hashes, so onListed runs before the first onFileHashed.
        QMetaObject::invokeMethod(
            this,
            [this, n = int(files.size()), generation] {
                if (generation == m_generation)
                    onListed(n);
            },
            Qt::QueuedConnection);
        // Reading and deciphering the tests is the slow part; it stays off the window's thread,
        // the matching with the table's rows is done by the window.
        for (const QString &file : files) {
            if (cancel->load())
                return;
            const TestHashes h = mdlCommonFunc::GetTestHashes(file);
            QMetaObject::invokeMethod(
                this,
                [this, file, h, generation] {
                    // The file name and hashes are captured by value, because the worker has moved
                    // on to the next file by the time this runs.
                    if (generation == m_generation)
                        onFileHashed(file, h);
                },
                Qt::QueuedConnection);
        }
    });
    connect(m_worker, &QThread::finished, this, &frmDialog::onWorkerDone);
    m_worker->start();
}

void frmDialog::onListed(int count) {
    if (!Searching)
        return;
    m_listed = true;
    m_pending = count;
    m_progress->stop();
    lblCounting->hide();
    frmSearch->show();
    lblCountSearched->setText(QString::number(count));
    // With no files onFileHashed will not be called, so the search has to be ended here.
    if (count == 0)
        endSearch(1464);
}

void frmDialog::onFileHashed(const QString &file, const TestHashes &hashes) {
    if (!Searching)
        return; // cancelled or closed: nothing more is matched
    lblSearchPath->setToolTip(file);
    lblSearchPath->setText(shortened(lblSearchPath, file));
    lblCountAnaly->setText(QString::number(++m_analysed));
    mdlCommonFunc::MatchTestWithResults(file, hashes);
    const int rows = mdlCommonFunc::g_Table ? mdlCommonFunc::g_Table->rowCount() : 0;
    // Asked after the match above, so the status already includes the rows this file tagged.
    // Without a table both numbers are 0 and the text for no match is shown.
    const int tagged = mdlCommonFunc::g_Table ? mdlCommonFunc::g_Table->taggedCount() : 0;
    lblStatus->setText(tagged > 0 ? mdlLanguage::GetLangStringFormat(1463, "|1", tagged, "|2", rows)
                                  : GetLangString(1462));
    // Counts down from the number set in onListed: with three files it goes 2, 1, 0, and the third
    // call ends the search.
    if (--m_pending == 0)
        endSearch(1464);
}

void frmDialog::onWorkerDone() {
    // A search that ended without listing (cancelled while counting) has been closed already.
    if (m_worker) {
        m_worker->deleteLater();
        m_worker = nullptr;
    }
}

// Closes the display of a search, whether it ran to its end or was cancelled; the text id says
// which. The old state is read before it is cleared, so searchFinished() is sent once per search
// even if this is called again.
void frmDialog::endSearch(int closingTextId) {
    const bool wasSearching = Searching;
    Searching = false;
    m_progress->stop();
    // True when the search was cancelled during listing. The group is still hidden then and has to
    // be shown, since the closing text appears inside it.
    if (lblCounting->isVisible()) {
        lblCounting->hide();
        frmSearch->show();
    }
    lblSearchPath->setAlignment(Qt::AlignCenter);
    lblSearchPath->setToolTip(QString());
    lblSearchPath->setText(QStringLiteral("<< ") + GetLangString(closingTextId) +
                           QStringLiteral(" >>"));
    cmdBrowse->setText(GetLangString(1454));
    Frame1->show();
    if (wasSearching)
        emit searchFinished();
}

// Only asks the worker to stop and returns at once. The worker looks at the flag between directory
// entries and between files, so a file being read is still finished.
void frmDialog::stopSearch() {
    m_cancel = true;
}

// Blocks until the thread has ended; only then may it be deleted directly. m_cancel stays true
// afterwards, and SearchFiles clears it for the next run.
void frmDialog::joinWorker() {
    if (m_worker) {
        m_cancel = true;
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
}

void frmDialog::closeEvent(QCloseEvent *event) {
    stopSearch();
    Searching = false;
    event->accept();
    QDialog::closeEvent(event);
}

// Escape closes a dialog through reject() without a close event, so the search is stopped here as
// well. Clearing Searching makes onListed and onFileHashed ignore calls that are still queued.
void frmDialog::reject() {
    stopSearch();
    Searching = false;
    QDialog::reject();
}

} // namespace viewer
