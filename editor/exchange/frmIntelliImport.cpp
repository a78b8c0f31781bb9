/*
 * Turns marked-up text into test questions through a dialog of seven stacked pages, with the
 * source text held in rtb1. cmdNext_Click and cmdPrev_Click step through pages 0 to 5, and
 * finishCreation shows page 6. The options live in the widgets themselves: settings() gathers them
 * afresh for runPass, which parses the document and leaves the counts in m_questionCount and
 * m_rightCount. The preview and both ways of creating questions go through runPass, so they follow
 * the current options. The questions leave through the callbacks of importTarget(), and m_created
 * then blocks a second creation.
 */
#include "editor/exchange/frmIntelliImport.h"

#include "common/mdlBrowse.h"
#include "common/mdlCommonFunction_path.h"
#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "common/testdoc.h"
#include "editor/exchange/import_target.h"
#include "platform/codepage/codepage.h"
#include "platform/richtext/richtext.h"
#include "platform/units/twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;
using mdlLanguage::GetLangStringFormat;
using qd::twipsToPixels;

namespace {

constexpr int kSteps = 5; // "|1" of the page captions

// Positions in this dialog are written in twips, 1440 to the inch, and converted here, so new
// controls should be given in the same unit.
QRect twips(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

// The parent owns the label, so callers may drop the pointer. Wrapping suits the long hints;
// captions and counters pass false to stay on one line.
QLabel *label(QWidget *parent, const char *name, const QString &text, bool wrap = true) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

QLineEdit *lineEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox *check(QWidget *parent, const char *name, int textId) {
    auto *c = new QCheckBox(GetLangString(textId), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The four choices are the consecutive strings 1313 to 1316, giving indexes 0 to 3. settings()
// passes the index on unchanged as the numbering style, so reordering the items changes what the
// parser is told.
QComboBox *numbering(QWidget *parent, const char *name) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int id = 1313; id <= 1316; ++id)
        c->addItem(GetLangString(id));
    c->setCurrentIndex(0);
    return c;
}

// An example line: four labels side by side.
QWidget *example(QWidget *parent, const QStringList &parts) {
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int i = 0; i < parts.size(); ++i) {
        auto *part = new QLabel(parts[i], w);
        // Names run from lblS1 to lblS4 and repeat in the next example on the same page, so a
        // lookup by name does not identify one label.
        part->setObjectName(QStringLiteral("lblS%1").arg(i + 1));
        // Parts 1 and 2 are the number and the sign after it, which is what the settings next to
        // the example describe; the text around them stays plain.
        if (i == 1 || i == 2)
            part->setStyleSheet(QStringLiteral("color: #9696cb; font-weight: bold"));
        l->addWidget(part);
    }
    l->addStretch();
    return w;
}

QWidget *swatch(QWidget *parent, const QColor &colour, const QString &text) {
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto *box = new QLabel(w);
    box->setFixedSize(16, 12);
    // name() gives the colour as #rrggbb, which a style sheet accepts; an alpha value would be
    // lost here.
    box->setStyleSheet(QStringLiteral("background: %1; border: 1px solid gray").arg(colour.name()));
    l->addWidget(box);
    l->addWidget(new QLabel(QStringLiteral("- ") + text, w));
    l->addStretch();
    return w;
}

// Returns the bytes of the first RTF format found, in the order listed, or an empty array when
// there is none. Null data is accepted and also gives an empty array, so the caller can pass on
// the clipboard's answer unchecked.
QByteArray rtfOf(const QMimeData *data) {
    if (!data)
        return {};
    for (const char *type : {"text/rtf", "application/rtf", "text/richtext"}) {
        const QString t = QString::fromLatin1(type);
        if (data->hasFormat(t))
            return data->data(t);
    }
    return {};
}

} // namespace

