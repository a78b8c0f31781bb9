// The question list and its commands, the tip and theory commands, and the batch panel.
#include "editor/main/frmmain.h"

#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/editor_icons.h"
#include "editor/main/frmDialog.h"
#include "editor/main/mdlCommonFunction.h"
#include "editor/main/mdlSizeForm.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTime>
#include <QTreeWidget>

using mdlLanguage::GetLangString;
using qd::xml::Node;
namespace editor {

namespace cf = mdlCommonFunction;

// Question numbers are 1-based while rows are 0-based, so row 0 yields 1. The result is in
// ascending list order, and it is empty when nothing is selected.
QList<int> frmmain::selectedQuestions() const {
    QList<int> out;
    for (int i = 0; i < lvwQ->topLevelItemCount(); ++i)
        if (lvwQ->topLevelItem(i)->isSelected())
            out << i + 1;
    return out;
}

// Replaces the selection with the given 1-based question numbers. A number without a row is
// skipped, because topLevelItem returns null outside the list. m_selecting stays true for the
// whole change, as the list passes through an empty and then a partial selection before it is
// complete.
void frmmain::selectQuestions(const QList<int> &numbers) {
    m_selecting = true;
    lvwQ->clearSelection();
    QTreeWidgetItem *last = nullptr;
    for (int n : numbers) {
        if (QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1)) {
            item->setSelected(true);
            last = item;
        }
    }
    if (last) {
        // NoUpdate moves the current row without touching the selection; the plain overload could
        // reduce a selection of several rows to this one.
        lvwQ->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
        lvwQ->scrollToItem(last);
    }
    m_selecting = false;
}

// Swaps the tab pages for the batch panel and back. The title counts the selected rows at the
// moment of the call, so the selection has to be changed before this is called.
void frmmain::setSelectionMode(bool several) {
    if (several) {
        for (QWidget *w : {static_cast<QWidget *>(tbs2), tbs2Body, static_cast<QWidget *>(Frame1),
                           static_cast<QWidget *>(Frame2), static_cast<QWidget *>(Frame5),
                           static_cast<QWidget *>(Frame7)})
            w->hide();
        frmSelect->setTitle(
            mdlLanguage::GetLangStringFormat(305, "|1", int(selectedQuestions().size())));
        frmSelect->show();
        frmSelect->raise();
    } else {
        frmSelect->hide();
        tbs2->show();
        tbs2Body->show();
        // All four frames may have been hidden above, so showFramesForTab decides which of them
        // come back.
        showFramesForTab();
    }
}

// Brings the right-hand side in line with the list selection. Edits are committed first, while the
// editors still belong to the question shown so far. A nonzero GetSelectedQuest leads to the tab
// pages, and zero leads to the batch panel.
void frmmain::lvwQ_Click() {
    if (!TestIsOpen)
        return;
    commitEditors();
    const int n = GetSelectedQuest();
    if (n != 0) {
        setSelectionMode(false);
        // Clicking the question that is already current leaves its editors as they are instead of
        // loading them again.
        if (n != m_test.currentQuestion()) {
            lblQountAllQuest->setText(QString::number(n));
            m_test.setCurrentQuestion(n);
            LoadQuestion(n);
            lvwQ->setFocus();
        }
        return;
    }
    // ChangeTypeCommand may have left this label visible, so it is hidden before the panel opens
    // for an ordinary selection.
    Label19->hide();
    setSelectionMode(true);
}

// Selecting from code does not switch the panels by itself, so the click handler is called
// afterwards to do it.
void frmmain::selectAll() {
    commitEditors();
    QList<int> all;
    for (int i = 1; i <= lvwQ->topLevelItemCount(); ++i)
        all << i;
    selectQuestions(all);
    lvwQ_Click();
}

