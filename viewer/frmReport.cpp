/*
 * Builds the results window, takes result files in by button or by drop, and keeps layout,
 * captions and shared state in step. A file passes through LoadResultFile, which merges it into
 * the results document; LoadResultInfo then appends its rows to the model, and AfterAddItem
 * reveals the table once there are rows to show. Geometry flows from Form_Resize, which updates
 * m_layout, to placeControls, which fits the texts on a copy of it. Form_Load ties the window to
 * the globals of mdlCommonFunc (documents, g_Table, the endpoint's handler), and closeEvent unties
 * it before the window is deleted.
 */
#include "viewer/frmReport.h"

#include "common/date_text.h"
#include "common/frmSplashScreen.h"
#include "common/language_combo.h"
#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "platform/settings/settings.h"
#include "platform/winmsg/winmsg.h"
#include "viewer/frmDialog.h"
#include "viewer/mdlCommonFunc.h"
#include "viewer/mdlListView.h"
#include "viewer/results_model.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

using mdlLanguage::GetLangString;

namespace viewer {

namespace {

// Cells keep to their column; one whose text is cut shows the whole text as its tool tip (the
// row's own tip, the test file, follows on the next line).
class CutCellTips : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        // An invalid index means the pointer is over no cell, so the base class deals with it, as
        // it does with other kinds of help event.
        if (event && event->type() == QEvent::ToolTip && index.isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            // The text loses the style's focus margin plus one pixel on both sides. With a cell
            // 100 wide and a margin of 2, room is 100 - 2 * 3 = 94, so a text 95 wide counts as
            // cut.
            const int room =
                o.rect.width() -
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &o, view) + 1);
            // A checkable cell also gives up space to its box, estimated as a square of the cell's
            // height.
            const int needed = o.fontMetrics.horizontalAdvance(text) +
                               (index.flags() & Qt::ItemIsUserCheckable ? o.rect.height() : 0);
            if (!text.isEmpty() && needed > room) {
                const QString tag = index.data(Qt::ToolTipRole).toString();
                QToolTip::showText(event->globalPos(),
                                   tag.isEmpty() ? text : text + QLatin1Char('\n') + tag, view);
                // True marks the event as handled; falling through would let the base class put up
                // the plain row tip instead.
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

} // namespace

namespace {

// Section and key under which cmdAddFile_Click remembers the file chosen last.
const QString kSection = QStringLiteral("Report");
const QString kLastRst = QStringLiteral("LastPathBrowseFileRST");

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// Works on a copy of the widget's palette and replaces one role, so the other colours stay as they
// were.
void setTextColour(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// The local files of a drop, in the order the data lists them.
QStringList droppedFiles(const QMimeData *data) {
    QStringList out;
    // A drag may carry text or an image instead of files; the result is then an empty list, which
    // dropEvent ignores.
    if (!data || !data->hasUrls())
        return out;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            out << url.toLocalFile();
    }
    return out;
}

} // namespace

// Order matters here: the widgets must exist before they are connected, and m_layout must be
// filled before placeControls reads it. Form_Load comes last because it sets captions on the
// finished controls.
frmReport::frmReport(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmReport"));
    // Closing deletes the window, so it has to be created with new, and no pointer to it may be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    setTextColour(this, rgb(128, 128, 128));

    cmdAddFile = new QPushButton(this);
    lstResult = new QListWidget(this);
    m_model = new qd::viewer::ResultsModel(this);
    // A table in the manner of a list view in report view: no grid, no row header, whole rows.
    lvR = new QTableView(this);
    lvR->setObjectName(QStringLiteral("lvR"));
    lvR->setShowGrid(false);
    lvR->setWordWrap(false);
    lvR->verticalHeader()->hide();
    // Fixed sections all take the default height set next, so rows are not measured by their
    // content and a long table stays quick to fill.
    lvR->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvR->verticalHeader()->setDefaultSectionSize(lvR->fontMetrics().height() + 4);
    lvR->setSelectionMode(QAbstractItemView::SingleSelection);
    lvR->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvR->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvR->setModel(m_model);
    lvR->horizontalHeader()->setStretchLastSection(false);
    lvR->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The designed widths come first; the two date columns are widened from them below.
    for (int c = 0; c < qd::viewer::kColumnCount; ++c)
        lvR->setColumnWidth(c, qd::viewer::columnWidths()[c]);
    // The start and end columns as wide as a date and time in the user's form and the table's
    // font (the designed width cuts them); any cell still cut shows its text as a tool tip.
    const int dateWidth =
        lvR->fontMetrics().horizontalAdvance(
            qd::writeDateTime(QDateTime(QDate(2028, 12, 28), QTime(20, 58, 58)))) +
        2 * (lvR->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lvR) + 4);
    // The larger of the two widths wins, so a short date format never makes a column narrower than
    // designed.
    for (int c : {4, 5})
        lvR->setColumnWidth(c, std::max(lvR->columnWidth(c), dateWidth));
    // A view does not take ownership of its delegate; the parent given here is what frees it.
    lvR->setItemDelegate(new CutCellTips(lvR));
    lvR->hide();
    cmdExtendedView = new QPushButton(this);
    cmdExtendedView->hide();
    cmdExportCSV = new QPushButton(this);
    cmdExportCSV->hide();
    // The four numbered steps. Only the first is shown at the start, since the others make sense
    // once there are rows; AfterAddItem shows them.
    for (int i = 0; i < 4; ++i) {
        Label1[i] = new QLabel(QString::number(i + 1), this);
        QFont f = Label1[i]->font();
        f.setPointSize(18);
        Label1[i]->setFont(f);
        setTextColour(Label1[i], rgb(255, 128, 128));
        Label2[i] = new QLabel(this);
        Label2[i]->setWordWrap(true);
        Label2[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont f2 = Label2[i]->font();
        f2.setPointSize(9);
        Label2[i]->setFont(f2);
        setTextColour(Label2[i], palette().color(QPalette::Text));
        Label1[i]->setVisible(i == 0);
        Label2[i]->setVisible(i == 0);
    }
    cmbLang = new QComboBox(this);
    lblAbout = new QLabel(this);
    setTextColour(lblAbout, rgb(0, 0, 255));
    lblAbout->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter turns the mouse release into lblAbout_Click.
    lblAbout->installEventFilter(this);
    lblVersion = new QLabel(this);
    setTextColour(lblVersion, rgb(64, 64, 64));

    // The progress panel of an export. Its children are placed once, relative to the frame, so
    // placeControls has to move only the frame.
    frmStatus = new QFrame(this);
    frmStatus->setFrameShape(QFrame::Box);
    frmStatus->setAutoFillBackground(true);
    lblStatus = new QLabel(frmStatus);
    lblStatus->setGeometry(40, 24, 385, 17);
    prgBar = new QProgressBar(frmStatus);
    prgBar->setGeometry(32, 48, 393, 17);
    prgBar->setTextVisible(false);
    Command1 = new QPushButton(frmStatus);
    Command1->setGeometry(184, 80, 105, 25);
    frmStatus->hide();

    mnuExport = new QMenu(this);
    mnuCSV = mnuExport->addAction(QStringLiteral("CSV"));
    mnuMS = mnuExport->addAction(QStringLiteral("Microsoft Excell"));
    mnuOO = mnuExport->addAction(QStringLiteral("OpenOffice Calc"));

    tmrSend = new QTimer(this);
    // The timer is set up but not started; PreparePreview starts it when a review begins, and it
    // stops when none is left.
    tmrSend->setInterval(100);
    connect(tmrSend, &QTimer::timeout, this, &frmReport::tmrSend_Timer);

    connect(cmdAddFile, &QPushButton::clicked, this, &frmReport::cmdAddFile_Click);
    connect(cmdExportCSV, &QPushButton::clicked, this, &frmReport::cmdExportCSV_Click);
    connect(cmdExtendedView, &QPushButton::clicked, this, &frmReport::cmdExtendedView_Click);
    connect(Command1, &QPushButton::clicked, this, &frmReport::Command1_Click);
    // The activated signal comes from a choice by the user, not from a change of index made in
    // code.
    connect(cmbLang, &QComboBox::activated, this, &frmReport::cmbLang_Click);
    connect(mnuCSV, &QAction::triggered, this, &frmReport::mnuCSV_Click);
    connect(mnuMS, &QAction::triggered, this, &frmReport::mnuMS_Click);
    connect(mnuOO, &QAction::triggered, this, &frmReport::mnuOO_Click);
    connect(lvR, &QTableView::doubleClicked, this, &frmReport::lvR_DblClick);

    m_layout = qd::viewer::designLayout();
    // A first placement from the designed layout. Form_Resize does nothing until the window is
    // visible, so it cannot do this yet.
    placeControls();
    resize(qd::viewer::designClientSize());
    setMinimumSize(qd::viewer::minimumClientSize());
    Form_Load();
}

// After a normal close the list of reviews is empty and g_Table is already cleared, so this
// matters when the window is destroyed without a close event.
frmReport::~frmReport() {
    // Cleared only if it still points at this window's model, so a table registered since by
    // another window is kept.
    if (mdlCommonFunc::g_Table == m_model)
        mdlCommonFunc::g_Table = nullptr;
    for (const Review &r : m_reviews) {
        if (mdlCommonFunc::g_Endpoint)
            mdlCommonFunc::g_Endpoint->removeIdentity(r.parentCaption);
    }
    if (mdlCommonFunc::g_Endpoint && !m_reviews.empty())
        mdlCommonFunc::g_Endpoint->setDeliverHandler({});
}

void frmReport::Form_Load() {
    // The window starts with an empty table, so the shared documents are reset to match before a
    // file is merged.
    mdlCommonFunc::ResetDocuments();
    mdlCommonFunc::g_Table = m_model;
    if (mdlCommonFunc::g_Endpoint) {
        // The handler captures this window by pointer. It must therefore be taken off the endpoint
        // before the window goes, which closeEvent does.
        mdlCommonFunc::g_Endpoint->setDeliverHandler(
            [this](const QString &caption, const QByteArray &bytes) {
                return ReceiveReply(caption, bytes);
            });
    }
    LoadMenuLang();
    UpdateCaptions();
    mdlLanguage::SetFormFont(this);
}

// Runs at load and again after a change of language, so a text that depends on the language
// belongs here, not in the constructor.
void frmReport::UpdateCaptions() {
    setWindowTitle(QStringLiteral("Quadrell - ") + QString() + QStringLiteral(" - ") +
                   GetLangString(1240));
    // Splits the version at its dots. "3.1.4" gives "3.1" for |1 and "4" for |2; "3.1" gives "3.1"
    // and "0", because value() returns an empty string beyond the end and part() turns that into
    // "0".
    const QStringList version = QCoreApplication::applicationVersion().split(u'.');
    const auto part = [&](int i) {
        const QString p = version.value(i).trimmed();
        return p.isEmpty() ? QStringLiteral("0") : p;
    };
    lblVersion->setText(
        mdlLanguage::GetLangStringFormat(255, "|1", part(0) + u'.' + part(1), "|2", part(2)) +
        u' ');
    lblVersion->adjustSize();
    cmdExportCSV->setText(GetLangString(1241) + QStringLiteral(" >"));
    cmdAddFile->setText(GetLangString(1242));
    m_model->updateHeaders();
    lblAbout->setText(GetLangString(172) + QStringLiteral("..."));
    lblAbout->adjustSize();
    Label2[2]->setText(GetLangString(1260));
    Label2[1]->setText(GetLangString(1261));
    Label2[0]->setText(GetLangString(1262));
    cmdExtendedView->setText(GetLangString(1276));
    cmbLang->setToolTip(GetLangString(1019));
    Label2[3]->setText(GetLangString(1277));
    Command1->setText(GetLangString(261));
    // New captions have new widths, so buttons and step texts must be placed again.
    Form_Resize();
}

void frmReport::LoadMenuLang() {
    qd::language::fillLanguageCombo(cmbLang, m_langListBusy);
}

void frmReport::cmbLang_Click() {
    if (m_langListBusy)
        return;
    // A false result leaves the window untouched; after a switch the language list is refilled as
    // well as the captions.
    if (qd::language::switchToChosenLanguage(cmbLang, this)) {
        LoadMenuLang();
        UpdateCaptions();
    }
}

void frmReport::cmdAddFile_Click() {
    const QString filter = GetLangString(1263) + QStringLiteral(" (*.rst)|*.rst|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    QString initial = qd::settings::getSetting(kSection, kLastRst, mdlCommonFunction::AppPath());
    // The remembered file may have been moved or deleted since; the dialog then starts at the
    // program's folder.
    if (!mdlBrowse::FileExists(initial))
        initial = mdlCommonFunction::AppPath();
    const QString path =
        mdlBrowse::TrimNulls(mdlBrowse::ShowOpen(this, filter, QString(), initial));
    // An empty path means nothing was chosen, and the remembered path stays as it was.
    if (path.isEmpty())
        return;
    // Saved before the check for duplicates, so choosing a listed file again still updates where
    // the dialog starts next time.
    qd::settings::saveSetting(kSection, kLastRst, path);
    // A file already in the list is not loaded twice, which would double its rows. The comparison
    // is on the exact path text.
    for (int i = 0; i < lstResult->count(); ++i) {
        if (lstResult->item(i)->text() == path)
            return;
    }
    LoadResultFile(path);
}

// On success the steps after the merge depend on it: LoadResultInfo reads g_oResultFile, which
// holds the file just merged. On failure a message is shown, and neither the list nor the table
// changes.
void frmReport::LoadResultFile(const QString &sFile) {
    qd::ResultFileStatus status;
    if (!mdlCommonFunc::MergeResultFile(sFile, &status)) {
        // Which file, and why, so the teacher knows which of several to look at.
        QString reason;
        switch (status.error) {
        case qd::ResultFileError::Missing:
            reason = GetLangString(5202);
            break;
        case qd::ResultFileError::Unreadable:
            // A folder cannot be read as a file either, so it gets a text of its own.
            reason = GetLangString(QFileInfo(sFile).isDir() ? 5012 : 5013);
            break;
        case qd::ResultFileError::TooLarge:
            // The limit is shown in whole mebibytes, rounded down: a limit of 10485760 bytes would
            // appear as 10.
            reason = mdlLanguage::GetLangStringFormat(
                5014, "|1", QString::number(qd::kMaxResultFileSize / (1024 * 1024)));
            break;
        case qd::ResultFileError::NotAResultFile:
            reason = GetLangString(5005);
            break;
        // Without a specific reason the message carries just the general text and the path.
        case qd::ResultFileError::None:
            break;
        }
        QString text =
            GetLangString(194) + QStringLiteral("\r\n") + QDir::toNativeSeparators(sFile);
        if (!reason.isEmpty())
            text += QStringLiteral("\r\n") + reason;
        qd::msgBoxText(text, qd::MsgIcon::Critical, qd::MsgButtons::Ok, QString(), this, 194);
        return;
    }
    lstResult->addItem(sFile);
    LoadResultInfo();
    AfterAddItem();
}

void frmReport::LoadResultInfo() {
    // The rows of the file just read join those there are; the others are not read again.
    m_model->appendFile(mdlCommonFunc::g_oResultFile);
}

void frmReport::AfterAddItem() {
    // One entry more than rows, keeping the colours already given.
    mdlListView::g_RowColour.resize(
        qMax<qsizetype>(mdlListView::g_RowColour.size(), m_model->rowCount() + 1));
    // The part below runs once, at the first load that brings rows. A file without rows leaves the
    // opening prompt in place. isHidden is used rather than isVisible because it tells whether the
    // table itself was hidden, even while the window is not yet shown.
    if (m_model->rowCount() < 1 || !lvR->isHidden())
        return; // the window looks as it did; the table shows the new rows itself
    lvR->show();
    for (int i = 1; i < 4; ++i) {
        Label1[i]->show();
        Label2[i]->show();
    }
    cmdExportCSV->show();
    cmdExtendedView->show();
    // Repaints the window so that the prompt drawn by paintEvent disappears.
    update();
    // Comes after lvR->show(), because layoutFor is told whether the table is hidden.
    Form_Resize();
}

void frmReport::LockObject(bool bState) {
    // Command1 is left out on purpose of the list: it is the Cancel button and has to work during
    // an export.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbLang, cmdAddFile, cmdExportCSV, lvR,
                                                       lstResult, lblAbout})
        w->setEnabled(!bState);
}

