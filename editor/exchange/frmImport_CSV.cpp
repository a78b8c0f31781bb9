/*
 * Imports a test from a CSV file through a wizard of four pages in one dialog: welcome, file,
 * delimiters and columns. The delimiter controls write to m_rowDelimiter, m_colDelimiter and
 * m_quote, which feed both the sample preview and the parser. Parsing fills m_grid and the table,
 * whose header texts then hold the role of each column. Building the test reads those texts back
 * and passes the new document to the main window through the importTarget hook. The dialog closes
 * only when the hook accepts it.
 */
#include "editor/exchange/frmImport_CSV.h"

#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "editor/exchange/import_target.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;
using qd::exchange::ColumnRole;

namespace {

// The parent owns the label and deletes it. Labels wrap unless told otherwise; the short captions
// beside fields pass false to stay on one line.
QLabel *label(QWidget *parent, const char *name, const QString &text, bool wrap = true) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Takes a colour number with red in the lowest byte, then green, then blue, the reverse of the
// usual #rrggbb order. 32768 is 0x008000 and gives #008000, green, for a chosen path; 192 is
// 0x0000C0 and gives #c00000, red, when no file was chosen.
void setColour(QLabel *l, int oleColour) {
    const QColor c(oleColour & 0xFF, (oleColour >> 8) & 0xFF, (oleColour >> 16) & 0xFF);
    l->setStyleSheet(QStringLiteral("color: %1").arg(c.name()));
}

} // namespace

