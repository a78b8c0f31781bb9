#include "platform/codepage/codepage.h"
#include "platform/xml/xml.h"

#include <QTest>
#include <QThread>

using namespace qd;
using namespace qd::xml;

namespace {
// Expected output is written with \n for CR LF and \t for TAB, so the tables stay readable.
QString crlf(QString s) {
    return s.replace(u'\n', QStringLiteral("\r\n"));
}

Document parsed(const QString &text) {
    Document d;
    if (!d.loadXml(text))
        qWarning("parse failed: %s", qPrintable(d.parseError().reason));
    return d;
}
} // namespace

class TestXml : public QObject {
    Q_OBJECT
private slots:
    void serialiseLoaded_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("element-only and empty") << "<a><b>x</b><c></c></a>"
                                                << "<a>\n\t<b>x</b>\n\t<c/>\n</a>\n";
        QTest::newRow("declaration") << "<?xml version=\"1.0\"?><a/>"
                                     << "<?xml version=\"1.0\"?>\n<a/>\n";
        QTest::newRow("nested levels")
            << "<a><b><c><d>1</d></c></b><e/></a>"
            << "<a>\n\t<b>\n\t\t<c>\n\t\t\t<d>1</d>\n\t\t</c>\n\t</b>\n\t<e/>\n</a>\n";
        QTest::newRow("mixed content stays inline") << "<a><b>x<c><d>y</d></c>z</b></a>"
                                                    << "<a>\n\t<b>x<c><d>y</d></c>z</b>\n</a>\n";
        QTest::newRow("whitespace-only text dropped") << "<a>\r\n\t<b> </b>\n  <c>v</c>\n</a>"
                                                      << "<a>\n\t<b/>\n\t<c>v</c>\n</a>\n";
        QTest::newRow("escapes in text") << "<a>&lt;&amp;&gt;\"'</a>"
                                         << "<a>&lt;&amp;&gt;\"'</a>\n";
        QTest::newRow("escapes in attribute") << "<a k=\"&quot;&lt;&amp;'\"/>"
                                              << "<a k=\"&quot;&lt;&amp;'\"/>\n";
        QTest::newRow("line ends become CR LF") << "<a>1\r\n2\n3\r4</a>"
                                                << "<a>1\n2\n3\n4</a>\n";
        QTest::newRow("character reference for unencodable")
            << QString::fromUtf8("<a>Жё&#x263A;&#x1F600;\u00E9</a>")
            << QString::fromUtf8("<a>Жё&#9786;&#128512;&#233;</a>\n");
        QTest::newRow("comment and pi") << "<a><!--c--><?p d?></a>"
                                        << "<a>\n\t<!--c-->\n\t<?p d?>\n</a>\n";
        QTest::newRow("cdata is text") << "<a><b><![CDATA[<x>]]></b></a>"
                                       << "<a>\n\t<b><![CDATA[<x>]]></b>\n</a>\n";
        QTest::newRow("leading text spaces kept") << "<a>  x </a>"
                                                  << "<a>  x </a>\n";
    }
    void serialiseLoaded() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        Document d = parsed(input);
        QCOMPARE(d.xml(), crlf(expected));
        // The byte form is the same text through the code page.
        QCOMPARE(d.xmlAnsi(), codepage::fromUnicode(d.xml()));
        QByteArray streamed;
        d.writeAnsi([&](const char *p, qsizetype n) { streamed.append(p, n); });
        QCOMPARE(streamed, d.xmlAnsi());
        // Writing is stable: what was written reads back to the same text.
        QCOMPARE(parsed(d.xml()).xml(), d.xml());
    }

    // A tree built in memory with empty text nodes writes like the same tree read from its file.
    void builtTreeMatchesReloaded() {
        Document d;
        d.appendChild(d.createProcessingInstruction("xml", "version=\"1.0\""));
        Node root = d.appendChild(d.createElement("test"));
        root.appendChild(d.createTextNode("\r\n\t"));
        Node quest = root.appendChild(d.createElement("quest"));
        quest.appendChild(d.createTextNode(""));
        Node q = quest.appendChild(d.createElement("question"));
        q.appendChild(d.createTextNode("{\\rtf1 x}\r\n"));
        quest.appendChild(d.createElement("type")).appendChild(d.createTextNode(""));
        const QString expected =
            crlf("<?xml version=\"1.0\"?>\n<test>\n\t<quest>\n\t\t<question>{\\rtf1 x}\n"
                 "</question>\n\t\t<type/>\n\t</quest>\n</test>\n");
        QCOMPARE(d.xml(), expected);
        QCOMPARE(parsed(d.xml()).xml(), expected);
        // A node's own text: depth 0, no line end after it.
        QCOMPARE(quest.xml(),
                 crlf("<quest>\n\t<question>{\\rtf1 x}\n</question>\n\t<type/>\n</quest>"));
        QCOMPARE(q.firstChild().xml(), crlf("{\\rtf1 x}\n"));
    }

    // TAB, CR and LF in an attribute value are written as references: written raw, a reload
    // would turn them into blanks. In text they stay what they are (line ends as CR LF).
    void attributeBlanksSurviveReload_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("TAB") << "a\tb"
                             << "<e k=\"a&#9;b\">a\tb</e>";
        QTest::newRow("LF") << "line 1\nline 2"
                            << "<e k=\"line 1&#10;line 2\">line 1\r\nline 2</e>";
        QTest::newRow("CR LF") << "x\r\ny"
                               << "<e k=\"x&#13;&#10;y\">x\r\ny</e>";
        QTest::newRow("at the edges") << "\t v \n"
                                      << "<e k=\"&#9; v &#10;\">\t v \r\n</e>";
    }
    void attributeBlanksSurviveReload() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        Document d;
        Node e = d.appendChild(d.createElement("e"));
        e.setAttribute(u"k", value);
        e.setText(value);
        QCOMPARE(e.xml(), written);
        Document again = parsed(d.xml());
        QCOMPARE(again.documentElement().attribute(u"k"), value);
        QCOMPARE(again.xml(), d.xml());
        QCOMPARE(again.xmlAnsi(), codepage::fromUnicode(written) + "\r\n");
    }

    void nullHandles() {
        Node n;
        QVERIFY(n.isNull());
        QCOMPARE(n.text(), QString());
        QCOMPARE(n.xml(), QString());
        QVERIFY(n.child(u"x").isNull());
        QVERIFY(n.selectSingleNode(u"a/b").isNull());
        QCOMPARE(n.selectNodes(u"a").size(), 0);
        QCOMPARE(n.childCount(), 0);
        n.setText("x");
        n.setAttribute(u"a", "b");
        QVERIFY(n.appendChild(Document().createElement("x")).isNull());
        QVERIFY(n.ownerDocument().documentElement().isNull());
        Document d = parsed("<a/>");
        Node a = d.documentElement();
        QVERIFY(a.appendChild(Node()).isNull());
        QVERIFY(a.removeChild(Node()).isNull());
        QCOMPARE(d.xml(), crlf("<a/>\n"));
    }

    void parseErrors_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  \r\n ";
        QTest::newRow("truncated") << "<?xml version=\"1.0\"?><test><questions><quest>";
        QTest::newRow("cut in a tag") << "<test><ques";
        QTest::newRow("mismatched") << "<a><b></a></b>";
        QTest::newRow("two roots") << "<a/><b/>";
        QTest::newRow("text at top") << "hello <a/>";
        QTest::newRow("not xml") << "{\\rtf1 hello}";
        QTest::newRow("unquoted attribute") << "<a b=c/>";
        QTest::newRow("nested too deeply")
            << QString("<e>").repeated(300) + QString("</e>").repeated(300);
    }
    void parseErrors() {
        QFETCH(QString, input);
        Document d = parsed("<old/>");
        QVERIFY(!d.loadXml(input));
        QVERIFY(!d.parseError().ok);
        QVERIFY(!d.parseError().reason.isEmpty());
        QVERIFY(d.documentElement().isNull());
        QCOMPARE(d.xml(), QString());
        QVERIFY(d.loadXml(u"<a/>"));
        QVERIFY(d.parseError().ok);
    }

    // No DTD is read and no external entity fetched.
    void noEntityExpansion() {
        Document d;
        d.loadXml(u"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\"><!ENTITY f "
                  u"\"inner\">]><a>&e;&f;</a>");
        QVERIFY(!d.documentElement().text().contains(u"inner"));
        QVERIFY(!d.xml().contains(u"DOCTYPE"));
    }

    void elementText() {
        Document d = parsed("<a>1<b>2<c>3</c></b><!--no-->4<![CDATA[5]]></a>");
        QCOMPARE(d.documentElement().text(), QString("12345"));
        Node b = d.selectSingleNode(u"a/b");
        b.setText("new");
        QCOMPARE(d.xml(), crlf("<a>1<b>new</b><!--no-->4<![CDATA[5]]></a>\n"));
        b.setText("");
        QCOMPARE(b.childCount(), 1);
        QCOMPARE(b.xml(), QString("<b/>"));
    }

    // setChildText changes the first child of that name in place and appends a missing one at
    // the end, holding a text node even when the text is empty.
    void setChildText() {
        Document d = parsed("<a><b>1</b><c/><b>2</b></a>");
        Node a = d.documentElement();
        a.setChildText(u"b", "x");
        a.setChildText(u"d", "");
        a.setChildText(u"e", "y");
        QCOMPARE(d.xml(), crlf("<a>\n\t<b>x</b>\n\t<c/>\n\t<b>2</b>\n\t<d/>\n\t<e>y</e>\n</a>\n"));
        QCOMPARE(a.child(u"d").childCount(), 1);
        Node().setChildText(u"b", "z"); // a null node takes no change
    }

    // Children replaced by setText stay usable handles, leaves as well as subtrees.
    void setTextKeepsReplacedChildren() {
        Document d = parsed("<a><t>x<b>y</b><!--c-->z</t><u/></a>");
        Node t = d.selectSingleNode(u"a/t");
        const NodeList old = t.childNodes();
        QCOMPARE(old.size(), 4);
        t.setText("new");
        QCOMPARE(t.childCount(), 1);
        Node u = d.selectSingleNode(u"a/u");
        for (const Node &n : old) {
            QVERIFY(n.parentNode().isNull());
            QCOMPARE(u.appendChild(n), n);
        }
        QCOMPARE(d.xml(), crlf("<a>\n\t<t>new</t>\n\t<u>x<b>y</b><!--c-->z</u>\n</a>\n"));
    }

    void paths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found"); // texts joined by '|'
        QTest::newRow("child chain") << "questions/quest/type"
                                     << "0|1|2";
        QTest::newRow("index") << "questions/quest[2]/type"
                               << "1";
        QTest::newRow("index per parent") << "questions/quest/answer[2]"
                                          << "a2|c2";
        QTest::newRow("index beyond") << "questions/quest[9]"
                                      << "";
        QTest::newRow("star") << "options/*"
                              << "2|p";
        QTest::newRow("absolute") << "/test/options/version"
                                  << "2";
        QTest::newRow("dot and parent") << "options/./version/../pass"
                                        << "p";
        QTest::newRow("no match") << "nothing/here"
                                  << "";
        QTest::newRow("bad index") << "questions/quest[x]"
                                   << "";
        QTest::newRow("zero index") << "questions/quest[0]"
                                    << "";
    }
    void paths() {
        QFETCH(QString, path);
        QFETCH(QString, found);
        Document d = parsed(
            "<test><questions><quest><type>0</type><answer>a1</answer><answer>a2</answer></quest>"
            "<quest><type>1</type></quest><quest><type>2</type><answer>c1</answer>"
            "<answer>c2</answer></quest></questions><options><version>2</version>"
            "<pass>p</pass></options></test>");
        QStringList texts;
        for (const Node &n : d.documentElement().selectNodes(path))
            texts << n.text();
        QCOMPARE(texts.join(u'|'), found);
        const Node single = d.documentElement().selectSingleNode(path);
        QCOMPARE(single.text(), found.section(u'|', 0, 0));
    }

    void treeChanges() {
        Document d = parsed("<a><x/><y/></a>");
        Node a = d.documentElement();
        Node x = a.child(u"x");
        Node y = a.child(u"y");
        Node n = a.insertBefore(d.createElement("n"), y);
        QCOMPARE(d.xml(), crlf("<a>\n\t<x/>\n\t<n/>\n\t<y/>\n</a>\n"));
        QCOMPARE(n.previousSibling(), x);
        QCOMPARE(n.parentNode(), a);

        // A removed node keeps working and can go back in.
        Node removed = a.removeChild(x);
        QCOMPARE(removed, x);
        QVERIFY(x.parentNode().isNull());
        QVERIFY(x.nextSibling().isNull());
        x.setAttribute(u"k", "v");
        a.appendChild(x);
        QCOMPARE(d.xml(), crlf("<a>\n\t<n/>\n\t<y/>\n\t<x k=\"v\"/>\n</a>\n"));

        // Moving within the tree; a node cannot go into its own subtree.
        Node yChild = y.appendChild(d.createElement("c"));
        QVERIFY(yChild.appendChild(y).isNull());
        QVERIFY(y.appendChild(y).isNull());
        a.insertBefore(y, n);
        QCOMPARE(a.firstChild(), y);

        // Deep clone is independent of the original.
        Node clone = y.cloneNode(true);
        QVERIFY(clone.parentNode().isNull());
        clone.child(u"c").setText("changed");
        QCOMPARE(y.xml(), crlf("<y>\n\t<c/>\n</y>"));
        QCOMPARE(y.cloneNode(false).xml(), QString("<y/>"));

        // replaceChild
        a.replaceChild(clone, n);
        QCOMPARE(d.xml(), crlf("<a>\n\t<y>\n\t\t<c/>\n\t</y>\n\t<y>\n\t\t<c>changed</c>\n\t</"
                               "y>\n\t<x k=\"v\"/>\n</a>\n"));
        QVERIFY(n.parentNode().isNull());
        QCOMPARE(x.ownerDocument().documentElement(), a);
    }

    // Nodes made but not yet placed are invisible from the document.
    void unplacedNodesHidden() {
        Document d;
        d.createElement("loose").appendChild(d.createTextNode("hidden"));
        QVERIFY(d.node().firstChild().isNull());
        QVERIFY(d.documentElement().isNull());
        Node root = d.appendChild(d.createElement("root"));
        root.appendChild(d.createTextNode("shown"));
        QCOMPARE(d.node().firstChild(), root);
        QCOMPARE(d.node().lastChild(), root);
        QVERIFY(root.previousSibling().isNull());
        QCOMPARE(d.node().childCount(), 1);
        QCOMPARE(d.childNodes().size(), 1);
        QCOMPARE(d.node().text(), QString("shown"));
        QCOMPARE(d.selectNodes(u"*").size(), 1);
        QCOMPARE(d.xml(), crlf("<root>shown</root>\n"));
    }

    // A node made through one document can be appended into another; it arrives as a copy.
    void acrossDocuments() {
        Document made;
        Node el = made.createElement("quest");
        el.appendChild(made.createTextNode("t"));
        Document target = parsed("<questions/>");
        Node placed = target.documentElement().appendChild(el);
        QVERIFY(!placed.isNull());
        QCOMPARE(placed.ownerDocument().documentElement(), target.documentElement());
        QCOMPARE(target.xml(), crlf("<questions>\n\t<quest>t</quest>\n</questions>\n"));
        el.setText("other");
        QCOMPARE(placed.text(), QString("t"));
    }

    // Handles taken before a reload stay safe to use; the document shows the new content.
    void handlesSurviveReload() {
        Document d = parsed("<a><b>old</b></a>");
        Document alias = d;
        Node b = d.selectSingleNode(u"a/b");
        QVERIFY(d.loadXml(u"<n/>"));
        QCOMPARE(alias.documentElement().nodeName(), QString("n"));
        QCOMPARE(b.text(), QString("old"));
        b.setText("still");
        QCOMPARE(b.ownerDocument().xml(), crlf("<a>\n\t<b>still</b>\n</a>\n"));
        QCOMPARE(d.xml(), crlf("<n/>\n"));
    }

    void ansiLoad() {
        codepage::setCurrent(1251);
        Document d;
        QVERIFY(d.loadAnsi(QByteArray("<a k=\"\xC0\">\xC6\xB8 \x98</a>")));
        QCOMPARE(d.documentElement().text(),
                 QString::fromUtf8("Жё ") + codepage::toUnicode("\x98"));
        QCOMPARE(d.xmlAnsi(), QByteArray("<a k=\"\xC0\">\xC6\xB8 \x98</a>\r\n"));
        // Error positions count bytes of the input, not of the converted text.
        const QByteArray bad("<a>\xC0\xC0\xC0\xC0</b>");
        QVERIFY(!d.loadAnsi(bad));
        QVERIFY(d.parseError().offset >= 7 && d.parseError().offset <= bad.size());
    }

    // Nesting is counted as the text passes: only real tags count, and the limit is exact.
    void nestingLimit_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("loads");
        auto nested = [](int levels, const QString &open, const QString &inner = QString()) {
            return open.repeated(levels) + inner + QString("</e>").repeated(levels);
        };
        QTest::newRow("at the limit") << nested(256, "<e>", "x") << true;
        QTest::newRow("one level more") << nested(257, "<e>") << false;
        QTest::newRow("empty tags do not nest")
            << "<a>" + QString("<e/><e k=\"1\"/>").repeated(300) + "</a>" << true;
        QTest::newRow("quoted > and / in attributes") << nested(257, "<e k=\"/>\" j='/'>") << false;
        QTest::newRow("quoted, at the limit") << nested(256, "<e k=\"/>\" j='>'>") << true;
        QTest::newRow("no tags in comments, CDATA, instructions or text")
            << "<a>" +
                   QString("<!--<e>--><!-- - -><e> --><![CDATA[<e>]]]><?pi <e>?><?q ?? ><e>?>a > b")
                       .repeated(300) +
                   "</a>"
            << true;
        QTest::newRow("declaration and comment before the root")
            << "<?xml version=\"1.0\"?><!--<e>-->" + nested(256, "<e>") << true;
        // The parser stops at a NUL byte: what follows is not counted either.
        QTest::newRow("tags after a NUL byte")
            << "<a>x</a>" + QString(QChar(0)) + QString("<e>").repeated(300) << true;
        QTest::newRow("document type, at the limit")
            << "<!DOCTYPE e [<!ELEMENT e ANY><!-- > -->]>" + nested(256, "<e>", "x") << true;
        QTest::newRow("document type, one level more")
            << "<!DOCTYPE e [<!ELEMENT e ANY>]>" + nested(257, "<e>") << false;
    }
    void nestingLimit() {
        QFETCH(QString, input);
        QFETCH(bool, loads);
        Document d;
        QCOMPARE(d.loadXml(input), loads);
        if (!loads)
            QCOMPARE(d.parseError().reason, QString("Elements are nested too deeply."));
        // The same from ANSI bytes, whole and in pieces of every small size: a piece may end
        // anywhere in a tag, a comment or a quoted value.
        codepage::setCurrent(1251);
        const QByteArray ansi = codepage::fromUnicode(input);
        Document whole;
        QCOMPARE(whole.loadAnsi(ansi), loads);
        QCOMPARE(whole.xml(), d.xml());
        for (int size : {1, 2, 3, 7, 4096}) {
            AnsiText text;
            for (qsizetype at = 0; at < ansi.size(); at += size)
                text.append(
                    QByteArrayView(ansi).sliced(at, std::min<qsizetype>(size, ansi.size() - at)));
            QCOMPARE(text.size(), ansi.size());
            Document pieces;
            QCOMPARE(pieces.loadAnsi(std::move(text)), loads);
            QCOMPARE(pieces.xml(), d.xml());
        }
    }

    // Text handed in pieces is converted as the whole is, and a parse error points into the
    // input: exactly where the text was plain ASCII, else at the start of its 4 KB block.
    void ansiPieces_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("exact");
        QTest::newRow("well-formed, Cyrillic across pieces")
            << QByteArray("<a k=\"\xC6\xB8\">") +
                   QByteArray("\xF2\xE5\xEA\xF1\xF2 ").repeated(2000) + "</a>"
            << true;
        QTest::newRow("error after plain text")
            << QByteArray("<a>") + QByteArray("x").repeated(9000) + "</b>" << true;
        QTest::newRow("error after Cyrillic text")
            << QByteArray("<a>") + QByteArray("\xF2").repeated(9000) + "</b>" << false;
    }
    void ansiPieces() {
        QFETCH(QByteArray, input);
        QFETCH(bool, exact);
        codepage::setCurrent(1251);
        Document whole;
        const bool ok = whole.loadAnsi(input);
        AnsiText text(input.size());
        for (qsizetype at = 0; at < input.size(); at += 1000)
            text.append(
                QByteArrayView(input).sliced(at, std::min<qsizetype>(1000, input.size() - at)));
        Document pieces;
        QCOMPARE(pieces.loadAnsi(std::move(text)), ok);
        if (ok) {
            QCOMPARE(pieces.xmlAnsi(), input + "\r\n");
            QCOMPARE(pieces.xml(), whole.xml());
            return;
        }
        const qsizetype at = whole.parseError().offset;
        QVERIFY(at > 9000 && at <= input.size());
        QCOMPARE(pieces.parseError().reason, whole.parseError().reason);
        if (exact)
            QCOMPARE(pieces.parseError().offset, at);
        else
            QCOMPARE(pieces.parseError().offset, at / 4096 * 4096);
    }

    // Deep nesting must not exhaust the stack in parse, text, serialise, copy or teardown.
    void deepNesting() {
        // Far beyond the nesting limit: refused, quickly and without a crash.
        const int tooDeep = 1000000;
        Document refused;
        QVERIFY(
            !refused.loadXml(QString("<e>").repeated(tooDeep) + QString("</e>").repeated(tooDeep)));
        QVERIFY(refused.documentElement().isNull());
        // At the limit: loads and writes.
        Document d;
        QVERIFY(d.loadXml(QString("<e>").repeated(255) + "x" + QString("</e>").repeated(255)));
        QCOMPARE(d.documentElement().text(), QString("x"));

        // A deep tree built in memory (mixed content, so written inline), handled on a thread with
        // a small stack so that any recursion over the depth would crash here.
        const int depth = 5000;
        bool done = false;
        QThread *worker = QThread::create([&] {
            Document built;
            Node n = built.appendChild(built.createElement("e"));
            for (int i = 0; i < depth; ++i) {
                n.appendChild(built.createTextNode("t"));
                n = n.appendChild(built.createElement("e"));
            }
            Node root = built.documentElement();
            if (root.text().size() != depth || root.xmlAnsi().size() != qsizetype(depth) * 8 + 4)
                return;
            Node copy = root.cloneNode(true);
            if (copy.xml().size() != qsizetype(depth) * 8 + 4)
                return;
            root.setText("flat");
            done = built.xml() == crlf("<e>flat</e>\n");
        });
        worker->setStackSize(256 * 1024);
        worker->start();
        QVERIFY(worker->wait(60000));
        delete worker;
        QVERIFY(done);
    }
};

QTEST_GUILESS_MAIN(TestXml)
#include "tst_xml.moc"
