// The widget-free rules of the answer area: reading records from files, the answered rule, the
// item exchanges, the window layout with its designed numbers, and the progress strip's cells.
#include "client/taking/answer_record.h"
#include "client/taking/progress_strip.h"
#include "client/taking/window_layout.h"

#include <QtTest>

#include <algorithm>

// Checks the rules behind the answer area as functions on plain values, with no window open. Short
// XML records are read into answer rows and given to isAnswered; a filled TestLayoutInput goes
// through layoutTestWindow and comes back as rectangles in twips; the progress strip's helpers
// take and return bare numbers. The layout tests share one frame of numbers, so a changed margin
// shows up in several of them at once. The declaration here lets a vector of int travel through
// the columns of the data tables.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Wraps the rows in a quest element and returns that root. The document belongs to the caller, who
// keeps it alive while the rows are read from the node.
qd::xml::Node record(qd::xml::Document &doc, const QString &as) {
    doc.loadXml(QStringLiteral("<quest>") + as + QStringLiteral("</quest>"));
    return doc.documentElement();
}

// Builds one answer row. A null val1 or val2, the default, leaves the element out, whereas an
// empty but non-null string would write an empty element; the missing val2 case depends on this
// difference.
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
        // The ticked row comes first although its pos is 2: the order of the rows in the record
        // does not matter to a choice question.
        QTest::newRow("single choice") << 1 << rowXml("2", "1") + rowXml("1", "0") << true;
        QTest::newRow("unknown type counts as choice") << 7 << rowXml("1", "1") << true;
        // Only a sel that reads as a tick counts; other text is taken as not ticked.
        QTest::newRow("choice, sel not 0/1") << 0 << rowXml("1", "x") << false;
        QTest::newRow("text, empty") << 2 << rowXml("1", "") + rowXml("2", "") << false;
        // One filled row is enough, and the spaces around the text do not matter to the rule.
        QTest::newRow("text, typed") << 2 << rowXml("1", " 366 ") + rowXml("2", "") << true;
        // For ordering, val1 holds the row an item stands in. Read down the record it is 1, 2
        // here, the order the items start in, so nothing was moved although pos reads 2, 1.
        QTest::newRow("ordering untouched")
            << 4 << rowXml("2", "2", "1") + rowXml("1", "1", "2") << false;
        // Val1 now reads 2, 1, which differs from the starting 1, 2.
        QTest::newRow("ordering moved")
            << 4 << rowXml("2", "2", "2") + rowXml("1", "1", "1") << true;
        // Two items in row 2 are no permutation. Such a record counts as unanswered, like the ones
        // with letters or with a row 3 of 2 below.
        QTest::newRow("ordering, broken rows")
            << 4 << rowXml("2", "2", "2") + rowXml("1", "1", "2") << false;
        QTest::newRow("ordering, not numbers")
            << 4 << rowXml("2", "2", "b") + rowXml("1", "1", "a") << false;
        QTest::newRow("ordering, out of range")
            << 4 << rowXml("2", "2", "3") + rowXml("1", "1", "1") << false;
        QTest::newRow("matching untouched")
            << 3 << rowXml("1", "2", "1", "1") + rowXml("2", "1", "2", "2") << false;
        // Val1 still reads 1, 2 but val2 reads 2, 1. A move in either column makes the question
        // answered.
        QTest::newRow("matching, right column moved")
            << 3 << rowXml("1", "2", "1", "2") + rowXml("2", "1", "2", "1") << true;
        QTest::newRow("matching, left column moved")
            << 3 << rowXml("1", "2", "2", "1") + rowXml("2", "1", "1", "2") << true;
        // Val1 alone would look moved, but without val2 the second column is not a permutation,
        // and that decides.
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
        // The index is the item and the value its row. Item 0 stands in row 3, so its upper
        // neighbour is the item in row 2, index 3, and its lower one the item in row 4, index 2.
        const std::vector<int> p{3, 1, 4, 2};
        QTest::newRow("up") << p << 0 << true << 3;
        QTest::newRow("down") << p << 0 << false << 2;
        QTest::newRow("top goes nowhere up") << p << 1 << true << -1;
        QTest::newRow("bottom goes nowhere down") << p << 2 << false << -1;
        // An index outside the list gives -1, the same answer as at the ends of the column.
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
            // The neighbour is looked up afresh on each press because the swap changes the rows.
            // The first press gives {1, 2, 4, 3}, the second trades row 3 for row 2 with item 1.
            const int other = qd::neighbourItem(p, 3, true);
            // Without this check a -1 would be used as an index in the swap.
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
        QCOMPARE(l.tabStrip, QRect(0, 480, 12000, 6870));
        // The page is the tab strip less the 390 taken by the tabs: 6870 - 390 = 6480, and its top
        // is 480 + 390 = 870.
        QCOMPARE(l.page.height(), 6480);
        QCOMPARE(l.page.top(), 870);
        // The question box leaves 1980 of the width to the answer column, 12000 - 1980 = 10020,
        // while the tip and theory boxes take the full width. Each keeps 30 free above and below:
        // 6480 - 60 = 6420.
        QCOMPARE(l.rtbQ, QRect(0, 30, 10020, 6420));
        QCOMPARE(l.rtbTip, QRect(0, 30, 12000, 6420));
        QCOMPARE(l.rtbTeoriya, QRect(0, 30, 12000, 6420));
        // The strip starts 120 below the tabs, which end at 480 + 6870 = 7350.
        QCOMPARE(l.progress, QRect(0, 7470, 12000, 375));
        QCOMPARE(l.answerColumn.left(), 10245);
        QCOMPARE(l.answerColumn.top(), 1200);
        QCOMPARE(l.scrollBar.left(), 11685);
        QCOMPARE(l.label1.left(), 10185); // a hint 1695 wide
        QCOMPARE(l.blink.left(), 10710);  // a blinking label 1290 wide
        const int lefts[5] = {360, 4320, 4680, 8280, 10920};
        const int widths[5] = {2535, 375, 2535, 2655, 375};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(l.buttons[i], QRect(lefts[i], 7950, widths[i], 615));
        // The purchase panel (5400 by 3000) centred in the tip page.
        QCOMPARE(l.tipPanel.left(), 3300);
        // Half of the page's free height: (6480 - 3000) / 2 = 1740.
        QCOMPARE(l.tipPanel.top(), 1740);
    }

    void layoutByType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("questionHeight"); // the tab strip is 6870 high
        QTest::newRow("choice") << 0 << 6420;
        QTest::newRow("single choice") << 1 << 6420;
        QTest::newRow("typed reply") << 2 << 4410;
        // A code outside the known types gets the layout of a choice question.
        QTest::newRow("other code") << 9 << 6420;
    }
    void layoutByType() {
        QFETCH(int, type);
        QFETCH(int, questionHeight);
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 9000;
        in.type = static_cast<qd::QuestionType>(type);
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.rtbQ.height(), questionHeight);
        // Only the typed reply has an input block. The question ends at 30 + 4410 = 4440, which is
        // where that block begins.
        if (type == 2) {
            // Below the question, as wide; the reply box (5655 wide) centred in it.
            QCOMPARE(l.inputBlock, QRect(0, 4440, 10020, 2025));
            // (10020 - 5655) / 2 is 2182.5, given as 2183; the reply mark then starts at the box's
            // right edge, 2183 + 5655 = 7838.
            QCOMPARE(l.textBlock.left(), 2183);
            QCOMPARE(l.replyMark.left(), 7838);
        }
    }

    // An ordering block 2880 high with 4 items: rows of 600, placed by Position.
    void orderingRows() {
        qd::TestLayoutInput in;
        in.width = 12000;
        // The sum is read from its end: 2520 is what the window keeps outside the page, 60 the
        // page's margins, 1500 is left for the question and 2880 for the items.
        in.height = 2880 + 1500 + 60 + 2520;
        in.type = static_cast<qd::QuestionType>(4);
        in.answerCount = 4;
        in.positions = {3, 1, 4, 2};
        in.review = true;
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.rtbQ.height(), 1500);
        QCOMPARE(l.itemBlock, QRect(0, 1530, 12000 - 1980, 2880));
        // A row's top is 240 + 600 * (row - 1). Item 0 in row 3 gets 1440 and item 1 in row 1 gets
        // 240, so the tops follow the positions and not the index.
        const int tops[4] = {1440, 240, 2040, 840};
        // Each mark lies 112 below the top of its own item's row, for example 1440 + 112 = 1552.
        const int markTops[4] = {1552, 352, 2152, 952};
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(l.items[k].top(), tops[k]);
            QCOMPARE(l.items[k].height(), 600);
            // Three quarters of the block's 10020. The rest, 2505, is split over both sides, which
            // gives the left edge of 1252.
            QCOMPARE(l.items[k].width(), 7515);
            QCOMPARE(l.items[k].left(), 1252);
            // The review box beside its item, centred on its row; the right number beside it.
            QCOMPARE(l.orderMarks[k].left(), 637);
            QCOMPARE(l.orderMarks[k].top(), markTops[k]);
            QCOMPARE(l.orderNumbers[k].left(), 262);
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
        // Indexed by left row: row 1 leads to right row 4 and row 2 to row 2. The entry 0 names no
        // row but still has its place in the list, so matchLines keeps four entries.
        in.partnerRows = {4, 2, 0, 1};
        const qd::TestLayout l = qd::layoutTestWindow(in);
        // Each column is two fifths of 10020, 4008 wide, with 480 free at the outer edges: 480 +
        // 4008 = 4488 on the left and 5532 + 4008 = 9540 on the right.
        QCOMPARE(l.items[0], QRect(480, 240, 4008, 600));
        // The right column has its own positions: its first item stands in row 2, so its top is
        // 240 + 600 = 840.
        QCOMPARE(l.items2[0], QRect(5532, 840, 4008, 600));
        QCOMPARE(static_cast<int>(l.matchLines.size()), 4);
        // Row 1 runs to the middle of row 4; row 2 to its own row.
        QCOMPARE(l.matchLines[0], QLine(4488, 540, 5532, 2340));
        // Lines join row middles, 300 below a row's top: row 2 gives 840 + 300 = 1140 at both
        // ends.
        QCOMPARE(l.matchLines[1], QLine(4488, 1140, 5532, 1140));
        QCOMPARE(l.helpTip.left(), 10125);
        QCOMPARE(l.helpTip.width(), 1695);
    }

    void noAnswersDividesByNothing() {
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 9000;
        // Both item types must cope with a count of zero and give an empty list, with no row
        // height shared out among none.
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
        QTest::addColumn<int>("scrollMax"); // 30 rows of 480 below a margin of 120; -1: unchecked
        // The room below the column's top: the window's height less 3750.
        QTest::newRow("short window") << 6750 << 4455 << 3000 << 11520;
        QTest::newRow("grows to the room") << 9750 << 3000 << 6000 << 8520;
        // The room would be 11750 - 3750 = 8000, yet a column already 6000 high stays at 6000.
        QTest::newRow("then keeps its height") << 11750 << 6000 << 6000 << -1;
        QTest::newRow("shrinks with the window") << 7750 << 6000 << 4000 << 10520;
    }
    void answerColumnHeight() {
        QFETCH(int, windowHeight);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, scrollMax);
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = windowHeight;
        in.type = static_cast<qd::QuestionType>(0);
        in.choiceRows = 30;
        // The new height depends on the present one, so the caller has to pass in the height from
        // the layout before.
        in.columnHeight = before;
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.answerColumn.height(), after);
        QCOMPARE(l.scrollBar.height(), after);
        // The range is what does not fit: 120 + 30 * 480 = 14520 less the column's height, so
        // 11520 for a column of 3000.
        if (scrollMax >= 0)
            QCOMPARE(l.scrollMax, scrollMax);
    }

    // Hundreds of rows: the scroll range is not cut to 16 bits.
    void longAnswerListsScroll() {
        qd::TestLayoutInput in;
        in.width = 12000;
        in.height = 7000;
        in.type = static_cast<qd::QuestionType>(1);
        in.choiceRows = 500;
        const qd::TestLayout l = qd::layoutTestWindow(in);
        QCOMPARE(l.answerColumn.height(), 3250);
        // 120 + 500 * 480 = 240120, less the 3250 in view.
        QCOMPARE(l.scrollMax, 236870);
        QVERIFY(l.scrollMax > 32767);
    }

    void stripCells_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("n");
        QTest::addColumn<std::vector<int>>("edges");
        QTest::newRow("even") << 100 << 4 << std::vector<int>{0, 25, 50, 75, 100};
        // Edge i is i * width / n rounded, and n cells have n + 1 edges. Here 3.33 gives 3 and
        // 6.67 gives 7; since neighbours share an edge, the cells 3, 4 and 3 wide leave no gap.
        QTest::newRow("uneven, no gaps") << 10 << 3 << std::vector<int>{0, 3, 7, 10};
        // 5 / 2 is 2.5, and a half goes to the even number, 2.
        QTest::newRow("halves to even") << 5 << 2 << std::vector<int>{0, 2, 5};
        // Edges may repeat when there are more cells than pixels: cells 1, 3 and 5 have no width
        // here.
        QTest::newRow("narrower than n") << 2 << 5 << std::vector<int>{0, 0, 1, 1, 2, 2};
        // No questions means no edges at all, not a single 0.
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
        // The border lies past the last cell and gives n + 1, so a caller has to check the number
        // against n before using it as a question.
        QTest::newRow("right border") << 100 << 100 << 4 << 5;
        // With no cells the answer is 0, which is not a question number.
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
        // A half goes to the even neighbour in both directions: 12.5 falls to 12 while 37.5 rises
        // to 38.
        QTest::newRow("12.5 to even") << 1 << 8 << 12;
        QTest::newRow("37.5 to even") << 3 << 8 << 38;
        QTest::newRow("all") << 8 << 8 << 100;
        // Zero questions give 0 percent and must not lead to a division by zero.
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
