#pragma once
// The editor's main window: toolbar (the command hub), menus, question list, the editing area
// with the question, answer, tip and theory frames, the batch panel, the preview and the
// information pane, and the status bar.
#include "editor/main/editor_rules.h"
#include "editor/model/test_model.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
namespace editor {

class RichFormatBox;
class cPicInMenu;
class frmUpdate;

} // namespace editor

namespace qd::editor {
class AnswerTabBar;
}

namespace qd {
class RichTextView;
}

namespace editor {

class frmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmmain(QWidget *parent = nullptr);
    ~frmmain() override;

    // The open test this window shows (the program's one model).
    qd::editor::TestModel &model() const { return m_test; }

    // True once a test was created or opened; never cleared.
    bool TestIsOpen = false;
    QString TipTabCaption;    // caption of the tip tab (the test may rename it)
    QString TheoryTabCaption; // caption of the theory tab (the test may rename it)

    // --- Command hub ---
    // Runs toolbar button Index (1 New ... 8 Help); other indexes do nothing.
    void Toolbar1_ButtonClick(int Index);
    // Opens a test file; an empty Path shows the open dialog first. True when a test was opened.
    bool ClickOpenButton(const QString &Path);
    // Shows the editing panes and enables the commands that need an open test.
    void ShowUI();
    // Shows Text in status panel 1 for two seconds.
    void SetStatus(const QString &Text);
    // The Save command (toolbar 3). True when the file was written.
    bool SaveCommand();
    // Makes doc the open test as a new, unsaved test (what an import made). Like New it first
    // offers to save an open test; false when that save failed, and nothing is replaced then.
    bool OpenAsNewTest(const qd::xml::Document &doc);

    // --- The window ---
    // Fills the language menu with the built-in language and the translation libraries.
    void LoadMenuLang();
    // Sets every caption of the window from the string table.
    void UpdateCaptions();
    // Whether a window of that object name is open.
    bool IsLoadForm(const QString &Name) const;
    // The association tick: whether .tst files open in the client.
    void RefreshAssocTick();

    // --- Question editor ---
    // Shows a newly opened or changed test: counts, the question list, the sums, the author.
    void InitControl();
    // Shows question Index in the editing pane.
    void LoadQuestion(int Index);
    // Stores the question text when it was edited and question Index is the one shown.
    void SaveQuestion(int Index);
    // Stores the question box's text as question Index's text.
    void SetQuestion(int Index);
    // Rebuilds the question list: number, type icon and tip and theory marks of each question.
    void RecountQuestion();
    int GetTypeQuest(int Index) const;
    QString GetInstruction(int Index) const;
    QString GetTipQ(int Index) const;
    QString GetTipPoint(int Index) const;
    // Shows question Index's theory part in its frame.
    void GetSelectedInstr(int Index);
    // Shows question Index's tip and tip cost in their frame.
    void GetSelectedTip(int Index);
    void SaveInstruction(int Index);
    void SaveTip();
    // The one selected question; 0 when two or more are selected.
    int GetSelectedQuest() const;
    // Rebuilds the pane's tabs (question, tip, theory) for question Index; Sel: 1 opens the
    // tip tab, 2 the theory tab, 0 the question tab.
    void ReloadVkladki(int Index, int Sel);
    // Reads the captions of the tip and theory tabs from the test (rename_tip, rename_teory).
    void SecondNameForVkladki();
    // Gives question Index a second, empty answer when it has one (batch type change).
    void FillEmptyAnswer(int Index);
    // Stores every editor of the pane that the author may have changed: called before anything
    // that changes the question, the answer or the tab, and before saving and closing, so no
    // typing is lost when a click moves no focus.
    void commitEditors();

    // --- Answers and points ---
    // Stores the answer editors' texts as answer AIndex of question QIndex.
    void SaveAnswers(int QIndex, int AIndex);
    // Stores the right-answer box as `is_right` of the answer.
    void SavePoint(int QIndex, int AIndex);
    // The single-right rule on ticking answer AIndex (Value 1): asks whether it becomes the only
    // right answer. True when the author said no and the tick is to be taken back.
    bool VerifyGoodAnswer(int AIndex, int Value);
    // Shows the current question's points.
    void LoadCommonPoint();
    // Stores the points box as question Index's points.
    void SetCommonPoint(int Index);
    // The sums of points and tip costs in the information pane.
    void RefreshSums();
    void addAnswer();
    void removeAnswer();
    void selectAnswerTab(int M);

    // --- Question list commands ---
    QList<int> selectedQuestions() const;
    void selectQuestions(const QList<int> &numbers);
    // A click in the question list: one question selected is shown, several open the batch panel.
    void lvwQ_Click();
    void selectAll();
    void AddQuestionOfType(int Type);
    void DeleteSelectedQuestions();
    // Opens the batch panel on the type change for the selected questions.
    void ChangeTypeCommand();
    void AddTipCommand();
    void AddInstructionCommand();
    void RemTipCommand();
    void RemInstructionCommand();
    // Builds the preview of the current question from the test's templates.
    void PreparePreview();
    // The question page colour of the test (back_colour) on the preview and the editors.
    void SetBackColour();
    void SetZoom(int Percent);

