/*
 * Shows and edits the options of a test on nine tab pages, with the values held in an
 * OptionsModel. A control's signal writes to model.s or calls a model rule, and refresh() then
 * copies the state back into the controls, so dependent fields follow; m_refreshing keeps that
 * copying from being taken for input. Accept lets the model check and write the values, while the
 * template windows work on the test document and set m_changed themselves. installOptionsWindow()
 * registers the way in, which announces the change after the dialog has closed.
 */
#include "editor/settings/frmOptions.h"

#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/mdlNtAutorise.h"
#include "common/msg_box.h"
#include "editor/main/frmmain.h"
#include "editor/main/mdlFonts.h"
#include "editor/model/test_model.h"
#include "editor/settings/editor_windows.h"
#include "editor/settings/frmTemplateEditors.h"
#include "editor/settings/options_layout.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"
#include "platform/units/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;
using qd::twipsToPixels;
using qd::editor::OptionsModel;

namespace editor {

namespace {

// A text of the table as one line: some captions end with a line break.
QString line(int id) {
    // Strips all CR and LF characters from the end, so "Text\r\n" becomes "Text"; breaks inside
    // the text stay.
    QString t = GetLangString(id);
    while (t.endsWith(u'\n') || t.endsWith(u'\r'))
        t.chop(1);
    return t;
}

QLabel *wrapped(QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    return l;
}

QSpinBox *spin(QWidget *parent) {
    auto *s = new QSpinBox(parent);
    // All number boxes share this wide range, so any narrower limit of a field has to come from
    // the model's type and leave rules.
    s->setRange(0, 99999);
    // A typed number counts once it is complete, so "15" is not clamped at its "1".
    s->setKeyboardTracking(false);
    s->setFixedWidth(70);
    return s;
}

QVBoxLayout *column(QWidget *f) {
    auto *v = new QVBoxLayout(f);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(5);
    return v;
}

// The value is an OLE colour. It goes into the Window role, which a label paints only with
// auto-fill on, as buildTab4() sets it.
void setColour(QLabel *picture, qint32 value) {
    QPalette p = picture->palette();
    p.setColor(QPalette::Window, qd::rtf::colorFromOle(value));
    picture->setPalette(p);
}

} // namespace

// --- Tab strip -------------------------------------------------------------------------------

OptionsTabStrip::OptionsTabStrip(QWidget *parent) : QWidget(parent) {
    // Focus by click and by Tab lets the arrow keys reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("tbs1"));
}

// Captions and tooltips belong together by position; a shorter tooltip list is allowed and means
// no tip for the remaining tabs.
void OptionsTabStrip::setTabs(const QStringList &captions, const QStringList &toolTips) {
    m_captions = captions;
    m_toolTips = toolTips;
    arrange();
    update();
}

// Splits the captions into rows and stores one rectangle per tab in m_rects, which painting, hit
// tests and the height queries read. It has to run again after a change of width, font, captions
// or selection, as each of them moves the rectangles.
void OptionsTabStrip::arrange() {
    const QFontMetrics fm(font());
    m_rowHeight = fm.height() + 8;
    QList<int> widths;
    for (const QString &c : m_captions)
        widths << fm.horizontalAdvance(c) + 18;
    // Two pixels stay free at either end; the first tab of a row starts at x = 2.
    const int available = width() - 4;
    const QList<int> rows = qd::editor::tabRows(widths, available);
    // Takes the last tab's row as the highest, so tabRows() must number the rows upwards from 0.
    // Without tabs one empty row is assumed.
    const int nRows = rows.isEmpty() ? 1 : rows.last() + 1;
    m_rects.clear();
    // Rows wider than one are spread over the whole width, as a multi-row strip does.
    for (int r = 0; r < nRows; ++r) {
        QList<int> members;
        int used = 0;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i] == r) {
                members << i;
                used += widths[i];
            }
        // Shares the free width of a row among its tabs: 400 available and 370 used by four tabs
        // gives each 30 / 4 = 7 more pixels, and the remaining 2 stay at the right. A single row
        // keeps its natural widths.
        const int spare = nRows > 1 && !members.isEmpty() ? (available - used) / members.size() : 0;
        int x = 2;
        // The row of the selected tab lies next to the pages, the others above it in turn (at
        // first the row of tab 1).
        const int selectedRow = rows.value(m_selected - 1, 0);
        // With three rows and row 1 selected, row 1 gets place 0 and so the lowest position, row 2
        // gets place 1 above it, and row 0 gets (0 - 1 + 3) % 3 = 2 at the top. Adding nRows keeps
        // the remainder from turning negative.
        const int place = (r - selectedRow + nRows) % nRows;
        const int y = (nRows - 1 - place) * m_rowHeight;
        for (int i : members) {
            // The spare width is negative when a row is wider than the strip; the tabs then keep
            // their own width and are not squeezed.
            const int w = widths[i] + std::max(0, spare);
            // m_rects was emptied above, so it is padded until index i can be assigned.
            while (m_rects.size() <= i)
                m_rects << QRect();
            m_rects[i] = QRect(x, y, w, m_rowHeight);
            x += w;
        }
    }
}

// Tabs are numbered from 1 here and in tabRect(), while the lists count from 0. An unknown tab
// gives 0.
int OptionsTabStrip::tabTop(int tab) const {
    return tab >= 1 && tab <= m_rects.size() ? m_rects[tab - 1].top() : 0;
}

// QRect::bottom() is the last pixel inside the rectangle, hence the + 1: a row from y = 0 with
// height 24 has bottom 23 and counts as 24. Without tabs the result is 0.
int OptionsTabStrip::rowsHeight() const {
    int bottom = 0;
    for (const QRect &r : m_rects)
        bottom = std::max(bottom, r.bottom() + 1);
    return bottom;
}

QRect OptionsTabStrip::tabRect(int tab) const {
    return tab >= 1 && tab <= m_rects.size() ? m_rects[tab - 1] : QRect();
}

// Ignores a number out of range and the tab already selected, and then sends no signal. That is
// why the arrow keys may ask for one step too far, and why selectTab() updates the pages itself.
void OptionsTabStrip::select(int tab) {
    if (tab < 1 || tab > count() || tab == m_selected)
        return;
    m_selected = tab;
    // The row of the selected tab moves down to the pages, so the rectangles are worked out anew
    // before anyone hears of the change.
    arrange();
    update();
    emit clicked();
}

void OptionsTabStrip::resizeEvent(QResizeEvent *) {
    arrange();
}

void OptionsTabStrip::paintEvent(QPaintEvent *) {
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame pane;
    pane.initFrom(this);
    // The pane starts one pixel above the end of the rows, so its upper edge meets the lowest row
    // of tabs.
    pane.rect = QRect(0, rowsHeight() - 1, width(), height() - rowsHeight() + 1);
    p.drawPrimitive(QStyle::PE_FrameTabWidget, pane);
    for (int i = 0; i < m_rects.size(); ++i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.rect = m_rects[i];
        opt.text = m_captions[i];
        opt.shape = QTabBar::RoundedNorth;
        opt.position = QStyleOptionTab::Middle;
        // initFrom() takes over the focus state of the whole strip; it is cleared for each tab so
        // that only the selected one can show it.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (i + 1 == m_selected) {
            opt.state |= QStyle::State_Selected;
            if (hasFocus())
                opt.state |= QStyle::State_HasFocus;
        }
        // The style may paint a selected tab beyond its rectangle.
        p.setClipRect(m_rects[i].adjusted(-2, -2, 2, 2));
        p.drawControl(QStyle::CE_TabBarTab, opt);
        p.setClipping(false);
    }
}