namespace editor {

// The order matters: the pages come first because the counters, UpdateLang and the two combo boxes
// at the end use widgets that buildPage creates. The buttons and menu actions must exist before
// UpdateLang too, as it gives them their texts.
frmIntelliImport::frmIntelliImport(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmIntelliImport"));
    // Must come before Picture3, which draws this dialog's own icon. Without a parent,
    // windowIcon() falls back on the application's icon.
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    // The main parts are placed by fixed geometry and not by a layout, so the size is fixed as
    // well.
    setFixedSize(twipsToPixels(9015), twipsToPixels(7740));

    auto *Picture3 = new QLabel(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setGeometry(twips(120, 120, 960, 960));
    Picture3->setPixmap(windowIcon().pixmap(twipsToPixels(960)));

    rtb1 = new qd::RichTextBox(this);
    rtb1->setObjectName(QStringLiteral("rtb1"));
    rtb1->setGeometry(twips(1200, 120, 7695, 3735));

    // Sized up front so that a caption has the same index as its page. Entry 0 stays null because
    // the welcome page has no caption.
    captions.assign(7, nullptr);
    for (int i = 0; i < 7; ++i) {
        QFrame *page = buildPage(i);
        // Page 0 starts at the top and covers the text box; the others start at 3960, just under
        // it, since the box ends at 120 + 3735 = 3855. Both kinds end at 7095, above the button
        // row at 7200.
        page->setGeometry(i == 0 ? twips(1200, 0, 7695, 7095) : twips(1200, 3960, 7695, 3135));
        frmW1.push_back(page);
    }

    const auto makeButton = [this](const char *name, int left, int width) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twips(left, 7200, width, 405));
        return b;
    };
    Command2 = makeButton("Command2", 1200, 1455);
    cmdPrev = makeButton("cmdPrev", 4560, 1335);
    cmdNext = makeButton("cmdNext", 6000, 1335);
    cmdMakeTest = makeButton("cmdMakeTest", 7440, 1455);
    // Shares its place with cmdMakeTest. This works because finishCreation hides that button
    // before showing this one.
    cmdExit = makeButton("cmdExit", 7440, 1455);
    cmdPrev->setEnabled(false);
    Command2->hide();
    cmdMakeTest->hide();
    cmdExit->hide();
    connect(cmdPrev, &QPushButton::clicked, this, &frmIntelliImport::cmdPrev_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmIntelliImport::cmdNext_Click);
    connect(Command2, &QPushButton::clicked, this, &frmIntelliImport::Command2_Click);
    connect(cmdMakeTest, &QPushButton::clicked, this, &frmIntelliImport::cmdMakeTest_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);

    mnuMakeTest = new QMenu(this);
    mnuMakeTest->setObjectName(QStringLiteral("mnuMakeTest"));
    mnuCreateTest = mnuMakeTest->addAction(QString());
    mnuInsertCurrent = mnuMakeTest->addAction(QString());
    mnuMakeTest->setDefaultAction(mnuCreateTest);
    connect(mnuCreateTest, &QAction::triggered, this, &frmIntelliImport::mnuCreateTest_Click);
    connect(mnuInsertCurrent, &QAction::triggered, this, &frmIntelliImport::mnuInsertCurrent_Click);

    // The boxes are still empty and have sent no textChanged, so the counters need this first call
    // to show 0.
    refreshCount(lblCountAS, txtAnswAdd);
    refreshCount(lblCountSymbol, txtAddQ);
    refreshCount(Label3, txtQprefix);
    showPage(0);
    UpdateLang();
    mdlLanguage::SetFormFont(this);
    cmbQ->setCurrentIndex(0);
    cmbA->setCurrentIndex(0);
}