    // --- Batch panel ---
    // A line of the batch log; Kind 0 information, 1 done, 2 warning.
    void AddLogString(const QString &Text, int Kind);
    // The batch panel's Apply: points, type change and tip costs of the selected questions.
    void cmdApllyFormating_Click();

    // --- File commands ---
    void RunInClient();
    void SaveOldCommand();
    void ShowFileInFileManager();
    void OpenSite();
    void MergeCommand();
    void ShowUpdateWindow();
    void ShowAbout();
    void ChooseLanguage(int Index);
    void ToggleAssociation();
    // Files dropped on the window: the first one opens when it is a test file and no test is
    // open yet; the rest are ignored.
    void DropFiles(const QList<QUrl> &urls);

    // Controls, by their names.
    QToolBar *Toolbar1 = nullptr;
    std::vector<QAction *> ToolbarButtons; // index 0 unused; 1..8
    QWidget *client = nullptr;             // the window's inner area below the menu bar
    // Frame1 answers, Frame2 question, Frame3 preview, Frame4 information, Frame5 theory part,
    // Frame6 question list, Frame7 tip; frmSelect the batch panel.
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr,
              *Frame5 = nullptr, *Frame6 = nullptr, *Frame7 = nullptr, *frmSelect = nullptr;
    QWidget *tbs2Body = nullptr;
    QTabBar *tbs2 = nullptr;                  // the pane's tabs: question, tip, theory
    qd::editor::AnswerTabBar *tbs1 = nullptr; // the answer tabs, one per answer
    QWidget *tbs1Body = nullptr;
    QTreeWidget *lvwQ = nullptr;                           // the question list
    QLabel *lblAddQuest = nullptr, *lblRemQuest = nullptr; // "+" and "-" above the list
    std::vector<QLabel *> Label3;                          // the start hints (no test open)
    RichFormatBox *rtbQ = nullptr, *rtbA = nullptr, *rtbCompl1 = nullptr, *rtbCompl2 = nullptr,
                  *rtbTip = nullptr, *rtbInstr = nullptr;
    QLineEdit *txtInsertAnswer = nullptr; // the answer of a text-input question
    QPushButton *cmdAddQuest = nullptr, *cmdRemQuest = nullptr; // add and remove an answer
    QCheckBox *chkIsRight = nullptr;
    QLineEdit *txtPoint = nullptr, *txtTipPoint = nullptr;
    QLabel *lblPointCaption = nullptr, *lblPointRange = nullptr, *lblPoint = nullptr;
    // Label10 and Label14: the free and the paid tip hint; Label13: the cost is above the points.
    QLabel *lblTipCost = nullptr, *lblTipRange = nullptr, *Label10 = nullptr, *Label13 = nullptr,
           *Label14 = nullptr, *lblInstr = nullptr;
    qd::RichTextView *rtbView = nullptr;
    // chkAutoPreview: the preview is not rebuilt; chkBackColour: the page colour is not shown.
    QCheckBox *chkAutoPreview = nullptr, *chkBackColour = nullptr;
    // The information pane; lblQountAllQuest shows the current question's number.
    QLabel *lblCaptionCurrent = nullptr, *lblQountAllQuest = nullptr, *lblCaptionCount = nullptr,
           *lblCount = nullptr, *lblCaptionPoints = nullptr, *lblCountPoint = nullptr,
           *lblCaptionTipPoints = nullptr, *lblCountTipPoint = nullptr, *lblCaptionAuthor = nullptr,
           *lblAuthor = nullptr;
    // The batch panel: what to change (points, type, tip cost) and the values.
    QCheckBox *chkGSpoint = nullptr, *chkGStype = nullptr, *chkGStipPoint = nullptr;
    QLineEdit *txtPointForSelect = nullptr, *txtPointTipFS = nullptr;
    QLabel *lblGSpointRange = nullptr, *lblGStipRange = nullptr, *Label19 = nullptr;
    QComboBox *cmbListTypeQ = nullptr;        // the type to convert to
    QPushButton *cmdApllyFormating = nullptr; // Apply
    QProgressBar *prbAplly = nullptr;
    QListWidget *lstLogGS = nullptr; // the batch log
    QLabel *stsPanel1 = nullptr, *stsPanel2 = nullptr, *stsPanel3 = nullptr;
    QTimer *tmrBar = nullptr;    // clears status panel 1
    QTimer *tmrUpdate = nullptr; // the automatic update check

