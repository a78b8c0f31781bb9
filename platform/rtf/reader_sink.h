#pragma once
// Where the reader's text goes: runs of characters in their group's format, paragraphs and
// pictures, inserted into a document through one cursor in one edit block.
#include "picture.h"
#include "reader_state.h"
#include "reader_tables.h"

#include <QString>
#include <QTextCursor>

#include <string_view>

class QTextDocument;

namespace qd::rtf::detail {

class TextSink {
public:
    TextSink(QTextDocument &doc, CharFormats &formats);
    ~TextSink();
    TextSink(const TextSink &) = delete;
    TextSink &operator=(const TextSink &) = delete;

    // One character in the format of state; characters that are no text are dropped.
    void character(char32_t c, const CharState &state);
    // Bytes of text decoded by table (control bytes other than TAB are dropped).
    void decoded(std::string_view bytes, const CharDecoder::Table &table, const CharState &state);
    // A paragraph mark: the paragraph gets para; an empty one gets chr as its mark's format.
    void endParagraph(const ParaState &para, const CharState &chr);
    // Ends the paragraph only when it holds something (\row, \sect).
    void endNonEmptyParagraph(const ParaState &para, const CharState &chr);
    void picture(const PictureInfo &info, const CharState &state);
    // Inserts the text still pending, so that a format change applies only after it.
    void flush();
    // The end of the input: the last paragraph's formats.
    void finish(const ParaState &para, const CharState &chr);

    // Grows with every piece of content; equal marks mean nothing came between them.
    quint64 contentMark() const { return m_content; }

private:
    void noteContent() { ++m_content; }

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    CharFormats &m_formats;
    QString m_pending;
    CharState m_pendingState;
    bool m_paraHasContent = false;
    ParaState m_blockPara; // what the current block's format already is
    quint64 m_content = 0;
};

} // namespace qd::rtf::detail
