/*
 * Shows the finished attempt as a result sheet and stores it in the background, in the local
 * result file and, if the test names one, in a mirror. The constructor fills the sheet and starts
 * the timers; a first save follows shortly, and a slower timer repeats whichever save failed. Each
 * append runs on its own thread and reports back to appendDone() on the interface thread, where
 * the flags shared by saving and leaving are changed. The exit button and the window's close both
 * end in leave(), which waits for running appends and keeps an unsaved attempt in a side file.
 */
#include "client/result/frmReport.h"

#include "client/result/cPrnDlg.h"
#include "client/result/mdlPrint.h"
#include "client/result/result_handover.h"
#include "client/result/result_sheet.h"
#include "client/result/share_store.h"
#include "client/taking/frmTest.h"
#include "client/taking/mdlCommonFunction.h"
#include "common/answer_rule.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/passwords.h"
#include "common/window_place.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

#include <thread>

using mdlLanguage::GetLangString;
using mdlLanguage::GetLangStringFormat;
using qd::twipsToPixels;

namespace client {

using namespace mdlCommonFunction;

namespace {

// Designed sizes, in twips.
constexpr int kButtonWidth = 2055;
// resizeEvent() counts 15 twips to a pixel; on that scale a button is 137 by 33 pixels and the
// window opens at 626 by 466.
constexpr int kButtonHeight = 495;
constexpr int kImageSize = 360;
constexpr int kClientWidth = 9390;
constexpr int kClientHeight = 6990;

// Messages of the saving: the programs' own texts (ids 5000 and up); the system's texts have
// none for these.
QString cannotSaveText(const QString &file, const QString &why) {
    // "|1" and "|2" are the places in the language text that receive the file and the reason.
    return GetLangStringFormat(5000, "|1", file, "|2", why);
}
QString sideFileText(const QString &file) {
    return GetLangStringFormat(5001, "|1", file);
}
QString nothingSavedText(const QString &why) {
    return GetLangStringFormat(5002, "|1", why);
}

// The QPointer becomes null by itself when the page is deleted, so the next ShowResultPage()
// builds a new one instead of using a dead pointer.
QPointer<frmReport> &loadedPage() {
    static QPointer<frmReport> page;
    return page;
}

QString optionText(const char16_t *name) {
    return GetOptionText(QString::fromUtf16(name));
}

} // namespace

// The controls must exist first: Form_Load() writes the sheet into the text box and enables, shows
// and starts what buildControls() made.
frmReport::frmReport(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmReport"));
    buildControls();
    Form_Load();
}

frmReport::~frmReport() = default;

// The controls and timers are children of the page and are deleted with it.
void frmReport::buildControls() {
    RichTextBox1 = new qd::RichTextBox(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setLocked(true);
    // The sheet is read, not edited: no blinking insertion point in it.
    RichTextBox1->setCursorWidth(0);
    RichTextBox1->move(twipsToPixels(120), twipsToPixels(120));

    const QSize button(twipsToPixels(kButtonWidth), twipsToPixels(kButtonHeight));
    auto makeButton = [&](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->resize(button);
        return b;
    };
    // Printing and going back to the test start hidden and exit starts disabled. Form_Load() opens
    // them according to the test's options, and the countdown enables exit.
    cmdPrint = makeButton("cmdPrint");
    cmdPrint->hide();
    cmdBackToTest = makeButton("cmdBackToTest");
    cmdBackToTest->hide();
    cmdExit = makeButton("cmdExit");
    cmdExit->setEnabled(false);
    for (QLabel **image : {&Image1, &Image2}) {
        *image = new QLabel(this);
        (*image)->resize(twipsToPixels(kImageSize), twipsToPixels(kImageSize));
    }
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2->setObjectName(QStringLiteral("Image2"));

    // Timer1 counts the seconds until exit is allowed, tmr starts the first save once after 100
    // ms, and tmrSave looks every 5 seconds for a save that is still missing.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    tmr = new QTimer(this);
    tmr->setInterval(100);
    tmr->setSingleShot(true);
    tmrSave = new QTimer(this);
    tmrSave->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &frmReport::Timer1_Timer);
    connect(tmr, &QTimer::timeout, this, &frmReport::tmr_Timer);
    connect(tmrSave, &QTimer::timeout, this, &frmReport::tmrSave_Timer);
    connect(cmdExit, &QPushButton::clicked, this, &frmReport::cmdExit_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmReport::cmdPrint_Click);
    connect(cmdBackToTest, &QPushButton::clicked, this, &frmReport::cmdBackToTest_Click);

    resize(twipsToPixels(kClientWidth), twipsToPixels(kClientHeight));
    qd::keepCentredPlace(this);
}

void frmReport::Form_Load() {
    qd::report::SheetContext context;
    context.countQuest = g_CountQuest;
    context.group = g_UserGroup;
    context.now = QDateTime::currentDateTime();
    const qd::report::SheetOutcome sheet =
        qd::report::fillResultSheet(*RichTextBox1->document(), g_oTest, g_oResult, context);
    RightCount = sheet.score.rightCount;
    RichTextBox1->moveCursor(QTextCursor::Start);

    // 60 is the end of the countdown. Setting it at once lets closeEvent() and leave() use the
    // same WaitTick test whether or not there was a wait.
    if (optionText(u"waitonresult") == u"0" || g_Mode == ModeReview) {
        WaitTick = 60;
        cmdExit->setEnabled(true);
    } else {
        Timer1->start();
    }
    // With this option the local result file is not written, but a mirror still gets the attempt.
    // Every check for "all stored" therefore has to look at this flag beside ResultSaved.
    g_DisStResult =
        HasOption(QStringLiteral("dis_st_result")) && optionText(u"dis_st_result") == u"1";
    const qd::xml::Node mirror = g_oTest.documentElement().child(u"options").child(u"mirror");
    g_MirrorPath = mirror.child(u"path").text();
    g_MirrorUser = mirror.child(u"nt_user").text();
    g_MirrorPassw = mirror.child(u"nt_passw").text();
    if (HasOption(QStringLiteral("show_answer")) && optionText(u"show_answer") == u"1")
        cmdBackToTest->show();
    if (HasOption(QStringLiteral("allow_print_button")) &&
        optionText(u"allow_print_button") == u"1")
        cmdPrint->show();
    // A review stores nothing.
    if (g_Mode != ModeReview)
        tmr->start();
    // Comes after the controls are set up. The countdown later replaces the exit caption every
    // second.
    UpdateLang();
    mdlLanguage::SetFormFont(this);
}

void frmReport::UpdateLang() {
    setWindowTitle(QStringLiteral("Quadrell - ") + GetLangString(1030));
    cmdExit->setText(GetLangString(1031));
    cmdPrint->setText(GetLangString(1035));
    cmdPrint->setToolTip(GetLangString(1036));
    cmdBackToTest->setText(GetLangString(1037));
}

// The first tick shows 59. At the 60th the button is enabled, the timer stops, and the plain
// caption replaces the number that was set a moment before.
void frmReport::Timer1_Timer() {
    ++WaitTick;
    cmdExit->setText(GetLangStringFormat(1032, "|1", 60 - WaitTick));
    if (WaitTick >= 60) {
        cmdExit->setEnabled(true);
        Timer1->stop();
        cmdExit->setText(GetLangString(1031));
    }
}

// --- Saving ---

QString frmReport::resultPath() const {
    return AddBackslash(AppPath()) + QStringLiteral("result.rst");
}

// Holds the whole result document and its `result` element alone, both as text, so the saving
// thread never has to touch g_oResult.
qd::report::AttemptText frmReport::attemptText() const {
    return {g_oResult.xml(), g_oResult.documentElement().child(u"result").xml()};
}

// Runs from the timer, or directly from leave() when the user is quicker. The retry timer starts
// only after the first attempt at both targets.
void frmReport::tmr_Timer() {
    tmr->stop();
    if (!g_DisStResult)
        SaveResultToFile();
    SaveMirror_NT();
    tmrSave->start();
}

void frmReport::tmrSave_Timer() {
    // An append still running (on a slow share) is not started again.
    if (isSaving())
        return;
    // Each target is retried on its own: a stored result is not appended again because the mirror
    // failed.
    if (!ResultSaved && !g_DisStResult)
        SaveResultToFile();
    if (!MirrorSaved)
        SaveMirror_NT();
    // Once nothing is left to store, the retries end. The result document is released only if the
    // button back to the test is not offered. isHidden() tells whether the button itself was
    // hidden, even while the whole page is out of sight.
    if (MirrorSaved && (ResultSaved || g_DisStResult)) {
        tmrSave->stop();
        if (cmdBackToTest->isHidden())
            g_oResult = qd::xml::Document();
    }
}

void frmReport::SaveResultToFile() {
    startAppend(Which::Result);
}

void frmReport::SaveMirror_NT() {
    // No mirror path counts as saved, so the checks that wait for both targets can succeed.
    if (g_MirrorPath.trimmed().isEmpty()) {
        MirrorSaved = true;
        return;
    }
    startAppend(Which::Mirror);
}

void frmReport::startAppend(Which which) {
    // With no result document there is nothing to append, and neither the flags nor the counter
    // change.
    if (g_oResult.documentElement().isNull())
        return;
    const bool mirror = which == Which::Mirror;
    QString error;
    // A store is created at the first use and kept for the retries. The thread holds its own
    // shared reference, so the store outlives the page if an append is still running.
    std::shared_ptr<qd::report::FileStore> &store = mirror ? m_mirrorStore : m_resultStore;
    if (!store) {
        std::unique_ptr<qd::report::FileStore> made =
            mirror ? qd::report::storeFor(g_MirrorPath, g_MirrorUser, g_MirrorPassw, &error)
                   : std::make_unique<qd::report::LocalFileStore>();
        store = std::move(made);
    }
    if (!store) {
        appendDone(which, {qd::report::AppendOutcome::Unavailable, error});
        return;
    }
    const QString path = mirror ? qd::report::storePath(g_MirrorPath) : resultPath();
    // Counted before the thread starts, so isSaving() is already true when this function returns
    // and leave() can rely on it.
    ++m_saving;
    QPointer<frmReport> self(this);
    // The file work runs apart from the interface, so a slow share does not freeze the page. The
    // thread gets copies of the path, attempt and password. The result and the mirror have
    // different stores and may be appended at the same time.
    std::thread([self, which, path, mirror, store, attempt = attemptText(),
                 password = qd::resultFilePassword()] {
        const qd::report::AppendResult result =
            qd::report::appendAttempt(*store, path, attempt, password, mirror);
        // The call is queued to the application object and not to the page, which may be gone by
        // then. `self` is checked on the interface thread, where the page is also deleted, so it
        // cannot vanish between the check and the call.
        QMetaObject::invokeMethod(
            qApp,
            [self, which, result] {
                if (self)
                    self->appendDone(which, result);
            },
            Qt::QueuedConnection);
    }).detach();
}

void frmReport::showMark(QLabel *image) {
    const int side = twipsToPixels(kImageSize);
    image->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(side, side));
}

