/*
 * Paints the lines of a log list in their own colours. addLine stores a colour with the item under
 * ColourRole; the delegate set by installColourLog reads it back at paint time and lets
 * lineColours choose the pair. Without that delegate the list would hold the colours but not show
 * them.
 */
#include "editor/main/mdlSizeForm.h"

#include "platform/rtf/rtf.h"

#include <QListWidget>
#include <QPainter>

namespace editor {

namespace mdlSizeForm {

LineColours lineColours(qint64 oleColour, bool focused, const QPalette &palette) {
    if (focused)
        return {palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText)};
    const QColor bg = qd::rtf::colorFromOle(oleColour);
    return {bg, oleColour == 0 ? QColor(255, 255, 255) : QColor(0, 0, 0)};
}

void ColourLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    const bool focused = (option.state & QStyle::State_HasFocus) != 0;
    const LineColours c = lineColours(index.data(ColourRole).toLongLong(), focused, option.palette);
    // The view shares one painter between its items, so the pen set here must not reach the next
    // line.
    painter->save();
    painter->fillRect(option.rect, c.background);
    painter->setPen(c.text);
    painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    if (focused) {
        QPen pen(c.text, 1, Qt::DotLine);
        painter->setPen(pen);
        // A one-pixel outline extends a pixel past the rectangle's width and height; shrinking it
        // keeps the frame inside the line.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void installColourLog(QListWidget *list) {
    // The view does not take ownership of a delegate, so the list is made its parent.
    list->setItemDelegate(new ColourLogDelegate(list));
}

void addLine(QListWidget *list, const QString &text, qint64 oleColour) {
    auto *item = new QListWidgetItem(text, list);
    item->setData(ColourRole, oleColour);
    list->scrollToBottom();
}

} // namespace mdlSizeForm

} // namespace editor
