/*
 * Draws a one-row strip of tabs with the widget's style and measures them only when needed.
 * Changes that can alter a tab's size go through invalidate(), which marks the layout stale;
 * layoutTabs() rebuilds the sorted left edges when a method next reads them. Painting, hit tests
 * and scrolling search that one edge list, and m_scroll, the offset in pixels, counts only while
 * the tabs are wider than the widget. Clicks, arrow keys and the wheel end in setCurrentIndex(),
 * which scrolls the tab into view and emits currentChanged; the arrow buttons move the view alone.
 */
#include "editor/main/answer_tab_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace qd::editor {

AnswerTabBar::AnswerTabBar(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without tracking, Qt sends move events only while a button is held, and m_hover would not
    // follow the pointer.
    setMouseTracking(true);
    // Both buttons are children of the strip, which deletes them. Auto-repeat keeps scrolling
    // while an arrow is held, NoFocus leaves the keyboard with the strip, and they stay hidden
    // until updateButtons() finds that the tabs do not fit.
    for (QToolButton **button : {&m_leftButton, &m_rightButton}) {
        *button = new QToolButton(this);
        (*button)->setAutoRepeat(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->hide();
    }
    m_leftButton->setObjectName(QStringLiteral("ScrollLeftButton"));
    m_rightButton->setObjectName(QStringLiteral("ScrollRightButton"));
    m_leftButton->setArrowType(Qt::LeftArrow);
    m_rightButton->setArrowType(Qt::RightArrow);
    connect(m_leftButton, &QToolButton::clicked, this, [this] { scrollBy(-1); });
    connect(m_rightButton, &QToolButton::clicked, this, [this] { scrollBy(1); });
}

int AnswerTabBar::addTab(const QString &text) {
    m_tabs.push_back({text, QIcon(), QVariant()});
    invalidate();
    const int index = count() - 1;
    // The first tab goes through setCurrentIndex(), so currentChanged(0) is emitted before
    // addTab() returns: a slot runs before the caller can give the tab its icon or data.
    if (m_current < 0)
        setCurrentIndex(index);
    return index;
}

void AnswerTabBar::removeTab(int index) {
    if (index < 0 || index >= count())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    invalidate();
    // Tabs after the removed one have moved down by one, so the old hover index may name another
    // tab. The next mouse move finds it again.
    m_hover = -1;
    if (m_tabs.empty()) {
        m_current = -1;
        m_scroll = 0;
        emit currentChanged(-1);
        return;
    }
    // With tab 3 current, removing tab 1 makes the current index 2. No signal goes out, although
    // currentIndex() returns another number from here on.
    if (index < m_current) {
        --m_current; // the same tab stays current
    } else if (index == m_current) {
        // Removing the last of three tabs leaves count() at 2, so min(2, 1) picks tab 1. Removing
        // tab 1 of three keeps index 1, which now holds the next tab; the signal is emitted all
        // the same, because the content behind the index is new.
        m_current = std::min(index, count() - 1);
        makeVisible(m_current);
        emit currentChanged(m_current);
    }
}

QString AnswerTabBar::tabText(int index) const {
    return index >= 0 && index < count() ? m_tabs[size_t(index)].text : QString();
}

void AnswerTabBar::setTabText(int index, const QString &text) {
    if (index < 0 || index >= count() || m_tabs[size_t(index)].text == text)
        return;
    m_tabs[size_t(index)].text = text;
    invalidate();
}

QIcon AnswerTabBar::tabIcon(int index) const {
    return index >= 0 && index < count() ? m_tabs[size_t(index)].icon : QIcon();
}

void AnswerTabBar::setTabIcon(int index, const QIcon &icon) {
    if (index < 0 || index >= count())
        return;
    // A tab's width depends on whether it has an icon, not on which one, as tabSizeHint() uses the
    // style's icon size. Swapping one icon for another therefore needs a repaint and no new
    // measuring.
    const bool sizeChanges = m_tabs[size_t(index)].icon.isNull() != icon.isNull();
    m_tabs[size_t(index)].icon = icon;
    if (sizeChanges)
        invalidate();
    else
        update();
}

QVariant AnswerTabBar::tabData(int index) const {
    return index >= 0 && index < count() ? m_tabs[size_t(index)].data : QVariant();
}

void AnswerTabBar::setTabData(int index, const QVariant &data) {
    if (index >= 0 && index < count())
        m_tabs[size_t(index)].data = data;
}

void AnswerTabBar::setCurrentIndex(int index) {
    // Leaving early for the tab that is already current keeps a slot that sets the same index
    // again from looping.
    if (index < 0 || index >= count() || index == m_current)
        return;
    // The index is stored before the signal, so slots that ask currentIndex() get the new tab.
    m_current = index;
    makeVisible(index);
    update();
    emit currentChanged(index);
}

void AnswerTabBar::invalidate() {
    m_dirty = true;
    updateGeometry();
    update();
    // The arrows and the scrolling follow once the changes are done, not after each one.
    if (m_arrangePending)
        return;
    // A thousand addTab() calls in a row queue one call, since the flag stays set until that call
    // runs from the event loop. Passing `this` as context drops the call if the strip is destroyed
    // first.
    m_arrangePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_arrangePending = false;
            makeVisible(m_current);
            // Needed besides makeVisible(), which returns early when no tab is current and would
            // leave the arrows showing on an emptied strip.
            updateButtons();
        },
        Qt::QueuedConnection);
}