void OptionsTabStrip::mousePressEvent(QMouseEvent *e) {
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(e->position().toPoint())) {
            // Takes the focus even when the click hits the selected tab, so the arrow keys work
            // from here on.
            setFocus(Qt::MouseFocusReason);
            select(i + 1);
            // Leaving at once matters, as select() may have rebuilt m_rects, over which the loop
            // runs.
            return;
        }
}

// The arrows stop at the first and the last tab, because select() ignores numbers beyond them;
// Ctrl+Tab in frmOptions::eventFilter() wraps round instead.
void OptionsTabStrip::keyPressEvent(QKeyEvent *e) {
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Left)
        select(m_selected - 1);
    else if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Right)
        select(m_selected + 1);
    else
        QWidget::keyPressEvent(e);
}

bool OptionsTabStrip::event(QEvent *e) {
    // A widget has just one tooltip of its own, so the tip for each tab is chosen here by
    // position. The tab's rectangle is passed along, so the tip goes away when the mouse leaves
    // that tab.
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        for (int i = 0; i < m_rects.size(); ++i)
            if (m_rects[i].contains(help->pos()) && !m_toolTips.value(i).isEmpty()) {
                QToolTip::showText(help->globalPos(), m_toolTips[i], this, m_rects[i]);
                return true;
            }
        // No tab with a text lies under the mouse: a tip still on display is taken down.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

// --- The dialog ------------------------------------------------------------------------------

frmOptions::frmOptions(const qd::xml::Document &test, const OptionsModel::Environment &env,
                       QWidget *parent)
    : QDialog(parent), m_test(test) {
    setObjectName(QStringLiteral("frmOptions"));
    tbs1 = new OptionsTabStrip(this);
    // Page i belongs to tab i + 1, so the build calls below and the captions in UpdateLang() have
    // to keep the same order.
    for (int i = 0; i < 9; ++i) {
        auto *f = new QWidget(this);
        f->setObjectName(QStringLiteral("frmTab%1").arg(i));
        frmTab.push_back(f);
    }
    buildTab1(frmTab[0]);
    buildTab2(frmTab[1]);
    buildTab3(frmTab[2]);
    buildTab4(frmTab[3]);
    buildTab5(frmTab[4]);
    buildTab6(frmTab[5]);
    buildTab7(frmTab[6]);
    // One builder serves two pages: false fills the Compl members, true the Order members. Both
    // calls are needed before anything uses those controls.
    buildTab8(frmTab[7], false);
    buildTab8(frmTab[8], true);
    cmdAccept = new QPushButton(this);
    cmdCancel = new QPushButton(this);
    cmdAccept->setDefault(true);

    // Form_Load: the model reads the keys (and adds the missing ones), then texts, fonts and
    // the layout.
    cmbTimeLimit->addItems({GetLangString(487), GetLangString(488)});
    // The lists get their entries before refresh() runs, as it only sets the index and an empty
    // list cannot take one.
    for (QComboBox *c : {cmbCompl, cmbOrder})
        c->addItems({GetLangString(373), GetLangString(374), GetLangString(375)});
    model.load(m_test, env);
    // The language entries come out of the model, so this has to follow load().
    cmbLang->addItems(model.s.cmbLang);
    Label6->setText(QStringLiteral("от 2 до ") + QString::number(env.questionCount));
    UpdateLang();
    mdlLanguage::SetFormFont(this);
    // The tab strip measures its captions in its own font.
    tbs1->setFont(font());
    // Connecting after the lists are filled keeps the index change caused by their first entry
    // from being written into the model. The refresh() that follows shows the loaded values.
    connectControls();
    refresh();
    applyLayout();
    // The strip sends no signal for the tab it starts on, so the page is shown by a direct call.
    tbs1_Click();
    // Sees the keys and clicks of every control before the control does (the tab keys, the
    // password box's focus, the clickable author label and colour pictures).
    qApp->installEventFilter(this);
}

frmOptions::~frmOptions() {
    // Ends the application-wide filtering while the model and the controls it reads still exist.
    qApp->removeEventFilter(this);
}

// Creates and places the controls only, like the other build functions; most captions follow in
// UpdateLang() and the values in refresh().
void frmOptions::buildTab1(QWidget *f) {
    auto *v = column(f);
    chkRandomQuestions = new QCheckBox(f);
    chkRandomAnswers = new QCheckBox(f);
    chkHardQuest = new QCheckBox(f);
    txtHardQuest = spin(f);
    Label6 = new QLabel(f);
    chkAddButtonPrevios = new QCheckBox(f);
    chkDropQuest = new QCheckBox(f);
    chkFullScreen = new QCheckBox(f);
    chkShowAnswer = new QCheckBox(f);
    v->addWidget(chkRandomQuestions);
    v->addWidget(chkRandomAnswers);
    v->addWidget(chkHardQuest);
    auto *hard = new QHBoxLayout;
    hard->addSpacing(20);
    hard->addWidget(txtHardQuest);
    hard->addWidget(Label6);
    hard->addStretch();
    v->addLayout(hard);
    v->addWidget(chkAddButtonPrevios);
    v->addWidget(chkDropQuest);
    v->addWidget(chkFullScreen);
    v->addWidget(chkShowAnswer);
    v->addStretch();
}

void frmOptions::buildTab2(QWidget *f) {
    auto *v = column(f);
    chkTimeLimit = new QCheckBox(f);
    txtTimeLimit = spin(f);
    Label8 = new QLabel(f);
    Label2 = new QLabel(f);
    cmbTimeLimit = new QComboBox(f);
    auto *limit = new QHBoxLayout;
    limit->addSpacing(20);
    limit->addWidget(txtTimeLimit);
    limit->addWidget(Label8);
    limit->addStretch();
    auto *action = new QHBoxLayout;
    action->addSpacing(20);
    action->addWidget(Label2);
    action->addWidget(cmbTimeLimit, 1);
    v->addWidget(chkTimeLimit);
    v->addLayout(limit);
    v->addLayout(action);
    v->addSpacing(6);

    chkLimitButton = new QCheckBox(f);
    v->addWidget(chkLimitButton);
    Frame2 = new QGroupBox(f);
    auto *g = new QGridLayout(Frame2);
    // Button and explanation are paired by index, and that index is the value kept in
    // s.optDisableButton. The shared parent Frame2 makes the two radio buttons exclude each other.
    for (int i = 0; i < 2; ++i) {
        optDisableButton[i] = new QRadioButton(Frame2);
        Label18[i] = wrapped(Frame2);
    }
    Label16 = wrapped(Frame2);
    Label17 = wrapped(Frame2);
    g->addWidget(optDisableButton[0], 0, 0, 1, 2);
    auto *explain = new QVBoxLayout;
    explain->setSpacing(0);
    explain->addWidget(Label18[0]);
    explain->addWidget(Label16);
    explain->addWidget(Label17);
    g->addLayout(explain, 1, 1);
    g->addWidget(optDisableButton[1], 2, 0, 1, 2);
    g->addWidget(Label18[1], 3, 1);
    g->setColumnMinimumWidth(0, 14);
    v->addWidget(Frame2);
    v->addSpacing(6);

    chkLingvo = new QCheckBox(f);
    cmbLang = new QComboBox(f);
    auto *lang = new QHBoxLayout;
    lang->addSpacing(20);
    lang->addWidget(cmbLang, 1);
    v->addWidget(chkLingvo);
    v->addLayout(lang);
    v->addStretch();
}

void frmOptions::buildTab3(QWidget *f) {
    auto *v = column(f);
    v->setSpacing(3);
    chkWaitOnResult = new QCheckBox(f);
    chkDisableStandartResult = new QCheckBox(f);
    cmdEditTemplateResult = new QPushButton(f);
    chkAddPrintButton = new QCheckBox(f);
    v->addWidget(chkWaitOnResult);
    v->addWidget(chkDisableStandartResult);
    auto *edit = new QHBoxLayout;
    edit->addWidget(cmdEditTemplateResult);
    edit->addStretch();
    v->addLayout(edit);
    v->addWidget(chkAddPrintButton);

    Label15 = new QLabel(f);
    Label19 = new QLabel(f);
    Label20 = new QLabel(f);
    Label21 = new QLabel(f);
    Label22 = new QLabel(f);
    Label23 = new QLabel(f);
    // Label23 carries the margin warning; refresh() leaves it empty unless s.marginWarning is set.
    QPalette warn = Label23->palette();
    warn.setColor(QPalette::WindowText, QColor(192, 0, 0));
    Label23->setPalette(warn);
    // By reference, so the new boxes land in the member array.
    for (auto &box : txtMargine) {
        box = spin(f);
        box->setFixedWidth(56);
    }
    auto *title = new QHBoxLayout;
    title->addSpacing(20);
    title->addWidget(Label15);
    title->addSpacing(8);
    title->addWidget(Label23, 1);
    v->addLayout(title);
    // Top and bottom, then left and right, beside the boxes of t, b, l, r.
    auto *margins = new QGridLayout;
    margins->setColumnMinimumWidth(0, 20);
    const std::tuple<QLabel *, int, int, int> places[] = {
        {Label19, 2, 0, 1}, {Label21, 3, 0, 3}, {Label20, 0, 1, 1}, {Label22, 1, 1, 3}};
    // The index is the box's place in txtMargine and in s.txtMargine, apart from its place on
    // screen: the upper row holds boxes 2 and 3, the lower row 0 and 1. Each box sits one column
    // to the right of its label.
    for (const auto &[label, index, row, col] : places) {
        margins->addWidget(label, row, col);
        margins->addWidget(txtMargine[index], row, col + 1);
    }
    margins->setColumnStretch(5, 1);
    margins->setHorizontalSpacing(6);
    margins->setVerticalSpacing(2);
    v->addLayout(margins);

    auto *rule = new QFrame(f);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    v->addWidget(rule);

    // These controls depend on one another through model.view(): it decides whether the path, the
    // account box and the account fields are enabled.
    chkRemoteResult = new QCheckBox(f);
    txtUNCPath = new QLineEdit(f);
    cmdBrowse = new QToolButton(f);
    cmdBrowse->setText(QStringLiteral("..."));
    Label9 = new QLabel(f);
    v->addWidget(chkRemoteResult);
    auto *path = new QHBoxLayout;
    path->addSpacing(20);
    path->addWidget(txtUNCPath, 1);
    path->addWidget(cmdBrowse);
    v->addLayout(path);
    auto *example = new QHBoxLayout;
    example->addSpacing(20);
    example->addWidget(Label9);
    v->addLayout(example);

    chkNeedNTAuth = new QCheckBox(f);
    v->addWidget(chkNeedNTAuth);
    Label10 = new QLabel(f);
    Label11 = new QLabel(f);
    Label12 = wrapped(f);
    txtNTLogin = new QLineEdit(f);
    txtNTPass = new QLineEdit(f);
    cmdVerifyNT = new QPushButton(f);
    lblPassWasChange = new QLabel(f);
    QPalette changed = lblPassWasChange->palette();
    changed.setColor(QPalette::WindowText, QColor(0, 128, 0));
    lblPassWasChange->setPalette(changed);
    auto *account = new QGridLayout;
    account->setColumnMinimumWidth(0, 20);
    account->addWidget(Label10, 0, 1);
    account->addWidget(txtNTLogin, 0, 2);
    account->addWidget(Label11, 1, 1);
    account->addWidget(txtNTPass, 1, 2);
    account->addWidget(cmdVerifyNT, 1, 3);
    account->addWidget(lblPassWasChange, 0, 3);
    account->addWidget(Label12, 2, 1, 1, 3);
    account->setColumnStretch(2, 1);
    v->addLayout(account);
    v->addStretch();
}

void frmOptions::buildTab4(QWidget *f) {
    auto *v = column(f);
    Command1 = new QPushButton(f);
    cmdEditCommonTemplate = new QPushButton(f);
    cmdEditTemplateAnswer = new QPushButton(f);
    for (QPushButton *b : {Command1, cmdEditCommonTemplate, cmdEditTemplateAnswer}) {
        b->setMinimumWidth(300);
        auto *h = new QHBoxLayout;
        h->addWidget(b);
        h->addStretch();
        v->addLayout(h);
    }
    v->addSpacing(8);
    Frame1 = new QGroupBox(f);
    auto *g = new QGridLayout(Frame1);
    chkBackColour = new QCheckBox(Frame1);
    chkHighLight = new QCheckBox(Frame1);
    pctBackColor = new QLabel(Frame1);
    pctHighLight = new QLabel(Frame1);
    for (QLabel *p : {pctBackColor, pctHighLight}) {
        p->setFixedSize(60, 20);
        // A label does not fill its background by default, and without this the colour set by
        // setColour() would not be seen.
        p->setAutoFillBackground(true);
        p->setFrameShape(QFrame::Box);
        // A QLabel has no clicked signal; eventFilter() catches the mouse press, and the pointer
        // shape tells the author that the picture can be clicked.
        p->setCursor(Qt::PointingHandCursor);
    }
    g->addWidget(chkBackColour, 0, 0);
    g->addWidget(pctBackColor, 0, 1);
    g->addWidget(chkHighLight, 1, 0);
    g->addWidget(pctHighLight, 1, 1);
    g->setColumnStretch(0, 1);
    v->addWidget(Frame1);
    v->addStretch();
}

void frmOptions::buildTab5(QWidget *f) {
    auto *v = column(f);
    Label1 = new QLabel(f);
    txtPass = new QLineEdit(f);
    chkShowPass = new QCheckBox(f);
    Label7 = wrapped(f);
    Label3 = new QLabel(f);
    txtTipPass = new QLineEdit(f);
    Label4 = wrapped(f);
    Label29 = new QLabel(f);
    txtPassView = new QLineEdit(f);
    chkShowPassView = new QCheckBox(f);
    Label27 = wrapped(f);
    Label30 = wrapped(f);
    Label14 = new QLabel(f);
    lblAuthor = new QLabel(f);
    chkPublished = new QCheckBox(f);
    Label13 = new QLabel(f);
    // Hidden but still created, because UpdateLang() and refresh() write to both without a null
    // test.
    chkPublished->hide();
    Label13->hide();
    // Both start with hidden text; refresh() sets the echo mode again from the show boxes.
    for (QLineEdit *e : {txtPass, txtPassView})
        e->setEchoMode(QLineEdit::Password);
    // Puts a field on an indented line; extra may be null when nothing belongs beside it.
    auto row = [&](QWidget *edit, QWidget *extra) {
        auto *h = new QHBoxLayout;
        h->addSpacing(12);
        h->addWidget(edit, 1);
        if (extra)
            h->addWidget(extra);
        v->addLayout(h);
    };
    v->addWidget(Label1);
    row(txtPass, chkShowPass);
    v->addWidget(Label7);
    v->addSpacing(4);
    v->addWidget(Label3);
    row(txtTipPass, nullptr);
    v->addWidget(Label4);
    v->addSpacing(4);
    v->addWidget(Label29);
    row(txtPassView, chkShowPassView);
    v->addWidget(Label27);
    v->addWidget(Label30);
    v->addSpacing(8);
    auto *author = new QHBoxLayout;
    author->addWidget(Label14);
    author->addWidget(lblAuthor, 1);
    v->addLayout(author);
    // Underlined and blue like a link, since a click on the name opens the author question.
    QFont underlined = lblAuthor->font();
    underlined.setUnderline(true);
    lblAuthor->setFont(underlined);
    QPalette link = lblAuthor->palette();
    link.setColor(QPalette::WindowText, QColor(0, 0, 192));
    lblAuthor->setPalette(link);
    lblAuthor->setCursor(Qt::PointingHandCursor);
    v->addStretch();
}

void frmOptions::buildTab6(QWidget *f) {
    auto *v = column(f);
    Label5 = wrapped(f);
    txtTip = new QPlainTextEdit(f);
    chkBeforeTest = new QCheckBox(f);
    cmdEditDescription = new QPushButton(f);
    v->addWidget(Label5);
    v->addWidget(txtTip, 1);
    auto *h = new QHBoxLayout;
    h->addWidget(chkBeforeTest, 1);
    h->addWidget(cmdEditDescription);
    v->addLayout(h);
}

void frmOptions::buildTab7(QWidget *f) {
    auto *v = column(f);
    chkDisableTip = new QCheckBox(f);
    chkRenameTip = new QCheckBox(f);
    txtRenameTip = new QLineEdit(f);
    lblRenameTip = new QLabel(f);
    chkRenameTeory = new QCheckBox(f);
    txtRenameTeory = new QLineEdit(f);
    lblRenameTeory = new QLabel(f);
    // Warning lines under the two name fields; refresh() fills them or leaves them empty,
    // according to the ids in the model's view.
    for (QLabel *l : {lblRenameTip, lblRenameTeory}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(192, 0, 0));
        l->setPalette(p);
    }
    auto indented = [&](QWidget *w) {
        auto *h = new QHBoxLayout;
        h->addSpacing(20);
        h->addWidget(w, 1);
        v->addLayout(h);
    };
    v->addWidget(chkDisableTip);
    v->addSpacing(8);
    v->addWidget(chkRenameTip);
    indented(txtRenameTip);
    indented(lblRenameTip);
    v->addSpacing(8);
    v->addWidget(chkRenameTeory);
    indented(txtRenameTeory);
    indented(lblRenameTeory);
    v->addStretch();
}

