// Adding a last child to a serialised document from its first and last bytes: the result equals
// what the serialiser writes for the whole grown document, and documents that do not start and
// end with their root are refused.
#include "platform/xml/splice.h"
#include "platform/xml/xml.h"

#include <QTest>

using namespace qd::xml;

namespace {

// Expects bare line feeds: a "\r\n" already in the text would become "\r\r\n".
QByteArray crlf(QByteArray s) {
    return s.replace("\n", "\r\n");
}

// The document grown by the splice, from pieces of the given sizes.
QByteArray grown(const QByteArray &doc, const QByteArray &lines, qsizetype headSize,
                 qsizetype tailSize, QString *error = nullptr) {
    // A tail size larger than the document gives the whole document from offset 0, so for small
    // documents head and tail overlap.
    const qsizetype tailFrom = std::max<qsizetype>(0, doc.size() - tailSize);
    const Splice s = appendChildSplice(QByteArrayView(doc).first(std::min(headSize, doc.size())),
                                       QByteArrayView(doc).sliced(tailFrom), tailFrom, doc.size(),
                                       "results", lines);
    // A refusal gives an empty result, which the refused test relies on; a successful splice is
    // never empty in these tables.
    if (!s.ok()) {
        if (error)
            *error = s.error;
        return {};
    }
    // The splice replaces everything from its offset on, so its bytes must hold the new child and
    // also the closing tag with whatever followed it.
    return doc.first(s.offset) + s.bytes;
}

// The load result is not checked: a malformed text gives a null element.
Node element(Document &d, const QString &xml) {
    d.loadXml(xml);
    return d.documentElement();
}

} // namespace

class TestSplice : public QObject {
    Q_OBJECT
private slots:
    void childLinesAreTheSerialisersLines_data() {
        QTest::addColumn<QString>("child");
        QTest::newRow("inline") << "<r>x</r>";
        QTest::newRow("empty") << "<r/>";
        QTest::newRow("nested") << "<r><info><u>a\r\nb</u></info><q><a><s>1</s></a></q></r>";
        QTest::newRow("attributes and mixed") << "<r k=\"v&quot;\"><i>x<b>y</b></i></r>";
    }
    // The child is read as a root of its own but must be written as a line one level down. For
    // <r/> both ways have to give "\t<r/>\r\n" between the old child and the closing tag.
    void childLinesAreTheSerialisersLines() {
        QFETCH(QString, child);
        Document one;
        const Node c = element(one, child);
        Document whole;
        whole.loadXml(QStringLiteral("<results><old/>%1</results>").arg(child));
        const QByteArray expected = whole.xmlAnsi();
        // The grown document written whole, and the old one grown by the splice, agree.
        Document old;
        old.loadXml(QStringLiteral("<results><old/></results>"));
        QCOMPARE(grown(old.xmlAnsi(), childLines(c), 4096, 65536), expected);
    }

