#pragma once
// The splash screen at start-up and the about box of the client and the results viewer (the
// editor's about box is the same window). It opens the program's main window and goes away when
// its timer runs out, when it is clicked or when it loses the focus, whichever comes first; only
// the first of these does anything.
#include "common/program_icon.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QTimer;

class frmSplashScreen : public QWidget {
    Q_OBJECT
public:
    using Program = qd::Program;

    // `showMainWindow` opens (or brings forward) the program's main window.
    frmSplashScreen(Program program, std::function<void()> showMainWindow,
                    QWidget *parent = nullptr);

    // The settings section of the program: "Admin", "Client", "Report".
    static QString settingsSection(Program program);
    // Whether the user chose not to see the splash screen at start-up (the box of this window).
    static bool switchedOff(Program program);
    // The version label's text: id 255 with "major.minor" CR LF and the revision, one blank after.
    static QString versionText(const QString &version);
    // The same for this program's version, with the line end a label shows.
    static QString versionLabel();

    // How long the splash screen stays at start-up; tests shorten it.
    inline static int displayMilliseconds = 1500;

    QTimer *Timer1 = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *Label1 = nullptr;  // caption of Check1
    QLabel *Label4 = nullptr;  // contact hint
    QLabel *Label5 = nullptr;  // e-mail address
    QLabel *Label9 = nullptr;  // web site
    QLabel *Label10 = nullptr; // rights
    QLabel *Label11 = nullptr; // short name
    QLabel *Label12 = nullptr; // description
    QLabel *lblVersion = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblLang = nullptr;
    QLabel *lblTranslater = nullptr; // with lblLang hidden when the language names no translator

public slots:
    // Opens the main window and removes this one; later calls do nothing.
    void Timer1_Timer();
    void Check1_Click();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    Program m_program;
    std::function<void()> m_showMainWindow;
    bool m_done = false;
    bool m_wasActive = false;
    bool m_placed = false;
};
