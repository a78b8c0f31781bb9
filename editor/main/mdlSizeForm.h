#pragma once
// The coloured log lists of the editor (the batch panel's log, the test check's log): each line
// is painted on the colour kept with it; the line with the keyboard focus in the highlight colours.
#include <QColor>
#include <QStyledItemDelegate>

class QListWidget;

namespace editor {

namespace mdlSizeForm {

// The role under which a line keeps its colour (an OLE colour value, 0 = black).
inline constexpr int ColourRole = Qt::UserRole + 1;

// The colours of a line: background and text. A black line is written in white, any other
// colour in black; the focused line in the palette's highlight colours.
struct LineColours {
    QColor background;
    QColor text;
};
LineColours lineColours(qint64 oleColour, bool focused, const QPalette &palette);

class ColourLogDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// Makes the list paint its lines by their colours.
void installColourLog(QListWidget *list);
// Adds a line with its colour and scrolls to it.
void addLine(QListWidget *list, const QString &text, qint64 oleColour);

} // namespace mdlSizeForm

} // namespace editor
