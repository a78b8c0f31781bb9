#include "reader_sink.h"

#include "rtf_internal.h"

#include <QTextDocument>
#include <QTextImageFormat>

namespace qd::rtf::detail {

// One edit block for the whole reading: the cursor then skips its layout work per insertion.
TextSink::TextSink(QTextDocument &doc, CharFormats &formats)
    : doc_(doc), cursor_(&doc), formats_(formats) {
    cursor_.beginEditBlock();
}

TextSink::~TextSink() {
    cursor_.endEditBlock();
}

void TextSink::character(char32_t c, const CharState &state) {
    // Characters that would change the document's structure or mean nothing as text.
    if (isNonTextChar(c))
        return;
    if (!pending_.isEmpty() && !(pendingState_ == state))
        flush();
    pendingState_ = state;
    pending_.append(QChar(char16_t(c)));
    paraHasContent_ = true;
    noteContent();
}

void TextSink::decoded(std::string_view bytes, const CharDecoder::Table &table,
                       const CharState &state) {
    if (bytes.empty())
        return;
    if (!pending_.isEmpty() && !(pendingState_ == state))
        flush();
    pendingState_ = state;
    const qsizetype base = pending_.size();
    pending_.resize(base + qsizetype(bytes.size()));
    QChar *out = pending_.data() + base;
    qsizetype n = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 && b != '\t')
            continue;
        out[n++] = QChar(table[b]);
    }
    pending_.resize(base + n);
    paraHasContent_ = paraHasContent_ || n > 0;
    noteContent();
}

void TextSink::flush() {
    if (pending_.isEmpty())
        return;
    cursor_.insertText(pending_, formats_.format(pendingState_));
    pending_.clear();
}

void TextSink::endParagraph(const ParaState &para, const CharState &chr) {
    // The common case, a paragraph like the one before ending in text, stays in the pending text:
    // one insertion for many paragraphs is much faster.
    if (paraHasContent_ && !pending_.isEmpty() && para == blockPara_) {
        pending_.append(QChar::ParagraphSeparator);
        paraHasContent_ = false;
        noteContent();
        return;
    }
    flush();
    if (!(para == blockPara_)) {
        cursor_.setBlockFormat(blockFormatOf(para));
        blockPara_ = para;
    }
    if (!paraHasContent_)
        cursor_.setBlockCharFormat(formats_.format(chr));
    cursor_.insertBlock();
    paraHasContent_ = false;
    noteContent();
}

void TextSink::endNonEmptyParagraph(const ParaState &para, const CharState &chr) {
    flush();
    if (paraHasContent_)
        endParagraph(para, chr);
}

void TextSink::picture(const PictureInfo &info, const CharState &state) {
    flush();
    cursor_.insertImage(pictureFormat(doc_, info, formats_.format(state)));
    paraHasContent_ = true;
    noteContent();
}

void TextSink::finish(const ParaState &para, const CharState &chr) {
    flush();
    if (!(para == blockPara_))
        cursor_.setBlockFormat(blockFormatOf(para));
    if (!paraHasContent_)
        cursor_.setBlockCharFormat(formats_.format(chr));
}

} // namespace qd::rtf::detail