// Runs on the interface thread for each finished append. It records the outcome, shows the mark or
// one warning, and lastly resumes an exit that was waiting.
void frmReport::appendDone(Which which, const qd::report::AppendResult &result) {
    --m_saving;
    const bool mirror = which == Which::Mirror;
    (mirror ? MirrorSaved : ResultSaved) = result.ok();
    if (result.ok()) {
        showMark(mirror ? Image2 : Image1);
        // Stored everywhere after all: the side file would only show the attempt twice.
        if (!m_sideFile.isEmpty() && MirrorSaved && (ResultSaved || g_DisStResult)) {
            // Needs both targets stored, or the result file switched off. While one is still
            // missing, the side file remains as the copy of the attempt.
            QFile::remove(m_sideFile);
            m_sideFile.clear();
        }
    } else {
        // Said once per file, within seconds, with the side file that keeps the attempt
        // meanwhile; the retries go on without a word.
        bool &warned = mirror ? m_mirrorWarned : m_resultWarned;
        if (!warned) {
            // Set before the box opens, so that a retry failing while the box is still up does not
            // bring a second one.
            warned = true;
            const QString file = mirror ? g_MirrorPath : resultPath();
            QString text = cannotSaveText(QDir::toNativeSeparators(file), result.error);
            QString why;
            if (writeSideFile(&why))
                text +=
                    QStringLiteral("\r\n\r\n") + sideFileText(QDir::toNativeSeparators(m_sideFile));
            qd::msgBoxText(text, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, windowTitle(), this);
        }
    }
    emit saveFinished();
    // Goes on when the last append has ended, whether it succeeded or not; leave() then deals with
    // what is still unsaved. The flag is cleared first because leave() may set it again.
    if (m_exitPending && !isSaving()) {
        m_exitPending = false;
        leave();
    }
}

