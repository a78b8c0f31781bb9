#pragma once
// Batch formatting: the attributes of one selection applied to whole classes of texts of a test
// (questions, answers with the matching partners, tips, theory parts).
#include "platform/rtf/rtf.h"
#include "platform/xml/xml.h"

#include <QString>

namespace qd::editor {

struct FormatAreas {
    bool questions = false;
    bool answers = false; // text, and text2 of matching questions; never text-input answers
    bool tips = false;
    bool theory = false;
    bool any() const { return questions || answers || tips || theory; }
};

// The RTF with the set attributes applied to its whole text; the others stay as they are.
QString formatRtfText(const QString &rtf, const qd::rtf::RangeFormat &format);
// Rewrites the texts of the ticked areas of every question. Returns the number of texts changed.
int applyBatchFormat(const qd::xml::Document &test, const qd::rtf::RangeFormat &format,
                     const FormatAreas &areas);

} // namespace qd::editor
