/*
 * Asks the user how to print and leaves the answer in the printer object shared through mdlPrint,
 * which the caller then prints with. An installed prompter is asked first and ends the call.
 * Otherwise the choice is between a PDF save dialog, the page set-up and the print dialog, in that
 * order of precedence. Only a confirmed print choice is copied back into the page and copy fields.
 */
#include "client/result/cPrnDlg.h"

#include "client/result/mdlPrint.h"
#include "common/mdlBrowse.h"
#include "common/msg_box.h"

#include <QApplication>
#include <QDir>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include <stdexcept>
#include <vector>

namespace client {

cPrnDlg::cPrnDlg() = default;

// at() throws std::out_of_range outside 0 to 20. A negative index turns into a huge size_t in the
// cast and is refused the same way.
quint32 cPrnDlg::PrintFlag(int index) const {
    return m_flags.at(static_cast<size_t>(index));
}

void cPrnDlg::setPrintFlag(int index, quint32 value) {
    m_flags.at(static_cast<size_t>(index)) = value;
}

// QPrinter reports 0 for both pages when no range was chosen, so 0 and 0 here stand for the whole
// document.
void cPrnDlg::takePrintChoice(const QPrinter &printer) {
    FromPage = static_cast<qint16>(printer.fromPage());
    ToPage = static_cast<qint16>(printer.toPage());
    Copies = static_cast<qint16>(printer.copyCount());
}

bool cPrnDlg::ShowPrinterDialog() {
    QPrinter &printer = mdlPrint::CurrentPrinter();
    if (qd::Prompter *prompter = qd::prompter()) {
        qd::PrintRequest request;
        request.owner = m_parent;
        request.printer = &printer;
        request.pageSetup = Style == 1;
        request.minPage = MinPage;
        request.maxPage = MaxPage;
        // A range is handed over only when one was set; with both at 0 the printer keeps the range
        // it has.
        if (Style != 1 && (FromPage > 0 || ToPage > 0))
            printer.setFromTo(FromPage, ToPage);
        const bool confirmed = prompter->print(request);
        if (confirmed && Style != 1)
            takePrintChoice(printer);
        return confirmed;
    }

    // Without an owner the dialog is modal to the whole program.
    std::vector<QPointer<QWidget>> disabled;
    // Only windows that are visible and enabled now are switched off and remembered, so one that
    // was already disabled stays so afterwards. The dialog is created after this loop and is not
    // affected.
    if (!m_parent) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isEnabled()) {
                w->setEnabled(false);
                disabled.emplace_back(w);
            }
        }
    }
    bool confirmed = false;
    if (!mdlPrint::HasPrinters()) {
        // No printer on this machine: the sheet goes to a PDF file.
        const QString path = mdlBrowse::ShowSave(m_parent, QStringLiteral("PDF (*.pdf)|*.pdf|"),
                                                 QString(), QDir::homePath());
        // An empty path means the save dialog was cancelled, and the printer keeps its earlier
        // output.
        if (!path.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            confirmed = true;
        }
    } else if (Style == 1) {
        QPageSetupDialog dialog(&printer, m_parent);
        confirmed = dialog.exec() == QDialog::Accepted;
    } else {
        QPrintDialog dialog(&printer, m_parent);
        dialog.setMinMax(MinPage, MaxPage);
        if (FromPage > 0 || ToPage > 0)
            printer.setFromTo(FromPage, ToPage);
        confirmed = dialog.exec() == QDialog::Accepted;
        if (confirmed)
            takePrintChoice(printer);
    }
    // The dialog runs its own event loop, in which a window may be deleted; its QPointer is then
    // null and is passed over.
    for (const QPointer<QWidget> &w : disabled) {
        if (w)
            w->setEnabled(true);
    }
    return confirmed;
}

} // namespace client