    void grownDocuments_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QByteArray>("expected");
        // The sizes are int because the literals in the rows are, and Qt Test wants column, value
        // and QFETCH to agree on the type.
        QTest::addColumn<int>("headSize");
        QTest::addColumn<int>("tailSize");
        const QByteArray decl = "<?xml version=\"1.0\"?>\n";
        QTest::newRow("serialiser layout")
            << crlf(decl + "<results>\n\t<a/>\n</results>\n")
            << crlf(decl + "<results>\n\t<a/>\n\t<n/>\n</results>\n") << 4096 << 65536;
        // The document has 53 bytes. The head ends at 41, right where the 12 bytes of
        // "</results>\r\n" begin, so the line end before the closing tag is seen only in the head.
        QTest::newRow("tail of just the closing tag")
            << crlf(decl + "<results>\n\t<a/>\n</results>\n")
            << crlf(decl + "<results>\n\t<a/>\n\t<n/>\n</results>\n") << 41 << 12;
        QTest::newRow("empty root")
            << crlf(decl + "<results/>\n") << crlf(decl + "<results>\n\t<n/>\n</results>\n") << 4096
            << 65536;
        // The "/>" inside the quotes must not be taken for the end of the tag. The real one is
        // opened up to hold the child, and no line end is added after the root as there was none.
        QTest::newRow("empty root with an attribute")
            << QByteArray("<results v=\"a/>\"/>") << crlf("<results v=\"a/>\">\n\t<n/>\n</results>")
            << 4096 << 65536;
        QTest::newRow("one line") << QByteArray("<results><a/></results>")
                                  << crlf("<results><a/>\n\t<n/>\n</results>") << 4096 << 65536;
        // Of 23 bytes the head has the first 9 and the tail the last 10, so <a/> is in neither.
        // The result must still equal that of the row above.
        QTest::newRow("one line, tail at the tag")
            << QByteArray("<results><a/></results>") << crlf("<results><a/>\n\t<n/>\n</results>")
            << 9 << 10;
        // Existing line feeds stay as they are; only the added line ends in CR LF.
        QTest::newRow("line feeds")
            << QByteArray("<results>\n<a/>\n</results>\n")
            << QByteArray("<results>\n<a/>\n\t<n/>\r\n</results>\n") << 4096 << 65536;
        // Only the second part goes through crlf, since the line feed before the root must come
        // out unchanged.
        QTest::newRow("comment and instruction first")
            << QByteArray("<!-- c --><?p x?>\n<results></results>")
            << QByteArray("<!-- c --><?p x?>\n<results>") + crlf("\n\t<n/>\n</results>") << 4096
            << 65536;
    }
    void grownDocuments() {
        QFETCH(QByteArray, doc);
        QFETCH(QByteArray, expected);
        QFETCH(int, headSize);
        QFETCH(int, tailSize);
        QString error;
        QCOMPARE(grown(doc, "\t<n/>\r\n", headSize, tailSize, &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::newRow("other root") << QByteArray("<test><questions/></test>");
        // The name has to be compared to its end, not just by its first letters.
        QTest::newRow("root name that starts the same") << QByteArray("<resultsx></resultsx>");
        QTest::newRow("no closing tag at the end") << QByteArray("<results><a/>");
        QTest::newRow("text after the root") << QByteArray("<results></results>junk");
        // Well-formed XML, yet refused: after the root only blanks such as the final line end may
        // follow.
        QTest::newRow("comment after the root") << QByteArray("<results></results><!---->");
        QTest::newRow("closing tag of another element") << QByteArray("<results><a></a>");
        QTest::newRow("empty root with more after it") << QByteArray("<results/><x/>");
        QTest::newRow("document type") << QByteArray("<!DOCTYPE results><results></results>");
        QTest::newRow("not XML") << QByteArray("\x01\x02\x03 hello");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("declaration cut short") << QByteArray("<?xml version=");
        // The only '>' is inside the quoted value, so the start tag never ends.
        QTest::newRow("start tag cut short") << QByteArray("<results a=\">\"");
    }
    void refused() {
        QFETCH(QByteArray, doc);
        QString error;
        // These sizes cover each document whole, so the refusal comes from its content and not
        // from a cut piece.
        QVERIFY(grown(doc, "\t<n/>\r\n", 4096, 65536, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // A head too short to hold the start tag reads as no root, not as a wrong one.
    void headCutBeforeTheRoot() {
        const QByteArray doc = "<?xml version=\"1.0\"?>\r\n<results>\r\n</results>\r\n";
        // Ten bytes end inside the declaration, at "<?xml vers".
        QCOMPARE(probeRoot(QByteArrayView(doc).first(10)).kind, RootStart::Kind::Unknown);
        const RootStart r = probeRoot(doc);
        QCOMPARE(r.kind, RootStart::Kind::Open);
        QCOMPARE(r.name, QByteArray("results"));
        // The end lies just past the '>' of the start tag: the closing tag is at 34, less 2 for
        // the CR LF, which gives 32.
        QCOMPARE(r.end, doc.indexOf("</results>") - 2);
    }
};

QTEST_GUILESS_MAIN(TestSplice)
#include "tst_splice.moc"