// Builds one of two pages of equal design with local pointers and stores them at the end in the
// members that `order` selects. A control added here needs a member in both branches if other code
// is to reach it.
void frmOptions::buildTab8(QWidget *f, bool order) {
    auto *v = column(f);
    QLabel *numbering = new QLabel(f);
    QComboBox *list = new QComboBox(f);
    QLabel *moving = new QLabel(f);
    QCheckBox *ud = new QCheckBox(f);
    QCheckBox *link = new QCheckBox(f);
    QLabel *desc = wrapped(f);
    desc->setFrameShape(QFrame::StyledPanel);
    desc->setMargin(6);
    desc->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    desc->setMinimumHeight(60);
    v->addWidget(numbering);
    v->addWidget(list);
    v->addSpacing(8);
    v->addWidget(moving);
    v->addWidget(ud);
    v->addWidget(link);
    v->addSpacing(8);
    v->addWidget(desc);
    v->addStretch();
    if (order) {
        Label28 = numbering;
        cmbOrder = list;
        Label25 = moving;
        chkOrderButtonUD = ud;
        chkOrderLink = link;
        lblOrderDesc = desc;
    } else {
        Label24 = numbering;
        cmbCompl = list;
        Label26 = moving;
        chkComplButtonUD = ud;
        chkComplLink = link;
        lblCopmlDesc = desc;
    }
}