// Builds one page and stores its input widgets in members. It runs once per index from the
// constructor, so later code can use the widgets of a page that has not been shown yet. The
// handlers for the line edits are attached at the end, after the switch has created them.
QFrame *frmIntelliImport::buildPage(int index) {
    auto *page = new QFrame(this);
    page->setObjectName(QStringLiteral("frmW1_%1").arg(index));
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(3);
    if (index > 0) {
        auto *caption = label(page, "caption", QString(), false);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        captions[size_t(index)] = caption;
        l->addWidget(caption);
    }
    switch (index) {
    case 0: {
        // This page lies over the text box; without a filled background the box would show
        // through.
        page->setAutoFillBackground(true);
        auto *Label31 = label(page, "Label31", GetLangString(1354));
        QFont big = Label31->font();
        big.setBold(true);
        // Scaled from the current font, so 10 points become 14 and the heading follows the system
        // size.
        big.setPointSizeF(big.pointSizeF() * 1.4);
        Label31->setFont(big);
        l->addSpacing(twipsToPixels(600));
        l->addWidget(Label31);
        l->addSpacing(12);
        l->addWidget(label(page, "Label29", GetLangString(1355)));
        l->addWidget(label(page, "Label30", GetLangString(1356)));
        l->addStretch();
        l->addWidget(label(page, "Label32", GetLangString(1357)));
        break;
    }
    case 1: {
        auto *row = new QHBoxLayout;
        Command6 = new QPushButton(GetLangString(301), page);
        Command6->setObjectName(QStringLiteral("Command6"));
        cmdOpenFile = new QPushButton(GetLangString(5261), page);
        cmdOpenFile->setObjectName(QStringLiteral("cmdOpenFile"));
        row->addWidget(Command6);
        row->addWidget(cmdOpenFile);
        row->addStretch();
        connect(Command6, &QPushButton::clicked, this, &frmIntelliImport::Command6_Click);
        connect(cmdOpenFile, &QPushButton::clicked, this, &frmIntelliImport::cmdOpenFile_Click);
        l->addWidget(label(page, "Label10", GetLangString(1344)));
        l->addWidget(label(page, "Label20", GetLangString(1343)));
        auto *keys = new QGridLayout;
        const char *combos[] = {"Ctrl + A", "Ctrl + C", "Ctrl + V"};
        const int texts[] = {1342, 1341, 1340};
        const char *names[] = {"Label22", "Label23", "Label24"};
        for (int i = 0; i < 3; ++i) {
            auto *key = label(page, "Label21", QString::fromLatin1(combos[i]), false);
            key->setStyleSheet(QStringLiteral("font-weight: bold"));
            keys->addWidget(key, i, 0);
            keys->addWidget(label(page, names[i], GetLangString(texts[i])), i, 1);
        }
        keys->setColumnStretch(1, 1);
        l->addLayout(keys);
        l->addStretch();
        // The button row is created first but added last, after the stretch, which keeps it at the
        // bottom of the page.
        l->addLayout(row);
        break;
    }
    case 2: {
        auto *g = new QGridLayout;
        g->setVerticalSpacing(2);
        txtQprefix = lineEdit(page, "txtQprefix");
        txtQprefix->setToolTip(GetLangString(1327));
        Label3 = label(page, "Label3", QString(), false);
        cmbQ = numbering(page, "cmbQ");
        txtAddQ = lineEdit(page, "txtAddQ");
        txtAddQ->setToolTip(GetLangString(1326));
        lblCountSymbol = label(page, "lblCountSymbol", QString(), false);
        txtStartFrom = lineEdit(page, "txtStartFrom");
        txtStartFrom->setText(QStringLiteral("1"));
        // Limits typing to 0 to 999999 but still lets the box be left empty; settings() deals with
        // that case.
        txtStartFrom->setValidator(new QIntValidator(0, 999999, txtStartFrom));
        chkQCrLf = check(page, "chkQCrLf", 1328);
        g->addWidget(label(page, "n1", QStringLiteral("1. ") + GetLangString(1333), true), 0, 0);
        g->addWidget(txtQprefix, 0, 1);
        g->addWidget(Label3, 0, 2);
        g->addWidget(label(page, "n2", QStringLiteral("2. ") + GetLangString(1335), true), 1, 0);
        g->addWidget(cmbQ, 1, 1, 1, 2);
        g->addWidget(label(page, "n3", QStringLiteral("3. ") + GetLangString(1332), true), 2, 0);
        g->addWidget(txtAddQ, 2, 1);
        g->addWidget(lblCountSymbol, 2, 2);
        g->addWidget(label(page, "n4", QStringLiteral("4. ") + GetLangString(1330), true), 3, 0);
        g->addWidget(txtStartFrom, 3, 1);
        g->addWidget(label(page, "Label5", GetLangString(1329), false), 3, 2);
        g->addWidget(chkQCrLf, 4, 0, 1, 3);
        // The number is put in front of the translated text here because check() sets the bare
        // string.
        chkQCrLf->setText(QStringLiteral("5. ") + chkQCrLf->text());
        for (QLineEdit *e : {txtQprefix, txtAddQ, txtStartFrom})
            e->setFixedWidth(twipsToPixels(1200));
        cmbQ->setFixedWidth(twipsToPixels(3000));
        g->setColumnStretch(0, 1);
        l->addLayout(g);
        l->addWidget(label(page, "Label15", GetLangString(1334)));
        for (int i = 0; i < 2; ++i)
            l->addWidget(example(page, {GetLangString(1331), QString::number(i + 1),
                                        QStringLiteral(". "), GetLangString(1320)}));
        l->addStretch();
        break;
    }
    case 3: {
        auto *g = new QGridLayout;
        g->setVerticalSpacing(2);
        chkVbCrLf = check(page, "chkVbCrLf", 1317);
        cmbA = numbering(page, "cmbA");
        txtAnswAdd = lineEdit(page, "txtAnswAdd");
        lblCountAS = label(page, "lblCountAS", QString(), false);
        txtIgnore = lineEdit(page, "txtIgnore");
        txtIgnore->setToolTip(GetLangString(1312));
        txtIgnore2 = lineEdit(page, "txtIgnore2");
        chkVbCrLf->setText(QStringLiteral("1. ") + chkVbCrLf->text());
        g->addWidget(chkVbCrLf, 0, 0, 1, 4);
        for (QLineEdit *e : {txtAnswAdd, txtIgnore, txtIgnore2})
            e->setFixedWidth(twipsToPixels(1200));
        cmbA->setFixedWidth(twipsToPixels(3000));
        g->addWidget(label(page, "n2", QStringLiteral("2. ") + GetLangString(1324), true), 1, 0, 1,
                     2);
        g->addWidget(cmbA, 1, 2, 1, 2);
        g->addWidget(label(page, "n3", QStringLiteral("3. ") + GetLangString(1323), true), 2, 0, 1,
                     2);
        g->addWidget(txtAnswAdd, 2, 2);
        g->addWidget(lblCountAS, 2, 3);
        g->addWidget(example(page, {GetLangString(1318) + u' ', GetLangString(1319),
                                    QStringLiteral(") "), GetLangString(1320)}),
                     3, 1, 1, 3);
        g->addWidget(label(page, "n4", QStringLiteral("4. ") + GetLangString(1322), true), 4, 0, 1,
                     2);
        g->addWidget(txtIgnore, 4, 2);
        g->addWidget(txtIgnore2, 4, 3);
        g->addWidget(label(page, "Label12", GetLangString(1321), false), 5, 2, 1, 2);
        g->setColumnStretch(0, 1);
        l->addLayout(g);
        l->addStretch();
        break;
    }
    case 4: {
        m_page4Caption = captions[4];
        l->addWidget(label(page, "Label38", GetLangString(1360)));
        auto *Frame1 = new QGroupBox(GetLangString(1362), page);
        Frame1->setObjectName(QStringLiteral("Frame1"));
        auto *f = new QHBoxLayout(Frame1);
        chkAnswerBold = check(Frame1, "chkAnswerBold", 1363);
        chkAnswerItallic = check(Frame1, "chkAnswerItallic", 1364);
        chkAnswerUnderline = check(Frame1, "chkAnswerUnderline", 1365);
        f->addWidget(chkAnswerBold);
        f->addWidget(chkAnswerItallic);
        f->addWidget(chkAnswerUnderline);
        f->addStretch();
        l->addWidget(Frame1);
        l->addWidget(label(page, "Label33", GetLangString(1361)));
        l->addStretch();
        break;
    }
    case 5: {
        auto *legend = new QHBoxLayout;
        legend->addWidget(swatch(page, qd::exchange::kQuestionColour, GetLangString(1310)));
        legend->addWidget(swatch(page, qd::exchange::kAnswerColour, GetLangString(1309)));
        legend->addWidget(swatch(page, qd::exchange::kRightAnswerColour, GetLangString(1366)));
        l->addWidget(label(page, "Label19", GetLangString(1307)));
        l->addLayout(legend);
        chkSymQuest = check(page, "chkSymQuest", 1304);
        chkDotComa = check(page, "chkDotComa", 1303);
        l->addWidget(chkSymQuest);
        l->addWidget(chkDotComa);
        l->addWidget(label(page, "Label18", GetLangString(1308)));
        l->addWidget(label(page, "Label25", GetLangString(1305)));
        l->addWidget(label(page, "Label4", GetLangString(1306)));
        l->addStretch();
        break;
    }
    case 6: {
        auto *row = new QHBoxLayout;
        row->addWidget(label(page, "Label26", GetLangString(1353), false));
        // runPass writes the question count here even while page 6 is hidden, so the label must
        // exist before the first preview.
        Label27 = label(page, "Label27", QStringLiteral("0"), false);
        row->addWidget(Label27);
        row->addStretch();
        l->addLayout(row);
        Label28 = label(page, "Label28", QString());
        Label28->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->addWidget(Label28, 1);
        break;
    }
    default:
        break;
    }
    // The search is recursive and covers the boxes of this page, whose focus events then reach
    // eventFilter.
    for (QLineEdit *box : page->findChildren<QLineEdit *>())
        box->installEventFilter(this);
    // This code runs for seven pages, but the boxes belong to one. The null test covers the pages
    // built before it, and the parent test the pages built after it; without the latter the
    // handlers would be connected again for later pages.
    if (txtQprefix && txtQprefix->parent() == page) {
        connect(txtQprefix, &QLineEdit::textChanged, this, [this](const QString &t) {
            highlight(t, qd::exchange::kMarkerColour);
            refreshCount(Label3, txtQprefix);
        });
        connect(txtAddQ, &QLineEdit::textChanged, this, [this](const QString &t) {
            highlight(t, qd::exchange::kMarkerColour);
            refreshCount(lblCountSymbol, txtAddQ);
        });
    }
    // Same test as above, for the boxes of the answer page.
    if (txtAnswAdd && txtAnswAdd->parent() == page) {
        connect(txtAnswAdd, &QLineEdit::textChanged, this, [this](const QString &t) {
            highlight(t, qd::exchange::kMarkerColour);
            refreshCount(lblCountAS, txtAnswAdd);
        });
        connect(txtIgnore, &QLineEdit::textChanged, this,
                [this](const QString &t) { highlight(t, qd::exchange::kIgnoreColour); });
    }
    return page;
}

