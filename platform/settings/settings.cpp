/*
 * Keeps text settings in an INI-style file in the user's configuration folder. Nothing is cached:
 * a read parses the file into a list of lines and searches it, and a change takes a lock, reads
 * the file again, edits the list and writes it back. Each line carries its original bytes beside
 * the decoded name and value, and only those bytes are written, so untouched lines survive as they
 * were. Section and key names match without regard to case, and when a key occurs twice the first
 * one counts. encode and decode must stay each other's inverse, or stored values change on the way
 * through.
 */
#include "platform/settings/settings.h"

#include "platform/files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qd::settings {

namespace {

// One line of the file. Lines we do not understand keep their bytes, so a write never spoils
// what someone else (or a hand edit) put there.
struct Line {
    // Other covers blank lines, comments and lines that do not parse.
    enum Kind { Other, Section, Entry };
    Kind kind = Other;
    // Without the '\n' but with a '\r' if there was one. serialize writes only this, so whoever
    // changes name or value must rebuild it as well.
    QByteArray raw;
    QString name; // section or value name
    QString value;
};
using Document = QList<Line>;

bool sameName(const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

void appendHex(QString &out, char16_t c, bool wide) {
    out += wide ? QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'))
                : QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
}

enum class Part { SectionName, Key, Value };

// Escapes what the line syntax would otherwise eat: line ends, control characters, the
// backslash, blanks at either end, and the delimiters of the part.
QString encode(const QString &text, Part part) {
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // Blanks inside the text stay readable; only the outer ones would be lost to trimming. " a
        // b " becomes \x20a b\x20.
        const bool edge = i == 0 || i == n - 1;
        if (c == u'\\') {
            out += QLatin1String("\\\\");
        } else if (c == u'\r') {
            out += QLatin1String("\\r");
        } else if (c == u'\n') {
            out += QLatin1String("\\n");
        } else if (c == u'\t') {
            out += QLatin1String("\\t");
        } else if (c < 0x20 || c == 0x7f) {
            appendHex(out, c, false);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                   QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            // Both halves are copied in one step, so the next round does not see the low half as a
            // lone one.
            out += text.at(i);
            out += text.at(++i);
        } else if (QChar::isSurrogate(c)) {
            appendHex(out, c, true); // a lone half has no UTF-8 form
        } else if (c == u' ' && edge) {
            appendHex(out, c, false);
        } else if ((part == Part::Key && c == u'=') || (part == Part::SectionName && c == u']') ||
                   (part == Part::Key && i == 0 && (c == u'[' || c == u';' || c == u'#'))) {
            // The key a=b is written as a\x3db, or the line would split too early. A key starting
            // with [, ; or # would be read as a header or comment. Values may keep their '='
            // because parse splits at the first one.
            appendHex(out, c, false);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

int hexValue(QStringView digits) {
    bool ok = false;
    const int v = digits.toInt(&ok, 16);
    return ok ? v : -1;
}

// Undoes encode. Anything that is not one of its escapes stays as written, so a path typed in by
// hand such as C:\docs reads as expected.
QString decode(QStringView text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            continue;
        }
        const QChar e = text.at(i + 1);
        if (e == u'\\') {
            out += u'\\';
            ++i;
        } else if (e == u'r') {
            out += u'\r';
            ++i;
        } else if (e == u'n') {
            out += u'\n';
            ++i;
        } else if (e == u't') {
            out += u'\t';
            ++i;
        } else if ((e == u'x' || e == u'u') && i + 2 < n) {
            const qsizetype len = e == u'x' ? 2 : 4;
            // An escape cut off by the end of the text counts as no escape.
            const int v = i + 2 + len <= n ? hexValue(text.mid(i + 2, len)) : -1;
            if (v >= 0) {
                out += QChar(char16_t(v));
                // Skips the letter and all digits but the last, which the loop's own step passes:
                // for \x20 that is 3 here and 1 there.
                i += 1 + len;
            } else {
                // Only the backslash is added; the characters after it come through the loop as
                // ordinary text.
                out += c; // not an escape we make: keep it as written
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The blanks around names and values that the line syntax ignores: only those the writer escapes
// at the edges, so that any other character there (U+00A0, U+3000, U+2028...) is data.
bool isLineBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isLineBlank(text.at(from)))
        ++from;
    while (to > from && isLineBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

// The bytes for Line::raw, so without a line end; serialize adds that.
QByteArray entryLine(const QString &key, const QString &value) {
    return (encode(key, Part::Key) + u'=' + encode(value, Part::Value)).toUtf8();
}

QByteArray sectionLine(const QString &section) {
    return (u'[' + encode(section, Part::SectionName) + u']').toUtf8();
}

Document parse(const QByteArray &bytes) {
    Document doc;
    if (bytes.isEmpty())
        return doc;
    QList<QByteArray> raws = bytes.split('\n');
    // The split leaves an empty piece after a final '\n'. Kept, it would add a blank line to the
    // file on every save.
    if (bytes.endsWith('\n'))
        raws.removeLast();
    doc.reserve(raws.size());
    for (QByteArray &raw : raws) {
        Line line;
        // A '\r' is cut off only in this copy. raw keeps it, so files with CR LF keep their line
        // ends on untouched lines.
        QByteArray body = raw;
        if (body.endsWith('\r'))
            body.chop(1);
        line.raw = std::move(raw);
        const QString whole = QString::fromUtf8(body);
        const QStringView text = trimBlanks(whole);
        if (text.startsWith(u'[') && text.endsWith(u']') && text.size() >= 2) {
            line.kind = Line::Section;
            // Trimming comes before decoding, here and for entries. The other way round, a blank
            // restored from \x20 at the edge would be trimmed away again.
            line.name = decode(trimBlanks(text.mid(1, text.size() - 2)));
        } else if (!text.startsWith(u';') && !text.startsWith(u'#')) {
            const qsizetype eq = text.indexOf(u'=');
            // A line that starts with '=' has no name and stays Other.
            if (eq > 0) {
                line.name = decode(trimBlanks(text.left(eq)));
                if (!line.name.isEmpty()) {
                    line.kind = Line::Entry;
                    line.value = decode(trimBlanks(text.mid(eq + 1)));
                }
            }
        }
        doc.append(std::move(line));
    }
    return doc;
}

// Every line gets a '\n', also a last one that had none in the file.
QByteArray serialize(const Document &doc) {
    QByteArray out;
    for (const Line &line : doc) {
        out += line.raw;
        out += '\n';
    }
    return out;
}

// Calls f(index) for each entry of `section` (the lines before any header form section "").
template <typename F> void forEachInSection(const Document &doc, const QString &section, F f) {
    // A section may appear in several blocks. Each header switches this on or off, so the entries
    // of all blocks with that name are visited.
    bool inside = section.isEmpty();
    for (qsizetype i = 0; i < doc.size(); ++i) {
        const Line &line = doc.at(i);
        if (line.kind == Line::Section)
            inside = sameName(line.name, section);
        else if (inside)
            f(i);
    }
}

std::optional<QString> lookup(const Document &doc, const QString &section, const QString &key) {
    std::optional<QString> found;
    forEachInSection(doc, section, [&](qsizetype i) {
        const Line &line = doc.at(i);
        // The first match wins, the same one that setIn keeps and updates.
        if (!found && line.kind == Line::Entry && sameName(line.name, key))
            found = line.value;
    });
    return found;
}

// Returns whether the document changed.
bool setIn(Document &doc, const QString &section, const QString &key, const QString &value) {
    QList<qsizetype> matches;
    // New values go into the first block of the section: just past its header.
    qsizetype insertAt = section.isEmpty() ? 0 : -1;
    // Stays -1 when the section is not there yet; the unnamed section always exists, at the top of
    // the file.
    for (qsizetype i = 0; insertAt < 0 && i < doc.size(); ++i) {
        if (doc.at(i).kind == Line::Section && sameName(doc.at(i).name, section))
            insertAt = i + 1;
    }
    forEachInSection(doc, section, [&](qsizetype i) {
        if (doc.at(i).kind == Line::Entry && sameName(doc.at(i).name, key))
            matches.append(i);
    });
    if (!matches.isEmpty()) {
        Line &first = doc[matches.first()];
        bool changed = first.value != value;
        if (changed) {
            first.value = value;
            // Keeps the spelling of the key already in the file, even if the caller's differs in
            // case.
            first.raw = entryLine(first.name, value);
        }
        // Later duplicates go, in whichever block they stand, so that one value is left. Removing
        // from the end keeps the remaining indexes right.
        for (qsizetype k = matches.size() - 1; k >= 1; --k) {
            doc.removeAt(matches.at(k));
            changed = true;
        }
        return changed;
    }
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key;
    entry.value = value;
    entry.raw = entryLine(key, value);
    if (insertAt < 0) {
        // Sets a new section off with a blank line, unless the file is empty or already ends with
        // one.
        if (!doc.isEmpty() && !doc.last().raw.trimmed().isEmpty())
            doc.append(Line{});
        Line header;
        header.kind = Line::Section;
        header.name = section;
        header.raw = sectionLine(section);
        doc.append(header);
        doc.append(entry);
        return true;
    }
    // Past the block's last entry, before any blank lines that separate it from the next one.
    qsizetype at = insertAt;
    // With the header at 3, entries at 4 and 5, a blank at 6 and the next header at 7, the new
    // entry goes in at 6. Comments count as content, so it lands after them too.
    for (qsizetype i = insertAt; i < doc.size() && doc.at(i).kind != Line::Section; ++i) {
        if (!doc.at(i).raw.trimmed().isEmpty())
            at = i + 1;
    }
    doc.insert(at, entry);
    return true;
}

// An empty key removes the whole section: its headers and all lines up to the next header,
// comments included. The result tells modify whether there is anything to write.
bool deleteIn(Document &doc, const QString &section, const QString &key) {
    QList<qsizetype> doomed;
    if (key.isEmpty()) {
        // Starts false even for the unnamed section, so an empty section with an empty key does
        // not wipe the lines before the first header.
        bool inside = false;
        for (qsizetype i = 0; i < doc.size(); ++i) {
            if (doc.at(i).kind == Line::Section)
                inside = sameName(doc.at(i).name, section);
            if (inside)
                doomed.append(i);
        }
    } else {
        forEachInSection(doc, section, [&](qsizetype i) {
            if (doc.at(i).kind == Line::Entry && sameName(doc.at(i).name, key))
                doomed.append(i);
        });
    }
    // From the end, so the indexes still to be removed stay valid.
    for (qsizetype k = doomed.size() - 1; k >= 0; --k)
        doc.removeAt(doomed.at(k));
    return !doomed.isEmpty();
}

Document readDocument(const QString &path) {
    const files::ReadResult read = files::readFile(path);
    // Any failure to read looks like an empty store, so callers fall back to their defaults.
    // modify must not use this, as it has to tell a missing file from an unreadable one.
    return read.ok() ? parse(read.bytes) : Document{};
}

// An advisory lock on a file beside the store, held for one read-modify-write.
class WriteLock {
public:
    explicit WriteLock(const QString &lockPath) {
        // The lock has a file of its own, created on first use, so it does not depend on what
        // happens to the store's file. O_CLOEXEC keeps a program started meanwhile from inheriting
        // the descriptor.
        m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        int rc;
        do {
            // Waits until the current holder lets go. A signal can interrupt the wait, which is no
            // failure, so it is tried again.
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_fd);
            // Makes held() false and leaves the destructor nothing to close a second time.
            m_fd = -1;
        }
    }
    ~WriteLock() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    // A copy would unlock and close the same descriptor twice.
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The path of every write. change edits the parsed document and returns whether it did. The result
// is true when the store is as wanted, also when nothing had to be written.
template <typename Change> bool modify(Change change) {
    const QString path = filePath();
    // The folder must exist before the lock file can be created in it.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    WriteLock lock(path + QLatin1String(".lock"));
    if (!lock.held())
        return false;
    // Read only once the lock is held, so that a change another process has just saved is in the
    // document and is not overwritten.
    const files::ReadResult read = files::readFile(path);
    // A missing file starts an empty store. After any other failure, writing would replace the
    // existing settings with just the new one.
    if (!read.ok() && read.status != files::ReadStatus::Missing)
        return false;
    Document doc = parse(read.bytes);
    if (!change(doc))
        return true;
    return files::writeFile(path, serialize(doc));
}

} // namespace

QString filePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative values are invalid there and are ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return QDir::cleanPath(base) + QLatin1String("/Quadrell/Quadrell.ini");
}

// Empty when the entry is absent or the file cannot be read. An entry with nothing after the '='
// is found and gives an empty string.
std::optional<QString> value(const QString &section, const QString &key) {
    return lookup(readDocument(filePath()), section, key);
}

QString getSetting(const QString &section, const QString &key, const QString &defaultValue) {
    return value(section, key).value_or(defaultValue);
}

bool saveSetting(const QString &section, const QString &key, const QString &value) {
    // parse does not take a line without a name as an entry, so such a setting could not be read
    // back.
    if (key.isEmpty())
        return false;
    // Saving the value that is already there succeeds without writing the file.
    return modify([&](Document &doc) { return setIn(doc, section, key, value); });
}

bool deleteSetting(const QString &section, const QString &key) {
    // Nothing to delete without a file; and then no folder or lock is made for it either.
    if (files::readFile(filePath()).status == files::ReadStatus::Missing)
        return true;
    // An entry that is not found counts as deleted, so the result is true then as well.
    return modify([&](Document &doc) { return deleteIn(doc, section, key); });
}

QStringList sections() {
    QStringList out;
    for (const Line &line : readDocument(filePath())) {
        if (line.kind != Line::Section)
            continue;
        bool known = false;
        // A name that occurs again, even in other case, is listed once, in its first spelling and
        // in file order. The unnamed section has no header and so does not appear.
        for (const QString &s : std::as_const(out))
            known = known || sameName(s, line.name);
        if (!known)
            out << line.name;
    }
    return out;
}

} // namespace qd::settings
