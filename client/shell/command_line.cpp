/*
 * Splits a command line into tokens and reads two sets of options from them. The two readers scan
 * independently, match option names without regard to case and pass over unknown tokens silently.
 * A value is normally not consumed: the next round tests it as an option too, except a value of -t
 * that begins with "/".
 */
#include "client/shell/command_line.h"

namespace qd::cmdline {

namespace {

bool isTestOption(const QString &lower) {
    return lower == u"-t" || lower == u"/t";
}

// On Linux a path begins with "/", like our options; the value of "-t" is never read as one.
bool valueLooksLikeOption(const QString &value) {
    return value.startsWith(u'/');
}

} // namespace

// Only a quote that opens a token protects spaces; later quotes in an unquoted token are dropped,
// so `a"b c"` gives `ab` and `c`. A pair of quotes with nothing between them gives an empty token.
QStringList tokenize(QStringView line) {
    QStringList tokens;
    QString current;
    bool inToken = false;
    bool quoted = false;
    for (const QChar c : line) {
        if (!inToken) {
            if (c == u'"') {
                inToken = quoted = true;
                current.clear();
            } else if (c != u' ') {
                inToken = true;
                quoted = false;
                current = c;
            }
        } else if (quoted) {
            if (c == u'"') {
                tokens.append(current);
                inToken = quoted = false;
            } else {
                current.append(c);
            }
        } else if (c == u' ') {
            tokens.append(current);
            inToken = false;
        } else if (c != u'"') {
            current.append(c);
        }
    }
    // Keeps the last token when the line ends without a space or closing quote.
    if (inToken)
        tokens.append(current);
    return tokens;
}

QString joinArguments(const QStringList &arguments) {
    QStringList parts;
    parts.reserve(arguments.size());
    for (QString a : arguments) {
        // tokenize has no escape for a quote, so quotes are removed to keep the argument in one
        // piece.
        a.remove(u'"');
        parts.append(a.isEmpty() || a.contains(u' ') ? u'"' + a + u'"' : a);
    }
    return parts.join(u' ');
}

StartupOptions readStartupOptions(const QStringList &tokens,
                                  const std::function<bool(const QString &)> &canPreview) {
    StartupOptions out;
    const qsizetype n = tokens.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString opt = tokens.at(i).toLower();
        const bool hasNext = i + 1 < n;
        const QString next = hasNext ? tokens.at(i + 1) : QString();
        if (opt == u"/preview") {
            if (hasNext && canPreview && canPreview(next)) {
                out.previewPath = next;
                break;
            }
        } else if (opt == u"/passw") {
            // With no token after it, this stores an empty string, replacing any earlier value.
            out.cmdPassw = next;
        } else if (opt == u"/parent") {
            out.parentCaption = next;
        } else if (isTestOption(opt) && hasNext && valueLooksLikeOption(next)) {
            // Without this step, `-t /parent` would set the caption from whatever follows the
            // path.
            ++i;
        }
        // Otherwise a value is looked at again as an option in the next round.
    }
    return out;
}

LoginOptions readLoginOptions(const QStringList &tokens) {
    LoginOptions out;
    const qsizetype n = tokens.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QString opt = tokens.at(i).toLower();
        const bool hasNext = i + 1 < n;
        if (opt == u"-h" || opt == u"/h" || opt == u"/?" || opt == u"-?") {
            out.help = true;
            break;
        }
        if (isTestOption(opt)) {
            if (!hasNext)
                continue;
            const QString value = tokens.at(i + 1);
            out.testFiles.append(value);
            // `-t /h` names a test file and shows no help, while in `-t -q 5` the "-q" is both a
            // test file and an option that sets the count to 5.
            if (valueLooksLikeOption(value))
                ++i;
        } else if (opt == u"-q" || opt == u"/q") {
            if (!hasNext)
                continue;
            bool ok = false;
            const int n = tokens.at(i + 1).trimmed().toInt(&ok);
            // Not a number: as if the option were not there.
            if (ok)
                out.questionCount = n;
        }
    }
    return out;
}

} // namespace qd::cmdline