// Sets the texts of the title, buttons, menu and captions. The hints and check boxes inside the
// pages get theirs in buildPage and are not touched here.
void frmIntelliImport::UpdateLang() {
    setWindowTitle(GetLangString(1300));
    cmdPrev->setText(QStringLiteral("< ") + GetLangString(1336));
    cmdNext->setText(GetLangString(1337) + QStringLiteral(" >"));
    Command2->setText(GetLangString(1338));
    cmdMakeTest->setText(GetLangString(1301));
    cmdExit->setText(GetLangString(590));
    mnuCreateTest->setText(GetLangString(1347));
    mnuInsertCurrent->setText(GetLangString(1348));
    // Puts kSteps in place of "|1", so the total shown is 5. Index 0 is left out because that
    // entry is null.
    captions[1]->setText(GetLangStringFormat(1339, "|1", kSteps));
    captions[2]->setText(GetLangStringFormat(1325, "|1", kSteps));
    captions[3]->setText(GetLangStringFormat(1311, "|1", kSteps));
    captions[4]->setText(GetLangStringFormat(1359, "|1", kSteps).trimmed());
    captions[5]->setText(GetLangStringFormat(1351, "|1", kSteps));
    captions[6]->setText(QStringLiteral("Шаг 5 из 5 - Создание вопросов"));
}

