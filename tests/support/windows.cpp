/*
 * Deletes parentless top-level widgets through guarded pointers, since deleting one window may
 * destroy another in the list.
 */
#include "support/windows.h"

#include <QPointer>

namespace fixture {

void closeTopLevelWindows() {
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            open << w;
    }
    for (const QPointer<QWidget> &w : open)
        delete w.data();
}

} // namespace fixture