// Writes at most one side file per page: once a name is known, later calls return true without
// writing again.
bool frmReport::writeSideFile(QString *why) {
    if (!m_sideFile.isEmpty())
        return true;
    const qd::report::AttemptText attempt = attemptText();
    const QString password = qd::resultFilePassword();
    // Tried in this order: the program's folder, the user's data folder, the home folder. The
    // first that accepts the file ends the search.
    const QStringList folders = {AppPath(),
                                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                 QDir::homePath()};
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        QString error;
        m_sideFile = qd::report::writeSideFile(folder, attempt, password, &error);
        if (!m_sideFile.isEmpty())
            return true;
        // Keeps the first error only, which belongs to the preferred folder, even if the later
        // folders fail for other reasons.
        if (why && why->isEmpty())
            *why = error;
    }
    return false;
}

// Returns true when leaving may go on. It passes at once if a side file already exists or nothing
// is missing; otherwise it tries to write one and tells the user where it is.
bool frmReport::keepUnsavedAttempt() {
    if (g_Mode == ModeReview || !m_sideFile.isEmpty() || g_oResult.documentElement().isNull())
        return true;
    const bool resultMissing = !ResultSaved && !g_DisStResult;
    const bool mirrorMissing = !MirrorSaved && !g_MirrorPath.trimmed().isEmpty();
    // The first save has not even run yet (left at once): it counts as missing too.
    if (!resultMissing && !mirrorMissing)
        return true;
    QString why;
    writeSideFile(&why);
    if (!m_sideFile.isEmpty()) {
        qd::msgBoxText(sideFileText(QDir::toNativeSeparators(m_sideFile)), qd::MsgIcon::Information,
                       qd::MsgButtons::Ok, windowTitle(), this);
        return true;
    }
    // No folder took the side file, so the user decides: Yes leaves without a stored copy, any
    // other answer stays on the page.
    return qd::msgBoxText(nothingSavedText(why), qd::MsgIcon::Critical, qd::MsgButtons::YesNo,
                          windowTitle(), this) == qd::MsgResult::Yes;
}