// --- Measuring ---

void AnswerTabBar::initStyleOption(QStyleOptionTab *option, int index, bool placed) const {
    option->initFrom(this);
    // initFrom() copies the state of the whole widget. Focus and hover belong to a single tab
    // here, so they are cleared and set again below for the current and the hovered tab.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    const Tab &tab = m_tabs[size_t(index)];
    option->shape = QTabBar::RoundedNorth;
    option->text = tab.text;
    option->icon = tab.icon;
    option->iconSize = QSize(style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, this),
                             style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, this));
    option->row = 0;
    option->tabIndex = index;
    option->documentMode = false;
    option->features = QStyleOptionTab::None;
    if (index == m_current) {
        option->state |= QStyle::State_Selected;
        if (hasFocus())
            option->state |= QStyle::State_HasFocus;
    }
    if (index == m_hover)
        option->state |= QStyle::State_MouseOver;
    if (!isActiveWindow())
        option->state &= ~QStyle::State_Active;
    const int last = count() - 1;
    // A lone tab is both first and last, so that case has to be tested before the other two.
    option->position = last == 0       ? QStyleOptionTab::OnlyOneTab
                       : index == 0    ? QStyleOptionTab::Beginning
                       : index == last ? QStyleOptionTab::End
                                       : QStyleOptionTab::Middle;
    option->selectedPosition = index + 1 == m_current   ? QStyleOptionTab::NextIsSelected
                               : index - 1 == m_current ? QStyleOptionTab::PreviousIsSelected
                                                        : QStyleOptionTab::NotAdjacent;
    // tabRect() reads the measured edges, which are not ready while layoutTabs() is still
    // measuring; tabSizeHint() therefore passes false.
    if (placed)
        option->rect = tabRect(index);
}

QSize AnswerTabBar::tabSizeHint(int index) const {
    // As a QTabBar measures a tab of text and icon.
    QStyleOptionTab option;
    initStyleOption(&option, index, false);
    const QFontMetrics fm = fontMetrics();
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize iconSize = option.icon.isNull() ? QSize(0, 0) : option.iconSize;
    const int padding = option.icon.isNull() ? 0 : 4;
    // TextShowMnemonic leaves the & of a shortcut out of the width. Text of 40 pixels, an icon of
    // 16, a frame of 24 and the gap of 4 make 84.
    const QSize contents(fm.size(Qt::TextShowMnemonic, option.text).width() + iconSize.width() +
                             hframe + padding,
                         std::max(fm.height(), iconSize.height()) + vframe);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

void AnswerTabBar::layoutTabs() const {
    if (!m_dirty)
        return;
    // Cleared before measuring, so that a nested call would return at once instead of starting
    // over.
    m_dirty = false;
    // Widths 50, 60 and 40 give the edges 0, 50, 110, 150: tab i runs from edge i up to edge i +
    // 1, and the last entry is the full width. An empty strip still gets one entry, so back() is
    // valid once this has run.
    m_edges.assign(m_tabs.size() + 1, 0);
    m_tabHeight = 0;
    int x = 0;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        m_edges[i] = x;
        const QSize size = tabSizeHint(int(i));
        x += size.width();
        m_tabHeight = std::max(m_tabHeight, size.height());
    }
    m_edges[m_tabs.size()] = x;
}