void frmReport::cmdExportCSV_Click() {
    // Clears a cancel left from an earlier export; otherwise the next one would stop at its first
    // progress report.
    bAbort = false;
    if (m_model->rowCount() == 0) {
        qd::msgBox(1264, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 1265, this);
        return;
    }
    // The menu opens at the button's top right corner. The chosen export runs inside exec, so when
    // it returns the export is over and the lines below can undo the locked state, however the
    // export ended or if nothing was chosen.
    mnuExport->exec(cmdExportCSV->mapToGlobal(QPoint(cmdExportCSV->width(), 0)));
    LockObject(false);
    frmStatus->hide();
    lblStatus->clear();
    cmdExportCSV->setFocus();
}

void frmReport::cmdExtendedView_Click() {
    frmDialog dialog(this);
    dialog.exec();
}

void frmReport::Command1_Click() {
    // Only sets a flag; the running export reads it after its next progress report and then stops.
    bAbort = true;
}

void frmReport::lblAbout_Click() {
    auto *about = new frmSplashScreen(frmSplashScreen::Program::Report, {});
    // Stopped before the form is shown, so its timed behaviour does not run when it serves as the
    // About window.
    about->Timer1->stop();
    about->show();
}

bool frmReport::eventFilter(QObject *watched, QEvent *event) {
    // The event reaches the filter even when the label is disabled, so the enabled state is tested
    // here; without that, About would open during an export.
    if (watched == lblAbout && event->type() == QEvent::MouseButtonRelease && lblAbout->isEnabled())
        lblAbout_Click();
    return QWidget::eventFilter(watched, event);
}

