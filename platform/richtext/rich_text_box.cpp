/*
 * Gives a QTextEdit the interface of a rich-text control, with text, selection and formatting as
 * properties and RTF going in and out. The content lives in the QTextDocument, and the rtf
 * functions do the reading, writing and formatting. Because textCursor() returns a copy, setters
 * that move or format the selection change that copy and hand it back with setTextCursor, without
 * which the box would not follow. Paste and drop go through the mime data overrides, and Qt's
 * change, cursor and focus events become the control's own signals.
 */
#include "platform/richtext/richtext.h"

#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace qd {

namespace {

// RTF flavours in the order they are preferred when something is pasted or dropped.
const char *const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// The last valid cursor position. Qt counts the closing paragraph separator as a character, so
// "abc" counts 4 and gives 3, the place after the c; an empty document counts 1 and gives 0.
int lastPosition(const QTextDocument &doc) {
    return std::max(0, doc.characterCount() - 1);
}

// An empty result means that no flavour held real RTF; the callers test for just that before they
// turn to pictures and plain text.
QByteArray rtfFlavour(const QMimeData *source) {
    for (const char *type : kRtfMimeTypes) {
        const QString name = QString::fromLatin1(type);
        if (!source->hasFormat(name))
            continue;
        const QByteArray data = source->data(name);
        // Some programs offer a flavour under an RTF name that holds something else.
        if (rtf::isRtf(data))
            return data;
    }
    return {};
}

} // namespace

bool isRichTextBox(const QObject *object) {
    // Either cast gives null for a null object, so null is answered with false.
    return qobject_cast<const RichTextBox *>(object) || qobject_cast<const RichTextView *>(object);
}

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("RichTextBox"));
    // How windows that set one font on all their controls recognise a rich-text box.
    setProperty("RichTextBox", true);
    connect(this, &QTextEdit::textChanged, this, &RichTextBox::Change);
    // Both signals are needed, since a caret can move without a selection and a selection can
    // change without the caret moving. When one action raises both, selectionMoved drops the
    // repeat.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::selectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::selectionMoved);
}

QString RichTextBox::TextRTF() const {
    return rtf::writeString(*document());
}

void RichTextBox::setTextRTF(const QString &rtf) {
    rtf::read(*document(), rtf);
    // Loading is not an editing step: without this, Undo could bring back what the box held
    // before.
    document()->clearUndoRedoStacks();
    moveCursor(QTextCursor::Start);
}

QString RichTextBox::Text() const {
    return rtf::plainText(*document());
}

void RichTextBox::setText(const QString &text) {
    QTextDocument &doc = *document();
    // After clear() one empty paragraph is left and lastPosition is 0, so the replacement below is
    // a pure insertion at the start.
    doc.clear();
    rtf::replaceText(doc, 0, lastPosition(doc), text);
    doc.clearUndoRedoStacks();
    moveCursor(QTextCursor::Start);
}

int RichTextBox::SelStart() const {
    return textCursor().selectionStart();
}

void RichTextBox::setSelStart(int start) {
    QTextCursor cursor = textCursor();
    // Setting the position without KeepAnchor also drops the selection, so a caller that wants a
    // range sets the start first and the length after it.
    cursor.setPosition(std::clamp(start, 0, lastPosition(*document())));
    setTextCursor(cursor);
}

int RichTextBox::SelLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextBox::setSelLength(int length) {
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    // The sum is made in 64 bits so that a huge length cannot overflow. With start 5 in a text of
    // 10 characters, a length of INT_MAX ends at 10; a negative length counts as 0 and leaves just
    // the caret.
    const int end = int(
        std::clamp<qint64>(qint64(start) + std::max(0, length), start, lastPosition(*document())));
    // The anchor goes to the start and the caret to the end, also when the user had selected
    // backwards.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString RichTextBox::SelText() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return {};
    return rtf::plainText(*document(), cursor.selectionStart(), cursor.selectionEnd());
}

