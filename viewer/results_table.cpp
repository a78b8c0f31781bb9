#include "viewer/results_table.h"

#include "common/date_text.h"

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

std::optional<qint64> minutesBetween(const QString &start, const QString &end) {
    const QDateTime a = qd::readDateTime(start);
    const QDateTime b = qd::readDateTime(end);
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    // Local wall-clock minutes, as the texts show them (no time-zone shifts in between).
    const auto minuteOf = [](const QDateTime &dt) {
        return dt.date().toJulianDay() * 1440 + dt.time().hour() * 60 + dt.time().minute();
    };
    return minuteOf(b) - minuteOf(a);
}

} // namespace qd::viewer
