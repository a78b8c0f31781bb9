// The answer tab strip: which tab is current after adds and removals, where tabs are and which
// one a click hits when the strip scrolls, and the keys.
#include "editor/main/answer_tab_bar.h"

#include <QSignalSpy>
#include <QTest>

using qd::editor::AnswerTabBar;

namespace {

void fill(AnswerTabBar &bar, int tabs) {
    for (int i = 1; i <= tabs; ++i)
        bar.addTab(QStringLiteral("Answer %1").arg(i));
}

} // namespace

class tst_AnswerTabs : public QObject {
    Q_OBJECT
private slots:
    void currentAfterRemoval_data() {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<int>("emitted"); // currentChanged emitted by the removal
        QTest::newRow("before the current") << 5 << 3 << 1 << 2 << 0;
        QTest::newRow("after the current") << 5 << 1 << 3 << 1 << 0;
        QTest::newRow("the current: the next takes its place") << 5 << 2 << 2 << 2 << 1;
        QTest::newRow("the current and last: the one before") << 5 << 4 << 4 << 3 << 1;
        QTest::newRow("the only tab") << 1 << 0 << 0 << -1 << 1;
        QTest::newRow("out of range") << 3 << 1 << 7 << 1 << 0;
    }
    void currentAfterRemoval() {
        QFETCH(int, tabs);
        QFETCH(int, current);
        QFETCH(int, removed);
        QFETCH(int, currentAfter);
        QFETCH(int, emitted);
        AnswerTabBar bar;
        QSignalSpy changed(&bar, &AnswerTabBar::currentChanged);
        fill(bar, tabs);
        QCOMPARE(bar.currentIndex(), 0); // the first tab added became current
        QCOMPARE(changed.size(), 1);
        bar.setCurrentIndex(current);
        changed.clear();
        bar.removeTab(removed);
        QCOMPARE(bar.currentIndex(), currentAfter);
        QCOMPARE(changed.size(), emitted);
        QCOMPARE(bar.count(), removed < tabs ? tabs - 1 : tabs);
        if (currentAfter >= 0 && removed < tabs)
            QVERIFY(bar.tabText(currentAfter) !=
                    QStringLiteral("Answer %1").arg(removed + 1)); // the removed tab is gone
    }

    // Many tabs on a narrow strip: the current tab is scrolled into view, a click hits the tab
    // drawn under it, and the keys step through the tabs.
    void scrollingStrip() {
        AnswerTabBar bar;
        fill(bar, 3000);
        bar.resize(300, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(bar.sizeHint().width() > 300);
        QCOMPARE(bar.tabRect(0).left(), 0);
        for (int index : {2999, 1500, 0, 2}) {
            bar.setCurrentIndex(index);
            const QRect r = bar.tabRect(index);
            QVERIFY2(r.left() >= 0 && r.right() < 300, qPrintable(QString::number(index)));
            QCOMPARE(bar.tabAt(r.center()), index);
        }
        bar.setCurrentIndex(1500);
        const QRect next = bar.tabRect(1499);
        QSignalSpy changed(&bar, &AnswerTabBar::currentChanged);
        QTest::mouseClick(&bar, Qt::LeftButton, {}, next.center());
        QCOMPARE(bar.currentIndex(), 1499);
        QCOMPARE(changed.size(), 1);
        QTest::keyClick(&bar, Qt::Key_Right);
        QTest::keyClick(&bar, Qt::Key_Right);
        QCOMPARE(bar.currentIndex(), 1501);
        bar.setCurrentIndex(2999);
        QTest::keyClick(&bar, Qt::Key_Right); // no wrapping round
        QCOMPARE(bar.currentIndex(), 2999);
        // The scroll arrows take the right end: nothing there is a tab.
        QCOMPARE(bar.tabAt(QPoint(295, 5)), -1);
    }

    void textsIconsAndData() {
        AnswerTabBar bar;
        fill(bar, 3);
        bar.setTabText(1, QStringLiteral("Second"));
        bar.setTabData(2, true);
        QCOMPARE(bar.tabText(1), QStringLiteral("Second"));
        QCOMPARE(bar.tabData(2).toBool(), true);
        QVERIFY(!bar.tabData(0).toBool());
        // A tab's width follows its text.
        const int before = bar.tabRect(1).width();
        bar.setTabText(1, QStringLiteral("A much longer second answer"));
        QVERIFY(bar.tabRect(1).width() > before);
        QCOMPARE(bar.tabRect(2).left(), bar.tabRect(1).right() + 1);
        QVERIFY(bar.tabRect(3).isNull());
        QCOMPARE(bar.tabText(5), QString());
    }
};

QTEST_MAIN(tst_AnswerTabs)
#include "tst_answer_tabs.moc"