void RichTextBox::setSelText(const QString &text) {
    const QTextCursor current = textCursor();
    const int end =
        rtf::replaceText(*document(), current.selectionStart(), current.selectionEnd(), text);
    // A fresh cursor has no selection, so the box ends up with a bare caret at the position
    // replaceText returned.
    QTextCursor cursor(document());
    cursor.setPosition(end);
    setTextCursor(cursor);
}

QString RichTextBox::SelRTF() const {
    return rtf::writeString(textCursor());
}

void RichTextBox::setSelRTF(const QString &rtf) {
    QTextCursor cursor = textCursor();
    rtf::insert(cursor, rtf);
    setTextCursor(cursor);
}

std::optional<bool> RichTextBox::SelBold() const {
    // Each of these getters works out the format of the whole selection and takes one field, so
    // code that needs several does less work by calling rtf::rangeFormat once. The caller must be
    // ready for an optional without a value.
    return rtf::rangeFormat(textCursor()).bold;
}
std::optional<bool> RichTextBox::SelItalic() const {
    return rtf::rangeFormat(textCursor()).italic;
}
std::optional<bool> RichTextBox::SelUnderline() const {
    return rtf::rangeFormat(textCursor()).underline;
}
std::optional<QString> RichTextBox::SelFontName() const {
    return rtf::rangeFormat(textCursor()).fontName;
}
std::optional<double> RichTextBox::SelFontSize() const {
    return rtf::rangeFormat(textCursor()).fontSize;
}
std::optional<QColor> RichTextBox::SelColor() const {
    return rtf::rangeFormat(textCursor()).color;
}
std::optional<rtf::Alignment> RichTextBox::SelAlignment() const {
    return rtf::rangeFormat(textCursor()).alignment;
}

void RichTextBox::applyToSelection(const rtf::RangeFormat &format) {
    // On a copy, then back into the box: without a selection the format lands in the cursor's
    // insertion format, which the box only keeps when it is handed the cursor again.
    QTextCursor cursor = textCursor();
    rtf::applyFormat(cursor, format);
    setTextCursor(cursor);
}

void RichTextBox::setSelBold(bool on) {
    // As in the setters below, one field is filled and the others keep their defaults, so a call
    // names a single attribute.
    rtf::RangeFormat f;
    f.bold = on;
    applyToSelection(f);
}
void RichTextBox::setSelItalic(bool on) {
    rtf::RangeFormat f;
    f.italic = on;
    applyToSelection(f);
}
void RichTextBox::setSelUnderline(bool on) {
    rtf::RangeFormat f;
    f.underline = on;
    applyToSelection(f);
}
void RichTextBox::setSelFontName(const QString &name) {
    rtf::RangeFormat f;
    f.fontName = name;
    applyToSelection(f);
}
void RichTextBox::setSelFontSize(double points) {
    // Written as a negation so that NaN is turned away along with zero and negative sizes; `points
    // <= 0` would let it through.
    if (!(points > 0))
        return;
    rtf::RangeFormat f;
    f.fontSize = points;
    applyToSelection(f);
}
void RichTextBox::setSelColor(const QColor &color) {
    rtf::RangeFormat f;
    f.color = color;
    applyToSelection(f);
}
void RichTextBox::setSelAlignment(rtf::Alignment alignment) {
    rtf::RangeFormat f;
    f.alignment = alignment;
    applyToSelection(f);
}

QColor RichTextBox::BackColor() const {
    return palette().color(QPalette::Base);
}

void RichTextBox::setBackColor(const QColor &color) {
    QPalette p = palette();
    // An invalid colour means a return to the application's default background, which a
    // default-made QPalette supplies.
    const QColor c = color.isValid() ? color : QPalette().color(QPalette::Base);
    // All three groups are set, or the colour would change when the window loses focus or the box
    // is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, c);
    setPalette(p);
}

bool RichTextBox::Locked() const {
    return isReadOnly();
}