// Spaces count too, so a trailing blank in a marker, which can't be seen in the box, shows up in
// the number. The length is in UTF-16 units: a character outside the basic plane counts as 2.
void frmIntelliImport::refreshCount(QLabel *l, QLineEdit *box) {
    if (l && box)
        l->setText(GetLangStringFormat(1346, "|1", int(box->text().size())));
}

// Clears the earlier colours first, so the text shows the matches of one box at a time. This also
// wipes the colours of a preview.
void frmIntelliImport::highlight(const QString &text, const QColor &colour) {
    QTextDocument *doc = rtb1->document();
    qd::exchange::clearColours(*doc);
    qd::exchange::highlightOccurrences(*doc, text, colour);
}

// Moving back to one of these boxes without typing sends no textChanged, so the highlight of its
// text is renewed on focus.
bool frmIntelliImport::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtQprefix)
            highlight(txtQprefix->text(), qd::exchange::kMarkerColour);
        else if (watched == txtIgnore)
            highlight(txtIgnore->text(), qd::exchange::kIgnoreColour);
    }
    // The event is passed on and not swallowed; otherwise the box would not get its focus
    // handling.
    return QDialog::eventFilter(watched, event);
}

void frmIntelliImport::showPage(int index) {
    for (int i = 0; i < int(frmW1.size()); ++i)
        frmW1[size_t(i)]->setVisible(i == index);
    // Page 0 overlaps the text box and the icon's row, so it has to be on top; the other pages lie
    // below the box and need no raising.
    if (index == 0)
        frmW1[0]->raise();
}

