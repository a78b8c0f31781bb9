#include "common/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace qd {

namespace {

class PlaceKeeper : public QObject {
public:
    explicit PlaceKeeper(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_window)
            return false;
        // The place is kept as the client area's: a window shown again has no frame yet, and a
        // frame position would put it off by the frame's width.
        if (event->type() == QEvent::Hide && m_placed) {
            m_pos = m_window->geometry().topLeft();
        } else if (event->type() == QEvent::Show && !m_window->isMinimized() &&
                   !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            // The show event comes before the window is mapped: the place is given in time.
            if (!m_placed) {
                m_placed = true;
                const QScreen *screen = m_window->screen();
                if (!screen)
                    screen = QGuiApplication::primaryScreen();
                if (screen) {
                    QRect frame = m_window->frameGeometry();
                    frame.moveCenter(screen->availableGeometry().center());
                    m_window->move(frame.topLeft());
                }
            } else {
                m_window->setGeometry(QRect(m_pos, m_window->size()));
            }
            m_pos = m_window->geometry().topLeft();
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_placed = false;
    QPoint m_pos;
};

} // namespace

void keepCentredPlace(QWidget *window) {
    if (!window || window->property("qd_placeKeeper").toBool())
        return;
    window->setProperty("qd_placeKeeper", true);
    window->installEventFilter(new PlaceKeeper(window));
}

} // namespace qd