namespace editor {

frmImport_CSV::frmImport_CSV(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImport_CSV"));
    setWindowTitle(GetLangString(1389));
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    auto *outer = new QVBoxLayout(this);
    // All four pages sit in the same layout; showPage() hides all but one, so the visible page
    // gets the room.
    for (int i = 0; i < 4; ++i) {
        auto *page = new QFrame(this);
        page->setObjectName(QStringLiteral("frmW1_%1").arg(i));
        frmW1.push_back(page);
        outer->addWidget(page);
    }

    // Page 0: welcome.
    {
        QFrame *p = frmW1[0];
        auto *l = new QVBoxLayout(p);
        Label31 = label(p, "Label31", GetLangString(1429));
        QFont bold = Label31->font();
        bold.setBold(true);
        Label31->setFont(bold);
        Label29 = label(p, "Label29", GetLangString(1428));
        Label6 = label(p, "Label6", GetLangString(1388));
        cmdStartProcess = button(p, "cmdStartProcess", GetLangString(1427));
        l->addWidget(Label31);
        l->addWidget(Label29);
        l->addWidget(Label6);
        l->addStretch();
        l->addWidget(cmdStartProcess, 0, Qt::AlignRight);
        connect(cmdStartProcess, &QPushButton::clicked, this,
                &frmImport_CSV::cmdStartProcess_Click);
    }
    // Page 1: the file.
    {
        QFrame *p = frmW1[1];
        auto *l = new QVBoxLayout(p);
        Label1 = label(p, "Label1", GetLangString(1425));
        lblPathCSV = label(p, "lblPathCSV", GetLangString(1426));
        cmdBrowse = button(p, "cmdBrowse", GetLangString(1424));
        l->addWidget(Label1);
        l->addWidget(lblPathCSV);
        l->addStretch();
        l->addWidget(cmdBrowse, 0, Qt::AlignRight);
        connect(cmdBrowse, &QPushButton::clicked, this, &frmImport_CSV::cmdBrowse_Click);
    }
    // Page 2: delimiters.
    {
        QFrame *p = frmW1[2];
        auto *l = new QGridLayout(p);
        Label4 = label(p, "Label4", GetLangString(1420));
        l->addWidget(Label4, 0, 0, 1, 3);
        auto *Frame2 = new QGroupBox(GetLangString(1413), p);
        Frame2->setObjectName(QStringLiteral("Frame2"));
        auto *Frame3 = new QGroupBox(GetLangString(1419), p);
        Frame3->setObjectName(QStringLiteral("Frame3"));
        auto *Frame4 = new QGroupBox(GetLangString(1411), p);
        Frame4->setObjectName(QStringLiteral("Frame4"));
        // Each array must match, index by index, the delimiter table in its click handler. Both
        // hold the same five captions in a different order: 1416 stands at index 3 for rows and at
        // index 0 for columns, and both tables have the comma there.
        const int rowCaptions[] = {1414, 1415, 1417, 1416, 1418};
        const int colCaptions[] = {1416, 1415, 1417, 1418, 1414};
        // Builds one delimiter group: five fixed choices and a sixth without a caption, whose text
        // field is returned through `custom`. The buttons are appended to `options` in index
        // order, so options[5] is the free choice.
        const auto fill = [&](QGroupBox *frame, std::vector<QRadioButton *> &options,
                              const char *optName, const int *captions, QLineEdit *&custom,
                              const char *customName, void (frmImport_CSV::*click)(int)) {
            auto *g = new QVBoxLayout(frame);
            auto *group = new QButtonGroup(frame);
            for (int i = 0; i < 6; ++i) {
                auto *o = new QRadioButton(i < 5 ? GetLangString(captions[i]) : QString(), frame);
                o->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(optName)).arg(i));
                group->addButton(o, i);
                options.push_back(o);
                if (i < 5) {
                    g->addWidget(o);
                } else {
                    auto *row = new QHBoxLayout;
                    custom = new QLineEdit(frame);
                    custom->setObjectName(QString::fromLatin1(customName));
                    row->addWidget(o);
                    row->addWidget(custom, 1);
                    g->addLayout(row);
                }
                // The member pointer and the index are captured by value, because both are gone by
                // the time the button is clicked.
                connect(o, &QRadioButton::clicked, this, [this, click, i] { (this->*click)(i); });
            }
            auto *one = label(frame, "Label2", GetLangString(1412), false);
            g->addWidget(one);
        };
        fill(Frame2, optDelLine, "optDelLine", rowCaptions, txtDelLine, "txtDelLine",
             &frmImport_CSV::optDelLine_Click);
        fill(Frame3, Option1, "Option1", colCaptions, txtDelColumn, "txtDelColumn",
             &frmImport_CSV::Option1_Click);
        auto *q = new QVBoxLayout(Frame4);
        // The starting quote is set before textChanged is connected, so no signal reports it; the
        // constructor copies it to m_quote at its end.
        txtCharQuota = new QLineEdit(QStringLiteral("\""), Frame4);
        txtCharQuota->setObjectName(QStringLiteral("txtCharQuota"));
        q->addWidget(txtCharQuota);
        q->addWidget(label(Frame4, "Label2", GetLangString(1412), false));
        q->addStretch();
        l->addWidget(Frame2, 1, 0);
        l->addWidget(Frame3, 1, 1);
        l->addWidget(Frame4, 1, 2);
        txtPreview = new QPlainTextEdit(p);
        txtPreview->setObjectName(QStringLiteral("txtPreview"));
        txtPreview->setReadOnly(true);
        txtPreview->setMaximumHeight(70);
        l->addWidget(txtPreview, 2, 0, 1, 3);
        cmdParse = button(p, "cmdParse", GetLangString(1410));
        l->addWidget(cmdParse, 3, 2, Qt::AlignRight);
        connect(cmdParse, &QPushButton::clicked, this, &frmImport_CSV::cmdParse_Click);
        // Typing a delimiter selects the free choice. setChecked() emits no clicked signal, so the
        // member is set here and not by optDelLine_Click. An emptied field changes neither the
        // choice nor the delimiter: after typing and deleting "|", "|" is still in force.
        connect(txtDelLine, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (!t.isEmpty()) {
                m_rowDelimiter = t;
                optDelLine[5]->setChecked(true);
            }
            PreviewSample();
        });
        connect(txtDelColumn, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (!t.isEmpty()) {
                m_colDelimiter = t;
                Option1[5]->setChecked(true);
            }
            PreviewSample();
        });
        // Unlike the two delimiters, an emptied field is taken over as it is, so the parser can be
        // given an empty quote.
        connect(txtCharQuota, &QLineEdit::textChanged, this, [this](const QString &t) {
            m_quote = t;
            PreviewSample();
        });
    }
    // Page 3: the columns.
    {
        QFrame *p = frmW1[3];
        auto *l = new QGridLayout(p);
        lvw_Preview = new QTreeWidget(p);
        lvw_Preview->setObjectName(QStringLiteral("lvw_Preview"));
        lvw_Preview->setRootIsDecorated(false);
        lvw_Preview->setUniformRowHeights(true);
        // A tree's header sections do not react to clicks by default, and the role menu is opened
        // by clicking one.
        lvw_Preview->header()->setSectionsClickable(true);
        lvw_Preview->header()->setSectionsMovable(false);
        lvw_Preview->setColumnCount(0);
        connect(lvw_Preview->header(), &QHeaderView::sectionClicked, this,
                &frmImport_CSV::lvw_Preview_ColumnClick);
        txtDescription = new QPlainTextEdit(GetLangString(1387), p);
        txtDescription->setObjectName(QStringLiteral("txtDescription"));
        txtDescription->setReadOnly(true);
        txtDescription->setMaximumHeight(60);
        Label3 = label(p, "Label3", GetLangString(1423), false);
        txtIsGoodAnswer = new QLineEdit(p);
        txtIsGoodAnswer->setObjectName(QStringLiteral("txtIsGoodAnswer"));
        Label5 = label(p, "Label5", GetLangString(1422), false);
        cmdBackToParam = button(p, "cmdBackToParam", GetLangString(1421));
        cmdMakeTest = button(p, "cmdMakeTest", GetLangString(1301));
        l->addWidget(lvw_Preview, 0, 0, 1, 4);
        l->addWidget(txtDescription, 1, 0, 1, 4);
        l->addWidget(Label3, 2, 0);
        l->addWidget(txtIsGoodAnswer, 2, 1);
        l->addWidget(Label5, 2, 2, 1, 2);
        l->addWidget(cmdBackToParam, 3, 0);
        l->addWidget(cmdMakeTest, 3, 3);
        connect(cmdBackToParam, &QPushButton::clicked, this, &frmImport_CSV::cmdBackToParam_Click);
        connect(cmdMakeTest, &QPushButton::clicked, this, &frmImport_CSV::cmdMakeTest_Click);
    }
    mnuHeader = new QMenu(GetLangString(1430), this);
    mnuHeader->setObjectName(QStringLiteral("mnuHeader"));
    // The order is fixed: 0 is the question, 1 an answer, 2 an unused column. The captions also
    // serve as the stored roles, since the header texts are later compared with them.
    for (int i = 0; i < 3; ++i) {
        QAction *a = mnuHeader->addAction(GetLangString(1431 + i));
        connect(a, &QAction::triggered, this, [this, i] { mnuIsQA_Click(i); });
        mnuIsQA.push_back(a);
    }

    // Checking a button in code does not emit clicked, so both handlers are called directly to
    // give the delimiter members their first values: a comma between columns and CR LF between
    // rows.
    Option1[0]->setChecked(true);
    Option1_Click(0);
    optDelLine[0]->setChecked(true);
    optDelLine_Click(0);
    m_quote = txtCharQuota->text();
    mdlLanguage::SetFormFont(this);
    showPage(0);
    resize(640, 460);
}

