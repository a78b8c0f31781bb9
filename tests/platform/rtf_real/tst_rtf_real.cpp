// RTF written by real programs (LibreOffice, pandoc, the Windows rich-text control's style) must
// read to the plain text LibreOffice itself extracts from the same files. The fixtures and the
// command that made each are in tests/data/rtf/real/ (make.sh).
#include "platform/rtf/rtf.h"
#include "support/files.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <cctype>

namespace {

QString realFile(const QString &name) {
    return QStringLiteral(QD_TEST_DATA "/rtf/real/") + name;
}

// Both sides are brought to the same shape before they are compared:
// - every line end (CR LF, CR, LF, line and paragraph separators) becomes LF;
// - in each line, runs of blanks and tabs become one blank, and the line is trimmed; empty lines
//   at the end of the text go. LibreOffice's text filter lays a list label out itself (indented
//   by blanks, the label followed by a blank) where the RTF carries the label and a tab
//   (\listtext, \pntext), which we keep as written.
QString normalised(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar end : {QChar(u'\r'), QChar(u'\v'), QChar(QChar::LineSeparator),
                      QChar(QChar::ParagraphSeparator)})
        text.replace(end, QChar(u'\n'));
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = line.replace(blanks, QStringLiteral(" ")).trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

// LibreOffice's text filter writes nothing for a picture; our plain text holds U+FFFC for it.
QString withoutPictures(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

QString oracle(const QString &name) {
    QString text = QString::fromUtf8(fixture::readBytes(realFile(name + QStringLiteral(".txt"))));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return normalised(text);
}

QString ours(const QTextDocument &doc) {
    return normalised(withoutPictures(qd::rtf::plainText(doc)));
}

// The lines that differ, readable (QCOMPARE would print Cyrillic as \u escapes).
QString difference(const QString &ours, const QString &theirs) {
    const QStringList a = ours.split(u'\n'), b = theirs.split(u'\n');
    QStringList report;
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString x = a.value(i, QStringLiteral("<none>"));
        const QString y = b.value(i, QStringLiteral("<none>"));
        if (x != y)
            report << QStringLiteral("line %1: ours [%2], LibreOffice [%3]").arg(i + 1).arg(x, y);
    }
    return report.join(u'\n');
}

// The hex digits of the first \\pngblip picture of an RTF file, without line breaks.
QByteArray firstPngHex(const QByteArray &rtf) {
    qsizetype i = rtf.indexOf("\\pngblip");
    if (i < 0)
        return {};
    i += 8;
    // Skip the picture's control words (\\picw24 ...) up to its data.
    while (i < rtf.size() && rtf.at(i) != '}') {
        if (rtf.at(i) == '\\') {
            ++i;
            while (i < rtf.size() && (std::isalnum(uchar(rtf.at(i))) || rtf.at(i) == '-'))
                ++i;
        } else if (std::isspace(uchar(rtf.at(i)))) {
            ++i;
        } else {
            break;
        }
    }
    QByteArray hex;
    for (; i < rtf.size() && rtf.at(i) != '}'; ++i)
        if (std::isxdigit(uchar(rtf.at(i))))
            hex += char(std::tolower(uchar(rtf.at(i))));
    return hex;
}

// The character format at the first occurrence of a word.
QTextCharFormat formatOf(const QTextDocument &doc, const QString &word) {
    const int at = qd::rtf::find(doc, word, 0, -1, qd::rtf::FindOption::MatchCase);
    if (at < 0)
        return {};
    QTextCursor cursor(const_cast<QTextDocument *>(&doc));
    cursor.setPosition(at + 1);
    return cursor.charFormat();
}

} // namespace

