#pragma once
// Where the controls of the test window stand, in twips, for a window size, the question on
// screen and the mode. A pure function so that the geometry is checked as a table; the window
// converts the rectangles to pixels and applies them.
#include "common/file_format.h"

#include <QLine>
#include <QRect>

#include <vector>

namespace qd {

struct TestLayoutInput {
    int width = 0; // the window's inner size
    int height = 0;
    QuestionType type = QuestionType::MultipleChoice; // the question on screen
    int answerCount = 0;                              // answers of the question in the test
    bool review = false;
    // Rows (1-based) of the items: ordering items or the left column, and the right column.
    std::vector<int> positions;
    std::vector<int> positions2;
    // Matching review: for left row k+1 the row of its partner now (0: none).
    std::vector<int> partnerRows;
    int choiceRows = 0;      // check boxes or option buttons of a choice question
    int columnHeight = 4455; // the answer column's height before this pass
    int label1Width = 1695;  // sizes of controls the pass centres or aligns
    // Twips the hint beside the question needs beyond its designed width (its longest word);
    // the question box gives them up.
    int label1Extra = 0;
    int label1Height = 1020;
    int tipPanelWidth = 5400;
    int tipPanelHeight = 3000;
    int blinkWidth = 1290;
};

// Rectangles are relative to the control's parent: the window for the top row, the tab strip,
// the pages, the strip and the buttons; the question page for its boxes and blocks; the
// ordering or matching block for its items.
struct TestLayout {
    QRect tabStrip;
    QRect page; // the question, tip and theory pages, all one place
    QRect rtbQ;
    QRect rtbTip;
    QRect rtbTeoriya;
    QRect tipPanel;
    QRect progress;
    QRect label1;
    QRect answerColumn;
    QRect scrollBar;
    int scrollMax = 0;
    bool scrollRangeSet = false;
    QRect blink;
    QRect inputBlock;
    QRect textBlock;
    QRect textHint;
    QRect replyList;
    QRect replyListLabel;
    QRect replyMark;
    QRect itemBlock; // the ordering or matching block
    QRect helpTip;
    QRect helpLabel;
    QRect legend;
    std::vector<QRect> items;  // ordering items or the left column
    std::vector<QRect> items2; // right column
    std::vector<QRect> orderMarks;
    std::vector<QRect> orderNumbers;
    std::vector<QLine> matchLines; // review lines, by left row
    // cmdFinish, cmdPreviosNoAnswer, cmdPrevQuest, cmdNextQuest, cmdFirstNoAnswer.
    QRect buttons[5];
};

// Sizes of fixed controls, in twips.
inline constexpr int kChoicePitch = 480;
inline constexpr int kChoiceTop = 120;
inline constexpr int kItemTop = 240;
inline constexpr int kItemBoxHeight = 1500;
inline constexpr int kMarkWidth = 495;
inline constexpr int kMarkHeight = 375;
inline constexpr int kOrderNumberWidth = 375;

TestLayout layoutTestWindow(const TestLayoutInput &in);

// Nearest whole number, halves to the even neighbour.
int wholeEven(double value);

} // namespace qd