void frmReport::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    // The prompt to add files is drawn only while the table has not been revealed.
    if (lvR->isVisible() || !lvR->isHidden())
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPointSize(28);
    p.setFont(f);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // The margins are fixed and the right edge follows the window: at a width of 800 the text
    // wraps between x = 72 and x = 728.
    p.drawText(QRect(QPoint(72, 160), QPoint(width() - 72, 600)), flags, GetLangString(1279));
    f.setPointSize(11);
    p.setFont(f);
    p.drawText(QRect(QPoint(208, 464), QPoint(width() - 208, 600)), flags, GetLangString(1280));
}

void frmReport::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmReport::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Resizes and caption changes made while the window was hidden were skipped by Form_Resize, so
    // it catches up here.
    Form_Resize();
}

void frmReport::Form_Resize() {
    if (!isVisible() || isMinimized())
        return;
    // The font and the language decide these sizes, so they are refreshed before layoutFor
    // positions the controls.
    m_layout.cmbLang.setHeight(cmbLang->sizeHint().height());
    m_layout.lblVersion.setSize(lblVersion->sizeHint());
    m_layout.lblAbout.setSize(lblAbout->sizeHint());
    qd::viewer::layoutFor(m_layout, size(), !lvR->isHidden());
    placeControls();
}

namespace {

constexpr qreal kStepTextPoints = 9;
constexpr qreal kSmallestStepText = 7;

// Our default font runs larger than the one the window was drawn for. A step text takes the
// height it needs where `room` allows; where it does not, its font steps down until it fits.
// Returns the height the text takes (more than `room` only when even the smallest size needs it).
int fitStepText(QLabel *label, QRect room) {
    QFont f = label->font();
    // Starts again from the full size at each call, so a text shrunk in a small window grows back
    // when there is room.
    f.setPointSizeF(kStepTextPoints);
    label->setFont(f);
    // Goes from 9 to 7 points in steps of 0.5, at most four reductions. It stops at the first size
    // that fits, or at 7 even if that does not.
    while (label->heightForWidth(room.width()) > room.height() &&
           f.pointSizeF() > kSmallestStepText) {
        f.setPointSizeF(f.pointSizeF() - 0.5);
        label->setFont(f);
    }
    const int need = label->heightForWidth(room.width());
    // heightForWidth gives -1 where height does not depend on width; the room is then used as it
    // is.
    if (need > 0)
        room.setHeight(need);
    label->setGeometry(room);
    return room.height();
}

// A button as wide as its caption needs, never narrower than drawn.
void widenToCaption(QRect &r, const QPushButton *b) {
    r.setWidth(std::max(r.width(), b->sizeHint().width()));
}

// A text beside a button starts clear of it and keeps its right edge.
void clearOf(QRect &text, const QRect &button) {
    const int right = text.right();
    // QRect::right() is the last pixel inside, hence the + 1, and 15 is the gap. A button at x =
    // 10 with width 100 ends at 109, so the text starts at 125 or further right.
    text.setLeft(std::max(text.left(), button.right() + 1 + 15));
    // If the button reaches past the text's right edge, the text keeps a width of one pixel
    // instead of a negative one.
    text.setRight(std::max(right, text.left()));
}

} // namespace