QRect AnswerTabBar::tabRect(int index) const {
    if (index < 0 || index >= count())
        return QRect();
    layoutTabs();
    // m_scroll may hold an old offset after tabs were removed, until the queued call resets it, so
    // it is left out when everything fits.
    const int left = m_edges[size_t(index)] - (scrolling() ? m_scroll : 0);
    return QRect(left, 0, m_edges[size_t(index) + 1] - m_edges[size_t(index)], m_tabHeight);
}

int AnswerTabBar::tabAt(const QPoint &pos) const {
    layoutTabs();
    // While scrolling, points from tabArea() on lie under the arrows and belong to no tab.
    if (pos.y() < 0 || pos.y() >= m_tabHeight || (scrolling() && pos.x() >= tabArea()))
        return -1;
    const int x = pos.x() + (scrolling() ? m_scroll : 0);
    // The edges are sorted: the tab is found by halving, however many there are.
    const auto it = std::upper_bound(m_edges.begin(), m_edges.end(), x);
    // upper_bound finds the first edge beyond x, and the tab starts one before it. With edges 0,
    // 50, 110, 150, x = 50 gives tab 1, while x = 150 gives 3, which is out of range and becomes
    // -1.
    const int index = int(it - m_edges.begin()) - 1;
    return index >= 0 && index < count() ? index : -1;
}

QSize AnswerTabBar::sizeHint() const {
    layoutTabs();
    return m_tabs.empty() ? QSize(0, 0) : QSize(m_edges.back(), m_tabHeight);
}

QSize AnswerTabBar::minimumSizeHint() const {
    layoutTabs();
    const int arrows = 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    // Asking for no more than the two arrows lets a layout make the strip narrower than its tabs;
    // scrolling then takes over.
    return m_tabs.empty() ? QSize(0, 0) : QSize(arrows, m_tabHeight);
}

// --- Scrolling ---

bool AnswerTabBar::scrolling() const {
    layoutTabs();
    return !m_tabs.empty() && m_edges.back() > width();
}

int AnswerTabBar::tabArea() const {
    const int arrows = 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    return scrolling() ? std::max(0, width() - arrows) : width();
}

void AnswerTabBar::makeVisible(int index) {
    if (index < 0 || index >= count())
        return;
    layoutTabs();
    if (!scrolling()) {
        m_scroll = 0;
    } else {
        // Scrolls no further than needed. With edges 0, 50, 110, 150, an area of 80 and no offset,
        // tab 2 ends at 150, so the offset becomes 70.
        const int left = m_edges[size_t(index)], right = m_edges[size_t(index) + 1];
        if (left < m_scroll)
            m_scroll = left;
        else if (right > m_scroll + tabArea())
            m_scroll = right - tabArea();
        // Pulls the offset back after tabs were removed or the widget grew, so no empty space
        // stays at the right.
        m_scroll = std::clamp(m_scroll, 0, std::max(0, m_edges.back() - tabArea()));
    }
    updateButtons();
    update();
}

void AnswerTabBar::scrollBy(int direction) {
    layoutTabs();
    if (!scrolling())
        return;
    // One tab further: the first tab cut or hidden on that side comes fully into view.
    if (direction < 0) {
        // lower_bound makes the chosen edge strictly smaller than the offset. With edges 0, 50,
        // 110, 150, offset 70 goes to 50, and a further step from 50 goes to 0.
        const auto it = std::lower_bound(m_edges.begin(), m_edges.end(), m_scroll);
        const int index = int(it - m_edges.begin()) - 1;
        m_scroll = index >= 0 ? m_edges[size_t(index)] : 0;
    } else {
        // With the same edges and an area of 80, offset 0 shows up to 80; tab 1 is cut there and
        // ends at 110, so the offset becomes 30. At the far end the index equals count() and
        // nothing moves.
        const int visibleRight = m_scroll + tabArea();
        const auto it = std::upper_bound(m_edges.begin(), m_edges.end(), visibleRight);
        const int index = int(it - m_edges.begin()) - 1; // the tab cut at the right edge
        if (index >= 0 && index < count())
            m_scroll = m_edges[size_t(index) + 1] - tabArea();
    }
    m_scroll = std::clamp(m_scroll, 0, std::max(0, m_edges.back() - tabArea()));
    updateButtons();
    update();
}

