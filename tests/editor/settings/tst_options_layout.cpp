// Geometry of the settings dialog in twips: one row of tabs keeps the base size, more rows push
// the frames and buttons down and make the window taller by their height.
#include "editor/settings/options_layout.h"

#include <QtTest>

using namespace qd::editor;

class TestOptionsLayout : public QObject {
    Q_OBJECT

private slots:
    void layout_data() {
        QTest::addColumn<int>("firstTop");
        QTest::addColumn<int>("lastTop");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("frameTop");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("buttonTop");
        QTest::addColumn<int>("stripHeight");
        QTest::newRow("one row") << 360 << 360 << 0 << 360 << 7395 << 6405 << 6315;
        QTest::newRow("two rows") << 690 << 360 << 330 << 690 << 7725 << 6735 << 6645;
        QTest::newRow("three rows") << 1020 << 360 << 660 << 1020 << 8055 << 7065 << 6975;
    }
    void layout() {
        QFETCH(int, firstTop);
        QFETCH(int, lastTop);
        QFETCH(int, extra);
        const OptionsLayout l = optionsLayout(firstTop, lastTop);
        QCOMPARE(l.extra, extra);
        QCOMPARE(l.frameLeft, 120);
        QTEST(l.frameTop, "frameTop");
        QCOMPARE(l.frameHeight, 5895);
        QCOMPARE(l.windowWidth, 7320);
        QTEST(l.windowHeight, "windowHeight");
        QTEST(l.buttonTop, "buttonTop");
        QTEST(l.stripHeight, "stripHeight");
        // The buttons (375 high) stay below the frames and inside the window's client area (the
        // title bar and borders take 510 of its height).
        QVERIFY(l.buttonTop >= l.frameTop + l.frameHeight);
        QVERIFY(l.buttonTop + 375 <= l.windowHeight - 510);
    }

    void rows_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("all fit") << QList<int>{100, 200, 300} << 600 << QList<int>{0, 0, 0};
        QTest::newRow("wraps") << QList<int>{300, 200, 200, 500} << 600 << QList<int>{0, 0, 1, 2};
        QTest::newRow("wider than the row") << QList<int>{700, 100} << 600 << QList<int>{0, 1};
        QTest::newRow("none") << QList<int>{} << 600 << QList<int>{};
    }
    void rows() {
        QFETCH(QList<int>, widths);
        QFETCH(int, available);
        QFETCH(QList<int>, rows);
        QCOMPARE(tabRows(widths, available), rows);
    }
};

QTEST_GUILESS_MAIN(TestOptionsLayout)
#include "tst_options_layout.moc"
