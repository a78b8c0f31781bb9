// The main window: its controls, menus, captions, layout, closing and file drops.
#include "editor/main/frmmain.h"

#include "common/frmSplashScreen.h"
#include "common/language_list.h"
#include "common/mdlBrowse.h"
#include "common/mdlLanguage.h"
#include "common/menu_keys.h"
#include "common/msg_box.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/answer_tab_bar.h"
#include "editor/main/cPicInMenu.h"
#include "editor/main/editor_icons.h"
#include "editor/main/frmUpdate.h"
#include "editor/main/mdlAssociatingFile.h"
#include "editor/main/mdlCommonFunction.h"
#include "editor/main/mdlSizeForm.h"
#include "editor/main/shell_commands.h"
#include "editor/settings/editor_windows.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using mdlLanguage::GetLangString;
using qd::editor::Picture;
namespace editor {

namespace cf = mdlCommonFunction;

namespace {

// Captions of menus and check boxes show no line break of their table text.
QString menuText(int id) {
    // The loop takes one character at a time, so a text ending in "\r\n" loses both: the first
    // pass drops the "\n", the second the "\r". A line break inside the text stays.
    QString t = GetLangString(id);
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return t;
}

// The positions of the menu bar that get no picture.
const QString kNoPicture =
    QStringLiteral("1-4, 1-5, 1-6, 1-7 ,1-8 ,1-9, 1-10, 1-11, 1-12,  2-1, 2-2,2-4, 3-5,4-3");

// The pictures of the menu strip, in the order the menus are walked (items not listed above).
QList<Picture> menuStripPictures() {
    // The pictures are matched to menu items by order alone, so a new menu item needs either a
    // picture at its place here or its position in kNoPicture. Otherwise the later pictures land
    // on the wrong items.
    return {Picture::New,   Picture::Open,     Picture::Save, Picture::Exit,
            Picture::Check, Picture::Settings, Picture::Help, Picture::Update,
            Picture::Site,  Picture::Donate,   Picture::About};
}

// The object name is more than a debugging aid: applyLayout finds its widgets by that name and
// looks up their rectangles under the same name. Wrapping has to be asked for where a text may run
// over several lines, because QLabel keeps to one line by default.
QLabel *label(QWidget *parent, const QString &name, bool wrap = false) {
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(wrap);
    return l;
}

QLineEdit *pointsBox(QWidget *parent, const QString &name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(8);
    // The window, not the direct parent, filters the box's events, so the points boxes of all
    // frames end up in the one eventFilter of the main window. The parent must already be inside
    // that window when this runs.
    e->installEventFilter(parent->window());
    return e;
}

} // namespace

// Builds the window in dependency order: the menus, toolbar, controls and status bar exist before
// anything is wired to them, captions come once there are widgets to carry them, and the
// subscription to the test comes last, so that no change event can reach a half-built window.
frmmain::frmmain(QWidget *parent) : QMainWindow(parent), m_test(qd::editor::openTest()) {
    setObjectName(QStringLiteral("frmmain"));
    setAcceptDrops(true);
    setMinimumSize(qd::editor::MinWindowWidth, qd::editor::MinWindowHeight);
    // Holds the rectangles in twips by control name. The design values are only the start: each
    // applyLayout has layoutMain work them out again for the current size, and placeWidget reads
    // them from here.
    m_geometry = qd::editor::designGeometry();

    // Parent of the toolbar and of the frames. Its size, without the menu bar and status bar, is
    // what applyLayout measures, and its children are what applyLayout searches by name.
    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // Must come before buildMenus, which fills whatever menuBar() returns. QMainWindow would make
    // a plain bar of its own there, and setting this one afterwards would delete that bar together
    // with its menus.
    setMenuBar(new qd::MenuBar(this));
    buildMenus();
    buildToolbar();
    buildControls();
    buildStatusBar();
    connectEditors();

    tmrBar = new QTimer(this);
    tmrBar->setInterval(2000);
    // A QTimer repeats by default, so the handler stops it first. The message is wiped once and
    // the timer then rests until SetStatus starts it again.
    connect(tmrBar, &QTimer::timeout, this, [this] {
        tmrBar->stop();
        stsPanel1->clear();
    });
    tmrUpdate = new QTimer(this);
    tmrUpdate->setInterval(1000);
    connect(tmrUpdate, &QTimer::timeout, this, &frmmain::tmrUpdate_Timer);

    // Start: the panes wait for a test.
    for (QWidget *w : {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(Frame2),
                       static_cast<QWidget *>(Frame3), static_cast<QWidget *>(Frame4),
                       static_cast<QWidget *>(Frame6), static_cast<QWidget *>(Frame7),
                       static_cast<QWidget *>(Frame5), static_cast<QWidget *>(frmSelect),
                       static_cast<QWidget *>(tbs2), tbs2Body})
        w->hide();
    // The pictures are handed out while the language menu is still hidden and empty. That menu is
    // shown just after this and gets its items from LoadMenuLang.
    m_menuPictures = std::make_unique<cPicInMenu>();
    m_menuPictures->SetMenuPic(menuBar(), qd::editor::pictureStrip(menuStripPictures()), false,
                               kNoPicture);
    mnuLang->menuAction()->setVisible(true);
    RefreshAssocTick();
    LoadMenuLang();
    UpdateCaptions();
    mdlLanguage::SetFormFont(this);

    // The design size in twips. At the 15 twips per pixel that applyLayout reckons with, it is 859
    // by 610 pixels. The heights of the menu bar and status bar are added so that the client area
    // gets about this size, not the whole window.
    const QSize design(qd::twipsToPixels(12885), qd::twipsToPixels(9150));
    resize(design.width(),
           design.height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // Started only now, so that the first tick, a second later at the earliest, finds the window
    // complete.
    tmrUpdate->start();
    m_observer = m_test.subscribe([this](const qd::editor::ChangeEvent &e) { onModelChanged(e); });
}

frmmain::~frmmain() {
    // The subscribed function holds a plain pointer to this window. Without this call the test,
    // which outlives the window, could still call into it after it is gone.
    m_test.unsubscribe(m_observer);
}

// --- Changes made by other windows ---

void frmmain::onModelChanged(const qd::editor::ChangeEvent &event) {
    // While the counter is above zero the window is making the change itself and looks after its
    // own display. Reloading then would overwrite what the author is working on.
    if (m_ownChange > 0)
        return;
    // Collapses several question changes into one number, where -1 stands for more than one
    // question. A change to 3 stores 3; one to 5 after it stores -1; another to 5 keeps -1,
    // because -1 differs from 5. The old value counts only if the Question bit is already set, so
    // this must come before the bit is added.
    if (event.what == qd::editor::Change::Question)
        m_pendingQuestion =
            (m_pending & changeBit(event.what)) && m_pendingQuestion != event.question
                ? -1
                : event.question;
    // Only the first change of a batch queues the display call; later ones just add their bits.
    // Ten changes made in one go thus cause one redraw.
    const bool first = m_pending == 0;
    m_pending |= changeBit(event.what);
    // A modal window's change is shown when it closes (its caller calls showOutsideChanges);
    // a modeless one's as soon as the event loop runs.
    if (first)
        QTimer::singleShot(0, this, &frmmain::showOutsideChanges);
}

// Shows the collected changes, the widest first: a new document reloads the window, a changed set
// of questions goes back to question 1, and a change to one question reloads it only if it is the
// current one. Called directly after a modal window and from the queued timer; whichever comes
// second finds nothing pending and returns.
void frmmain::showOutsideChanges() {
    using qd::editor::Change;
    // The marks are copied and cleared before any work, so that a change reported while the
    // display is being refreshed starts a new batch and queues a new call. Clearing them at the
    // end would lose it.
    const unsigned pending = m_pending;
    const int question = m_pendingQuestion;
    m_pending = 0;
    m_pendingQuestion = 0;
    if (pending == 0)
        return;
    // A new document makes the other marks meaningless, since showNewTest loads everything again.
    if (pending & changeBit(Change::Document)) {
        showNewTest();
        return;
    }
    if (!TestIsOpen)
        return;
    // There is no return here: changed options can come together with changed questions, and both
    // have to be shown.
    if (pending & changeBit(Change::Options))
        refreshOptions();
    if (pending & changeBit(Change::Questions)) {
        // m_questionCount still holds the number from before the change. With 10 before and 7 now,
        // text 210 reports 3; with 12 now, text 211 reports 2. An equal count, as after a mere
        // reordering, gives no message.
        const int now = m_test.questionCount();
        if (now < m_questionCount)
            SetStatus(mdlLanguage::GetLangStringFormat(210, "|1", m_questionCount - now));
        else if (now > m_questionCount)
            SetStatus(mdlLanguage::GetLangStringFormat(211, "|1", now - m_questionCount));
        // After questions were added, removed or moved, the old current number may be gone or
        // belong to another question, so the display starts again at the first one.
        m_test.setCurrentQuestion(1);
        m_shownQuestion = 0;
        InitControl();
        LoadQuestion(1);
        selectQuestions({1});
        return;
    }
    // A changed question that is not on screen needs no reload: with question 3 open, a change to
    // 5 passes by, while -1 always counts as a match. The range check covers a test without
    // questions, where there is no number to load.
    const int current = m_test.currentQuestion();
    if ((pending & changeBit(Change::Question)) && (question == -1 || question == current) &&
        current >= 1 && current <= m_test.questionCount()) {
        // The list shows the tip and theory marks, the editors the question's content.
        RecountQuestion();
        // Question numbers start at 1, so 0 says that no question is on show. The editors still
        // hold the content from before the change, which must not pass for the current one.
        m_shownQuestion = 0;
        LoadQuestion(current);
        selectQuestions({current});
        RefreshSums();
    }
}

// Brings the window from any state to a freshly loaded test. It serves a test opened, created or
// imported by another window, and may also run while an earlier test is still on screen.
void frmmain::showNewTest() {
    setWindowTitle(QStringLiteral("Quadrell - ") + GetLangString(101) + QStringLiteral(" - [") +
                   m_test.title() + u']');
    // Must be set before the applyLayout at the end, which places only the two hints and the
    // toolbar while no test is open.
    TestIsOpen = true;
    mnuExport->setEnabled(true);
    m_shownQuestion = 0;
    InitControl();
    ShowUI();
    LoadQuestion(m_test.currentQuestion());
    // Runs after the controls have been loaded, so that it has the last word: an empty test leaves
    // the editors cleared and disabled.
    if (m_questionCount == 0)
        showNoQuestion();
    selectQuestions({m_test.currentQuestion()});
    // The file commands need a file: a new or imported test has none until it is saved.
    const bool onDisk = !m_test.path().isEmpty();
    mnuShowFileInExplorer->setEnabled(onDisk);
    mnuRunInClient->setEnabled(onDisk);
    applyLayout();
}

void frmmain::showNoQuestion() {
    // Nothing of the test shown before stays on screen, and nothing can be typed where no
    // question would keep it; adding a question opens the editors again.
    m_loading = true;
    // The boxes are emptied under m_loading, which marks this as the program's doing, not the
    // author's typing. IsChange is reset as well, so that the empty text is not taken for an edit
    // to be kept.
    for (RichFormatBox *box : {rtbQ, rtbA, rtbCompl1, rtbCompl2, rtbTip, rtbInstr}) {
        box->setTextRTF(QString());
        box->IsChange = false;
    }
    txtInsertAnswer->clear();
    txtPoint->setText(QStringLiteral("0"));
    txtTipPoint->clear();
    // Removing a tab renumbers the rest, so the first one is taken away until none is left.
    while (tbs1->count() > 0)
        tbs1->removeTab(0);
    m_loading = false;
    rtbView->document()->clear();
    // Frame6 is deliberately not in this list: it holds the question list and the "+" label, the
    // way out of the empty state.
    for (QWidget *w : {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(Frame2),
                       static_cast<QWidget *>(Frame5), static_cast<QWidget *>(Frame7),
                       static_cast<QWidget *>(tbs2)})
        w->setEnabled(false);
}

void frmmain::refreshOptions() {
    const QString author =
        m_test.document().documentElement().child(u"options").child(u"author").text();
    // An author made up only of blanks counts as none and gives way to text 106. Any other name is
    // shown as stored, with its blanks.
    lblAuthor->setText(author.trimmed().isEmpty() ? GetLangString(106) : author);
    // The test's own background is put back only while chkBackColour is not ticked; with the tick
    // set, the preview keeps the background it has.
    if (!chkBackColour->isChecked())
        SetBackColour();
    PreparePreview();
    SecondNameForVkladki();
}

// Creates the menus without texts; UpdateCaptions supplies them, so a change of language reuses
// the same actions. Commands that are also on the toolbar go through Toolbar1_ButtonClick with the
// button's number, 1 to 8, so both ways in run the same code. The order of the items matters,
// because the menu pictures are given out by position.
void frmmain::buildMenus() {
    QMenuBar *bar = menuBar();
    mnuFile = bar->addMenu(QString());
    mnuNew = mnuFile->addAction(QString(), this, [this] { Toolbar1_ButtonClick(1); });
    mnuNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpen = mnuFile->addAction(QString(), this, [this] { Toolbar1_ButtonClick(2); });
    mnuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // The tag is emptied first, so that a plain save does not start with one left by another
    // command.
    mnuSave = mnuFile->addAction(QString(), this, [this] {
        mnuSaveTag.clear();
        Toolbar1_ButtonClick(3);
    });
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveOld = mnuFile->addAction(QString(), this, &frmmain::SaveOldCommand);
    mnuFile->addSeparator();
    mnuShowFileInExplorer = mnuFile->addAction(QString(), this, &frmmain::ShowFileInFileManager);
    mnuRunInClient = mnuFile->addAction(QString(), this, &frmmain::RunInClient);
    mnuSplitTest = mnuFile->addAction(QString(), this, &frmmain::MergeCommand);
    mnuImport = mnuFile->addMenu(QString());
    // A table of functions that open the other windows. An item whose function is missing is
    // disabled further down; the handlers look the function up again when clicked and do nothing
    // if it is not there.
    const auto &windows = qd::editor::editorWindows();
    mnuIntelliImport = mnuImport->addAction(QString(), this, [this] {
        if (auto show = qd::editor::editorWindows().intelliImport) {
            // The editors are committed before the import opens, so that it meets the test with
            // the author's latest typing. Afterwards showOutsideChanges is called at once, not
            // left to the queued call, because the lines after it rely on TestIsOpen being up to
            // date.
            commitEditors();
            show(this, m_test);
            showOutsideChanges();
            // An import cancelled with no test loaded leaves nothing to go to. With a test open,
            // question 1 is shown in either case.
            if (TestIsOpen) {
                m_test.setCurrentQuestion(1);
                LoadQuestion(1);
            }
        }
    });
    mnuImportCSV = mnuImport->addAction(QString(), this, [this] {
        if (auto show = qd::editor::editorWindows().importCsv) {
            commitEditors();
            show(this, m_test);
            showOutsideChanges();
            if (TestIsOpen) {
                m_test.setCurrentQuestion(1);
                LoadQuestion(1);
            }
        }
    });
    mnuFromOldTest = mnuImport->addAction(QString(), this, [this] {
        if (auto show = qd::editor::editorWindows().importOld) {
            commitEditors();
            show(this, m_test);
            showOutsideChanges();
        }
    });
    mnuIntelliImport->setEnabled(bool(windows.intelliImport));
    mnuImportCSV->setEnabled(bool(windows.importCsv));
    mnuFromOldTest->setEnabled(bool(windows.importOld));
    mnuExport = mnuFile->addMenu(QString());
    // Both export items share one handler: item 0 passes false and an empty tag, item 1 passes
    // true and the tag "OO". The order of mnuExportWord is relied on by UpdateCaptions, which
    // captions the two by index.
    for (int i = 0; i < 2; ++i) {
        QAction *a = mnuExport->addAction(QString(), this, [this, i] {
            mnuExportTag = i == 1 ? QStringLiteral("OO") : QString();
            if (auto show = qd::editor::editorWindows().exportTest) {
                commitEditors();
                show(this, m_test, i == 1);
                showOutsideChanges();
            }
        });
        a->setEnabled(bool(windows.exportTest));
        mnuExportWord.push_back(a);
    }
    mnuFile->addSeparator();
    mnuAssoc = mnuFile->addAction(QString(), this, &frmmain::ToggleAssociation);
    mnuAssoc->setCheckable(true);
    mnuFile->addSeparator();
    // Goes through close(), so leaving by the menu meets the same closeEvent, with its question
    // about saving, as the window's close button.
    mnuExit = mnuFile->addAction(QString(), this, &QWidget::close);

    mnuConfigTest = bar->addMenu(QString());
    mnuCountQuest = mnuConfigTest->addAction(QString(), this, [this] { Toolbar1_ButtonClick(4); });
    mnuEditBall = mnuConfigTest->addAction(QString(), this, [this] { Toolbar1_ButtonClick(5); });
    mnuVerifyTest = mnuConfigTest->addAction(QString(), this, [this] { Toolbar1_ButtonClick(6); });
    mnuVerifyTest->setShortcut(QKeySequence(Qt::Key_F5));
    mnuConfigTest->addSeparator();
    mnuOption = mnuConfigTest->addAction(QString(), this, [this] { Toolbar1_ButtonClick(7); });
    mnuOption->setShortcut(QKeySequence(Qt::Key_F6));
    mnuCountQuest->setEnabled(bool(windows.countQuestions));
    mnuEditBall->setEnabled(bool(windows.gradingScale));
    mnuVerifyTest->setEnabled(bool(windows.testCheck));
    mnuOption->setEnabled(bool(windows.options));

    mnuLang = bar->addMenu(QString());
    mnuLang->menuAction()->setVisible(false);

    mnuAboutProg = bar->addMenu(QString());
    mnuHelp = mnuAboutProg->addAction(QString(), this, [this] { Toolbar1_ButtonClick(8); });
    mnuUpdate = mnuAboutProg->addAction(QString(), this, &frmmain::ShowUpdateWindow);
    mnuSite = mnuAboutProg->addAction(QString(), this, &frmmain::OpenSite);
    mnuDonate = mnuAboutProg->addAction(
        QString(), this, [] { qd::editor::openWebAddress(qd::editor::donationAddress()); });
    mnuAboutProg->addSeparator();
    mnuAbout = mnuAboutProg->addAction(QString(), this, &frmmain::ShowAbout);
    mnuAbout->setShortcut(QKeySequence(Qt::Key_F1));

    // The question list's context menu, never on the bar.
    mnuOnTreeView = new QMenu(this);
    mnuTypeQuestions = mnuOnTreeView->addMenu(QString());
    // The loop index is the question type itself: it picks the icon, is passed to
    // AddQuestionOfType and is the place in mnuAddQuest. The captions in UpdateCaptions follow the
    // same order, 0 to 4, so a further type has to be added in each of these places.
    for (int i = 0; i < 5; ++i) {
        QAction *a = mnuTypeQuestions->addAction(qd::editor::typeIcon(i), QString(), this,
                                                 [this, i] { AddQuestionOfType(i); });
        mnuAddQuest.push_back(a);
    }
    mnuChangeTypeQ = mnuOnTreeView->addAction(QString(), this, &frmmain::ChangeTypeCommand);
    mnuOnTreeView->addSeparator();
    mnuAddTip = mnuOnTreeView->addAction(QString(), this, &frmmain::AddTipCommand);
    mnuAddInstruction = mnuOnTreeView->addAction(QString(), this, &frmmain::AddInstructionCommand);
    mnuOnTreeView->addSeparator();
    mnuRemTip = mnuOnTreeView->addAction(QString(), this, &frmmain::RemTipCommand);
    mnuRemInstruction = mnuOnTreeView->addAction(QString(), this, &frmmain::RemInstructionCommand);
    mnuDelCurentQ = mnuOnTreeView->addAction(QString(), this, &frmmain::DeleteSelectedQuestions);

    // There is no test yet for these commands to work on. Of them, showNewTest sets the two that
    // need a file according to whether the test has a path.
    for (QAction *a : {mnuSave, mnuSaveOld, mnuShowFileInExplorer, mnuRunInClient, mnuSplitTest})
        a->setEnabled(false);
    mnuExport->setEnabled(false);
    mnuConfigTest->setEnabled(false);
}

void frmmain::buildToolbar() {
    // A plain child of the client area, not added with addToolBar, so QMainWindow does not dock
    // it. Its place and width come from applyLayout.
    Toolbar1 = new QToolBar(client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setMovable(false);
    // Slot 0 stays null so that the index equals the button's number, 1 to 8, as
    // Toolbar1_ButtonClick expects. Code that walks this list has to start at 1; the picture array
    // below starts at 0, hence its i - 1.
    ToolbarButtons.assign(9, nullptr);
    const Picture pictures[] = {Picture::New,        Picture::Open,   Picture::Save,
                                Picture::CountQuest, Picture::Grades, Picture::Check,
                                Picture::Settings,   Picture::Help};
    for (int i = 1; i <= 8; ++i) {
        QAction *a = Toolbar1->addAction(qd::editor::icon(pictures[i - 1]), QString());
        connect(a, &QAction::triggered, this, [this, i] { Toolbar1_ButtonClick(i); });
        ToolbarButtons[i] = a;
    }
    // Buttons 3 to 7 (save, question count, grades, check and settings) need a test. New, Open and
    // Help work without one.
    for (int i = 3; i <= 7; ++i)
        ToolbarButtons[i]->setEnabled(false);
}

void frmmain::buildStatusBar() {
    QStatusBar *bar = statusBar();
    stsPanel1 = label(bar, QStringLiteral("stsPanel1"));
    stsPanel2 = label(bar, QStringLiteral("stsPanel2"));
    stsPanel3 = label(bar, QStringLiteral("stsPanel3"));
    stsPanel3->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on this panel have to be caught by the window's
    // event filter. The "+" and "-" labels of the question list and the author label get the
    // filter for the same reason.
    stsPanel3->installEventFilter(this);
    // The panels keep the bar's height while they are empty.
    const int line = stsPanel1->fontMetrics().height() + 4;
    for (QLabel *panel : {stsPanel1, stsPanel2, stsPanel3})
        panel->setMinimumHeight(line);
    // Only the first panel stretches, so it takes the free width for messages, while the other two
    // stay at the right edge, as wide as their texts.
    bar->addWidget(stsPanel1, 1);
    bar->addPermanentWidget(stsPanel2);
    bar->addPermanentWidget(stsPanel3);
}

// Creates the controls without texts or positions: UpdateCaptions and applyLayout add those.
// Sibling widgets made later lie above earlier ones, so the order of creation decides what covers
// what. A control that applyLayout is to place needs an object name equal to its key in the
// geometry.
void frmmain::buildControls() {
    for (int i = 0; i < 2; ++i) {
        QLabel *hint = label(client, QStringLiteral("Label3_%1").arg(i), true);
        hint->setAlignment(Qt::AlignCenter);
        QFont f = hint->font();
        f.setPointSize(f.pointSize() + 3);
        hint->setFont(f);
        Label3.push_back(hint);
    }

    // Navigation pane.
    Frame6 = new QGroupBox(client);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    lvwQ = new QTreeWidget(Frame6);
    lvwQ->setObjectName(QStringLiteral("lvwQ"));
    lvwQ->setColumnCount(3);
    lvwQ->setRootIsDecorated(false);
    // All rows have the same height, which spares the tree measuring each one and keeps long tests
    // quick to scroll.
    lvwQ->setUniformRowHeights(true);
    lvwQ->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwQ->setContextMenuPolicy(Qt::NoContextMenu);
    // Otherwise Qt would widen the last column to fill the list and undo the narrow width that
    // fitQuestionList gives it. The widths set below only hold until the first layout with a test
    // open.
    lvwQ->header()->setStretchLastSection(false);
    lvwQ->setColumnWidth(0, 44);
    lvwQ->setColumnWidth(1, 28);
    lvwQ->setColumnWidth(2, 28);
    // In a Qt item view mouse events arrive at the viewport but key presses at the view itself, so
    // the filter has to be on both.
    lvwQ->viewport()->installEventFilter(this);
    lvwQ->installEventFilter(this);
    lblAddQuest = label(Frame6, QStringLiteral("lblAddQuest"));
    lblAddQuest->setText(QStringLiteral("+"));
    lblRemQuest = label(Frame6, QStringLiteral("lblRemQuest"));
    lblRemQuest->setText(QStringLiteral("-"));
    for (QLabel *l : {lblAddQuest, lblRemQuest}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }

    // Editing area: the tab strip and its body, under the frames.
    tbs2Body = new QFrame(client);
    tbs2Body->setObjectName(QStringLiteral("tbs2Body"));
    static_cast<QFrame *>(tbs2Body)->setFrameShape(QFrame::StyledPanel);
    tbs2 = new QTabBar(client);
    tbs2->setObjectName(QStringLiteral("tbs2"));
    // The strip draws no base line of its own, because the frame under it supplies the edge; tabs
    // that do not expand keep the width of their texts.
    tbs2->setDrawBase(false);
    tbs2->setExpanding(false);

    Frame2 = new QGroupBox(client);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    rtbQ = new RichFormatBox(Frame2);
    rtbQ->setObjectName(QStringLiteral("rtbQ"));

    Frame1 = new QGroupBox(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Has no object name and so is not found by applyLayout's search; it is placed there by hand
    // from the rectangle of tbs1.
    tbs1Body = new QFrame(Frame1);
    static_cast<QFrame *>(tbs1Body)->setFrameShape(QFrame::StyledPanel);
    tbs1 = new qd::editor::AnswerTabBar(Frame1);
    tbs1->setObjectName(QStringLiteral("tbs1"));
    rtbA = new RichFormatBox(Frame1);
    rtbA->setObjectName(QStringLiteral("rtbA"));
    rtbCompl1 = new RichFormatBox(Frame1);
    rtbCompl1->setObjectName(QStringLiteral("rtbCompl1"));
    rtbCompl2 = new RichFormatBox(Frame1);
    rtbCompl2->setObjectName(QStringLiteral("rtbCompl2"));
    rtbCompl1->setHideAppendFormat(true);
    rtbCompl2->setHideAppendFormat(true);
    txtInsertAnswer = new QLineEdit(Frame1);
    txtInsertAnswer->setObjectName(QStringLiteral("txtInsertAnswer"));
    txtInsertAnswer->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    cmdAddQuest = new QPushButton(QStringLiteral("+"), Frame1);
    cmdAddQuest->setObjectName(QStringLiteral("cmdAddQuest"));
    cmdRemQuest = new QPushButton(QStringLiteral("-"), Frame1);
    cmdRemQuest->setObjectName(QStringLiteral("cmdRemQuest"));
    chkIsRight = new QCheckBox(Frame1);
    chkIsRight->setObjectName(QStringLiteral("chkIsRight"));
    lblPointCaption = label(Frame1, QStringLiteral("lblPointCaption"));
    txtPoint = pointsBox(Frame1, QStringLiteral("txtPoint"));
    lblPointRange = label(Frame1, QStringLiteral("lblPointRange"));
    lblPoint = label(Frame1, QStringLiteral("lblPoint"));
    lblPoint->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));

    Frame7 = new QGroupBox(client);
    Frame7->setObjectName(QStringLiteral("Frame7"));
    rtbTip = new RichFormatBox(Frame7);
    rtbTip->setObjectName(QStringLiteral("rtbTip"));
    lblTipCost = label(Frame7, QStringLiteral("lblTipCost"));
    txtTipPoint = pointsBox(Frame7, QStringLiteral("txtTipPoint"));
    lblTipRange = label(Frame7, QStringLiteral("lblTipRange"));
    Label13 = label(Frame7, QStringLiteral("Label13"), true);
    Label13->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    Label10 = label(Frame7, QStringLiteral("Label10"), true);
    Label14 = label(Frame7, QStringLiteral("Label14"), true);

    Frame5 = new QGroupBox(client);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    rtbInstr = new RichFormatBox(Frame5);
    rtbInstr->setObjectName(QStringLiteral("rtbInstr"));
    lblInstr = label(Frame5, QStringLiteral("lblInstr"), true);

    // Batch panel.
    frmSelect = new QGroupBox(client);
    frmSelect->setObjectName(QStringLiteral("frmSelect"));
    chkGSpoint = new QCheckBox(frmSelect);
    chkGSpoint->setObjectName(QStringLiteral("chkGSpoint"));
    txtPointForSelect = pointsBox(frmSelect, QStringLiteral("txtPointForSelect"));
    lblGSpointRange = label(frmSelect, QStringLiteral("lblGSpointRange"));
    chkGStype = new QCheckBox(frmSelect);
    chkGStype->setObjectName(QStringLiteral("chkGStype"));
    cmbListTypeQ = new QComboBox(frmSelect);
    cmbListTypeQ->setObjectName(QStringLiteral("cmbListTypeQ"));
    chkGStipPoint = new QCheckBox(frmSelect);
    chkGStipPoint->setObjectName(QStringLiteral("chkGStipPoint"));
    txtPointTipFS = pointsBox(frmSelect, QStringLiteral("txtPointTipFS"));
    lblGStipRange = label(frmSelect, QStringLiteral("lblGStipRange"));
    Label19 = label(frmSelect, QStringLiteral("Label19"), true);
    cmdApllyFormating = new QPushButton(frmSelect);
    cmdApllyFormating->setObjectName(QStringLiteral("cmdApllyFormating"));
    prbAplly = new QProgressBar(frmSelect);
    prbAplly->setObjectName(QStringLiteral("prbAplly"));
    prbAplly->setTextVisible(false);
    prbAplly->hide();
    lstLogGS = new QListWidget(frmSelect);
    lstLogGS->setObjectName(QStringLiteral("lstLogGS"));
    mdlSizeForm::installColourLog(lstLogGS);

    // Preview.
    Frame3 = new QGroupBox(client);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    rtbView = new qd::RichTextView(Frame3);
    rtbView->setObjectName(QStringLiteral("rtbView"));
    chkAutoPreview = new QCheckBox(Frame3);
    chkAutoPreview->setObjectName(QStringLiteral("chkAutoPreview"));
    chkBackColour = new QCheckBox(Frame3);
    chkBackColour->setObjectName(QStringLiteral("chkBackColour"));

    // Information.
    Frame4 = new QGroupBox(client);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    lblCaptionCurrent = label(Frame4, QStringLiteral("lblCaptionCurrent"), true);
    lblQountAllQuest = label(Frame4, QStringLiteral("lblQountAllQuest"), true);
    lblCaptionCount = label(Frame4, QStringLiteral("lblCaptionCount"), true);
    lblCount = label(Frame4, QStringLiteral("lblCount"), true);
    lblCaptionPoints = label(Frame4, QStringLiteral("lblCaptionPoints"), true);
    lblCountPoint = label(Frame4, QStringLiteral("lblCountPoint"), true);
    lblCaptionTipPoints = label(Frame4, QStringLiteral("lblCaptionTipPoints"), true);
    lblCountTipPoint = label(Frame4, QStringLiteral("lblCountTipPoint"), true);
    lblCaptionAuthor = label(Frame4, QStringLiteral("lblCaptionAuthor"), true);
    lblAuthor = label(Frame4, QStringLiteral("lblAuthor"), true);
    lblAuthor->setCursor(Qt::PointingHandCursor);
    lblAuthor->installEventFilter(this);
}

// Rebuilds the language menu from the libraries present now. It runs at the start and after each
// choice, so that libraries added or deleted meanwhile show up and the tick is on the language in
// use.
void frmmain::LoadMenuLang() {
    const QStringList names = mdlLanguage::LibraryNames();
    // The client's and viewer's rule: the built-in language stays in the menu beside the
    // libraries, so that an author who chose another one can return to it.
    const qd::language::LanguageList list =
        qd::language::languageList(names, mdlLanguage::BuiltinLanguage(), mdlLanguage::g_Language,
                                   mdlLanguage::g_hLangDll != 0);
    QStringList entries = list.entries;
    int current = list.current;
    if (entries.isEmpty()) {
        // No libraries: the built-in language alone, in use.
        entries.append(mdlLanguage::BuiltinLanguage());
        current = 0;
    }
    // Called from an item's own trigger too, so the old items go once that has returned.
    for (QAction *old : mnuLanguage) {
        mnuLang->removeAction(old);
        old->deleteLater();
    }
    mnuLanguage.clear();
    for (int i = 0; i < entries.size(); ++i) {
        const QString &name = entries.at(i);
        // The built-in language is named in itself, whatever language the menu is in.
        QAction *a = mnuLang->addAction(
            mdlLanguage::IsBuiltinLanguage(name) ? QStringLiteral("Русский") : name);
        // The library name is kept as data because the visible text cannot serve as a key: the
        // built-in language shows another name, and the access keys assigned below may change the
        // text.
        a->setData(name);
        a->setCheckable(true);
        a->setChecked(i == current);
        // The index stays valid because actions and mnuLanguage are always rebuilt together: item
        // i of the menu is entry i of the list.
        connect(a, &QAction::triggered, this, [this, i] { ChooseLanguage(i); });
        mnuLanguage.push_back(a);
    }
    qd::assignAccessKeys(mnuLang);
}

// Switches to the language of the chosen item and, if that worked, writes the window's captions
// anew.
void frmmain::ChooseLanguage(int Index) {
    if (Index < 0 || Index >= int(mnuLanguage.size()))
        return;
    // Copied out before LoadMenuLang, which empties mnuLanguage and sets its actions up for
    // deletion.
    const QString name = mnuLanguage[std::size_t(Index)]->data().toString();
    const bool switched = mdlLanguage::SwitchLanguage(name);
    // Needed after a failed switch too: the click has already changed the tick of the checkable
    // item, and only the rebuild puts it back on the language in use.
    LoadMenuLang();
    if (!switched)
        return; // a library deleted meanwhile: nothing changes but the list
    UpdateCaptions();
}

// Writes the language-dependent texts into the existing widgets, at the start and after a switch
// of language. Order matters inside: copied texts follow their source, access keys follow the menu
// texts, the open test's values replace the placeholders, and the layout comes last.
void frmmain::UpdateCaptions() {
    setWindowTitle(QStringLiteral("Quadrell - ") + GetLangString(101));
    for (RichFormatBox *box : {rtbQ, rtbA, rtbCompl1, rtbCompl2, rtbTip, rtbInstr})
        box->UpdateCaptions();
    Frame4->setTitle(GetLangString(102));
    lblCaptionPoints->setText(GetLangString(103));
    lblCaptionPoints->setToolTip(GetLangString(104));
    lblCaptionAuthor->setText(GetLangString(105));
    lblAuthor->setText(GetLangString(106));
    lblCaptionCount->setText(GetLangString(107));
    lblCount->setText(mdlLanguage::GetLangStringFormat(108, "|1", 1, "|2", 1));
    lblCaptionCurrent->setText(GetLangString(109));
    lblCaptionTipPoints->setText(menuText(232));

    Frame1->setTitle(GetLangString(110));
    cmdAddQuest->setToolTip(GetLangString(111));
    cmdRemQuest->setToolTip(GetLangString(112));
    txtPoint->setToolTip(GetLangString(113));
    chkIsRight->setText(GetLangString(114));
    chkIsRight->setToolTip(GetLangString(115));
    // Answer tabs are counted from 1 for the author, so the tab at index 0 gets number 1.
    for (int i = 0; i < tbs1->count(); ++i)
        tbs1->setTabText(i, mdlLanguage::GetLangStringFormat(116, "|1", i + 1));
    lblPointCaption->setText(GetLangString(117));
    // The ranges write their numbers as the boxes beside them do.
    lblPointRange->setText(qd::editor::withLocaleDecimals(GetLangString(118)));
    lblPoint->setText(GetLangString(119));

    Frame3->setTitle(GetLangString(120));
    chkBackColour->setText(GetLangString(121));
    chkBackColour->setToolTip(GetLangString(122));
    chkAutoPreview->setText(GetLangString(123));
    chkAutoPreview->setToolTip(GetLangString(124));
    Frame2->setTitle(GetLangString(125));
    Frame6->setTitle(GetLangString(126));
    lvwQ->setToolTip(GetLangString(127));
    lblRemQuest->setToolTip(GetLangString(128));
    lblAddQuest->setToolTip(GetLangString(129));
    // The marks' columns stay as narrow as their "+": their headers are the tabs' pictures,
    // named in full by their tooltips.
    lvwQ->setHeaderLabels({QString(), QString(), QString()});
    QTreeWidgetItem *header = lvwQ->headerItem();
    header->setIcon(1, qd::editor::icon(Picture::TabTip));
    header->setIcon(2, qd::editor::icon(Picture::TabTheory));
    // Pairs each marks column with the text that also names its frame: 544 for the tip (Frame7),
    // 229 for the theory (Frame5). As the headers have no text, screen readers need it in the
    // accessible role.
    for (const auto &[column, id] : {std::pair(1, 544), std::pair(2, 229)}) {
        header->setToolTip(column, menuText(id));
        header->setData(column, Qt::AccessibleTextRole, menuText(id));
    }

    // The unbroken texts are kept because fitToolbar may show them on two lines and must be able
    // to go back. The buttons get one-line texts here, so the flag is reset to match, and the
    // applyLayout below measures them afresh.
    m_toolbarTexts.clear();
    m_toolbarTwoLines = false;
    for (int i = 1; i <= 8; ++i) {
        // Button 1 takes text 130 and button 8 takes text 137. fitToolbar does nothing unless it
        // finds exactly eight texts.
        m_toolbarTexts << GetLangString(129 + i);
        ToolbarButtons[std::size_t(i)]->setText(m_toolbarTexts.last());
        ToolbarButtons[std::size_t(i)]->setToolTip(m_toolbarTexts.last());
    }
    Label3[1]->setText(GetLangString(138));
    Label3[0]->setText(GetLangString(139));

    mnuFile->setTitle(GetLangString(140));
    mnuNew->setText(GetLangString(141));
    mnuOpen->setText(GetLangString(142));
    mnuSave->setText(GetLangString(143));
    mnuSaveOld->setText(GetLangString(209));
    mnuShowFileInExplorer->setText(GetLangString(144));
    mnuImport->setTitle(QStringLiteral("=> ") + GetLangString(147));
    mnuFromOldTest->setText(GetLangString(148));
    mnuExport->setTitle(GetLangString(149) + QStringLiteral("=>"));
    mnuExportWord[0]->setText(GetLangString(150));
    mnuExportWord[1]->setText(GetLangString(189));
    mnuAssoc->setText(GetLangString(151));
    mnuExit->setText(GetLangString(152));
    mnuConfigTest->setTitle(GetLangString(153));
    mnuCountQuest->setText(GetLangString(154));
    mnuEditBall->setText(GetLangString(155));
    mnuVerifyTest->setText(GetLangString(156));
    mnuOption->setText(GetLangString(157));
    mnuLang->setTitle(GetLangString(158));
    mnuTypeQuestions->setTitle(GetLangString(159));
    // In the order of the type indexes 0 to 4. The ids do not follow one another, so they cannot
    // be computed from the index.
    const int addIds[] = {160, 161, 162, 199, 272};
    for (int i = 0; i < 5; ++i)
        mnuAddQuest[std::size_t(i)]->setText(GetLangString(addIds[i]));
    mnuAboutProg->setTitle(GetLangString(172));
    mnuHelp->setText(GetLangString(173));
    mnuUpdate->setText(GetLangString(174));
    mnuSite->setText(GetLangString(175));
    // Shares the menu's title. It is read before the access keys are assigned below, so that it
    // copies the bare text.
    mnuAbout->setText(mnuAboutProg->title());
    mnuSplitTest->setText(GetLangString(176));
    mnuIntelliImport->setText(GetLangString(1358));
    mnuRunInClient->setText(GetLangString(179));
    mnuDonate->setText(GetLangString(188));
    mnuAddTip->setText(menuText(235));
    mnuAddInstruction->setText(menuText(236));
    mnuRemTip->setText(menuText(237));
    mnuRemInstruction->setText(menuText(238));
    mnuDelCurentQ->setText(menuText(239));
    mnuChangeTypeQ->setText(GetLangString(247));
    mnuImportCSV->setText(GetLangString(1389));
    // The access keys come from the texts of the language in use.
    qd::assignAccessKeys(menuBar());
    qd::assignAccessKeys(mnuOnTreeView);

    Frame7->setTitle(menuText(544));
    lblTipCost->setText(menuText(225));
    // Taken from lblPointRange, whose numbers already have the locale's decimal sign, so it must
    // come after that label is set.
    lblTipRange->setText(lblPointRange->text());
    Label13->setText(menuText(226));
    Label10->setText(menuText(227));
    Label14->setText(menuText(228));
    Frame5->setTitle(menuText(229));
    lblInstr->setText(menuText(230));

    // Clearing the list loses the selection, so its index is carried over: type 2 stays chosen
    // under its new name. On the first run the list is empty and the index is -1, which becomes 0.
    const int current = cmbListTypeQ->currentIndex();
    cmbListTypeQ->clear();
    for (int id : {288, 289, 290, 199, 272})
        cmbListTypeQ->addItem(GetLangString(id));
    cmbListTypeQ->setCurrentIndex(current < 0 ? 0 : current);
    chkGSpoint->setText(menuText(293));
    chkGStype->setText(menuText(294));
    chkGStipPoint->setText(menuText(295));
    cmdApllyFormating->setText(GetLangString(361));
    lblGSpointRange->setText(lblPointRange->text());
    // A tip may cost nothing: the range starts at 0, whatever the language writes the numbers as.
    lblGStipRange->setText(qd::editor::rangeFromZero(lblPointRange->text()));
    Label19->setText(QStringLiteral("<<  ") + GetLangString(246));
    if (tbs2->isVisible() && tbs2->count() > 0)
        tbs2->setTabText(0, GetLangString(125));
    if (TestIsOpen)
        refreshFromDocument();
    // Texts of another length may need other widths.
    applyLayout();
}

void frmmain::refreshFromDocument() {
    // The captions above put placeholders where the open test's own values belong.
    lblCount->setText(QString::number(m_questionCount));
    lblQountAllQuest->setText(QString::number(m_test.currentQuestion()));
    RefreshSums();
    const QString author =
        m_test.document().documentElement().child(u"options").child(u"author").text();
    lblAuthor->setText(author.trimmed().isEmpty() ? GetLangString(106) : author);
    SecondNameForVkladki();
    // The tabs present depend on the question, so they are told apart by their data and not by
    // position: "t" gets the tip caption, "i" the theory caption, and any other key the question's
    // text 125.
    for (int i = 0; i < tbs2->count(); ++i) {
        const QString key = tbs2->tabData(i).toString();
        if (key == u"t")
            tbs2->setTabText(i, TipTabCaption.trimmed());
        else if (key == u"i")
            tbs2->setTabText(i, TheoryTabCaption.trimmed());
        else
            tbs2->setTabText(i, GetLangString(125));
    }
}

// Tells whether a window with this object name exists, ignoring case. Hidden windows count as
// well, since topLevelWidgets lists them too. The update window is answered from m_update instead
// of by name.
bool frmmain::IsLoadForm(const QString &Name) const {
    if (Name.compare(QStringLiteral("frmupdate"), Qt::CaseInsensitive) == 0)
        return !m_update.isNull();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void frmmain::RefreshAssocTick() {
    // The tick shows what IsAssociated reports, not what was last clicked, so it is also right
    // when the association was changed elsewhere.
    mnuAssoc->setChecked(mdlAssociatingFile::IsAssociated());
}

void frmmain::ToggleAssociation() {
    // Asks for the real state and not the action's tick, which Qt has already flipped by the time
    // this runs. The refresh at the end sets the tick by the outcome, so an attempt that failed
    // does not look done.
    const bool wasTicked = mdlAssociatingFile::IsAssociated();
    mdlAssociatingFile::AssociateFile(!wasTicked, this);
    RefreshAssocTick();
}

void frmmain::SetStatus(const QString &Text) {
    // Restarting the timer gives each message its full two seconds: one shown at 0 s and replaced
    // at 1.5 s is wiped at 3.5 s, not at 2 s.
    tmrBar->stop();
    stsPanel1->setText(Text.trimmed());
    tmrBar->start();
}

void frmmain::ShowAbout() {
    // The splash screen doubles as the About window. The dialog flag is set before show(), because
    // changing window flags hides a widget, and Timer1 is stopped so that the start-up timing does
    // not run here.
    auto *about = new frmSplashScreen(frmSplashScreen::Program::Admin, nullptr, this);
    about->setWindowFlag(Qt::Dialog);
    about->Timer1->stop();
    about->show();
}

// --- Layout ---

void frmmain::placeWidget(QWidget *w, const QString &name) {
    // A name without an entry gives an empty rectangle, and the widget would shrink to nothing at
    // the top left. So each name passed here must be a key of the geometry. The coordinates are
    // relative to the widget's parent.
    const QRectF r = m_geometry.value(name);
    w->setGeometry(qd::twipsToPixels(int(std::lround(r.left()))),
                   qd::twipsToPixels(int(std::lround(r.top()))),
                   qd::twipsToPixels(int(std::lround(r.width()))),
                   qd::twipsToPixels(int(std::lround(r.height()))));
}

// Sets the three column widths from the current font and style and returns, in pixels, how wide
// the whole navigation pane has to be to show them. applyLayout hands this to layoutMain.
int frmmain::fitQuestionList() {
    // Numbers up to 2000 beside the type picture, and both marks' headers, without eliding.
    const QFontMetrics fm(lvwQ->font());
    const int padding =
        2 * lvwQ->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvwQ) + 10;
    // An icon size that was never set is invalid in Qt and means the style's default; 16 pixels
    // are reckoned for it.
    const int number = lvwQ->iconSize().isValid() ? lvwQ->iconSize().width() : 16;
    const int first = number + 4 + fm.horizontalAdvance(QStringLiteral("2000")) + padding;
    lvwQ->setColumnWidth(0, first);
    int total = first;
    for (int column : {1, 2}) {
        // The widest of three needs wins: at least 28 pixels, the header with its picture, or a
        // "+" with padding. With a header of 35 and a padded "+" of 24, the column gets 35.
        const int width = std::max({28, lvwQ->header()->sectionSizeHint(column),
                                    fm.horizontalAdvance(QStringLiteral("+")) + padding});
        lvwQ->setColumnWidth(column, width);
        total += width;
    }
    // The list's frame and a vertical scroll bar, then the pane's margins around the list.
    total += 2 * lvwQ->frameWidth() +
             lvwQ->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvwQ);
    // The margins are taken from the untouched design rectangles, because m_geometry already
    // carries the results of earlier layouts. The extra pixel makes up for rounding in the
    // conversion.
    const QRectF design = qd::editor::designGeometry().value(QStringLiteral("Frame6"));
    const QRectF list = qd::editor::designGeometry().value(QStringLiteral("lvwQ"));
    return total + qd::twipsToPixels(int(design.width() - list.width())) + 1;
}

// Places everything for the current size in three steps: layoutMain recomputes m_geometry in
// twips, the widgets are put at those rectangles, and fitTexts then corrects places where a text
// needs more room. Each step relies on the one before it.
void frmmain::applyLayout() {
    const int statusPx = statusBar()->isVisible() ? statusBar()->height() : 0;
    qd::editor::LayoutInput in;
    // Pixels become twips at 15 to one: a client area 859 pixels wide gives 12885. The status bar
    // lies outside the client area, so its height is added to the total and also passed
    // separately; a hidden bar counts as 0.
    in.width = client->width() * 15.0;
    in.height = (client->height() + statusPx) * 15.0;
    in.outerWidth = in.width;
    in.statusBar = statusPx * 15.0;
    in.testOpen = TestIsOpen;
    in.minimised = isMinimized();
    in.navigationWidth = fitQuestionList() * 15.0;
    qd::editor::layoutMain(m_geometry, in);

    placeWidget(Label3[0], QStringLiteral("Label3_0"));
    placeWidget(Label3[1], QStringLiteral("Label3_1"));
    QRectF toolbar = m_geometry.value(QStringLiteral("Toolbar1"));
    // The toolbar always spans the window. The new width is written back into m_geometry because
    // placeWidget takes its rectangles only from there.
    toolbar.setWidth(in.width);
    m_geometry[QStringLiteral("Toolbar1")] = toolbar;
    placeWidget(Toolbar1, QStringLiteral("Toolbar1"));
    // Without a test the panes are hidden, and a minimised window has no useful size to lay them
    // out in.
    if (!TestIsOpen || in.minimised)
        return;

    // Each name must be both an object name under the client area and a key of the geometry. A
    // name with no widget is skipped silently, so a misspelt entry shows only as a control left
    // unplaced.
    const char *names[] = {"Frame6",
                           "lvwQ",
                           "lblAddQuest",
                           "lblRemQuest",
                           "frmSelect",
                           "Frame2",
                           "rtbQ",
                           "Frame1",
                           "tbs1",
                           "rtbA",
                           "rtbCompl1",
                           "rtbCompl2",
                           "txtInsertAnswer",
                           "cmdAddQuest",
                           "cmdRemQuest",
                           "chkIsRight",
                           "lblPointCaption",
                           "txtPoint",
                           "lblPointRange",
                           "lblPoint",
                           "Frame7",
                           "rtbTip",
                           "lblTipCost",
                           "txtTipPoint",
                           "lblTipRange",
                           "Label13",
                           "Label10",
                           "Label14",
                           "Frame5",
                           "rtbInstr",
                           "lblInstr",
                           "chkGSpoint",
                           "txtPointForSelect",
                           "lblGSpointRange",
                           "chkGStype",
                           "cmbListTypeQ",
                           "chkGStipPoint",
                           "txtPointTipFS",
                           "lblGStipRange",
                           "Label19",
                           "cmdApllyFormating",
                           "prbAplly",
                           "lstLogGS",
                           "Frame3",
                           "rtbView",
                           "chkAutoPreview",
                           "chkBackColour",
                           "Frame4",
                           "lblCaptionCurrent",
                           "lblQountAllQuest",
                           "lblCaptionCount",
                           "lblCount",
                           "lblCaptionPoints",
                           "lblCountPoint",
                           "lblCaptionTipPoints",
                           "lblCountTipPoint",
                           "lblCaptionAuthor",
                           "lblAuthor"};
    for (const char *name : names) {
        if (QWidget *w = client->findChild<QWidget *>(QString::fromLatin1(name)))
            placeWidget(w, QString::fromLatin1(name));
    }
    // The tab strips: tabs on top of their body.
    placeWidget(tbs2Body, QStringLiteral("tbs2"));
    // The strip takes the top of the area, inset by 4 pixels on each side, and the body starts 2
    // pixels above its lower edge so that the two join without a gap. An area at y 100, 400 high,
    // with tabs of 30 gives a body at 128, 372 high.
    const QRect body = tbs2Body->geometry();
    const int tabHeight = tbs2->sizeHint().height();
    tbs2->setGeometry(body.left() + 4, body.top(), body.width() - 8, tabHeight);
    tbs2Body->setGeometry(body.adjusted(0, tabHeight - 2, 0, 0));
    // The loop above gave tbs1 the whole area, tabs and body together. That rectangle is read
    // before tbs1 is cut down to the height of its tabs.
    const QRect answers = tbs1->geometry();
    const int answerTabs = tbs1->sizeHint().height();
    tbs1Body->setGeometry(answers.adjusted(0, answerTabs - 2, 0, 0));
    tbs1->setGeometry(answers.left(), answers.top(), answers.width(), answerTabs);
    // The answer editors share this area and the same parent, so the frame has to lie beneath
    // them.
    tbs1Body->lower();
    fitTexts();
}

namespace {

constexpr int kGap = 8; // between a text and its neighbour, and from a frame's edge

int hintWidth(QWidget *w) {
    return w->sizeHint().width();
}

// A wrapped label at a width, as high as its text needs there.
void setWrapped(QLabel *l, int x, int y, int width) {
    l->setGeometry(x, y, width, l->heightForWidth(width));
}

// Moves the widgets by dy.
void shift(std::initializer_list<QWidget *> widgets, int dy) {
    for (QWidget *w : widgets)
        w->move(w->x(), w->y() + dy);
}

} // namespace

// Corrects the placed widgets for the width of the texts in the current language and font. It
// needs positions fresh from applyLayout: several steps move rows up or shorten editors relative
// to where they are, so a second run without placing them again would shift them twice.
void frmmain::fitTexts() {
    fitToolbar();
    fitAnswerRows();
    fitTipFrame();
    fitPreview();
    fitBatchPanel();
}

void frmmain::fitAnswerRows() {
    // The zero-points warning goes beside the range, or on a line of its own under it when the
    // frame is too narrow; then the rows above it and the answer editors make room.
    for (QWidget *w : {static_cast<QWidget *>(chkIsRight), static_cast<QWidget *>(lblPointCaption),
                       static_cast<QWidget *>(lblPointRange)})
        w->resize(std::min(hintWidth(w), Frame1->width() - w->x() - kGap), w->height());
    // Moves the box right only if the caption has grown into it. QRect::right() is the last pixel
    // inside, so 1 is added to get the first free one: a label at x 10, 50 wide, has right() 59
    // and ends at 60.
    txtPoint->move(std::max(txtPoint->x(), lblPointCaption->geometry().right() + 1 + kGap),
                   txtPoint->y());
    const int rangeRight = lblPointRange->geometry().right() + 1;
    // One gap goes before the warning and one after it: in a frame 500 wide with the range ending
    // at 300, 184 pixels are left. A warning that fits stays on the row and the method is done.
    const int room = Frame1->width() - rangeRight - 2 * kGap;
    if (hintWidth(lblPoint) <= room) {
        lblPoint->setGeometry(rangeRight + kGap, lblPoint->y(), room, lblPoint->height());
        return;
    }
    // The warning takes over the row where the range is now, so its place is read before the shift
    // moves that row up by one line. The editors and their frame keep their top edge and lose the
    // same height at the bottom, down to 20 pixels at the least.
    const int line = lblPoint->sizeHint().height() + 2;
    lblPoint->setGeometry(lblPointRange->x(), lblPointRange->y(),
                          Frame1->width() - lblPointRange->x() - kGap, lblPoint->height());
    shift({chkIsRight, lblPointCaption, txtPoint, lblPointRange}, -line);
    for (QWidget *w : {static_cast<QWidget *>(tbs1Body), static_cast<QWidget *>(rtbA),
                       static_cast<QWidget *>(rtbCompl1), static_cast<QWidget *>(rtbCompl2),
                       static_cast<QWidget *>(txtInsertAnswer)})
        w->resize(w->width(), std::max(20, w->height() - line));
}

void frmmain::fitTipFrame() {
    // Under the tip editor: the cost caption, its box and the range (on a row of their own when
    // the frame is too narrow for them beside the box), then the three explanations, each as
    // high as its text; the editor takes the rest of the frame.
    const int left = lblTipCost->x();
    const int width = Frame7->width() - left - kGap;
    const int line = std::max(txtTipPoint->height(), lblTipCost->sizeHint().height());
    lblTipCost->resize(std::min(hintWidth(lblTipCost), width), line);
    // The box follows its caption but is held inside the frame, even if a long caption then
    // reaches under it.
    const int boxLeft = std::min(lblTipCost->geometry().right() + 1 + kGap,
                                 Frame7->width() - kGap - txtTipPoint->width());
    // With left 10 and a frame 400 wide, texts may reach to 392. A box 60 wide at 150 then leaves
    // room for a range of up to 174 pixels beside it; a longer one gets its own row.
    const bool rangeBeside =
        boxLeft + txtTipPoint->width() + kGap + hintWidth(lblTipRange) <= left + width;
    // Adds up the height needed below the editor before anything is moved. With rows of 24, the
    // range beside the box and three explanations of 16, it is 24 + 3 * (4 + 16) = 84.
    int block = line;
    if (!rangeBeside)
        block += line;
    for (QLabel *l : {Label13, Label10, Label14})
        block += kGap / 2 + l->heightForWidth(width);
    // The editor gets what remains, but not less than 600 twips, 40 pixels at 15 to one. In a
    // frame 400 high with the editor at y 20 and a block of 84 it gets 400 - 8 - 84 - 8 - 20 =
    // 280.
    const int editorHeight =
        std::max(qd::twipsToPixels(600), Frame7->height() - kGap - block - kGap - rtbTip->y());
    rtbTip->resize(rtbTip->width(), editorHeight);
    int y = rtbTip->geometry().bottom() + 1 + kGap;
    lblTipCost->move(left, y);
    txtTipPoint->move(boxLeft, y);
    if (rangeBeside) {
        lblTipRange->setGeometry(txtTipPoint->geometry().right() + 1 + kGap, y,
                                 left + width - txtTipPoint->geometry().right() - kGap, line);
    } else {
        y += line;
        lblTipRange->setGeometry(left, y, width, line);
    }
    y += line + kGap / 2;
    // Uses the same width as the sum above, so the wrapped heights agree with the room set aside
    // for them.
    for (QLabel *l : {Label13, Label10, Label14}) {
        setWrapped(l, left, y, width);
        y += l->height() + kGap / 2;
    }
}

void frmmain::fitPreview() {
    // The two check boxes side by side, or the second under the first when the pane is narrow.
    const int left = chkAutoPreview->x();
    chkAutoPreview->resize(hintWidth(chkAutoPreview), chkAutoPreview->height());
    chkBackColour->resize(hintWidth(chkBackColour), chkBackColour->height());
    // The second box starts two gaps after the first and must end one gap before the frame's edge
    // to stay on the same row.
    const int beside = chkAutoPreview->geometry().right() + 1 + 2 * kGap;
    if (beside + chkBackColour->width() <= Frame3->width() - kGap) {
        chkBackColour->move(beside, chkAutoPreview->y());
        return;
    }
    const int line = chkAutoPreview->height();
    // The second box takes the bottom row before the first one leaves it for the line above, so
    // the order of these two moves matters. The preview gives up the same height at its lower end.
    chkBackColour->move(left, chkAutoPreview->y());
    chkAutoPreview->move(left, chkAutoPreview->y() - line);
    rtbView->resize(rtbView->width(), std::max(20, rtbView->height() - line));
}

void frmmain::fitBatchPanel() {
    // Three rows: a check box, its box at one left edge for all rows, and the box's range beside
    // it or, when there is no room, on a row of its own under it.
    const int left = chkGSpoint->x();
    const int right = frmSelect->width() - kGap;
    int boxLeft = txtPointForSelect->x();
    // The widest check box decides where the boxes of all three rows start, so the whole loop has
    // to finish before a row is placed.
    for (QCheckBox *c : {chkGSpoint, chkGStype, chkGStipPoint}) {
        c->resize(std::min(hintWidth(c), right - left), c->height());
        boxLeft = std::max(boxLeft, c->geometry().right() + 1 + kGap);
    }
    // Keeps the points boxes inside the panel: with the right limit at 292 and a box 60 wide, the
    // column starts at 232 at most, however long the captions are.
    boxLeft = std::min(boxLeft, right - txtPointForSelect->width());
    const int line = std::max(chkGSpoint->height(), txtPointForSelect->height());
    // The free space between two rows in the computed layout, read before any row moves. Rows at
    // 20 and 50 with a line of 22 leave 8.
    const int rowGap = chkGStype->y() - chkGSpoint->y() - line;
    int y = chkGSpoint->y();
    // Places one row and moves y, which it shares by reference, on to the next, so the calls below
    // must run from top to bottom. A row that needs a second line pushes the later ones down.
    const auto row = [&](QCheckBox *check, QWidget *box, QLabel *range) {
        check->move(left, y);
        // Centres the box on its check box: a box 24 high beside a check box of 18 starts 3 pixels
        // higher.
        box->move(boxLeft, y - (box->height() - check->height()) / 2);
        if (!range) {
            // The type list beside its check box, or under it when its longest entry would not
            // fit there.
            if (right - boxLeft < hintWidth(box)) {
                y += line;
                // Set against the right edge at its full width, but never further left than the
                // check boxes; if even that is too narrow, the list is cut to the room there is.
                const int x = std::max(left, right - hintWidth(box));
                box->move(x, y);
                box->resize(right - x, box->height());
            } else {
                box->resize(right - boxLeft, box->height());
            }
            y += line + rowGap;
            return;
        }
        const int rangeLeft = boxLeft + box->width() + kGap;
        if (rangeLeft + hintWidth(range) <= right) {
            range->setGeometry(rangeLeft, y, right - rangeLeft, check->height());
        } else {
            y += line;
            // Under the box if the range fits there, otherwise further left. With the box at 120,
            // left 10 and right 292, a range of 100 starts at 120, while one of 200 starts at 92.
            const int x = std::min(boxLeft, std::max(left, right - hintWidth(range)));
            range->setGeometry(x, y, right - x, check->height());
        }
        y += line + rowGap;
    };
    row(chkGSpoint, txtPointForSelect, lblGSpointRange);
    row(chkGStype, cmbListTypeQ, nullptr);
    row(chkGStipPoint, txtPointTipFS, lblGStipRange);
}

// Puts the button texts on two lines when one line is wider than the window, and back on one line
// when there is room again.
void frmmain::fitToolbar() {
    if (m_toolbarTexts.size() != 8)
        return;
    // Works from the stored texts, not the buttons' own, so a break put in earlier never adds up.
    const auto show = [this](bool twoLines) {
        for (int i = 1; i <= 8; ++i) {
            QString text = m_toolbarTexts.at(i - 1);
            if (twoLines) {
                // Break at the blank nearest the middle.
                int at = -1;
                // In "Count questions", 15 characters with the middle at 7, the blank at 5 is
                // taken. Of two equally near blanks the first wins, because the comparison is
                // strict. A text without a blank, or with only a leading one, stays on one line.
                for (int k = 0; k < text.size(); ++k)
                    if (text.at(k) == u' ' &&
                        (at < 0 || std::abs(k - text.size() / 2) < std::abs(at - text.size() / 2)))
                        at = k;
                if (at > 0)
                    text[at] = u'\n';
            }
            if (ToolbarButtons[std::size_t(i)]->text() != text)
                ToolbarButtons[std::size_t(i)]->setText(text);
        }
    };
    // Switched only when the width crosses what one line needs, measured while it was shown.
    if (m_toolbarTwoLines && client->width() >= m_toolbarOneLine) {
        show(false);
        m_toolbarTwoLines = false;
    }
    if (!m_toolbarTwoLines && Toolbar1->sizeHint().width() > client->width()) {
        // Must be measured before the texts are broken, as the toolbar is narrower afterwards. If
        // one line needs 900 and the window has 850, the texts are broken and 900 is kept: at 880
        // they stay so, at 900 they return to one line. Without the stored width the toolbar could
        // flip back and forth.
        m_toolbarOneLine = Toolbar1->sizeHint().width();
        show(true);
        m_toolbarTwoLines = true;
    }
    // Grows the toolbar for the second line of text but does not make it lower than the layout
    // made it.
    Toolbar1->resize(Toolbar1->width(),
                     std::max(Toolbar1->height(), Toolbar1->sizeHint().height()));
}

void frmmain::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    applyLayout();
}

