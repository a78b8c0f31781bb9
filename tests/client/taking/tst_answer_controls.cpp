// The matching item control and the review marks, alone.
#include "client/taking/ctrCompliance.h"
#include "client/taking/review_marks.h"
#include "common/mdlLanguage.h"
#include "platform/richtext/richtext.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

// Checks the matching item control's geometry, its highlight, its button visibility and the signal
// its buttons raise, and after that the painting of the tick and cross marks. Each test builds its
// own control or image on the stack, so no state passes from one to the next. A data-driven test
// takes its values from the _data slot of the same name, so a column and the QFETCH that reads it
// must change together. Pixel positions are read back directly after the setters, without an event
// loop turn between.
class TestAnswerControls : public QObject {
    Q_OBJECT
private slots:
    // Sizes in pixels of the designed twips (15 a pixel): an item 3615 wide.
    void itemLayout_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("buttons");
        // The text box's place, one pixel inside the item's text area for its border.
        QTest::addColumn<int>("textLeft");
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("buttonLeft");
        QTest::addColumn<int>("numberLeft");
        // The text ends at 1 + 176 = 177, the buttons start at 182 and the number at 220. Without
        // buttons the text takes over their room, 176 + 32 = 208, and the number stays at 220.
        QTest::newRow("handle right, buttons") << 3 << true << 1 << 176 << 182 << 220;
        QTest::newRow("handle right") << 3 << false << 1 << 208 << -1 << 220;
        // With the handle on the left the text ends at 240 in both cases, 64 + 176 and 33 + 207,
        // so only its left edge moves when the buttons go.
        QTest::newRow("handle left, buttons") << 4 << true << 64 << 176 << 27 << 11;
        QTest::newRow("handle left") << 4 << false << 33 << 207 << -1 << 11;
        // Side 0 must give the same numbers as side 4 without buttons.
        QTest::newRow("ordering item") << 0 << false << 33 << 207 << -1 << 11;
    }
    void itemLayout() {
        QFETCH(int, side);
        QFETCH(bool, buttons);
        QFETCH(int, textLeft);
        QFETCH(int, textWidth);
        QFETCH(int, buttonLeft);
        QFETCH(int, numberLeft);
        client::ctrCompliance item;
        item.resize(241, 57);
        item.show();
        // The size is already set here, so these two setters must place the children again
        // themselves.
        item.setSide(side);
        item.setBtnUpDown(buttons);
        QCOMPARE(item.rtbS->geometry().left(), textLeft);
        QCOMPARE(item.rtbS->width(), textWidth);
        QCOMPARE(item.lblNum->x(), numberLeft);
        QCOMPARE(!item.btnUp->isHidden(), buttons);
        // The -1 in the rows without buttons only fills the column and is not compared.
        if (buttons)
            QCOMPARE(item.btnUp->x(), buttonLeft);
    }

    void positionMovesNothing() {
        client::ctrCompliance item;
        item.setGeometry(10, 20, 241, 57);
        item.setPosition(4);
        QCOMPARE(item.Position(), 4);
        // Position is a stored row number; the caller moves the control, so its place on the
        // parent must stay as set.
        QCOMPARE(item.pos(), QPoint(10, 20));
    }

    void targetLook() {
        client::ctrCompliance item;
        item.resize(241, 57);
        item.setBtnUpDown(true);
        item.setStateChange(true);
        // The item is not shown in this test, so isVisible would be false for its children
        // whatever their state; isHidden reports their own flag.
        QVERIFY(!item.Label1->isHidden());
        QVERIFY(!item.btnUp->isHidden());
        // Ending the highlight hides Label1 but must leave the buttons as they were. The second
        // half checks the reverse: with the buttons off, a highlight switched on and off must not
        // bring them back.
        item.setStateChange(false);
        QVERIFY(item.Label1->isHidden());
        QVERIFY(!item.btnUp->isHidden());
        item.setBtnUpDown(false);
        item.setStateChange(true);
        item.setStateChange(false);
        QVERIFY(item.btnUp->isHidden());
    }

    void buttonsRaiseUpDown() {
        client::ctrCompliance item;
        item.resize(241, 57);
        item.setBtnUpDown(true);
        item.show();
        QSignalSpy spy(&item, &client::ctrCompliance::UpDown);
        QTest::mouseClick(item.btnUp, Qt::LeftButton);
        QTest::mouseClick(item.btnDown, Qt::LeftButton);
        QCOMPARE(spy.count(), 2);
        // The signal's argument tells the direction: true for the up button, false for the down
        // button.
        QCOMPARE(spy[0][0].toBool(), true);
        QCOMPARE(spy[1][0].toBool(), false);
        QCOMPARE(item.btnUp->toolTip(), mdlLanguage::GetLangString(1038));
    }

    // Drawn over any background at any density: the corners keep the background, the strokes
    // have their colours.
    void marks_data() {
        QTest::addColumn<int>("mark");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("tick") << int(qd::Mark::Tick) << 1.0;
        QTest::newRow("tick at 2x") << int(qd::Mark::Tick) << 2.0;
        QTest::newRow("cross") << int(qd::Mark::Cross) << 1.0;
        QTest::newRow("cross at 3x") << int(qd::Mark::Cross) << 3.0;
    }
    void marks() {
        QFETCH(int, mark);
        QFETCH(qreal, ratio);
        const QColor back(0, 0, 200);
        // The image has 16 * ratio device pixels a side, 48 at 3x, while the ratio set on it lets
        // the painter go on working in a square of 16.
        QImage image(QSize(16, 16) * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(back);
        {
            // The painter lives in its own block so that it is finished before the pixels are
            // read.
            QPainter p(&image);
            qd::paintMark(p, static_cast<qd::Mark>(mark));
        }
        QCOMPARE(image.pixelColor(0, 0), back);
        // Counts device pixels in the mark's colour. The limit is a tenth of the image: more than
        // 25 of 256 at 1x, more than 230 of 2304 at 3x.
        int strong = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The background has no red and no green, so it meets neither condition and an
                // unpainted pixel is not counted.
                if (mark == int(qd::Mark::Tick) ? c.green() > 100 && c.red() < 160
                                                : c.red() > 200 && c.green() < 60)
                    ++strong;
            }
        }
        // A stroke, not a speck: it covers a good part of the square at every density.
        QVERIFY2(strong > image.width() * image.height() / 10, qPrintable(QString::number(strong)));
    }

    void noMarkDrawsNothing() {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // The copy shares its pixels with the image until one of them is written; painting
        // detaches the image, so this one stays white.
        const QImage before = image;
        QPainter p(&image);
        qd::paintMark(p, qd::Mark::None);
        p.end();
        QCOMPARE(image, before);
    }
};

QTEST_MAIN(TestAnswerControls)
#include "tst_answer_controls.moc"
