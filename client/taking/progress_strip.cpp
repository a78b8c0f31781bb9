/*
 * Paints the strip from the flags, current cell and caption that setCells replaces together, and
 * passes mouse positions on as signals without interpreting them. A receiver can turn such a
 * position into a cell with cellAt, which counts by the flags last set.
 */
#include "client/taking/progress_strip.h"

#include "client/taking/window_layout.h"

#include <QMouseEvent>
#include <QPainter>

namespace qd {

std::vector<int> progressCellEdges(int width, int n) {
    std::vector<int> edges;
    if (n <= 0)
        return edges;
    edges.reserve(n + 1);
    for (int i = 0; i <= n; ++i)
        edges.push_back(wholeEven(double(width) / n * i));
    return edges;
}

int progressCellAt(int x, int width, int n) {
    if (n <= 0 || width <= 0)
        return 0;
    // Widened before multiplying so that x * n cannot overflow an int. With width 100 and 4 cells,
    // x 25 gives cell 2 and x 100 gives 5, so check the result before indexing.
    return static_cast<int>(static_cast<long long>(x) * n / width) + 1;
}

int progressPercent(int filled, int n) {
    if (filled <= 0 || n <= 0)
        return 0;
    // One of eight is 12.5 and shows as 12.
    return wholeEven(double(filled) / n * 100.0);
}

ProgressStrip::ProgressStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pctPr"));
    // Without tracking, Qt reports moves only while a button is held, and hovered would stay
    // silent.
    setMouseTracking(true);
    setAutoFillBackground(false);
}

void ProgressStrip::setCells(std::vector<bool> filled, int current, const QString &caption) {
    m_filled = std::move(filled);
    m_current = current;
    m_caption = caption;
    update();
}

int ProgressStrip::cellAt(QPoint pos) const {
    return progressCellAt(pos.x(), width(), static_cast<int>(m_filled.size()));
}

void ProgressStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), backgroundColour());
    const int n = static_cast<int>(m_filled.size());
    const std::vector<int> edges = progressCellEdges(width(), n);
    for (int i = 0; i < n; ++i) {
        if (m_filled[i])
            p.fillRect(QRect(edges[i], 0, edges[i + 1] - edges[i], height()), answeredColour());
    }
    // A current cell outside 1..n simply draws no frame.
    if (m_current >= 1 && m_current <= n) {
        // A dotted double frame round the cell on screen.
        QRect cell(edges[m_current - 1], 0, edges[m_current] - edges[m_current - 1], height());
        QPen dots(QColor(64, 64, 64), 1, Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches a pixel beyond its rectangle at the right and bottom, hence
        // the -1.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        // The inner frame is three pixels narrower than the cell, so a narrower cell has no room
        // for it.
        if (cell.width() > 3)
            p.drawRect(cell.adjusted(1, 1, -2, -2));
    }
    p.setPen(QColor(64, 64, 64));
    p.drawText(rect().adjusted(2, 2, 0, 0), Qt::AlignHCenter | Qt::TextWordWrap, m_caption);
}

void ProgressStrip::mousePressEvent(QMouseEvent *event) {
    emit pressed(event->position().toPoint());
}

void ProgressStrip::mouseMoveEvent(QMouseEvent *event) {
    emit hovered(event->position().toPoint());
}

} // namespace qd
