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

QToolBar *makeGroup(QWidget *parent) {
    auto *bar = new QToolBar(parent);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->layout()->setSpacing(0);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    return bar;
}

// Lays the toolbar's groups out in rows: as many as fit the box's width side by side, the rest
// on the rows below, so a narrow box shows every button instead of hiding some behind the
// toolbar's extension arrow.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(2);
    }
    ~FlowLayout() override {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override {
        // One row when there is room for it.
        int width = 0, height = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSize() const override {
        QSize size;
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty())
                size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    int arrange(const QRect &rect, bool place) const {
        int x = rect.x(), y = rect.y(), row = 0;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            if (x > rect.x() && x + hint.width() > rect.right() + 1) {
                x = rect.x();
                y += row + spacing();
                row = 0;
            }
            if (place)
                item->setGeometry(QRect(
                    QPoint(x, y), QSize(std::min(hint.width(), rect.width()), hint.height())));
            x += hint.width() + spacing();
            row = std::max(row, hint.height());
        }
        return y + row - rect.y();
    }

    QList<QLayoutItem *> m_items;
};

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
    // The format toolbar: groups of buttons in rows that wrap in a narrow box.
    toolBarFormat = new QWidget(this);
    toolBarFormat->setObjectName(QStringLiteral("toolBarFormat"));
    toolBarFormat->setStyleSheet(QStringLiteral(
        "QToolButton[mixed=\"true\"] { background: #e4e4e4; border: 1px dotted #707070; }"));
    auto *rows = new FlowLayout(toolBarFormat);
    QToolBar *styles = makeGroup(toolBarFormat);
    btnBold = makeButton(styles, Picture::Bold, true);
    btnItalic = makeButton(styles, Picture::Italic, true);
    btnUnderline = makeButton(styles, Picture::Underline, true);
    QToolBar *alignment = makeGroup(toolBarFormat);
    btnLeft = makeButton(alignment, Picture::AlignLeft, true);
    btnCenter = makeButton(alignment, Picture::AlignCenter, true);
    btnRight = makeButton(alignment, Picture::AlignRight, true);
    QToolBar *colour = m_colourGroup = makeGroup(toolBarFormat);
    btnColor = makeButton(colour, Picture::Colour, false);
    QToolBar *font = m_fontGroup = makeGroup(toolBarFormat);
    btnFont = makeButton(font, Picture::Font, false);
    txtFontName = new QLineEdit(font);
    txtFontName->setReadOnly(true);
    txtFontName->setFocusPolicy(Qt::NoFocus);
    // The whole name is in the tooltip when the box is too short for it.
    txtFontName->setFixedWidth(56);
    m_fontNameAction = font->addWidget(txtFontName);
    connect(txtFontName, &QLineEdit::textChanged, this, &RichFormatBox::showFontName);
    cboFONTSIZE = new QComboBox(font);
    cboFONTSIZE->setFocusPolicy(Qt::NoFocus);
    // Shows sizes that are not in the list; typed text is never applied.
    cboFONTSIZE->setEditable(true);
    cboFONTSIZE->lineEdit()->setReadOnly(true);
    cboFONTSIZE->setFixedWidth(44);
    // The editors' default size (9 pt) and the small sizes come first.
    for (int size : {8, 9})
        cboFONTSIZE->addItem(QString::number(size));
    for (int size = 10; size <= 72; size += 2)
        cboFONTSIZE->addItem(QString::number(size));
    font->addWidget(cboFONTSIZE);
    m_appendGroup = makeGroup(toolBarFormat);
    btnAppendFormat = makeButton(m_appendGroup, Picture::AppendFormat, false);
    for (QToolBar *group : {styles, alignment, colour, font, m_appendGroup})
        rows->addWidget(group);

    rtb1 = new qd::RichTextBox(this);
    // In a low box the toolbar's rows stay whole and the text gets what is left, a line at least.
    rtb1->setMinimumHeight(rtb1->fontMetrics().height() + 2 * rtb1->frameWidth() + 4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(toolBarFormat);
    layout->addWidget(rtb1, 1);

    mdlFonts::InitCustomColors();
    IsChange = false;
    UpdateCaptions();

    connect(rtb1, &qd::RichTextBox::Change, this, [this] {
        if (m_refreshing)
            return;
        IsChange = true;
        const auto size = rtb1->SelFontSize();
        const QString text = size ? QString::number(*size) : QString();
        cboFONTSIZE->setCurrentIndex(cboFONTSIZE->findText(text));
        cboFONTSIZE->setEditText(text);
        setFontName(rtb1->SelFontName().value_or(QString()));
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

void RichFormatBox::UpdateCaptions() {
    using mdlLanguage::GetLangString;
    btnBold->setToolTip(GetLangString(164));
    btnItalic->setToolTip(GetLangString(165));
    btnUnderline->setToolTip(GetLangString(166));
    btnLeft->setToolTip(GetLangString(167));
    btnCenter->setToolTip(GetLangString(168));
    btnRight->setToolTip(GetLangString(169));
    btnColor->setToolTip(GetLangString(170));
    btnAppendFormat->setToolTip(GetLangString(601));
    const QString noFontName = GetLangString(171);
    if (m_noFontName.isNull() || txtFontName->text() == m_noFontName)
        txtFontName->setText(noFontName);
    else
        showFontName(txtFontName->text());
    m_noFontName = noFontName;
}

void RichFormatBox::setFontName(const QString &name) {
    txtFontName->setText(name);
    // Setting the same name again signals nothing but puts the cursor at its end.
    txtFontName->setCursorPosition(0);
}

void RichFormatBox::showFontName(const QString &name) {
    txtFontName->setToolTip(name);
    txtFontName->setCursorPosition(0); // a name longer than the box shows its start
    // Where the box has no room for the name, the font button names the font.
    btnFont->setToolTip(name.isEmpty()
                            ? mdlLanguage::GetLangString(600)
                            : mdlLanguage::GetLangString(600) + QStringLiteral(" (") + name + u')');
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

void RichFormatBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A box too narrow for the colour and the whole font group on one row (a matching side)
    // leaves the font's name out, so the toolbar keeps to two rows there.
    const int name = m_fontNameAction->isVisible() ? 0 : txtFontName->width();
    const int row = m_colourGroup->sizeHint().width() + toolBarFormat->layout()->spacing() +
                    m_fontGroup->sizeHint().width() + name;
    const bool room = row <= width();
    if (room != m_fontNameAction->isVisible())
        m_fontNameAction->setVisible(room);
}

void RichFormatBox::setHideAppendFormat(bool hide) {
    m_hideAppendFormat = hide;
    m_appendGroup->setVisible(!hide);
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
    setFontName(rtb1->SelFontName().value_or(QString()));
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
