#pragma once
// The client's result page: the filled result sheet of the finished run, its saving into
// result.rst and the mirror file, printing, going back to the answers, and leaving the client.
//
// The test window hands over with ShowResultPage() once the run's summary fields are written.
#include "client/result/result_store.h"
#include "common/mdlCommonFunction.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace qd {
class RichTextBox;
}

namespace client {

// What the result page sets for the saving (the client's common module).
namespace mdlCommonFunction {
using namespace ::mdlCommonFunction;
inline bool g_DisStResult = false; // result.rst is not written
inline QString g_MirrorPath;       // "" for no mirror file
inline QString g_MirrorUser;       // user@domain; blank: the client's own (a guest on a share)
inline QString g_MirrorPassw;
} // namespace mdlCommonFunction

class frmReport : public QWidget {
    Q_OBJECT

public:
    explicit frmReport(QWidget *parent = nullptr);
    ~frmReport() override;

    // Window variables, in their order.
    bool MirrorSaved = false;
    int WaitTick = 0;
    int RightCount = 0;
    bool QuestRight = false;
    bool ResultSaved = false;
    bool Printed = false;

    qd::RichTextBox *RichTextBox1 = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdBackToTest = nullptr;
    QPushButton *cmdExit = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *tmr = nullptr;
    QTimer *tmrSave = nullptr;

    // One save attempt of each file; the appends run off the window's thread.
    void SaveResultToFile();
    void SaveMirror_NT();
    // Whether an append is running.
    bool isSaving() const { return m_saving > 0; }

    // Called by the back button after the run mode is 30: shows the test window for review.
    std::function<void()> backToAnswers;
    // Where result.rst lives (the program folder unless a test says otherwise).
    QString resultPath() const;
    // Where the side file of an attempt that could not be stored went ("" for none yet).
    QString sideFilePath() const { return m_sideFile; }

    void UpdateLang();

    // Ends the client once the page has been left (tests put something harmless here).
    inline static std::function<void()> endClient = [] { QCoreApplication::quit(); };

signals:
    // A save attempt ended (for tests and the marks).
    void saveFinished();

public slots:
    void Timer1_Timer();
    void cmdExit_Click();
    void cmdBackToTest_Click();
    void cmdPrint_Click();
    void tmr_Timer();
    void tmrSave_Timer();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Which { Result, Mirror };
    void Form_Load();
    void buildControls();
    void startAppend(Which which);
    void appendDone(Which which, const qd::report::AppendResult &result);
    void showMark(QLabel *image);
    // Leaving: asks about printing, keeps an unstored attempt in a side file; false to stay.
    bool readyToLeave(bool askPrint);
    bool keepUnsavedAttempt();
    // Keeps the attempt in a side file (once); false with the reason when none can be written.
    bool writeSideFile(QString *why);
    void leave();
    qd::report::AttemptText attemptText() const;

    int m_saving = 0;
    bool m_exitPending = false;
    bool m_resultWarned = false;
    bool m_mirrorWarned = false;
    bool m_left = false;
    QString m_sideFile;
    // Kept across attempts, so a lock that stays unchanged is recognised as stale.
    std::shared_ptr<qd::report::FileStore> m_resultStore;
    std::shared_ptr<qd::report::FileStore> m_mirrorStore;
};

// Shows the result page for the finished run (g_oTest, g_oResult, g_Mode), or brings it to the
// front when it is already loaded (after a review). `backToAnswers` shows the test window in
// review mode; it is called after the run mode has been set to 30.
frmReport *ShowResultPage(std::function<void()> backToAnswers = {});
// The loaded result page, or nullptr.
frmReport *ResultPage();
// Makes the result page the receiver of the test window's hand-over (at the client's start).
void installResultPage();

} // namespace client
