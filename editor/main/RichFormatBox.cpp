#include "editor/main/RichFormatBox.h"

#include "common/mdlLanguage.h"
#include "editor/main/editor_icons.h"
#include "editor/main/frmFormatText.h"
#include "editor/main/mdlFonts.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"
#include "platform/units/twips.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using qd::editor::Picture;

namespace editor {

namespace {

QToolButton *makeButton(QToolBar *bar, Picture pic, bool checkable) {
    auto *b = new QToolButton(bar);
    b->setIcon(qd::editor::icon(pic));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setFixedSize(21, 21);
    b->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(b);
    return b;
}

// A check button's third look: the selection holds both values.
void setMixed(QToolButton *b, bool mixed) {
    if (b->property("mixed").toBool() == mixed)
        return;
    b->setProperty("mixed", mixed);
    b->style()->unpolish(b);
    b->style()->polish(b);
}

} // namespace

RichFormatBox::RichFormatBox(QWidget *parent) : QWidget(parent) {
    toolBarFormat = new QToolBar(this);
    toolBarFormat->setIconSize(QSize(16, 16));
    toolBarFormat->layout()->setSpacing(0);
    toolBarFormat->layout()->setContentsMargins(0, 0, 0, 0);
    toolBarFormat->setStyleSheet(QStringLiteral(
        "QToolButton[mixed=\"true\"] { background: #e4e4e4; border: 1px dotted #707070; }"));
    btnBold = makeButton(toolBarFormat, Picture::Bold, true);
    btnItalic = makeButton(toolBarFormat, Picture::Italic, true);
    btnUnderline = makeButton(toolBarFormat, Picture::Underline, true);
    toolBarFormat->addSeparator();
    btnLeft = makeButton(toolBarFormat, Picture::AlignLeft, true);
    btnCenter = makeButton(toolBarFormat, Picture::AlignCenter, true);
    btnRight = makeButton(toolBarFormat, Picture::AlignRight, true);
    toolBarFormat->addSeparator();
    btnColor = makeButton(toolBarFormat, Picture::Colour, false);
    toolBarFormat->addSeparator();
    btnFont = makeButton(toolBarFormat, Picture::Font, false);
    txtFontName = new QLineEdit(toolBarFormat);
    txtFontName->setReadOnly(true);
    txtFontName->setFocusPolicy(Qt::NoFocus);
    txtFontName->setFixedWidth(72);
    toolBarFormat->addWidget(txtFontName);
    cboFONTSIZE = new QComboBox(toolBarFormat);
    cboFONTSIZE->setFocusPolicy(Qt::NoFocus);
    // Shows sizes that are not in the list; typed text is never applied.
    cboFONTSIZE->setEditable(true);
    cboFONTSIZE->lineEdit()->setReadOnly(true);
    cboFONTSIZE->setFixedWidth(50);
    // The editors' default size (9 pt) and the small sizes come first.
    for (int size : {8, 9})
        cboFONTSIZE->addItem(QString::number(size));
    for (int size = 10; size <= 72; size += 2)
        cboFONTSIZE->addItem(QString::number(size));
    toolBarFormat->addWidget(cboFONTSIZE);
    toolBarFormat->addSeparator();
    btnAppendFormat = makeButton(toolBarFormat, Picture::AppendFormat, false);
    m_appendAction = toolBarFormat->actions().last();

    rtb1 = new qd::RichTextBox(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(toolBarFormat);
    layout->addWidget(rtb1, 1);

    mdlFonts::InitCustomColors();
    IsChange = false;
    using mdlLanguage::GetLangString;
    btnBold->setToolTip(GetLangString(164));
    btnItalic->setToolTip(GetLangString(165));
    btnUnderline->setToolTip(GetLangString(166));
    btnLeft->setToolTip(GetLangString(167));
    btnCenter->setToolTip(GetLangString(168));
    btnRight->setToolTip(GetLangString(169));
    btnColor->setToolTip(GetLangString(170));
    btnFont->setToolTip(GetLangString(600));
    btnAppendFormat->setToolTip(GetLangString(601));
    txtFontName->setText(GetLangString(171));

    connect(rtb1, &qd::RichTextBox::Change, this, [this] {
        if (m_refreshing)
            return;
        IsChange = true;
        const auto size = rtb1->SelFontSize();
        const QString text = size ? QString::number(*size) : QString();
        cboFONTSIZE->setCurrentIndex(cboFONTSIZE->findText(text));
        cboFONTSIZE->setEditText(text);
        txtFontName->setText(rtb1->SelFontName().value_or(QString()));
    });
    connect(rtb1, &qd::RichTextBox::SelChange, this, &RichFormatBox::refreshToolbar);
    connect(rtb1, &qd::RichTextBox::GotFocus, this, &RichFormatBox::refreshToolbar);
    connect(rtb1, &qd::RichTextBox::LostFocus, this, &RichFormatBox::Validate);

    connect(btnBold, &QToolButton::clicked, this, [this] {
        rtb1->setSelBold(btnBold->isChecked());
        setMixed(btnBold, false);
        rtb1->setFocus();
    });
    connect(btnItalic, &QToolButton::clicked, this, [this] {
        rtb1->setSelItalic(btnItalic->isChecked());
        setMixed(btnItalic, false);
        rtb1->setFocus();
    });
    connect(btnUnderline, &QToolButton::clicked, this, [this] {
        rtb1->setSelUnderline(btnUnderline->isChecked());
        setMixed(btnUnderline, false);
        rtb1->setFocus();
    });
    const auto align = [this](QToolButton *b, qd::rtf::Alignment a) {
        connect(b, &QToolButton::clicked, this, [this, b, a] {
            if (b->isChecked())
                rtb1->setSelAlignment(a);
            refreshToolbar(); // a pressed button clicked again is pressed again
            rtb1->setFocus();
        });
    };
    align(btnLeft, qd::rtf::Alignment::Left);
    align(btnCenter, qd::rtf::Alignment::Center);
    align(btnRight, qd::rtf::Alignment::Right);
    connect(btnColor, &QToolButton::clicked, this, &RichFormatBox::pickColor);
    connect(btnFont, &QToolButton::clicked, this, &RichFormatBox::pickFont);
    connect(btnAppendFormat, &QToolButton::clicked, this, [this] {
        // The host stores what its editors hold before the test's texts are rewritten.
        emit AppendFormatRequested();
        frmFormatText window(this);
        window.GetAtrribute(this);
        window.exec();
        rtb1->setFocus();
        emit AppendFormat();
    });
    connect(cboFONTSIZE, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            rtb1->setSelFontSize(cboFONTSIZE->itemText(index).toInt());
        rtb1->setFocus();
    });
    setMinimumHeight(qd::twipsToPixels(1000));
}

QString RichFormatBox::textRTF() const {
    return rtb1->TextRTF();
}

void RichFormatBox::setTextRTF(const QString &rtf) {
    m_refreshing = true;
    rtb1->setTextRTF(rtf);
    m_refreshing = false;
    IsChange = false;
}

QColor RichFormatBox::BackColor() const {
    return rtb1->BackColor();
}

void RichFormatBox::setBackColor(const QColor &color) {
    rtb1->setBackColor(color);
}

void RichFormatBox::setHideAppendFormat(bool hide) {
    m_hideAppendFormat = hide;
    m_appendAction->setVisible(!hide);
}

void RichFormatBox::Copy() {
    // Our clipboard is written at once; no pause is needed before anyone reads it.
    rtb1->selectAll();
    rtb1->copy();
}

void RichFormatBox::Paste() {
    rtb1->selectAll();
    rtb1->paste();
}

void RichFormatBox::refreshToolbar() {
    const auto show = [](QToolButton *b, std::optional<bool> v) {
        if (!v) {
            setMixed(b, true);
            return;
        }
        setMixed(b, false);
        b->setChecked(*v);
    };
    show(btnBold, rtb1->SelBold());
    show(btnItalic, rtb1->SelItalic());
    show(btnUnderline, rtb1->SelUnderline());
    const auto a = rtb1->SelAlignment();
    btnLeft->setChecked(a && (*a == qd::rtf::Alignment::Left || *a == qd::rtf::Alignment::Justify));
    btnCenter->setChecked(a && *a == qd::rtf::Alignment::Center);
    btnRight->setChecked(a && *a == qd::rtf::Alignment::Right);
    const auto size = rtb1->SelFontSize();
    if (!size) {
        cboFONTSIZE->setCurrentIndex(-1);
    } else {
        const int i = cboFONTSIZE->findText(QString::number(std::lround(*size)));
        if (i >= 0 && double(std::lround(*size)) == *size)
            cboFONTSIZE->setCurrentIndex(i);
    }
    const auto name = rtb1->SelFontName();
    txtFontName->setText(name.value_or(QString()));
}

void RichFormatBox::pickColor() {
    const qint64 c = mdlFonts::ShowColor(rtb1);
    if (c != -1)
        rtb1->setSelColor(qd::rtf::colorFromOle(c));
    rtb1->setFocus();
}

void RichFormatBox::pickFont() {
    mdlFonts::ShowFont(rtb1);
    refreshToolbar();
    rtb1->setFocus();
}

} // namespace editor
