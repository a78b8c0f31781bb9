// The command hub (toolbar and the menu entries that press its buttons) and the file commands.
#include "editor/main/frmmain.h"

#include "common/mdlBrowse.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/testfile.h"
#include "editor/exchange/frmSaveOld.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/frmUpdate.h"
#include "editor/main/mdlCommonFunction.h"
#include "editor/main/shell_commands.h"
#include "editor/settings/editor_windows.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

using mdlLanguage::GetLangString;
namespace editor {

namespace cf = mdlCommonFunction;

// Runs the editor's commands: the toolbar buttons, opening, saving, merging, starting the client,
// the update check, and the mouse and key events the window intercepts from its controls. Commands
// that read or replace the test call commitEditors first, so that m_test holds what is still
// sitting in the text boxes. New, open and open-as-new ask through offerSave before they hand
// m_test another document and call showNewTest. Dialogs reached through editorWindows() work on
// the model directly, so showOutsideChanges follows them, with m_pending collecting the change
// bits.
void frmmain::Toolbar1_ButtonClick(int Index) {
    if (Index < 1 || Index > 8)
        return;
    commitEditors();
    auto &windows = qd::editor::editorWindows();
    switch (Index) {
    case 1: { // New
        // TestIsOpen is tested first, so the save question appears only when there is an open test
        // to lose.
        if (TestIsOpen && !offerSave(187))
            return;
        const OwnChange own(this);
        m_test.newTest();
        showNewTest();
        break;
    }
    case 2:
        ClickOpenButton(QString());
        break;
    case 3:
        SaveCommand();
        break;
    case 4: {
        // An entry of editorWindows() may be empty, so it is tested before the call. ShowUI
        // disables the matching toolbar button by the same test.
        if (!windows.countQuestions)
            return;
        windows.countQuestions(this, m_test);
        // The dialog changes the test through the model; a count changed behind its back is
        // shown all the same.
        if (m_test.questionCount() != m_questionCount)
            m_pending |= changeBit(qd::editor::Change::Questions);
        showOutsideChanges();
        break;
    }
    case 5:
        if (windows.gradingScale) {
            windows.gradingScale(this, m_test);
            showOutsideChanges();
        }
        break;
    case 6:
        if (windows.testCheck) {
            windows.testCheck(this, m_test);
            showOutsideChanges();
        }
        break;
    case 7: {
        if (!windows.options)
            return;
        windows.options(this, m_test, -1);
        // The settings are shown afresh whether or not the dialog announced its change.
        m_pending |= changeBit(qd::editor::Change::Options);
        showOutsideChanges();
        break;
    }
    case 8: {
        const QString help = cf::AddBackslash(cf::AppPath()) + QStringLiteral("help.chm");
        if (!mdlBrowse::FileExists(help)) {
            qd::msgBox(212, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 195, this);
            return;
        }
        qd::shell::openFile(help);
        break;
    }
    }
}

// Returns true when the caller may go on. No gives true at once without saving; Yes gives the
// result of SaveCommand, so a save that does not end as Saved makes the caller leave the open test
// in place. titleId only selects the caption of the box.
bool frmmain::offerSave(int titleId) {
    const qd::MsgResult answer = qd::msgBoxText(
        mdlLanguage::GetLangStringFormat(183, "|1", m_test.title()), qd::MsgIcon::Question,
        qd::MsgButtons::YesNo, GetLangString(titleId), this, 183, titleId);
    // The author asked to keep the test: it is not replaced unless it was really written.
    return answer != qd::MsgResult::Yes || SaveCommand();
}

bool frmmain::OpenAsNewTest(const qd::xml::Document &doc) {
    commitEditors();
    if (TestIsOpen && !offerSave(187))
        return false;
    const OwnChange own(this);
    // The empty path marks a test that has no file yet, where ClickOpenButton passes the chosen
    // file. RunInClient and ShowFileInFileManager do nothing while the path is empty.
    m_test.replaceDocument(doc, QString(), GetLangString(190));
    showNewTest();
    return true;
}

bool frmmain::SaveCommand() {
    if (!TestIsOpen)
        return false;
    commitEditors();
    // SaveTest works on local copies of the path and title, and both are written back to the model
    // afterwards whatever the outcome, so they must come back usable from a failed save too.
    QString path = m_test.path(), title = m_test.title();
    qd::xml::Document doc = m_test.document();
    // The tag is "old" only while SaveOldCommand is calling; at other times this argument is
    // false.
    const cf::SaveResult r = cf::SaveTest(doc, path, title, mnuSaveTag == u"old", this);
    m_test.setPath(path);
    m_test.setTitle(title);
    if (!r.caption.isEmpty())
        setWindowTitle(r.caption);
    if (!r.status.isEmpty())
        SetStatus(r.status);
    // The two menu entries need a file on disk, so they are enabled only when the save allows it
    // and the model has a path.
    if (r.enableFileCommands && !m_test.path().isEmpty()) {
        mnuShowFileInExplorer->setEnabled(true);
        mnuRunInClient->setEnabled(true);
    }
    return r.outcome == cf::SaveResult::Outcome::Saved;
}

// Opens the test at Path, or asks for a file when Path is empty. The save question comes before
// the file dialog, and the new file is read into a local document, so a cancelled dialog or an
// unreadable file returns false with the open test still loaded.
bool frmmain::ClickOpenButton(const QString &Path) {
    commitEditors();
    if (TestIsOpen && !offerSave(191))
        return false;
    QString path = Path;
    if (path.isEmpty()) {
        // The filter is a row of name and pattern pairs divided by bars: first the *.tst files,
        // then all files.
        const QString filter = GetLangString(192) + QStringLiteral(" (*.tst)|*.tst|") +
                               GetLangString(193) + QStringLiteral(" (*.*)|*.*");
        path = mdlBrowse::TrimNulls(mdlBrowse::ShowOpen(this, filter, QString(), cf::AppPath()));
    }
    if (path.isEmpty())
        return false;
    qd::xml::Document doc;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = cf::OpenTestFile(doc, path) && qd::isTestDocument(doc);
    // Qt keeps override cursors on a stack, so this call must match the one above. It stands
    // before the check of ok so that the error box does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        qd::msgBox(194, qd::MsgIcon::Critical, qd::MsgButtons::Ok, 195, this);
        return false;
    }
    const OwnChange own(this);
    m_test.replaceDocument(doc, path, mdlBrowse::GetFileTitle(path));
    showNewTest();
    return true;
}

