/*
 * Runs an export of the test to RTF inside a modal dialog and hands the result to a word
 * processor. The export runs synchronously in the click handler, and its progress callback pumps
 * the event loop so that the abort button still works. Two flags steer it: m_running blocks a
 * second start and holds back closing, while bAbort carries the request to stop. A finished or
 * aborted run ends in VerifyAbort; a document that could not be opened ends the dialog with
 * Rejected instead.
 */
#include "editor/exchange/frmExport.h"

#include "common/mdlBrowse.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "editor/exchange/word_processor.h"
#include "editor/main/shell_commands.h"
#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

frmExport::frmExport(const qd::xml::Document &test, qd::exchange::ExportTarget target,
                     QWidget *parent)
    : QDialog(parent), m_test(test), m_target(target),
      m_targetName(qd::exchange::exportTargetName(target)) {
    if (parent)
        setWindowIcon(parent->windowIcon());
    Frame2 = new QFrame(this);
    auto *options = new QVBoxLayout(Frame2);
    options->setContentsMargins(0, 0, 0, 0);
    // The button's index is the mode number everywhere: mode() returns it, Command2_Click casts it
    // to ExportMode, and the description string is 345 plus it. Reordering the buttons therefore
    // changes what is exported.
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(Frame2);
        connect(option, &QRadioButton::clicked, this, [this, i] { optExportMode_Click(i); });
        optExportMode.push_back(option);
        options->addWidget(option);
    }
    chkRandom = new QCheckBox(Frame2);
    connect(chkRandom, &QCheckBox::clicked, this, &frmExport::chkRandom_Click);
    auto *randomRow = new QHBoxLayout;
    randomRow->addSpacing(20); // it belongs to the paper mode above it
    randomRow->addWidget(chkRandom);
    options->addLayout(randomRow);
    txtDescription = new QPlainTextEdit(Frame2);
    txtDescription->setReadOnly(true);
    txtDescription->setFixedHeight(70);
    options->addWidget(txtDescription);

    Frame1 = new QFrame(this);
    auto *progress = new QVBoxLayout(Frame1);
    progress->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(Frame1);
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setTextVisible(false);
    progress->addWidget(Label1);
    progress->addWidget(ProgressBar1);
    Frame1->hide();

    Command2 = new QPushButton(this);
    Command2->setDefault(true);
    connect(Command2, &QPushButton::clicked, this, &frmExport::Command2_Click);
    Command1 = new QPushButton(this);
    Command1->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, &frmExport::Command1_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1);
    layout->addStretch();
    layout->addLayout(buttons);

    // Texts and font are set before the size is taken, because sizeHint() depends on both.
    UpdateLang();
    mdlLanguage::SetFormFont(this);
    optExportMode[0]->setChecked(true);
    // setChecked() does not emit clicked, so the handler is called by hand to fill the description
    // and disable the random box.
    optExportMode_Click(0);
    resize(420, sizeHint().height());
}

void frmExport::UpdateLang() {
    setWindowTitle(mdlLanguage::GetLangStringFormat(330, "|1", m_targetName));
    // The caption numbers do not follow the button index, unlike the descriptions (345, 346, 347),
    // so they cannot be computed in a loop.
    optExportMode[0]->setText(GetLangString(332));
    optExportMode[1]->setText(GetLangString(331));
    optExportMode[2]->setText(GetLangString(329));
    chkRandom->setText(GetLangString(372));
    Command2->setText(GetLangString(333));
    Command1->setText(GetLangString(335));
    Label1->setText(mdlLanguage::GetLangStringFormat(334, "|1", m_targetName));
}

int frmExport::mode() const {
    for (int i = 0; i < int(optExportMode.size()); ++i)
        if (optExportMode[size_t(i)]->isChecked())
            return i;
    return 0;
}

// Shows the description of the chosen mode and ties the random box to paper mode. Leaving that
// mode also clears the tick, so the controls cannot ask for a random order with mode 0 or 1.
void frmExport::optExportMode_Click(int index) {
    txtDescription->setPlainText(GetLangString(345 + index));
    const bool paper = index == 2;
    chkRandom->setEnabled(paper);
    if (!paper)
        chkRandom->setChecked(false);
}

void frmExport::chkRandom_Click() {
    if (mode() != 2)
        return;
    // A ticked box adds string 349 on a second line below the paper mode's own description;
    // clearing it restores 347 alone.
    txtDescription->setPlainText(
        chkRandom->isChecked() ? GetLangString(347) + QStringLiteral("\n") + GetLangString(349)
                               : GetLangString(347));
}

