#include "client/taking/run_texts.h"

#include "common/TestOptions.h"

#include <QLocale>

#include <cmath>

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

double parseDecimal(const QString &text) { return qd::testoptions::readDecimal(text); }

QString decimalText(double value) {
    const double scaled = std::round(value * 10000.0) / 10000.0;
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString s = loc.toString(scaled, 'f', 4);
    const QString point = loc.decimalPoint();
    if (s.contains(point)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(point))
            s.chop(point.size());
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

} // namespace qd
