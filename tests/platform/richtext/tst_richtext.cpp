/*
 * Drives the rich text editor and the read-only viewer through their public calls, simulated keys,
 * the clipboard and rendered pixels. The editor tests typically load RTF, set a range with select,
 * act on it, and then compare text and formats; a position counts a paragraph break as one
 * character, although Text() writes it as two. The clipboard is shared by the whole program, so it
 * is emptied before each test. The viewer tests compare drawn ink and content size before and
 * after zooming, and follow which document object is on show. Tests of focus or drawing first wait
 * for their window to become active or exposed.
 */
#include "platform/richtext/richtext.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <climits>
#include <optional>

using qd::RichTextBox;
using qd::RichTextView;
using Align = qd::rtf::Alignment;

// addColumn and QFETCH carry values through QVariant, so each optional type used as a table column
// has to be declared here. The optional colour is only compared directly and needs no declaration.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<Align>)

namespace {

// Two paragraphs with runs that differ in every attribute the box reports:
//   "AA" Arial 12 | "BB" Arial 12 bold | "CC" Courier New 12 red   (centred)
//   "DD" Arial 12 italic underlined | "EE" Arial 16 italic underlined   (right-aligned)
const QString kRuns = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\pard\\qc\\f0\\fs24 AA\\b BB\\b0\\f1\\cf1 CC\\cf0\\f0\\par"
    "\\pard\\qr\\i\\ul DD\\fs32 EE}");
// Positions in kRuns: A0 A1 B2 B3 C4 C5 \r6 D7 D8 E9 E10.

QString rtfOfBold(const QString &text) {
    // The inner braces confine \b to the text. The text goes in unescaped, so a backslash or brace
    // in it would be read as RTF.
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 {\\b %1}}").arg(text);
}

// A complete RTF document around body.
QString rtfDocument(const QString &body) {
    // Control words in body take effect, since it is inserted unescaped. Without words of its own
    // it is Arial 12, as \fs counts half points.
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 %1}").arg(body);
}

// The alignment of each paragraph: L left, R right, C centred, J justified.
QString alignments(const QTextDocument &doc) {
    QString out;
    // Walks the blocks in document order, so the string has one letter for each paragraph, empty
    // ones included: a left paragraph followed by a centred one gives "LC".
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        // Left comes last as the fallback, so a block with no horizontal flag set is also reported
        // as L.
        out += a & Qt::AlignHCenter   ? u'C'
               : a & Qt::AlignJustify ? u'J'
               : a & Qt::AlignRight   ? u'R'
                                      : u'L';
    }
    return out;
}

// Selects the positions from (included) to to (excluded). The start must be set first, because the
// length is counted from it. A to beyond the end is cut off by the box, which selectionClamps
// checks.
void select(RichTextBox &box, int from, int to) {
    box.setSelStart(from);
    box.setSelLength(to - from);
}

// Ink bounding box of everything that is not the background.
QRect inkBox(const QImage &image, const QColor &background) {
    // Starts as a null rectangle. Uniting it with the first ink pixel gives just that pixel, and
    // an image without ink returns it still empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The three channel differences are added up, 765 at most, and have to exceed 200, so
            // the faint edge pixels of smoothed glyphs do not widen the box. The dark picture on
            // white gives 255 + 255 + 127 = 637 and counts as ink.
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                    qAbs(c.blue() - background.blue()) >
                200)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A document holding only a 40 x 20 pixel dark picture.
QString pictureRtf() {
    // The picture is encoded as PNG in memory and written as hex digits, the text form in which
    // RTF holds binary data.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The goal sizes are in twips, 1440 to the inch: 600 by 300 twips is 40 by 20 pixels at 96
    // dots per inch, so the picture has its natural size there.
    return QStringLiteral("{\\rtf1\\ansi\\pard{\\pict\\pngblip\\picw40\\pich20\\picwgoal600"
                          "\\pichgoal300 %1}\\par}")
        .arg(QString::fromLatin1(png.toHex()));
}

