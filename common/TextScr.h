#pragma once
// A numeric box of up to five digits with decrease and increase arrows. A change the user makes
// is reported through onChange, whose handler may replace the text (to clamp it); a value set by
// code is not reported.
#include <QSpinBox>

#include <functional>

class TextScr : public QSpinBox {
    Q_OBJECT
public:
    explicit TextScr(QWidget *parent = nullptr);

    QString Text() const { return QString::number(value()); }
    void setText(const QString &text); // not reported; a non-number leaves the value as it is

    // The handler of the user's changes: gets the new text (always a number) by reference.
    std::function<void(QString &)> onChange;

private:
    void userChanged(int value);
    bool m_byCode = false;
};
