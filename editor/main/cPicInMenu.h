#pragma once
// Pictures in front of the items of a window's menu bar, taken in turn from one strip of square
// pictures. Positions named in a list ("menu-item", both from 1, separators counted) get none.
#include <QList>
#include <QPixmap>
#include <QString>

#include <utility>

class QMenuBar;

namespace editor {

class cPicInMenu {
public:
    ~cPicInMenu() { FreeMem(); }

    // Gives pictures to the items of the drop-down menus of `bar`, left to right and top to
    // bottom, skipping listed positions and items that open a submenu or are separators.
    // `UseMenuCheckSize`: pictures scaled to the menu's check-mark size; else the strip's size.
    void SetMenuPic(QMenuBar *bar, const QPixmap &strip, bool UseMenuCheckSize,
                    const QString &positions);
    // Picture k of the strip (a 1-pixel line first and between pictures).
    static QPixmap GetCusok(const QPixmap &strip, int k, int side);
    void FreeMem();
    int GetPictureSize() const;
    // The parsed list entries (menu, item), both from 1.
    static QList<std::pair<int, int>> ParseList(const QString &positions);
    // Whether the list names the position (both from 0).
    bool ParsePosition(int menu, int item) const;

    // Pictures made by the last SetMenuPic, in order of creation.
    const QList<QPixmap> &pictures() const { return m_pictures; }

    static constexpr int MaxPictures = 1001;

private:
    QList<std::pair<int, int>> m_positions;
    QList<QPixmap> m_pictures;
};

} // namespace editor