void frmImport_CSV::showPage(int index) {
    for (int i = 0; i < int(frmW1.size()); ++i)
        frmW1[size_t(i)]->setVisible(i == index);
}

// Asks isHidden() and not isVisible(), because a child of a dialog not yet shown is never visible,
// while isHidden() tells only whether the page itself was hidden. Returns -1 when no page is open.
int frmImport_CSV::visiblePage() const {
    for (int i = 0; i < int(frmW1.size()); ++i)
        if (!frmW1[size_t(i)]->isHidden())
            return i;
    return -1;
}

void frmImport_CSV::cmdStartProcess_Click() {
    showPage(1);
    cmdBrowse->setDefault(true);
    cmdBrowse->setFocus();
}

void frmImport_CSV::cmdBrowse_Click() {
    cmdBrowse->setEnabled(false);
    const QString filter = GetLangString(192) + QStringLiteral(" (*.csv)|*.csv|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    // A cancelled dialog empties m_path, so an earlier choice is not kept; the label then returns
    // to its first text and this page stays open.
    m_path = mdlBrowse::TrimNulls(
        mdlBrowse::ShowOpen(this, filter, QString(), mdlCommonFunction::AppPath()));
    if (!m_path.isEmpty()) {
        lblPathCSV->setText(m_path);
        setColour(lblPathCSV, 32768);
        cmdBrowse->setText(GetLangString(1434));
        QApplication::processEvents();
        showPage(2);
        cmdMakeTest->setDefault(true);
    } else {
        lblPathCSV->setText(GetLangString(1426));
        setColour(lblPathCSV, 192);
        cmdBrowse->setText(GetLangString(1424));
    }
    cmdBrowse->setEnabled(true);
}

void frmImport_CSV::optDelLine_Click(int Index) {
    static const char *const delimiters[] = {"\r\n", ";", "\t", ",", " "};
    // Index 5 stands for the free field and must not reach the table, which has five entries. The
    // field may be empty, and then so is the delimiter.
    m_rowDelimiter = Index < 5 ? QString::fromLatin1(delimiters[Index]) : txtDelLine->text();
    PreviewSample();
}

void frmImport_CSV::Option1_Click(int Index) {
    static const char *const delimiters[] = {",", ";", "\t", " ", "\r\n"};
    m_colDelimiter = Index < 5 ? QString::fromLatin1(delimiters[Index]) : txtDelColumn->text();
    PreviewSample();
}

// Shows what a file with the current settings looks like: two rows of three cells, each holding
// the word from string 1440 and its row and column number. With quote ' and delimiter ; the first
// row reads '… 1-1';'… 1-2';'… 1-3', followed by the row delimiter itself.
void frmImport_CSV::PreviewSample() {
    if (!txtPreview)
        return;
    const QString &Q = m_quote, &C = m_colDelimiter, &R = m_rowDelimiter;
    const QString E = GetLangString(1440) + u' ';
    const auto item = [&](const char *n) { return Q + E + QLatin1String(n) + Q; };
    txtPreview->setPlainText(item("1-1") + C + item("1-2") + C + item("1-3") + R + item("2-1") + C +
                             item("2-2") + C + item("2-3"));
}

void frmImport_CSV::cmdParse_Click() {
    if (!ReadFewString(m_path))
        return; // reported; the delimiters page stays
    showPage(3);
}

// Reads and parses the whole file with the current delimiters and fills the table. The work is
// done on a local grid, and m_grid and m_parsed change only after the check has passed, so a
// failure leaves them as they were. Reading and checking share one error object, whose message is
// shown once.
bool frmImport_CSV::ReadFewString(const QString &Path) {
    QString text;
    qd::exchange::ImportError error;
    qd::exchange::CsvGrid grid;
    if (qd::exchange::readCsvFile(Path, text, error)) {
        grid = qd::exchange::parseCsvGrid(text, m_colDelimiter, m_rowDelimiter, m_quote);
        qd::exchange::checkCsvGrid(grid, Path, error);
    }
    if (!error.isNull()) {
        qd::msgBoxText(error.message, qd::MsgIcon::Critical, qd::MsgButtons::Ok, QString(), this);
        return false;
    }
    m_grid = grid;
    m_parsed = true;
    lvw_Preview->clear();
    // At least one column is set up even for a grid without any, so that the header always has a
    // first column to label.
    lvw_Preview->setColumnCount(std::max(1, m_grid.columns));
    QStringList headers;
    for (int k = 1; k <= std::max(1, m_grid.columns); ++k)
        headers << mdlLanguage::GetLangStringFormat(1439, "|1", k);
    lvw_Preview->setHeaderLabels(headers);
    // Rows are collected first and added in one call, which spares the view an update for each;
    // the tree then owns the items.
    QList<QTreeWidgetItem *> items;
    items.reserve(m_grid.rows);
    for (int r = 0; r < m_grid.rows; ++r) {
        QStringList cells;
        for (int c = 0; c < m_grid.columns; ++c)
            cells << m_grid.cell(r, c);
        items << new QTreeWidgetItem(cells);
    }
    lvw_Preview->addTopLevelItems(items);
    auto *header = lvw_Preview->headerItem();
    // The role names replace the header texts set above. The first column starts as the question
    // and the others as answers: a file of four columns opens as question, answer, answer, answer.
    for (int c = 0; c < lvw_Preview->columnCount(); ++c)
        header->setText(c, mnuIsQA[c == 0 ? 0 : 1]->text());
    return true;
}

void frmImport_CSV::lvw_Preview_ColumnClick(int Column) {
    // popup() returns at once and the menu's actions know only their role, so the column has to be
    // remembered until one is chosen.
    m_clickedColumn = Column;
    mnuHeader->popup(QCursor::pos());
}

void frmImport_CSV::mnuIsQA_Click(int Index) {
    // The remembered column is checked against the current table, since another parse can make it
    // narrower.
    if (m_clickedColumn < 0 || m_clickedColumn >= lvw_Preview->columnCount())
        return;
    auto *header = lvw_Preview->headerItem();
    // Only one column can be the question, so the previous one becomes an answer first. With
    // question, answer, answer, choosing the question for the third column gives answer, answer,
    // question. Giving the question column another role leaves no question at all, which
    // cmdMakeTest_Click asks about.
    if (Index == 0) {
        for (int c = 0; c < lvw_Preview->columnCount(); ++c)
            if (header->text(c) == mnuIsQA[0]->text())
                header->setText(c, mnuIsQA[1]->text());
    }
    header->setText(m_clickedColumn, mnuIsQA[size_t(Index)]->text());
}

// Reads the roles back from the header texts, one for each grid column and in the same order, as
// the grid's cells are indexed. A text that is neither the question nor the answer caption counts
// as unused. The three captions must therefore differ in every language, or two roles would become
// one.
QList<ColumnRole> frmImport_CSV::columnRoles() const {
    QList<ColumnRole> roles;
    auto *header = lvw_Preview->headerItem();
    for (int c = 0; c < m_grid.columns; ++c) {
        const QString t = header->text(c);
        roles << (t == mnuIsQA[0]->text()   ? ColumnRole::Question
                  : t == mnuIsQA[1]->text() ? ColumnRole::Answer
                                            : ColumnRole::Unused);
    }
    return roles;
}

// Drops the parsed rows but keeps the path and the delimiters, so the same file can be parsed
// again with other settings. Clearing m_parsed makes cmdMakeTest_Click do nothing until then.
void frmImport_CSV::cmdBackToParam_Click() {
    lvw_Preview->clear();
    m_grid = {};
    m_parsed = false;
    showPage(2);
}

void frmImport_CSV::cmdMakeTest_Click() {
    if (!m_parsed)
        return;
    const QList<ColumnRole> roles = columnRoles();
    // A table without a question column is allowed, but only after the user confirms; any answer
    // other than Yes returns to the table with the roles unchanged.
    if (!roles.contains(ColumnRole::Question)) {
        const qd::MsgResult go = qd::msgBoxText(
            GetLangString(1435) + QStringLiteral("\r\n") + GetLangString(1436),
            qd::MsgIcon::Question, qd::MsgButtons::YesNo, GetLangString(1437), this, 1435, 1437);
        if (go != qd::MsgResult::Yes)
            return;
    }
    // The test is built as a separate document, so a refusal below costs nothing and the button
    // can be pressed again with other roles.
    const qd::xml::Document doc =
        qd::exchange::buildCsvTest(m_grid, roles, txtIsGoodAnswer->text());
    const auto &target = qd::exchange::importTarget();
    // An unset hook is treated like a refusal: the dialog stays open with its table.
    if (!target.openAsNewTest || !target.openAsNewTest(this, doc))
        return; // the author kept the open test; the table stays as it is
    accept();
}

} // namespace editor
