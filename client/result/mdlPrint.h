#pragma once
// Printing the result sheet page by page on the program's current printer, inside the margins
// the test sets.
class QPrinter;
class QTextDocument;

namespace client {

namespace mdlPrint {

// The program's current printer (the print dialog changes it).
QPrinter &CurrentPrinter();
// Whether the machine has a printer at all (else printing goes to a PDF file).
bool HasPrinters();

// Prints `document` on the current printer with margins in millimetres (left, top, right,
// bottom). Reports its own failures; true when the document went out.
bool PrintRTF(const QTextDocument &document, int left, int top, int right, int bottom);

} // namespace mdlPrint

} // namespace client