void frmmain::ShowUI() {
    for (QWidget *w : {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(Frame2),
                       static_cast<QWidget *>(Frame3), static_cast<QWidget *>(Frame4),
                       static_cast<QWidget *>(Frame6)})
        w->show();
    tbs2->show();
    tbs2Body->show();
    for (QLabel *hint : Label3)
        hint->hide();
    const auto &windows = qd::editor::editorWindows();
    // The indexes are the button numbers that Toolbar1_ButtonClick switches on: 3 saves, 4 to 7
    // open windows. Those four are enabled only if their window is registered, otherwise a click
    // would do nothing.
    ToolbarButtons[3]->setEnabled(true);
    ToolbarButtons[4]->setEnabled(bool(windows.countQuestions));
    ToolbarButtons[5]->setEnabled(bool(windows.gradingScale));
    ToolbarButtons[6]->setEnabled(bool(windows.testCheck));
    ToolbarButtons[7]->setEnabled(bool(windows.options));
    mnuConfigTest->setEnabled(true);
    mnuSave->setEnabled(true);
    mnuSaveOld->setEnabled(true);
    mnuSplitTest->setEnabled(true);
}

void frmmain::tmrUpdate_Timer() {
    // Nothing is asked while another window is active or a modal dialog is open. Returning before
    // stop() leaves a repeating timer free to try again at its next tick.
    if (QApplication::activeWindow() != this || QApplication::activeModalWidget())
        return;
    tmrUpdate->stop();
    const QString admin = QStringLiteral("Admin");
    // The default "-1" stands for a question not yet answered. After the answer, "1" starts the
    // hidden check and "0" does nothing.
    const QString value =
        qd::settings::getSetting(admin, QStringLiteral("autoupdate"), QStringLiteral("-1"));
    const auto startHidden = [this] {
        // At most one hidden update window is kept. It is created here but not shown; its only
        // visible effect is the text that notifyNewer puts in stsPanel3.
        if (m_update)
            return;
        m_update = new frmUpdate(this);
        m_update->notifyNewer = [this](const QString &text, const QString &tip) {
            stsPanel3->setText(text);
            stsPanel3->setToolTip(tip);
        };
    };
    if (value == u"-1") {
        const qd::MsgResult answer =
            qd::msgBoxText(GetLangString(240), qd::MsgIcon::Question, qd::MsgButtons::YesNo,
                           GetLangString(241), this, 240, 241);
        if (answer == qd::MsgResult::Yes) {
            qd::settings::saveSetting(admin, QStringLiteral("AutoUpdate"), QStringLiteral("1"));
            startHidden();
        } else {
            qd::settings::saveSetting(admin, QStringLiteral("AutoUpdate"), QStringLiteral("0"));
        }
    } else if (value == u"1" && stsPanel3->text().isEmpty()) {
        startHidden();
    }
}

