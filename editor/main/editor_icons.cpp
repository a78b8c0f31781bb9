/*
 * Paints the editor's pictures with QPainter, using coordinates that are mostly fractions of the
 * side, so one drawing serves several sizes. picture() chooses the drawing in a switch and shares
 * four helpers for letters, text lines, a page and a badge. icon(), typeIcon() and pictureStrip()
 * build on it for icons of several sizes, cached question type icons and a row of pictures.
 * QPixmap needs a running QGuiApplication, so none of these may be called before it exists.
 */
#include "editor/main/editor_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace qd::editor {

namespace {

// Leaves its font and pen set on the painter, so a caller that draws on afterwards must set its
// own.
void letter(QPainter &p, int s, const QString &text, bool bold, bool italic, bool underline,
            const QColor &colour = Qt::black) {
    // Where this font is not installed, Qt substitutes another, and the letter shapes change.
    QFont f(QStringLiteral("DejaVu Serif"));
    // Side 16 gives a font of 12 pixels, as 12.8 is cut to a whole number.
    f.setPixelSize(int(s * 0.8));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, text);
}

void lines(QPainter &p, int s, Qt::Alignment align) {
    // The line is 1 pixel thick at side 16 and 2 at sides 24 and 32; max() keeps it from reaching
    // 0 at sides below 12.
    p.setPen(QPen(QColor(40, 40, 40), std::max(1, s / 12)));
    // At side 16 the widths are 12, 8, 11 and 6. They must differ, or the three alignments would
    // look the same apart from a shift.
    const int widths[] = {s * 8 / 10, s * 5 / 10, s * 7 / 10, s * 4 / 10};
    for (int i = 0; i < 4; ++i) {
        // At side 16 the lines lie at y = 3, 7, 11 and 15.
        const int y = s * (2 + i * 4) / 16 + 1;
        const int w = widths[i];
        int x = s / 10;
        if (align == Qt::AlignHCenter)
            x = (s - w) / 2;
        else if (align == Qt::AlignRight)
            x = s - s / 10 - w;
        p.drawLine(x, y, x + w, y);
    }
}

void page(QPainter &p, int s, const QColor &fill) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(fill);
    QPainterPath path;
    path.moveTo(s * 0.2, s * 0.08);
    path.lineTo(s * 0.62, s * 0.08);
    // The slanted step from 0.62 to 0.82 cuts off the top right corner; closeSubpath() adds the
    // left side.
    path.lineTo(s * 0.82, s * 0.28);
    path.lineTo(s * 0.82, s * 0.92);
    path.lineTo(s * 0.2, s * 0.92);
    path.closeSubpath();
    p.drawPath(path);
}

void badge(QPainter &p, int s, const QColor &fill, const QString &text) {
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    // Inset by one pixel so that the border is not cut off at the edge of the pixmap.
    p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), s / 5.0, s / 5.0);
    // The letter comes last, over the fill, and replaces the border pen.
    letter(p, s, text, true, false, false, Qt::white);
}

} // namespace

