#pragma once
// The client's test window: one question at a time through the test's page template.
//
// Usage by the login window: fill the run state (client/taking/mdlCommonFunction.h), open the test
// with OpenTest, then `auto *w = new frmTest; w->show();` and only after that set g_Mode to 10.
// Constructing the window runs its load steps (set-up, result document, first page).
#include "common/file_format.h"

#include <QWidget>

#include <QElapsedTimer>
#include <QIcon>
#include <QStyle>
#include <QTextDocument>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTextDocument;
namespace client {

class ctrCompliance;

} // namespace client

namespace qd {
class KioskGuard;
class LineCanvas;
class ProgressStrip;
class ReviewMark;
class RichTextView;
class TemplateFiller;
struct NavDecision;
struct NavState;
struct TestLayoutInput;
} // namespace qd

namespace client {

class frmTest : public QWidget {
    Q_OBJECT
public:
    explicit frmTest(QWidget *parent = nullptr);
    ~frmTest() override;

    // Form-level values shared with the window's other parts.
    bool IsLoading = false;
    bool IsAnswered = false;
    QString MsgTitle;
    int TimeLimit = 0; // minutes, 0 = none
    int LastPercent = 0;
    int ZoomLevel = 100;
    // One (start, length) per displayed row: where the row's answer text stands in rtbQ.
    std::vector<std::pair<int, int>> AnswerSpans;

    void InitControl();
    void LoadQuestion(int QNum);
    // Replaces the first remaining Find of the page's template text by RTF (or plain text).
    void RepPre(const QString &Find, const QString &RTF);
    void HighLight(int Index, bool On);
    void ScrollingAnswerArea();
    void SetZoom(int Percent);
    void UpdateLang();

    // The answer area of the question on screen, built from the result record (and the test).
    void LoadListAnswer(int QNum);
    // Places every control for the window's size and the question on screen.
    void Form_Resize();
    // The inputs of that placement, read from the window (for the layout and its tests).
    qd::TestLayoutInput layoutInput() const;
    // Redraws the progress strip.
    void ResizeProgress();
    // Stores a typed answer still in the text box (before any move, finish or close).
    void commitPendingAnswer();
    // The review lines' partner row: where the right-hand partner of the left item standing at
    // row Value of the current record stands now; 0 when none.
    int GetEqualSel(int QIndex, int Value) const;
    // The label of item N of a matching (3) or ordering (4) question.
    QString GetLetterByNum(int N, qd::QuestionType QType);
    // Switches the window into review mode (the run mode already 30) and shows question 1.
    void PrepareShowAnswer();
    // The status bar shows one line of text in place of its panels, until restored.
    void setStatusText(const QString &text);
    void restoreStatusPanels();
    bool statusTextShown() const;

    // Closes the window as the program (finishing, time over): no refusal, the clock stops and
    // the kiosk ends.
    void closeByProgram();

    // The clock of a run: started by the load outside review, stopped by the close handling.
    bool clockRunning() const;
    // Whether the window runs as a kiosk (full screen, on top, keys swallowed).
    bool kioskActive() const { return m_kiosk != nullptr; }
    qd::KioskGuard *kiosk() const { return m_kiosk; }
    // Whether Ctrl with the mouse wheel zooms the question box (the window outside kiosk mode).
    bool wheelZoomEnabled() const { return m_wheelZoom; }

    // The page as built for the question on screen.
    QTextDocument *pageDocument() const;

