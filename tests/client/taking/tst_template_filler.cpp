// The page builder's token rules: first remaining occurrence, tokens split across formatting runs,
// and values put in never searched again.
#include "common/template_filler.h"
#include "platform/rtf/rtf.h"
#include "support/rtf_documents.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

using namespace qd;

namespace {
// The outer group is left open here and closed by rtfOf, so the body lands inside the document.
const char *kHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Calibri;}}";

QString rtfOf(const QString &body) {
    return QString::fromLatin1(kHeader) + body + u'}';
}

// Paragraphs of the page's plain text.
QStringList lines(const QTextDocument &doc) {
    // A page that ends with a paragraph mark gives an empty last entry, which is why many expected
    // lists end in "".
    return rtf::plainText(doc).split(QStringLiteral("\r\n"));
}

// A span holds a start and a length, whereas plainText takes a start and an end.
QString textAt(const QTextDocument &doc, std::pair<int, int> span) {
    return rtf::plainText(doc, span.first, span.first + span.second);
}

// On the page, ?01? marks the place of the question and ?02? that of the whole answer block.
QString pageTemplate() {
    return rtfOf(QStringLiteral("\\f0\\fs24 ?01?\\par\\qc\\b Answers:\\b0\\par\\ql ?02?\\par"));
}
// In an answer line the same two tokens mean something else: ?01? is the row's number and ?02? the
// answer's text. Once the block is on the page, only position tells them from the page's own.
QString answerTemplate() {
    return rtfOf(QStringLiteral("\\tab\\b No ?01?\\b0\\par ?02?\\par"));
}

