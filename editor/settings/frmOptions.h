#pragma once
// The test settings dialog: nine tabs over the options of the open test. The load, the rules
// and Accept live in OptionsModel; this window shows the model's state and forwards changes.
#include "editor/settings/options_model.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace editor {

// The tab strip (tbs1): the captions in as many rows as they need, the row of tab 1 next to the
// pages. Tabs are numbered from 1.
class OptionsTabStrip : public QWidget {
    Q_OBJECT
public:
    explicit OptionsTabStrip(QWidget *parent = nullptr);

    void setTabs(const QStringList &captions, const QStringList &toolTips);
    int count() const { return int(m_captions.size()); }
    int selected() const { return m_selected; }
    void select(int tab); // emits clicked when the tab changes
    // Top of a tab's rectangle in pixels, and the height of the tab rows.
    int tabTop(int tab) const;
    int rowsHeight() const;
    QRect tabRect(int tab) const;
    // Places the tabs in rows for the strip's present width.
    void arrange();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool event(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QStringList m_captions, m_toolTips;
    QList<QRect> m_rects;
    int m_selected = 1;
    int m_rowHeight = 0;
};

class frmOptions : public QDialog {
    Q_OBJECT
public:
    frmOptions(const qd::xml::Document &test, const qd::editor::OptionsModel::Environment &env,
               QWidget *parent = nullptr);
    ~frmOptions() override;

    qd::editor::OptionsModel model;
    // The start description while the dialog is open (read and written by frmEditDescr).
    QString &DescriptionRTF() { return model.s.DescriptionRTF; }

    void tbs1_Click();
    // Selects tab `tab` (1-based) as a click would.
    void selectTab(int tab);
    int selectedTab() const;
    // True when the dialog wrote and closed.
    bool cmdAccept_Click();
    void cmdCancel_Click();
    void UpdateLang();
    // Accept wrote the options, or a template editor wrote its template.
    bool changedTest() const { return m_changed; }

    OptionsTabStrip *tbs1 = nullptr;
    std::vector<QWidget *> frmTab;
    QPushButton *cmdAccept = nullptr, *cmdCancel = nullptr;
    // Tab 1.
    QCheckBox *chkRandomQuestions, *chkRandomAnswers, *chkHardQuest, *chkAddButtonPrevios,
        *chkDropQuest, *chkFullScreen, *chkShowAnswer;
    QSpinBox *txtHardQuest;
    QLabel *Label6;
    // Tab 2.
    QCheckBox *chkTimeLimit, *chkLimitButton, *chkLingvo;
    QSpinBox *txtTimeLimit;
    QLabel *Label8, *Label2, *Label16, *Label17;
    QComboBox *cmbTimeLimit, *cmbLang;
    QGroupBox *Frame2;
    std::array<QRadioButton *, 2> optDisableButton;
    std::array<QLabel *, 2> Label18;
    // Tab 3.
    QCheckBox *chkWaitOnResult, *chkDisableStandartResult, *chkAddPrintButton, *chkRemoteResult,
        *chkNeedNTAuth;
    QPushButton *cmdEditTemplateResult, *cmdVerifyNT;
    QToolButton *cmdBrowse;
    std::array<QSpinBox *, 4> txtMargine; // l, r, t, b
    QLabel *Label15, *Label19, *Label20, *Label21, *Label22, *Label23, *Label9, *Label10, *Label11,
        *Label12, *lblPassWasChange;
    QLineEdit *txtUNCPath, *txtNTLogin, *txtNTPass;
    // Tab 4.
    QPushButton *Command1, *cmdEditCommonTemplate, *cmdEditTemplateAnswer;
    QGroupBox *Frame1;
    QCheckBox *chkBackColour, *chkHighLight;
    QLabel *pctBackColor, *pctHighLight;
    // Tab 5.
    QLineEdit *txtPass, *txtTipPass, *txtPassView;
    QCheckBox *chkShowPass, *chkShowPassView, *chkPublished;
    QLabel *Label1, *Label3, *Label4, *Label7, *Label29, *Label27, *Label30, *Label14, *lblAuthor,
        *Label13;
    // Tab 6.
    QLabel *Label5;
    QPlainTextEdit *txtTip;
    QCheckBox *chkBeforeTest;
    QPushButton *cmdEditDescription;
    // Tab 7.
    QCheckBox *chkDisableTip, *chkRenameTip, *chkRenameTeory;
    QLineEdit *txtRenameTip, *txtRenameTeory;
    QLabel *lblRenameTip, *lblRenameTeory;
    // Tabs 8 and 9.
    QLabel *Label24, *Label26, *lblCopmlDesc, *Label28, *Label25, *lblOrderDesc;
    QComboBox *cmbCompl, *cmbOrder;
    QCheckBox *chkComplButtonUD, *chkComplLink, *chkOrderButtonUD, *chkOrderLink;

    // Actions behind controls (also driven by the tests).
    void cmdBrowse_Click();
    void cmdVerifyNT_Click();
    void lblAuthor_Click();
    void pickBackColour();
    void pickHighLight();
    // The path check when the focus leaves txtUNCPath; false when refused (the focus stays).
    bool txtUNCPath_Validate();
    // The account password's placeholder is showing.
    bool passwordPlaceholderShown() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTab1(QWidget *f);
    void buildTab2(QWidget *f);
    void buildTab3(QWidget *f);
    void buildTab4(QWidget *f);
    void buildTab5(QWidget *f);
    void buildTab6(QWidget *f);
    void buildTab7(QWidget *f);
    void buildTab8(QWidget *f, bool order);
    void connectControls();
    void applyLayout();
    // Shows the model's state in the controls (signals blocked).
    void refresh();
    void showPathRefusal(const qd::editor::PathCheck &check);

    qd::xml::Document m_test;
    bool m_refreshing = false;
    bool m_checkingPath = false;
    bool m_changed = false;
};

// Installs the settings dialog into the main window's seam.
void installOptionsWindow();

} // namespace editor
