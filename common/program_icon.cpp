/*
 * Draws the programs' SVG icons and the shared logo into pixmaps. Icons and logo go through
 * render, which registers the compiled-in resources before it opens a path.
 */
#include "common/program_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered by hand, outside any namespace.
static void registerIcons() {
    // The static initialiser runs once, however often render is called.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace qd {

namespace {

QString iconPath(Program program) {
    switch (program) {
    case Program::Admin:
        return QStringLiteral(":/quadrell/icons/quadrell-admin.svg");
    case Program::Client:
        return QStringLiteral(":/quadrell/icons/quadrell-client.svg");
    case Program::Report:
        return QStringLiteral(":/quadrell/icons/quadrell-report.svg");
    }
    return QStringLiteral(":/quadrell/icons/logo.svg");
}

QPixmap render(const QString &path, int size, qreal ratio) {
    registerIcons();
    // The pixmap is sized in physical pixels: size 32 at ratio 2 gives 64 x 64.
    QPixmap pixmap(QSize(size, size) * ratio);
    // A new pixmap has undefined content. If the SVG cannot be loaded, this transparent square is
    // what the caller gets.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    // Changes no pixels, it only makes 64 of them count as 32 at ratio 2.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QIcon programIcon(Program program) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(render(iconPath(program), size, 1.0));
    return icon;
}

QPixmap programLogo(int size, qreal devicePixelRatio) {
    return render(QStringLiteral(":/quadrell/icons/logo.svg"), size, devicePixelRatio);
}

void useProgramIcon(Program program) {
    QGuiApplication::setWindowIcon(programIcon(program));
}

} // namespace qd
