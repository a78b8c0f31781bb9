#pragma once
// The review marks: a green tick and a red cross, drawn by our own code as paths so they stay
// sharp at any pixel density, over whatever background the box has.
#include <QWidget>

class QPainter;

namespace qd {

enum class Mark { None, Tick, Cross };

// Draws the mark into the 16 x 16 square at its top-left corner (logical pixels).
void paintMark(QPainter &painter, Mark mark, QPointF topLeft = {});

// A box that shows one mark at its top-left corner (the review marks of the answer area).
class ReviewMark : public QWidget {
    Q_OBJECT
public:
    explicit ReviewMark(QWidget *parent = nullptr);
    Mark mark() const { return m_mark; }
    void setMark(Mark mark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mark m_mark = Mark::None;
};

// A surface that draws straight lines of given colours over its background (the review lines
// of a matching question and the legend's samples).
class LineCanvas : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QLine line;
        QColor colour;
    };
    explicit LineCanvas(QWidget *parent = nullptr);
    const std::vector<Line> &lines() const { return m_lines; }
    void setLines(std::vector<Line> lines);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Line> m_lines;
};

} // namespace qd
