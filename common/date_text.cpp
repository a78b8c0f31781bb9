#include "common/date_text.h"

#include <QRegularExpression>

#include <vector>

namespace qd {

namespace {

// Calls `visit` for each run of one pattern letter outside quoted text, with its position and
// length; quoted text is skipped.
template <typename Visit> void forEachPatternRun(const QString &format, Visit visit) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (!quoted && c.isLetter())
            while (end < format.size() && format.at(end) == c)
                ++end;
        if (!quoted && c.isLetter())
            visit(c, i, end - i);
        i = end;
    }
}

// The locale's short date with every year four digits long; a form with month or day names
// becomes the numeric ISO form, as result dates are numbers everywhere else.
QString dateFormatOf(const QLocale &locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    bool named = false;
    std::vector<std::pair<qsizetype, qsizetype>> years;
    forEachPatternRun(format, [&](QChar c, qsizetype at, qsizetype length) {
        if ((c == u'M' || c == u'd') && length >= 3)
            named = true;
        if (c == u'y')
            years.emplace_back(at, length);
    });
    if (named || years.empty())
        return QStringLiteral("yyyy-MM-dd");
    QString out = format;
    for (auto it = years.rbegin(); it != years.rend(); ++it)
        out.replace(it->first, it->second, QStringLiteral("yyyy"));
    return out;
}

// The locale's long time without its time zone (and without the brackets some locales put
// around the zone).
QString timeFormatOf(const QLocale &locale) {
    QString out = locale.timeFormat(QLocale::LongFormat);
    std::vector<std::pair<qsizetype, qsizetype>> zones;
    forEachPatternRun(out, [&](QChar c, qsizetype at, qsizetype length) {
        if (c == u't')
            zones.emplace_back(at, length);
    });
    for (auto it = zones.rbegin(); it != zones.rend(); ++it)
        out.remove(it->first, it->second);
    static const QRegularExpression emptyBrackets(QStringLiteral("\\(\\s*\\)"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    out.remove(emptyBrackets);
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed();
}

bool isDirectionMark(char16_t c) {
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Native digits become Latin ones; direction marks go (they are invisible and only confuse
// readers of the file).
QString plainDigits(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isDirectionMark(c.unicode()))
            continue;
        if (c.isDigit() && c.unicode() > 0x7F)
            out += QChar(u'0' + c.digitValue());
        else
            out += c;
    }
    return out;
}

struct Token {
    enum Kind { Number, Word, Other } kind = Other;
    int value = 0;  // a number's value (held below 10^9)
    int digits = 0; // a number's length
    QString text;   // a word, or the one character of Other
};

std::vector<Token> tokenize(QStringView text) {
    std::vector<Token> out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        Token t;
        if (c.isDigit()) {
            t.kind = Token::Number;
            for (; i < text.size() && text[i].isDigit(); ++i) {
                if (t.digits < 9)
                    t.value = t.value * 10 + text[i].digitValue();
                ++t.digits;
            }
        } else if (c.isLetter() || c.isMark()) {
            t.kind = Token::Word;
            for (; i < text.size() && (text[i].isLetter() || text[i].isMark()); ++i)
                t.text += text[i];
        } else {
            t.text = c;
            ++i;
        }
        out.push_back(t);
    }
    return out;
}

// Upper-case letters only ("P.M." and "p. m." both give "PM").
QString lettersOf(const QString &text) {
    QString out;
    for (const QChar c : text)
        if (c.isLetter() || c.isMark())
            out += c;
    return out.toUpper();
}

// 1-12 when `word` names a month in `locale` or in English; 0 otherwise.
int monthOfWord(const QString &word, const QLocale &locale) {
    const QString w = lettersOf(word);
    for (const QLocale &l : {locale, QLocale::c()})
        for (int m = 1; m <= 12; ++m)
            for (QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat})
                if (w == lettersOf(l.monthName(m, f)) ||
                    w == lettersOf(l.standaloneMonthName(m, f)))
                    return m;
    return 0;
}

// The order of day, month and year in the locale's short date: "DMY", "MDY" or "YMD".
QString fieldOrder(const QLocale &locale) {
    QString order;
    forEachPatternRun(locale.dateFormat(QLocale::ShortFormat), [&](QChar c, qsizetype, qsizetype) {
        const QChar f = c == u'd' ? u'D' : c == u'M' ? u'M' : c == u'y' ? u'Y' : QChar();
        if (!f.isNull() && !order.contains(f))
            order += f;
    });
    return order.size() == 3 ? order : QStringLiteral("DMY");
}

int fullYear(const Token &t) {
    if (t.digits > 2)
        return t.value;
    return t.value < 30 ? 2000 + t.value : 1900 + t.value; // the usual two-digit year window
}