void AnswerTabBar::updateButtons() {
    const bool show = scrolling();
    const int w = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    const int h = height();
    // Both arrows stand side by side at the right end, in the space that tabArea() takes from the
    // tabs.
    m_rightButton->setGeometry(width() - w, 0, w, h);
    m_leftButton->setGeometry(width() - 2 * w, 0, w, h);
    m_leftButton->setVisible(show);
    m_rightButton->setVisible(show);
    // scrolling() above has brought m_edges up to date, so back() can be read here.
    if (show) {
        m_leftButton->setEnabled(m_scroll > 0);
        m_rightButton->setEnabled(m_scroll < m_edges.back() - tabArea());
    }
}

// --- Events ---

void AnswerTabBar::paintEvent(QPaintEvent *) {
    layoutTabs();
    QStylePainter painter(this);
    const int area = tabArea();
    // The clip keeps a tab cut at the right edge from showing around the arrows.
    painter.setClipRect(QRect(0, 0, area, height()));
    // Only the tabs in view are painted; the current one last, over its neighbours.
    const int offset = scrolling() ? m_scroll : 0;
    // The same search as in tabAt() finds the tab under the left border; the loop ends at the
    // first tab that starts beyond the area.
    const auto first = std::upper_bound(m_edges.begin(), m_edges.end(), offset);
    int index = std::max(0, int(first - m_edges.begin()) - 1);
    for (; index < count() && m_edges[size_t(index)] - offset < area; ++index) {
        if (index == m_current)
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, index, true);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
    if (m_current >= 0 && m_current < count()) {
        QStyleOptionTab option;
        initStyleOption(&option, m_current, true);
        // The current tab may be scrolled out of view, as the arrows do not change it.
        if (option.rect.right() >= 0 && option.rect.left() < area)
            painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void AnswerTabBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void AnswerTabBar::mouseMoveEvent(QMouseEvent *event) {
    const int index = tabAt(event->position().toPoint());
    // Repaints only when the pointer reaches another tab, not on each move.
    if (index != m_hover) {
        m_hover = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void AnswerTabBar::leaveEvent(QEvent *event) {
    m_hover = -1;
    update();
    QWidget::leaveEvent(event);
}

void AnswerTabBar::keyPressEvent(QKeyEvent *event) {
    // There is no wrapping: at either end the key is ignored and passes on to the parent.
    if (event->key() == Qt::Key_Left && m_current > 0) {
        setCurrentIndex(m_current - 1);
    } else if (event->key() == Qt::Key_Right && m_current + 1 < count()) {
        setCurrentIndex(m_current + 1);
    } else {
        event->ignore();
    }
}

void AnswerTabBar::wheelEvent(QWheelEvent *event) {
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // The test for an empty strip also protects the clamp below, whose upper limit would be -1.
    if (delta == 0 || count() == 0) {
        event->ignore();
        return;
    }
    // One event moves one tab, whatever the size of delta; turning up goes to the previous tab. At
    // the ends the index stays the same and setCurrentIndex() does nothing.
    const int next = std::clamp(m_current + (delta > 0 ? -1 : 1), 0, count() - 1);
    setCurrentIndex(next);
}

void AnswerTabBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A new width can start or end scrolling, but it leaves the tab widths alone, so nothing is
    // measured again.
    makeVisible(m_current);
    updateButtons();
}

void AnswerTabBar::changeEvent(QEvent *event) {
    // The measured widths depend on both font and style.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        invalidate();
    QWidget::changeEvent(event);
}

} // namespace qd::editor