void frmOptions::UpdateLang() {
    setWindowTitle(GetLangString(420));
    cmdAccept->setText(GetLangString(361));
    cmdCancel->setText(GetLangString(261));
    // Captions and tooltips are matched with the pages by position, the last two being the Compl
    // and the Order page. Setting them also lays out the strip again.
    tbs1->setTabs({line(467), line(469), line(470), line(472), line(474), line(476), line(537),
                   line(379), line(377)},
                  {line(468), QString(), line(471), line(473), line(475), QString(), QString(),
                   QString(), QString()});
    // Tab 1.
    chkRandomQuestions->setText(line(441));
    chkRandomAnswers->setText(line(442));
    chkHardQuest->setText(line(440));
    Label6->setText(line(443));
    chkAddButtonPrevios->setText(line(438));
    chkDropQuest->setText(line(439));
    chkFullScreen->setText(line(436));
    chkFullScreen->setToolTip(line(437));
    chkShowAnswer->setText(line(538));
    chkShowAnswer->setToolTip(line(539));
    // Tab 2.
    chkTimeLimit->setText(line(457));
    Label8->setText(line(465));
    Label2->setText(line(466));
    chkLimitButton->setText(line(464));
    optDisableButton[0]->setText(line(459));
    optDisableButton[1]->setText(line(458));
    Label18[0]->setText(line(460));
    Label16->setText(line(461));
    Label17->setText(line(462));
    Label18[1]->setText(line(463));
    chkLingvo->setText(line(493));
    chkLingvo->setToolTip(line(494));
    cmbLang->setToolTip(line(495));
    // Tab 3.
    chkWaitOnResult->setText(line(445));
    chkDisableStandartResult->setText(line(449));
    cmdEditTemplateResult->setText(line(444));
    chkAddPrintButton->setText(line(535));
    chkAddPrintButton->setToolTip(line(536));
    Label15->setText(line(558));
    Label19->setText(line(559));
    Label21->setText(line(560));
    Label20->setText(line(561));
    Label22->setText(line(562));
    chkRemoteResult->setText(line(448));
    txtUNCPath->setToolTip(line(447));
    Label9->setText(QStringLiteral("(") + line(453) +
                    QStringLiteral(": \\\\server\\share\\result.rst)"));
    chkNeedNTAuth->setText(line(446));
    Label10->setText(line(452));
    txtNTLogin->setToolTip(line(498));
    Label11->setText(line(451));
    Label12->setText(line(450));
    cmdVerifyNT->setText(line(530));
    // Tab 4.
    Command1->setText(line(421));
    cmdEditTemplateAnswer->setText(line(422));
    cmdEditCommonTemplate->setText(line(423));
    chkHighLight->setText(line(424));
    chkBackColour->setText(line(425));
    // Tab 5.
    Label1->setText(line(433));
    chkShowPass->setText(line(427));
    Label3->setText(line(434));
    Label4->setText(line(435));
    Label7->setText(line(432));
    Label29->setText(line(1441));
    chkShowPassView->setText(line(427));
    Label27->setText(line(1442));
    Label30->setText(line(1443));
    Label14->setText(line(430));
    lblAuthor->setToolTip(line(429));
    chkPublished->setText(line(426));
    Label13->setText(line(431));
    // Tab 6.
    Label5->setText(line(456));
    chkBeforeTest->setText(line(454));
    cmdEditDescription->setText(line(455));
    // Tab 7.
    chkDisableTip->setText(line(540));
    chkDisableTip->setToolTip(line(541));
    chkRenameTip->setText(line(542));
    chkRenameTip->setToolTip(line(543));
    chkRenameTeory->setText(line(546));
    chkRenameTeory->setToolTip(line(547));
    // Tabs 8 and 9 share their texts.
    Label24->setText(line(378));
    Label26->setText(line(389));
    chkComplButtonUD->setText(line(390));
    chkComplLink->setText(line(391));
    // Copied from the controls set just above, which therefore have to get their texts first.
    Label28->setText(Label24->text());
    Label25->setText(Label26->text());
    chkOrderButtonUD->setText(chkComplButtonUD->text());
    chkOrderLink->setText(chkComplLink->text());
}