// --- Leaving ---

bool frmReport::readyToLeave(bool askPrint) {
    // Asks only if printing is offered and no print dialog has been confirmed yet. Any answer but
    // Yes keeps the page open.
    if (askPrint && cmdPrint->isVisible() && !Printed &&
        qd::msgBox(1033, qd::MsgIcon::Question, qd::MsgButtons::YesNo, 1034, this) !=
            qd::MsgResult::Yes)
        return false;
    return true;
}

void frmReport::cmdExit_Click() {
    if (!readyToLeave(true))
        return;
    leave();
}

// May run more than once for one exit. It returns early while an append is running, and
// appendDone() calls it again afterwards. The final steps are reached only when nothing is running
// and the attempt is stored, kept aside or given up by the user.
void frmReport::leave() {
    // An append in progress finishes first; leaving goes on when it ends.
    if (isSaving()) {
        m_exitPending = true;
        cmdExit->setEnabled(false);
        return;
    }
    // The first save has not run yet: it runs now, so that nothing is lost for a quick exit.
    if (tmr->isActive()) {
        // Calling the handler directly also starts the retry timer, which is stopped below once
        // leaving is certain.
        tmr->stop();
        tmr_Timer();
        if (isSaving()) {
            m_exitPending = true;
            cmdExit->setEnabled(false);
            return;
        }
    }
    if (!keepUnsavedAttempt()) {
        // The user chose to stay. Exit may have been disabled while an append ran, so it is
        // enabled again if the countdown is over; the retries continue.
        cmdExit->setEnabled(WaitTick >= 60);
        return;
    }
    // Must be set before the page goes away: closeEvent() accepts a close only with this flag and
    // otherwise starts leaving again.
    m_left = true;
    tmrSave->stop();
    g_oTest = qd::xml::Document();
    // Test windows kept for looking at the answers are found by their object name. deleteLater()
    // lets events still in progress for them finish first.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != this && w->objectName() == u"frmTest") {
            w->hide();
            w->deleteLater();
        }
    }
    hide();
    if (endClient)
        endClient();
}

