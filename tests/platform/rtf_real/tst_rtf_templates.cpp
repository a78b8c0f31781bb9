// The default templates of the string table (resources/templates/<id>.rtf) read back through the
// RTF reader with their variables in place and in the formats the pages rely on.
#include "platform/rtf/rtf.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A file that cannot be opened gives an empty array, so the failure shows in the caller's own
// checks, such as the startsWith in headerAndEnd.
QByteArray templateBytes(int id) {
    QFile f(QStringLiteral(QD_SOURCE_DIR "/resources/templates/%1.rtf").arg(id));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Finds the variables in the order they stand in the text and keeps repeats, so comparing the list
// checks number, order and duplicates at once. Exactly two digits between question marks count:
// ?01? matches, ?1? does not.
QStringList tokensOf(const QString &plain) {
    static const QRegularExpression token(QStringLiteral("\\?\\d\\d\\?"));
    QStringList found;
    for (const QRegularExpressionMatch &m : token.globalMatch(plain))
        found << m.captured();
    return found;
}

// Builds the expected list for tokensOf. Numbers are padded with zeros to two digits, so 5 becomes
// ?05?.
QStringList tokens(std::initializer_list<int> numbers) {
    QStringList list;
    for (int n : numbers)
        list << QStringLiteral("?%1?").arg(n, 2, 10, QLatin1Char('0'));
    return list;
}

// Checks one attribute ("bold", "!bold", "font=Calibri", "size=11", "centre", ...) of the text
// at [at, at + length); returns an empty string when it holds, else what was found.
QString check(const QTextDocument &doc, int at, int length, const QString &attribute) {
    // QTextCursor takes a non-const document. Here the cursor just selects the range whose format
    // is asked for.
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(at);
    // KeepAnchor leaves the anchor at the start, which makes a selection: at 9 and length 4 select
    // positions 9 to 13.
    c.setPosition(at + length, QTextCursor::KeepAnchor);
    const qd::rtf::RangeFormat f = qd::rtf::rangeFormat(c);
    // The exclamation mark has an effect on bold, italic and underline, which go through flag. The
    // other attributes are compared without regard to it.
    const bool negate = attribute.startsWith(u'!');
    const QString name = negate ? attribute.mid(1) : attribute;
    // A range where the property varies has no value and fails both forms: a half bold range is
    // neither "bold" nor "!bold". Otherwise the value must equal !negate, so "!bold" holds when
    // the value is false.
    auto flag = [&](const std::optional<bool> &value) -> QString {
        if (!value)
            return QStringLiteral("mixed");
        return *value == !negate ? QString() : QStringLiteral("not ") + attribute;
    };
    if (name == u"bold")
        return flag(f.bold);
    if (name == u"italic")
        return flag(f.italic);
    if (name == u"underline")
        return flag(f.underline);
    if (name == u"centre" || name == u"left") {
        const auto want = name == u"centre" ? qd::rtf::Alignment::Center : qd::rtf::Alignment::Left;
        return f.alignment == want ? QString() : QStringLiteral("other alignment");
    }
    // An optional without a value equals no name, so a range of several fonts fails and is
    // reported as mixed.
    if (name.startsWith(u"font="))
        return f.fontName == name.mid(5) ? QString() : f.fontName.value_or(u"mixed"_qs);
    // The size is compared as a number, so size=11 asks for exactly 11.0. A range without one
    // common size is reported as -1.
    if (name.startsWith(u"size="))
        return f.fontSize == name.mid(5).toDouble() ? QString()
                                                    : QString::number(f.fontSize.value_or(-1));
    // QColor::name() gives lower-case #rrggbb, so the expected colour must be written in lower
    // case too.
    if (name.startsWith(u"color="))
        return f.color && f.color->name() == name.mid(6) ? QString()
                                                         : QStringLiteral("other colour");
    // A misspelt attribute in a data row fails the test instead of passing unnoticed.
    return QStringLiteral("unknown attribute");
}

} // namespace

