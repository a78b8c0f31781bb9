/*
 * Pins how text becomes single-byte code page data and back, by comparing conversions with bytes
 * written out by hand. Fixed pairs are checked in both directions, then all 256 byte values on ten
 * pages, then characters that a page has no byte for. The last test covers the current page, used
 * when a call names none. It expects 1251 at the start and puts it back at the end.
 */
#include "platform/codepage/codepage.h"

#include <QTest>

using namespace qd;

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void knownBytes_data() {
        QTest::addColumn<int>("cp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << 1251 << QStringLiteral("Hello, world")
                               << QByteArray("Hello, world");
        QTest::newRow("cyrillic") << 1251 << QStringLiteral("АЯаяЁё")
                                  << QByteArray("\xC0\xDF\xE0\xFF\xA8\xB8");
        QTest::newRow("1251 punctuation")
            << 1251 << QStringLiteral("\u2116\u2014\u00AB\u00BB\u20AC")
            << QByteArray("\xB9\x97\xAB\xBB\x88");
        QTest::newRow("1252 latin")
            << 1252 << QStringLiteral("\u00E9\u20AC\u0153") << QByteArray("\xE9\x80\x9C");
        QTest::newRow("1250 czech")
            << 1250 << QStringLiteral("\u0161\u017E") << QByteArray("\x9A\x9E");
        // The length is given explicitly because a plain literal would end at the nul and compare
        // as empty.
        QTest::newRow("nul kept") << 1251 << QString(QChar(0)) << QByteArray(1, '\0');
    }
    void knownBytes() {
        QFETCH(int, cp);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(codepage::fromUnicode(text, cp), bytes);
        QCOMPARE(codepage::toUnicode(bytes, cp), text);
    }

    // Every byte decodes to one character and encodes back to itself, undefined bytes included.
    void everyByteRoundTrips() {
        for (int cp : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
            QByteArray all;
            // The counter is an int because an 8-bit one could never reach 256 and the loop would
            // not end.
            for (int b = 0; b < 256; ++b)
                all.append(char(b));
            const QString text = codepage::toUnicode(all, cp);
            QCOMPARE(text.size(), 256);
            QCOMPARE(codepage::fromUnicode(text, cp), all);
        }
    }

    void unencodable() {
        const QString text = QStringLiteral("a\u4E2Db\U0001F600");
        QVERIFY(!codepage::canEncode(QChar(0x4E2D), 1251));
        QVERIFY(codepage::canEncode(QChar(u'Ж'), 1251));
        QVERIFY(!codepage::canEncode(QChar(u'Ж'), 1252));
        // -1 lies outside 0 to 255, so it cannot be mistaken for a real byte.
        QCOMPARE(codepage::byteOf(QChar(u'Ж'), 1252), -1);
        // One byte per UTF-16 unit: the surrogate pair gives two replacement bytes.
        QCOMPARE(codepage::fromUnicode(text, 1251), QByteArray("a?b??"));
        QCOMPARE(codepage::fromUnicode(text, 1251, '#'), QByteArray("a#b##"));
    }

    void currentIsASetting() {
        QCOMPARE(codepage::current(), 1251);
        QVERIFY(!codepage::setCurrent(65001));
        QCOMPARE(codepage::current(), 1251);
        QVERIFY(codepage::setCurrent(1252));
        // Page 1252 has a byte for this letter and 1251 has none, so the same call gives E9 here
        // and the replacement `?` after the switch back.
        QCOMPARE(codepage::fromUnicode(QStringLiteral("\u00E9")), QByteArray("\xE9"));
        QVERIFY(codepage::setCurrent(1251));
        QCOMPARE(codepage::fromUnicode(QStringLiteral("\u00E9")), QByteArray("?"));
    }
};

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
