/*
 * Reads, corrects, writes and sums points as whole ten-thousandths, so that adding them brings no
 * binary rounding. Text becomes a number only through readCurrency and goes back through
 * writeCurrency. validatedPointsText chains the steps for a box: clamp, read, round, write.
 * pointSums uses the same reader on the test's XML, but without clamping.
 */
#include "editor/model/points.h"

#include "common/mdlLanguage.h"

#include <QLocale>

#include <cstdlib>

namespace qd::editor {

using qd::xml::Document;
using qd::xml::Node;

// --- Numbers ---

std::optional<Currency> readCurrency(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++wholeDigits) {
        // Checked before the multiplication, so whole stays near 10^12 at most and the later
        // scaling by 10000 fits in 64 bits.
        if (whole > 100000000000LL)
            return std::nullopt; // far beyond anything a test holds
        whole = whole * 10 + t[i].digitValue();
    }
    QString fraction;
    if (i < t.size() && (t[i] == u',' || t[i] == u'.')) {
        for (++i; i < t.size() && t[i].isDigit(); ++i)
            fraction += t[i];
    }
    // Everything must be consumed: "1,234.5" stops at the point and fails. One digit on either
    // side is enough, so ",5" and "5," are read, but "-" and "," are not.
    if (i != t.size() || (wholeDigits == 0 && fraction.isEmpty()))
        return std::nullopt;
    qint64 frac = 0;
    // Missing places count as zeros: "2,5" gives 5000.
    for (int k = 0; k < 4; ++k)
        frac = frac * 10 + (k < fraction.size() ? fraction[k].digitValue() : 0);
    // Half to even past the fourth place, as a currency conversion does.
    if (fraction.size() > 4) {
        // "0,00015" is a tie after an odd 1 and becomes 0.0002; "0,00005" is a tie after an even 0
        // and stays 0; "0,000051" lies above the half and becomes 0.0001.
        const int next = fraction[4].digitValue();
        bool above = next > 5;
        if (next == 5)
            for (int k = 5; k < fraction.size(); ++k)
                if (fraction[k] != u'0')
                    above = true;
        if (above || (next == 5 && (frac % 2) == 1))
            ++frac;
    }
    // frac may have been rounded up to 10000, and the addition carries it: "0,99995" gives exactly
    // 1. The sign comes last, so negative numbers round like positive ones.
    const Currency value = whole * CurrencyUnit + frac;
    return negative ? -value : value;
}

QString writeCurrency(Currency value) {
    const bool negative = value < 0;
    const qint64 a = std::llabs(value);
    QString out = QString::number(a / CurrencyUnit);
    // The padding keeps leading zeros: 10500 leaves 500, which becomes "0500" and then "05", for
    // 1.05.
    QString frac = QString::number(a % CurrencyUnit).rightJustified(4, u'0');
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        out += QLocale().decimalPoint() + frac;
    return negative ? u'-' + out : out;
}

Currency roundToOneDecimal(Currency value) {
    const qint64 a = std::llabs(value);
    // 1000 units are one tenth: 122400 becomes 122900, is cut to 122000, and reads 12.2.
    const qint64 r = (a + 500) / 1000 * 1000;
    return value < 0 ? -r : r;
}

QString clampPointsText(const QString &text, bool *changed) {
    const std::optional<Currency> v = readCurrency(text);
    QString out = text;
    if (!v || *v < 0)
        out = QStringLiteral("0");
    else if (*v > 100 * CurrencyUnit)
        out = QStringLiteral("100");
    if (changed)
        *changed = out != text;
    return out;
}

QString validatedPointsText(const QString &text) {
    // Clamping first guarantees readable text from 0 to 100, and rounding cannot leave that range.
    const Currency v = readCurrency(clampPointsText(text)).value_or(0);
    return writeCurrency(roundToOneDecimal(v));
}

bool pointsKeyAllowed(QChar c) {
    return c.isDigit() || c == u',' || c == u'.' || c == QChar(8) || c == QLocale().decimalPoint();
}

PointSums pointSums(const Document &test) {
    PointSums s;
    for (Node quest : test.documentElement().child(u"questions").children(u"quest")) {
        // A missing or unreadable point adds 0. An unreadable tip_point also adds 0 but is still
        // counted.
        s.points += readCurrency(quest.child(u"point").text()).value_or(0);
        Node tip = quest.child(u"tip_point");
        if (!tip.isNull()) {
            s.tipPoints += readCurrency(tip.text()).value_or(0);
            ++s.tipCount;
        }
    }
    return s;
}

QString tipSumText(const PointSums &sums) {
    // The count's text ends with a line break, which would push the bracket onto a line alone.
    return writeCurrency(sums.tipPoints) + QStringLiteral("   (") +
           mdlLanguage::GetLangStringFormat(231, "|1", sums.tipCount).trimmed() + u')';
}

} // namespace qd::editor