void RichTextBox::setLocked(bool locked) {
    // Must come before the flags: setReadOnly sets the interaction flags itself and would
    // overwrite them. The flags set below leave out editing, so Locked() still answers true, and
    // unlocking needs no more than this call, which restores the editor's full set.
    setReadOnly(locked);
    // Read-only alone would also take away selecting with the keyboard and the caret.
    if (locked)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

QMimeData *RichTextBox::createMimeDataFromSelection() const {
    auto *data = new QMimeData;
    const QTextCursor cursor = textCursor();
    // Without a selection the caller gets an object with no formats, not null, and owns it either
    // way.
    if (!cursor.hasSelection())
        return data;
    data->setData(QStringLiteral("text/rtf"), rtf::write(cursor));
    // Linux programs expect LF; a picture has no plain-text form.
    QString plain = rtf::plainText(*document(), cursor.selectionStart(), cursor.selectionEnd());
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    plain.remove(QChar::ObjectReplacementCharacter);
    data->setText(plain);
    return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const {
    if (!source || Locked())
        return false;
    // Must accept the same kinds that insertFromMimeData handles, as Qt asks here before it offers
    // a paste or takes a drop.
    return !rtfFlavour(source).isEmpty() || source->hasImage() || source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData *source) {
    if (!source || Locked())
        return;
    QTextCursor cursor = textCursor();
    // The richest form wins: a source that offers RTF, a picture and text at once is pasted as
    // RTF.
    const QByteArray rtfData = rtfFlavour(source);
    if (!rtfData.isEmpty()) {
        rtf::paste(cursor, QByteArrayView(rtfData));
    } else if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (image.isNull())
            return;
        // Removed only once the image is known to be usable, so a picture that cannot be decoded
        // leaves the selected text in place.
        cursor.removeSelectedText();
        rtf::insertPicture(cursor, image);
    } else if (source->hasText()) {
        // Plain text stays text even when it looks like RTF source.
        const int end = rtf::replaceText(*document(), cursor.selectionStart(),
                                         cursor.selectionEnd(), source->text());
        // replaceText works on the document and not on this cursor, so the caret is made anew at
        // the returned end.
        cursor = QTextCursor(document());
        cursor.setPosition(end);
    } else {
        return;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

namespace {
// Focus that comes and goes with the window (another program, a message box, a menu) is no move
// between controls: the hosts store a text when the focus leaves it for another control.
bool movesBetweenControls(const QFocusEvent *event) {
    return event->reason() != Qt::ActiveWindowFocusReason &&
           event->reason() != Qt::PopupFocusReason;
}
} // namespace

void RichTextBox::focusInEvent(QFocusEvent *event) {
    // The base class goes first, so a slot on GotFocus finds the box with its own focus handling
    // done.
    QTextEdit::focusInEvent(event);
    if (movesBetweenControls(event))
        emit GotFocus();
}

void RichTextBox::focusOutEvent(QFocusEvent *event) {
    QTextEdit::focusOutEvent(event);
    if (movesBetweenControls(event))
        emit LostFocus();
}

void RichTextBox::keyPressEvent(QKeyEvent *event) {
    // Other modifier bits, such as the keypad's, are masked out, because the comparisons below ask
    // for exact equality.
    const Qt::KeyboardModifiers mods =
        event->modifiers() &
        (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        // Shift with Tab may arrive as Backtab or as Tab with the Shift bit; both step backwards.
        const bool back = event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        // QTextEdit keeps the focus while Tab types into it; the plain widget's step does not.
        QWidget::focusNextPrevChild(!back);
        // Accepted so that the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::selectionMoved() {
    const QTextCursor cursor = textCursor();
    // Compares both ends, so extending a selection counts as a change although its anchor stays
    // put.
    if (cursor.anchor() == m_lastAnchor && cursor.position() == m_lastPosition)
        return;
    // Stored before the signal goes out: a slot that moves the selection comes back in here and
    // must be compared with the new values.
    m_lastAnchor = cursor.anchor();
    m_lastPosition = cursor.position();
    emit SelChange();
}

} // namespace qd
