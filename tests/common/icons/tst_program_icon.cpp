/*
 * Checks the drawn program icons by sampling pixels at fixed places of a 64 by 64 design. One test
 * looks at the parts the icons share, one compares the accent colour between programs, and one
 * draws the logo for a high-density screen.
 */
#include "common/program_icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>

namespace {
// The colour of the accent tile (lower right), which tells the programs apart.
QRgb accent(const QPixmap &p) {
    // The position is given in 64ths of the picture; multiplying before dividing keeps integer
    // division from cutting it to 0.
    return p.toImage().pixel(p.width() * 52 / 64, p.height() * 34 / 64);
}
} // namespace

class TestProgramIcon : public QObject {
    Q_OBJECT
private slots:
    void iconsAreDrawn_data() {
        QTest::addColumn<int>("program");
        QTest::newRow("admin") << int(qd::Program::Admin);
        QTest::newRow("client") << int(qd::Program::Client);
        QTest::newRow("report") << int(qd::Program::Report);
    }
    void iconsAreDrawn() {
        QFETCH(int, program);
        const QIcon icon = qd::programIcon(qd::Program(program));
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        const QImage image = icon.pixmap(64, 64).toImage();
        // The size comes first because the coordinates below are valid for a 64-pixel image.
        QCOMPARE(image.size(), QSize(64, 64));
        // The blue ground and a white tile are there; the corners stay transparent.
        QCOMPARE(QColor(image.pixel(4, 32)), QColor("#1f4e8c"));
        QCOMPARE(QColor(image.pixel(20, 20)), QColor("#ffffff"));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void programsDiffer() {
        const QRgb admin = accent(qd::programIcon(qd::Program::Admin).pixmap(64, 64));
        const QRgb client = accent(qd::programIcon(qd::Program::Client).pixmap(64, 64));
        const QRgb report = accent(qd::programIcon(qd::Program::Report).pixmap(64, 64));
        // The three pairs are compared separately, since "not equal" does not carry over from two
        // pairs to the third.
        QVERIFY(admin != client && client != report && admin != report);
    }

    void logoAtAnySize() {
        // 48 logical pixels at a ratio of 2 make 96 real ones, and pixel positions are counted in
        // real ones.
        const QPixmap logo = qd::programLogo(48, 2.0);
        QCOMPARE(logo.size(), QSize(96, 96));
        QCOMPARE(logo.deviceIndependentSize(), QSizeF(48, 48));
        QCOMPARE(QColor(logo.toImage().pixel(8, 48)), QColor("#1f4e8c"));
    }
};

QTEST_MAIN(TestProgramIcon)
#include "tst_program_icon.moc"
