#include "reader_sink.h"

#include "rtf_internal.h"

#include <QTextDocument>
#include <QTextImageFormat>

namespace qd::rtf::detail {

// One edit block for the whole reading: the cursor then skips its layout work per insertion.
TextSink::TextSink(QTextDocument &doc, CharFormats &formats)
    : m_doc(doc), m_cursor(&doc), m_formats(formats) {
    m_cursor.beginEditBlock();
}

TextSink::~TextSink() {
    m_cursor.endEditBlock();
}

void TextSink::character(char32_t c, const CharState &state) {
    // Characters that would change the document's structure or mean nothing as text.
    if (isNonTextChar(c))
        return;
    if (!m_pending.isEmpty() && !(m_pendingState == state))
        flush();
    m_pendingState = state;
    m_pending.append(QChar(char16_t(c)));
    m_paraHasContent = true;
    noteContent();
}

void TextSink::decoded(std::string_view bytes, const CharDecoder::Table &table,
                       const CharState &state) {
    if (bytes.empty())
        return;
    if (!m_pending.isEmpty() && !(m_pendingState == state))
        flush();
    m_pendingState = state;
    const qsizetype base = m_pending.size();
    m_pending.resize(base + qsizetype(bytes.size()));
    QChar *out = m_pending.data() + base;
    qsizetype n = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\t')
            continue;
        out[n++] = QChar(table[b]);
    }
    m_pending.resize(base + n);
    m_paraHasContent = m_paraHasContent || n > 0;
    noteContent();
}

void TextSink::flush() {
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, m_formats.format(m_pendingState));
    m_pending.clear();
}

void TextSink::endParagraph(const ParaState &para, const CharState &chr) {
    // The common case, a paragraph like the one before ending in text, stays in the pending text:
    // one insertion for many paragraphs is much faster.
    if (m_paraHasContent && !m_pending.isEmpty() && para == m_blockPara) {
        m_pending.append(QChar::ParagraphSeparator);
        m_paraHasContent = false;
        noteContent();
        return;
    }
    flush();
    if (!(para == m_blockPara)) {
        m_cursor.setBlockFormat(blockFormatOf(para));
        m_blockPara = para;
    }
    if (!m_paraHasContent)
        m_cursor.setBlockCharFormat(m_formats.format(chr));
    m_cursor.insertBlock();
    m_paraHasContent = false;
    noteContent();
}

void TextSink::endNonEmptyParagraph(const ParaState &para, const CharState &chr) {
    flush();
    if (m_paraHasContent)
        endParagraph(para, chr);
}

void TextSink::picture(const PictureInfo &info, const CharState &state) {
    flush();
    m_cursor.insertImage(pictureFormat(m_doc, info, m_formats.format(state)));
    m_paraHasContent = true;
    noteContent();
}

void TextSink::finish(const ParaState &para, const CharState &chr) {
    flush();
    if (!(para == m_blockPara))
        m_cursor.setBlockFormat(blockFormatOf(para));
    if (!m_paraHasContent)
        m_cursor.setBlockCharFormat(m_formats.format(chr));
}

} // namespace qd::rtf::detail