// Columns 1 and 2 hold "+" when a question has a tip or theory. For a single question the marks
// decide between the add and remove commands; a missing row counts as having neither.
void frmmain::showContextMenu(const QPoint &global) {
    commitEditors();
    const int n = GetSelectedQuest();
    if (n != 0) {
        const QTreeWidgetItem *item = lvwQ->topLevelItem(m_test.currentQuestion() - 1);
        const bool tip = item && item->text(1) == u"+";
        const bool theory = item && item->text(2) == u"+";
        mnuAddTip->setEnabled(!tip);
        mnuRemTip->setEnabled(tip);
        mnuAddInstruction->setEnabled(!theory);
        mnuRemInstruction->setEnabled(theory);
    } else {
        // With no single question the marks may differ from row to row. All four commands are
        // offered, and each one skips the rows it does not apply to.
        for (QAction *a : {mnuAddTip, mnuRemTip, mnuAddInstruction, mnuRemInstruction})
            a->setEnabled(true);
    }
    mnuOnTreeView->popup(global);
}

void frmmain::AddQuestionOfType(int Type) {
    if (!TestIsOpen)
        return;
    commitEditors();
    const OwnChange own(this);
    const int added = m_test.addQuestion(Type);
    // Zero means that no question was added; the list, the current question and the editors then
    // stay as they were.
    if (added == 0) {
        SetStatus(GetLangString(242));
        return;
    }
    // The list has to contain the new row before selectQuestions below can find it, since that
    // method silently skips numbers without a row.
    InitControl();
    m_test.setCurrentQuestion(added);
    lblQountAllQuest->setText(QString::number(added));
    LoadQuestion(added);
    selectQuestions({added});
    setSelectionMode(false);
}

// The document carries out the removal and afterwards supplies the current question to show. Any
// message it returns goes to the status line, whatever was removed.
void frmmain::DeleteSelectedQuestions() {
    if (!TestIsOpen)
        return;
    commitEditors();
    const OwnChange own(this);
    const qd::editor::DeleteOutcome out = m_test.removeQuestions(selectedQuestions());
    if (!out.status.isEmpty())
        SetStatus(out.status);
    m_shownQuestion = 0; // the editors held a question that may be gone
    InitControl();
    // An emptied test has no question to select or load, so this part is skipped.
    if (lvwQ->topLevelItemCount() > 0) {
        selectQuestions({m_test.currentQuestion()});
        LoadQuestion(m_test.currentQuestion());
        setSelectionMode(false);
    }
}

// Opens the batch panel even for a single question, with the type option prepared. Nothing in the
// document changes until cmdApllyFormating_Click runs.
void frmmain::ChangeTypeCommand() {
    commitEditors();
    const QList<int> selected = selectedQuestions();
    setSelectionMode(true);
    if (selected.size() == 1) {
        const int type = GetTypeQuest(m_test.currentQuestion());
        // For types 0 and 1 the list index equals the type number. For other types the list keeps
        // its earlier choice.
        if (type == 0 || type == 1)
            cmbListTypeQ->setCurrentIndex(type);
        chkGStype->setChecked(true);
        Label19->setVisible(cf::GetQuestionCount() > 1);
    }
}

// --- Tips and theory ---

void frmmain::AddTipCommand() {
    // Handles the selected questions that have no "+" yet, so a repeated command leaves existing
    // tips alone. With 2, 5 and 7 selected and 5 already marked, 2 and 7 are processed and
    // m_tipShown ends at 7.
    commitEditors();
    const OwnChange own(this);
    const QList<int> selected = selectedQuestions();
    for (int n : selected) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(1) == u"+")
            continue;
        item->setText(1, QStringLiteral("+"));
        // A tip the list did not show yet is shown as it is; otherwise the question gets one.
        m_test.addTip(n);
        // m_loading marks the writes to the editors as coming from the document and not from the
        // user. IsChange is cleared for the same reason, and m_tipShown records whose tip the box
        // now holds.
        m_loading = true;
        rtbTip->setTextRTF(GetTipQ(n));
        txtTipPoint->setText(GetTipPoint(n));
        m_loading = false;
        rtbTip->IsChange = false;
        m_tipShown = n;
        // Called directly once m_loading is down and m_tipShown names this question, so the cost
        // is handled for the right tip.
        onTipPointChanged();
    }
    // The tip tab is opened for a single question; with several selected the batch panel stays in
    // place.
    if (GetSelectedQuest() != 0) {
        ReloadVkladki(m_test.currentQuestion(), 1);
        showFramesForTab();
    }
    RefreshSums();
}

