/*
 * Computes the rectangles of the test window in one pass from top to bottom, later ones being
 * derived from earlier ones. The page height comes first, then the hint and the answer column,
 * whose sizes fix the width left for the question box. The question type then splits the page
 * between that box and a block for items or typed text. The height of the answer column is settled
 * late, after the legend and the help area have taken its position and width.
 */
#include "client/taking/window_layout.h"

#include "client/taking/answer_record.h"

#include <algorithm>
#include <cmath>

namespace qd {

// nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
// 2 and 3.5 gives 4.
int wholeEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

TestLayout layoutTestWindow(const TestLayoutInput &in) {
    TestLayout out;
    const int sw = in.width;
    const int sh = in.height;

    // Pages under the tab row: the strip is 390 higher than the pages, its tab row.
    const int pageHeight = sh - 2520;
    out.tabStrip = QRect(0, 480, sw, pageHeight + 390);
    out.page = QRect(0, out.tabStrip.top() + 390, sw, pageHeight);
    out.rtbTeoriya = QRect(0, 30, sw, pageHeight - 60);
    out.rtbTip = QRect(0, 30, sw, pageHeight - 60);
    out.tipPanel = QRect((sw - in.tipPanelWidth) / 2, (pageHeight - in.tipPanelHeight) / 2,
                         in.tipPanelWidth, in.tipPanelHeight);

    out.progress = QRect(0, sh - 1530, sw, 375);
    // A negative extra counts as none. The hint grows to the left with its right edge fixed 120
    // from the border, and qWidth below shrinks by the same amount.
    const int extra = std::max(0, in.label1Extra);
    out.label1 =
        QRect(sw - in.label1Width - extra - 120, 60, in.label1Width + extra, in.label1Height);
    out.answerColumn = QRect(sw - 1755, 1200, 1455, in.columnHeight);
    out.scrollBar = QRect(sw - 315, 1200, 255, in.columnHeight);
    out.blink = QRect(sw - in.blinkWidth, 120, in.blinkWidth, 240);

    const int qWidth = sw - 1980 - extra;
    int qHeight = out.tabStrip.height() - 450;
    const int blockHeight = (pageHeight - 60) - kItemBoxHeight;
    const bool items = in.type == QuestionType::Ordering || in.type == QuestionType::Matching;
    // The box gives up enough height for the 2025 of the input block, which then ends 15 above the
    // bottom of the page.
    if (in.type == QuestionType::TextInput)
        qHeight = out.tabStrip.height() - 2460;
    else if (items)
        qHeight = kItemBoxHeight;
    out.rtbQ = QRect(0, 30, qWidth, qHeight);
    out.inputBlock = QRect(0, 30 + qHeight, qWidth, 2025);

    if (items) {
        // No choice column under the hint: it may use the page's height (the review's long
        // hint of an ordering question).
        out.label1.setHeight(std::max(in.label1Height, pageHeight - out.label1.top() - 60));
        out.itemBlock = QRect(0, 30 + qHeight, qWidth, blockHeight);
        // The 480 taken off leaves 240 above the first row and about as much below the last. A
        // block of 4920 with 4 answers gives rows of 1110, the last one ending at 4680.
        const int count = in.answerCount;
        // An answer count of 0 gives rows of no height rather than a division by zero.
        const int r = count > 0 ? wholeEven(double(blockHeight - 480) / count) : 0;
        if (in.type == QuestionType::Ordering) {
            // Three quarters of the width with an eighth on the left centres the items.
            const int w = static_cast<int>(qWidth * 0.75);
            const int left = static_cast<int>(qWidth * 0.125);
            for (int p : in.positions) {
                const QRect item(left, (p - 1) * r + kItemTop, w, r);
                out.items.push_back(item);
                // Marks and numbers are pushed together with their item, so the same index in the
                // three lists means the same item.
                if (in.review) {
                    const QRect mark(item.left() - 120 - kMarkWidth,
                                     item.top() + (r - kMarkHeight) / 2, kMarkWidth, kMarkHeight);
                    out.orderMarks.push_back(mark);
                    out.orderNumbers.push_back(QRect(mark.left() - kOrderNumberWidth, mark.top(),
                                                     kOrderNumberWidth, kMarkHeight));
                }
            }
        } else {
            // Each column takes two fifths of the width: at 10000 the left one spans 480 to 4480
            // and the right one 5520 to 9520, leaving 1040 between them for the lines.
            const int w = static_cast<int>(qWidth / 2.5);
            for (int p : in.positions)
                out.items.push_back(QRect(480, (p - 1) * r + kItemTop, w, r));
            for (int p : in.positions2)
                out.items2.push_back(QRect(qWidth - w - 480, (p - 1) * r + kItemTop, w, r));
            if (in.review) {
                // Stops at the shortest of the three lists, so uneven input cannot index past an
                // end.
                for (size_t k = 0;
                     k < in.partnerRows.size() && k < out.items.size() && k < out.items2.size();
                     ++k) {
                    const int x1 = out.items[k].left() + w;
                    const int x2 = out.items2[k].left();
                    // The height comes from the row number k and not from items[k], which supplies
                    // only the x shared by its whole column. With rows of 1110, the first row and
                    // partner row 3 give a line from y 795 to 3015.
                    const int y1 = int(k) * r + kItemTop + r / 2;
                    const int y2 = (in.partnerRows[k] - 1) * r + kItemTop + r / 2;
                    out.matchLines.push_back(QLine(x1, y1, x2, y2));
                }
                out.legend = QRect(out.answerColumn.left(), out.label1.top(), 1455, 1500);
            }
        }
        out.helpTip = QRect(out.answerColumn.left() - 120, out.label1.top(),
                            out.answerColumn.width() + 240, pageHeight - out.label1.top() - 60);
        out.helpLabel = QRect(0, 0, out.helpTip.width(), out.helpTip.height());
    }

    // The answer column fills the room below its top until it is tall enough, then keeps its
    // height.
    const int room = pageHeight - out.answerColumn.top() - 30;
    if (room < 4456 || in.columnHeight < 4455) {
        out.answerColumn.setHeight(room);
        out.scrollBar.setHeight(room);
        out.scrollRangeSet = isChoiceType(in.type);
        // The range is how far the rows overrun the column: 12 rows need 5880, so a room of 4200
        // gives 1680. Without scrollRangeSet the value is just its default.
        if (out.scrollRangeSet)
            out.scrollMax = in.choiceRows * kChoicePitch + kChoiceTop - room;
    }

    const int buttonTop = sh - 1050;
    out.buttons[0] = QRect(360, buttonTop, 2535, 615);
    out.buttons[1] = QRect(4320, buttonTop, 375, 615);
    out.buttons[2] = QRect(4680, buttonTop, 2535, 615);
    out.buttons[3] = QRect(8280, buttonTop, 2655, 615);
    out.buttons[4] = QRect(10920, buttonTop, 375, 615);

    // The typed-reply block, centred in the width of the question box.
    const int textWidth = 5655;
    const int iw = out.inputBlock.width();
    out.textBlock = QRect(iw / 2 - textWidth / 2, 840, textWidth, 615);
    out.textHint = QRect(iw / 2 - textWidth / 2, 1500, textWidth, 480);
    out.replyList = QRect(out.textBlock.left(), 240, textWidth, 540);
    const int labelLeft = out.replyList.left() + textWidth + 120;
    // The label runs from 120 right of the list to 120 before the edge of the block: at a block
    // width of 10000, from 7948 to 9880.
    out.replyListLabel = QRect(labelLeft, 240, iw - out.replyList.left() - textWidth - 240, 495);
    out.replyMark = QRect(out.textBlock.left() + textWidth, 960, kMarkWidth, kMarkHeight);
    return out;
}

} // namespace qd