// --- Closing ---

void frmmain::closeEvent(QCloseEvent *event) {
    // With no test open the window closes without a question. Otherwise the editors are committed
    // first, so that a save takes in the latest typing. Yes saves, No drops the changes, and
    // Cancel leaves everything as it was.
    if (TestIsOpen) {
        commitEditors();
        const qd::MsgResult answer = qd::msgBoxText(
            mdlLanguage::GetLangStringFormat(183, "|1", m_test.title()), qd::MsgIcon::Question,
            qd::MsgButtons::YesNoCancel, GetLangString(184), this, 183, 184);
        if (answer == qd::MsgResult::Cancel) {
            event->ignore();
            return;
        }
        // A save that was cancelled or failed keeps the window and the test: nothing is lost.
        if (answer == qd::MsgResult::Yes && !SaveCommand()) {
            event->ignore();
            return;
        }
    }
    // Set only once nothing can stop the closing any more. The language library is freed last,
    // after the message above has fetched its texts and the update window has been closed.
    m_closing = true;
    if (m_update)
        m_update->close();
    mdlLanguage::FreeLanguageDll();
    event->accept();
}

// --- Dropping a file ---

void frmmain::dragEnterEvent(QDragEnterEvent *event) {
    // The action is forced to copy instead of accepting what the source proposes: after an
    // accepted move the source may delete its file. Whether the dropped item can be opened is
    // decided only in DropFiles.
    if (event->mimeData()->hasUrls())
        event->setDropAction(Qt::CopyAction), event->accept();
    else
        event->ignore();
}

void frmmain::dragMoveEvent(QDragMoveEvent *event) {
    // Gives the same answer as on entry, so that the action stays a copy while the pointer moves
    // over the window.
    if (event->mimeData()->hasUrls())
        event->setDropAction(Qt::CopyAction), event->accept();
    else
        event->ignore();
}

void frmmain::dropEvent(QDropEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    DropFiles(urls);
}

// Opens the first of the dropped files and ignores the rest. A drop that does not qualify is
// passed over without a message, and so is any drop while a test is open, which could otherwise be
// replaced by accident.
void frmmain::DropFiles(const QList<QUrl> &urls) {
    if (urls.isEmpty())
        return;
    // Empty for an address that is not a local file, such as a link dragged from a browser. The
    // ending is compared in lower case, so "Exam.TST" is accepted as well; a folder with such a
    // name is not.
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty() || !mdlBrowse::FileExists(path) || cf::IsDirectory(path) || TestIsOpen ||
        !path.right(4).toLower().endsWith(QStringLiteral(".tst")))
        return;
    // Opened after the drop has finished, so the source is not kept waiting by a dialog.
    QTimer::singleShot(0, this, [this, path] { ClickOpenButton(path); });
}

} // namespace editor