void frmReport::placeControls() {
    // A copy, so that widened buttons and a lowered table do not pile up in m_layout from one
    // resize to the next.
    qd::viewer::ReportLayout l = m_layout;
    const int H = height();
    // Both buttons get their final width before the texts beside them are moved clear.
    widenToCaption(l.cmdExtendedView, cmdExtendedView);
    widenToCaption(l.cmdExportCSV, cmdExportCSV);
    clearOf(l.Label2[3], l.cmdExtendedView);
    clearOf(l.Label2[2], l.cmdExportCSV);
    // Each step text's room ends where the next control starts; the second one may run to the
    // table's right edge and, when even its smallest size needs more lines, pushes the table down.
    l.Label2[0].setBottom(l.lstResult.top() - 3);
    l.Label2[1].setRight(std::max(l.Label2[1].right(), l.lvR.right()));
    l.Label2[1].setBottom(l.lvR.top() - 3);
    // Step 4 stands above step 3 in the window, so its room ends at step 3, and step 3 runs to the
    // window's lower edge.
    l.Label2[3].setBottom(l.Label2[2].top() - 2);
    l.Label2[2].setBottom(H - 3);
    for (int i = 0; i < 4; ++i)
        l.Label2[i].setHeight(fitStepText(Label2[i], l.Label2[i]));
    // With the table at 100 the text's room ends at 97, so a text that fits gives 100 at most and
    // nothing moves. One that needs 10 pixels more ends at 107, and the table's top goes to 110
    // while its bottom edge stays, so it loses 10 in height.
    const int tableTop = l.Label2[1].bottom() + 3;
    if (tableTop > l.lvR.top())
        l.lvR.setTop(tableTop);
    for (int i = 0; i < 4; ++i) {
        Label1[i]->setGeometry(l.Label1[i]);
    }
    cmdAddFile->setGeometry(l.cmdAddFile);
    lstResult->setGeometry(l.lstResult);
    lvR->setGeometry(l.lvR);
    cmdExtendedView->setGeometry(l.cmdExtendedView);
    cmdExportCSV->setGeometry(l.cmdExportCSV);
    cmbLang->setGeometry(l.cmbLang);
    lblAbout->setGeometry(l.lblAbout);
    lblVersion->setGeometry(l.lblVersion);
    frmStatus->setGeometry(l.frmStatus);
}

