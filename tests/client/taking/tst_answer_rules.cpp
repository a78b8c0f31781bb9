// The widget-free rules of the answer area: reading records from files, the answered rule, the
// item exchanges, the window layout with its designed numbers, and the progress strip's cells.
#include "client/taking/answer_record.h"
#include "client/taking/progress_strip.h"
#include "client/taking/window_layout.h"

#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

qd::xml::Node record(qd::xml::Document &doc, const QString &as) {
    doc.loadXml(QStringLiteral("<quest>") + as + QStringLiteral("</quest>"));
    return doc.documentElement();
}

QString rowXml(const QString &pos, const QString &sel, const QString &val1 = {},
               const QString &val2 = {}) {
    QString x = QStringLiteral("<a><pos>%1</pos><sel>%2</sel>").arg(pos, sel);
    if (!val1.isNull())
        x += QStringLiteral("<val1>%1</val1>").arg(val1);
    if (!val2.isNull())
        x += QStringLiteral("<val2>%1</val2>").arg(val2);
    return x + QStringLiteral("</a>");
}

} // namespace

class TestAnswerRules : public QObject {
    Q_OBJECT
private slots:
    void answered_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("answered");
        QTest::newRow("choice, nothing") << 0 << rowXml("1", "0") + rowXml("2", "0") << false;
        QTest::newRow("choice, one ticked") << 0 << rowXml("1", "0") + rowXml("2", "1") << true;
        QTest::newRow("single choice") << 1 << rowXml("2", "1") + rowXml("1", "0") << true;
        QTest::newRow("unknown type counts as choice") << 7 << rowXml("1", "1") << true;
        QTest::newRow("choice, sel not 0/1") << 0 << rowXml("1", "x") << false;
        QTest::newRow("text, empty") << 2 << rowXml("1", "") + rowXml("2", "") << false;
        QTest::newRow("text, typed") << 2 << rowXml("1", " 366 ") + rowXml("2", "") << true;
        QTest::newRow("ordering untouched")
            << 4 << rowXml("2", "2", "1") + rowXml("1", "1", "2") << false;
        QTest::newRow("ordering moved")
            << 4 << rowXml("2", "2", "2") + rowXml("1", "1", "1") << true;
        QTest::newRow("ordering, broken rows")
            << 4 << rowXml("2", "2", "2") + rowXml("1", "1", "2") << false;
        QTest::newRow("ordering, not numbers")
            << 4 << rowXml("2", "2", "b") + rowXml("1", "1", "a") << false;
        QTest::newRow("ordering, out of range")
            << 4 << rowXml("2", "2", "3") + rowXml("1", "1", "1") << false;
        QTest::newRow("matching untouched")
            << 3 << rowXml("1", "2", "1", "1") + rowXml("2", "1", "2", "2") << false;
        QTest::newRow("matching, right column moved")
            << 3 << rowXml("1", "2", "1", "2") + rowXml("2", "1", "2", "1") << true;
        QTest::newRow("matching, left column moved")
            << 3 << rowXml("1", "2", "2", "1") + rowXml("2", "1", "1", "2") << true;
        QTest::newRow("matching, missing val2")
            << 3 << rowXml("1", "2", "2") + rowXml("2", "1", "1") << false;
        QTest::newRow("no rows at all") << 3 << QString() << false;
    }
    void answered() {
        QFETCH(int, type);
        QFETCH(QString, rows);
        QFETCH(bool, answered);
        qd::xml::Document doc;
        QCOMPARE(qd::isAnswered(static_cast<qd::QuestionType>(type),
                                qd::readAnswerRows(record(doc, rows))),
                 answered);
    }

    void neighbours_data() {
        QTest::addColumn<std::vector<int>>("positions");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("other");
        const std::vector<int> p{3, 1, 4, 2};
        QTest::newRow("up") << p << 0 << true << 3;
        QTest::newRow("down") << p << 0 << false << 2;
        QTest::newRow("top goes nowhere up") << p << 1 << true << -1;
        QTest::newRow("bottom goes nowhere down") << p << 2 << false << -1;
        QTest::newRow("no such item") << p << 9 << true << -1;
    }
    void neighbours() {
        QFETCH(std::vector<int>, positions);
        QFETCH(int, index);
        QFETCH(bool, up);
        QFETCH(int, other);
        QCOMPARE(qd::neighbourItem(positions, index, up), other);
    }

    // Two Up presses on the bottom item of four move it to row 2; the rows stay a permutation.
    void upPressesKeepAPermutation() {
        std::vector<int> p{1, 2, 3, 4};
        for (int press = 0; press < 2; ++press) {
            const int other = qd::neighbourItem(p, 3, true);
            QVERIFY(other >= 0);
            std::swap(p[3], p[other]);
        }
        QCOMPARE(p, (std::vector<int>{1, 3, 4, 2}));
    }

    void layoutOfThePages() {
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 9000;
        in.type = static_cast<qd::QuestionType>(0);
        in.choiceRows = 4;
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.tabStrip, QRect(0, 480, 12000, 9000 - 2520 + 390));
        QCOMPARE(l.page.height(), 9000 - 2520);
        QCOMPARE(l.page.top(), 480 + 390);
        QCOMPARE(l.rtbQ, QRect(0, 30, 12000 - 1980, l.tabStrip.height() - 450));
        QCOMPARE(l.rtbTip, QRect(0, 30, 12000, l.page.height() - 60));
        QCOMPARE(l.rtbTeoriya, l.rtbTip);
        QCOMPARE(l.progress, QRect(0, 9000 - 1530, 12000, 375));
        QCOMPARE(l.answerColumn.left(), 12000 - 1755);
        QCOMPARE(l.answerColumn.top(), 1200);
        QCOMPARE(l.scrollBar.left(), 12000 - 315);
        QCOMPARE(l.label1.left(), 12000 - in.label1Width - 120);
        QCOMPARE(l.blink.left(), 12000 - in.blinkWidth);
        const int lefts[5] = {360, 4320, 4680, 8280, 10920};
        const int widths[5] = {2535, 375, 2535, 2655, 375};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(l.buttons[i], QRect(lefts[i], 9000 - 1050, widths[i], 615));
        // The purchase panel centred in the tip page.
        QCOMPARE(l.tipPanel.left(), (12000 - in.tipPanelWidth) / 2);
        QCOMPARE(l.tipPanel.top(), (l.page.height() - in.tipPanelHeight) / 2);
    }

    void layoutByType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("questionHeight"); // from the tab strip's height
        QTest::newRow("choice") << 0 << -450;
        QTest::newRow("single choice") << 1 << -450;
        QTest::newRow("typed reply") << 2 << -2460;
        QTest::newRow("other code") << 9 << -450;
    }
    void layoutByType() {
        QFETCH(int, type);
        QFETCH(int, questionHeight);
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 9000;
        in.type = static_cast<qd::QuestionType>(type);
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.rtbQ.height(), l.tabStrip.height() + questionHeight);
        if (type == 2) {
            QCOMPARE(l.inputBlock, QRect(0, 30 + l.rtbQ.height(), l.rtbQ.width(), 2025));
            QCOMPARE(l.textBlock.left(), l.rtbQ.width() / 2 - 5655 / 2);
            QCOMPARE(l.replyMark.left(), l.textBlock.left() + 5655);
        }
    }

    // An ordering block 2880 high with 4 items: rows of 600, placed by Position.
    void orderingRows() {
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 2880 + 1500 + 60 + 2520;
        in.type = static_cast<qd::QuestionType>(4);
        in.answerCount = 4;
        in.positions = {3, 1, 4, 2};
        in.review = true;
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.rtbQ.height(), 1500);
        QCOMPARE(l.itemBlock, QRect(0, 1530, 12000 - 1980, 2880));
        const int tops[4] = {1440, 240, 2040, 840};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(l.items[k].top(), tops[k]);
            QCOMPARE(l.items[k].height(), 600);
            QCOMPARE(l.items[k].width(), static_cast<int>(10020 * 0.75));
            QCOMPARE(l.items[k].left(), static_cast<int>(10020 * 0.125));
            // The review box beside its item, the right number beside the box.
            QCOMPARE(l.orderMarks[k].left(), l.items[k].left() - 120 - 495);
            QCOMPARE(l.orderMarks[k].top(), tops[k] + (600 - 375) / 2);
            QCOMPARE(l.orderNumbers[k].left(), l.orderMarks[k].left() - 375);
        }
    }

    void matchingColumnsAndLines() {
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 2880 + 1500 + 60 + 2520;
        in.type = static_cast<qd::QuestionType>(3);
        in.answerCount = 4;
        in.positions = {1, 2, 3, 4};
        in.positions2 = {2, 1, 4, 3};
        in.review = true;
        in.partnerRows = {4, 2, 0, 1};
        const qd::TestLayout l = qd::layoutTestWindow(in);
        const int w = static_cast<int>(10020 / 2.5);
        QCOMPARE(l.items[0], QRect(480, 240, w, 600));
        QCOMPARE(l.items2[0], QRect(10020 - w - 480, 840, w, 600));
        QCOMPARE(static_cast<int>(l.matchLines.size()), 4);
        // Row 1 runs to the middle of row 4; row 2 to its own row.
        QCOMPARE(l.matchLines[0], QLine(480 + w, 240 + 300, 10020 - w - 480, 3 * 600 + 240 + 300));
        QCOMPARE(l.matchLines[1].y1(), l.matchLines[1].y2());
        QCOMPARE(l.helpTip.left(), l.answerColumn.left() - 120);
        QCOMPARE(l.helpTip.width(), 1455 + 240);
    }

    void noAnswersDividesByNothing() {
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 9000;
        for (int type : {3, 4}) {
            in.type = static_cast<qd::QuestionType>(type);
            in.answerCount = 0;
            const qd::TestLayout l = qd::layoutTestWindow(in);
            QVERIFY(l.items.empty());
        }
    }

    void answerColumnHeight_data() {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // room = (height - 2520) - 1200 - 30
        QTest::newRow("short window") << 6750 << 4455 << 3000;
        QTest::newRow("grows to the room") << 9750 << 3000 << 6000;
        QTest::newRow("then keeps its height") << 11750 << 6000 << 6000;
        QTest::newRow("shrinks with the window") << 7750 << 6000 << 4000;
    }
    void answerColumnHeight() {
        QFETCH(int, windowHeight);
        QFETCH(int, before);
        QFETCH(int, after);
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = windowHeight;
        in.type = static_cast<qd::QuestionType>(0);
        in.choiceRows = 30;
        in.columnHeight = before;
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.answerColumn.height(), after);
        QCOMPARE(l.scrollBar.height(), after);
        if (before != after || after < 4456)
            QCOMPARE(l.scrollMax, 30 * 480 + 120 - after);
    }

    // Hundreds of rows: the scroll range is not cut to 16 bits.
    void longAnswerListsScroll() {
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 7000;
        in.type = static_cast<qd::QuestionType>(1);
        in.choiceRows = 500;
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.scrollMax, 500 * 480 + 120 - l.answerColumn.height());
        QVERIFY(l.scrollMax > 32767);
    }

    void stripCells_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("n");
        QTest::addColumn<std::vector<int>>("edges");
        QTest::newRow("even") << 100 << 4 << std::vector<int>{0, 25, 50, 75, 100};
        QTest::newRow("uneven, no gaps") << 10 << 3 << std::vector<int>{0, 3, 7, 10};
        QTest::newRow("halves to even") << 5 << 2 << std::vector<int>{0, 2, 5};
        QTest::newRow("narrower than n") << 2 << 5 << std::vector<int>{0, 0, 1, 1, 2, 2};
        QTest::newRow("no questions") << 100 << 0 << std::vector<int>{};
    }
    void stripCells() {
        QFETCH(int, width);
        QFETCH(int, n);
        QFETCH(std::vector<int>, edges);
        QCOMPARE(qd::progressCellEdges(width, n), edges);
    }

    void stripCellUnderPoint_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("cell");
        QTest::newRow("left edge") << 0 << 100 << 4 << 1;
        QTest::newRow("last pixel of cell 1") << 24 << 100 << 4 << 1;
        QTest::newRow("first pixel of cell 2") << 25 << 100 << 4 << 2;
        QTest::newRow("last cell") << 99 << 100 << 4 << 4;
        QTest::newRow("right border") << 100 << 100 << 4 << 5;
        QTest::newRow("no cells") << 10 << 100 << 0 << 0;
    }
    void stripCellUnderPoint() {
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, n);
        QFETCH(int, cell);
        QCOMPARE(qd::progressCellAt(x, width, n), cell);
    }

    void stripPercent_data() {
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("percent");
        QTest::newRow("none") << 0 << 8 << 0;
        QTest::newRow("12.5 to even") << 1 << 8 << 12;
        QTest::newRow("37.5 to even") << 3 << 8 << 38;
        QTest::newRow("all") << 8 << 8 << 100;
        QTest::newRow("no questions") << 0 << 0 << 0;
    }
    void stripPercent() {
        QFETCH(int, filled);
        QFETCH(int, n);
        QFETCH(int, percent);
        QCOMPARE(qd::progressPercent(filled, n), percent);
    }
};

QTEST_GUILESS_MAIN(TestAnswerRules)
#include "tst_answer_rules.moc"