void frmmain::ShowUpdateWindow() {
    // The hidden window is destroyed first, so that it and the one opened here do not exist side
    // by side. The new one lives on the stack and is gone once exec returns.
    if (m_update)
        delete m_update.data();
    frmUpdate window(this);
    window.notifyNewer = [this](const QString &text, const QString &tip) {
        stsPanel3->setText(text);
        stsPanel3->setToolTip(tip);
    };
    window.exec();
}

// --- File commands ---

void frmmain::RunInClient() {
    // The client is given a file path, so a test that was never saved cannot be started.
    if (m_test.path().isEmpty())
        return;
    commitEditors();
    if (qd::msgBox(177, qd::MsgIcon::Question, qd::MsgButtons::YesNo, 178, this) ==
        qd::MsgResult::Yes)
        SaveCommand();
    // The path is read again here because SaveCommand may just have changed it. After No, the
    // client gets the file as it is on disk, without the unsaved edits.
    qd::editor::startClient(m_test.path());
}

void frmmain::SaveOldCommand() {
    if (!TestIsOpen)
        return;
    commitEditors();
    // The check reads the model, so it must come after commitEditors; otherwise a question still
    // being typed would be judged by its earlier content.
    const QList<int> refused = qd::editor::questionsOldVersionsCannotKeep(m_test.document());
    if (!refused.isEmpty()) {
        frmSaveOld::showFor(this, refused);
        return;
    }
    // SaveCommand picks the format by this tag. It has to be cleared right after, or the next
    // ordinary save would use the old format too.
    mnuSaveTag = QStringLiteral("old");
    SaveCommand();
    mnuSaveTag.clear();
}

void frmmain::ShowFileInFileManager() {
    if (!m_test.path().isEmpty())
        qd::editor::showInFileManager(m_test.path());
}

void frmmain::OpenSite() {
    qd::editor::openWebAddress(qd::editor::siteAddress());
}

