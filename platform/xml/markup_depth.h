#pragma once
// How deep the elements of a text nest, counted while the text passes through the loader on its
// way to the parser (no walk of the tree afterwards): start tags go one level down, end tags and
// empty-element tags' ends one up, while text, comments, CDATA sections, instructions and quoted
// attribute values are passed over. The text may come in pieces of any size.
//
// The count is that of a well-formed text; one that is not is refused by the parser anyway. A
// document type declaration, whose inner part has a grammar of its own, makes the count unsure:
// the loader then measures the tree instead.
#include <QtGlobal>

namespace qd::xml::detail {

class MarkupDepth {
public:
    void scan(const char *data, qsizetype size);
    // The deepest level reached (the root element is level 1).
    int deepest() const { return m_deepest; }
    bool sure() const { return m_state != State::Unsure; }

private:
    void scanTo(const char *p, const char *end);

    enum class State : quint8 {
        Text,        // between tags
        Open,        // after '<'
        Bang,        // after "<!"
        BangDash,    // after "<!-"
        Tag,         // in a start tag
        Quote,       // in a quoted attribute value of a start tag
        EndTag,      // in an end tag
        Comment,     // after "<!--"
        CData,       // after "<!["
        Instruction, // after "<?"
        Unsure,      // a document type declaration: nothing more is counted
        Ended,       // a NUL byte, where the parser stops
    };
    State m_state = State::Text;
    char m_quote = 0;
    bool m_slash = false; // in a start tag: its last byte outside quotes was '/'
    int m_run = 0;        // '-' (comment), ']' (CDATA) or '?' (instruction) just before
    int m_depth = 0;
    int m_deepest = 0;
};

} // namespace qd::xml::detail
