#pragma once
// One movable answer item of a matching or ordering question: the answer's rich text, a
// triangular handle with the item's number or letter, and optionally up and down buttons. It
// knows nothing of tests: the host sets its texts and row and reacts to its events.
#include <QWidget>

#include <memory>

class QLabel;
class QTextDocument;
class QToolButton;

namespace qd {
class RichTextView;
}

namespace client {

class ctrCompliance : public QWidget {
    Q_OBJECT
public:
    explicit ctrCompliance(QWidget *parent = nullptr);
    ~ctrCompliance() override;

    // 3 puts the handle at the right edge (left column of a matching question); any other value
    // at the left edge.
    int Side() const { return m_side; }
    void setSide(int side);
    void setText(const QString &rtf);
    // The text read already (RichTextView::parseRtf), kept by the host for the next time.
    void setTextDocument(std::shared_ptr<QTextDocument> text);
    void setBackColor(const QColor &color);
    bool btnUpDown() const { return m_upDown; }
    void setBtnUpDown(bool on);
    // The move target look, while another item is dragged over this one.
    bool StateChange() const { return m_target; }
    void setStateChange(bool on);
    QString Value() const;
    void setValue(const QString &value);
    // The row the host placed the item in; only stored.
    int Position() const { return m_position; }
    void setPosition(int position) { m_position = position; }

    qd::RichTextView *rtbS = nullptr;
    QLabel *lblNum = nullptr;
    QToolButton *btnUp = nullptr;
    QToolButton *btnDown = nullptr;
    QLabel *Label1 = nullptr;

signals:
    // A mouse button went down on the item's own surface or its number (the handle).
    void MouseDown();
    // While that button is held: the pointer moved, or it was released (global positions).
    void dragMoved(QPoint global);
    void dragReleased(QPoint global);
    // A toolbar button: true up, false down.
    void UpDown(bool up);
    // Ctrl+Up/Down or Alt+Up/Down on the focused item: move it one row (true up).
    void keyMove(bool up);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void layoutControl();

    int m_side = 0;
    bool m_upDown = false;
    bool m_target = false;
    int m_position = 0;
    bool m_pressed = false;
};

} // namespace client