// Works in two passes, because the window height depends on how many rows the captions need: the
// strip first gets its base size and lays out its tabs, then optionsLayout() turns the tab
// positions into the final heights. Font and captions must be set before. The layout counts in
// twips, the widgets in pixels.
void frmOptions::applyLayout() {
    const int px = twipsToPixels(qd::editor::kOptionsStripWidth);
    tbs1->setGeometry(twipsToPixels(qd::editor::kOptionsStripLeft),
                      twipsToPixels(qd::editor::kOptionsStripTop), px,
                      twipsToPixels(qd::editor::kOptionsStripHeight));
    tbs1->arrange();
    // With tab 1 selected its row is the lowest, so first - last is the height of the rows above
    // it. Two rows of 25 pixels at 15 twips each give 375 - 0 = 375. Taken from the full 750 this
    // leaves 375, one row, and only what exceeds the room planned for one row counts as rowExcess.
    const int first = qd::pixelsToTwips(tbs1->tabTop(1));
    const int last = qd::pixelsToTwips(tbs1->tabTop(tbs1->count()));
    // The base design has room for one row of tabs; rows that are taller than that count too.
    const int rowExcess =
        std::max(0, qd::pixelsToTwips(tbs1->rowsHeight()) - (first - last) -
                        qd::editor::kOptionsFrameTop + qd::editor::kOptionsStripTop + 30);
    const qd::editor::OptionsLayout l = qd::editor::optionsLayout(first + rowExcess, last);
    tbs1->setGeometry(twipsToPixels(qd::editor::kOptionsStripLeft),
                      twipsToPixels(qd::editor::kOptionsStripTop), px,
                      twipsToPixels(l.stripHeight));
    // All pages share one place; tbs1_Click() sees to it that a single one is visible.
    for (QWidget *f : frmTab)
        f->setGeometry(twipsToPixels(l.frameLeft), twipsToPixels(l.frameTop),
                       twipsToPixels(qd::editor::kOptionsFrameWidth), twipsToPixels(l.frameHeight));
    const int buttonTop = twipsToPixels(l.buttonTop);
    cmdAccept->setGeometry(twipsToPixels(qd::editor::kOptionsAcceptLeft), buttonTop,
                           twipsToPixels(qd::editor::kOptionsButtonWidth),
                           twipsToPixels(qd::editor::kOptionsButtonHeight));
    cmdCancel->setGeometry(twipsToPixels(qd::editor::kOptionsCancelLeft), buttonTop,
                           twipsToPixels(qd::editor::kOptionsButtonWidth),
                           twipsToPixels(qd::editor::kOptionsButtonHeight));
    // Qt sizes a window without its frame, so the part kept for the frame is taken off the height.
    setFixedSize(twipsToPixels(l.windowWidth),
                 twipsToPixels(l.windowHeight - qd::editor::kOptionsNonClient));
    // The strip reaches down behind the pages to draw their pane, so the pages have to lie above
    // it.
    for (QWidget *f : frmTab)
        f->raise();
}

