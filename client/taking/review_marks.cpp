/*
 * Draws the review's marks and lines. paintMark does the drawing on whatever painter it is given,
 * and ReviewMark is a widget around it; LineCanvas paints a list of coloured lines. Both widgets
 * keep their state and repaint through update() when it is set.
 */
#include "client/taking/review_marks.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qd {

void paintMark(QPainter &painter, Mark mark, QPointF o) {
    if (mark == Mark::None)
        return;
    // Paired with the restore at the end, so the caller's pen, brush and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (mark == Mark::Tick) {
        // A check mark rising from lower left to upper right, shaded dark to light green.
        QPainterPath path;
        path.moveTo(o + QPointF(1.5, 8.5));
        path.lineTo(o + QPointF(4.0, 6.0));
        path.lineTo(o + QPointF(6.5, 9.0));
        path.lineTo(o + QPointF(13.0, 1.5));
        path.lineTo(o + QPointF(15.0, 3.5));
        path.lineTo(o + QPointF(6.5, 14.0));
        path.closeSubpath();
        // The gradient is placed relative to o like the outline; otherwise the shading would shift
        // with the mark's position.
        QLinearGradient shade(o + QPointF(2, 14), o + QPointF(14, 2));
        shade.setColorAt(0.0, QColor(17, 119, 17));
        shade.setColorAt(1.0, QColor(136, 238, 136));
        painter.setPen(QPen(QColor(17, 119, 17), 0.8));
        painter.setBrush(shade);
        painter.drawPath(path);
    } else {
        // Reached by each mark other than None and Tick.
        QPen pen(QColor(255, 0, 0), 2.6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(o + QPointF(3, 3), o + QPointF(13, 13));
        painter.drawLine(o + QPointF(13, 3), o + QPointF(3, 13));
    }
    painter.restore();
}

ReviewMark::ReviewMark(QWidget *parent) : QWidget(parent) {
    // Clicks go through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReviewMark::setMark(Mark mark) {
    // An unchanged mark costs no repaint.
    if (m_mark == mark)
        return;
    m_mark = mark;
    update();
}

void ReviewMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintMark(p, m_mark);
}

LineCanvas::LineCanvas(QWidget *parent) : QWidget(parent) {}

void LineCanvas::setLines(std::vector<Line> lines) {
    m_lines = std::move(lines);
    update();
}

void LineCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Painted in list order, so a later line covers an earlier one where they cross.
    for (const Line &l : m_lines) {
        p.setPen(QPen(l.colour, 2));
        p.drawLine(l.line);
    }
}

} // namespace qd
