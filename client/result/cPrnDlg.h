#pragma once
// The print dialog of the result page: opens the system's print dialog (or its page set-up) on
// the program's current printer and, when confirmed, leaves the choice in that printer. A machine
// without printers prints to a PDF file chosen in a save dialog. An installed prompter
// (common/msg_box.h) answers in place of the dialogs.
#include <QtGlobal>

#include <array>

class QPrinter;
class QWidget;

namespace client {

class cPrnDlg {
public:
    cPrnDlg();

    // Owner window of the dialog (none: the program's other windows are disabled meanwhile).
    void setParent(QWidget *parent) { m_parent = parent; }
    int Style = 0; // 1: the page set-up dialog
    // Print dialog flags; index 0 to 20 (outside: an out-of-range error, as a failed call).
    quint32 PrintFlag(int index) const;
    void setPrintFlag(int index, quint32 value);
    qint16 FromPage = 0;
    qint16 ToPage = 0;
    qint16 MinPage = 1;
    qint16 MaxPage = 9999;
    qint16 Copies = 0;

    // True when the user confirmed the dialog.
    bool ShowPrinterDialog();

private:
    // The pages and copies the confirmed print dialog left in the printer.
    void takePrintChoice(const QPrinter &printer);

    QWidget *m_parent = nullptr;
    std::array<quint32, 21> m_flags{};
};

} // namespace client
