#include "client/taking/ctrCompliance.h"

#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace client {

namespace {

int px(int twips) {
    return qd::twipsToPixels(twips);
}

// The arrows of the up and down buttons, drawn large enough to see and hit (the style's own
// arrows stay a few pixels wide whatever the button's size).
QIcon arrowIcon(bool up, const QColor &colour) {
    QPixmap picture(16, 10);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QPointF tip = up ? QPointF(8, 1) : QPointF(8, 9);
    const qreal base = up ? 9 : 1;
    const QPointF triangle[3] = {tip, {1, base}, {15, base}};
    p.drawPolygon(triangle, 3);
    return QIcon(picture);
}

} // namespace

ctrCompliance::ctrCompliance(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ctrCompliance"));
    // A learner without a mouse reaches every item with Tab and moves it with the keys.
    setFocusPolicy(Qt::StrongFocus);
    rtbS = new qd::RichTextView(this);
    rtbS->setObjectName(QStringLiteral("rtbS"));
    rtbS->setFocusPolicy(Qt::NoFocus);
    // The item draws the text's border itself (cheaper than a styled frame per item).
    rtbS->setFrameShape(QFrame::NoFrame);
    // An item shows what fits; it never scrolls.
    rtbS->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rtbS->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lblNum = new QLabel(QStringLiteral("1"), this);
    lblNum->setObjectName(QStringLiteral("lblNum"));
    QPalette numColours = lblNum->palette();
    numColours.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblNum->setPalette(numColours);
    lblNum->setFont(QFont(QStringLiteral("Lucida Sans Unicode")));
    // The number is part of the handle: its presses are the item's own.
    lblNum->setAttribute(Qt::WA_TransparentForMouseEvents);
    btnUp = new QToolButton(this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setIcon(arrowIcon(true, palette().color(QPalette::ButtonText)));
    btnUp->setToolTip(mdlLanguage::GetLangString(1038));
    btnDown = new QToolButton(this);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setIcon(arrowIcon(false, palette().color(QPalette::ButtonText)));
    btnDown->setToolTip(mdlLanguage::GetLangString(1039));
    for (QToolButton *b : {btnUp, btnDown}) {
        b->setIconSize(QSize(16, 10));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
    }
    Label1 = new QLabel(mdlLanguage::GetLangString(5200), this);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette hint = Label1->palette();
    hint.setColor(QPalette::WindowText, QColor(64, 64, 64));
    Label1->setPalette(hint);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1->hide();
    connect(btnUp, &QToolButton::clicked, this, [this] { emit UpDown(true); });
    connect(btnDown, &QToolButton::clicked, this, [this] { emit UpDown(false); });
    layoutControl();
}

ctrCompliance::~ctrCompliance() {
    rtbS->setTextRTF(QString());
}

void ctrCompliance::setSide(int side) {
    if (m_side == side)
        return;
    m_side = side;
    layoutControl();
}

void ctrCompliance::setText(const QString &rtf) {
    rtbS->setTextRTF(rtf);
}

void ctrCompliance::setTextDocument(std::shared_ptr<QTextDocument> text) {
    rtbS->showDocument(std::move(text));
}

void ctrCompliance::setBackColor(const QColor &color) {
    rtbS->setBackColor(color);
}

void ctrCompliance::setBtnUpDown(bool on) {
    if (m_upDown == on)
        return;
    m_upDown = on;
    layoutControl();
}

void ctrCompliance::setStateChange(bool on) {
    if (m_target == on)
        return;
    m_target = on;
    layoutControl();
}

QString ctrCompliance::Value() const {
    return lblNum->text();
}

void ctrCompliance::setValue(const QString &value) {
    lblNum->setText(value);
}

void ctrCompliance::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutControl();
}

void ctrCompliance::layoutControl() {
    const int w = width();
    const int h = height();
    if (m_target) {
        // The target look: the hint centred over the item, the surface tinted (painted).
        Label1->adjustSize();
        Label1->move((w - Label1->width()) / 2, (h - Label1->height()) / 2);
        Label1->show();
        Label1->raise();
        update();
        return;
    }
    Label1->hide();
    const bool right = m_side == 3;
    const int withButtons = px(945);
    int textLeft = 0;
    int textWidth = 0;
    if (right) {
        textLeft = 0;
        textWidth = w - (m_upDown ? withButtons : px(465));
    } else {
        textLeft = m_upDown ? withButtons : px(480);
        textWidth = w - textLeft;
    }
    // One pixel inside the item: room for the border the item draws round it.
    rtbS->setGeometry(textLeft + 1, 1, std::max(0, textWidth - 2), std::max(0, h - 2));
    const int t = (h - px(960)) / 2;
    lblNum->adjustSize();
    lblNum->move(right ? w - px(315) : px(165), t + px(360));
    if (m_upDown) {
        // Buttons a learner can hit: as tall as the item allows, each at least 20 px.
        const int bw = px(480);
        const int bh = std::max(px(450) / 2, std::min(20, h / 2));
        const int left = right ? w - px(885) : px(405);
        const int top = (h - 2 * bh) / 2;
        btnUp->setGeometry(left, top, bw, bh);
        btnDown->setGeometry(left, top + bh, bw, bh);
    }
    // Changed only when it changes: each show or hide in a shown window costs a round trip to
    // the X server and a later paint.
    btnUp->setVisible(m_upDown);
    btnDown->setVisible(m_upDown);
    update();
}

void ctrCompliance::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (m_target)
        p.fillRect(rect(), palette().color(QPalette::Highlight).lighter(170));
    // The handle: a triangle 360 wide and 960 high, its point outwards, centred on the height.
    const qreal w = width();
    const qreal t = (height() - px(960)) / 2.0;
    const qreal hw = px(360);
    const qreal base = m_side == 3 ? w - hw : hw;
    const qreal point = m_side == 3 ? w - 1 : 0;
    // The focused item shows it by its border, the way a learner with the keyboard finds it.
    if (hasFocus())
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    else
        p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rtbS->geometry().adjusted(-1, -1, 0, 0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    const QPointF tri[3] = {{base, t}, {point, t + px(480)}, {base, t + px(960)}};
    p.drawPolygon(tri, 3);
}

void ctrCompliance::mousePressEvent(QMouseEvent *event) {
    m_pressed = true;
    emit MouseDown();
    event->accept();
}

void ctrCompliance::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        (mods == Qt::ControlModifier || mods == Qt::AltModifier)) {
        emit keyMove(event->key() == Qt::Key_Up);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ctrCompliance::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update();
}

void ctrCompliance::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

void ctrCompliance::mouseMoveEvent(QMouseEvent *event) {
    if (m_pressed)
        emit dragMoved(event->globalPosition().toPoint());
}

void ctrCompliance::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed)
        return;
    m_pressed = false;
    emit dragReleased(event->globalPosition().toPoint());
}

} // namespace client