// Each test loads the templates it needs from disk by number and reads them into new documents, so
// no test depends on another. Qt Test runs a function once for every row of the function with the
// same name and the ending _data.
class TestRtfTemplates : public QObject {
    Q_OBJECT

private slots:
    void headerAndEnd_data() {
        QTest::addColumn<int>("id");
        for (int id : {50, 51, 55, 56, 60})
            QTest::addRow("%d", id) << id;
    }
    // Looks at the raw bytes before any parsing. The cast to uchar matters where char is signed:
    // byte 0xC0 would be -64 there and pass a plain comparison with 0x80.
    void headerAndEnd() {
        QFETCH(int, id);
        const QByteArray bytes = templateBytes(id);
        QVERIFY(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl"));
        // Plain ASCII: Cyrillic goes as \'hh of code page 1251.
        for (char c : bytes)
            QVERIFY(uchar(c) < 0x80);
        // The answer line is spliced copy to copy by dropping its first and last character; the
        // whole documents end in CR LF after their brace.
        if (id == 56)
            QVERIFY(bytes.endsWith('}'));
        else
            QVERIFY(bytes.endsWith("}\r\n"));
    }

    // The tokens column lists all variables of a template in document order. The texts column
    // holds pieces that must occur unbroken in the plain text, where a paragraph ends in CR LF.
    void variablesInPlace_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("50 full result")
            << 50 << tokens({1, 2, 3, 4, 5, 6, 7, 8, 9})
            << QStringList{u"Фамилия: ?01?\r\n"_qs,
                           u"Результат (оценка): ?02?\r\n?03? \r\n"_qs,
                           u"Статистика тестирования.\r\nТест: ?04?\r\n"_qs,
                           u"Вопросов задано ?05?. Из них отвечено "
                           u"правильно ?06?.\r\n"_qs,
                           u"Набрано баллов ?07? из ?08? возможных.\r\n"_qs,
                           u"Потрачено времени - ?09? минут."_qs};
        // The simple sheet has no ?02? and ?03?. Its five lines are one piece, so nothing may
        // stand between them.
        QTest::newRow("51 simple result")
            << 51 << tokens({1, 4, 5, 6, 7, 8, 9})
            << QStringList{u"Фамилия: ?01?\r\nТест: ?04?\r\nВопросов задано ?05?. Из них "
                           u"отвечено правильно ?06?.\r\nНабрано баллов ?07? из ?08? "
                           u"возможных.\r\nПотрачено времени - ?09? минут."_qs};
        QTest::newRow("55 question page")
            << 55 << tokens({1, 2}) << QStringList{u"?01?\r\nВарианты ответа:\r\n?02?"_qs};
        // The two paragraph ends after ?02? enclose the empty line that
        // closingParagraphsAndPicture looks at.
        QTest::newRow("56 answer line")
            << 56 << tokens({1, 2}) << QStringList{u"\tОтвет №?01?\r\n?02?\r\n\r\n"_qs};
        // The empty list demands that no variable is found at all.
        QTest::newRow("60 preview off")
            << 60 << QStringList{} << QStringList{u"\r\nПредпросмотр отключен"_qs};
    }
    void variablesInPlace() {
        QFETCH(int, id);
        QFETCH(QStringList, texts);
        QTextDocument doc;
        qd::rtf::read(doc, QByteArrayView(templateBytes(id)));
        const QString plain = qd::rtf::plainText(doc);
        // QTEST compares with the tokens column of the current row, which is why that column is
        // not fetched above. A missing, extra or reordered variable fails.
        QTEST(tokensOf(plain), "tokens");
        for (const QString &text : texts)
            QVERIFY2(plain.contains(text), qPrintable(plain));
    }

