// The one-pass reader against the parser: whatever it reads, the parser accepts with the same
// elements; what it does not vouch for is left to the parser.
#include "platform/codepage/codepage.h"
#include "platform/xml/scan.h"
#include "platform/xml/xml.h"

#include <QtTest>

using qd::xml::ScanResult;

// Lets ScanResult travel in a QVariant, which the "result" column and its QFETCH need. The macro
// has to stand outside any namespace and before the first use of the type in a column.
Q_DECLARE_METATYPE(qd::xml::ScanResult)

namespace {

// The elements as nested names, "a(b()c())", from the reader's events.
class Outline : public qd::xml::ScanHandler {
public:
    // The text is held as a view, so it must outlive the handler. With no skipped name given, the
    // empty default equals no element name, and the insides of each element are wanted.
    explicit Outline(QByteArrayView text, QByteArray skipped = {})
        : m_text(text), m_skipped(std::move(skipped)) {}
    bool startElement(QByteArrayView name, qsizetype tagBegin, qsizetype contentBegin) override {
        // The offsets the events carry: the tag's '<' and the end of the start tag.
        if (m_text[tagBegin] != '<' || m_text.sliced(tagBegin + 1, name.size()) != name ||
            (m_text[contentBegin - 1] != '>'))
            m_offsetsRight = false;
        m_outline += name.toByteArray() + '(';
        // Kept as a stack so that endElement can compare its content end with the start of the
        // same element.
        m_contentBegin.push_back(contentBegin);
        // False asks the reader not to report what is inside; the element's own end event still
        // comes.
        return name != m_skipped;
    }
    void endElement(qsizetype contentEnd, qsizetype tagEnd) override {
        // Relies on a start event before each end event: back() on an empty vector is undefined.
        const qsizetype begin = m_contentBegin.back();
        m_contentBegin.pop_back();
        // Equal contentEnd and tagEnd stand for a tag such as <r/>, which has no "</" to look for:
        // there the content begins and ends at 4, just past the '>'.
        if (contentEnd < begin || m_text[tagEnd - 1] != '>' ||
            (contentEnd != tagEnd && m_text.sliced(contentEnd, 2) != "</"))
            m_offsetsRight = false;
        m_outline += ')';
    }
    QByteArray outline() const { return m_outline; }
    // A start without its end leaves an entry on the stack, so this holds only after a complete
    // read.
    bool offsetsRight() const { return m_offsetsRight && m_contentBegin.empty(); }

private:
    QByteArrayView m_text;
    QByteArray m_skipped;
    QByteArray m_outline;
    std::vector<qsizetype> m_contentBegin;
    bool m_offsetsRight = true;
};

// Writes the parser's tree in the same notation as Outline. Names go back to code page bytes
// because the reader reports them as they stand in the input. The recursion goes one call per
// level, which the parser's nesting limit keeps shallow.
void outlineOf(const qd::xml::Node &n, QByteArray &out) {
    for (qd::xml::Node c = n.firstChild(); c; c = c.nextSibling()) {
        if (!c.isElement())
            continue;
        out += qd::codepage::fromUnicode(c.nodeName()) + '(';
        outlineOf(c, out);
        out += ')';
    }
}

// Builds depth elements, one inside the other: nested(2) is "<d><d></d></d>".
QByteArray nested(int depth) {
    QByteArray open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<d>";
        close += "</d>";
    }
    return open + close;
}

} // namespace

class TestScan : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the two by the _data suffix and runs the test once per row, so they must be
    // renamed together.
    void againstTheParser_data();
    void againstTheParser();
    void unwantedInsidesAreStillChecked();
};