    // Controls; the answer area, navigation and clock parts of the window fill and place them.
    qd::RichTextView *rtbQ = nullptr;
    qd::RichTextView *rtbTip = nullptr;
    qd::RichTextView *rtbTeoriya = nullptr;
    QTabBar *TabStrip1 = nullptr;
    QStackedWidget *tabPages = nullptr;
    QFrame *frmQuestion = nullptr;
    QFrame *frmTip = nullptr;
    QFrame *frmTeoriya = nullptr;
    QFrame *frmTipComand = nullptr;
    QFrame *frmInputText = nullptr;
    QFrame *frmTextBlock = nullptr;
    qd::LineCanvas *frmManual = nullptr;
    QFrame *frmHelpTip = nullptr;
    QLineEdit *Text1 = nullptr;
    QListWidget *lstTXTanswer = nullptr;
    qd::ReviewMark *pA_T = nullptr;
    qd::LineCanvas *frmCompliance = nullptr;
    QFrame *frmOrder = nullptr;
    std::vector<ctrCompliance *> sideA; // matching, left column
    std::vector<ctrCompliance *> sideB; // matching, right column
    std::vector<ctrCompliance *> OrdeR; // ordering items
    std::vector<qd::ReviewMark *> pctOrderRes;
    std::vector<QLabel *> lblOrderNum;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label15 = nullptr;
    QLabel *lblBlink = nullptr;
    QWidget *pctAnswer = nullptr;
    QScrollBar *VScroll1 = nullptr;
    std::vector<QCheckBox *> chkAnswer;    // choice rows of the answer area (type 0)
    std::vector<QRadioButton *> optAnswer; // (type 1)
    std::vector<qd::ReviewMark *> pA;      // review marks beside the rows
    qd::ProgressStrip *pctPr = nullptr;
    QWidget *stb1 = nullptr;
    std::vector<QLabel *> stb1Panels; // panels 1..3 at index 0..2
    QLabel *stb1Simple = nullptr;     // the one-line text shown in place of the panels
    QPushButton *cmdPrevQuest = nullptr;
    QPushButton *cmdNextQuest = nullptr;
    QPushButton *cmdFirstNoAnswer = nullptr;
    QPushButton *cmdPreviosNoAnswer = nullptr;
    QPushButton *cmdFinish = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *cmdAddZoom = nullptr;
    QPushButton *cmdRemZoom = nullptr;

