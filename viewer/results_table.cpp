#include "viewer/results_table.h"

#include <QLocale>

namespace qd::viewer {

const std::array<int, kColumnCount> &columnHeaderIds() {
    static const std::array<int, kColumnCount> ids{1250, 1221, 1222, 1223, 1251, 1252, 1253, 1254,
                                                   1255, 1256, 1257, 1258, 1259, 1268, 1269};
    return ids;
}

const std::array<int, kColumnCount> &columnWidths() {
    static const std::array<int, kColumnCount> widths{50, 136, 67, 96, 109, 109, 50, 50,
                                                      96, 96,  50, 50, 96,  96,  96};
    return widths;
}

QStringList rowCells(const qd::xml::Node &result, int position) {
    const qd::xml::Node info = result.child(u"info");
    const auto field = [&](const char16_t *name) { return info.child(name).text(); };
    QStringList cells;
    cells.reserve(kColumnCount);
    cells << QString::number(position) << field(u"username") << field(u"usergroup")
          << field(u"testname") << field(u"starttime") << field(u"endtime");
    const std::optional<qint64> minutes = minutesBetween(cells[4], cells[5]);
    cells << (minutes ? QString::number(*minutes) : QString());
    cells << field(u"point") << field(u"all_point") << field(u"verdikt") << field(u"good_q");
    cells << QString::number(result.children(u"quest").size());
    cells << field(u"q_without_a") << field(u"count_tip_used") << field(u"point_tip");
    return cells;
}

namespace {

// The time formats a locale writes: long without the zone (what the client stores), then short.
QStringList timeFormats(const QLocale &loc) {
    QString longFormat = loc.timeFormat(QLocale::LongFormat);
    longFormat.remove(QLatin1Char('t'));
    QStringList out{longFormat.trimmed(), loc.timeFormat(QLocale::ShortFormat)};
    // Hours written without a leading zero.
    for (int i = 0, n = int(out.size()); i < n; ++i) {
        QString single = out[i];
        single.replace(QLatin1String("HH"), QLatin1String("H"));
        single.replace(QLatin1String("hh"), QLatin1String("h"));
        if (single != out[i])
            out << single;
    }
    return out;
}

QStringList dateFormats(const QLocale &loc) {
    QStringList out{loc.dateFormat(QLocale::ShortFormat)};
    // A two-digit year form of a four-digit one and the other way round.
    QString other = out.first();
    if (other.contains(QLatin1String("yyyy")))
        other.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    else
        other.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    out << other;
    return out;
}

struct Reader {
    QLocale locale;
    QStringList formats;
};

QList<Reader> makeReaders() {
    QList<Reader> out;
    const QList<QLocale> locales{QLocale(), QLocale(QLocale::Russian, QLocale::Russia),
                                 QLocale(QLocale::English, QLocale::UnitedStates),
                                 QLocale(QLocale::English, QLocale::UnitedKingdom),
                                 QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale &loc : locales) {
        Reader r{loc, {}};
        for (const QString &d : dateFormats(loc)) {
            for (const QString &t : timeFormats(loc))
                r.formats << d + QLatin1Char(' ') + t;
            r.formats << d;
        }
        out << r;
    }
    Reader fixed{QLocale::c(),
                 {QStringLiteral("dd.MM.yyyy H:mm:ss"), QStringLiteral("d.M.yyyy H:mm:ss"),
                  QStringLiteral("d.M.yyyy H:mm"), QStringLiteral("M/d/yyyy h:mm:ss AP"),
                  QStringLiteral("M/d/yyyy H:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                  QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd")}};
    out << fixed;
    return out;
}

} // namespace

std::optional<QDateTime> readResultDate(const QString &text) {
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;
    static const QList<Reader> readers = makeReaders();
    for (const Reader &r : readers) {
        for (const QString &f : r.formats) {
            const QDateTime dt = r.locale.toDateTime(t, f);
            if (dt.isValid())
                return dt;
        }
    }
    return std::nullopt;
}

std::optional<qint64> minutesBetween(const QString &start, const QString &end) {
    const std::optional<QDateTime> a = readResultDate(start);
    const std::optional<QDateTime> b = readResultDate(end);
    if (!a || !b)
        return std::nullopt;
    // Local wall-clock minutes, as the texts show them (no time-zone shifts in between).
    const auto minuteOf = [](const QDateTime &dt) {
        return dt.date().toJulianDay() * 1440 + dt.time().hour() * 60 + dt.time().minute();
    };
    return minuteOf(*b) - minuteOf(*a);
}

} // namespace qd::viewer