void TestScan::againstTheParser_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ScanResult>("result");
    const auto read = ScanResult::Read;
    const auto unsure = ScanResult::Unsure;
    QTest::newRow("declaration and lines")
        << QByteArray("<?xml version=\"1.0\"?>\r\n<results>\r\n\t<result><a>1</a></result>\r\n"
                      "</results>\r\n")
        << read;
    QTest::newRow("attributes, both quotes")
        << QByteArray("<r a=\"1\" b = 'x&amp;y'><e c=\"\"/></r>") << read;
    QTest::newRow("comment, section, instruction")
        << QByteArray("<!-- top --><r><!-- a -- b --><![CDATA[<x>]]><?pi data?>t</r>") << read;
    QTest::newRow("code page letters in names")
        << QByteArray("<\xd0\xe5\xe7>\xd2\xe5\xea\xf1\xf2</\xd0\xe5\xe7>") << read;
    QTest::newRow("end tag with blanks") << QByteArray("<r><a></a  ></r >") << read;
    QTest::newRow("text with > and unknown entity") << QByteArray("<r>a > b &nbsp; c</r>") << read;
    QTest::newRow("deepest the parser takes") << nested(256) << read;
    // The reader has to stop at the same depth as the parser, or it would vouch for a text the
    // parser refuses.
    QTest::newRow("one level deeper") << nested(257) << unsure;
    QTest::newRow("text beside the root") << QByteArray("<r/>tail") << unsure;
    QTest::newRow("text before the root") << QByteArray("x<r/>") << unsure;
    QTest::newRow("a second root") << QByteArray("<r/><s/>") << unsure;
    QTest::newRow("no root") << QByteArray("  <!-- c -->") << unsure;
    QTest::newRow("empty") << QByteArray() << unsure;
    QTest::newRow("end tag of another") << QByteArray("<r><a></b></r>") << unsure;
    // The open name is a prefix of the closing one, so comparing only the first letters would let
    // this pass.
    QTest::newRow("end tag longer") << QByteArray("<r><a></ab></r>") << unsure;
    QTest::newRow("cut short") << QByteArray("<r><a>text") << unsure;
    QTest::newRow("cut in a tag") << QByteArray("<r><a b=\"1") << unsure;
    QTest::newRow("document type") << QByteArray("<!DOCTYPE r><r/>") << unsure;
    // The length is given because the constructor would otherwise stop at the NUL and leave just
    // "<r>a".
    QTest::newRow("NUL inside") << QByteArray("<r>a\0b</r>", 10) << unsure;
    QTest::newRow("attribute without quotes") << QByteArray("<r a=1/>") << unsure;
    QTest::newRow("attributes run together") << QByteArray("<r a=\"1\"b=\"2\"/>") << unsure;
    QTest::newRow("stray <") << QByteArray("<r>a < b</r>") << unsure;
    QTest::newRow("declaration not first")
        << QByteArray("<r><?xml version=\"1.0\"?></r>") << unsure;
    QTest::newRow("unended comment") << QByteArray("<r><!-- c </r>") << unsure;
    QTest::newRow("section outside the root") << QByteArray("<![CDATA[x]]><r/>") << unsure;
    QTest::newRow("garbage") << QByteArray("\x9c\x11\xfa<\x03\xee>") << unsure;
}

void TestScan::againstTheParser() {
    QFETCH(QByteArray, text);
    QFETCH(ScanResult, result);
    Outline events(text);
    QCOMPARE(qd::xml::scanAnsi(text, events), result);
    // The same when the text comes a byte at a time (deciphered while it is read).
    Outline trickled(text);
    qsizetype asked = 0;
    // Grants exactly the bytes asked for, so the reader cannot count on finding more than it
    // requested.
    const qd::xml::ScanReady byteByByte = [&](qsizetype n) {
        asked = std::max(asked, n);
        return n;
    };
    QCOMPARE(qd::xml::scanAnsi(text, trickled, byteByByte), result);
    // A request past the end could never be met by a source that delivers the text while it is
    // read.
    QVERIFY(asked <= text.size());
    // Holds for unsure texts too: the events sent before the reader gave up must not depend on how
    // the text arrived.
    QCOMPARE(trickled.outline(), events.outline());
    // Unsure promises nothing about the parser, which may still accept such a text, so there is no
    // tree to compare.
    if (result != ScanResult::Read)
        return;
    qd::xml::Document doc;
    QVERIFY2(doc.loadAnsi(text), qPrintable(doc.parseError().reason));
    QByteArray tree;
    outlineOf(doc.node(), tree);
    QCOMPARE(events.outline(), tree);
    QVERIFY(events.offsetsRight());
}

// Elements inside one the handler does not want are not reported, yet a fault among them still
// makes the reader unsure.
void TestScan::unwantedInsidesAreStillChecked() {
    const QByteArray good = "<r><skip><x><y/></x></skip><k/></r>";
    Outline events(good, "skip");
    QCOMPARE(qd::xml::scanAnsi(good, events), ScanResult::Read);
    // The x and y inside skip are missing, while k after it is reported again.
    QCOMPARE(events.outline(), QByteArray("r(skip()k())"));
    QVERIFY(events.offsetsRight());

    // Here x is closed by y, inside the part that is not reported.
    const QByteArray bad = "<r><skip><x></y></skip></r>";
    Outline badEvents(bad, "skip");
    QCOMPARE(qd::xml::scanAnsi(bad, badEvents), ScanResult::Unsure);
}

QTEST_GUILESS_MAIN(TestScan)
#include "tst_scan.moc"
