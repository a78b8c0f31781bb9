/*
 * Passes a changed value to onChange as text and takes back the number the handler leaves in it.
 */
#include "common/TextScr.h"

#include <QSignalBlocker>

TextScr::TextScr(QWidget *parent) : QSpinBox(parent) {
    setRange(0, 99999);
    setAccelerated(true);
    // Typed digits count once the entry is done, so "15" is not clamped at its "1".
    setKeyboardTracking(false);
    connect(this, &QSpinBox::valueChanged, this, &TextScr::userChanged);
}

void TextScr::setText(const QString &text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return;
    const QSignalBlocker block(this);
    setValue(v);
}

void TextScr::userChanged(int value) {
    if (m_byCode || !onChange || !isEnabled())
        return;
    QString text = QString::number(value);
    onChange(text);
    bool ok = false;
    const int clamped = text.toInt(&ok);
    if (ok && clamped != value) {
        // setValue emits valueChanged again; the flag keeps that nested call from reaching
        // onChange. If 150 is typed and the handler answers "99", it is called once.
        m_byCode = true;
        setValue(clamped);
        m_byCode = false;
    }
}
