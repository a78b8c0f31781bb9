/*
 * Paints a text document onto one shared printer, page by page. Margins are settled on the printer
 * first, because the page size used for the layout is read back from it. A failed start, page
 * change or finish shows a message box and returns false. The printer lives until the program
 * ends, so margins set for one job stay on it afterwards.
 */
#include "client/result/mdlPrint.h"

#include "common/mdlLanguage.h"
#include "common/msg_box.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

namespace client {

namespace mdlPrint {

// Built on the first call rather than at program start, since QPrinter needs the application
// object to exist.
QPrinter &CurrentPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool HasPrinters() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

namespace {

bool fail(int number, const QString &description) {
    qd::msgBoxText(QStringLiteral("err. number - %1\r\n%2").arg(number).arg(description),
                   qd::MsgIcon::Critical, qd::MsgButtons::Ok, QStringLiteral("Error print"));
    return false;
}

} // namespace

bool PrintRTF(const QTextDocument &document, int left, int top, int right, int bottom) {
    QPrinter &printer = CurrentPrinter();
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    // Margins that leave no room (or are negative) give way to the usual 15 mm.
    auto usable = [&](int a, int b, qreal extent) {
        return a >= 0 && b >= 0 && a + b < extent - 10;
    };
    // One bad pair resets all four sides: on paper 210 mm wide, 120 and 80 add up to 200, which is
    // not below 200, so top and bottom become 15 as well.
    if (!usable(left, right, paper.width()) || !usable(top, bottom, paper.height()))
        left = top = right = bottom = 15;
    printer.setFullPage(false);
    // The printable area of the device bounds the margins from below.
    if (!printer.setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Millimeter)) {
        const QMarginsF minimum = layout.minimumMargins();
        printer.setPageMargins(QMarginsF(std::max<qreal>(left, minimum.left()),
                                         std::max<qreal>(top, minimum.top()),
                                         std::max<qreal>(right, minimum.right()),
                                         std::max<qreal>(bottom, minimum.bottom())),
                               QPageLayout::Millimeter);
    }

    // The paint device, frame margin and page size set below land on this clone, so the caller's
    // document keeps its own layout.
    const std::unique_ptr<QTextDocument> doc(document.clone());
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(482, mdlLanguage::GetLangString(5009));
    // Set before the pages are counted, so that text is measured at the printer's resolution and
    // not the screen's.
    doc->documentLayout()->setPaintDevice(&printer);
    const QRectF body(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(0);
    doc->rootFrame()->setFrameFormat(frame);
    doc->setPageSize(body.size());
    const int pages = std::max(1, doc->pageCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return fail(482, mdlLanguage::GetLangString(5010));
        }
        painter.save();
        // The layout is one tall strip: with a body 1000 high, page index 2 shifts it up by 2000
        // and clips to 2000 through 3000.
        painter.translate(0, -page * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * body.height(), body.width(), body.height());
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end())
        return fail(482, mdlLanguage::GetLangString(5011));
    return true;
}

} // namespace mdlPrint

} // namespace client