void frmReport::closeEvent(QCloseEvent *event) {
    if (m_left) {
        event->accept();
        return;
    }
    const bool waiting = WaitTick < 60;
    // The print question comes also when the countdown refuses the close.
    const bool printOk = readyToLeave(true);
    // The close is refused even when leaving is allowed, because leave() may have to wait for an
    // append. It hides the page itself when it is done.
    event->ignore();
    if (waiting || !printOk)
        return;
    leave();
}

void frmReport::cmdBackToTest_Click() {
    // The saving goes on in the background: an attempt not stored yet must not be dropped
    // because the learner looks at the answers first.
    g_Mode = ModeReview;
    if (backToAnswers)
        backToAnswers();
}

void frmReport::cmdPrint_Click() {
    cPrnDlg dialog;
    if (!dialog.ShowPrinterDialog())
        return;
    // Set on confirmation, before the printing itself, and it silences the question asked on exit.
    Printed = true;
    const qd::xml::Node margin = g_oTest.documentElement().child(u"options").child(u"margin");
    auto mm = [&](const char16_t *side) {
        // A side that is missing or cannot be read as a number counts as 15, the same value used
        // for all four sides when the test has no margins.
        const std::optional<int> v = qd::answers::readLong(margin.child(side).text());
        return v.value_or(15);
    };
    if (margin.isNull())
        mdlPrint::PrintRTF(*RichTextBox1->document(), 15, 15, 15, 15);
    else
        mdlPrint::PrintRTF(*RichTextBox1->document(), mm(u"l"), mm(u"t"), mm(u"r"), mm(u"b"));
}

// Places everything in twips from the current size. A window of 626 by 466 pixels is 9390 by 6990
// twips: the sheet becomes 9150 by 5970, the button row starts at 6315, and the exit button at
// (9390 - 2055) / 2 = 3667.
void frmReport::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int cw = width() * 15;
    const int ch = height() * 15;
    // Below these limits the sheet would be left with less than 5 twips in one direction, so the
    // old layout is kept.
    if (cw < 245 || ch < 1025)
        return;
    RichTextBox1->resize(twipsToPixels(cw - 240), twipsToPixels(ch - 1020));
    const int exitLeft = (cw - kButtonWidth) / 2;
    const int top = ch - 675;
    cmdExit->move(twipsToPixels(exitLeft), twipsToPixels(top));
    cmdPrint->move(twipsToPixels(240), twipsToPixels(top));
    // The marks stand to the right of the exit button: the first 165 twips after its edge, the
    // second 60 after the first.
    Image1->move(twipsToPixels(exitLeft + 2220), twipsToPixels(top));
    Image2->move(twipsToPixels(exitLeft + 2640), twipsToPixels(top));
    // Measured from the outer width with the window frame, while the other controls use the inner
    // width.
    const int outerWidth = frameGeometry().width() * 15;
    cmdBackToTest->move(twipsToPixels(outerWidth - 2510), twipsToPixels(top));
}

frmReport *ShowResultPage(std::function<void()> backToAnswers) {
    QPointer<frmReport> &page = loadedPage();
    if (!page) {
        page = new frmReport();
        page->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // An empty function keeps the one set earlier, so returning from a review does not lose the
    // way back to the answers.
    if (backToAnswers)
        page->backToAnswers = std::move(backToAnswers);
    page->show();
    page->raise();
    page->activateWindow();
    return page;
}

frmReport *ResultPage() {
    return loadedPage();
}

// Registers the function that receives a finished test or review, which lets the test window reach
// this page without knowing it. Must run before the first test ends.
void installResultPage() {
    qd::setResultPage([](const qd::Handover &handover) {
        QPointer<frmTest> window(handover.window);
        if (handover.review && ResultPage()) {
            // The end of a review: back to the page, which stays as it was computed.
            ShowResultPage();
            return;
        }
        if (window && !handover.keepWindow && !handover.review) {
            // The window is not needed for going back, so it is deleted once control returns to
            // the event loop. Clearing the pointer at once makes the function below do nothing.
            window->deleteLater();
            window = nullptr;
        }
        // Captures the QPointer by value: if the test window is deleted later, for instance by
        // leave(), the call returns quietly.
        ShowResultPage([window] {
            if (!window)
                return;
            window->show();
            window->PrepareShowAnswer();
        });
    });
}

} // namespace client
