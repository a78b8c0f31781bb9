#include "client/taking/run_texts.h"

#include <QLocale>

namespace qd {

QString generalDateText(const QDateTime &when) {
    const QLocale loc;
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    // Qt's long form carries the zone ("t"); the stored form never did.
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return loc.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           loc.toString(when.time(), timeFormat);
}

QString decimalText(double value) {
    return qd::writeDecimal(value, 4);
}

} // namespace qd