void frmOptions::connectControls() {
    // Joins a rule to a check box: a tick by the author changes the model and then refreshes all
    // controls. Ticks that come while refresh() is running are dropped.
    auto onToggle = [this](QCheckBox *box, auto rule) {
        connect(box, &QCheckBox::toggled, this, [this, rule](bool on) {
            if (m_refreshing)
                return;
            rule(on);
            refresh();
        });
    };
    // The lambdas below keep references into model.s beyond the end of this function. They hold
    // because the model is a member of the dialog, so its state must stay in that one object.
    auto &s = model.s;
    onToggle(chkRandomQuestions, [&s](bool on) { s.chkRandomQuestions = on; });
    onToggle(chkRandomAnswers, [&s](bool on) { s.chkRandomAnswers = on; });
    onToggle(chkHardQuest, [this](bool on) { model.setHardQuest(on); });
    onToggle(chkAddButtonPrevios, [&s](bool on) { s.chkAddButtonPrevios = on; });
    onToggle(chkDropQuest, [&s](bool on) { s.chkDropQuest = on; });
    onToggle(chkFullScreen, [&s](bool on) { s.chkFullScreen = on; });
    onToggle(chkShowAnswer, [&s](bool on) { s.chkShowAnswer = on; });
    onToggle(chkTimeLimit, [this](bool on) { model.setTimeLimit(on); });
    onToggle(chkLimitButton, [this](bool on) { model.setLimitButton(on); });
    onToggle(chkLingvo, [this](bool on) { model.setLingvo(on); });
    onToggle(chkWaitOnResult, [&s](bool on) { s.chkWaitOnResult = on; });
    onToggle(chkDisableStandartResult, [&s](bool on) { s.chkDisableStandartResult = on; });
    onToggle(chkAddPrintButton, [this](bool on) { model.setAddPrintButton(on); });
    onToggle(chkRemoteResult, [this](bool on) { model.setRemoteResult(on); });
    onToggle(chkNeedNTAuth, [this](bool on) { model.setNeedNTAuth(on); });
    // No rule is needed, as these two boxes have no value in the model. The refresh() that follows
    // reads them and switches the echo mode of the password fields.
    onToggle(chkShowPass, [](bool) {});
    onToggle(chkShowPassView, [](bool) {});
    onToggle(chkBeforeTest, [&s](bool on) { s.chkBeforeTest = on; });
    onToggle(chkDisableTip, [&s](bool on) { s.chkDisableTip = on; });
    onToggle(chkRenameTip, [this](bool on) { model.setRenameTip(on); });
    onToggle(chkRenameTeory, [this](bool on) { model.setRenameTeory(on); });
    onToggle(chkComplButtonUD, [this](bool on) { model.setComplButtonUD(on); });
    onToggle(chkComplLink, [&s](bool on) { s.chkComplLink = on; });
    onToggle(chkOrderButtonUD, [this](bool on) { model.setOrderButtonUD(on); });
    onToggle(chkOrderLink, [&s](bool on) { s.chkOrderLink = on; });
    // The colour boxes open the colour dialog when they are ticked.
    connect(chkBackColour, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        // The colour dialog opens only for a tick; removing the tick passes -1. The refresh()
        // afterwards shows the tick and colour the model has settled on, which may differ from
        // what was clicked.
        model.setBackColour(on, on ? mdlFonts::ShowColor(this) : -1);
        refresh();
    });
    connect(chkHighLight, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        model.setHighLight(on, on ? mdlFonts::ShowColor(this) : -1);
        refresh();
    });

    // The same pattern for number boxes: the rule gets the new value, and refresh() writes back
    // what the model made of it.
    auto onSpin = [this](QSpinBox *box, auto rule) {
        connect(box, &QSpinBox::valueChanged, this, [this, rule](int v) {
            if (m_refreshing)
                return;
            rule(v);
            refresh();
        });
    };
    onSpin(txtHardQuest, [this](int v) { model.typeHardQuest(v); });
    onSpin(txtTimeLimit, [this](int v) { model.typeTimeLimit(v); });
    for (int i = 0; i < 4; ++i) {
        onSpin(txtMargine[i], [this, i](int v) { model.typeMargin(i, v); });
        // A margin is handled in two stages: each complete value goes to typeMargin(), and the end
        // of the entry, by Enter or by leaving the box, goes to leaveMargin().
        connect(txtMargine[i], &QSpinBox::editingFinished, this, [this, i] {
            model.leaveMargin(i);
            refresh();
        });
    }
    // `target` is a field of model.s, not a local, so the reference outlives this call.
    auto onCombo = [this](QComboBox *box, int &target) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, &target](int i) {
            if (m_refreshing)
                return;
            target = i;
            refresh();
        });
    };
    onCombo(cmbTimeLimit, s.cmbTimeLimit);
    onCombo(cmbLang, s.cmbLangIndex);
    onCombo(cmbCompl, s.cmbCompl);
    onCombo(cmbOrder, s.cmbOrder);
    for (int i = 0; i < 2; ++i)
        connect(optDisableButton[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of choice makes both radio buttons send toggled; only the one switched on
            // writes its index.
            if (m_refreshing || !on)
                return;
            model.s.optDisableButton = i;
            refresh();
        });
    // textEdited comes only from typing, not from setText(), so the fields that refresh() writes
    // need no m_refreshing test here.
    auto onText = [this](QLineEdit *edit, QString &target) {
        connect(edit, &QLineEdit::textEdited, this, [this, &target](const QString &t) {
            target = t;
            refresh();
        });
    };
    onText(txtUNCPath, s.txtUNCPath);
    onText(txtNTLogin, s.txtNTLogin);
    onText(txtPass, s.txtPass);
    onText(txtTipPass, s.txtTipPass);
    onText(txtPassView, s.txtPassView);
    onText(txtRenameTip, s.txtRenameTip);
    onText(txtRenameTeory, s.txtRenameTeory);
    // This field goes through a model call instead of a plain assignment, because the model also
    // keeps track of the placeholder and of whether the password was changed.
    connect(txtNTPass, &QLineEdit::textEdited, this, [this](const QString &t) {
        model.passwordEdited(t);
        refresh();
    });
    // textChanged also fires for the setPlainText() in refresh(), hence the test.
    connect(txtTip, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing)
            model.s.txtTip = txtTip->toPlainText();
    });

    connect(tbs1, &OptionsTabStrip::clicked, this, &frmOptions::tbs1_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &frmOptions::cmdAccept_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdBrowse, &QToolButton::clicked, this, &frmOptions::cmdBrowse_Click);
    connect(cmdVerifyNT, &QPushButton::clicked, this, &frmOptions::cmdVerifyNT_Click);
    // Serves two buttons, on tabs 3 and 4. An accepted template sets m_changed at once and Cancel
    // does not clear it, so the change is announced however the options dialog ends.
    auto openResult = [this] {
        frmEditResult window(m_test, this);
        if (window.exec() == QDialog::Accepted)
            m_changed = true;
    };
    connect(cmdEditTemplateResult, &QPushButton::clicked, this, openResult);
    connect(Command1, &QPushButton::clicked, this, openResult);
    connect(cmdEditCommonTemplate, &QPushButton::clicked, this, [this] {
        frmTemplateCommon window(m_test, this);
        if (window.exec() == QDialog::Accepted)
            m_changed = true;
    });
    connect(cmdEditTemplateAnswer, &QPushButton::clicked, this, [this] {
        frmTemplateAnswer window(m_test, this);
        if (window.exec() == QDialog::Accepted)
            m_changed = true;
    });
    connect(cmdEditDescription, &QPushButton::clicked, this, [this] {
        // Unlike the templates, the description is written back into the model's state, through
        // the callback, and not into the test.
        frmEditDescr window(
            model.s.DescriptionRTF, [this](const QString &rtf) { model.s.DescriptionRTF = rtf; },
            this);
        window.exec();
        // Called after each run of the window, whether or not the text changed, so the model can
        // bring dependent values in line before the refresh.
        model.setDescription(model.s.DescriptionRTF);
        refresh();
    });
}

