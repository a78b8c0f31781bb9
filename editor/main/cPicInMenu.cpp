/*
 * Hands out the squares of a picture strip as icons for the items of a menu bar. SetMenuPic()
 * parses the list of excluded positions, then walks the visible menus and cuts one square after
 * another. The size of m_pictures is both the number made so far and the index of the next square,
 * so it must be emptied before a walk.
 */
#include "editor/main/cPicInMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

namespace editor {

QList<std::pair<int, int>> cPicInMenu::ParseList(const QString &positions) {
    QList<std::pair<int, int>> out;
    for (const QString &entry : positions.split(u',')) {
        const QStringList parts = entry.split(u'-');
        // Malformed entries are dropped without a report: "1-2, x, 3-4-5" yields only (1, 2).
        if (parts.size() != 2)
            continue;
        bool okMenu = false, okItem = false;
        const int menu = parts[0].trimmed().toInt(&okMenu);
        const int item = parts[1].trimmed().toInt(&okItem);
        if (okMenu && okItem)
            out.append({menu, item});
    }
    return out;
}

bool cPicInMenu::ParsePosition(int menu, int item) const {
    return m_positions.contains(std::pair<int, int>(menu + 1, item + 1));
}

int cPicInMenu::GetPictureSize() const {
    return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
}

QPixmap cPicInMenu::GetCusok(const QPixmap &strip, int k, int side) {
    // With side 16 the pictures start at x = 1, 18 and 35.
    return strip.copy(1 + k * (side + 1), 0, side, side);
}

void cPicInMenu::FreeMem() {
    m_pictures.clear();
}

void cPicInMenu::SetMenuPic(QMenuBar *bar, const QPixmap &strip, bool UseMenuCheckSize,
                            const QString &positions) {
    FreeMem();
    m_positions = ParseList(positions);
    if (!bar)
        return;
    const int piece = strip.height();
    const int check = GetPictureSize();
    int menuIndex = 0;
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        // Skipped entries of the bar take no menu number.
        if (!menu || !top->isVisible())
            continue;
        int itemIndex = 0;
        for (QAction *item : menu->actions()) {
            // Hidden items are not in the menu at all, so they take no position.
            if (!item->isVisible())
                continue;
            // Counted before the exclusions, so a separator uses up a position but no picture.
            const int position = itemIndex++;
            if (item->isSeparator() || item->menu() || ParsePosition(menuIndex, position))
                continue;
            if (m_pictures.size() >= MaxPictures)
                return;
            QPixmap pic = GetCusok(strip, int(m_pictures.size()), piece);
            if (UseMenuCheckSize)
                pic = pic.scaled(check, check, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_pictures.append(pic);
            item->setIcon(QIcon(pic));
        }
        ++menuIndex;
    }
}

} // namespace editor