// Asks isHidden() and not isVisible(), because a child of a dialog that is not on screen yet
// counts as not visible. Right after construction this gives 0. The result is -1 when the pages
// are all hidden.
int frmIntelliImport::visiblePage() const {
    for (int i = 0; i < int(frmW1.size()); ++i)
        if (!frmW1[size_t(i)]->isHidden())
            return i;
    return -1;
}

qd::exchange::MarkupSettings frmIntelliImport::settings() const {
    qd::exchange::MarkupSettings s;
    s.questionPrefix = txtQprefix->text();
    s.questionStyle = cmbQ->currentIndex();
    s.questionSuffix = txtAddQ->text();
    bool ok = false;
    // An empty box fails to convert and gives 1, while a typed 0 is kept: "" gives 1, "0" gives 0,
    // "12" gives 12.
    const int start = txtStartFrom->text().trimmed().toInt(&ok);
    s.startFrom = ok ? start : 1;
    s.questionNewLine = chkQCrLf->isChecked();
    s.answerNewLine = chkVbCrLf->isChecked();
    s.answerStyle = cmbA->currentIndex();
    s.answerSuffix = txtAnswAdd->text();
    s.ignore1 = txtIgnore->text();
    s.ignore2 = txtIgnore2->text();
    s.rightBold = chkAnswerBold->isChecked();
    s.rightItalic = chkAnswerItallic->isChecked();
    s.rightUnderline = chkAnswerUnderline->isChecked();
    s.trimQuestionMarks = chkSymQuest->isChecked();
    s.trimAnswerPoints = chkDotComa->isChecked();
    return s;
}

// RTF is tried before plain text because bold, italic and underline can mark the right answers,
// and plain text would lose them. When the clipboard offers no data object, the source text is
// left as it is.
void frmIntelliImport::Command6_Click() {
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QByteArray rtf = rtfOf(data);
    if (!rtf.isEmpty())
        rtb1->setTextRTF(qd::codepage::toUnicode(rtf));
    else if (data)
        rtb1->setText(data->text());
}