// Follows the same steps as AddTipCommand, using column 2 and the theory editor. Theory has no
// cost field, so the sums need no refresh.
void frmmain::AddInstructionCommand() {
    commitEditors();
    const OwnChange own(this);
    for (int n : selectedQuestions()) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(2) == u"+")
            continue;
        item->setText(2, QStringLiteral("+"));
        m_test.addInstruction(n);
        m_loading = true;
        rtbInstr->setTextRTF(GetInstruction(n));
        m_loading = false;
        rtbInstr->IsChange = false;
        m_instrShown = n;
    }
    if (GetSelectedQuest() != 0) {
        ReloadVkladki(m_test.currentQuestion(), 2);
        showFramesForTab();
    }
}

// Rows without a mark are skipped. The mark and the editor are cleared after removeTip succeeds,
// so a refused removal leaves both unchanged.
void frmmain::RemTipCommand() {
    commitEditors();
    const OwnChange own(this);
    for (int n : selectedQuestions()) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(1) != u"+")
            continue;
        if (!m_test.removeTip(n))
            continue;
        m_loading = true;
        rtbTip->setTextRTF(QString());
        m_loading = false;
        // Emptying the box is not an edit by the user, so its change flag is dropped.
        rtbTip->IsChange = false;
        SetStatus(mdlLanguage::GetLangStringFormat(234, "|1", n));
        item->setText(1, QString());
        // The box no longer belongs to question n. If m_tipShown names another question, that
        // number is kept.
        if (m_tipShown == n)
            m_tipShown = 0;
    }
    if (GetSelectedQuest() != 0)
        ReloadVkladki(m_test.currentQuestion(), 0);
    RefreshSums();
}

// The theory counterpart of RemTipCommand: column 2 is the mark, and a failed removal leaves the
// row as it was.
void frmmain::RemInstructionCommand() {
    commitEditors();
    const OwnChange own(this);
    for (int n : selectedQuestions()) {
        QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1);
        if (!item || item->text(2) != u"+")
            continue;
        if (!m_test.removeInstruction(n))
            continue;
        m_loading = true;
        rtbInstr->setTextRTF(QString());
        m_loading = false;
        rtbInstr->IsChange = false;
        SetStatus(mdlLanguage::GetLangStringFormat(233, "|1", n));
        item->setText(2, QString());
        if (m_instrShown == n)
            m_instrShown = 0;
    }
    if (GetSelectedQuest() != 0)
        ReloadVkladki(m_test.currentQuestion(), 0);
}

// --- Batch panel ---

void frmmain::AddLogString(const QString &Text, int Kind) {
    // Kind 1 is green, kind 2 is red and other values stay white. OLE colours keep red in the
    // lowest byte, so the red (231, 107, 107) becomes 0x6B6BE7.
    qint64 colour = 0xFFFFFF; // white: information
    if (Kind == 1)
        colour = qd::rtf::colorToOle(QColor(187, 231, 107));
    else if (Kind == 2)
        colour = qd::rtf::colorToOle(QColor(231, 107, 107));
    mdlSizeForm::addLine(lstLogGS, Text.trimmed(), colour);
}

void frmmain::onBatchPointChanged() {
    bool changed = false;
    const QString text = qd::editor::clampPointsText(txtPointForSelect->text(), &changed);
    // setText moves the cursor to the end of the field, so the text is written back only if it was
    // clamped.
    if (changed)
        txtPointForSelect->setText(text);
    // Empty or unreadable text counts as 0 and unticks the option, as does a plain zero.
    chkGSpoint->setChecked(qd::editor::readCurrency(text).value_or(0) != 0);
}