void frmReport::closeEvent(QCloseEvent *event) {
    tmrSend->stop();
    // endReview erases the entry, so the first element is fetched anew in each pass.
    while (!m_reviews.empty()) {
        auto it = m_reviews.begin();
        endReview(it);
    }
    // Removed while the window still exists, since the handler holds its pointer.
    if (mdlCommonFunc::g_Endpoint)
        mdlCommonFunc::g_Endpoint->setDeliverHandler({});
    mdlCommonFunc::ResetDocuments();
    if (mdlCommonFunc::g_Table == m_model)
        mdlCommonFunc::g_Table = nullptr;
    event->accept();
}

void frmReport::dragEnterEvent(QDragEnterEvent *event) {
    // Only the presence of URLs is tested while dragging; which files are suitable is decided
    // after the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmReport::dragMoveEvent(QDragMoveEvent *event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmReport::dropEvent(QDropEvent *event) {
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    // Reported as a copy, so the source has no reason to remove the files as it might after a
    // move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Loaded after the drop has returned, so a message box does not hold the drag source.
    QTimer::singleShot(0, this, [this, files] {
        // The list is captured by value because the event is gone by now, and the timer's context
        // object cancels the call if the window is destroyed first.
        for (const QString &path : files) {
            if (!mdlBrowse::FileExists(path))
                break;
            // The extension is compared in lower case, so "A.RST" is loaded too; other files and
            // folders are passed over without a message.
            if (!mdlCommonFunc::IsDirectory(path) && path.size() > 4 &&
                path.right(4).toLower() == u".rst")
                LoadResultFile(path);
        }
    });
}

} // namespace viewer