void frmIntelliImport::cmdOpenFile_Click() {
    // The filter is a chain of description and pattern pairs split by "|", so a new file type
    // needs both parts.
    const QString filter = GetLangString(5262) + QStringLiteral(" (*.rtf)|*.rtf|") +
                           GetLangString(193) + QStringLiteral(" (*.*)|*.*");
    const QString path = mdlBrowse::TrimNulls(
        mdlBrowse::ShowOpen(this, filter, QString(), mdlCommonFunction::AppPath()));
    // An empty path means that no file was chosen, and the current text stays.
    if (!path.isEmpty())
        LoadSourceFile(path);
}

// The file is read before rtb1 is touched, so a failure is reported and leaves the current text in
// place.
bool frmIntelliImport::LoadSourceFile(const QString &Path) {
    QByteArray rtf;
    qd::exchange::ImportError error;
    if (!qd::exchange::readMarkupFile(Path, rtf, error)) {
        qd::msgBoxText(error.message, qd::MsgIcon::Critical, qd::MsgButtons::Ok, QString(), this);
        return false;
    }
    rtb1->setTextRTF(qd::codepage::toUnicode(rtf));
    return true;
}

void frmIntelliImport::cmdNext_Click() {
    cmdPrev->setEnabled(true);
    rtb1->setLocked(true);
    const int page = visiblePage();
    // With seven pages the limit is 5, so the last step made here is from page 4 to 5. Page 6 is
    // the result and is reached through finishCreation. A value of -1 stops here too.
    if (page < 0 || page >= int(frmW1.size()) - 2)
        return;
    // Leaving page 4 ends the settings: the preview is run before page 5 appears, and creating
    // takes the place of going on.
    if (page == 4) {
        Command2->show();
        Command2_Click();
        cmdNext->hide();
        cmdMakeTest->show();
    }
    showPage(page + 1);
}

// The buttons are put back first because the step may lead away from page 5, where cmdNext is
// hidden and cmdMakeTest is shown.
void frmIntelliImport::cmdPrev_Click() {
    cmdNext->show();
    cmdMakeTest->hide();
    const int page = visiblePage();
    // The step from page 1 leads to page 0, which has nothing before it.
    if (page == 1)
        cmdPrev->setEnabled(false);
    if (page > 0)
        showPage(page - 1);
}

// Parses the source with the current options and refreshes the counts, which callers read right
// after the call. The returned pass is used together with the same document, so the text must not
// change between this call and that use.
qd::exchange::MarkupPass frmIntelliImport::runPass(bool preview) {
    QTextDocument *doc = rtb1->document();
    const qd::exchange::MarkupSettings s = settings();
    // Works on the document itself and must come before parsing, so that the parser sees the text
    // without the ignored parts.
    qd::exchange::deleteIgnoreTexts(*doc, s);
    // Removes old highlights in both modes. With preview false nothing is coloured afterwards, so
    // the questions are built from a document without preview colours.
    qd::exchange::clearColours(*doc);
    qd::exchange::MarkupPass pass = qd::exchange::parseMarkup(qd::exchange::MarkupView(*doc), s);
    if (preview)
        qd::exchange::colourPass(*doc, pass);
    m_questionCount = int(pass.questions.size());
    m_rightCount = pass.rightAnswers;
    Label27->setText(QString::number(m_questionCount));
    return pass;
}

void frmIntelliImport::Command2_Click() {
    Command2->setEnabled(false);
    runPass(true);
    m_page4Caption->setText(GetLangStringFormat(1302, "|1", kSteps) + QStringLiteral(" (") +
                            GetLangStringFormat(1345, "|1", m_questionCount) + u')');
    Command2->setEnabled(true);
}