void frmmain::MergeCommand() {
    if (!TestIsOpen)
        return;
    commitEditors();
    if (qd::msgBox(218, qd::MsgIcon::Question, qd::MsgButtons::YesNo, 219, this) !=
        qd::MsgResult::Yes)
        return;
    const QString filter = GetLangString(192) + QStringLiteral(" (*.tst)|*.tst|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    const QString path =
        mdlBrowse::TrimNulls(mdlBrowse::ShowOpen(this, filter, QString(), cf::AppPath()));
    if (path.isEmpty()) {
        SetStatus(GetLangString(224));
        return;
    }
    qd::xml::Document other;
    if (!cf::OpenTestFile(other, path) || !qd::isTestDocument(other)) {
        qd::msgBox(194, qd::MsgIcon::Critical, qd::MsgButtons::Ok, 195, this);
        return;
    }
    // The plan is made before merging, because plan.present must be the number of questions the
    // test had before any were copied.
    const qd::editor::MergePlan plan = qd::editor::planMerge(m_test.document(), other);
    if (qd::msgBoxText(plan.question, qd::MsgIcon::Question, qd::MsgButtons::YesNo,
                       GetLangString(219), this, plan.overLimit ? 245 : 220,
                       219) != qd::MsgResult::Yes)
        return;
    const OwnChange own(this);
    const int copied = m_test.merge(other);
    qd::msgBoxText(mdlLanguage::GetLangStringFormat(221, "|1", copied) + QStringLiteral("\r\n") +
                       mdlLanguage::GetLangStringFormat(222, "|1", cf::GetQuestionCount()),
                   qd::MsgIcon::Information, qd::MsgButtons::Ok, GetLangString(223), this, 221,
                   223);
    // Goes to the first copied question. With 10 questions present and 5 copied, min(11, 15) gives
    // 11; if nothing was copied, min(11, 10) stays on the last question.
    const int first = std::min(plan.present + 1, cf::GetQuestionCount());
    // The order matters: InitControl rebuilds the question list, whose marks LoadQuestion needs
    // for its tabs, and it writes the former question number into the label, which the next line
    // replaces. The current question must be set before LoadQuestion, which takes the type and
    // answers from it.
    InitControl();
    lblQountAllQuest->setText(QString::number(first));
    m_test.setCurrentQuestion(first);
    LoadQuestion(first);
    selectQuestions({first});
}

// --- Events of the controls ---

bool frmmain::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (auto *box = qobject_cast<QLineEdit *>(watched);
            box && (box == txtPoint || box == txtTipPoint || box == txtPointForSelect ||
                    box == txtPointTipFS)) {
            // Keys without printable text, such as Backspace and the arrows, skip this test and
            // reach the box as usual.
            const QString text = key->text();
            if (!text.isEmpty() && text[0].isPrint()) {
                // Only digits and a decimal separator are typed into a number box.
                if (!qd::editor::pointsKeyAllowed(text[0]))
                    return true;
            }
        }
        if (watched == lvwQ && key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            selectAll();
            return true;
        }
    }
    if (type == QEvent::MouseButtonPress) {
        // Mouse events of the list arrive at its viewport, key events at the list itself. The
        // press is only used to store the editors before the selection moves; false lets the list
        // handle it.
        if (watched == lvwQ->viewport()) {
            commitEditors();
            return false;
        }
    }
    if (type == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == lvwQ->viewport() && mouse->button() == Qt::RightButton) {
            showContextMenu(mouse->globalPosition().toPoint());
            return true;
        }
        if (watched == lblAddQuest) {
            commitEditors();
            mnuTypeQuestions->popup(lblAddQuest->mapToGlobal(QPoint(lblAddQuest->height(), 0)));
            return true;
        }
        if (watched == lblRemQuest) {
            DeleteSelectedQuestions();
            return true;
        }
        if (watched == stsPanel3) {
            // The panel has text only after an update window has reported through notifyNewer, so
            // a click on the empty panel is swallowed without effect.
            if (!stsPanel3->text().isEmpty())
                ShowUpdateWindow();
            return true;
        }
        if (watched == lblAuthor) {
            if (auto show = qd::editor::editorWindows().options) {
                commitEditors();
                show(this, m_test, 4);
                m_pending |= changeBit(qd::editor::Change::Options);
                showOutsideChanges();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace editor
