#pragma once
// The client's test window: one question at a time through the test's page template.
//
// Usage by the login window: fill the run state (client/taking/mdlCommonFunction.h), open the test
// with OpenTest, then `auto *w = new frmTest; w->show();` and only after that set g_Mode to 10.
// Constructing the window runs its load steps (set-up, result document, first page).
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTextDocument;

namespace qd {
class KioskGuard;
class RichTextView;
class TemplateFiller;
} // namespace qd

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

    // Closes the window as the program (finishing, time over): no refusal, the clock stops and
    // the kiosk ends.
    void closeByProgram();

    // The clock of a run: started by the load outside review, stopped by the close handling.
    bool clockRunning() const;
    // Whether the window runs as a kiosk (full screen, on top, keys swallowed).
    bool kioskActive() const { return kiosk_ != nullptr; }
    qd::KioskGuard *kiosk() const { return kiosk_; }
    // Whether Ctrl with the mouse wheel zooms the question box (the window outside kiosk mode).
    bool wheelZoomEnabled() const { return wheelZoom_; }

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
    QFrame *frmManual = nullptr;
    QLineEdit *Text1 = nullptr;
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
    std::vector<QWidget *> chkAnswer; // choice rows of the answer area (type 0)
    std::vector<QWidget *> optAnswer; // (type 1)
    std::vector<QWidget *> pA;        // review marks beside the rows
    QWidget *stb1 = nullptr;
    std::vector<QLabel *> stb1Panels; // panels 1..3 at index 0..2
    QPushButton *cmdPrevQuest = nullptr;
    QPushButton *cmdNextQuest = nullptr;
    QPushButton *cmdFirstNoAnswer = nullptr;
    QPushButton *cmdPreviosNoAnswer = nullptr;
    QPushButton *cmdFinish = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *cmdAddZoom = nullptr;
    QPushButton *cmdRemZoom = nullptr;

signals:
    // One tick of the run's clock (every 1000 ms).
    void clockTick();
    // The learner asked to finish (the close box with can_drop_test, or in review): the finishing
    // step connects here.
    void finishRequested();
    // The hard time limit passed while the window's refusal box was open.
    void emergencyExitRequested();

public slots:
    void Command1_Click();
    void cmdAddZoom_Click();
    void cmdRemZoom_Click();
    void cmdFinish_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void buildControls();
    void enterKiosk();
    void leaveKiosk();
    // Stops what a run keeps going: the clock, the wheel zoom and the kiosk.
    void endRun();
    void TabStrip1_Click(int index);

    QTimer *clock_ = nullptr;
    qd::KioskGuard *kiosk_ = nullptr;
    std::unique_ptr<qd::TemplateFiller> page_;
    bool wheelZoom_ = false;
    bool closingByProgram_ = false;
};