// With no open test there is nothing to choose, so a new one is made at once; otherwise the menu
// asks whether to create or insert.
void frmIntelliImport::cmdMakeTest_Click() {
    const auto &target = qd::exchange::importTarget();
    // The callback may be unset, and calling an empty one would fail, so it is tested first. An
    // unset one counts as no open test.
    if (!target.testIsOpen || !target.testIsOpen()) {
        mnuCreateTest_Click();
        return;
    }
    // The button's position is relative to the dialog, so it is mapped to the screen; the menu
    // opens at the button's top right corner.
    mnuMakeTest->popup(
        mapToGlobal(QPoint(cmdMakeTest->x() + cmdMakeTest->width(), cmdMakeTest->y())));
}

// Final state of the wizard, entered after the questions have been handed over. Navigation is
// hidden, which leaves cmdExit as the way on, and Enter triggers it.
void frmIntelliImport::finishCreation(const QString &summary) {
    m_created = true;
    for (QFrame *page : frmW1)
        page->hide();
    frmW1[6]->show();
    Label27->setText(QString::number(m_questionCount));
    Label28->setText(summary + u' ' + GetLangStringFormat(1352, "|1", m_rightCount));
    Command2->hide();
    cmdNext->hide();
    cmdPrev->hide();
    cmdMakeTest->hide();
    cmdExit->show();
    cmdExit->setDefault(true);
}

// Parses again instead of reusing the preview, so the counts and the pass belong to the text and
// options as they are now.
void frmIntelliImport::mnuCreateTest_Click() {
    if (m_created)
        return;
    const qd::exchange::MarkupPass pass = runPass(false);
    // Checked before the test is built; a count equal to MaxQuestions is still accepted.
    if (m_questionCount > mdlCommonFunction::MaxQuestions) {
        qd::msgBoxText(
            GetLangStringFormat(5264, "|1", m_questionCount, "|2", mdlCommonFunction::MaxQuestions),
            qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, QString(), this);
        return;
    }
    const qd::xml::Document test = qd::exchange::buildMarkupTest(*rtb1->document(), pass);
    const auto &target = qd::exchange::importTarget();
    // m_created is still false at this point, so the user can try again or choose to insert
    // instead.
    if (!target.openAsNewTest || !target.openAsNewTest(this, test))
        return; // the author kept the open test; the wizard stays where it was
    finishCreation(GetLangStringFormat(1349, "|1", m_questionCount));
}

// Adds the questions to the open test. Either the whole set is appended or, when the limit would
// be passed, none of it.
void frmIntelliImport::mnuInsertCurrent_Click() {
    if (m_created)
        return;
    const auto &target = qd::exchange::importTarget();
    if (!target.appendToOpenTest)
        return;
    const qd::exchange::MarkupPass pass = runPass(false);
    const QTextDocument &doc = *rtb1->document();
    int now = 0;
    bool tooMany = false;
    // The callback captures locals by reference and tooMany is read right after, so it has to run
    // before appendToOpenTest returns.
    now = target.appendToOpenTest([&](qd::xml::Node questions) {
        const int present = int(questions.children(u"quest").size());
        // The limit applies to the sum: with 10 questions present and 5 parsed, 15 is compared
        // with MaxQuestions. Returning here leaves the node unchanged.
        if (present + m_questionCount > mdlCommonFunction::MaxQuestions) {
            tooMany = true;
            return;
        }
        qd::exchange::appendMarkupQuestions(questions, doc, pass);
    });
    // The message is shown after the callback has ended and not from inside it. It reports the
    // total that was refused, the parsed count plus the number returned by the call.
    if (tooMany) {
        qd::msgBoxText(GetLangStringFormat(5264, "|1", m_questionCount + now, "|2",
                                           mdlCommonFunction::MaxQuestions),
                       qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, QString(), this);
        return;
    }
    finishCreation(GetLangStringFormat(1350, "|1", m_questionCount, "|2", now));
}

// Closing a dialog normally just hides it, so the text, which may be large, is dropped here and
// does not wait for the object to be destroyed.
void frmIntelliImport::closeEvent(QCloseEvent *event) {
    rtb1->clear();
    QDialog::closeEvent(event);
}

} // namespace editor