QPixmap picture(Picture pic, int s) {
    QPixmap pm(s, s);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // There is no default branch: a value outside the enum gives a fully transparent picture.
    switch (pic) {
    case Picture::New:
        page(p, s, Qt::white);
        break;
    case Picture::Open:
        p.setPen(QColor(120, 90, 20));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.58));
        p.drawRect(QRectF(s * 0.08, s * 0.18, s * 0.35, s * 0.14));
        break;
    case Picture::Save:
        p.setPen(QColor(20, 40, 100));
        p.setBrush(QColor(60, 100, 200));
        p.drawRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(s * 0.28, s * 0.1, s * 0.44, s * 0.3));
        break;
    case Picture::CountQuest:
        badge(p, s, QColor(90, 130, 190), QStringLiteral("#"));
        break;
    case Picture::Grades:
        badge(p, s, QColor(200, 140, 40), QStringLiteral("5"));
        break;
    case Picture::Check:
        p.setPen(QPen(QColor(0, 140, 0), s / 6.0));
        p.drawLine(QPointF(s * 0.15, s * 0.55), QPointF(s * 0.4, s * 0.8));
        p.drawLine(QPointF(s * 0.4, s * 0.8), QPointF(s * 0.85, s * 0.2));
        break;
    case Picture::Settings:
        p.setPen(QPen(QColor(80, 80, 80), s / 7.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(s / 2.0, s / 2.0), s * 0.28, s * 0.28);
        // Four lines through the centre, at 0, 45, 90 and 135 degrees, make eight spokes. save()
        // and restore() let each turn start from the unrotated painter; otherwise the angles would
        // add up.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(s / 2.0, s / 2.0);
            p.rotate(45 * i);
            p.drawLine(QPointF(-s * 0.45, 0), QPointF(s * 0.45, 0));
            p.restore();
        }
        break;
    case Picture::Help:
        badge(p, s, QColor(40, 120, 200), QStringLiteral("?"));
        break;
    case Picture::Exit:
        p.setPen(QPen(QColor(190, 30, 30), s / 7.0));
        p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
        break;
    case Picture::Update:
        p.setPen(QPen(QColor(0, 130, 60), s / 7.0));
        // drawArc() counts in sixteenths of a degree. The arc starts at 30 degrees and spans 300
        // counter-clockwise, which leaves a gap of 60 degrees at the right.
        p.drawArc(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7), 30 * 16, 300 * 16);
        break;
    case Picture::Site:
        p.setPen(QColor(20, 70, 140));
        p.setBrush(QColor(120, 180, 240));
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
        p.drawEllipse(QRectF(s * 0.32, s * 0.1, s * 0.36, s * 0.8));
        break;
    case Picture::Donate:
        badge(p, s, QColor(210, 60, 90), QStringLiteral("+"));
        break;
    case Picture::About:
        badge(p, s, QColor(60, 60, 160), QStringLiteral("i"));
        break;
    case Picture::TypeMulti:
        badge(p, s, QColor(50, 120, 200), QStringLiteral("M"));
        break;
    case Picture::TypeSingle:
        badge(p, s, QColor(40, 150, 90), QStringLiteral("1"));
        break;
    case Picture::TypeText:
        badge(p, s, QColor(150, 100, 40), QStringLiteral("T"));
        break;
    case Picture::TypeMatch:
        badge(p, s, QColor(140, 60, 160), QStringLiteral("="));
        break;
    case Picture::TypeOrder:
        badge(p, s, QColor(190, 80, 40), QStringLiteral("↕"));
        break;
    case Picture::AnswerWrong:
        p.setPen(QColor(120, 120, 120));
        p.setBrush(QColor(230, 230, 230));
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        break;
    // The same circle as AnswerWrong, so the two differ by colour alone.
    case Picture::AnswerRight:
        p.setPen(QColor(0, 110, 0));
        p.setBrush(QColor(90, 200, 90));
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        break;
    case Picture::TabQuestion:
        letter(p, s, QStringLiteral("?"), true, false, false, QColor(30, 60, 150));
        break;
    case Picture::TabTip:
        letter(p, s, QStringLiteral("!"), true, false, false, QColor(200, 120, 0));
        break;
    case Picture::TabTheory:
        page(p, s, QColor(250, 250, 210));
        break;
    case Picture::Bold:
        letter(p, s, QStringLiteral("B"), true, false, false);
        break;
    case Picture::Italic:
        letter(p, s, QStringLiteral("I"), false, true, false);
        break;
    case Picture::Underline:
        letter(p, s, QStringLiteral("U"), false, false, true);
        break;
    case Picture::AlignLeft:
        lines(p, s, Qt::AlignLeft);
        break;
    case Picture::AlignCenter:
        lines(p, s, Qt::AlignHCenter);
        break;
    case Picture::AlignRight:
        lines(p, s, Qt::AlignRight);
        break;
    case Picture::Colour:
        letter(p, s, QStringLiteral("A"), true, false, false);
        // Painted after the letter, so the bar covers whatever reaches into the bottom strip.
        p.fillRect(QRectF(s * 0.1, s * 0.82, s * 0.8, s * 0.16), QColor(220, 0, 0));
        break;
    case Picture::Font:
        letter(p, s, QStringLiteral("F"), false, false, false, QColor(0, 0, 120));
        break;
    case Picture::AppendFormat:
        // Three overlapping squares, each moved by 0.14 of the side and covering part of the one
        // before. The blue part falls 255, 195, 135, so the last is the deepest yellow; it ends at
        // 0.92 of the side.
        for (int i = 0; i < 3; ++i) {
            p.setPen(QColor(60, 60, 60));
            p.setBrush(QColor(255, 255, 255 - 60 * i));
            p.drawRect(QRectF(s * (0.08 + 0.14 * i), s * (0.08 + 0.14 * i), s * 0.56, s * 0.56));
        }
        break;
    }
    return pm;
}

QIcon icon(Picture p) {
    QIcon i;
    // With three sizes QIcon can choose a close one instead of enlarging the smallest.
    for (int side : {16, 24, 32})
        i.addPixmap(picture(p, side));
    return i;
}

QIcon typeIcon(int type) {
    // Drawn once: the question list shows one per question, up to 2000.
    static const QIcon icons[] = {icon(Picture::TypeMulti), icon(Picture::TypeSingle),
                                  icon(Picture::TypeText), icon(Picture::TypeMatch),
                                  icon(Picture::TypeOrder)};
    // The order of the array is the type code itself. The range test keeps other codes, such as -1
    // or 5, from reading outside it.
    return type >= 0 && type <= 4 ? icons[type] : icons[0];
}

QPixmap pictureStrip(const QList<Picture> &pictures, int side) {
    // Three pictures of side 16 need 1 + 3 * 17 = 52 pixels and start at x = 1, 18 and 35.
    // cPicInMenu::GetCusok() cuts at the same offsets, so the two formulas must change together.
    // An empty list gives a strip one pixel wide.
    QPixmap strip(1 + int(pictures.size()) * (side + 1), side);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int k = 0; k < pictures.size(); ++k)
        p.drawPixmap(1 + k * (side + 1), 0, picture(pictures[k], side));
    return strip;
}

} // namespace qd::editor
