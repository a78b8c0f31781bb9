/*
 * Checks that qd::writeDateTime and qd::readDateTime agree with one another and with fixed texts.
 * Functions ending in _data fill a table, and Qt Test runs the slot of the same name once per row.
 * The first pair takes four moments through writing and back in one locale. The second feeds texts
 * to the reader alone, with the locale of the person reading, and expects either a moment or an
 * invalid QDateTime for text that is refused.
 */
#include "common/date_text.h"

#include <QRegularExpression>
#include <QTest>

class TestDateText : public QObject {
    Q_OBJECT
private slots:
    // Every locale writes a four-digit year, Latin digits and no zone, and reads its own text back.
    void writtenInEveryLocale_data() {
        // QFETCH finds a column by the name given here, so the names and types must match the
        // variables fetched in the test.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("afternoon"); // 2024-03-05 14:05:07
        // Russian is the form Windows writes under a Russian locale, byte for byte.
        QTest::newRow("ru_RU") << "ru_RU"
                               << "05.03.2024 14:05:07";
        QTest::newRow("en_US") << "en_US"
                               << "3/5/2024 2:05:07 PM";
        QTest::newRow("de_DE") << "de_DE"
                               << "05.03.2024 14:05:07";
        QTest::newRow("en_GB") << "en_GB"
                               << "05/03/2024 14:05:07";
        QTest::newRow("es_ES zone in brackets") << "es_ES"
                                                << "5/3/2024 14:05:07";
        QTest::newRow("fa_IR native digits") << "fa_IR"
                                             << "2024/3/5 14:05:07";
        QTest::newRow("ar_EG direction marks") << "ar_EG" << QString("5/3/2024 2:05:07 م");
        QTest::newRow("zh_CN zone first") << "zh_CN"
                                          << "2024/3/5 14:05:07";
        // The marker stands before the hour here, so the reader must apply it to a number that
        // follows it: 오후 2 is hour 14.
        QTest::newRow("ko_KR words") << "ko_KR"
                                     << "2024. 3. 5. 오후 2시 5분 7초";
        QTest::newRow("fr_CA quoted words") << "fr_CA"
                                            << "2024-03-05 14 h 05 min 07 s";
        // Date and time share the dot as separator, so the reader cannot tell the two halves apart
        // by punctuation.
        QTest::newRow("fi_FI time with dots") << "fi_FI"
                                              << "5.3.2024 14.05.07";
        QTest::newRow("en_CA dotted marker") << "en_CA"
                                             << "2024-03-05 2:05:07 P.M.";
        // Letters and dots follow the numbers, and reading the text back must step over them.
        QTest::newRow("bg_BG literal after the year") << "bg_BG"
                                                      << "5.03.2024 г. 14:05:07 ч.";
        QTest::newRow("C month names become numbers") << "C"
                                                      << "2024-03-05 14:05:07";
        QTest::newRow("hi_IN") << "hi_IN"
                               << "5/3/2024 2:05:07 PM";
        QTest::newRow("ne_NP year first, native digits") << "ne_NP"
                                                         << "2024/3/5 14:05:07";
    }
    void writtenInEveryLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, afternoon);
        const QLocale l(locale);
        // The moments after the first hit the edges of the 12-hour clock: 0:00 and 0:59 are
        // written as 12 AM, 12:30 as 12 PM. The year 2031 needs its four digits, because a
        // two-digit 31 would fall on the 1900s side of the window tested in readForms.
        const QDateTime moments[] = {
            QDateTime(QDate(2024, 3, 5), QTime(14, 5, 7)),
            QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0)),
            QDateTime(QDate(2031, 1, 1), QTime(12, 30, 59)),
            QDateTime(QDate(2024, 11, 23), QTime(0, 59, 1)),
        };
        // One moment has a literal text to match; the others are held to the general rules in the
        // loop.
        QCOMPARE(qd::writeDateTime(moments[0], l), afternoon);
        // Finds a zone name, a bracket or an offset such as +03:00 or +0300. A date like
        // 2024-03-05 does not match, since the second hyphen breaks the run of two and two digits.
        static const QRegularExpression zone(QStringLiteral("UTC|GMT|\\(|\\)|[+-]\\d\\d:?\\d\\d"));
        for (const QDateTime &when : moments) {
            const QString text = qd::writeDateTime(when, l);
            QVERIFY2(text.contains(QString::number(when.date().year())), qPrintable(text));
            QVERIFY2(!text.contains(zone), qPrintable(text));
            // QChar::isDigit accepts the decimal digits of other scripts too, so the code limit is
            // what singles out 0 to 9.
            for (const QChar c : text)
                QVERIFY2(!c.isDigit() || c.unicode() < 0x80, qPrintable(text));
            // Exact equality works because the moments carry no milliseconds, which the text would
            // lose.
            QCOMPARE(qd::readDateTime(text, l), when);
        }
    }

    // Forms written by older versions, by Windows and by other locales.
    void readForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale"); // the reader's
        QTest::addColumn<QDateTime>("expected");
        // Most rows are different spellings of this one moment, so a wrong field order or a lost
        // PM shows up as a different value.
        const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 5, 7));
        const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
        QTest::newRow("Windows, Russian") << "05.03.2024 14:05:07"
                                          << "ru_RU" << afternoon;
        QTest::newRow("Windows, American") << "3/5/2024 2:05:07 PM"
                                           << "en_US" << afternoon;
        QTest::newRow("Windows, only the date at midnight") << "3/5/2024"
                                                            << "en_US" << midnight;
        QTest::newRow("Windows, no seconds")
            << "05.03.2024 14:05"
            << "ru_RU" << QDateTime(QDate(2024, 3, 5), QTime(14, 5));
        QTest::newRow("older version, two-digit year") << "3/5/24 2:05:07 PM"
                                                       << "en_US" << afternoon;
        QTest::newRow("older version, de two-digit year") << "05.03.24 14:05:07"
                                                          << "de_DE" << afternoon;
        QTest::newRow("older version, empty brackets") << "5/3/24 14:05:07 ()"
                                                       << "es_ES" << afternoon;
        QTest::newRow("older version, month name") << "5 Mar 2024 14:05:07"
                                                   << "C" << afternoon;
        // The zone is dropped without converting: 14:05:07 UTC stays 14:05:07 on the reader's
        // clock.
        QTest::newRow("zone suffix") << "05.03.2024 14:05:07 UTC"
                                     << "ru_RU" << afternoon;
        // The offset must neither shift the hour nor be taken for the missing seconds.
        QTest::newRow("zone offset") << "05.03.2024 14:05 +03:00"
                                     << "ru_RU" << QDateTime(QDate(2024, 3, 5), QTime(14, 5));
        // The reader's locale sets the field order, not the dots: 05.03 is month 5, day 3 in
        // America.
        QTest::newRow("Russian text read in America")
            << "05.03.2024 14:05:07"
            << "en_US" << QDateTime(QDate(2024, 5, 3), QTime(14, 5, 7));
        // 25 cannot be a month, so the locale's month-first order gives way and the date is 25
        // March.
        QTest::newRow("day above 12 decides")
            << "25.03.2024 14:05:07"
            << "en_US" << QDateTime(QDate(2024, 3, 25), QTime(14, 5, 7));
        QTest::newRow("American text read in Russia, day above 12")
            << "3/25/2024 2:05:07 PM"
            << "ru_RU" << QDateTime(QDate(2024, 3, 25), QTime(14, 5, 7));
        QTest::newRow("ISO") << "2024-03-05T14:05:07"
                             << "ru_RU" << afternoon;
        // The digits are Arabic-Indic and the closing letter is the afternoon marker, which turns
        // 2 into 14.
        QTest::newRow("native digits") << "٥/٣/٢٠٢٤ ٢:٠٥:٠٧ م"
                                       << "ar_EG" << afternoon;
        // 12 AM is hour 0, while 12 PM in the next row stays 12; adding 12 for PM without this
        // exception would give 24.
        QTest::newRow("twelve midnight") << "3/5/2024 12:00:00 AM"
                                         << "en_US" << midnight;
        QTest::newRow("twelve noon") << "3/5/2024 12:30:00 PM"
                                     << "en_US" << QDateTime(QDate(2024, 3, 5), QTime(12, 30));
        // Two-digit years split between 29 and 30: 29 becomes 2029, 30 becomes 1930.
        QTest::newRow("year window, 29") << "1/1/29 0:00:00"
                                         << "en_US" << QDateTime(QDate(2029, 1, 1), QTime(0, 0));
        QTest::newRow("year window, 30") << "1/1/30 0:00:00"
                                         << "en_US" << QDateTime(QDate(1930, 1, 1), QTime(0, 0));
        // A default-constructed QDateTime is invalid and marks the texts that must be refused.
        const QDateTime invalid;
        QTest::newRow("empty") << ""
                               << "ru_RU" << invalid;
        QTest::newRow("words") << "вчера"
                               << "ru_RU" << invalid;
        QTest::newRow("a time alone") << "14:05:07"
                                      << "ru_RU" << invalid;
        // A date without a year is refused, not completed with the current one.
        QTest::newRow("two fields") << "05.03 14:05"
                                    << "ru_RU" << invalid;
        // Neither field order gives a real date, and the day must not roll over into March.
        QTest::newRow("no such day") << "31.02.2024 10:00:00"
                                     << "ru_RU" << invalid;
        QTest::newRow("no such hour") << "05.03.2024 25:00:00"
                                      << "ru_RU" << invalid;
        QTest::newRow("hour alone") << "05.03.2024 14"
                                    << "ru_RU" << invalid;
        // The first number is beyond the range of int and must be refused, not wrapped into a
        // smaller value.
        QTest::newRow("huge numbers") << "99999999999.3.2024"
                                      << "ru_RU" << invalid;
    }
    void readForms() {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(QDateTime, expected);
        const QDateTime read = qd::readDateTime(text, QLocale(locale));
        // Validity is compared by itself first, so refused texts have a check of their own and the
        // value is compared just for readable ones.
        QCOMPARE(read.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(read, expected);
    }
};

QTEST_MAIN(TestDateText)
#include "tst_date_text.moc"
