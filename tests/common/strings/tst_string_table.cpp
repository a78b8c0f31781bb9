// The built-in string table: its ids, its documented texts, its source format, and that code never
// asks for an id the table lacks. tests/data/strings/README tells how quoted.tsv was made.
#include "common/string_table.h"
#include "resources/strings/string_data.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <map>

namespace {

// The id ranges of the table; every id in them has a text, no other id has one.
constexpr std::pair<int, int> kRanges[] = {
    {50, 51},     {55, 56},     {60, 60},     {101, 248},   {250, 258},   {260, 275},
    {280, 305},   {310, 327},   {329, 340},   {342, 375},   {377, 391},   {400, 414},
    {420, 498},   {500, 567},   {570, 597},   {600, 605},   {610, 616},   {620, 623},
    {630, 632},   {640, 647},   {1000, 1019}, {1030, 1041}, {1050, 1055}, {1100, 1141},
    {1150, 1153}, {1200, 1201}, {1210, 1218}, {1220, 1234}, {1240, 1242}, {1250, 1265},
    {1268, 1294}, {1300, 1366}, {1380, 1389}, {1400, 1402}, {1410, 1467},
};

// The ids whose texts are whole RTF documents, compared with their template files in
// rtfTextsFromFiles.
constexpr int kRtfIds[] = {50, 51, 55, 56, 60};

// Expands the inclusive ranges into single ids: {50, 51}, {55, 56}, {60, 60} give 50 51 55 56 60.
// The result is ascending because kRanges is.
QList<int> expectedIds() {
    QList<int> ids;
    for (auto [first, last] : kRanges)
        for (int id = first; id <= last; ++id)
            ids.append(id);
    return ids;
}

QString describe(const QList<int> &ids) {
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return parts.join(u' ');
}

// --- Literal ids in calls that take string-table ids -----------------------------------------

struct IdUse {
    // Counted from 1, and taken where the call's name stands, not where the number stands.
    int line;
    QString call;
    int id;
};

// The code with comments and string/character literals blanked (line breaks kept), so that only
// real calls are seen.
QString blankCommentsAndLiterals(const QString &code) {
    // The result keeps the length of the input, because characters are overwritten and not
    // removed. Offsets and line counts taken from it therefore hold for the original code too.
    QString out = code;
    const qsizetype n = code.size();
    // Blanks the half-open range [from, to) and stops at the end of the text, so callers may pass
    // an end just past it.
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    auto isIdentChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = code[i];
        // At the last character this is a null QChar, so the two-character checks below fail
        // without reading past the end.
        const QChar next = i + 1 < n ? code[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            qsizetype end = code.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = code.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == u'R' && next == u'"' &&
                   (i == 0 || !isIdentChar(code[i - 1]) ||
                    QStringView(u"u8LU").contains(code[i - 1]))) {
            // Raw strings are handled before ordinary quotes, since they may hold quotes and
            // backslashes that end or escape nothing. The R must not be the tail of a longer
            // identifier, except after a character that can belong to an encoding prefix such as
            // u8 or L.
            const qsizetype open = code.indexOf(u'(', i + 2);
            if (open < 0) {
                blank(i, n);
                break;
            }
            // The text between the quote and the parenthesis is the delimiter: R"x(...)x" gives
            // "x", so the literal ends at the first )x" and not at a plain )".
            const QString closing = u')' + code.sliced(i + 2, open - i - 2) + u'"';
            qsizetype end = code.indexOf(closing, open);
            end = end < 0 ? n : end + closing.size();
            blank(i, end);
            i = end;
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && code[i - 1].isDigit()))) {
            // Reached for a double quote, or for a single quote not preceded by a digit, so that
            // the separator in 1'000 does not open a character literal. A backslash skips the
            // character after it, and a line end stops the scan, so an unpaired quote cannot blank
            // the lines that follow.
            qsizetype k = i + 1;
            while (k < n && code[k] != c && code[k] != u'\n')
                k += code[k] == u'\\' ? 2 : 1;
            blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Which arguments of each call are string-table ids; a title id of 0 means the program's title.
struct IdArgs {
    // Argument positions count from 0: msgBox takes its text id first and its title id fourth.
    QList<int> ids;
    QList<int> titles;
};
// The names here and in the pattern of findLiteralIds must agree. A name in the pattern but not in
// this map would make the at() lookup there throw.
const std::map<QString, IdArgs> &idCalls() {
    static const std::map<QString, IdArgs> calls = {
        {QStringLiteral("GetLangString"), {{0}, {}}},
        {QStringLiteral("GetLangStringLong"), {{0}, {}}},
        {QStringLiteral("GetLangStringFormat"), {{0}, {}}},
        {QStringLiteral("msgBox"), {{0}, {3}}},
        {QStringLiteral("inputBox"), {{0}, {1}}},
    };
    return calls;
}

QList<IdUse> findLiteralIds(const QString &code) {
    // The parenthesis must follow the name directly or after blanks, which keeps msgBoxText( from
    // counting as msgBox. The word boundary still admits qualified calls such as
    // mdlLanguage::GetLangString(.
    static const QRegularExpression callRe(QStringLiteral(
        R"(\b(GetLangStringLong|GetLangStringFormat|GetLangString|msgBox|inputBox)\s*\()"));
    // The whole argument has to be a decimal number, optionally with a suffix: "101" and "101u"
    // match, while "kId + 1", "int Id" and "-1" do not.
    static const QRegularExpression literalRe(QStringLiteral(R"(^\s*(\d+)[uUlL]*\s*$)"));
    // Splitting works on the blanked text, so commas and brackets inside strings cannot shift the
    // argument positions.
    const QString text = blankCommentsAndLiterals(code);
    QList<IdUse> uses;
    // Matching resumes right after a call's opening parenthesis, so a call nested in the arguments
    // of another is found as a match of its own.
    for (auto it = callRe.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString call = m.captured(1);
        // Split the argument list at top-level commas.
        QStringList args;
        int depth = 0;
        qsizetype start = m.capturedEnd();
        for (qsizetype k = start; k < text.size(); ++k) {
            const QChar c = text[k];
            if (c == u'(' || c == u'[' || c == u'{') {
                // Commas count as separators at depth 0 alone: in (204, f(3, 4), n) the one
                // between 3 and 4 is at depth 1, which leaves three arguments.
                ++depth;
            } else if (c == u')' || c == u']' || c == u'}') {
                // A closing bracket met at depth 0 is the one that ends the call itself, so the
                // last argument is complete. Otherwise the decrement just leaves a nested bracket.
                if (depth-- == 0) {
                    args.append(text.sliced(start, k - start));
                    break;
                }
            } else if (c == u',' && depth == 0) {
                args.append(text.sliced(start, k - start));
                start = k + 1;
            }
        }
        const IdArgs &positions = idCalls().at(call);
        const int line = int(text.first(m.capturedStart()).count(u'\n')) + 1;
        auto take = [&](int pos, bool title) {
            // A call may leave out trailing arguments, as inputBox(211) does with its title; there
            // is nothing to check then.
            if (pos >= args.size())
                return;
            const QRegularExpressionMatch lit = literalRe.match(args[pos]);
            if (!lit.hasMatch())
                return;
            const int id = lit.captured(1).toInt();
            // Zero is skipped for titles alone. As a text id it is recorded, and the table has no
            // id 0.
            if (!(title && id == 0))
                uses.append({line, call, id});
        };
        for (int pos : positions.ids)
            take(pos, false);
        for (int pos : positions.titles)
            take(pos, true);
    }
    return uses;
}

} // namespace

