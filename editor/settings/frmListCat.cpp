/*
 * Edits the grading scale of a test in a list whose rows mirror a working copy line by line. An
 * editing command changes the copy, rebuilds the rows with LoadListCat() and then calls select(),
 * which picks a row and refreshes the move buttons; the list widget itself is never the source of
 * data. OK commits the copy to the document and announces the change, while Cancel, Escape and
 * closing the window ask first if the copy has changed. m_copy becomes null once the dialog is
 * settled, which is why the commands test it.
 */
#include "editor/settings/frmListCat.h"

#include "common/mdlBrowse.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/testdoc.h"
#include "common/testfile.h"
#include "editor/model/test_model.h"
#include "editor/settings/frmCat.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

frmListCat::frmListCat(qd::editor::TestModel &test, QWidget *parent)
    : QDialog(parent), m_test(test), m_copy(std::make_unique<GradeScaleCopy>(test.document())) {
    frmSubCat = new QGroupBox(this);
    lstSubCat = new QListWidget(frmSubCat);
    Label1 = new QLabel(frmSubCat);
    Label1->setWordWrap(true);
    Label2 = new QLabel(this);
    Label2->setWordWrap(true);
    // An empty text makes an icon button. With a text the pixmap argument is not used, so
    // SP_CustomBase only fills the place.
    const auto button = [this](QWidget *parent, QStyle::StandardPixmap pixmap, const QString &t) {
        auto *b = new QToolButton(parent);
        if (t.isEmpty())
            b->setIcon(style()->standardIcon(pixmap));
        else
            b->setText(t);
        b->setAutoRaise(false);
        b->setMinimumSize(28, 28);
        return b;
    };
    cmdAddSubCat = button(frmSubCat, QStyle::SP_CustomBase, QStringLiteral("+"));
    cmdRemSubCat = button(frmSubCat, QStyle::SP_CustomBase, QStringLiteral("\u2212"));
    cmdUp = button(frmSubCat, QStyle::SP_ArrowUp, QString());
    cmdDown = button(frmSubCat, QStyle::SP_ArrowDown, QString());
    cmdImport = button(this, QStyle::SP_DialogOpenButton, QString());
    mnuAdd = new QMenu(this);
    // Fixed texts of this window.
    mnuAddLower = mnuAdd->addAction(
        QString::fromUtf8("\xD0\x94\xD0\xBE\xD0\xB1\xD0\xB0\xD0\xB2\xD0\xB8\xD1\x82\xD1\x8C "
                          "\xD0\xBD\xD0\xBE\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBB\xD1\x8B "
                          "\xD0\xBE\xD1\x86\xD0\xB5\xD0\xBD\xD0\xBE\xD0\xBA "
                          "\xD0\xB2 \xD1\x81\xD0\xBF\xD0\xB8\xD1\x81\xD0\xBE\xD0\xBA "
                          "\xD0\xBD\xD0\xB8\xD0\xB6\xD0\xB5"));
    mnuReplace = mnuAdd->addAction(
        QString::fromUtf8("\xD0\x97\xD0\xB0\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C "
                          "\xD1\x81\xD1\x83\xD1\x89\xD0\xB5\xD1\x81\xD1\x82\xD0\xB2\xD1\x83"
                          "\xD1\x8E\xD1\x89\xD1\x83\xD1\x8E \xD1\x81\xD0\xB8\xD1\x81\xD1\x82"
                          "\xD0\xB5\xD0\xBC\xD1\x83 \xD0\xBE\xD1\x86\xD0\xB5\xD0\xBD\xD0\xBE"
                          "\xD0\xBA"));
    cmdOK = new QPushButton(this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);

    auto *side = new QVBoxLayout;
    for (QToolButton *b : {cmdAddSubCat, cmdRemSubCat, cmdUp, cmdDown})
        side->addWidget(b);
    side->addStretch();
    auto *grid = new QGridLayout(frmSubCat);
    grid->addWidget(lstSubCat, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addWidget(Label1, 1, 0, 1, 2);
    auto *importRow = new QHBoxLayout;
    importRow->addWidget(cmdImport);
    importRow->addWidget(Label2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frmSubCat, 1);
    layout->addLayout(importRow);
    layout->addLayout(buttons);

    connect(cmdAddSubCat, &QToolButton::clicked, this, &frmListCat::cmdAddSubCat_Click);
    connect(cmdRemSubCat, &QToolButton::clicked, this, &frmListCat::cmdRemSubCat_Click);
    connect(cmdUp, &QToolButton::clicked, this, &frmListCat::cmdUp_Click);
    connect(cmdDown, &QToolButton::clicked, this, &frmListCat::cmdDown_Click);
    connect(cmdImport, &QToolButton::clicked, this, &frmListCat::cmdImport_Click);
    connect(mnuAddLower, &QAction::triggered, this, &frmListCat::mnuAddLower_Click);
    connect(mnuReplace, &QAction::triggered, this, &frmListCat::mnuReplace_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmListCat::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmListCat::cmdCancel_Click);
    connect(lstSubCat, &QListWidget::currentRowChanged, this, &frmListCat::lstSubCat_Click);
    connect(lstSubCat, &QListWidget::itemDoubleClicked, this, &frmListCat::lstSubCat_DblClick);

    LoadListCat();
    select(lstSubCat->count() > 0 ? 0 : -1);
    UpdateLang();
    mdlLanguage::SetFormFont(this);
    resize(480, 420);
}

frmListCat::~frmListCat() = default;

void frmListCat::UpdateLang() {
    setWindowTitle(GetLangString(400));
    frmSubCat->setTitle(GetLangString(402));
    Label1->setText(GetLangString(405).trimmed());
    Label2->setText(GetLangString(615).trimmed());
    cmdAddSubCat->setToolTip(GetLangString(406));
    cmdRemSubCat->setToolTip(GetLangString(407));
    cmdUp->setToolTip(GetLangString(408));
    cmdDown->setToolTip(GetLangString(409));
    cmdImport->setToolTip(GetLangString(616));
    cmdOK->setText(GetLangString(401));
    cmdCancel->setText(GetLangString(261));
}

// Leaves no row selected, so callers read the current row before this call and use select() after
// it.
void frmListCat::LoadListCat() {
    // Keeps row changes during the rebuild from running lstSubCat_Click() on a half-filled list.
    const QSignalBlocker block(lstSubCat);
    lstSubCat->clear();
    if (m_copy)
        lstSubCat->addItems(m_copy->lines());
    cmdRemSubCat->setEnabled(lstSubCat->count() > 0);
}

// A line outside the list, such as -1 for an empty one, selects nothing. The buttons are refreshed
// in either case, by a direct call, because the list's signal is blocked here.
void frmListCat::select(int line) {
    if (line >= 0 && line < lstSubCat->count()) {
        const QSignalBlocker block(lstSubCat);
        lstSubCat->setCurrentRow(line);
    }
    lstSubCat_Click();
}

// Up is off on the first row and Down on the last: of three rows, row 0 allows only Down and row 2
// only Up. A single row allows neither, and an empty list turns both off.
void frmListCat::lstSubCat_Click() {
    const int n = lstSubCat->count();
    const int k = lstSubCat->currentRow();
    cmdUp->setEnabled(n > 0 && k != 0);
    cmdDown->setEnabled(n > 0 && k != n - 1);
}

void frmListCat::cmdAddSubCat_Click() {
    if (!m_copy)
        return;
    // The result is not needed, since the reload shows the copy as it now stands. A new grade is
    // appended, so the last row is the one to select.
    runGradeDialog(*m_copy, -1, this);
    LoadListCat();
    select(lstSubCat->count() - 1);
}

void frmListCat::lstSubCat_DblClick() {
    const int line = lstSubCat->currentRow();
    // The test for a negative line matters: runGradeDialog() would take it as a request to add a
    // grade.
    if (!m_copy || line < 0)
        return;
    runGradeDialog(*m_copy, line, this);
    LoadListCat();
    select(line);
}

void frmListCat::cmdRemSubCat_Click() {
    if (!m_copy)
        return;
    // The row is read before the reload clears it; remove() answers with the line to select next.
    const int next = m_copy->remove(lstSubCat->currentRow());
    LoadListCat();
    select(next);
}

void frmListCat::cmdUp_Click() {
    if (!m_copy || lstSubCat->count() == 0)
        return;
    // The selection goes to the line that up() returns, not back to the old row; cmdDown_Click()
    // does the same with down().
    const int line = m_copy->up(lstSubCat->currentRow());
    LoadListCat();
    select(line);
}

void frmListCat::cmdDown_Click() {
    if (!m_copy || lstSubCat->count() == 0)
        return;
    const int line = m_copy->down(lstSubCat->currentRow());
    LoadListCat();
    select(line);
}

void frmListCat::cmdImport_Click() {
    // With no grades in the list, adding and replacing come to the same, so the menu is skipped.
    if (lstSubCat->count() == 0) {
        ImportNode(false);
        return;
    }
    // Opens the menu at the upper right corner of the button.
    mnuAdd->popup(cmdImport->mapToGlobal(QPoint(cmdImport->width(), 0)));
}

void frmListCat::mnuAddLower_Click() {
    ImportNode(false);
}

void frmListCat::mnuReplace_Click() {
    ImportNode(true);
}

void frmListCat::ImportNode(bool replace) {
    if (!m_copy)
        return;
    // The filter is a row of description and pattern pairs separated by "|".
    const QString filter = GetLangString(192) + QStringLiteral(" (*.tst)|*.tst|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    const QString path = mdlBrowse::TrimNulls(
        mdlBrowse::ShowOpen(this, filter, GetLangString(613), mdlCommonFunction::AppPath()));
    if (path.isEmpty())
        return;
    qd::xml::Document other;
    // The order matters: isTestDocument() looks at the document only after the file has opened.
    // Either failure leaves the copy as it was.
    if (!mdlCommonFunction::OpenTestFile(other, path) || !qd::isTestDocument(other)) {
        qd::msgBox(194, qd::MsgIcon::Critical, qd::MsgButtons::Ok, 195, this);
        return;
    }
    // Only now that the file has opened does a replace drop the copy's grades.
    const int taken = m_copy->import(other.documentElement().child(u"category"), replace);
    // The number returned by the import takes the place of "|1" in the text; it is reported even
    // when it is 0.
    qd::msgBoxText(mdlLanguage::GetLangStringFormat(614, "|1", taken), qd::MsgIcon::None,
                   qd::MsgButtons::Ok, QString(), this, 614);
    LoadListCat();
    select(lstSubCat->count() > 0 ? 0 : -1);
}

void frmListCat::cmdOK_Click() {
    if (!m_copy)
        return;
    // The copy is committed before markChanged(), so whoever is told of the change already finds
    // the new scale in the document.
    qd::xml::Document doc = m_test.document();
    m_copy->commitTo(doc);
    // With the copy gone IsChange() is false, and a second OK returns at the test above.
    m_copy.reset();
    m_test.markChanged(qd::editor::Change::Grades);
    m_accepted = true;
    m_byButton = true;
    accept();
}

// An unchanged or already dropped copy may go without a question. For a changed one, any answer
// but Yes keeps the dialog open.
bool frmListCat::mayLeave() {
    if (!IsChange())
        return true;
    const QString text = GetLangString(411) + QStringLiteral("\r\n\r\n") + GetLangString(412) +
                         QStringLiteral("\r\n") + GetLangString(413);
    return qd::msgBoxText(text, qd::MsgIcon::Question, qd::MsgButtons::YesNo, GetLangString(414),
                          this, 411, 414) == qd::MsgResult::Yes;
}

void frmListCat::cmdCancel_Click() {
    if (!mayLeave())
        return;
    m_copy.reset();
    m_byButton = true;
    // Calls the base class directly; the override below is meant for Escape and for the close
    // event.
    QDialog::reject();
}

// QDialog calls this for Escape and from its closeEvent(). Until m_byButton is set the request
// goes through cmdCancel_Click(), which can still refuse it.
void frmListCat::reject() {
    if (m_byButton)
        QDialog::reject();
    else
        cmdCancel_Click(); // Escape goes the way of Cancel
}

void frmListCat::closeEvent(QCloseEvent *event) {
    if (!m_byButton) {
        if (!mayLeave()) {
            // An ignored close event leaves the window open with the copy untouched.
            event->ignore();
            return;
        }
        m_copy.reset();
        // Set before the base call, because QDialog::closeEvent() calls reject(), which would
        // otherwise start the Cancel path a second time.
        m_byButton = true;
    }
    QDialog::closeEvent(event);
}

} // namespace editor
