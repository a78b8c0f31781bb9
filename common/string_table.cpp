/*
 * Turns the compiled-in sources into one list of texts sorted by id, built at the first lookup and
 * kept from then on. Two tab-separated tables are parsed and unescaped, the second cut down to the
 * reserved range, and embedded RTF files join them under their own ids. A stable sort then merges
 * the rows, so an id given by several sources keeps the text that was appended first. Lookups are
 * a binary search in the result.
 */
#include "common/string_table.h"

#include "platform/codepage/codepage.h"
#include "resources/strings/string_data.h"

#include <QtDebug>

#include <algorithm>

namespace qd::strings {

namespace detail {

namespace {

// Undoes the escapes of the table format; false on an unknown escape or a dangling backslash.
bool unescape(QStringView raw, QString &out) {
    out.clear();
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // Steps on to the escaped character. A text ending in a lone backslash has none left and
        // fails here, before raw[i] could run past the end.
        if (++i == raw.size())
            return false;
        switch (raw[i].unicode()) {
        case u'r':
            out.append(u'\r');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u't':
            out.append(u'\t');
            break;
        case u'\\':
            out.append(u'\\');
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

// A row is an id, a tab and the text. Bad rows are dropped with a warning and the rest still load;
// the result is ascending with unique ids.
QList<std::pair<int, QString>> parseTable(QByteArrayView utf8) {
    QList<std::pair<int, QString>> rows;
    const QString source = QString::fromUtf8(utf8);
    int lineNo = 0;
    for (QStringView line : QStringView(source).split(u'\n')) {
        ++lineNo;
        if (line.endsWith(u'\r')) // tolerate a checkout with CR LF line ends
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        bool okId = false;
        // A missing tab (-1) and an empty id (0) both leave okId false, which ends the test below
        // before it slices. An id and a tab with nothing after them give an empty text; further
        // tabs belong to the text.
        const int id = tab > 0 ? line.first(tab).toInt(&okId) : 0;
        QString text;
        if (!okId || id < 0 || !unescape(line.sliced(tab + 1), text)) {
            qWarning("string table: malformed line %d skipped", lineNo);
            continue;
        }
        rows.append({id, text});
    }
    // Stable, so that of two rows with one id the first stays first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // No step forward after a removal: the next row slides into i and must be compared too, so ids
    // 5, 5, 5 shrink to one.
    for (qsizetype i = 1; i < rows.size();) {
        if (rows[i].first == rows[i - 1].first) {
            qWarning("string table: id %d repeated; the first text is kept", rows[i].first);
            rows.remove(i);
        } else {
            ++i;
        }
    }
    return rows;
}

QList<std::pair<int, QString>> keepOwnRange(QList<std::pair<int, QString>> rows) {
    rows.removeIf([](const std::pair<int, QString> &row) {
        if (isOwnId(row.first))
            return false;
        qWarning("string table: own id %d outside %d-%d skipped", row.first, kOwnFirst, kOwnLast);
        return true;
    });
    return rows;
}

} // namespace detail

namespace {

struct Table {
    QList<int> ids; // ascending, parallel to texts
    QList<QString> texts;
};

Table build() {
    QList<std::pair<int, QString>> rows = detail::parseTable(QByteArrayView(
        reinterpret_cast<const char *>(detail::tableSource), qsizetype(detail::tableSourceSize)));
    rows.append(detail::keepOwnRange(
        detail::parseTable(QByteArrayView(reinterpret_cast<const char *>(detail::ownTableSource),
                                          qsizetype(detail::ownTableSourceSize)))));
    for (std::size_t i = 0; i < detail::rtfFileCount; ++i) {
        const detail::EmbeddedFile &f = detail::rtfFiles[i];
        if (!f.data)
            continue;
        // RTF is 1251 bytes on disk; one byte per character keeps it intact for the RTF reader.
        const QByteArrayView bytes(reinterpret_cast<const char *>(f.data), qsizetype(f.size));
        rows.append({f.id, codepage::toUnicode(bytes, 1251)});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    Table t;
    t.ids.reserve(rows.size());
    t.texts.reserve(rows.size());
    for (auto &[id, text] : rows) {
        // The sort has put equal ids side by side, so comparing with the last kept id is enough to
        // find a repeat.
        if (!t.ids.isEmpty() && t.ids.last() == id) {
            qWarning("string table: id %d given both in the table and as a file", id);
            continue;
        }
        t.ids.append(id);
        t.texts.append(std::move(text));
    }
    return t;
}

const Table &table() {
    static const Table t = build();
    return t;
}

} // namespace

std::optional<QString> builtin(int id) {
    const Table &t = table();
    // Gives the first id not below the wanted one, hence the equality test: with ids 3 and 7, a
    // search for 5 lands on 7 and yields nullopt.
    const auto it = std::lower_bound(t.ids.cbegin(), t.ids.cend(), id);
    if (it == t.ids.cend() || *it != id)
        return std::nullopt;
    return t.texts[it - t.ids.cbegin()];
}

QList<int> ids() {
    return table().ids;
}

} // namespace qd::strings
