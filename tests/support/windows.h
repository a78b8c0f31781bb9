#pragma once
// The top-level windows a test opened.
#include <QApplication>
#include <QList>
#include <QWidget>

namespace fixture {

// The visible top-level windows of class T.
template <typename T> QList<T *> windowsOf() {
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            out << t;
    }
    return out;
}

// Deletes the top-level windows a test left open (popups of combo boxes belong to their boxes).
void closeTopLevelWindows();

} // namespace fixture