    // Whether the answer recorded for asked question N is right.
    bool IsGoodAnswer(int N) const;
    // Whether asked question N has an answer.
    bool IsAnsweredAt(int N) const;
    // The same with the records selected once (qd::questRecords) for a pass over all questions.
    bool IsGoodAnswer(int N, const qd::xml::NodeList &records) const;
    bool IsAnsweredAt(int N, const qd::xml::NodeList &records) const;
    // Ends the run (Ask: with the learner's confirmation) and hands over to the result page; in
    // review goes back to the result page.
    void FinishTest(bool Ask);
    // The time is over: says so and finishes without asking.
    void EmergencyExit();
    // Whether one of the window's own message boxes is open (the hard limit waits for it).
    bool boxOpen() const { return m_boxesOpen > 0; }
    // Seconds of the run so far, from a monotonic clock (a changed system clock does not count).
    qint64 elapsedSeconds() const;
    // Tests drive the clock with a source of their own (seconds of the run).
    void setElapsedSource(std::function<qint64()> source) { m_elapsedSource = std::move(source); }

signals:
    // One tick of the run's clock (every 1000 ms), after the window has handled it.
    void clockTick();
    // The time-over exit has begun.
    void emergencyExitRequested();

public slots:
    void Command1_Click();
    void cmdAddZoom_Click();
    void cmdRemZoom_Click();
    void cmdFinish_Click();
    void chkAnswer_Click(int Index);
    void optAnswer_Click(int Index);
    void Text1_Validate();
    void Command2_Click();
    void cmdNextQuest_Click();
    void cmdPrevQuest_Click();
    void cmdFirstNoAnswer_Click();
    void cmdPreviosNoAnswer_Click();
    void pctPr_MouseDown(QPoint pos);
    void pctPr_MouseMove(QPoint pos);
    void TimerProc();
    void tmrBl2min_Timer();
    void tmrBlink_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Form_Load();
    void buildControls();
    void enterKiosk();
    void leaveKiosk();
    // Stops what a run keeps going: the clock, the wheel zoom and the kiosk.
    void endRun();
    void TabStrip1_Click(int index);
    // Drops the rows of the question on screen; `keep` (a column whose items the next question
    // takes where they are, and the hint beside it) stays shown.
    void clearAnswerArea(QWidget *keep = nullptr);
    void buildChoiceRows(qd::QuestionType type, int n);
    void buildItems(qd::QuestionType type, int QNum);
    // Tab order of the page: the question text, the answer controls in their screen order, then
    // the navigation buttons and the rest of the window.
    void setAnswerTabOrder();
    // Items of an ordering or matching column: which array, and the field it writes.
    enum class Column { Order, Left, Right };
    std::vector<ctrCompliance *> &columnItems(Column column);
    // Connects a new item once: its events go to the row it holds at the time.
    void connectItem(ctrCompliance *item, Column column);
    bool dragAllowed(Column column) const;
    void itemMouseDown(Column column, int index);
    void itemDragMoved(Column column, int index, QPoint global);
    void itemDragReleased(Column column, int index, QPoint global);
    void itemUpDown(Column column, int index, bool up);
    // Exchanges items a and b of a column on screen and in the record.
    void exchangeItems(Column column, int a, int b);
    int itemAt(Column column, QPoint global) const;
    void writeItemPosition(Column column, int index);
    // Ends a drag that the run's end interrupted: the cursor and the status bar as they were
    // before the drag began.
    void cancelDrag();
    void applyLayout();
    // A tab's icon, taken from the style once per window.
    QIcon tabIcon(QStyle::StandardPixmap which);
    std::map<QStyle::StandardPixmap, QIcon> m_tabIcons;
    // Navigation: the state the decisions are made from, and the move itself.
    qd::NavState navState() const;
    void carryOut(const qd::NavDecision &decision);
    void goToQuestion(int position);
    void storeQuestionTime();
    // Opens one of the window's boxes: its title published, the hard limit held back while it
    // is open. Returns true when the time ran out meanwhile (the caller then stops).
    bool runBox(const QString &title, const std::function<void()> &show);
    void offerFinish();
    void writeSummary(int unanswered);

    QTimer *m_clock = nullptr;
    qd::KioskGuard *m_kiosk = nullptr;
    std::unique_ptr<qd::TemplateFiller> m_page;
    bool m_wheelZoom = false;
    bool m_closingByProgram = false;
    bool m_resizing = false;
    int m_boxesOpen = 0;
    bool m_offerPending = false;
    bool m_askingFinish = false; // the finish confirmation is open
    bool m_finishing = false;
    QTimer *tmrBl2min = nullptr;
    QTimer *tmrBlink = nullptr;
    std::unique_ptr<QElapsedTimer> m_runClock;
    std::function<qint64()> m_elapsedSource;
    // Items of earlier questions, hidden and kept for the next one (building hundreds of rich
    // text items anew for every question is slow).
    std::vector<ctrCompliance *> m_spareLeft, m_spareRight, m_spareOrder;
    ctrCompliance *takeItem(Column column);
    // The read text of an item: answer `answer` (1-based) of question QNum, its text or text2,
    // read once per window and kept (reading the RTF again on every switch is slow).
    std::shared_ptr<QTextDocument> itemText(int QNum, int answer, bool second, const QString &rtf);
    std::map<std::tuple<int, int, bool>, std::pair<QString, std::shared_ptr<QTextDocument>>>
        m_itemTexts;
    std::set<const QTextDocument *> m_shownTexts; // those of the question on screen
    qd::QuestionType m_typeOnScreen = qd::QuestionType::MultipleChoice;
    int m_textRecord = 0; // asked position whose typed answer the text box holds, 0 for none
    // A drag of an ordering or matching item in progress.
    struct Drag {
        bool active = false;
        Column column = Column::Order;
        int source = -1;
        int target = -1; // the item under the pointer, -1 for none
    } m_drag;
};

} // namespace client