class TestStringTable : public QObject {
    Q_OBJECT

    QStringList m_buildWarnings;

private slots:
    // Qt Test runs this before the other test functions, which makes the call to ids() below the
    // first use of the table in this program.
    void initTestCase() {
        // The table is built once, at first use; catch what it reports while doing so.
        static QStringList *sink = nullptr;
        // The message handler is a plain function pointer, so its lambda cannot capture this. The
        // static pointer carries the target list to it instead.
        sink = &m_buildWarnings;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &msg) { sink->append(msg); });
        qd::strings::ids();
        // The old handler goes back before the pointer is cleared; in the other order, a message
        // arriving in between would be appended through a null pointer.
        qInstallMessageHandler(previous);
        sink = nullptr;
    }

    void buildsWithoutComplaint() {
        QVERIFY2(m_buildWarnings.isEmpty(), qPrintable(m_buildWarnings.join(u'\n')));
    }

    void holdsExactlyTheIdsOfTheRanges() {
        const QList<int> expected = expectedIds();
        // Checks kRanges itself, so that a mistyped range is noticed here and not mistaken for a
        // fault of the table.
        QCOMPARE(expected.size(), 795);
        QList<int> actual = qd::strings::ids();
        // The programs' own texts live in their reserved range (see ownTexts).
        actual.removeIf(qd::strings::isOwnId);
        QVERIFY(std::is_sorted(actual.begin(), actual.end()));
        const QSet<int> have(actual.begin(), actual.end());
        const QSet<int> want(expected.begin(), expected.end());
        // Set differences tell which ids are wrong and in which direction. They come out
        // unordered, hence the sorting before they are printed.
        QList<int> missing = (want - have).values();
        QList<int> extra = (have - want).values();
        std::sort(missing.begin(), missing.end());
        std::sort(extra.begin(), extra.end());
        QVERIFY2(missing.isEmpty(), qPrintable(u"missing ids: "_qs + describe(missing)));
        QVERIFY2(extra.isEmpty(), qPrintable(u"ids outside the ranges: "_qs + describe(extra)));
        // The sets above hide repetitions, so an id listed twice shows up only in this count.
        QCOMPARE(actual.size(), 795);
    }

    void lookup_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("present");
        // An empty text in a row where the id is present leaves the content unchecked here; lookup
        // then compares presence alone.
        QTest::addColumn<QString>("text");
        QTest::newRow("first plain id") << 101 << true << QStringLiteral("Админ панель");
        QTest::newRow("last id") << 1467 << true << QString();
        QTest::newRow("translator name is empty, not absent") << 257 << true << QString();
        QTest::newRow("translator mail is empty, not absent") << 258 << true << QString();
        // Lies between the ranges 101-248 and 250-258, so it tests a hole inside the table and not
        // just its outer ends.
        QTest::newRow("gap between ranges") << 249 << false << QString();
        QTest::newRow("below all") << 0 << false << QString();
        QTest::newRow("negative") << -1 << false << QString();
        QTest::newRow("above the built-in ids") << 1468 << false << QString();
        QTest::newRow("first own id")
            << 5000 << true
            << QStringLiteral("Не удалось сохранить результат в файл\r\n|1"
                              "\r\n(|2)\r\n\r\nПрограмма будет повторять "
                              "попытки, пока она открыта.");
        QTest::newRow("past the own range") << 6000 << false << QString();
    }
    void lookup() {
        QFETCH(int, id);
        QFETCH(bool, present);
        QFETCH(QString, text);
        const std::optional<QString> got = qd::strings::builtin(id);
        QCOMPARE(got.has_value(), present);
        if (present && !text.isEmpty())
            QCOMPARE(*got, text);
    }

    // Every id but the translator's two has a real text.
    void textsAreWritten() {
        for (int id : qd::strings::ids()) {
            const QString text = *qd::strings::builtin(id);
            // These two must be present and exactly empty. For the other ids a text of nothing but
            // blanks fails as well, since it is trimmed before the check.
            if (id == 257 || id == 258) {
                QVERIFY2(text.isEmpty(), qPrintable(QString::number(id)));
                continue;
            }
            QVERIFY2(!text.trimmed().isEmpty(),
                     qPrintable(u"empty text: "_qs + QString::number(id)));
        }
    }

    void quotedTextsExact_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QFile f(QStringLiteral(QD_TEST_DATA "/strings/quoted.tsv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString all = QString::fromUtf8(f.readAll());
        int rows = 0;
        for (QStringView line : QStringView(all).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype tab = line.indexOf(u'\t');
            // Fails both for a line without a tab, where the index is -1, and for one with no id
            // before the tab, where it is 0.
            QVERIFY(tab > 0);
            QString text = line.sliced(tab + 1).toString();
            // The file spells a final line break as the four characters \r\n, which are replaced
            // by the real CR and LF. The check after it ensures that no other backslash is left
            // undecoded.
            if (text.endsWith(u"\\r\\n"))
                text = text.chopped(4) + QStringLiteral("\r\n");
            QVERIFY2(!text.contains(u'\\'), "quoted texts use no other escape");
            const int id = line.first(tab).toInt();
            QTest::addRow("%d", id) << id << text;
            ++rows;
        }
        // Guards against a shortened data file, which would otherwise just mean fewer rows and
        // still pass.
        QCOMPARE(rows, 646);
    }
    void quotedTextsExact() {
        QFETCH(int, id);
        QFETCH(QString, text);
        const std::optional<QString> got = qd::strings::builtin(id);
        QVERIFY2(got.has_value(), "id missing");
        QCOMPARE(*got, text);
    }

    // The five RTF documents come from their files, byte for character.
    void rtfTextsFromFiles() {
        for (int id : kRtfIds) {
            const QString name =
                QStringLiteral(QD_SOURCE_DIR "/resources/templates/%1.rtf").arg(id);
            QFile f(name);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(u"no file "_qs + name));
            const QByteArray bytes = f.readAll();
            const std::optional<QString> got = qd::strings::builtin(id);
            QVERIFY2(got.has_value(), qPrintable(QString::number(id)));
            QVERIFY2(got->startsWith(u"{\\rtf"), qPrintable(QString::number(id)));
            // One character per byte holds for a single-byte encoding. Decoding as UTF-8 would
            // merge multi-byte sequences and change the length.
            QCOMPARE(got->size(), bytes.size());
            QCOMPARE(got->toLatin1().size(), bytes.size());
            // 1251 puts Cyrillic above 0xBF; a UTF-8 reading would have shortened the text.
            for (qsizetype k = 0; k < bytes.size(); ++k)
                if (uchar(bytes[k]) == 0xC0)
                    QCOMPARE(got->at(k), QChar(0x0410));
        }
    }

    void parseFormat_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("expected"); // "id=text"
        QTest::addColumn<QStringList>("warnings");
        // The doubled backslashes are C++ escaping, so the parser sees a backslash and a letter.
        // The third line ends in two backslashes, which is one escaped backslash and not an escape
        // cut off by the line end.
        QTest::newRow("escapes") << QByteArray("1\ta\\r\\nb\n2\tx\\ty\n3\tc:\\\\dir\\\\\n")
                                 << QStringList{u"1=a\r\nb"_qs, u"2=x\ty"_qs, u"3=c:\\dir\\"_qs}
                                 << QStringList{};
        QTest::newRow("empty text and trailing blanks kept")
            << QByteArray("5\t\n6\t  two  \n") << QStringList{u"5="_qs, u"6=  two  "_qs}
            << QStringList{};
        QTest::newRow("comments, blank lines, CR LF lines, utf-8")
            << QByteArray("# note\r\n\r\n7\t\xD0\x90\xD0\xB1\r\n") << QStringList{u"7=Аб"_qs}
            << QStringList{};
        QTest::newRow("sorted by id")
            << QByteArray("9\tb\n8\ta\n") << QStringList{u"8=a"_qs, u"9=b"_qs} << QStringList{};
        // The warning is part of the contract, as is the order: 4 comes first in the source but is
        // returned after 3.
        QTest::newRow("repeated id keeps the first")
            << QByteArray("4\tfirst\n3\tx\n4\tsecond\n") << QStringList{u"3=x"_qs, u"4=first"_qs}
            << QStringList{u"string table: id 4 repeated; the first text is kept"_qs};
        QTest::newRow("malformed lines skipped")
            << QByteArray("no tab\n\tnoid\nx1\tbad id\n-2\tnegative\n1\tbad \\q escape\n"
                          "2\tdangling\\\n3\tgood\n")
            << QStringList{u"3=good"_qs}
            << QStringList{u"string table: malformed line 1 skipped"_qs,
                           u"string table: malformed line 2 skipped"_qs,
                           u"string table: malformed line 3 skipped"_qs,
                           u"string table: malformed line 4 skipped"_qs,
                           u"string table: malformed line 5 skipped"_qs,
                           u"string table: malformed line 6 skipped"_qs};
    }
    void parseFormat() {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, warnings);
        // Expected messages have to be announced before the parse. Qt Test fails the function if
        // an announced one does not arrive.
        for (const QString &w : warnings)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(w));
        QStringList got;
        for (const auto &[id, text] : qd::strings::detail::parseTable(source))
            got.append(QString::number(id) + u'=' + text);
        QCOMPARE(got, expected);
    }

    // The programs' own texts: in the reserved range, each in Russian and in English, the two with
    // the same placeholders and line breaks, so that a message reads the same in either language.
    void ownTexts() {
        QFile f(QStringLiteral(QD_SOURCE_DIR "/resources/language/English.tsv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        std::map<int, QString> english;
        for (auto &[id, text] : qd::strings::detail::parseTable(f.readAll()))
            english[id] = text;
        // Takes a bar and one digit, so "|1" and "|2" in a text are two placeholders.
        static const QRegularExpression placeholder(QStringLiteral("\\|\\d"));
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        auto placeholders = [](const QString &text) {
            QStringList out;
            for (auto it = placeholder.globalMatch(text); it.hasNext();)
                out << it.next().captured();
            // Sorted because a translation may use the values in another order. Repetitions stay
            // in the list, so a placeholder used twice in one language must be used twice in the
            // other.
            out.sort();
            return out;
        };
        const QList<int> all = qd::strings::ids();
        const QList<int> builtinIds = expectedIds();
        int own = 0;
        for (int id : all) {
            // Whatever is not in the built-in ranges has to be an own id, so a stray id outside
            // both fails at the next check.
            if (builtinIds.contains(id))
                continue;
            const QByteArray where = QByteArray::number(id);
            QVERIFY2(qd::strings::isOwnId(id), where.constData());
            ++own;
            const QString ru = *qd::strings::builtin(id);
            QVERIFY2(ru.contains(cyrillic), where.constData());
            const auto en = english.find(id);
            QVERIFY2(en != english.end(), ("no English text for " + where).constData());
            QVERIFY2(!en->second.contains(cyrillic), where.constData());
            QCOMPARE(placeholders(en->second), placeholders(ru));
            QCOMPARE(en->second.count(QLatin1String("\r\n")), ru.count(QLatin1String("\r\n")));
        }
        // Without this the loop would pass even if the table held no own texts at all.
        QVERIFY(own > 0);
        // Nor does the English table hold an own id that has no Russian text.
        for (const auto &[id, text] : english)
            if (qd::strings::isOwnId(id))
                QVERIFY2(all.contains(id), qPrintable(QString::number(id)));
    }

    void keepOwnRange_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("kept");
        QTest::addColumn<QStringList>("warnings");
        // Both ends belong to the range, so 5000 and 5999 are kept without a warning.
        QTest::newRow("the range's ends")
            << QList<int>{5000, 5999} << QList<int>{5000, 5999} << QStringList{};
        QTest::newRow("a built-in id is not taken over")
            << QList<int>{101, 5001} << QList<int>{5001}
            << QStringList{u"string table: own id 101 outside 5000-5999 skipped"_qs};
        QTest::newRow("just outside")
            << QList<int>{4999, 6000} << QList<int>{}
            << QStringList{u"string table: own id 4999 outside 5000-5999 skipped"_qs,
                           u"string table: own id 6000 outside 5000-5999 skipped"_qs};
    }
    void keepOwnRange() {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, kept);
        QFETCH(QStringList, warnings);
        for (const QString &w : warnings)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(w));
        // Each row's text is its own id in digits, which lets the loop below see that a kept row
        // still has the text it came with.
        QList<std::pair<int, QString>> rows;
        for (int id : ids)
            rows.append({id, QString::number(id)});
        QList<int> got;
        for (const auto &[id, text] : qd::strings::detail::keepOwnRange(rows)) {
            QCOMPARE(text, QString::number(id));
            got.append(id);
        }
        QCOMPARE(got, kept);
    }

    // The sources of the tables: one row per id, in order, so a diff shows one change per id.
    void sourceFileTidy_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("built-in") << QStringLiteral("resources/strings/ru.tsv");
        QTest::newRow("own") << QStringLiteral("resources/strings/own.tsv");
        QTest::newRow("English") << QStringLiteral("resources/language/English.tsv");
    }
    void sourceFileTidy() {
        QFETCH(QString, file);
        QFile f(QStringLiteral(QD_SOURCE_DIR "/") + file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QVERIFY2(!all.contains('\r'), "line ends are LF; CR is written as \\r");
        // Starting at -1 lets the first id be 0 or more. The strict comparison below then rejects
        // a repeated id as well as one out of order: after 101, another 101 fails just as 100
        // does.
        int previous = -1;
        for (const QByteArray &line : all.split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const int id = line.left(line.indexOf('\t')).toInt();
            QVERIFY2(id > previous, line.constData());
            previous = id;
        }
    }

    void findLiteralIds_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("expected"); // "line:call:id"
        QTest::newRow("plain") << u"x = GetLangString(101);"_qs
                               << QStringList{u"1:GetLangString:101"_qs};
        QTest::newRow("qualified, blanks")
            << u"mdlLanguage::GetLangString ( 102 ) + mdlLanguage::GetLangStringLong(50)"_qs
            << QStringList{u"1:GetLangString:102"_qs, u"1:GetLangStringLong:50"_qs};
        // The commas inside f(3, 4) and the blanked strings must not count as further ids: 204 is
        // the one number in an id position.
        QTest::newRow("format with values")
            << u"GetLangStringFormat(204, \"|1\", QString::number(f(3, 4)), \"|2\", n)"_qs
            << QStringList{u"1:GetLangStringFormat:204"_qs};
        QTest::newRow("message box text and title")
            << u"qd::msgBox(210, MsgIcon::Critical, MsgButtons::Ok, 101, this);"_qs
            << QStringList{u"1:msgBox:210"_qs, u"1:msgBox:101"_qs};
        QTest::newRow("title 0 is the program's title")
            << u"msgBox(210, MsgIcon::None, MsgButtons::Ok, 0)"_qs
            << QStringList{u"1:msgBox:210"_qs};
        QTest::newRow("input box prompt and title")
            << u"inputBox(211, 212, {}, true)"_qs
            << QStringList{u"1:inputBox:211"_qs, u"1:inputBox:212"_qs};
        QTest::newRow("argument on a later line")
            << u"a;\nb = GetLangString(\n    103);"_qs << QStringList{u"2:GetLangString:103"_qs};
        QTest::newRow("nested call inside another")
            << u"setText(GetLangStringFormat(GetLangString(104).size(), x))"_qs
            << QStringList{u"1:GetLangString:104"_qs};
        QTest::newRow("not literals")
            << u"GetLangString(id); msgBox(kId + 1, i); inputBox(p, t)"_qs << QStringList{};
        // Declarations look like calls to the pattern; they drop out because "int Id" is not a
        // number.
        QTest::newRow("declarations")
            << u"QString GetLangString(int Id);\nMsgResult msgBox(int textId, MsgIcon icon);"_qs
            << QStringList{};
        QTest::newRow("other helpers")
            << u"msgBoxText(text, 1, 2, t); inputBoxText(r)"_qs << QStringList{};
        QTest::newRow("comments and strings ignored")
            << u"// GetLangString(901)\n/* msgBox(902,\n */ s = \"GetLangString(903)\"; "
               "c = '(';\nr = R\"x(GetLangString(904))x\"; GetLangString(105);"_qs
            << QStringList{u"4:GetLangString:105"_qs};
    }
    void findLiteralIds() {
        QFETCH(QString, code);
        QFETCH(QStringList, expected);
        QStringList got;
        // The leading :: selects the free function; without it the name would mean this test
        // function, which takes no arguments.
        for (const IdUse &u : ::findLiteralIds(code))
            got.append(QStringLiteral("%1:%2:%3").arg(u.line).arg(u.call).arg(u.id));
        QCOMPARE(got, expected);
    }

    // Code that asks for an id the table lacks would show an empty text; catch it here.
    void codeAsksOnlyForExistingIds() {
        const QList<int> have = qd::strings::ids();
        // Holds built-in and own ids alike, so code may ask for either kind.
        const QSet<int> table(have.begin(), have.end());
        QStringList unknown;
        int files = 0;
        for (const char *folder : {"common", "platform", "editor", "client", "viewer"}) {
            const QString root = QStringLiteral(QD_SOURCE_DIR "/") + QLatin1String(folder);
            QDirIterator it(root, {u"*.cpp"_qs, u"*.h"_qs, u"*.hpp"_qs, u"*.cc"_qs}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                ++files;
                for (const IdUse &u : ::findLiteralIds(QString::fromUtf8(f.readAll())))
                    if (!table.contains(u.id))
                        unknown.append(QStringLiteral("%1:%2: %3(%4)")
                                           .arg(path.mid(int(qstrlen(QD_SOURCE_DIR)) + 1))
                                           .arg(u.line)
                                           .arg(u.call)
                                           .arg(u.id));
            }
        }
        // A folder that does not exist yields no files and no error, so a wrong source path would
        // otherwise look like a pass.
        QVERIFY(files > 0);
        // Unknown ids are gathered over the folders and reported together, with paths relative to
        // the source directory, so one run shows the full list.
        QVERIFY2(unknown.isEmpty(),
                 qPrintable(u"ids not in the table:\n"_qs + unknown.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_string_table.moc"