struct DateItem {
    Token token;
    int month = 0; // a month given by name
};

} // namespace

QString writeDate(QDate date, const QLocale &locale) {
    return plainDigits(locale.toString(date, dateFormatOf(locale)));
}

QString writeDateTime(const QDateTime &when, const QLocale &locale) {
    return plainDigits(locale.toString(when.date(), dateFormatOf(locale)) + u' ' +
                       locale.toString(when.time(), timeFormatOf(locale)));
}

QDateTime readDateTime(QStringView text, const QLocale &locale) {
    const std::optional<DateAndTime> read = readDateAndTime(text, locale);
    return read ? QDateTime(read->date, read->time) : QDateTime();
}

std::optional<DateAndTime> readDateAndTime(QStringView text, const QLocale &locale) {
    const std::vector<Token> tokens = tokenize(text);
    std::vector<DateItem> items;
    QChar separator; // the first character between the first two date fields
    size_t i = 0;
    for (; i < tokens.size() && items.size() < 3; ++i) {
        const Token &t = tokens[i];
        if (t.kind == Token::Number) {
            items.push_back({t, 0});
        } else if (t.kind == Token::Word) {
            if (const int m = monthOfWord(t.text, locale))
                items.push_back({t, m});
        } else if (!items.empty()) {
            if (t.text == u":")
                return std::nullopt; // a time where the date should be
            if (items.size() == 1 && separator.isNull() && !t.text.at(0).isSpace())
                separator = t.text.at(0);
        }
    }
    if (items.size() < 3)
        return std::nullopt;

    int year = 0, month = 0, day = 0;
    std::vector<const Token *> numbers;
    for (const DateItem &item : items) {
        if (item.month)
            month = item.month;
        else
            numbers.push_back(&item.token);
    }
    const QString order = fieldOrder(locale);
    if (month) {
        if (numbers.size() != 2)
            return std::nullopt;
        const bool firstIsYear =
            numbers[0]->digits > 2 || numbers[0]->value > 31 ||
            (numbers[1]->digits <= 2 && order.indexOf(u'Y') < order.indexOf(u'D'));
        year = fullYear(firstIsYear ? *numbers[0] : *numbers[1]);
        day = (firstIsYear ? numbers[1] : numbers[0])->value;
    } else {
        const Token &a = items[0].token, &b = items[1].token, &c = items[2].token;
        if (a.digits > 2) {
            year = a.value;
            month = b.value;
            day = c.value;
        } else if (c.digits > 2) {
            year = c.value;
            bool monthFirst;
            if (a.value > 12 || b.value > 12)
                monthFirst = b.value > 12;
            else if (order == u"MDY" || order == u"DMY")
                monthFirst = order == u"MDY";
            else
                monthFirst = separator == u'/';
            month = monthFirst ? a.value : b.value;
            day = monthFirst ? b.value : a.value;
        } else {
            const Token *byField[3] = {&a, &b, &c};
            year = fullYear(*byField[order.indexOf(u'Y')]);
            month = byField[order.indexOf(u'M')]->value;
            day = byField[order.indexOf(u'D')]->value;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    // The time: up to three numbers joined by ':' or '.' or by words ("14 h 05 min", "14時05分").
    int fields[3] = {0, 0, 0};
    int count = 0;
    bool joined = true;
    QString words;
    for (; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.kind == Token::Number) {
            if (count < 3 && (count == 0 || joined))
                fields[count++] = t.digits > 2 ? -1 : t.value;
            else
                count = count < 3 ? 3 : count; // a zone offset or other trailing numbers
            joined = false;
        } else if (t.kind == Token::Word) {
            words += t.text;
            joined = true;
        } else if (t.text == u":" || t.text == u".") {
            joined = true;
        } else if (t.text == u"+" || t.text == u"-") {
            joined = false;
            count = count == 0 ? 0 : 3;
        }
    }
    if (count == 1)
        return std::nullopt; // an hour alone is not a time
    int hour = fields[0];
    const QString marker = lettersOf(words);
    const auto names = [&](const QString &own, const char *english) {
        const QString o = lettersOf(own);
        return (!o.isEmpty() && marker.contains(o)) || marker.contains(QLatin1String(english));
    };
    if (count > 0 && hour >= 1 && hour <= 12) {
        if (names(locale.pmText(), "PM"))
            hour = hour == 12 ? 12 : hour + 12;
        else if (names(locale.amText(), "AM"))
            hour = hour == 12 ? 0 : hour;
    }
    const QTime time(hour, fields[1], fields[2]);
    if (!time.isValid())
        return std::nullopt;
    return DateAndTime{date, time};
}

} // namespace qd