class TestRtfReal : public QObject {
    Q_OBJECT

private slots:
    void plainTextAsLibreOfficeExtractsIt_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("LibreOffice Writer") << QStringLiteral("libreoffice");
        QTest::newRow("pandoc") << QStringLiteral("pandoc");
        QTest::newRow("rich-text control") << QStringLiteral("richedit");
    }
    void plainTextAsLibreOfficeExtractsIt() {
        QFETCH(QString, name);
        const QByteArray rtf = fixture::readBytes(realFile(name + QStringLiteral(".rtf")));
        QVERIFY(qd::rtf::isRtf(rtf));
        const QString want = oracle(name);
        QVERIFY(!want.isEmpty());

        QTextDocument doc;
        qd::rtf::read(doc, QByteArrayView(rtf));
        QVERIFY2(ours(doc) == want, qPrintable(difference(ours(doc), want)));

        // What we write from it reads back to the same text.
        QTextDocument again;
        qd::rtf::read(again, QByteArrayView(qd::rtf::write(doc)));
        QVERIFY2(ours(again) == want, qPrintable(difference(ours(again), want)));
    }

    void formatsOfRealDocuments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("writer bold") << "libreoffice"
                                     << "жирный"
                                     << "bold";
        QTest::newRow("writer italic") << "libreoffice"
                                       << "курсив"
                                       << "italic";
        QTest::newRow("writer underline") << "libreoffice"
                                          << "подчёркнутый"
                                          << "underline";
        QTest::newRow("writer colour") << "libreoffice"
                                       << "красный"
                                       << "color=#c00000";
        QTest::newRow("writer plain") << "libreoffice"
                                      << "Обычный"
                                      << "plain";
        QTest::newRow("pandoc bold") << "pandoc"
                                     << "жирный текст"
                                     << "bold";
        QTest::newRow("pandoc italic") << "pandoc"
                                       << "курсив"
                                       << "italic";
        QTest::newRow("control bold") << "richedit"
                                      << "столицей"
                                      << "bold";
        QTest::newRow("control italic") << "richedit"
                                        << "России"
                                        << "italic";
        QTest::newRow("control underline") << "richedit"
                                           << "один"
                                           << "underline";
        QTest::newRow("control colour") << "richedit"
                                        << "Красный"
                                        << "color=#ff0000";
        QTest::newRow("control second colour") << "richedit"
                                               << "синий"
                                               << "color=#004dbb";
        QTest::newRow("control font") << "richedit"
                                      << "Какой"
                                      << "font=Calibri";
        QTest::newRow("control plain") << "richedit"
                                       << "ответ"
                                       << "plain";
    }
    void formatsOfRealDocuments() {
        QFETCH(QString, name);
        QFETCH(QString, word);
        QFETCH(QString, attribute);
        QTextDocument doc;
        qd::rtf::read(doc,
                      QByteArrayView(fixture::readBytes(realFile(name + QStringLiteral(".rtf")))));
        const QTextCharFormat f = formatOf(doc, word);
        QVERIFY2(f.isValid(), "word not found");
        if (attribute == u"bold") {
            QVERIFY(f.fontWeight() >= QFont::Bold);
        } else if (attribute == u"italic") {
            QVERIFY(f.fontItalic());
        } else if (attribute == u"underline") {
            QVERIFY(f.fontUnderline());
        } else if (attribute.startsWith(u"color=")) {
            QCOMPARE(f.foreground().color().name(), attribute.mid(6));
        } else if (attribute.startsWith(u"font=")) {
            QVERIFY(f.fontFamilies().toStringList().contains(attribute.mid(5)));
        } else {
            QVERIFY(f.fontWeight() < QFont::Bold);
            QVERIFY(!f.fontItalic());
            QVERIFY(!f.fontUnderline());
        }
    }

    // The picture of each document is there and survives writing and reading again.
    void picturesOfRealDocuments_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("LibreOffice Writer") << QStringLiteral("libreoffice");
        QTest::newRow("pandoc") << QStringLiteral("pandoc");
        QTest::newRow("rich-text control") << QStringLiteral("richedit");
    }
    void picturesOfRealDocuments() {
        QFETCH(QString, name);
        const QByteArray source = fixture::readBytes(realFile(name + QStringLiteral(".rtf")));
        QTextDocument doc;
        qd::rtf::read(doc, QByteArrayView(source));
        QCOMPARE(qd::rtf::storyText(doc).count(QChar::ObjectReplacementCharacter), 1);
        const QByteArray written = qd::rtf::write(doc);
        QVERIFY(written.contains("\\pngblip"));
        // The PNG bytes go out as they came in.
        const QByteArray png = firstPngHex(source);
        QVERIFY(png.startsWith("89504e47"));
        QVERIFY(QByteArray(written).replace("\r\n", "").replace("\n", "").contains(png));
        QTextDocument again;
        qd::rtf::read(again, QByteArrayView(written));
        QCOMPARE(qd::rtf::storyText(again).count(QChar::ObjectReplacementCharacter), 1);
    }
};

QTEST_MAIN(TestRtfReal)
#include "tst_rtf_real.moc"
