#pragma once
// The results table as data: the fifteen columns of one attempt, the minutes between its start and
// end, and the reading of the dates the client wrote. No widgets here.
#include "viewer/result_index.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace qd::viewer {

constexpr int kColumnCount = 15;

// Header text ids and design widths (pixels) of the table's columns, in order.
const std::array<int, kColumnCount> &columnHeaderIds();
const std::array<int, kColumnCount> &columnWidths();

// The fifteen display texts of attempt `attempt` of `file` at 1-based `position`. A missing field
// is an empty cell; values are shown as the file holds them, except the minutes.
QStringList rowCells(const ResultIndex &file, int attempt, int position);
// One of them (0-based column), read alone.
QString rowCell(const ResultIndex &file, int attempt, int position, int column);

// Whole minutes from start to end, both cut down to the minute; negative when the end is earlier.
// nullopt when either text is not a date (read by the common date reader).
std::optional<qint64> minutesBetween(const QString &start, const QString &end);

} // namespace qd::viewer
