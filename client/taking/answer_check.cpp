/*
 * Works out what a review shows about a stored run: the partner of a matching row, the label of an
 * item and the minutes taken. The functions share no state, but itemLabel can add a missing option
 * to the test document it reads. Input that cannot be resolved gives a fallback value (0, plain
 * digits or nullopt) instead of an error.
 */
#include "client/taking/answer_check.h"

#include "client/taking/run_texts.h"
#include "platform/codepage/codepage.h"

#include <QDateTime>
#include <QLocale>

namespace qd {

// The record whose val1 equals `row` supplies `pos`, and the record whose sel has the same text
// supplies the answer in val2. For row 2, a record with val1 2 and pos 3 leads to the one with sel
// 3; if its val2 is 1, the result is 1. An empty pos must not match, or it would pair with any
// empty sel.
int partnerRow(const qd::xml::Node &record, int row) {
    const qd::xml::NodeList rows = record.children(u"a");
    for (const qd::xml::Node &left : rows) {
        if (wholeNumber(left.child(u"val1").text()) != row)
            continue;
        const QString pos = left.child(u"pos").text().trimmed();
        for (const qd::xml::Node &right : rows) {
            if (right.child(u"sel").text().trimmed() == pos && !pos.isEmpty())
                return wholeNumber(right.child(u"val2").text());
        }
    }
    return 0;
}

QString itemLabel(int n, int questType, const qd::xml::Node &options) {
    const QString digits = QString::number(n);
    const char16_t *key = questType == 3   ? u"compl_num_type"
                          : questType == 4 ? u"order_num_type"
                                           : nullptr;
    if (!key)
        return digits;
    qd::xml::Node option = options.child(QStringView(key));
    // The new node goes into the caller's document although `options` is const, so the next call
    // finds the option there.
    if (option.isNull()) {
        qd::xml::Node added = options.ownerDocument().createElement(QString::fromUtf16(key));
        added.appendChild(options.ownerDocument().createTextNode(QStringLiteral("0")));
        options.appendChild(added);
        return digits;
    }
    const QString kind = option.text();
    int base = 0;
    if (kind == u"1")
        base = 64;
    else if (kind == u"2")
        base = 191;
    // With "1", item 3 gets code 67, the letter C. With "2", item 1 gets code 192 and item 64 the
    // last one, 255; item 65 no longer fits in a byte and falls back to digits.
    const int code = n + base;
    if (base == 0 || code < 1 || code > 255)
        return digits;
    return qd::codepage::toUnicode(QByteArray(1, static_cast<char>(code)));
}

} // namespace qd

namespace qd {

namespace {

QDateTime readDateTime(const QString &text) {
    const QString t = text.trimmed();
    const QLocale locale;
    // The first format that fits wins, so the user's locale decides ambiguous day and month orders
    // before the fixed formats are tried.
    for (const QString &format : {locale.dateTimeFormat(QLocale::ShortFormat),
                                  locale.dateTimeFormat(QLocale::LongFormat)}) {
        const QDateTime d = locale.toDateTime(t, format);
        if (d.isValid())
            return d;
    }
    for (const char *format : {"dd.MM.yyyy H:mm:ss", "d.M.yyyy H:mm:ss", "M/d/yyyy h:mm:ss AP",
                               "yyyy-MM-dd HH:mm:ss", "dd.MM.yy H:mm:ss"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

std::optional<int> minutesOfRun(const QString &start, const QString &end) {
    const QDateTime a = readDateTime(start);
    const QDateTime b = readDateTime(end);
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    // Minute boundaries crossed: whole minutes of each time since the epoch, seconds dropped.
    const qint64 ma = a.toSecsSinceEpoch() / 60 - (a.toSecsSinceEpoch() % 60 < 0 ? 1 : 0);
    // Division rounds towards zero, so times before 1970 with leftover seconds need one taken off
    // to round down like later ones.
    const qint64 mb = b.toSecsSinceEpoch() / 60 - (b.toSecsSinceEpoch() % 60 < 0 ? 1 : 0);
    // From 10:00:50 to 10:01:05 gives 2, from 10:00:05 to 10:00:55 gives 1. An end before the
    // start can give 0 or less.
    return static_cast<int>(mb - ma) + 1;
}

} // namespace qd
