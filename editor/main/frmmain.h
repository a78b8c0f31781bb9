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
    QString TipTabCaption;
    QString TheoryTabCaption;

    // --- Command hub ---
    // Runs toolbar button Index (1 New ... 8 Help); other indexes do nothing.
    void Toolbar1_ButtonClick(int Index);
    // Opens a test file; an empty Path shows the open dialog first. True when a test was opened.
    bool ClickOpenButton(const QString &Path);
    void ShowUI();
    // Shows Text in status panel 1 for two seconds.
    void SetStatus(const QString &Text);
    // The Save command (toolbar 3). True when the file was written.
    bool SaveCommand();
    // Makes doc the open test as a new, unsaved test (what an import made). Like New it first
    // offers to save an open test; false when that save failed, and nothing is replaced then.
    bool OpenAsNewTest(const qd::xml::Document &doc);

    // --- The window ---
    void LoadMenuLang();
    void UpdateCaptions();
    bool IsLoadForm(const QString &Name) const;
    // The association tick: whether .tst files open in the client.
    void RefreshAssocTick();

    // --- Question editor ---
    void InitControl();
    void LoadQuestion(int Index);
    void SaveQuestion(int Index);
    void SetQuestion(int Index);
    void RecountQuestion();
    int GetTypeQuest(int Index) const;
    QString GetInstruction(int Index) const;
    QString GetTipQ(int Index) const;
    QString GetTipPoint(int Index) const;
    void GetSelectedInstr(int Index);
    void GetSelectedTip(int Index);
    void SaveInstruction(int Index);
    void SaveTip();
    int GetSelectedQuest() const;
    void ReloadVkladki(int Index, int Sel);
    void SecondNameForVkladki();
    void FillEmptyAnswer(int Index);
    // Stores every editor of the pane that the author may have changed: called before anything
    // that changes the question, the answer or the tab, and before saving and closing, so no
    // typing is lost when a click moves no focus.
    void commitEditors();

    // --- Answers and points ---
    void SaveAnswers(int QIndex, int AIndex);
    void SavePoint(int QIndex, int AIndex);
    bool VerifyGoodAnswer(int AIndex, int Value);
    void LoadCommonPoint();
    void SetCommonPoint(int Index);
    void RefreshSums();
    void addAnswer();
    void removeAnswer();
    void selectAnswerTab(int M);

    // --- Question list commands ---
    QList<int> selectedQuestions() const;
    void selectQuestions(const QList<int> &numbers);
    void lvwQ_Click();
    void selectAll();
    void AddQuestionOfType(int Type);
    void DeleteSelectedQuestions();
    void ChangeTypeCommand();
    void AddTipCommand();
    void AddInstructionCommand();
    void RemTipCommand();
    void RemInstructionCommand();
    void PreparePreview();
    void SetBackColour();
    void SetZoom(int Percent);

    // --- Batch panel ---
    void AddLogString(const QString &Text, int Kind);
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
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr,
              *Frame5 = nullptr, *Frame6 = nullptr, *Frame7 = nullptr, *frmSelect = nullptr;
    QWidget *tbs2Body = nullptr;
    QTabBar *tbs2 = nullptr;
    QTabBar *tbs1 = nullptr;
    QWidget *tbs1Body = nullptr;
    QTreeWidget *lvwQ = nullptr;
    QLabel *lblAddQuest = nullptr, *lblRemQuest = nullptr;
    std::vector<QLabel *> Label3;
    RichFormatBox *rtbQ = nullptr, *rtbA = nullptr, *rtbCompl1 = nullptr, *rtbCompl2 = nullptr,
                  *rtbTip = nullptr, *rtbInstr = nullptr;
    QLineEdit *txtInsertAnswer = nullptr;
    QPushButton *cmdAddQuest = nullptr, *cmdRemQuest = nullptr;
    QCheckBox *chkIsRight = nullptr;
    QLineEdit *txtPoint = nullptr, *txtTipPoint = nullptr;
    QLabel *lblPointCaption = nullptr, *lblPointRange = nullptr, *lblPoint = nullptr;
    QLabel *lblTipCost = nullptr, *lblTipRange = nullptr, *Label10 = nullptr, *Label13 = nullptr,
           *Label14 = nullptr, *lblInstr = nullptr;
    qd::RichTextView *rtbView = nullptr;
    QCheckBox *chkAutoPreview = nullptr, *chkBackColour = nullptr;
    QLabel *lblCaptionCurrent = nullptr, *lblQountAllQuest = nullptr, *lblCaptionCount = nullptr,
           *lblCount = nullptr, *lblCaptionPoints = nullptr, *lblCountPoint = nullptr,
           *lblCaptionTipPoints = nullptr, *lblCountTipPoint = nullptr, *lblCaptionAuthor = nullptr,
           *lblAuthor = nullptr;
    QCheckBox *chkGSpoint = nullptr, *chkGStype = nullptr, *chkGStipPoint = nullptr;
    QLineEdit *txtPointForSelect = nullptr, *txtPointTipFS = nullptr;
    QLabel *lblGSpointRange = nullptr, *lblGStipRange = nullptr, *Label19 = nullptr;
    QComboBox *cmbListTypeQ = nullptr;
    QPushButton *cmdApllyFormating = nullptr;
    QProgressBar *prbAplly = nullptr;
    QListWidget *lstLogGS = nullptr;
    QLabel *stsPanel1 = nullptr, *stsPanel2 = nullptr, *stsPanel3 = nullptr;
    QTimer *tmrBar = nullptr;
    QTimer *tmrUpdate = nullptr;

    // Menus.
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
    std::vector<QAction *> mnuExportWord;
    std::vector<QAction *> mnuAddQuest;
    std::vector<QAction *> mnuLanguage;
    QString mnuSaveTag;   // "old" while the old-compatible save runs
    QString mnuExportTag; // "OO" for the word processor of the office suite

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
