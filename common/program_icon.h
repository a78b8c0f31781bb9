#pragma once
// The window icons of the three programs and the logo they share, drawn as SVG in
// resources/icons/ and compiled into the common library.
#include <QIcon>
#include <QPixmap>

namespace qd {

enum class Program { Admin, Client, Report };

// The program's icon at the usual sizes (16 to 256 pixels); never null.
QIcon programIcon(Program program);
// The shared logo drawn at size x size device-independent pixels.
QPixmap programLogo(int size, qreal devicePixelRatio = 1.0);
// Gives every window of the application the program's icon.
void useProgramIcon(Program program);

} // namespace qd
