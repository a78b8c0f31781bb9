#include "platform/richtext/richtext.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace qd {

namespace {

// Letters in a row past which a word is too long for any line. Qt lays out such a word's lines
// in time growing with the square of its length when it first looks for a word boundary, so a
// page holding one breaks everywhere instead.
constexpr int kLongestWord = 4096;

bool holdsLongWord(const QTextBlock &block) {
    const QString text = block.text();
    if (text.size() <= kLongestWord)
        return false;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestWord)
            return true;
    }
    return false;
}

// Breaks lines anywhere in a document that holds a word too long for any line.
void breakLongWords(QTextDocument &document) {
    bool found = false;
    for (QTextBlock b = document.begin(); b.isValid() && !found; b = b.next())
        found = holdsLongWord(b);
    if (!found)
        return;
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    document.setDefaultTextOption(option);
}

} // namespace

RichTextView::RichTextView(QWidget *parent)
    : QAbstractScrollArea(parent), m_own(new QTextDocument(this)) {
    setObjectName(QStringLiteral("RichTextBox"));
    // How windows that set one font on all their controls recognise a rich-text box.
    setProperty("RichTextBox", true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    attach(m_own);
}

void RichTextView::attach(QTextDocument *document) {
    if (m_document == document)
        return;
    if (m_document) {
        disconnect(m_document->documentLayout(), nullptr, this, nullptr);
        disconnect(m_document->documentLayout(), nullptr, viewport(), nullptr);
        disconnect(m_document, nullptr, this, nullptr);
    }
    m_document = document;
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &RichTextView::updateScrollBars);
    connect(layout, &QAbstractTextDocumentLayout::update, viewport(),
            [this](const QRectF &) { viewport()->update(); });
    connect(m_document, &QTextDocument::contentsChange, this, &RichTextView::checkLongWords);
    relayout();
}

std::shared_ptr<QTextDocument> RichTextView::parseRtf(const QString &rtf) {
    auto document = std::make_shared<QTextDocument>();
    rtf::read(*document, rtf);
    document->clearUndoRedoStacks();
    breakLongWords(*document);
    return document;
}

void RichTextView::showDocument(std::shared_ptr<QTextDocument> document) {
    attach(document ? document.get() : m_own);
    m_kept = std::move(document);
    viewport()->update();
}

void RichTextView::checkLongWords(int position, int, int added) {
    const bool anywhere = m_document->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere;
    bool found = false;
    if (anywhere) {
        // Whether the long word is still there: the whole text, but only on a page that had one.
        for (QTextBlock b = m_document->begin(); b.isValid() && !found; b = b.next())
            found = holdsLongWord(b);
    } else {
        for (QTextBlock b = m_document->findBlock(position);
             b.isValid() && b.position() <= position + added && !found; b = b.next())
            found = holdsLongWord(b);
    }
    if (found == anywhere)
        return;
    QTextOption option = m_document->defaultTextOption();
    option.setWrapMode(found ? QTextOption::WrapAnywhere
                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(option);
}

QString RichTextView::TextRTF() const {
    return rtf::writeString(*m_document);
}

void RichTextView::setTextRTF(const QString &rtf) {
    attach(m_own);
    m_kept.reset();
    rtf::read(*m_document, rtf);
    m_document->clearUndoRedoStacks();
    viewport()->update();
}

bool RichTextView::setZoom(int numerator, int denominator) {
    if (numerator == 0 && denominator == 0) {
        m_numerator = m_denominator = 0;
    } else {
        if (numerator <= 0 || denominator <= 0)
            return false;
        const double ratio = double(numerator) / double(denominator);
        if (!(ratio > 1.0 / 64.0 && ratio < 64.0))
            return false;
        m_numerator = numerator;
        m_denominator = denominator;
    }
    relayout();
    return true;
}

double RichTextView::zoomFactor() const {
    return m_denominator == 0 ? 1.0 : double(m_numerator) / double(m_denominator);
}

void RichTextView::scrollToTop() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

QColor RichTextView::BackColor() const {
    return viewport()->palette().color(QPalette::Base);
}

void RichTextView::setBackColor(const QColor &color) {
    QPalette p = viewport()->palette();
    const QColor c = color.isValid() ? color : QPalette().color(QPalette::Base);
    // Items of a question take their colour again on every switch: unchanged, nothing is done.
    bool same = true;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        same = same && p.isBrushSet(group, QPalette::Base) && p.color(group, QPalette::Base) == c;
        p.setColor(group, QPalette::Base, c);
    }
    if (!same)
        viewport()->setPalette(p);
}

QSizeF RichTextView::contentSize() const {
    return m_document->size() * zoomFactor();
}

void RichTextView::relayout() {
    // The text wraps at the window's edge at any zoom, so it is laid out at the unzoomed width.
    const double zoom = zoomFactor();
    // A kept document laid out at this width already needs no new layout.
    const double width = std::max(1.0, viewport()->width() / zoom);
    if (m_document->textWidth() != width)
        m_document->setTextWidth(width);
    updateScrollBars();
    viewport()->update();
}

void RichTextView::updateScrollBars() {
    // Rounding of the zoomed layout must not conjure a scroll range of a pixel.
    const QSizeF size = contentSize() - QSizeF(0.01, 0.01);
    const QSize room = viewport()->size();
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, std::max(0, int(std::ceil(size.height())) - room.height()));
    v->setPageStep(std::max(1, room.height()));
    v->setSingleStep(std::max(1, int(20 * zoomFactor())));
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, std::max(0, int(std::ceil(size.width())) - room.width()));
    h->setPageStep(std::max(1, room.width()));
    h->setSingleStep(std::max(1, int(20 * zoomFactor())));
    viewport()->update();
}

void RichTextView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    const double zoom = zoomFactor();
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-offset);
    painter.scale(zoom, zoom);
    // The exposed area in document coordinates, a pixel wider so no edge is left unpainted.
    const QRectF exposed = QRectF(event->rect()).translated(offset).adjusted(-1, -1, 1, 1);
    const QRectF clip(exposed.topLeft() / zoom, exposed.size() / zoom);
    painter.setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = clip;
    m_document->documentLayout()->draw(&painter, context);
}

void RichTextView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void RichTextView::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace qd
