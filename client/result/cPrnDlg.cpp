#include "client/result/cPrnDlg.h"

#include "client/result/mdlPrint.h"
#include "common/mdlBrowse.h"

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

namespace {

cPrnDlg::Hook &hook() {
    static cPrnDlg::Hook h;
    return h;
}

} // namespace

cPrnDlg::cPrnDlg() = default;

quint32 cPrnDlg::PrintFlag(int index) const {
    return m_flags.at(static_cast<size_t>(index));
}

void cPrnDlg::setPrintFlag(int index, quint32 value) {
    m_flags.at(static_cast<size_t>(index)) = value;
}

cPrnDlg::Hook cPrnDlg::setHook(Hook h) {
    Hook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

bool cPrnDlg::ShowPrinterDialog() {
    QPrinter &printer = mdlPrint::CurrentPrinter();
    if (hook())
        return hook()(printer, *this);

    // Without an owner the dialog is modal to the whole program.
    std::vector<QPointer<QWidget>> disabled;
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
        if (confirmed) {
            FromPage = static_cast<qint16>(printer.fromPage());
            ToPage = static_cast<qint16>(printer.toPage());
            Copies = static_cast<qint16>(printer.copyCount());
        }
    }
    for (const QPointer<QWidget> &w : disabled) {
        if (w)
            w->setEnabled(true);
    }
    return confirmed;
}

} // namespace client