    // Menus. mnuSplitTest merges another test's questions in, mnuFromOldTest imports a file of
    // the older program, mnuIntelliImport imports marked-up text, mnuEditBall opens the grading
    // scale, mnuVerifyTest the test check; mnuOnTreeView is the question list's context menu.
    QMenu *mnuFile = nullptr, *mnuImport = nullptr, *mnuExport = nullptr, *mnuConfigTest = nullptr,
          *mnuLang = nullptr, *mnuAboutProg = nullptr, *mnuOnTreeView = nullptr,
          *mnuTypeQuestions = nullptr;
    QAction *mnuNew = nullptr, *mnuOpen = nullptr, *mnuSave = nullptr, *mnuSaveOld = nullptr,
            *mnuShowFileInExplorer = nullptr, *mnuRunInClient = nullptr, *mnuSplitTest = nullptr,
            *mnuIntelliImport = nullptr, *mnuImportCSV = nullptr, *mnuFromOldTest = nullptr,
            *mnuAssoc = nullptr, *mnuExit = nullptr, *mnuCountQuest = nullptr,
            *mnuEditBall = nullptr, *mnuVerifyTest = nullptr, *mnuOption = nullptr,
            *mnuHelp = nullptr, *mnuUpdate = nullptr, *mnuSite = nullptr, *mnuDonate = nullptr,
            *mnuAbout = nullptr, *mnuChangeTypeQ = nullptr, *mnuAddTip = nullptr,
            *mnuAddInstruction = nullptr, *mnuRemTip = nullptr, *mnuRemInstruction = nullptr,
            *mnuDelCurentQ = nullptr;
    std::vector<QAction *> mnuExportWord; // 0 the word processor, 1 that of the office suite
    std::vector<QAction *> mnuAddQuest;   // add a question, by type
    std::vector<QAction *> mnuLanguage;   // the interface languages
    QString mnuSaveTag;                   // "old" while the old-compatible save runs
    QString mnuExportTag;                 // "OO" for the word processor of the office suite

    // The last geometry the layout computed (twips), for tests.
    qd::editor::MainGeometry m_geometry;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Changes the window makes itself are not news to it: an OwnChange in scope marks them.
    struct OwnChange {
        explicit OwnChange(frmmain *w) : window(w) { ++window->m_ownChange; }
        ~OwnChange() { --window->m_ownChange; }
        OwnChange(const OwnChange &) = delete;
        OwnChange &operator=(const OwnChange &) = delete;
        frmmain *window;
    };
    static unsigned changeBit(qd::editor::Change what) { return 1u << unsigned(what); }
    // The model told of a change: one made by another window is shown soon after.
    void onModelChanged(const qd::editor::ChangeEvent &event);
    // Shows what other windows changed since the last call (nothing when nothing changed).
    void showOutsideChanges();
    // Shows the test the model holds now as a newly opened one (New, Open, imports).
    void showNewTest();
    // Shows the settings afresh: author, colours, preview, tab captions.
    void refreshOptions();

    void buildControls();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void connectEditors();
    void applyLayout();
    // Sets the question list's columns to fit their texts; the pane width they need, in pixels.
    int fitQuestionList();
    // Widens the texts of the panes that the design geometry would cut, and moves a text that
    // has no room beside its neighbour onto a row of its own.
    void fitTexts();
    void fitAnswerRows();
    void fitTipFrame();
    void fitPreview();
    void fitBatchPanel();
    // The toolbar's captions on two lines when one line is too wide for the window.
    void fitToolbar();
    QStringList m_toolbarTexts; // the toolbar's captions, each on one line
    bool m_toolbarTwoLines = false;
    int m_toolbarOneLine = 0; // the toolbar's width with its captions on one line
    // After a language switch: the values of the open test in the new captions.
    void refreshFromDocument();
    // A test without questions: empty editors that take no typing.
    void showNoQuestion();
    void placeWidget(QWidget *w, const QString &name);
    void setAnswerTabImage(int M, bool right);
    bool answerTabRight(int M) const;
    void onTbs2Changed();
    void onTbs1Changed();
    void onIsRightReleased();
    void onPointChanged();
    void onTipPointChanged();
    void onBatchPointChanged();
    void onBatchTipChanged();
    void onListTypeClicked(int index);
    void showContextMenu(const QPoint &global);
    void tmrUpdate_Timer();
    bool offerSave(int titleId);
    void setSelectionMode(bool several);
    void showFramesForTab();
    QString answerEditorsText() const;
    bool answerEditorsChanged() const;
    void clearAnswerEditorsChanged();

    qd::editor::TestModel &m_test;
    int m_observer = 0;        // subscription to m_test
    int m_ownChange = 0;       // depth of OwnChange scopes
    unsigned m_pending = 0;    // changeBit()s of changes by other windows not shown yet
    int m_pendingQuestion = 0; // the question of a pending Change::Question (-1: several)
    int m_questionCount = 0;   // question count as the window last counted it
    std::unique_ptr<cPicInMenu> m_menuPictures;
    QPointer<frmUpdate> m_update;
    bool m_loading = false; // editors are being filled from the document
    bool m_closing = false;
    bool m_selecting = false; // the list's selection is being set from code
    int m_shownAnswer = 0;    // answer the editors hold (0: none)
    int m_shownQuestion = 0;  // question the editors hold (0: none)
    int m_tipShown = 0;       // question whose tip the tip editors hold (0: none)
    int m_instrShown = 0;     // question whose theory part rtbInstr holds (0: none)
};

} // namespace editor
