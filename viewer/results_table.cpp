/*
 * Turns one attempt of a result file into the fifteen texts of a table row. Most columns are a
 * field copied as it stands; the position, the question count and the minutes taken are worked out
 * in rowCell. rowCells calls it for each column in turn, so the table and anything that takes
 * whole rows get the same texts.
 */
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

QString rowCell(const ResultIndex &file, int attempt, int position, int column) {
    // The `info` fields of the columns that show one; the others are computed.
    static const std::optional<Field> fields[kColumnCount] = {
        std::nullopt,         Field::UserName, Field::UserGroup,     Field::TestName,
        Field::StartTime,     Field::EndTime,  std::nullopt,         Field::Point,
        Field::AllPoint,      Field::Verdict,  Field::GoodQuestions, std::nullopt,
        Field::WithoutAnswer, Field::TipsUsed, Field::TipsPoint};
    // A column outside 0 to 14 gives an empty text. Columns 0, 6 and 11 have no field in the list
    // and must be answered before the last line, which dereferences the entry.
    if (column < 0 || column >= kColumnCount)
        return {};
    if (column == 0)
        return QString::number(position);
    if (column == 11)
        return QString::number(file.questCount(attempt));
    if (column == 6) {
        const std::optional<qint64> minutes =
            minutesBetween(file.field(attempt, Field::StartTime).value_or(QString()),
                           file.field(attempt, Field::EndTime).value_or(QString()));
        // If either time is missing or unreadable the cell stays empty rather than showing 0.
        return minutes ? QString::number(*minutes) : QString();
    }
    return file.field(attempt, *fields[column]).value_or(QString());
}

QStringList rowCells(const ResultIndex &file, int attempt, int position) {
    QStringList cells;
    cells.reserve(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column)
        cells << rowCell(file, attempt, position, column);
    return cells;
}

std::optional<qint64> minutesBetween(const QString &start, const QString &end) {
    const std::optional<qd::DateAndTime> a = qd::readDateAndTime(start);
    if (!a)
        return std::nullopt;
    const std::optional<qd::DateAndTime> b = qd::readDateAndTime(end);
    if (!b)
        return std::nullopt;
    // Local wall-clock minutes, as the texts show them (no time-zone shifts in between).
    const auto minuteOf = [](const qd::DateAndTime &dt) {
        // Seconds are dropped on both sides before subtracting, so 10:00:59 to 10:01:00 counts as
        // 1 minute. The day number carries spans over midnight: 23:50 to 00:10 the next day is
        // 1450 - 1430 = 20.
        return dt.date.toJulianDay() * 1440 + dt.time.hour() * 60 + dt.time.minute();
    };
    return minuteOf(*b) - minuteOf(*a);
}

} // namespace qd::viewer