// Reads a template that ships with the program from the source tree. An empty result means it
// could not be opened, so callers check for that before relying on it.
QString readTemplate(const char *name) {
    QFile f(QStringLiteral(QD_SOURCE_DIR "/resources/templates/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

// The answer block as one text: each further copy without its opening brace, the text so far
// without its closing one, after what follows the template's last brace is cut.
QString spliced(const QString &answerTemplate, int n) {
    if (n < 1 || answerTemplate.isEmpty())
        return {};
    QString copy = answerTemplate;
    const bool isRtf = rtf::isRtf(QStringView(copy));
    // Drops whatever follows the last brace, such as a line break. Without a closing brace
    // lastIndexOf gives -1 and the copy becomes empty, which the size check below handles.
    if (isRtf)
        copy.truncate(copy.lastIndexOf(QLatin1Char('}')) + 1);
    if (!isRtf || copy.size() < 2)
        return copy.repeated(n);
    QString block = copy;
    // Two copies of {\\rtf1 a} become {\\rtf1 a\\rtf1 a}: one outer group, inside which a format
    // set by one copy is still in force when the next begins.
    for (int k = 1; k < n; ++k)
        block = block.chopped(1) + copy.mid(1);
    return block;
}

QStringList rtfAnswers(const QStringList &plain) {
    QStringList out;
    for (const QString &p : plain)
        out << rtfOf(p);
    return out;
}
} // namespace

// Three layers are tested: readAnswerBlock, which repeats the answer line, TemplateFiller, which
// replaces one token at a time, and buildQuestionPage, which joins them and returns a span for
// each answer. The spans matter as much as the text, since they say where on the page an answer
// stands, so most page tests check both.
class TestTemplateFiller : public QObject {
    Q_OBJECT
private slots:
    // The block read copy after copy is the document the spliced text gives (the splice done
    // here as the oracle), formats that run on from one copy into the next included.
    void answerBlock_data() {
        QTest::addColumn<QString>("answerTemplate");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("one copy whole") << "{\\rtf1 a}" << 1 << "a";
        QTest::newRow("three spliced") << "{\\rtf1 a}" << 3 << "aaa";
        QTest::newRow("line break after the brace") << "{\\rtf1 a}\r\n" << 2 << "aa";
        QTest::newRow("no rows") << "{\\rtf1 a}" << 0 << "";
        QTest::newRow("empty template") << "" << 3 << "";
        QTest::newRow("plain template repeated") << "x " << 3 << "x x x ";
        QTest::newRow("formats run on")
            << rtfOf(QStringLiteral("\\b ?01?\\par\\fs40\\cf1 ?02?\\par")) << 3
            << "?01?\r\n?02?\r\n?01?\r\n?02?\r\n?01?\r\n?02?\r\n";
        // The last brace closes the italic group and the outer one stays open, so the second copy
        // begins inside the italics of the first.
        QTest::newRow("groups left open") << "{\\rtf1 {\\i a}" << 2 << "aa";
        QTest::newRow("character outside the code page")
            << rtfOf(QStringLiteral("\u2713 ?02?")) << 2 << "\u2713 ?02?\u2713 ?02?";
    }
    // Equal plain text is not enough, as it hides formatting. The runs are therefore compared with
    // those of the spliced text read in one go.
    void answerBlock() {
        QFETCH(QString, answerTemplate);
        QFETCH(int, n);
        QFETCH(QString, text);
        QTextDocument block;
        readAnswerBlock(block, answerTemplate, n);
        QCOMPARE(rtf::plainText(block), text);
        QTextDocument joined;
        rtf::read(joined, spliced(answerTemplate, n));
        QCOMPARE(rtftest::runs(block), rtftest::runs(joined));
    }

    // The same comparison on the shipped answer line, with five rows that must keep one ?02? each.
    void defaultAnswerBlock() {
        const QString answer = readTemplate("56.rtf");
        QVERIFY(!answer.isEmpty());
        QTextDocument block, joined;
        readAnswerBlock(block, answer, 5);
        rtf::read(joined, spliced(answer, 5));
        QCOMPARE(rtftest::runs(block), rtftest::runs(joined));
        QCOMPARE(rtf::plainText(block).count(QStringLiteral("?02?")), 5);
    }

    // The numbers 1 to 4 follow the order of the list passed in, and span k belongs to answer k.
    void choicePageFillsEveryRowInDisplayOrder() {
        QTextDocument doc;
        QuestionPage page{pageTemplate(), answerTemplate(), rtfOf(QStringLiteral("Which?")),
                          rtfAnswers({"red", "green", "blue", "black"}), true};
        const auto spans = buildQuestionPage(doc, page);
        QCOMPARE(lines(doc), (QStringList{"Which?", "Answers:", "\tNo 1", "red", "\tNo 2", "green",
                                          "\tNo 3", "blue", "\tNo 4", "black", ""}));
        QCOMPARE(static_cast<int>(spans.size()), 4);
        const QStringList expected{"red", "green", "blue", "black"};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(textAt(doc, spans[k]), expected[k]);
    }

    // Values that contain tokens must not take what belongs to the template.
    void tokensInsideValuesStayAsWritten_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("expected");
        // The question goes in before the answer block. A search that started again from the top
        // would find this ?02? first and put the answers into the question.
        QTest::newRow("?02? in the question")
            << "Is ?02? a token?" << QStringList{"yes", "no"}
            << QStringList{"Is ?02? a token?", "Answers:", "\tNo 1", "yes", "\tNo 2", "no", ""};
        QTest::newRow("?01? in the question")
            << "Number ?01?" << QStringList{"a", "b"}
            << QStringList{"Number ?01?", "Answers:", "\tNo 1", "a", "\tNo 2", "b", ""};
        // Row 1 brings in both tokens. Row 2 must still fill its own ones further down and leave
        // those of row 1 alone.
        QTest::newRow("tokens in an answer")
            << "Q" << QStringList{"see ?01? and ?02?", "plain"}
            << QStringList{"Q", "Answers:", "\tNo 1", "see ?01? and ?02?", "\tNo 2", "plain", ""};
    }
    void tokensInsideValuesStayAsWritten() {
        QFETCH(QString, question);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, expected);
        QTextDocument doc;
        const auto spans = buildQuestionPage(
            doc, {pageTemplate(), answerTemplate(), rtfOf(question), rtfAnswers(answers), true});
        QCOMPARE(lines(doc), expected);
        for (int k = 0; k < answers.size(); ++k)
            QCOMPARE(textAt(doc, spans[k]), answers[k]);
    }

    // An answer line without "?02?" sends an answer to a "?02?" further down the page; the numbers
    // filled in afterwards above it must not leave its span pointing at other text.
    void spansFollowLaterReplacements() {
        QTextDocument doc;
        const QString page = rtfOf(QStringLiteral("?01?\\par ?02?\\par end ?02?\\par"));
        const QString answer = rtfOf(QStringLiteral("No ?01?\\par"));
        // Each ?01? shrinks from four characters to one, so text below it moves up by three for
        // every number filled in. The span of "alpha" has to follow these moves.
        const auto spans =
            buildQuestionPage(doc, {page, answer, rtfOf("Q"), rtfAnswers({"alpha", "beta"}), true});
        QCOMPARE(lines(doc), (QStringList{"Q", "No 1", "No 2", "end alpha", ""}));
        QCOMPARE(textAt(doc, spans[0]), QStringLiteral("alpha"));
        // There is no ?02? left for the second answer. It is not shown, and its span stays at zero
        // start and zero length.
        QCOMPARE(spans[1], (std::pair<int, int>{0, 0}));
    }

    // Answer lines at the edges of the token rules. The block's last paragraph keeps its mark
    // whatever answer fills it (an empty one, or one ending in a paragraph mark, must not let the
    // page's text run into the last row), and every span lies in the page over its own answer.
    void unusualAnswerLines_data() {
        QTest::addColumn<QString>("answerTemplate");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("atSpans");
        // No paragraph mark after ?02?, so the next copy starts right behind the first answer, and
        // the page's own text right behind the last one.
        const QString lastParagraph = rtfOf(QStringLiteral("?01?\\par ?02?"));
        QTest::newRow("empty answers in the last paragraph")
            << lastParagraph << QStringList{"", ""} << QStringList{"Q", "1", "2", " end"}
            << QStringList{"", ""};
        // Of the two marks at the end of each answer one remains: the row ends properly, without
        // an empty line after it.
        QTest::newRow("answers ending in a paragraph mark")
            << lastParagraph << rtfAnswers({"a\\par\\par", "b\\par\\par"})
            << QStringList{"Q", "1", "a", "2", "b", " end"} << QStringList{"a\r\n", "b\r\n"};
        QTest::newRow("one-paragraph line")
            << rtfOf(QStringLiteral("?02?")) << QStringList{rtfOf("a\\par\\par"), QString()}
            << QStringList{"Q", "a", " end"} << QStringList{"a\r\n", ""};
        // The two tokens share a question mark. Taking ?01? leaves "02?", which is no token any
        // more, so the answer goes to the complete ?02? behind it.
        QTest::newRow("overlapping tokens: the first is taken")
            << rtfOf(QStringLiteral("?01?02? ?02?\\par")) << rtfAnswers({"a", "b"})
            << QStringList{"Q", "102? a", "202? b end"} << QStringList{"a", "b"};
        QTest::newRow("overlapping tokens, answer first")
            << rtfOf(QStringLiteral("?02?01?\\par")) << rtfAnswers({"a", "b"})
            << QStringList{"Q", "a01?", "b01? end"} << QStringList{"a", "b"};
        // The last brace is an escaped one: the splice cuts it, and the lone backslash left does
        // not swallow the next copy's header.
        QTest::newRow("template ending in an escaped brace")
            << QStringLiteral("{\\rtf1 ?01? ?02?\\par\\}") << rtfAnswers({"a", "b"})
            << QStringList{"Q", "1 a", "2 b", "} end"} << QStringList{"a", "b"};
    }
    void unusualAnswerLines() {
        QFETCH(QString, answerTemplate);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, atSpans);
        QTextDocument doc;
        const auto spans = buildQuestionPage(doc, {rtfOf(QStringLiteral("?01?\\par ?02? end")),
                                                   answerTemplate, rtfOf("Q"), answers, true});
        QCOMPARE(lines(doc), expected);
        // The bounds are checked before the text, so a span that runs past the end of the page
        // fails as such.
        const int length = int(rtf::storyText(doc).size());
        QCOMPARE(int(spans.size()), int(atSpans.size()));
        for (int k = 0; k < atSpans.size(); ++k) {
            QVERIFY(spans[k].first >= 0 && spans[k].first + spans[k].second <= length);
            QCOMPARE(textAt(doc, spans[k]), atSpans[k]);
        }
    }

    // The source never contains either token in one piece, because control words and braces cut it
    // up. The search must run over the text of the finished document, not over the RTF.
    void tokenSplitAcrossFormattingRuns() {
        QTextDocument doc;
        const QString page = rtfOf(QStringLiteral("{\\b ?0}1{\\i ?} end\\par ?{\\b 02}?\\par"));
        buildQuestionPage(doc, {page, answerTemplate(), rtfOf("Q"), rtfAnswers({"x"}), true});
        QCOMPARE(lines(doc), (QStringList{"Q end", "\tNo 1", "x", ""}));
    }

    // A plain value has no format of its own, so "42" must take over the bold of the token it
    // replaces. The returned length is that of the value, not of the token.
    void plainValueTakesTheTokensFormat() {
        QTextDocument doc;
        TemplateFiller filler(doc);
        filler.load(rtfOf(QStringLiteral("a {\\b ?01?} b")));
        const auto [start, length] = filler.replace(QStringLiteral("?01?"), QStringLiteral("42"));
        QCOMPARE(rtf::plainText(doc), QStringLiteral("a 42 b"));
        QCOMPARE(length, 2);
        QCOMPARE(rtf::rangeFormat(doc, start, start + length).bold, std::optional<bool>(true));
    }

    // With the last field false, ?02? is replaced by nothing and no spans are returned, even
    // though an answer is passed in.
    void pageWithoutAnswerBlock() {
        QTextDocument doc;
        const auto spans = buildQuestionPage(
            doc, {pageTemplate(), answerTemplate(), rtfOf("Type it"), {"accepted"}, false});
        QCOMPARE(lines(doc), (QStringList{"Type it", "Answers:", "", ""}));
        QVERIFY(spans.empty());
    }

    // replace returns where the value went and how long it is. A start of -1 means the token was
    // not found, and the document is then unchanged.
    void onlyTheFirstOccurrenceIsReplaced() {
        QTextDocument doc;
        TemplateFiller filler(doc);
        filler.load(rtfOf(QStringLiteral("?01? and ?01?")));
        QCOMPARE(filler.replace(QStringLiteral("?01?"), QStringLiteral("x")).first, 0);
        QCOMPARE(rtf::plainText(doc), QStringLiteral("x and ?01?"));
        QCOMPARE(filler.replace(QStringLiteral("?03?"), QStringLiteral("y")).first, -1);
        QCOMPARE(rtf::plainText(doc), QStringLiteral("x and ?01?"));
    }

    // A missing ?02? leaves the answers without a place, a missing ?01? just drops the numbers,
    // and an empty line gives an empty block. Only the second case yields spans with a length.
    void answerLineWithoutTokens_data() {
        QTest::addColumn<QString>("answerLine");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("spansSet");
        QTest::newRow("no ?02?") << "\\b No ?01?\\par"
                                 << QStringList{"Q", "Answers:", "No 1", "No 2", ""} << false;
        QTest::newRow("no ?01?") << "?02?\\par" << QStringList{"Q", "Answers:", "a", "b", ""}
                                 << true;
        QTest::newRow("empty answer template")
            << "" << QStringList{"Q", "Answers:", "", ""} << false;
    }
    void answerLineWithoutTokens() {
        QFETCH(QString, answerLine);
        QFETCH(QStringList, expected);
        QFETCH(bool, spansSet);
        QTextDocument doc;
        // Keeps the empty template really empty. Wrapped in the header it would be a valid RTF
        // document without text, which is another case.
        const QString answer = answerLine.isEmpty() ? QString() : rtfOf(answerLine);
        const auto spans = buildQuestionPage(
            doc, {pageTemplate(), answer, rtfOf("Q"), rtfAnswers({"a", "b"}), true});
        QCOMPARE(lines(doc), expected);
        // The list still has one entry per answer when nothing was placed, so indexing by answer
        // number holds here too.
        QCOMPARE(spans[0].second > 0, spansSet);
        QCOMPARE(spans[1].second > 0, spansSet);
    }

    // Plain templates go through the same steps: the line break becomes a paragraph, and the row
    // is repeated without any splicing, giving "[1] a;[2] b;".
    void templatesThatAreNotRtf() {
        QTextDocument doc;
        const auto spans =
            buildQuestionPage(doc, {QStringLiteral("Q: ?01?\n?02?"), QStringLiteral("[?01?] ?02?;"),
                                    rtfOf("Why"), rtfAnswers({"a", "b"}), true});
        QCOMPARE(rtf::plainText(doc), QStringLiteral("Q: Why\r\n[1] a;[2] b;"));
        QCOMPARE(textAt(doc, spans[1]), QStringLiteral("b"));
        QTextDocument empty;
        QVERIFY(buildQuestionPage(empty, {QString(), QString(), rtfOf("Q"), {}, true}).empty());
        QCOMPARE(rtf::plainText(empty), QString());
    }

    // The page is filled in one edit block: the view lays it out once, not once per token (the
    // template's own reading changes the page too, however many answers follow).
    void pageIsLaidOutOnce() {
        auto changesFor = [this](int answers) {
            QTextDocument doc;
            doc.documentLayout(); // a view's document: changes reach a layout
            int changes = 0;
            connect(&doc, &QTextDocument::contentsChange, this, [&changes] { ++changes; });
            QStringList plain;
            for (int k = 0; k < answers; ++k)
                plain << QStringLiteral("answer %1").arg(k);
            const auto spans = buildQuestionPage(
                doc, {pageTemplate(), answerTemplate(), rtfOf("Q"), rtfAnswers(plain), true});
            // Two conditions besides the count: the last span must fit its answer, and building
            // must leave nothing to undo. The -1 makes both comparisons below fail if either is
            // broken.
            if (textAt(doc, spans.back()) != plain.back() || doc.isUndoAvailable())
                return -1;
            return changes;
        };
        const int few = changesFor(2);
        QVERIFY(few > 0 && few <= 4);
        // Twenty times the rows with the same number of change signals shows that the cost does
        // not grow with the answers.
        QCOMPARE(changesFor(40), few);
    }

    // A page that would pass the bound is built without its answers (the test is refused when it
    // is opened; this keeps any other road from freezing the client).
    void pagePastTheBound() {
        // One line is a little over 100,000 characters, so 200 rows come to about 20 million and
        // pass the bound, while 100 rows, about 10 million, stay within it.
        const QString bigLine = rtfOf(QStringLiteral("?01? ?02?\\par ") + QString(100000, u'x'));
        QuestionPage page{pageTemplate(), bigLine, rtfOf("Q"), QStringList(200, QString()), true};
        QVERIFY(pageSourceSize(page) > kMaxPageSource);
        QTextDocument doc;
        const auto spans = buildQuestionPage(doc, page);
        QCOMPARE(lines(doc), (QStringList{"Q", "Answers:", "", ""}));
        // Every answer still gets an entry, of zero length, so a caller that looks up spans by
        // answer number needs no special case.
        QCOMPARE(int(spans.size()), 200);
        QCOMPARE(spans[0], (std::pair<int, int>{0, 0}));
        page.answers = QStringList(100, QString()); // 10M characters: within the bound
        QVERIFY(pageSourceSize(page) <= kMaxPageSource);
    }

    // A question of a million empty paragraphs is small in bytes but not in paragraphs; \pard
    // and \linex are no breaks.
    void paragraphsOfAPage_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("oversized");
        QTest::newRow("a million empty paragraphs")
            << QStringLiteral("{\\rtf1 ") + QString(QStringLiteral("\\par ")).repeated(1000000) +
                   u'}'
            << 2;
        QTest::newRow("a million line breaks")
            << QStringLiteral("{\\rtf1 ") + QString(QStringLiteral("\\line")).repeated(1000000) +
                   u'}'
            << 2;
        // \\pard begins with the letters of \\par, so a count that matched the bare prefix would
        // see 100,000 breaks here.
        QTest::newRow("many paragraph defaults")
            << QStringLiteral("{\\rtf1 ") + QString(QStringLiteral("\\pard")).repeated(100000) +
                   u'}'
            << 0;
        QTest::newRow("a thousand paragraphs")
            << QString(QStringLiteral("\\par x")).repeated(1000) << 0;
    }
    void paragraphsOfAPage() {
        QFETCH(QString, question);
        QFETCH(int, oversized);
        xml::Document test;
        // The first question is small and the tested one comes second, so a result of 2 shows that
        // the search goes on past pages that fit and reports the position.
        QVERIFY(test.loadXml(QStringLiteral("<test><questions><quest><type>1</type><question>q"
                                            "</question></quest><quest><type>1</type><question>"
                                            "%1</question></quest></questions><options/></test>")
                                 .arg(question)));
        QCOMPARE(firstOversizedPage(test, pageTemplate()), oversized);
        QuestionPage page{pageTemplate(), {}, question, {}, false};
        // The page's own count has to agree with the verdict on the whole test; otherwise a test
        // could be accepted and its page then refused, or the reverse.
        QCOMPARE(pageParagraphs(page) > kMaxPageParagraphs, oversized > 0);
    }

    void oversizedPagesOfATest_data() {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("lineLength");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("oversized");
        // 3000 copies of a 150,000 character line make 450 million characters. The short line in
        // the next row makes 600,000.
        QTest::newRow("3000 answers, 150 KB line") << 3000 << 150000 << 1 << 2;
        QTest::newRow("3000 answers, short line") << 3000 << 200 << 1 << 0;
        QTest::newRow("typed answer: no answer block") << 3000 << 150000 << 2 << 0;
        // An unknown type is shown as a choice question and so has an answer block; its page must
        // be measured with one.
        QTest::newRow("unknown type counts as choice") << 3000 << 150000 << 9 << 2;
    }
    void oversizedPagesOfATest() {
        QFETCH(int, answers);
        QFETCH(int, lineLength);
        QFETCH(int, type);
        QFETCH(int, oversized);
        QString xml = QStringLiteral("<test><questions><quest><type>1</type><question>small"
                                     "</question><answer><text>a</text></answer></quest>"
                                     "<quest><type>%1</type><question>big</question>")
                          .arg(type);
        // The answers are empty, so the size comes entirely from repeating the answer line once
        // for each of them.
        for (int k = 0; k < answers; ++k)
            xml += QStringLiteral("<answer><text></text></answer>");
        // The answer line comes out of the test's own options, while the page template is handed
        // in by the caller.
        xml += QStringLiteral("</quest></questions><options><template_answer>%1"
                              "</template_answer></options></test>")
                   .arg(QString(lineLength, u'x'));
        xml::Document test;
        QVERIFY(test.loadXml(xml));
        QCOMPARE(firstOversizedPage(test, pageTemplate()), oversized);
    }

    // Pictures of the question and the answers come out of the page's one budget, not out of a
    // budget of their own each.
    void picturesShareThePageBudget() {
        const QByteArray png = rtftest::pngBytes(1000, 1000, qRgb(10, 20, 30)); // 4 MB decoded
        const QString picture = QStringLiteral("{\\pict\\pngblip\\picw1000\\pich1000 ") +
                                QString::fromLatin1(png.toHex()) + u'}';
        QStringList answers;
        for (int k = 0; k < 5; ++k)
            answers << rtfOf(picture);
        const qint64 oldLimit = rtf::pictureMemoryLimit();
        // 10 MB hold two pictures of 4,000,000 bytes each; a third would need 12,000,000. With a
        // budget for each value, all six would fit.
        rtf::setPictureMemoryLimit(10 << 20);
        QTextDocument doc;
        buildQuestionPage(doc, {pageTemplate(), answerTemplate(), rtfOf(picture), answers, true});
        // The limit is global, so it is restored before the first comparison, which may leave the
        // function.
        rtf::setPictureMemoryLimit(oldLimit);
        const auto pictures = rtftest::pictures(doc);
        // All six pictures keep their place on the page, one from the question and five from the
        // answers. Those over the budget are just not decoded.
        QCOMPARE(pictures.size(), 6);
        int decoded = 0;
        for (const QTextImageFormat &p : pictures)
            if (doc.resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>().size() ==
                QSize(1000, 1000))
                ++decoded;
        // The question's picture draws on the same budget, so two is the total for the page, not
        // the number for the answers alone.
        QCOMPARE(decoded, 2);
    }

    // Runs the shipped templates through a whole page. The question brings its own ?02?, so
    // exactly one must remain at the end: fewer means the question lost it, more means a row was
    // not filled.
    void defaultTemplates() {
        const QString page = readTemplate("55.rtf");
        const QString answer = readTemplate("56.rtf");
        QVERIFY2(!page.isEmpty() && !answer.isEmpty(), "default templates not found");
        QTextDocument doc;
        const auto spans = buildQuestionPage(
            doc, {page, answer, rtfOf("Q ?02?"), rtfAnswers({"one", "two", "three"}), true});
        const QString text = rtf::plainText(doc);
        QVERIFY2(!text.contains(QStringLiteral("?01?")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("?02?")), 1);
        QVERIFY(text.startsWith(QStringLiteral("Q ?02?")));
        QCOMPARE(textAt(doc, spans[2]), QStringLiteral("three"));
        QVERIFY(text.indexOf(QStringLiteral("one")) < text.indexOf(QStringLiteral("two")));
    }
};

QTEST_MAIN(TestTemplateFiller)
#include "tst_template_filler.moc"
