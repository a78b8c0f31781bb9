#pragma once
// Dates and times as results store them (`starttime`, `endtime`): the machine's short date with
// a four-digit year, a blank, and its long time without a time zone ("05.03.2024 14:05:07" in
// Russian, "3/5/2024 2:05:07 PM" in American English), always in Latin digits.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace qd {

// The date part of that form alone ("05.03.2024", "3/5/2024"): the date the programs show.
QString writeDate(QDate date, const QLocale &locale = QLocale());

// The stored form of a local date and time in `locale`.
QString writeDateTime(const QDateTime &when, const QLocale &locale = QLocale());

// Reads a stored date and time back as local time. Tolerant of the forms other writers used:
// this program's own in any locale, older versions' (two-digit years, a time-zone suffix, month
// abbreviations), and Windows' general date (only the date at midnight), in native or Latin
// digits. The order of day and month comes from the text where it can (a four-digit year first,
// a field above 12) and from `locale` otherwise. A text that is not a date and time gives an
// invalid QDateTime.
QDateTime readDateTime(QStringView text, const QLocale &locale = QLocale());

// The same reading as a date and a wall-clock time, without making a QDateTime of them (which
// asks the time-zone rules of the machine): for counting minutes between two stored texts.
struct DateAndTime {
    QDate date;
    QTime time;
};
std::optional<DateAndTime> readDateAndTime(QStringView text, const QLocale &locale = QLocale());

} // namespace qd
