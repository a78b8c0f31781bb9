// The main window's exports: the CSV dialog and the two spreadsheet exports.
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "viewer/frmExportCSV.h"
#include "viewer/frmReport.h"
#include "viewer/results_model.h"
#include "viewer/sheet_export.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

using mdlLanguage::GetLangString;

namespace viewer {

void frmReport::mnuCSV_Click() {
    // The dialog reads the model through a plain pointer, which is valid because exec ends before
    // this method returns.
    frmExportCSV dialog(m_model);
    dialog.exec();
}

void frmReport::mnuMS_Click() {
    exportSheet(true);
}

void frmReport::mnuOO_Click() {
    exportSheet(false);
}

// Runs inside the menu's exec in cmdExportCSV_Click. That method unlocks the controls and hides
// the status frame, so the early returns here need no cleanup.
void frmReport::exportSheet(bool excel) {
    const QString program =
        excel ? QStringLiteral("Microsoft Excell") : QStringLiteral("OpenOffice Calc");
    LockObject(true);
    const int n = m_model->rowCount();
    // A maximum of 0 would turn the bar into an endless busy indicator, so an empty table counts
    // as 1.
    prgBar->setMaximum(qMax(n, 1));
    prgBar->setValue(0);
    frmStatus->show();
    frmStatus->raise();
    lblStatus->setText(mdlLanguage::GetLangStringFormat(334, "|1", program));
    // Lets the status frame be painted before the work below occupies the event loop.
    QCoreApplication::processEvents();

    QStringList headers;
    for (int c = 0; c < m_model->columnCount(); ++c)
        headers << m_model->header(c);
    // Copies the cells before writing starts, because the progress callback processes events in
    // between.
    QList<QStringList> rows;
    rows.reserve(n);
    for (int row = 0; row < n; ++row)
        rows << m_model->cells(row);

    // Processing events is what lets a click on Cancel arrive; the false returned after it asks
    // the writer to stop.
    const auto progress = [this](int done, int total) {
        prgBar->setValue(done);
        lblStatus->setText(mdlLanguage::GetLangStringFormat(204, "|1", done, "|2", total));
        QCoreApplication::processEvents();
        return !bAbort;
    };
    const qd::viewer::SheetKind kind =
        excel ? qd::viewer::SheetKind::Excel : qd::viewer::SheetKind::Calc;
    const QString path = qd::viewer::temporarySheetPath(kind);
    if (path.isEmpty()) {
        // No folder of the user's own to put it in: nothing is written where others could read.
        qd::msgBox(5018, qd::MsgIcon::Critical, qd::MsgButtons::Ok, 344, this);
        return;
    }
    QString error;
    const qd::viewer::SheetResult result =
        excel ? qd::viewer::writeXlsx(path, headers, rows, progress, &error)
              : qd::viewer::writeOds(path, headers, rows, progress, &error);
    // A cancelled export still shows the rows written so far, as a new document.
    const bool opened =
        result != qd::viewer::SheetResult::Failed && qd::viewer::openAsNewDocument(path);
    // A failed write and a document that would not open end in the same message.
    if (!opened) {
        qd::msgBoxText(mdlLanguage::GetLangStringFormat(343, "|1", program), qd::MsgIcon::Critical,
                       qd::MsgButtons::Ok, GetLangString(344), this, 343, 344);
        return;
    }
    // The notice comes after the partial document has been opened.
    if (result == qd::viewer::SheetResult::Cancelled)
        qd::msgBoxText(GetLangString(340), qd::MsgIcon::Critical, qd::MsgButtons::Ok, windowTitle(),
                       this, 340);
}

} // namespace viewer
