/*
 * Cleans text for display in a single control: one function flattens it to one line, the other
 * keeps inner line breaks and trims only the end.
 */
#include "common/ui_text.h"

namespace qd {

QString captionText(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        const bool space = c.isSpace() || c.category() == QChar::Other_Control;
        if (space) {
            // A blank is only remembered here and written before the next visible character, so
            // none lands at either end: "\r\nA \tB\n" gives "A B".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

QString labelText(const QString &text) {
    QString out = text;
    // CR LF goes first; the lone CR pass would otherwise turn each pair into two line breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

} // namespace qd