    // A row names just the attributes that matter for its text; others are not checked. The
    // attributes must hold over the whole text, so the length of the text decides how far a format
    // has to reach.
    void formatsOfTheParts_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("attributes");
        const QString calibri11 = u"font=Calibri"_qs, s11 = u"size=11"_qs;
        QTest::newRow("50 surname")
            << 50 << u"Фамилия: "_qs
            << QStringList{u"!bold"_qs, u"!underline"_qs, calibri11, s11, u"left"_qs};
        QTest::newRow("50 ?01?") << 50 << u"?01?"_qs
                                 << QStringList{u"underline"_qs, u"!bold"_qs, calibri11, s11};
        QTest::newRow("50 ?02?") << 50 << u"?02?"_qs
                                 << QStringList{u"bold"_qs, u"underline"_qs, u"!italic"_qs};
        // The blank after the variable belongs to the text, so it has to be italic as well.
        QTest::newRow("50 ?03?") << 50 << u"?03? "_qs
                                 << QStringList{u"italic"_qs, u"!bold"_qs, u"!underline"_qs};
        QTest::newRow("50 heading")
            << 50 << u"Статистика тестирования."_qs << QStringList{u"centre"_qs, u"!bold"_qs};
        QTest::newRow("50 ?04?") << 50 << u"?04?"_qs
                                 << QStringList{u"!bold"_qs, u"!underline"_qs, u"left"_qs};
        for (const QString &t : {u"?05?"_qs, u"?06?"_qs, u"?07?"_qs, u"?08?"_qs, u"?09?"_qs})
            QTest::addRow("50 %s", qPrintable(t))
                << 50 << t << QStringList{u"bold"_qs, u"!underline"_qs, calibri11, s11};
        // Shows that the bold of ?09? ends with the variable and does not run on.
        QTest::newRow("50 text after ?09?") << 50 << u" минут."_qs << QStringList{u"!bold"_qs};
        QTest::newRow("51 ?01?") << 51 << u"?01?"_qs << QStringList{u"underline"_qs, calibri11};
        QTest::newRow("51 ?09?") << 51 << u"?09?"_qs << QStringList{u"bold"_qs, calibri11, s11};
        QTest::newRow("55 ?01?") << 55 << u"?01?"_qs
                                 << QStringList{u"!bold"_qs, u"font=Calibri"_qs, u"size=12"_qs};
        QTest::newRow("55 heading")
            << 55 << u"Варианты ответа:"_qs
            << QStringList{u"bold"_qs, u"centre"_qs, u"font=Calibri"_qs, u"size=12"_qs};
        QTest::newRow("55 ?02?") << 55 << u"?02?"_qs
                                 << QStringList{u"!bold"_qs, u"left"_qs, u"size=12"_qs};
        // The text covers the label and its number, so a bold label with a plain number would come
        // out as mixed and fail.
        QTest::newRow("56 label") << 56 << u"Ответ №?01?"_qs
                                  << QStringList{u"bold"_qs, u"font=Calibri"_qs, u"size=12"_qs};
        // The tab before the label must stay plain although the label right after it is bold.
        QTest::newRow("56 tab") << 56 << u"\t"_qs << QStringList{u"!bold"_qs};
        QTest::newRow("56 ?02?") << 56 << u"?02?"_qs << QStringList{u"!bold"_qs, u"size=12"_qs};
        QTest::newRow("60 notice")
            << 60 << u"Предпросмотр отключен"_qs
            << QStringList{u"bold"_qs, u"centre"_qs, u"color=#808080"_qs, u"font=Arial"_qs};
    }
    void formatsOfTheParts() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QStringList, attributes);
        QTextDocument doc;
        qd::rtf::read(doc, QByteArrayView(templateBytes(id)));
        const int at = qd::rtf::find(doc, text, 0, -1, qd::rtf::FindOption::MatchCase);
        QVERIFY2(at >= 0, "text not found");
        for (const QString &attribute : attributes) {
            // None of the texts contains a paragraph end, which is two characters in plain text
            // but one position in the document, so the string length serves as the range length.
            const QString problem = check(doc, at, int(text.size()), attribute);
            QVERIFY2(problem.isEmpty(), qPrintable(attribute + u": "_qs + problem));
        }
    }

    // The closing paragraphs: 51's last mark in Arial 10 pt, 56's empty 10 pt line, 60's picture.
    void closingParagraphsAndPicture() {
        QTextDocument simple;
        qd::rtf::read(simple, QByteArrayView(templateBytes(51)));
        QTextCursor end(&simple);
        end.movePosition(QTextCursor::End);
        QCOMPARE(end.charFormat().fontPointSize(), 10.0);
        QVERIFY(end.charFormat().fontFamilies().toStringList().contains(u"Arial"_qs));

        QTextDocument answer;
        qd::rtf::read(answer, QByteArrayView(templateBytes(56)));
        QCOMPARE(answer.blockCount(), 4); // label, text, empty 10 pt line, final mark
        // Blocks are numbered from 0, so 2 is the third one. It is empty, and the format read
        // there is that of its paragraph mark.
        QTextCursor empty(answer.findBlockByNumber(2));
        QCOMPARE(empty.charFormat().fontPointSize(), 10.0);

        QTextDocument notice;
        qd::rtf::read(notice, QByteArrayView(templateBytes(60)));
        const QString story = qd::rtf::storyText(notice);
        QCOMPARE(story.count(QChar::ObjectReplacementCharacter), 1);
        QTextCursor picture(&notice);
        // The index in the story text is used as a document position. The plain text would not do
        // for this, as its CR LF counts two characters for one position.
        picture.setPosition(int(story.indexOf(QChar::ObjectReplacementCharacter)));
        // The alignment may carry vertical flags too; the mask leaves the horizontal part for the
        // comparison.
        QCOMPARE(picture.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(qd::rtf::write(notice).contains("\\pngblip"));
    }

    // Result sheets: 10 pt after every paragraph and line spacing 1.15, as the reader gives them
    // for the same paragraph properties.
    void resultSheetSpacing() {
        // In RTF, \sa200 is 200 twentieths of a point, 10 pt, and \sl276 with \slmult1 is 276/240
        // = 1.15 lines. Reading them with the same reader saves the test from knowing the units it
        // stores.
        QTextDocument reference;
        qd::rtf::read(reference,
                      QByteArrayView("{\\rtf1\\ansi\\pard\\sa200\\sl276\\slmult1 x\\par}"));
        const QTextBlockFormat want = reference.firstBlock().blockFormat();
        // Without this, a reader that ignored the spacing would give zero on both sides and the
        // comparisons below would prove nothing.
        QVERIFY(want.bottomMargin() > 0);
        for (int id : {50, 51}) {
            QTextDocument doc;
            qd::rtf::read(doc, QByteArrayView(templateBytes(id)));
            // The length of a block includes its separator, so an empty block has length 1. The
            // loop ends at the first such block, and the spacing of that block is not compared.
            for (QTextBlock b = doc.firstBlock(); b.isValid() && b.length() > 1; b = b.next()) {
                QCOMPARE(b.blockFormat().bottomMargin(), want.bottomMargin());
                QCOMPARE(b.blockFormat().lineHeight(), want.lineHeight());
                // The line height is a bare number whose meaning, such as a percentage or a fixed
                // height, depends on this type, so both must agree.
                QCOMPARE(b.blockFormat().lineHeightType(), want.lineHeightType());
            }
        }
    }

    // The page builders join n copies of the answer line into one RTF text by dropping the last
    // character of the text so far and the first of the next copy; put in place of 55's ?02?,
    // every copy shows with its own variables, in order.
    void answerBlockSplicesIntoThePage() {
        // The template is ASCII, as headerAndEnd checks, so each byte becomes one character and
        // the \'hh codes stay as written.
        const QString line = QString::fromLatin1(templateBytes(56));
        QString block;
        // The dropped characters are the braces between two copies: {A} and {A} give {AA}, then
        // {AAA}. This needs a template that ends in its brace with no CR LF after it.
        for (int k = 0; k < 3; ++k)
            block = block.isEmpty() ? line : block.chopped(1) + line.mid(1);

        // The joined text is read by itself first, so a fault in the joining shows here and not as
        // a fault of the replacement below.
        QTextDocument alone;
        qd::rtf::read(alone, block);
        QCOMPARE(tokensOf(qd::rtf::plainText(alone)), tokens({1, 2, 1, 2, 1, 2}));

        QTextDocument page;
        qd::rtf::read(page, QByteArrayView(templateBytes(55)));
        const int at = qd::rtf::find(page, u"?02?"_qs);
        QVERIFY(at >= 0);
        // The placeholder ?02? is four characters long, hence at + 4.
        qd::rtf::replaceRtf(page, at, at + 4, block);
        const QString plain = qd::rtf::plainText(page);
        // The leading 1 is the page's own ?01?; the three pairs come from the copies, and the
        // page's own ?02? is gone.
        QCOMPARE(tokensOf(plain), tokens({1, 1, 2, 1, 2, 1, 2}));
        QCOMPARE(plain.count(u"\tОтвет №"_qs), 3);
        // The first copy has to follow the heading directly, with no empty paragraph put in by the
        // replacement.
        QVERIFY(plain.startsWith(u"?01?\r\nВарианты ответа:\r\n\tОтвет №?01?"_qs));
        const int label = qd::rtf::find(page, u"Ответ №"_qs);
        // The label is 7 characters long. It must keep its bold even though the ?02? it replaced
        // was not bold.
        QVERIFY(check(page, label, 7, u"bold"_qs).isEmpty());
    }
};

QTEST_MAIN(TestRtfTemplates)
#include "tst_rtf_templates.moc"