// Grabs the viewport rather than the whole view, so the frame and the scroll bars never count as
// ink.
QImage render(RichTextView &view) {
    return view.viewport()->grab().toImage();
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data fills the
// table for the test of the same name, which then runs once for each row, with init called before
// every run.
class TestRichText : public QObject {
    Q_OBJECT

private slots:
    // A paste test would otherwise see what an earlier test or row had copied.
    void init() { QApplication::clipboard()->clear(); }

    // --- the editable box: content --------------------------------------------------------

    void textRtfRoundTrip() {
        RichTextBox source;
        source.setTextRTF(kRuns);
        // The \par between the two paragraphs comes out as \r\n. Loading leaves the insertion
        // point at the start with nothing selected.
        QCOMPARE(source.Text(), QStringLiteral("AABBCC\r\nDDEE"));
        QCOMPARE(source.SelStart(), 0);
        QCOMPARE(source.SelLength(), 0);

        RichTextBox copy;
        // The second box sees only what the first one wrote, so a format lost in writing or in
        // reading shows up below. The ranges are the positions listed under kRuns.
        copy.setTextRTF(source.TextRTF());
        QCOMPARE(copy.Text(), source.Text());
        select(copy, 2, 4);
        QCOMPARE(copy.SelBold(), std::optional<bool>(true));
        select(copy, 4, 6);
        QCOMPARE(copy.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
        QCOMPARE(copy.SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
        select(copy, 9, 11);
        QCOMPARE(copy.SelFontSize(), std::optional<double>(16));
        QCOMPARE(copy.SelAlignment(), std::optional<Align>(Align::Right));
    }

    void plainTextProperty() {
        RichTextBox box;
        box.setText(QStringLiteral("one\r\ntwo\nthree"));
        // Both \r\n and a lone \n make one break, hence three blocks. Text() then writes each
        // break as \r\n, whichever form came in.
        QCOMPARE(box.document()->blockCount(), 3);
        QCOMPARE(box.Text(), QStringLiteral("one\r\ntwo\r\nthree"));
        // Text that looks like RTF is still only text.
        box.setText(QStringLiteral("{\\rtf1 {\\b x}}"));
        QCOMPARE(box.Text(), QStringLiteral("{\\rtf1 {\\b x}}"));
        // Setting RTF that is not RTF reads it as plain text.
        box.setTextRTF(QStringLiteral("just words"));
        QCOMPARE(box.Text(), QStringLiteral("just words"));
    }

    void selectionClamps_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("wantStart");
        QTest::addColumn<int>("wantLength");
        QTest::addColumn<QString>("wantText");
        // "abc" paragraph "de": 6 characters, the paragraph break counting one.
        QTest::newRow("inside") << 1 << 2 << 1 << 2 << "bc";
        QTest::newRow("across the break") << 2 << 3 << 2 << 3 << "c\r\nd";
        // Start 5 leaves one character before the end at 6, so a length of 10 is cut to 1.
        QTest::newRow("length past the end") << 5 << 10 << 5 << 1 << "e";
        // The start is moved to 0 before the length is applied, so two characters are still
        // selected, not the part of -3 to -1 that lies in the text.
        QTest::newRow("negative start") << -3 << 2 << 0 << 2 << "ab";
        QTest::newRow("start past the end") << 10 << 1 << 6 << 0 << "";
        QTest::newRow("negative length") << 2 << -1 << 2 << 0 << "";
        // Adding 1 and INT_MAX would overflow an int, so the length has to be limited by what is
        // left, 6 - 1 = 5, without forming that sum.
        QTest::newRow("largest length") << 1 << INT_MAX << 1 << 5 << "bc\r\nde";
    }
    void selectionClamps() {
        QFETCH(int, start);
        QFETCH(int, length);
        RichTextBox box;
        box.setText(QStringLiteral("abc\r\nde"));
        // The order matters: the length is limited by the distance from the start set here to the
        // end of the text.
        box.setSelStart(start);
        box.setSelLength(length);
        QTEST(box.SelStart(), "wantStart");
        QTEST(box.SelLength(), "wantLength");
        QTEST(box.SelText(), "wantText");
    }

    // Replacing a token the way the page builders do: a plain value takes the token's format,
    // an RTF value keeps its own, and the insertion point ends after the value.
    void replaceSelection() {
        RichTextBox box;
        box.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 No \\ul "
                                      "?01?\\ulnone  and ?02?.}"));
        select(box, 3, 7);
        QCOMPARE(box.SelText(), QStringLiteral("?01?"));
        // "12" is not RTF, so it goes in as plain text and takes the underline of the token it
        // replaces.
        box.setSelRTF(QStringLiteral("12"));
        QCOMPARE(box.Text(), QStringLiteral("No 12 and ?02?."));
        QCOMPARE(box.SelStart(), 5);
        QCOMPARE(box.SelLength(), 0);
        select(box, 3, 5);
        QCOMPARE(box.SelUnderline(), std::optional<bool>(true));

        // The first value is two characters shorter than its token, so the second token has moved
        // from 12 to 16 down to 10 to 14.
        select(box, 10, 14);
        box.setSelRTF(rtfOfBold(QStringLiteral("bold")));
        QCOMPARE(box.Text(), QStringLiteral("No 12 and bold."));
        // A fragment without a paragraph break must join the line it is put into and not split it.
        QCOMPARE(box.document()->blockCount(), 1);
        QCOMPARE(box.SelStart(), 14);
        select(box, 10, 14);
        QCOMPARE(box.SelBold(), std::optional<bool>(true));
        // The token was not underlined and the value's own RTF does not ask for it, so the
        // underline of the first value must not spread here.
        QCOMPARE(box.SelUnderline(), std::optional<bool>(false));

        select(box, 0, 2);
        box.setSelText(QStringLiteral("Number"));
        QCOMPARE(box.Text(), QStringLiteral("Number 12 and bold."));
        QCOMPARE(box.SelStart(), 6);
        QCOMPARE(box.SelLength(), 0);
    }

    void selRtfCarriesFormats() {
        RichTextBox source;
        source.setTextRTF(kRuns);
        select(source, 2, 6); // "BB" bold, "CC" red Courier
        const QString fragment = source.SelRTF();
        // The selection is written as a complete RTF document. That is how setSelRTF below can
        // tell it from plain text.
        QVERIFY(fragment.startsWith(QStringLiteral("{\\rtf")));

        RichTextBox target;
        target.setText(QStringLiteral("[]"));
        target.setSelStart(1);
        // The insertion point is between the brackets, so the four letters land at 1 to 5: "BB" at
        // 1 to 3 and "CC" at 3 to 5.
        target.setSelRTF(fragment);
        QCOMPARE(target.Text(), QStringLiteral("[BBCC]"));
        select(target, 1, 3);
        QCOMPARE(target.SelBold(), std::optional<bool>(true));
        select(target, 3, 5);
        QCOMPARE(target.SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
        QCOMPARE(target.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
    }

    // --- the editable box: formats of the selection ---------------------------------------

    void selectionFormats_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<std::optional<bool>>("bold");
        QTest::addColumn<std::optional<bool>>("italic");
        QTest::addColumn<std::optional<bool>>("underline");
        QTest::addColumn<std::optional<QString>>("font");
        QTest::addColumn<std::optional<double>>("size");
        QTest::addColumn<std::optional<Align>>("alignment");
        // The mixed values are left empty on purpose: an empty optional is the box's answer when
        // the selection holds more than one value of a format.
        const std::optional<bool> on = true, off = false, mixedB;
        const std::optional<QString> arial = QStringLiteral("Arial"), mixedF;
        const std::optional<double> pt12 = 12.0, mixedS;
        const std::optional<Align> centre = Align::Center, right = Align::Right, mixedA;
        QTest::newRow("plain run") << 0 << 2 << off << off << off << arial << pt12 << centre;
        QTest::newRow("bold run") << 2 << 4 << on << off << off << arial << pt12 << centre;
        QTest::newRow("plain and bold")
            << 0 << 4 << mixedB << off << off << arial << pt12 << centre;
        // "BB" is bold Arial and "CC" is plain Courier New, so weight and font are both mixed,
        // while size and alignment are still shared.
        QTest::newRow("two fonts") << 2 << 6 << mixedB << off << off << mixedF << pt12 << centre;
        // "DD" and "EE" differ in size alone, so this row shows that one mixed format leaves the
        // others known.
        QTest::newRow("two sizes") << 7 << 11 << off << on << on << arial << mixedS << right;
        QTest::newRow("two paragraphs")
            << 0 << 11 << mixedB << mixedB << mixedB << mixedF << mixedS << mixedA;
        // An empty selection at 4 lies between bold Arial and red Courier New. It reports the
        // character before it, the one whose format typed text would take.
        QTest::newRow("insertion point after bold")
            << 4 << 4 << on << off << off << arial << pt12 << centre;
    }
    void selectionFormats() {
        QFETCH(int, from);
        QFETCH(int, to);
        RichTextBox box;
        box.setTextRTF(kRuns);
        select(box, from, to);
        QTEST(box.SelBold(), "bold");
        QTEST(box.SelItalic(), "italic");
        QTEST(box.SelUnderline(), "underline");
        QTEST(box.SelFontName(), "font");
        QTEST(box.SelFontSize(), "size");
        QTEST(box.SelAlignment(), "alignment");
    }

    void settingFormats() {
        RichTextBox box;
        box.setTextRTF(kRuns);
        // Covers plain "AA" and bold "BB", so each setter has to make a mixed range uniform.
        select(box, 0, 4);
        box.setSelBold(true);
        box.setSelItalic(true);
        box.setSelUnderline(true);
        box.setSelFontName(QStringLiteral("Courier New"));
        box.setSelFontSize(20);
        box.setSelColor(QColor(0, 128, 0));
        // Setting a format must leave the selection alone, or the next setter in a row of calls
        // would work on another range.
        QCOMPARE(box.SelStart(), 0);
        QCOMPARE(box.SelLength(), 4);
        QCOMPARE(box.SelBold(), std::optional<bool>(true));
        QCOMPARE(box.SelItalic(), std::optional<bool>(true));
        QCOMPARE(box.SelUnderline(), std::optional<bool>(true));
        QCOMPARE(box.SelFontName(), std::optional<QString>(QStringLiteral("Courier New")));
        QCOMPARE(box.SelFontSize(), std::optional<double>(20));
        QCOMPARE(box.SelColor(), std::optional<QColor>(QColor(0, 128, 0)));
        // The rest of the paragraph kept its own formats.
        select(box, 4, 6);
        QCOMPARE(box.SelBold(), std::optional<bool>(false));
        QCOMPARE(box.SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
        select(box, 0, 6);
        // The range now holds green and red text, so there is no single colour to report.
        QCOMPARE(box.SelColor(), std::optional<QColor>());

        // Alignment goes to every paragraph the selection touches.
        select(box, 5, 8);
        // The range runs from the second C at 5, over the break at 6, to the first D at 7, so it
        // touches both paragraphs without covering either. One was centred and the other
        // right-aligned, and both must end up left.
        box.setSelAlignment(Align::Left);
        QCOMPARE(box.SelAlignment(), std::optional<Align>(Align::Left));
        QCOMPARE(box.document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);

        // A size that is no size changes nothing.
        select(box, 0, 4);
        box.setSelFontSize(0);
        QCOMPARE(box.SelFontSize(), std::optional<double>(20));
    }

    // Without a selection a format applies to what is typed next, as with the toolbar buttons.
    void formatAtInsertionPoint() {
        RichTextBox box;
        box.setText(QStringLiteral("ab"));
        box.setSelStart(2);
        box.setSelBold(true);
        box.setSelFontSize(18);
        // The keys are sent straight to the box, so it needs neither a window nor the focus.
        QTest::keyClicks(&box, QStringLiteral("cd"));
        QCOMPARE(box.Text(), QStringLiteral("abcd"));
        select(box, 2, 4);
        QCOMPARE(box.SelBold(), std::optional<bool>(true));
        QCOMPARE(box.SelFontSize(), std::optional<double>(18));
        // The two letters that were there before must not have picked up the pending bold.
        select(box, 0, 2);
        QCOMPARE(box.SelBold(), std::optional<bool>(false));
    }

    // --- the editable box: signals, focus, locking ----------------------------------------

    void changeAndSelectionSignals() {
        RichTextBox box;
        QSignalSpy change(&box, &RichTextBox::Change);
        QSignalSpy selChange(&box, &RichTextBox::SelChange);
        box.setTextRTF(kRuns);
        // How many Change signals one load gives is left open; it only has to be announced at
        // least once.
        QVERIFY(change.count() >= 1);

        // Loading may have moved the selection, so the count starts afresh before the exact
        // numbers below.
        selChange.clear();
        box.setSelStart(3);
        QCOMPARE(selChange.count(), 1);
        box.setSelStart(3); // nowhere new
        QCOMPARE(selChange.count(), 1);
        box.setSelLength(2);
        QCOMPARE(selChange.count(), 2);
        // With 3 to 5 selected, the arrow key drops the selection. That is a single change,
        // although both start and length may differ afterwards.
        QTest::keyClick(&box, Qt::Key_Right);
        QCOMPARE(selChange.count(), 3);

        change.clear();
        // Selects a character range first, so that setting bold changes the document itself and
        // not just the format of the next typed text.
        box.setSelLength(2);
        box.setSelBold(true);
        QVERIFY(change.count() >= 1);
        change.clear();
        QTest::keyClicks(&box, QStringLiteral("x"));
        QVERIFY(change.count() >= 1);
    }

    // Tab is typed into the box; Ctrl+Tab and Ctrl+Shift+Tab (Backtab, as X delivers it) leave
    // it for the next and the previous control.
    void tabKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus"); // objectName of the control that has the focus after
        QTest::addColumn<QString>("text");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "box"
                             << "ab\t";
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "after"
                                  << "ab";
        QTest::newRow("Ctrl+Shift+Tab")
            << int(Qt::Key_Tab) << int(Qt::ControlModifier | Qt::ShiftModifier) << "before"
            << "ab";
        QTest::newRow("Ctrl+Shift+Backtab")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << "before"
            << "ab";
    }
    void tabKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Qt's focus chain follows the order in which the children are created. Before, box and
        // after have to be made in this order for Ctrl+Tab and Ctrl+Shift+Tab to reach the
        // expected neighbours.
        auto *before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        auto *box = new RichTextBox(&window);
        box->setObjectName(QStringLiteral("box"));
        auto *after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        // The casts give the braced list a single element type; with two different pointer types
        // the loop would not compile.
        for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(box),
                           static_cast<QWidget *>(after)})
            layout->addWidget(w);
        window.show();
        // Focus only moves between the widgets of an active window, so sending keys earlier would
        // make the result depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("ab"));
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(QApplication::focusWidget());
        QTEST(QApplication::focusWidget()->objectName(), "focus");
        QTEST(box->Text(), "text");
    }

    void focusSignals() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new RichTextBox;
        auto *other = new RichTextBox;
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus starts in the other box, and the spies are made only after that, so the focus
        // changes of opening the window are not counted.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QSignalSpy got(box, &RichTextBox::GotFocus);
        QSignalSpy lost(box, &RichTextBox::LostFocus);
        box->setFocus();
        QTRY_COMPARE(got.count(), 1);
        other->setFocus();
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(got.count(), 1);

        // Another window taking the focus and giving it back is no move between controls.
        box->setFocus();
        QTRY_COMPARE(got.count(), 2);
        // A second top-level window takes the activation away while the box stays the focus widget
        // of its own window.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // Waits until the box has really lost the keyboard focus. Without this the unchanged
        // counts below could hold simply because nothing had happened yet.
        QTRY_VERIFY(!box->hasFocus());
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(box->hasFocus());
        // The counts stay at one loss and two gains, those from the moves between the two boxes.
        QCOMPARE(lost.count(), 1);
        QCOMPARE(got.count(), 2);
    }

    void lockedBlocksTyping() {
        RichTextBox box;
        box.setText(QStringLiteral("fixed"));
        box.setLocked(true);
        QVERIFY(box.Locked());
        box.setSelStart(5);
        // Typing, deleting backwards and splitting the paragraph are tried in turn at the end of
        // the text, where each would otherwise change it.
        QTest::keyClicks(&box, QStringLiteral("typed"));
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.Text(), QStringLiteral("fixed"));
        select(box, 0, 2);
        QTest::keyClick(&box, Qt::Key_Delete);
        // Cutting would remove the selected letters just as Delete would, so it has to be refused
        // as well.
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box.Text(), QStringLiteral("fixed"));

        // Still selectable with the keyboard, and still changed by the program.
        box.setSelStart(0);
        QTest::keyClick(&box, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(box.SelLength(), 1);
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        // Called directly as well as through Ctrl+V, so the lock must hold in the paste itself and
        // not only in the key handling.
        box.paste();
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.Text(), QStringLiteral("fixed"));
        // The "f" selected with Shift+Right is still selected after the refused pastes, so the
        // program's change replaces exactly that letter.
        box.setSelText(QStringLiteral("F"));
        QCOMPARE(box.Text(), QStringLiteral("Fixed"));

        box.setLocked(false);
        box.setSelStart(5);
        QTest::keyClicks(&box, QStringLiteral("!"));
        QCOMPARE(box.Text(), QStringLiteral("Fixed!"));
    }

    // --- the editable box: clipboard ------------------------------------------------------

    void copyWritesRtfAndPlainText() {
        RichTextBox source;
        source.setTextRTF(kRuns);
        // Seven positions: four letters, the break at 6 and two more letters, so the copy spans
        // two paragraphs.
        select(source, 2, 9); // "BBCC" break "DD"
        source.copy();
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));
        QVERIFY(qd::rtf::isRtf(data->data(QStringLiteral("text/rtf"))));
        // The plain flavour on the clipboard separates lines with \n, unlike Text(), which uses
        // \r\n.
        QCOMPARE(data->text(), QStringLiteral("BBCC\nDD"));

        RichTextBox target;
        target.paste();
        QCOMPARE(target.Text(), QStringLiteral("BBCC\r\nDD"));
        select(target, 0, 2);
        QCOMPARE(target.SelBold(), std::optional<bool>(true));
        select(target, 2, 4);
        QCOMPARE(target.SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
        // In the pasted text the break is at 4, so "DD" is at 5 to 7.
        select(target, 5, 7);
        QCOMPARE(target.SelItalic(), std::optional<bool>(true));
    }

    // A whole line copied with its paragraph mark and pasted in front of another line stays a
    // line of its own.
    void copiedLineKeepsItsBreak() {
        RichTextBox box;
        box.setText(QStringLiteral("one\r\ntwo"));
        // Position 3 is the paragraph break, so ending at 4 takes the break along with "one".
        select(box, 0, 4);
        box.copy();
        box.setSelStart(4);
        box.paste();
        QCOMPARE(box.Text(), QStringLiteral("one\r\none\r\ntwo"));
        // Four positions were pasted at 4, three letters and the break, so the insertion point
        // ends at 8, in front of "two".
        QCOMPARE(box.SelStart(), 8);
    }

    void pastePrefersRichFlavours_data() {
        QTest::addColumn<QStringList>("types"); // "mime=content"; "image" for a picture
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        const QString rich = rtfOfBold(QStringLiteral("R"));
        QTest::newRow("text/rtf over plain")
            << QStringList{u"text/plain=P"_qs, u"text/rtf="_qs + rich} << "R" << true;
        QTest::newRow("application/rtf")
            << QStringList{u"text/plain=P"_qs, u"application/rtf="_qs + rich} << "R" << true;
        QTest::newRow("text/richtext")
            << QStringList{u"text/plain=P"_qs, u"text/richtext="_qs + rich} << "R" << true;
        QTest::newRow("text/rtf first of all")
            << QStringList{u"text/richtext="_qs + rtfOfBold(u"Q"_qs), u"text/rtf="_qs + rich} << "R"
            << true;
        // The type name alone is not enough: content that does not read as RTF is passed over in
        // favour of the plain text.
        QTest::newRow("RTF name holding no RTF")
            << QStringList{u"text/plain=P"_qs, u"text/rtf=<b>P</b>"_qs} << "P" << false;
        // A picture takes one position in the text, where it stands as U+FFFC, the object
        // replacement character.
        QTest::newRow("image over plain")
            << QStringList{u"text/plain=P"_qs, u"image"_qs} << QString(QChar(0xFFFC)) << false;
        // Here setTextRTF would read the formats, but plain text from the clipboard goes in letter
        // by letter, control words and all.
        QTest::newRow("plain text that looks like RTF")
            << QStringList{u"text/plain="_qs + rich} << rich << false;
        QTest::newRow("plain lines")
            << QStringList{u"text/plain=a\r\nb\nc"_qs} << "a\r\nb\r\nc" << false;
    }
    void pastePrefersRichFlavours() {
        QFETCH(QStringList, types);
        auto *data = new QMimeData;
        for (const QString &entry : types) {
            if (entry == u"image") {
                QImage image(6, 4, QImage::Format_RGB32);
                image.fill(Qt::blue);
                data->setImageData(image);
                // This entry has no "=" and no content to split off.
                continue;
            }
            // Splits at the first "=", so the content itself may contain more of them.
            const qsizetype eq = entry.indexOf(u'=');
            const QString type = entry.left(eq);
            const QString content = entry.mid(eq + 1);
            if (type == u"text/plain")
                data->setText(content);
            else
                data->setData(type, content.toLatin1());
        }
        // The clipboard takes ownership of the data, so the test must not delete it.
        QApplication::clipboard()->setMimeData(data);

        RichTextBox box;
        box.paste();
        QTEST(box.Text(), "text");
        box.setSelStart(0);
        box.setSelLength(1);
        // The first character stands for the whole paste. Should the box give no single answer,
        // that counts as not bold.
        QTEST(box.SelBold().value_or(false), "bold");
    }

    void pasteReplacesSelection() {
        RichTextBox box;
        box.setText(QStringLiteral("one two three"));
        QApplication::clipboard()->setText(QStringLiteral("2"));
        select(box, 4, 7);
        box.paste();
        QCOMPARE(box.Text(), QStringLiteral("one 2 three"));
        QCOMPARE(box.SelStart(), 5);
        QCOMPARE(box.SelLength(), 0);
    }

    // Pasted rich text keeps the alignment of its paragraphs, the last one's too, whether or not
    // the RTF ends it with \par. A paragraph the pasted text shares with the box's own text keeps
    // the box's alignment, and an RTF that says nothing of paragraphs leaves them as they are.
    void pasteKeepsAlignment_data() {
        QTest::addColumn<QString>("box"); // RTF body in the box before the paste
        QTest::addColumn<int>("from");    // the selection the paste replaces (-1: to the end)
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("pasted"); // RTF body on the clipboard
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alignments"); // one letter per paragraph
        QTest::newRow("centred, no final par") << "" << 0 << 0 << "\\pard\\qc Last"
                                               << "Last"
                                               << "C";
        QTest::newRow("centred, final par") << "" << 0 << 0 << "\\pard\\qc Last\\par"
                                            << "Last"
                                            << "C";
        QTest::newRow("right, final par") << "" << 0 << 0 << "\\pard\\qr Last\\par"
                                          << "Last"
                                          << "R";
        QTest::newRow("justified, no final par") << "" << 0 << 0 << "\\pard\\qj Last"
                                                 << "Last"
                                                 << "J";
        QTest::newRow("two, last centred") << "" << 0 << 0 << "\\pard A\\par\\pard\\qc B"
                                           << "A\r\nB"
                                           << "LC";
        QTest::newRow("two, last centred, final par")
            << "" << 0 << 0 << "\\pard\\qr A\\par\\pard\\qc B\\par"
            << "A\r\nB"
            << "RC";
        QTest::newRow("three, last right, final par")
            << "" << 0 << 0 << "\\pard A\\par\\pard\\qc B\\par\\pard\\qr C\\par"
            << "A\r\nB\r\nC"
            << "LCR";
        // The paste takes the place of both old paragraphs, so none of the box's own text is left
        // to keep the centring.
        QTest::newRow("over the whole text")
            << "\\pard\\qc old one\\par old two" << 0 << -1 << "\\pard\\qr New"
            << "New"
            << "R";
        // In the box, the final \par leaves an empty second line: "one" fills 0 to 3, the break is
        // at 3, and 4 is on that line. The \par that ends the pasted text adds no further line.
        QTest::newRow("on the empty line after a text")
            << "\\pard one\\par" << 4 << 4 << "\\pard\\qc B\\par"
            << "one\r\nB"
            << "LC";
        // The box is empty but already centred. The pasted RTF has no paragraph words, so the
        // centring stays.
        QTest::newRow("no paragraph words") << "\\pard\\qc " << 0 << 0 << "plain words"
                                            << "plain words"
                                            << "C";
        // The single pasted paragraph runs on from "xx", so it joins that line and its centring is
        // not used.
        QTest::newRow("after the box's text") << "\\pard\\qr xx" << 2 << 2 << "\\pard\\qc B\\par"
                                              << "xxB"
                                              << "R";
        // "A" becomes a line of its own and keeps its left alignment, while "B" runs into "yy" and
        // the box's right alignment wins.
        QTest::newRow("before the box's text")
            << "\\pard\\qr yy" << 0 << 0 << "\\pard A\\par\\pard\\qc B"
            << "A\r\nByy"
            << "LR";
        // The box's paragraph is split in two. The pasted break ends "xxA", which takes the pasted
        // centring; "Byy" is the rest of the old paragraph and stays right-aligned, so the
        // justification of "B" is not used.
        QTest::newRow("between the box's texts")
            << "\\pard\\qr xxyy" << 2 << 2 << "\\pard\\qc A\\par\\pard\\qj B\\par"
            << "xxA\r\nByy"
            << "CR";
    }
    void pasteKeepsAlignment() {
        QFETCH(QString, box);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, pasted);
        RichTextBox target;
        target.setTextRTF(rtfDocument(box));
        // A negative end becomes INT_MAX, which the box cuts down to the end of its text.
        select(target, from, to < 0 ? INT_MAX : to);
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), rtfDocument(pasted).toLatin1());
        QApplication::clipboard()->setMimeData(data);
        target.paste();
        QTEST(target.Text(), "text");
        QTEST(alignments(*target.document()), "alignments");
        // What the box holds now is what it writes.
        QTextDocument again;
        // Reading the written RTF into a fresh document shows that the alignment is part of the
        // output and not just of the display.
        qd::rtf::read(again, target.TextRTF());
        QTEST(alignments(again), "alignments");
    }

    // Rich text as LibreOffice writes it: a left line, then a centred one closed by \par.
    void pasteFromLibreOffice() {
        QFile file(QStringLiteral(QD_TEST_DATA "/rtf/real/centred-last-line.rtf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/rtf"), file.readAll());
        // A plain flavour with different words makes the wrong choice visible in the text compared
        // below.
        data->setText(QStringLiteral("plain"));
        QApplication::clipboard()->setMimeData(data);
        RichTextBox box;
        box.paste();
        QCOMPARE(box.Text(), QStringLiteral("Вопрос первой строки\r\nCentred last line"));
        QCOMPARE(alignments(*box.document()), QStringLiteral("LC"));
    }

    void backColor() {
        RichTextBox box;
        box.setBackColor(QColor(0xFF, 0xEE, 0xCC));
        QCOMPARE(box.BackColor(), QColor(0xFF, 0xEE, 0xCC));
        box.resize(120, 60);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage image = box.viewport()->grab().toImage();
        // Reads a drawn pixel, because the getter above would also be satisfied by a colour that
        // is stored but never painted. The box is empty, so no text covers its centre.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(0xFF, 0xEE, 0xCC));
    }

    void classIsKnownAsRichTextBox() {
        RichTextBox box;
        RichTextView view;
        QTextEdit plain;
        QVERIFY(qd::isRichTextBox(&box));
        QVERIFY(qd::isRichTextBox(&view));
        QVERIFY(!qd::isRichTextBox(&plain));
        QCOMPARE(box.objectName(), QStringLiteral("RichTextBox"));
        // The mark that windows giving all their controls one font look for.
        QVERIFY(box.property("RichTextBox").toBool());
        QVERIFY(view.property("RichTextBox").toBool());
        // An unset property reads as an invalid QVariant, which converts to false, so ordinary
        // text edits need no mark of their own.
        QVERIFY(!plain.property("RichTextBox").toBool());
    }

    // --- the read-only view ---------------------------------------------------------------

    // Zoom scales the rendering of every text, whatever size its own format gives it.
    void zoomScalesRendering_data() {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        const struct {
            const char *name;
            const char *size;
        } sizes[] = {{"12pt", "\\fs24"}, {"explicit 20pt", "\\fs40"}};
        const struct {
            int numerator, denominator;
        } zooms[] = {{2, 1}, {102, 51}, {1, 2}, {70, 100}};
        // Each zoom is tried on both text sizes and on the picture, 4 x 3 = 12 rows. 102/51 is the
        // same factor as 2/1, given as a pair that is not reduced.
        for (const auto &zoom : zooms) {
            for (const auto &size : sizes)
                QTest::addRow("%s at %d/%d", size.name, zoom.numerator, zoom.denominator)
                    << QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0%1 "
                                      "\\'c8\\'d8\\'f3y Hgl\\par}")
                           .arg(QLatin1String(size.size))
                    << zoom.numerator << zoom.denominator;
            QTest::addRow("picture at %d/%d", zoom.numerator, zoom.denominator)
                << pictureRtf() << zoom.numerator << zoom.denominator;
        }
    }
    void zoomScalesRendering() {
        QFETCH(QString, rtf);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        RichTextView view;
        // Wide enough for the short line to stay on one line at double size. If it wrapped, the
        // ink width would not grow with the factor.
        view.resize(700, 300);
        view.setBackColor(Qt::white);
        view.setTextRTF(rtf);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QSizeF plainSize = view.contentSize();
        const QRect plain = inkBox(render(view), Qt::white);
        // With nothing drawn, the comparisons below would accept zero against zero.
        QVERIFY(!plain.isEmpty());

        QVERIFY(view.setZoom(numerator, denominator));
        const double factor = double(numerator) / denominator;
        QCOMPARE(view.zoomFactor(), factor);
        const QRect zoomed = inkBox(render(view), Qt::white);
        // Allows 10 percent but at least 2 pixels, as glyph sizes round to whole pixels: a wanted
        // 100 may be off by 10, a wanted 8 by 2.
        const auto near = [](double got, double want) {
            return qAbs(got - want) <= qMax(2.0, want * 0.1);
        };
        QVERIFY2(
            near(zoomed.height(), plain.height() * factor),
            qPrintable(
                QStringLiteral("ink height %1 -> %2").arg(plain.height()).arg(zoomed.height())));
        QVERIFY2(near(zoomed.width(), plain.width() * factor),
                 qPrintable(
                     QStringLiteral("ink width %1 -> %2").arg(plain.width()).arg(zoomed.width())));
        QVERIFY(near(view.contentSize().height(), plainSize.height() * factor));

        // Zoom off brings back the normal size.
        QVERIFY(view.setZoom(0, 0));
        // Compared exactly, without the tolerance: switching zoom off has to restore the first
        // layout and not merely come close to it.
        QCOMPARE(inkBox(render(view), Qt::white), plain);
    }

    void zoomPairs_data() {
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<bool>("accepted");
        // 0/0 is the one pair with zeros that is accepted, and it means no zoom. Otherwise the
        // factor must lie strictly between 1/64 and 64, so both ends are refused below.
        QTest::newRow("off") << 0 << 0 << true;
        QTest::newRow("preview 70%") << 70 << 100 << true;
        QTest::newRow("500%") << 255 << 51 << true;
        QTest::newRow("just under 64") << 63 << 1 << true;
        QTest::newRow("64") << 64 << 1 << false;
        QTest::newRow("1/64") << 1 << 64 << false;
        QTest::newRow("zero denominator") << 1 << 0 << false;
        QTest::newRow("zero numerator") << 0 << 5 << false;
        QTest::newRow("negative") << -2 << 1 << false;
    }
    void zoomPairs() {
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(bool, accepted);
        RichTextView view;
        // A factor other than 1 is set first. A refused pair must leave it at 1.5, which tells
        // "unchanged" apart from "reset to no zoom".
        QVERIFY(view.setZoom(3, 2));
        QCOMPARE(view.setZoom(numerator, denominator), accepted);
        if (accepted) {
            // The pair comes back as it was given, so 70/100 is not reduced to 7/10.
            QCOMPARE(view.zoomNumerator(), numerator);
            QCOMPARE(view.zoomDenominator(), denominator);
        } else {
            QCOMPARE(view.zoomFactor(), 1.5);
        }
    }

    // The text wraps at the window's edge at any zoom, so nothing runs off to the side.
    void zoomedTextWrapsAtTheEdge() {
        RichTextView view;
        view.resize(300, 200);
        QString words;
        for (int i = 0; i < 40; ++i)
            words += QStringLiteral("word ");
        // The words are not RTF and are read as plain text. Their 200 characters cannot fit on one
        // line of a view 300 pixels wide.
        view.setTextRTF(words);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.setZoom(2, 1));
        // The extra pixel allows for fractional text widths.
        QVERIFY(view.contentSize().width() <= view.viewport()->width() + 1);
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    }

    // A word of thousands of letters breaks anywhere (looking for a word boundary in it would lay
    // its lines out in quadratic time); without one, lines break at word boundaries again.
    void longWordBreaksAnywhere() {
        RichTextView view;
        view.resize(300, 200);
        // Asks the view for its document on every call, so each check sees the mode in force at
        // that moment.
        auto mode = [&] { return view.document()->defaultTextOption().wrapMode(); };
        view.setTextRTF(QStringLiteral("short words only"));
        QCOMPARE(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        view.setTextRTF(QStringLiteral("before ") + QString(10000, QLatin1Char('w')) +
                        QStringLiteral(" after"));
        QCOMPARE(mode(), QTextOption::WrapAnywhere);
        QVERIFY(view.contentSize().width() <= view.viewport()->width() + 1);
        view.setTextRTF(QStringLiteral("short words again"));
        QCOMPARE(mode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        // A word that grows long by an edit counts too.
        QTextCursor(view.document()).insertText(QString(5000, QLatin1Char('x')));
        // The new cursor stands at position 0, so the letters join "short" into one word of 5005.
        // No setTextRTF is involved, so the view has to notice changes to the document itself.
        QCOMPARE(mode(), QTextOption::WrapAnywhere);
    }

    // A document read once is shown as it was read, laid out at the view's width and sized for
    // its scroll bars; the view's own text comes back with the next setTextRTF, and the kept
    // document is not written into.
    void keptDocuments() {
        RichTextView view;
        // Forty lines cannot fit into a height of 60 pixels, so the vertical scroll bar must get a
        // range.
        view.resize(200, 60);
        view.setTextRTF(QStringLiteral("own text"));
        // Kept to tell later, by its address, that the view went back to the same document and did
        // not make a new one.
        QTextDocument *own = view.document();
        QString lines;
        for (int i = 0; i < 40; ++i)
            lines += QStringLiteral("kept line %1\r\n").arg(i);
        const std::shared_ptr<QTextDocument> kept = RichTextView::parseRtf(lines);
        QVERIFY(kept->toPlainText().startsWith(QStringLiteral("kept line 0")));
        view.showDocument(kept);
        // The view shows the very object it was handed, not a copy, which is why the checks below
        // make sure that later calls do not write into it.
        QCOMPARE(view.document(), kept.get());
        QCOMPARE(kept->textWidth(), qreal(view.viewport()->width()));
        QVERIFY(view.verticalScrollBar()->maximum() > 0);
        view.setTextRTF(QStringLiteral("new own text"));
        QCOMPARE(view.document(), own);
        QCOMPARE(own->toPlainText(), QStringLiteral("new own text"));
        QVERIFY(kept->toPlainText().startsWith(QStringLiteral("kept line 0")));
        // The range has to be worked out again for the short text; otherwise the one for forty
        // lines would remain.
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
        // Null lets the kept one go and shows the own document again.
        view.showDocument(kept);
        view.showDocument(nullptr);
        QCOMPARE(view.document(), own);
        // Only the test's own pointer is left, so the view holds no reference to a document it no
        // longer shows.
        QCOMPARE(kept.use_count(), 1L);
        // A long word is found when the document is read, as setTextRTF finds it.
        const auto word = RichTextView::parseRtf(QString(10000, QLatin1Char('w')));
        QCOMPARE(word->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    }

    void scrollToTop() {
        RichTextView view;
        view.resize(200, 100);
        QString lines;
        for (int i = 0; i < 60; ++i)
            lines += QStringLiteral("line %1\r\n").arg(i);
        view.setTextRTF(lines);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar *bar = view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The range at normal size is kept for comparison: zooming must enlarge the scrollable
        // height as well as the drawing.
        const int unzoomed = bar->maximum();
        QVERIFY(view.setZoom(2, 1));
        QVERIFY(bar->maximum() > unzoomed);
        bar->setValue(bar->maximum());
        // Makes sure the view really has moved away from the top, or the check after scrollToTop
        // would prove nothing.
        QVERIFY(bar->value() > 0);
        view.scrollToTop();
        QCOMPARE(bar->value(), 0);
    }

    void viewContentAndBackground() {
        RichTextView view;
        view.setTextRTF(kRuns);
        QCOMPARE(qd::rtf::plainText(*view.document()), QStringLiteral("AABBCC\r\nDDEE"));
        RichTextBox box;
        // The view's RTF is read by the editor, so the two classes have to agree on the format.
        box.setTextRTF(view.TextRTF());
        QCOMPARE(box.Text(), QStringLiteral("AABBCC\r\nDDEE"));

        view.setBackColor(QColor(10, 20, 200));
        QCOMPARE(view.BackColor(), QColor(10, 20, 200));
        view.resize(200, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = render(view);
        // The bottom right corner lies well below the two lines of text, so the pixel shows the
        // background alone.
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(10, 20, 200));
    }
};

// This macro creates a QApplication, which the widgets and the clipboard need. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestRichText)
#include "tst_richtext.moc"
