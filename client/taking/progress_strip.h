#pragma once
// The progress strip along the bottom of the test window: one cell per asked question, filled
// green when answered (in review: answered right), a dotted double frame round the cell on
// screen and a centred caption. The cells' edges and the cell under a point are plain functions
// so that clicks and tooltips are decided from the model, never by reading pixels back.
#include <QWidget>

#include <vector>

namespace qd {

// n + 1 pixel edges of n cells across a strip `width` pixels wide: cell i (1-based) spans
// [edges[i-1], edges[i]).
std::vector<int> progressCellEdges(int width, int n);
// The cell (1-based) under x, the way the strip's clicks and tooltips count it: may be n + 1
// at the very right edge; 0 when there are no cells or no width.
int progressCellAt(int x, int width, int n);
// The percentage shown: the filled cells of n, to the nearest whole (halves to even).
int progressPercent(int filled, int n);

class ProgressStrip : public QWidget {
    Q_OBJECT
public:
    explicit ProgressStrip(QWidget *parent = nullptr);

    // The state to draw: filled cells (entry i-1 for cell i), the framed cell and the caption.
    void setCells(std::vector<bool> filled, int current, const QString &caption);
    const std::vector<bool> &cells() const { return m_filled; }
    int current() const { return m_current; }
    QString caption() const { return m_caption; }
    // The cell under a point of the strip (see progressCellAt).
    int cellAt(QPoint pos) const;

    static QColor answeredColour() { return QColor(169, 229, 137); }
    static QColor backgroundColour() { return QColor(255, 192, 192); }

signals:
    void pressed(QPoint pos);
    void hovered(QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    std::vector<bool> m_filled;
    int m_current = 0;
    QString m_caption;
};

} // namespace qd
