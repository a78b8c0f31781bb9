#include <QTest>
class TestGradingWindows : public QObject {
    Q_OBJECT
private slots:
    void placeholder_todo() {}
};
QTEST_MAIN(TestGradingWindows)
#include "tst_grading_windows.moc"