void frmmain::onBatchTipChanged() {
    bool changed = false;
    const QString text = qd::editor::clampPointsText(txtPointTipFS->text(), &changed);
    if (changed)
        txtPointTipFS->setText(text);
    // Tests for empty text and not for zero, unlike the points field, so a tip cost of 0 can be
    // applied as well.
    chkGStipPoint->setChecked(!text.isEmpty());
}

// Choosing a type ticks the type option, except for index 3, which logs a message and leaves the
// option as it was. Indexes 2 and 4 also warn the user, in the log and in a message box
// respectively.
void frmmain::onListTypeClicked(int index) {
    switch (index) {
    case 2:
        AddLogString(GetLangString(1380), 2);
        AddLogString(GetLangString(1381), 2);
        chkGStype->setChecked(true);
        break;
    case 3:
        AddLogString(GetLangString(273), 2);
        break;
    case 4:
        qd::msgBox(274, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 275, this);
        chkGStype->setChecked(true);
        break;
    default:
        chkGStype->setChecked(true);
        break;
    }
}

// Builds a request from the ticked options, lets the document apply it, then refreshes the list,
// sums and editors. An option that is not ticked stays unset in the request, which is different
// from a value of 0 or an empty text.
void frmmain::cmdApllyFormating_Click() {
    commitEditors();
    const OwnChange own(this);
    qd::editor::BatchRequest request;
    request.questions = selectedQuestions();
    if (chkGSpoint->isChecked())
        request.points = txtPointForSelect->text();
    if (chkGStype->isChecked())
        request.type = cmbListTypeQ->currentIndex();
    if (chkGStipPoint->isChecked())
        request.tipCost = txtPointTipFS->text();
    // The maximum is at least 1, because a progress bar with both limits at 0 shows a busy
    // animation instead of progress.
    prbAplly->setMaximum(std::max(1, lvwQ->topLevelItemCount()));
    prbAplly->setValue(0);
    prbAplly->show();
    AddLogString(QLocale().toString(QTime::currentTime(), QLocale::LongFormat), 0);
    qd::editor::BatchHooks hooks;
    hooks.log = [this](const qd::editor::LogLine &line) { AddLogString(line.text, line.kind); };
    hooks.progress = [this](int n) { prbAplly->setValue(n); };
    // Hands the question number to the dialog and returns the user's answer to the running batch.
    hooks.askSeveralRight = [this](int n) {
        return mdlShowDialog::ShowDialog(
            GetLangString(1383), mdlLanguage::GetLangStringFormat(1384, "|1", n),
            GetLangString(1385), GetLangString(361), GetLangString(1386), this);
    };
    const qd::editor::BatchOutcome out = m_test.applyBatch(request, hooks);
    // The fields take over the values the batch reports. An empty points result leaves the typed
    // text, while an empty tip cost does clear its field.
    if (request.points && !out.points.isEmpty())
        txtPointForSelect->setText(out.points);
    if (request.tipCost)
        txtPointTipFS->setText(out.tipCost);
    if (!out.status.isEmpty())
        SetStatus(out.status);
    // The icon follows the type read back from the document, not the requested one, so a question
    // that kept its type keeps the matching icon.
    if (request.type)
        for (int n : request.questions)
            if (QTreeWidgetItem *item = lvwQ->topLevelItem(n - 1))
                item->setIcon(0, qd::editor::typeIcon(m_test.questionType(n)));
    if (request.points || request.tipCost)
        RefreshSums();
    prbAplly->hide();
    // The editors show the document as it is now, so none of them writes old text back.
    if (m_test.currentQuestion() >= 1 && m_test.currentQuestion() <= cf::GetQuestionCount()) {
        m_shownQuestion = 0;
        LoadQuestion(m_test.currentQuestion());
        // A single question returns to its tab pages; a selection of several keeps the batch panel
        // open.
        setSelectionMode(GetSelectedQuest() == 0);
    }
}

} // namespace editor