// Brings the controls in line with the model: s supplies the values, v what is visible, enabled or
// warned about. It can be called after any change of the model, and repeating it does no more than
// set the same state again.
void frmOptions::refresh() {
    // Stays set until the last line. An early return in between would leave it set, and the
    // handlers that test it would then ignore the author's input.
    m_refreshing = true;
    const auto &s = model.s;
    const qd::editor::OptionsView v = model.view();
    // Check and number boxes also have their signals blocked, while the lists and radio buttons
    // further down rely on m_refreshing alone.
    auto check = [](QCheckBox *b, bool on) {
        const QSignalBlocker block(b);
        b->setChecked(on);
    };
    auto number = [](QSpinBox *b, int n) {
        const QSignalBlocker block(b);
        b->setValue(n);
    };
    // Equal text is not set again: setText() moves the cursor to the end and clears the undo
    // history, which would disturb the author in the middle of typing.
    auto edit = [](QLineEdit *e, const QString &t) {
        if (e->text() != t)
            e->setText(t);
    };
    check(chkRandomQuestions, s.chkRandomQuestions);
    check(chkRandomAnswers, s.chkRandomAnswers);
    check(chkHardQuest, s.chkHardQuest);
    number(txtHardQuest, s.txtHardQuest);
    check(chkAddButtonPrevios, s.chkAddButtonPrevios);
    check(chkDropQuest, s.chkDropQuest);
    check(chkFullScreen, s.chkFullScreen);
    check(chkShowAnswer, s.chkShowAnswer);

    check(chkTimeLimit, s.chkTimeLimit);
    number(txtTimeLimit, s.txtTimeLimit);
    cmbTimeLimit->setCurrentIndex(s.cmbTimeLimit);
    for (QWidget *w : std::initializer_list<QWidget *>{txtTimeLimit, Label2, cmbTimeLimit, Label8})
        w->setVisible(v.timeLimitShown);
    check(chkLimitButton, s.chkLimitButton);
    for (int i = 0; i < 2; ++i) {
        optDisableButton[i]->setEnabled(v.limitOptionsEnabled);
        optDisableButton[i]->setChecked(s.optDisableButton == i);
        QPalette p = Label18[i]->palette();
        // The explanation of the chosen option turns blue; the other one goes back to the dialog's
        // button text colour.
        p.setColor(QPalette::WindowText, s.optDisableButton == i
                                             ? QColor(0, 0, 192)
                                             : palette().color(QPalette::ButtonText));
        Label18[i]->setPalette(p);
    }
    check(chkLingvo, s.chkLingvo);
    cmbLang->setVisible(v.langListShown);
    cmbLang->setCurrentIndex(s.cmbLangIndex);

    check(chkWaitOnResult, s.chkWaitOnResult);
    check(chkDisableStandartResult, s.chkDisableStandartResult);
    check(chkAddPrintButton, s.chkAddPrintButton);
    for (int i = 0; i < 4; ++i) {
        number(txtMargine[i], s.txtMargine[i]);
        txtMargine[i]->setVisible(v.marginsShown);
    }
    for (QLabel *l : {Label15, Label19, Label20, Label21, Label22, Label23})
        l->setVisible(v.marginsShown);
    Label23->setText(s.marginWarning ? GetLangString(563) : QString());

    check(chkRemoteResult, s.chkRemoteResult);
    edit(txtUNCPath, s.txtUNCPath);
    txtUNCPath->setEnabled(v.pathEnabled);
    cmdBrowse->setEnabled(v.pathEnabled);
    check(chkNeedNTAuth, s.chkNeedNTAuth);
    chkNeedNTAuth->setEnabled(v.needAuthEnabled);
    edit(txtNTLogin, s.txtNTLogin);
    for (QWidget *w : std::initializer_list<QWidget *>{txtNTLogin, txtNTPass, cmdVerifyNT})
        w->setEnabled(v.accountEnabled);
    // The stored password never enters the box: the placeholder stands for it.
    QPalette pass = txtNTPass->palette();
    // The placeholder is grey and shown with normal echo so that it can be read; a typed password
    // is masked. Setting it does not fire textEdited, so the placeholder text never reaches
    // passwordEdited().
    if (s.passPlaceholder) {
        pass.setColor(QPalette::Text, QColor(128, 128, 128));
        txtNTPass->setEchoMode(QLineEdit::Normal);
        edit(txtNTPass, GetLangString(496));
    } else {
        pass.setColor(QPalette::Text, palette().color(QPalette::Text));
        txtNTPass->setEchoMode(QLineEdit::Password);
        edit(txtNTPass, s.txtNTPass);
    }
    txtNTPass->setPalette(pass);
    lblPassWasChange->setText(s.passWasChange ? GetLangString(497) : QString());

    check(chkBackColour, s.chkBackColour);
    setColour(pctBackColor, s.pctBackColor);
    check(chkHighLight, s.chkHighLight);
    setColour(pctHighLight, s.pctHighLight);

    edit(txtPass, s.txtPass);
    edit(txtTipPass, s.txtTipPass);
    edit(txtPassView, s.txtPassView);
    // The show boxes are read from the controls themselves, as the model does not hold them.
    txtPass->setEchoMode(chkShowPass->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    txtPassView->setEchoMode(chkShowPassView->isChecked() ? QLineEdit::Normal
                                                          : QLineEdit::Password);
    // A blank author name is replaced by a standard text on the label only; the model keeps the
    // blank.
    lblAuthor->setText(s.AuthorText.trimmed().isEmpty() ? GetLangString(106) : s.AuthorText);
    check(chkPublished, s.chkPublished);

    // Compared first for the same reason as the line fields: setPlainText() resets the cursor and
    // the undo history.
    if (txtTip->toPlainText() != s.txtTip)
        txtTip->setPlainText(s.txtTip);
    check(chkBeforeTest, s.chkBeforeTest);

    check(chkDisableTip, s.chkDisableTip);
    check(chkRenameTip, s.chkRenameTip);
    edit(txtRenameTip, s.txtRenameTip);
    txtRenameTip->setVisible(v.renameTipShown);
    txtRenameTip->setEnabled(v.renameTipShown);
    // An id of 0 means there is nothing to warn about.
    lblRenameTip->setText(v.renameTipWarningId ? GetLangString(v.renameTipWarningId) : QString());
    check(chkRenameTeory, s.chkRenameTeory);
    edit(txtRenameTeory, s.txtRenameTeory);
    txtRenameTeory->setVisible(v.renameTeoryShown);
    txtRenameTeory->setEnabled(v.renameTeoryShown);
    lblRenameTeory->setText(v.renameTeoryWarningId ? GetLangString(v.renameTeoryWarningId)
                                                   : QString());

    cmbCompl->setCurrentIndex(s.cmbCompl);
    check(chkComplButtonUD, s.chkComplButtonUD);
    check(chkComplLink, s.chkComplLink);
    chkComplLink->setEnabled(v.complLinkEnabled);
    lblCopmlDesc->setText(GetLangString(v.complDescId));
    cmbOrder->setCurrentIndex(s.cmbOrder);
    check(chkOrderButtonUD, s.chkOrderButtonUD);
    check(chkOrderLink, s.chkOrderLink);
    chkOrderLink->setEnabled(v.orderLinkEnabled);
    lblOrderDesc->setText(GetLangString(v.orderDescId));
    m_refreshing = false;
}

void frmOptions::tbs1_Click() {
    for (int i = 1; i <= int(frmTab.size()); ++i)
        frmTab[i - 1]->setVisible(tbs1->selected() == i);
}

// The direct call covers the tab that is already selected, for which the strip sends no signal.
// After a real change the pages are set twice, which does no harm.
void frmOptions::selectTab(int tab) {
    tbs1->select(tab);
    tbs1_Click();
}

int frmOptions::selectedTab() const {
    return tbs1->selected();
}

// Returns true only when the model has written the options. A refusal keeps the dialog open on the
// tab that holds the fault, and m_changed stays as it was.
bool frmOptions::cmdAccept_Click() {
    switch (model.accept()) {
    case OptionsModel::AcceptResult::SamePasswords:
        qd::msgBox(1444, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, 1445, this);
        selectTab(5);
        return false;
    case OptionsModel::AcceptResult::BadPath:
        // The page is brought up first, because showPathRefusal() puts the focus into the path
        // field, which has to be visible for that.
        selectTab(3);
        showPathRefusal(model.lastPathCheck());
        return false;
    case OptionsModel::AcceptResult::Written:
        break;
    }
    m_changed = true;
    accept();
    return true;
}

void frmOptions::cmdCancel_Click() {
    reject();
}

void frmOptions::showPathRefusal(const qd::editor::PathCheck &check) {
    // The message box and the return of the focus can make the path field lose focus. The flag
    // keeps eventFilter() from starting another check, and so another message, in the meantime.
    m_checkingPath = true;
    qd::msgBoxText(check.message, qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, QString(), this,
                   check.textId);
    txtUNCPath->setFocus();
    txtUNCPath->selectAll();
    m_checkingPath = false;
}

// Trims the path in the model and shows the trimmed text before checking it. A textId of 0 means
// no objection; otherwise the author is told and the focus goes back to the field.
bool frmOptions::txtUNCPath_Validate() {
    model.s.txtUNCPath = model.s.txtUNCPath.trimmed();
    refresh();
    const qd::editor::PathCheck check = qd::editor::checkMirrorPath(model.s.txtUNCPath);
    if (check.textId == 0)
        return true;
    showPathRefusal(check);
    return false;
}

void frmOptions::cmdBrowse_Click() {
    const QString filter = GetLangString(477) + QStringLiteral(" (*.rst)|*.rst|");
    QString name = mdlBrowse::ShowSave(this, filter, QString(), mdlCommonFunction::AppPath());
    // An empty name means that the author cancelled; the old path stays.
    if (name.isEmpty())
        return;
    name = mdlBrowse::TrimNulls(name);
    bool added = false;
    // The author gets the note about the extension only when `added` reports that one was put on
    // the name.
    name = qd::editor::withResultExtension(name, &added);
    if (added)
        qd::msgBoxText(GetLangString(478) + QStringLiteral("\r\n") + GetLangString(479),
                       qd::MsgIcon::Information, qd::MsgButtons::Ok, GetLangString(480), this, 478,
                       480);
    model.s.txtUNCPath = name;
    refresh();
    // The new path is not checked here. With the focus in the field, the check follows when the
    // author leaves it or accepts the dialog.
    txtUNCPath->setFocus();
    txtUNCPath->selectAll();
}

void frmOptions::cmdVerifyNT_Click() {
    // Path, login and password come from the model, not from the fields: the password field may be
    // showing the placeholder.
    mdlNtAutorise::TestNtLogon(model.s.txtUNCPath.trimmed(), model.s.txtNTLogin,
                               model.logonPassword(), this);
}

void frmOptions::lblAuthor_Click() {
    qd::InputRequest r;
    r.prompt = GetLangString(482) + QStringLiteral("\r\n") + GetLangString(483);
    r.title = GetLangString(484);
    r.promptId = 482;
    r.titleId = 484;
    // No answer means the question was cancelled and the author stays as it is; an empty answer is
    // still handed to the model.
    if (const std::optional<QString> answer = qd::inputBoxText(r, this))
        model.enterAuthor(*answer);
    refresh();
}

// A click on the picture changes a colour only while its box is ticked; choosing the first colour
// is the part of the box itself. pickHighLight() follows the same rule.
void frmOptions::pickBackColour() {
    if (!model.s.chkBackColour)
        return;
    model.setBackColour(true, mdlFonts::ShowColor(this));
    refresh();
}

void frmOptions::pickHighLight() {
    if (!model.s.chkHighLight)
        return;
    model.setHighLight(true, mdlFonts::ShowColor(this));
    refresh();
}

bool frmOptions::passwordPlaceholderShown() const {
    return model.s.passPlaceholder;
}

// Installed on the application, so it sees the events of other windows too; each branch therefore
// checks that the event belongs to this dialog before acting. Returning true keeps the event from
// the control.
bool frmOptions::eventFilter(QObject *watched, QEvent *event) {
    // Ctrl+Tab and Ctrl+Shift+Tab anywhere in the dialog step through the tabs before the
    // controls see the key.
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // A window opened from this dialog is its own window(), so Ctrl+Tab typed there is left
        // alone.
        if (w && w->window() == this &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Only these four modifiers count, so that others, such as the keypad flag, do not
            // spoil the exact comparisons below.
            const Qt::KeyboardModifiers mods =
                key->modifiers() &
                (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
            const int n = tbs1->count();
            if (mods == Qt::ControlModifier && key->key() == Qt::Key_Tab) {
                tbs1->setFocus(Qt::TabFocusReason);
                // Wraps round: of nine tabs, 9 is followed by 1, and in the other direction 1 by
                // 9.
                selectTab(tbs1->selected() == n ? 1 : tbs1->selected() + 1);
                return true;
            }
            if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
                tbs1->setFocus(Qt::BacktabFocusReason);
                selectTab(tbs1->selected() == 1 ? n : tbs1->selected() - 1);
                return true;
            }
        }
        return false;
    }
    if (watched == txtNTPass) {
        // Only a field showing the placeholder needs this; a password already typed stays
        // untouched when the focus returns.
        if (event->type() == QEvent::FocusIn && model.s.passPlaceholder) {
            model.passwordFocusIn();
            // The filter runs before the field has handled its own focus event, so text and echo
            // mode are changed only after control has returned to the event loop. With `this` as
            // context the call is dropped if the dialog is gone by then.
            QTimer::singleShot(0, this, [this] { refresh(); });
        } else if (event->type() == QEvent::FocusOut) {
            model.passwordFocusOut();
            QTimer::singleShot(0, this, [this] { refresh(); });
        }
    } else if (watched == txtUNCPath && event->type() == QEvent::FocusOut && !m_checkingPath) {
        // Cancel does not validate, and Accept checks the path itself.
        const QWidget *to = QApplication::focusWidget();
        // isVisible() leaves out the loss of focus that comes with closing the dialog.
        if (to != cmdCancel && to != cmdAccept && isVisible())
            QTimer::singleShot(0, this, [this] {
                // Tested again because a refusal may have started between the loss of focus and
                // this delayed call.
                if (!m_checkingPath)
                    txtUNCPath_Validate();
            });
    } else if (event->type() == QEvent::MouseButtonPress) {
        // Any mouse button counts, since the button is not looked at.
        if (watched == lblAuthor) {
            lblAuthor_Click();
            return true;
        }
        if (watched == pctBackColor) {
            pickBackColour();
            return true;
        }
        if (watched == pctHighLight) {
            pickHighLight();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Registers a function that builds a new dialog for each opening. The environment is collected at
// that moment, so question count and languages are current.
void installOptionsWindow() {
    qd::editor::editorWindows().options = [](QWidget *owner, qd::editor::TestModel &test,
                                             int page) {
        OptionsModel::Environment env;
        env.questionCount = test.questionCount();
        env.libraries = mdlLanguage::LibraryNames();
        // The preview colour is passed only when the owner is the main window and its preview
        // exists; otherwise the environment keeps its default.
        if (auto *main = qobject_cast<frmmain *>(owner); main && main->rtbView)
            env.previewBackColour = qd::rtf::colorToOle(main->rtbView->BackColor());
        frmOptions window(test.document(), env, owner);
        // Pages count from 0 and tabs from 1, so page 2 opens tab 3. With -1 the dialog stays on
        // the tab it starts with, and a number beyond the last tab is ignored by the strip.
        if (page >= 0)
            window.selectTab(page + 1);
        window.exec();
        // Asks the dialog and not the result of exec(), because templates accepted before a Cancel
        // have to be announced as well.
        if (window.changedTest())
            test.markChanged(qd::editor::Change::Options);
    };
}

} // namespace editor
