#include "client/taking/run_texts.h"

#include "common/TestOptions.h"

#include <QLocale>

namespace qd {

int wholeNumber(const QString &text) {
    return text.trimmed().toInt();
}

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
    return testoptions::writeDecimal(value, 4);
}

} // namespace qd
