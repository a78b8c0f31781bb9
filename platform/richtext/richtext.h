#pragma once
// The rich-text widgets: an editable box with the properties the programs use on their rich
// texts (TextRTF, SelStart, SelBold, ...), and a read-only view that zooms everything it shows.
// Both keep their content in a QTextDocument, so the qd::rtf operations work on document().
#include "platform/rtf/rtf.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTextEdit>

#include <memory>
#include <optional>

class QTextDocument;

namespace qd {

// True for RichTextBox and RichTextView: windows that give every control one font leave these
// alone, since their text carries its own fonts. Both also carry the dynamic property
// "RichTextBox" = true (and the object name "RichTextBox" until a host renames them), for code
// that does not include this header.
bool isRichTextBox(const QObject *object);

// The editable rich-text box. Positions are document positions (a paragraph break counts one
// character). Selection formats read as nullopt where the selection mixes values.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // The whole content as a complete RTF document; setting it takes plain text as plain text,
    // leaves an insertion point at the start and forgets the undo history.
    QString TextRTF() const;
    // Reads the RTF into the view's own document (and shows that one again).
    void setTextRTF(const QString &rtf);

    // A document read once and kept (by a cache), for views that show the same texts again and
    // again: parseRtf reads it as setTextRTF would; showDocument shows it instead of the own
    // document until the next setTextRTF (null: the own document again, letting the kept one
    // go). A kept document is shown by one view at a time.
    static std::shared_ptr<QTextDocument> parseRtf(const QString &rtf);
    void showDocument(std::shared_ptr<QTextDocument> document);
    // The whole content as plain text, CR LF between paragraphs. Setting it replaces the content
    // (CR LF, CR or LF break paragraphs). Hides QTextEdit::setText, which guesses at HTML.
    QString Text() const;
    void setText(const QString &text);

    int SelStart() const;
    // Puts the insertion point at start (clamped to the text), with no selection.
    void setSelStart(int start);
    int SelLength() const;
    // Selects length characters from SelStart (clamped to the text).
    void setSelLength(int length);
    // The selection as plain text (CR LF between paragraphs); setting replaces it by plain text in
    // the format of its first character and leaves the insertion point after it.
    QString SelText() const;
    void setSelText(const QString &text);
    // The selection as a complete RTF document; setting replaces it by an RTF fragment (or by a
    // plain text, which takes the selection's format) and leaves the insertion point after it.
    QString SelRTF() const;
    void setSelRTF(const QString &rtf);

    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    std::optional<QString> SelFontName() const;
    void setSelFontName(const QString &name);
    std::optional<double> SelFontSize() const; // points
    void setSelFontSize(double points);
    // An invalid colour is the automatic text colour.
    std::optional<QColor> SelColor() const;
    void setSelColor(const QColor &color);
    std::optional<rtf::Alignment> SelAlignment() const;
    void setSelAlignment(rtf::Alignment alignment);

    QColor BackColor() const;
    void setBackColor(const QColor &color);

    // A locked box takes no typing, pasting or dropping; the text stays selectable and the
    // properties above still change it.
    bool Locked() const;
    void setLocked(bool locked);

signals:
    // Every change of the content (typed, pasted or set through a property).
    void Change();
    // The selection or the insertion point moved.
    void SelChange();
    // The focus moved to or from another control of the program; switching windows or programs
    // and opening a menu raise neither.
    void GotFocus();
    void LostFocus();

protected:
    // Clipboard and drag and drop carry RTF (text/rtf) and plain text.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Tab types a tab; Ctrl+Tab and Ctrl+Shift+Tab move to the next and the previous control.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void selectionMoved();
    void applyToSelection(const rtf::RangeFormat &format);

    int m_lastAnchor = 0;
    int m_lastPosition = 0;
};

// The read-only view of a page (question page, result sheet, preview). Its zoom scales the whole
// rendering, text of any size and pictures alike, and the text wraps at the zoomed width: at word
// boundaries, or anywhere while the page holds a word of thousands of letters (which would take
// seconds to lay out otherwise).
class RichTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit RichTextView(QWidget *parent = nullptr);

    QTextDocument *document() const { return m_document; }

    QString TextRTF() const;
    // Reads the RTF into the view's own document (and shows that one again).
    void setTextRTF(const QString &rtf);

    // A document read once and kept (by a cache), for views that show the same texts again and
    // again: parseRtf reads it as setTextRTF would; showDocument shows it instead of the own
    // document until the next setTextRTF (null: the own document again, letting the kept one
    // go). A kept document is shown by one view at a time.
    static std::shared_ptr<QTextDocument> parseRtf(const QString &rtf);
    void showDocument(std::shared_ptr<QTextDocument> document);

    // Zoom as numerator / denominator, as the rich-text control took it: 0/0 switches zoom off;
    // otherwise both must be positive and the ratio lie strictly between 1/64 and 64. Returns
    // false and keeps the zoom for any other pair.
    bool setZoom(int numerator, int denominator);
    int zoomNumerator() const { return m_numerator; }
    int zoomDenominator() const { return m_denominator; }
    double zoomFactor() const;

    void scrollToTop();

    QColor BackColor() const;
    void setBackColor(const QColor &color);

    // Size of the rendered content in pixels at the current zoom.
    QSizeF contentSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void updateScrollBars();
    void checkLongWords(int position, int removed, int added);
    // Shows `document`: its signals to this view instead of the old one's.
    void attach(QTextDocument *document);

    QTextDocument *m_own;
    std::shared_ptr<QTextDocument> m_kept;
    QTextDocument *m_document = nullptr;
    int m_numerator = 0;
    int m_denominator = 0;
};

} // namespace qd
