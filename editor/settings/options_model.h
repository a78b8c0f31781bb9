#pragma once
// The test settings dialog without its widgets: what each control holds, how the controls are
// filled from the test's `options`, the rules that tie them together, and what Accept writes.
// The window (frmOptions) only shows this state and forwards the author's changes to it.
#include "platform/xml/xml.h"

#include <QString>
#include <QStringList>

#include <array>

namespace qd::editor {

// The system colour COLOR_WINDOW as option keys store it (2^31 + 5 as a signed 32-bit value).
inline constexpr qint32 kWindowColour = -2147483643;
inline constexpr qint32 kNoColour = -1;

// What a check box or a box of the dialog holds (names are those of the controls).
struct OptionsState {
    // Tab 1, general.
    bool chkRandomQuestions = false;
    bool chkRandomAnswers = false;
    bool chkHardQuest = false;
    int txtHardQuest = 0;
    bool chkAddButtonPrevios = false;
    bool chkDropQuest = false;
    bool chkFullScreen = false;
    bool chkShowAnswer = false;
    // Tab 2, limits.
    bool chkTimeLimit = false;
    int txtTimeLimit = 0;
    int cmbTimeLimit = 0; // 0 warn, 1 stop and score, -1 nothing selected
    bool chkLimitButton = false;
    int optDisableButton = 0; // 0: no return to an answered question, 1: no skipping
    bool chkLingvo = false;
    QStringList cmbLang; // the libraries, then the not-found entry when one was added
    int cmbLangIndex = -1;
    // Tab 3, result.
    bool chkWaitOnResult = false;
    bool chkDisableStandartResult = false;
    bool chkAddPrintButton = false;
    std::array<int, 4> txtMargine{10, 10, 10, 10}; // l, r, t, b
    bool marginWarning = false;                    // Label23 shows the range text
    // Tab 3, mirror file and account.
    bool chkRemoteResult = false;
    QString txtUNCPath;
    bool chkNeedNTAuth = false;
    QString txtNTLogin;
    QString txtNTPass;            // what the author typed; never the stored password
    bool passPlaceholder = false; // the box shows the placeholder, the stored password stays
    bool passWasChange = false;   // lblPassWasChange's tag: a password was typed
    // Tab 4, templates and colours.
    bool chkBackColour = true;
    qint32 pctBackColor = kWindowColour; // colour values (system colours included)
    bool chkHighLight = true;
    qint32 pctHighLight = kNoColour;
    // Tab 5, security.
    QString txtPass;
    QString txtTipPass;
    QString txtPassView;
    QString AuthorText;
    bool chkPublished = false;
    // Tab 6, description.
    QString txtTip;
    bool chkBeforeTest = false;
    QString DescriptionRTF;
    // Tab 7, theory part.
    bool chkDisableTip = false;
    bool chkRenameTip = false;
    QString txtRenameTip;
    bool chkRenameTeory = false;
    QString txtRenameTeory;
    // Tabs 8 and 9, matching and ordering questions.
    int cmbCompl = 0;
    bool chkComplButtonUD = false;
    bool chkComplLink = false;
    int cmbOrder = 0;
    bool chkOrderButtonUD = false;
    bool chkOrderLink = false;
};

// Where the dialog's controls are enabled or visible, as the rules make them from the state.
struct OptionsView {
    bool timeLimitShown = false; // txtTimeLimit, Label2, cmbTimeLimit, Label8
    bool limitOptionsEnabled = false;
    bool langListShown = false;
    bool marginsShown = false;
    bool pathEnabled = false;     // txtUNCPath, cmdBrowse
    bool needAuthEnabled = false; // chkNeedNTAuth
    bool accountEnabled = false;  // txtNTLogin, txtNTPass, cmdVerifyNT
    bool renameTipShown = false;
    bool renameTeoryShown = false;
    bool complLinkEnabled = false;
    bool orderLinkEnabled = false;
    int complDescId = 386; // text of lblCopmlDesc
    int orderDescId = 386;
    int renameTipWarningId = 0; // 545 when the name is empty, else 0
    int renameTeoryWarningId = 0;
};

// The outcome of the mirror path check; `textId` 0 means accepted.
struct PathCheck {
    int textId = 0;
    QString message; // the text to show (with its placeholder filled)
};
// Checks a mirror path (already trimmed): no control characters or line breaks, none of
// * ? " < > |, a colon only where a drive letter stands, and one of the forms the client can
// write: an absolute path, \\host\share\... or smb://host[:port]/share/...
PathCheck checkMirrorPath(const QString &path);
// `options` of the test, created before the grading scale when the test lacks it (null when no
// test is open).
qd::xml::Node ensureOptions(qd::xml::Document test);
// A name chosen in the save dialog: ".rst" appended when it lacks that extension.
QString withResultExtension(const QString &name, bool *added = nullptr);

class OptionsModel {
public:
    struct Environment {
        int questionCount = 0;
        QStringList libraries;                    // translation libraries, without ".dll"
        qint32 previewBackColour = kWindowColour; // the main window's preview background
        qint32 buttonFaceColour = -2147483633;    // COLOR_BTNFACE
    };

    // Fills the state from the test and appends the keys the dialog adds that it lacks (a test
    // without `options` gets nothing and reads every default).
    void load(qd::xml::Document test, const Environment &env);

    OptionsState s;
    OptionsView view() const;

    // Rules of the controls (each as the author's change of that control).
    void setTimeLimit(bool on);
    void typeTimeLimit(int minutes);
    void setHardQuest(bool on);
    void typeHardQuest(int count);
    void setLimitButton(bool on) { s.chkLimitButton = on; }
    void setLingvo(bool on) { s.chkLingvo = on; }
    void setAddPrintButton(bool on) { s.chkAddPrintButton = on; }
    void typeMargin(int index, int mm);
    void leaveMargin(int index);
    void setRemoteResult(bool on);
    void setNeedNTAuth(bool on);
    void passwordFocusIn();
    void passwordEdited(const QString &text);
    void passwordFocusOut();
    // Colour check boxes: `chosen` is the colour dialog's answer (-1: cancelled) when ticking.
    void setBackColour(bool on, qint64 chosen = -1);
    void setHighLight(bool on, qint64 chosen = -1);
    void setRenameTip(bool on);
    void setRenameTeory(bool on);
    void setComplButtonUD(bool on);
    void setOrderButtonUD(bool on);
    // The author input box's answer: a blank one changes nothing.
    void enterAuthor(const QString &answer);
    void setDescription(const QString &rtf);

    // The password that the account test uses: the stored one while the placeholder shows.
    QString logonPassword() const;

    enum class AcceptResult { Written, SamePasswords, BadPath };
    // Checks, then writes every key the dialog edits; nothing is written when a check fails.
    AcceptResult accept();
    // The path check's refusal of the last accept() that returned BadPath.
    PathCheck lastPathCheck() const { return m_pathCheck; }

private:
    qd::xml::Node options() const;
    QString stored(QStringView key) const;

    qd::xml::Document m_test;
    Environment m_env;
    PathCheck m_pathCheck;
};

} // namespace qd::editor
