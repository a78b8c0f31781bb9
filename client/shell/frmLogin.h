#pragma once
// The login window: the test choice, what the test tells about itself, how many questions, the
// test taker's name and group, the interface language, and Start.
#include "client/shell/login_rules.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QStatusBar;
class TextScr;

namespace client {

class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    bool TestIsOpen = false;
    bool UserNameOk = false;
    QString TestPath;          // a test chosen outside the program folder
    bool LangListBusy = false; // the language list is being set by code

    void UpdateLang();
    // "Quadrell - <login> - <test>" (the test part once one is chosen).
    QString caption() const;
    void LoadMenuLang();
    void SetTestLang();

    QComboBox *cmbTest = nullptr;
    QPushButton *Command2 = nullptr; // browse
    QLabel *lblCountQuest = nullptr;
    TextScr *TextScr1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txtUserGroup = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lblTip = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QLabel *StatusPanel2 = nullptr;
    QComboBox *cmbLang = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *Command1 = nullptr; // Start

    // Colours of the labels that tell a choice's state.
    static constexpr int ColourBad = 128;
    static constexpr int ColourGood = 32768;
    static constexpr int ColourGrey = 4210752;
    static int labelColour(const QLabel *label); // as &H00BBGGRR; -1 when never set

    // Makes the test window that Start shows; tests put their own here.
    static std::function<QWidget *()> makeTestWindow;

public slots:
    void cmbTest_Click();
    void Command1_Click();
    void Command2_Click();
    void cmbLang_Click();
    void txtUserName_Change();
    void txtUserGroup_Change();
    void lblVersion_Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void applyTestOption(const QString &value, qd::login::TestOptionState &state);
    void listFolder(const QString &folder, bool anyCase);
    void selectFile(const QString &fileName);
    void showCountChoice(bool fixed, int value);
    void hideCount();
    static void setLabelColour(QLabel *label, int colour);

    QString m_file1Folder;
    int m_questionCount = 0;
};

} // namespace client
