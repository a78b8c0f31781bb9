#pragma once
// Ordering and matching items of the client's test window driven by the mouse (header-only: the
// test links the client).
#include "client/taking/ctrCompliance.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace fixture {

// The handle area of an item: its own surface, left of the buttons and the text.
inline QPoint handleOf(const client::ctrCompliance *item) {
    return item->Side() == 3 ? QPoint(item->width() - 3, item->height() / 2)
                             : QPoint(3, item->height() / 2);
}

// Press on the source's handle, move over the target, release there (or at `releaseGlobal`).
inline void dragItem(client::ctrCompliance *source, QWidget *over, QPoint releaseGlobal = {}) {
    QTest::mousePress(source, Qt::LeftButton, {}, handleOf(source));
    const QPoint target = over->mapToGlobal(QPoint(over->width() / 2, over->height() / 2));
    const QPoint end = releaseGlobal.isNull() ? target : releaseGlobal;
    for (const QPoint global : {target, end}) {
        QMouseEvent move(QEvent::MouseMove, source->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(source, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, source->mapFromGlobal(end), end, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(source, &release);
}

} // namespace fixture
