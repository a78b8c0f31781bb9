/*
 * Lets the user copy attributes of one formatted selection to whole groups of texts in the open
 * test. GetAtrribute first reads the calling box and ticks, fills or disables the attribute rows.
 * Apply runs Command1_Click, which turns the ticks into a format and a set of areas and hands both
 * to applyBatchFormat. The labels are more than display: the font name and size are read back from
 * their text.
 */
#include "editor/main/frmFormatText.h"

#include "common/mdlLanguage.h"
#include "common/msg_box.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/mdlCommonFunction.h"
#include "platform/richtext/richtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using mdlLanguage::GetLangString;

namespace editor {

namespace {
// Strips white space at both ends only; the inside of the caption stays as it is.
QString noBreak(int id) {
    return GetLangString(id).trimmed();
}
} // namespace

frmFormatText::frmFormatText(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFormatText"));
    setWindowTitle(GetLangString(350));
    Frame2 = new QGroupBox(GetLangString(351), this);
    auto *grid = new QGridLayout(Frame2);
    // The box and label parameters are references to the member pointers, so each call below both
    // creates a row and fills in its two members.
    const auto row = [&](int r, QCheckBox *&box, int caption, QLabel *&label) {
        box = new QCheckBox(noBreak(caption), Frame2);
        label = new QLabel(Frame2);
        grid->addWidget(box, r, 0);
        grid->addWidget(label, r, 1);
    };
    row(0, chkFont, 356, lblFont);
    row(1, chkSize, 357, lblSize);
    row(2, chkColour, 358, pctColour);
    row(3, chkBold, 355, lblBold);
    row(4, chkItalyc, 354, lblItalyc);
    row(5, chkUnderLine, 353, lblUnderLine);
    row(6, chkAligment, 352, lblAligment);
    pctColour->setFixedSize(48, 18);
    pctColour->setAutoFillBackground(true);
    // Starting texts, replaced once GetAtrribute has read a box.
    lblAligment->setText(GetLangString(359));
    lblFont->setText(GetLangString(360));
    lblSize->setText(GetLangString(360));

    Frame1 = new QGroupBox(GetLangString(362), this);
    auto *areas = new QVBoxLayout(Frame1);
    // The order here fixes the indices of chkArea that chosenAreas reads: questions, answers,
    // tips, theory.
    for (int id : {363, 364, 365, 366}) {
        auto *box = new QCheckBox(noBreak(id), Frame1);
        areas->addWidget(box);
        chkArea.push_back(box);
    }
    auto *apply = new QPushButton(GetLangString(361), this);
    auto *cancel = new QPushButton(GetLangString(261), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, [this] {
        if (Command1_Click())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlLanguage::SetFormFont(this);
    // The window manager shortens a title its bar has no room for: the title in the bold face
    // title bars use, and room for the window's icon, its three buttons and their margins.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // A title 300 pixels wide in a font 16 pixels high gives a minimum width of 300 + 8 * 16 =
    // 428.
    setMinimumWidth(fm.horizontalAdvance(windowTitle()) + 8 * fm.height());
}

// A row whose attribute has no single usable value is disabled. Nothing here enables a row again,
// so each calling box needs a fresh window.
void frmFormatText::GetAtrribute(RichFormatBox *box) {
    // Until the box is entered its font box shows a placeholder, not a font: the text's own
    // font is then read from the box.
    QString font = box->txtFontName->text();
    if (font == GetLangString(171))
        font = box->rtb1->SelFontName().value_or(QString());
    // The editors' default family is always there, even where the font list knows it only by
    // an alias (a generic "Sans Serif").
    const bool present =
        QFontDatabase::hasFamily(font) || font == box->rtb1->document()->defaultFont().family();
    if (!font.isEmpty()) {
        if (present) {
            chkFont->setChecked(true);
            lblFont->setText(font);
            lblFont->setFont(QFont(font));
        } else {
            // The label now holds a message instead of a family name. The row is disabled so that
            // chosenFormat cannot take this text for a font.
            lblFont->setText(mdlLanguage::GetLangStringFormat(605, "|1", font));
            chkFont->setChecked(false);
            chkFont->setEnabled(false);
        }
    } else {
        chkFont->setEnabled(false);
        lblFont->setText(GetLangString(490));
    }
    const QString size = box->cboFONTSIZE->currentText();
    if (!size.isEmpty()) {
        chkSize->setChecked(true);
        lblSize->setText(size);
    } else {
        chkSize->setEnabled(false);
        lblSize->setText(GetLangString(490));
    }
    if (const auto colour = box->rtb1->SelColor()) {
        chkColour->setChecked(true);
        // A selection colour that is present but invalid counts as black; a missing one disables
        // the row below.
        m_colour = colour->isValid() ? *colour : QColor(0, 0, 0);
        QPalette p = pctColour->palette();
        p.setColor(QPalette::Window, m_colour);
        pctColour->setPalette(p);
    } else {
        chkColour->setEnabled(false);
    }
    const auto state = [](QToolButton *b, QCheckBox *chk, QLabel *label, bool &value) {
        // A button marked as mixed counts as off. The row then stays unticked but enabled, so the
        // user can still tick it, and chosenFormat passes on false, which takes the attribute away
        // from the texts.
        value = b->isChecked() && !b->property("mixed").toBool();
        chk->setChecked(value);
        label->setText(GetLangString(value ? 491 : 492));
    };
    state(box->btnBold, chkBold, lblBold, m_bold);
    state(box->btnItalic, chkItalyc, lblItalyc, m_italic);
    state(box->btnUnderline, chkUnderLine, lblUnderLine, m_underline);
    if (box->btnLeft->isChecked()) {
        m_alignment = qd::rtf::Alignment::Left;
        lblAligment->setText(GetLangString(602));
        chkAligment->setChecked(true);
    } else if (box->btnCenter->isChecked()) {
        m_alignment = qd::rtf::Alignment::Center;
        lblAligment->setText(GetLangString(603));
        chkAligment->setChecked(true);
    } else if (box->btnRight->isChecked()) {
        m_alignment = qd::rtf::Alignment::Right;
        lblAligment->setText(GetLangString(604));
        chkAligment->setChecked(true);
    }
    // None of the three alignment buttons was down, so there is no alignment to copy.
    if (!chkAligment->isChecked()) {
        chkAligment->setEnabled(false);
        lblAligment->setText(GetLangString(490));
    }
}

// Sets only the fields of ticked rows; the fields left unset keep the texts' own attributes. The
// bold, italic and underline rows are never disabled, so their tick alone decides.
qd::rtf::RangeFormat frmFormatText::chosenFormat() const {
    qd::rtf::RangeFormat f;
    if (chkFont->isChecked() && chkFont->isEnabled())
        f.fontName = lblFont->text();
    // The size is parsed back from the label, with a point as the decimal separator: "10.5" gives
    // 10.5.
    if (chkSize->isChecked() && chkSize->isEnabled())
        f.fontSize = lblSize->text().toDouble();
    if (chkColour->isChecked() && chkColour->isEnabled())
        f.color = m_colour;
    if (chkBold->isChecked())
        f.bold = m_bold;
    if (chkItalyc->isChecked())
        f.italic = m_italic;
    if (chkUnderLine->isChecked())
        f.underline = m_underline;
    if (chkAligment->isChecked() && chkAligment->isEnabled())
        f.alignment = m_alignment;
    return f;
}

qd::editor::FormatAreas frmFormatText::chosenAreas() const {
    qd::editor::FormatAreas a;
    a.questions = chkArea[0]->isChecked();
    a.answers = chkArea[1]->isChecked();
    a.tips = chkArea[2]->isChecked();
    a.theory = chkArea[3]->isChecked();
    return a;
}

// With no area ticked nothing is changed: the user gets a message, the frame's title turns red and
// false keeps the window open. Otherwise the open test's document is rewritten directly, and true
// lets the Apply handler close the window.
bool frmFormatText::Command1_Click() {
    const qd::editor::FormatAreas areas = chosenAreas();
    if (!areas.any()) {
        qd::msgBoxText(GetLangString(367) + QStringLiteral("\r\n") + GetLangString(368),
                       qd::MsgIcon::Exclamation, qd::MsgButtons::Ok, GetLangString(369), this, 367,
                       369);
        Frame1->setStyleSheet(QStringLiteral("QGroupBox { color: rgb(255, 0, 0); }"));
        return false;
    }
    qd::editor::TestModel &test = qd::editor::openTest();
    qd::editor::applyBatchFormat(test.document(), chosenFormat(), areas);
    qd::msgBox(370, qd::MsgIcon::Information, qd::MsgButtons::Ok, 371, this);
    return true;
}

} // namespace editor