void frmExport::Command2_Click() {
    // Events are processed while the export runs, so this handler could be entered again before
    // the first call has returned.
    if (m_running)
        return;
    m_running = true;
    Frame2->hide();
    Frame1->show();
    Command2->setEnabled(false);
    Command1->setEnabled(true);
    // Lets the progress frame and the enabled abort button appear before the long call below.
    QCoreApplication::processEvents();

    qd::exchange::ExportSettings settings;
    settings.mode = qd::exchange::ExportMode(mode());
    settings.randomOrder = chkRandom->isChecked();
    settings.target = m_target;
    settings.productText = qd::exchange::productText(QCoreApplication::applicationVersion());
    settings.siteAddress = qd::editor::siteAddress();
    // Called by the exporter with its position; returning false asks it to stop. The flag is read
    // right after the events are processed, so an abort clicked just now counts at once. Position
    // 3 of 20 sets the bar to 3 out of 20 and puts both numbers into string 337.
    const auto progress = [this](int position, int count) {
        // The abort button and the window stay alive between two questions.
        QCoreApplication::processEvents();
        if (bAbort)
            return false;
        ProgressBar1->setMaximum(count);
        ProgressBar1->setValue(position);
        Label1->setText(mdlLanguage::GetLangStringFormat(337, "|1", position, "|2", count));
        return true;
    };
    const qd::exchange::ExportOutcome outcome =
        qd::exchange::exportTest(m_test, settings, qd::exchange::exportRandom(), progress);
    // Picks up an abort clicked after the last progress call; the test below then drops even a
    // completed document.
    QCoreApplication::processEvents();
    if (outcome.aborted || bAbort) {
        bAbort = true; // a half document is never opened
    } else if (!handOver(outcome.rtf)) {
        // Cleared before the dialog ends, because closeEvent() and reject() refuse while it is
        // set. handOver has already told the user, so no final message follows.
        m_running = false;
        done(QDialog::Rejected);
        return;
    }
    VerifyAbort();
}

// Returns true only when the word processor took the file, which is then left on disk for it.
// After a failure the user may save the document elsewhere, but the result stays false even if
// that succeeds, and the exported file is removed.
bool frmExport::handOver(const QByteArray &rtf) {
    QString error;
    const QString file = qd::exchange::writeExportFile(rtf, QStringLiteral("rtf"), &error);
    if (!file.isEmpty() && qd::exchange::openAsNewDocument(file))
        return true;
    qd::msgBoxText(mdlLanguage::GetLangStringFormat(343, "|1", m_targetName), qd::MsgIcon::Critical,
                   qd::MsgButtons::Ok, GetLangString(344), this, 343, 344);
    // Nothing opens it here: the document can still be kept in a file of the author's choice.
    const QString target = mdlBrowse::ShowSave(
        this, QStringLiteral("Rich Text Format (*.rtf)|*.rtf|"), windowTitle(), QString());
    if (!target.isEmpty()) {
        QSaveFile out(target);
        // QSaveFile replaces the target only on commit(), so a failed open or a short write leaves
        // an existing file as it was.
        if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size() || !out.commit())
            qd::msgBoxText(target + QStringLiteral("\n") + out.errorString(), qd::MsgIcon::Critical,
                           qd::MsgButtons::Ok, windowTitle(), this);
    }
    if (!file.isEmpty())
        QFile::remove(file);
    return false;
}

// Chooses the message by bAbort alone, which is why the caller also sets the flag when the
// exporter reports an abort. The dialog ends with Accepted in both cases, so that result does not
// tell success from abort. bAbort stays set afterwards: each export needs a new dialog, as showFor
// makes.
void frmExport::VerifyAbort() {
    if (!bAbort)
        qd::msgBoxText(GetLangString(342), qd::MsgIcon::Information, qd::MsgButtons::Ok,
                       windowTitle(), this, 342);
    else
        qd::msgBoxText(GetLangString(340), qd::MsgIcon::Exclamation, qd::MsgButtons::Ok,
                       windowTitle(), this, 340);
    bAbort = true;
    m_running = false;
    done(QDialog::Accepted);
}

void frmExport::closeEvent(QCloseEvent *event) {
    if (m_running) {
        // Closing while the export runs asks it to stop; the window closes when it has.
        bAbort = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches a QDialog here without a close event, so the running check of closeEvent() is
// needed again.
void frmExport::reject() {
    if (m_running) {
        bAbort = true;
        return;
    }
    QDialog::reject();
}

void frmExport::showFor(QWidget *owner, const qd::xml::Document &test, bool officeSuite) {
    frmExport window(test,
                     officeSuite ? qd::exchange::ExportTarget::OfficeWriter
                                 : qd::exchange::ExportTarget::WordProcessor,
                     owner);
    window.exec();
}

void frmExport::install() {
    qd::editor::editorWindows().exportTest = [](QWidget *owner, qd::editor::TestModel &test,
                                                bool officeSuite) {
        showFor(owner, test.document(), officeSuite);
    };
}

} // namespace editor
