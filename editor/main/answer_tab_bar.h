#pragma once
// The answer tabs of the editor (one tab per answer of the question shown): a tab strip that
// looks and works like a QTabBar on one row with scroll arrows, but whose tabs cost nothing until
// it is shown. A QTabBar lays out all its tabs after each one added, which makes a question of
// thousands of answers take minutes to open; this strip measures its tabs once, when it is
// painted or asked for its size, and paints only the tabs in view.
#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <vector>

class QStyleOptionTab;
class QToolButton;

namespace qd::editor {

class AnswerTabBar : public QWidget {
    Q_OBJECT
public:
    explicit AnswerTabBar(QWidget *parent = nullptr);

    int count() const { return int(m_tabs.size()); }
    // Adds a tab at the end; the first tab of an empty strip becomes the current one.
    int addTab(const QString &text);
    // Removes a tab; when it was the current one, the tab that takes its place (or the one
    // before it, for the last tab) becomes current.
    void removeTab(int index);
    QString tabText(int index) const;
    void setTabText(int index, const QString &text);
    QIcon tabIcon(int index) const;
    void setTabIcon(int index, const QIcon &icon);
    QVariant tabData(int index) const;
    void setTabData(int index, const QVariant &data);

    int currentIndex() const { return m_current; }
    // Makes the tab current and scrolls it into view; emits currentChanged when it changed.
    void setCurrentIndex(int index);
    // Where tab `index` is drawn now (an empty rectangle for a tab out of range).
    QRect tabRect(int index) const;
    // The tab at a point of the strip; -1 for none.
    int tabAt(const QPoint &pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Tab {
        QString text;
        QIcon icon;
        QVariant data;
    };
    void invalidate();
    // Measures the tabs when something changed since the last time: widths, left edges, height.
    void layoutTabs() const;
    QSize tabSizeHint(int index) const;
    // `placed`: with the tab's rectangle (measuring needs none).
    void initStyleOption(QStyleOptionTab *option, int index, bool placed) const;
    // Width left to the tabs when the scroll arrows are shown.
    int tabArea() const;
    bool scrolling() const;
    void makeVisible(int index);
    void scrollBy(int direction);
    void updateButtons();

    std::vector<Tab> m_tabs;
    int m_current = -1;
    int m_hover = -1;
    int m_scroll = 0; // pixels of the strip scrolled out to the left
    QToolButton *m_leftButton = nullptr;
    QToolButton *m_rightButton = nullptr;
    // The measured layout: left edge of each tab and one past the last (m_tabs.size() + 1).
    mutable std::vector<int> m_edges;
    mutable int m_tabHeight = 0;
    mutable bool m_dirty = true;
    bool m_arrangePending = false;
};

} // namespace qd::editor
