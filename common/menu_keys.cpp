#include "common/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QStyleOptionMenuItem>

namespace qd {

namespace {

// What an item held before its key was marked, and what it was marked as: a second call finds
// its own marks and starts from the plain text again.
constexpr char kPlainText[] = "qdAccessKeyPlainText";
constexpr char kMarkedText[] = "qdAccessKeyMarkedText";

bool canBeKey(QChar c) {
    return c.isLetterOrNumber();
}

void assignAmong(const QList<QAction *> &actions) {
    QSet<QChar> taken;
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        QString plain = action->text();
        const QVariant marked = action->property(kMarkedText);
        if (marked.isValid() && marked.toString() == plain)
            plain = action->property(kPlainText).toString();
        const QString text = withAccessKey(plain, taken);
        action->setProperty(kPlainText, plain);
        action->setProperty(kMarkedText, text);
        if (action->text() != text)
            action->setText(text);
        if (QMenu *submenu = action->menu())
            assignAccessKeys(submenu);
    }
}

} // namespace

QString withAccessKey(const QString &text, QSet<QChar> &taken) {
    const auto isFree = [&](qsizetype i) {
        return canBeKey(text.at(i)) && !taken.contains(text.at(i).toUpper());
    };
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (canBeKey(text.at(i))) {
            if (isFree(i))
                at = i;
            break;
        }
    }
    for (qsizetype i = 0; at < 0 && i < text.size(); ++i) {
        if (isFree(i) && (i == 0 || !canBeKey(text.at(i - 1))))
            at = i;
    }
    for (qsizetype i = 0; at < 0 && i < text.size(); ++i) {
        if (isFree(i))
            at = i;
    }
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == at)
            out += u'&';
        out += text.at(i);
        if (text.at(i) == u'&')
            out += u'&';
    }
    if (at >= 0)
        taken.insert(text.at(at).toUpper());
    return out;
}

QString withoutAccessKey(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&') {
            out += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == u'&') {
            out += u'&';
            ++i;
        }
    }
    return out;
}

void assignAccessKeys(QMenuBar *bar) {
    if (bar)
        assignAmong(bar->actions());
}

void assignAccessKeys(QMenu *menu) {
    if (menu)
        assignAmong(menu->actions());
}

MenuBar::MenuBar(QWidget *parent) : QMenuBar(parent) {
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &MenuBar::toggleKeyboardMode);
}

bool MenuBar::keyboardMode() const {
    return hasFocus() && activeAction();
}

void MenuBar::toggleKeyboardMode() {
    QWidget *host = window();
    if (!host || host == this || !isVisible())
        return;
    // The bar takes the keyboard from a lone Alt that reaches its window: F10 hands it one, as
    // the keyboard would, through the control that has the focus.
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != host)
        target = host;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void MenuBar::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const {
    QMenuBar::initStyleOption(option, action);
    // Some styles (Fusion) highlight a title only while its menu is open, so a menu focused
    // from the keyboard would look like nothing happened.
    if (hasFocus() && (option->state & QStyle::State_Selected))
        option->state |= QStyle::State_Sunken;
}

} // namespace qd
