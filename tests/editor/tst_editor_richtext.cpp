// The rich-text editing box, its font and colour dialogs, batch formatting, the preview's zoom,
// and the RTF the editor writes as LibreOffice reads it.
#include "common/mdlLanguage.h"
#include "common/testdoc.h"
#include "editor/main/RichFormatBox.h"
#include "editor/main/format_text.h"
#include "editor/main/frmFormatText.h"
#include "editor/main/mdlCommonFunction.h"
#include "editor/main/mdlFonts.h"
#include "platform/richtext/richtext.h"
#include "platform/rtf/rtf.h"
#include "support/files.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

using qd::rtf::RangeFormat;
using qd::xml::Node;
namespace cf = editor::mdlCommonFunction;

namespace {

// "plain bold" with the second word bold.
void partlyBold(editor::RichFormatBox &box) {
    // The group braces end the bold run, so "plain " stays regular and only "bold" is bold.
    box.setTextRTF(QStringLiteral("{\\rtf1\\ansi plain {\\b bold}\\par}"));
    // The selection has to span both runs: that is what makes the bold state mixed, with no single
    // value to report.
    box.rtb1->selectAll();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. The tests build their own boxes, but the clipboard belongs to the application,
// so a test that pastes first puts its own content there.
class tst_EditorRichText : public QObject {
    Q_OBJECT
private slots:
    void toolbarShowsMixedAndApplies() {
        editor::RichFormatBox box;
        box.show();
        partlyBold(box);
        // A button has just two checked states, so a selection that is partly bold is flagged
        // through a separate dynamic property.
        QVERIFY(box.btnBold->property("mixed").toBool());
        // A click on a mixed selection makes all of it bold instead of clearing the part that
        // already was, and the mixed flag goes with it.
        box.btnBold->click();
        QCOMPARE(box.rtb1->SelBold(), std::optional<bool>(true));
        QVERIFY(!box.btnBold->property("mixed").toBool());
        QVERIFY(box.IsChange);
        // A pressed alignment button clicked again stays pressed: the paragraph keeps one.
        box.btnCenter->click();
        QCOMPARE(box.rtb1->SelAlignment(), std::optional(qd::rtf::Alignment::Center));
        box.btnCenter->click();
        QVERIFY(box.btnCenter->isChecked());
        QCOMPARE(box.rtb1->SelAlignment(), std::optional(qd::rtf::Alignment::Center));
        // Sizes 8, 9, then 10 to 72 in steps of 2; picking one applies it.
        QCOMPARE(box.cboFONTSIZE->count(), 34);
        QCOMPARE(box.cboFONTSIZE->itemText(0), QStringLiteral("8"));
        QCOMPARE(box.cboFONTSIZE->itemText(1), QStringLiteral("9"));
        QCOMPARE(box.cboFONTSIZE->itemText(2), QStringLiteral("10"));
        // The last index follows from the steps: 10 sits at index 2 and 72 is 31 steps of 2
        // further on, so index 33 and 34 entries.
        QCOMPARE(box.cboFONTSIZE->itemText(33), QStringLiteral("72"));
        box.rtb1->selectAll();
        // The signal is emitted by hand because QComboBox sends activated only for a user's
        // choice, not when code sets the current index.
        box.cboFONTSIZE->activated(box.cboFONTSIZE->findText(QStringLiteral("20")));
        QCOMPARE(box.rtb1->SelFontSize(), std::optional<double>(20));
        box.resize(600, 200);
        box.setHideAppendFormat(true);
        // Visibility is polled, not read once, so the test also holds if the box lays its toolbar
        // out again only after events are processed.
        QTRY_VERIFY(!box.btnAppendFormat->isVisible());
        box.setHideAppendFormat(false);
        QTRY_VERIFY(box.btnAppendFormat->isVisible());
    }

    // A name longer than its box shows its start, also when the same font is selected again.
    void longFontNameShowsItsStart() {
        editor::RichFormatBox box;
        box.show();
        box.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans Mono Condensed;}}"
                                      "\\f0 one two\\par}"));
        // The second round selects the same font again, a case in which the name in the box need
        // not change but the view could still end up scrolled to its end.
        for (int i = 0; i < 2; ++i) {
            box.rtb1->selectAll();
            box.rtb1->moveCursor(QTextCursor::Start);
            QCOMPARE(box.txtFontName->text(), QStringLiteral("DejaVu Sans Mono Condensed"));
            // QLineEdit scrolls to keep its cursor in view, and setting text leaves the cursor at
            // the end; position 0 is therefore what shows the start of a long name.
            QCOMPARE(box.txtFontName->cursorPosition(), 0);
        }
    }

    void loadingClearsTheChangeFlag() {
        editor::RichFormatBox box;
        box.setTextRTF(QStringLiteral("{\\rtf1 x}"));
        QVERIFY(!box.IsChange);
        // Key events go to the inner edit widget, so the flag is raised by the same route as real
        // typing, after loading has left it clear.
        QTest::keyClicks(box.rtb1, QStringLiteral("y"));
        QVERIFY(box.IsChange);
    }

    void copyAndPasteTheWholeText() {
        editor::RichFormatBox from;
        from.setTextRTF(QStringLiteral("{\\rtf1\\ansi one {\\b two}\\par}"));
        from.Copy();
        // The clipboard owns this object and may replace it on the next change, so it is read
        // before anything else is copied.
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(QStringLiteral("text/rtf")));
        QVERIFY(data->text().contains(QStringLiteral("one two")));
        editor::RichFormatBox to;
        to.setTextRTF(QStringLiteral("{\\rtf1 old text that goes}"));
        // The caret is put inside the old text to show that Paste replaces the whole content; an
        // insertion at position 2 would leave "ol" in front of the pasted words.
        to.rtb1->setSelStart(2);
        to.Paste();
        QCOMPARE(to.rtb1->Text().trimmed(), QStringLiteral("one two"));
        // In "one two" the second word begins at 4, so a selection from 5 starts inside the bold
        // run and takes in nothing of "one".
        to.rtb1->setSelStart(5);
        to.rtb1->setSelLength(3);
        QCOMPARE(to.rtb1->SelBold(), std::optional<bool>(true));
    }

    // A word processor's RTF on the clipboard pastes with its formatting.
    void pasteFromAWordProcessor() {
        QFile f(QStringLiteral(QD_TEST_DATA "/rtf/real/libreoffice.rtf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // No parent and no delete are needed: setMimeData passes ownership to the clipboard.
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), f.readAll());
        // The plain version differs from the RTF, so the search for the heading below fails if
        // Paste picks the wrong format.
        mime->setText(QStringLiteral("plain fallback"));
        QApplication::clipboard()->setMimeData(mime);
        editor::RichFormatBox box;
        box.Paste();
        const QString text = box.rtb1->document()->toPlainText(); // document positions
        QVERIFY(text.contains(QStringLiteral("Контрольная работа")));
        const int bold = int(text.indexOf(QStringLiteral("жирный")));
        // indexOf gives -1 when the word is absent, which would otherwise be used as a selection
        // start.
        QVERIFY(bold > 0);
        box.rtb1->setSelStart(bold);
        // The word has six letters, so the selection covers exactly it and any regular neighbour
        // cannot turn the result mixed.
        box.rtb1->setSelLength(6);
        QCOMPARE(box.rtb1->SelBold(), std::optional<bool>(true));
    }

    void pasteOfGarbageIsPlainText() {
        auto *mime = new QMimeData;
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end: 2 control bytes, 7 of "not rtf" and 3 braces make 12.
        mime->setData(QStringLiteral("text/rtf"), QByteArray("\x00\x01not rtf{{{", 12));
        mime->setText(QStringLiteral("just text"));
        QApplication::clipboard()->setMimeData(mime);
        editor::RichFormatBox box;
        box.Paste();
        QCOMPARE(box.rtb1->Text().trimmed(), QStringLiteral("just text"));
    }

    // Each row pairs the size chosen in the dialog with the size the text ends up with; the dialog
    // path limits it to 10 to 72, although the toolbar list also offers 8 and 9.
    void fontDialogAppliesOnlyChanges_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("applied");
        QTest::newRow("size only") << 20 << 20;
        QTest::newRow("below the least") << 6 << 10;
        QTest::newRow("above the most") << 90 << 72;
    }
    void fontDialogAppliesOnlyChanges() {
        QFETCH(int, size);
        QFETCH(int, applied);
        editor::RichFormatBox box;
        partlyBold(box);
        qd::ScriptedPrompter prompter;
        // The scripted answer starts from the font the dialog was given and alters the size alone.
        // That font must hold one definite weight even for a mixed selection, so applying it whole
        // would flatten the bold; only differences from it may be applied.
        prompter.onFont = [size](const qd::FontRequest &r) {
            QFont f = r.initial;
            f.setPointSize(size);
            return std::optional<QFont>(f);
        };
        editor::mdlFonts::ShowFont(box.rtb1);
        box.rtb1->selectAll();
        QCOMPARE(box.rtb1->SelFontSize(), std::optional<double>(applied));
        // Bold stayed mixed: "plain" is not bold, "bold" is.
        QCOMPARE(box.rtb1->SelBold(), std::optional<bool>());
    }

    void colourDialog() {
        qd::ScriptedPrompter prompter;
        prompter.onColour = [](const qd::ColourRequest &) { return std::optional<QColor>(); };
        // A cancelled dialog gives -1, which no colour can equal; 0 would be confused with black.
        QCOMPARE(editor::mdlFonts::ShowColor(nullptr), qint64(-1));
        prompter.onColour = [](const qd::ColourRequest &) {
            return std::optional<QColor>(QColor(255, 0, 0));
        };
        // Red lands in the lowest byte, so pure red is 255, unlike Qt's own QRgb, where red sits
        // above green and blue.
        QCOMPARE(editor::mdlFonts::ShowColor(nullptr), qint64(255));
        editor::RichFormatBox box;
        box.setTextRTF(QStringLiteral("{\\rtf1 red}"));
        box.rtb1->selectAll();
        box.btnColor->click();
        QCOMPARE(box.rtb1->SelColor(), std::optional<QColor>(QColor(255, 0, 0)));
    }

    void batchFormatAreas() {
        qd::xml::Document test;
        cf::BuildNewTest(test);
        Node questions = test.documentElement().child(u"questions");
        cf::AddQuestion(questions, qd::QuestionType::TextInput);
        cf::AddQuestion(questions, qd::QuestionType::Matching);
        const QString rtf = QStringLiteral("{\\rtf1\\ansi text\\par}");
        // Questions are numbered from 1. The new test already holds two multiple-choice questions,
        // so the added text input is 3 and the matching one is 4.
        for (int i = 1; i <= 4; ++i) {
            Node q = qd::questNode(test, i);
            q.child(u"question").setText(rtf);
            for (Node a : q.children(u"answer")) {
                a.child(u"text").setText(i == 3 ? QStringLiteral("plain") : rtf);
                // Only some answers have a second text, the matching ones here, so a null child is
                // skipped.
                if (!a.child(u"text2").isNull())
                    a.child(u"text2").setText(rtf);
            }
        }
        cf::AddNode(qd::questNode(test, 1), "tip", rtf);
        // An empty tip has nothing to format: it must not be counted and must still be empty
        // afterwards.
        cf::AddNode(qd::questNode(test, 2), "tip", "");
        RangeFormat bold;
        // Bold is the one attribute set, and the question area is left off below, which is why
        // question 1 must come back unchanged.
        bold.bold = true;
        qd::editor::FormatAreas areas;
        areas.answers = true;
        areas.tips = true;
        // Answers: 2 + 2 of the multiple-choice questions, 2 x 2 of matching; tips: one.
        QCOMPARE(qd::editor::applyBatchFormat(test, bold, areas), 9);
        QTextDocument d;
        // The second text of the second answer is read back, so neither later answers nor the
        // other half of a pair can be missed unnoticed.
        qd::rtf::read(d, qd::questNode(test, 4).children(u"answer").at(1).child(u"text2").text());
        QCOMPARE(qd::rtf::rangeFormat(d, 0, 4).bold, std::optional<bool>(true));
        QCOMPARE(qd::questNode(test, 3).child(u"answer").child(u"text").text(),
                 QStringLiteral("plain")); // text input: never changed
        QCOMPARE(qd::questNode(test, 1).child(u"question").text(), rtf);
        QCOMPARE(qd::questNode(test, 2).child(u"tip").text(), QString());
    }

    void batchWindowNeedsAnArea() {
        qd::ScriptedPrompter prompter;
        editor::RichFormatBox box;
        box.setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 NoSuchFontAnywhere;}}\\f0 x}"));
        box.rtb1->selectAll();
        // The selection change is raised directly so that the box's font display is current before
        // the window reads it.
        box.rtb1->SelChange();
        editor::frmFormatText window;
        window.GetAtrribute(&box);
        // A font the system lacks cannot be applied, so its option is disabled while the label
        // still names it.
        QVERIFY(!window.chkFont->isEnabled());
        QVERIFY(window.lblFont->text().startsWith(QStringLiteral("NoSuchFontAnywhere  -")));
        // With no area ticked the command returns false, shows one message and turns the frame of
        // areas red.
        QVERIFY(!window.Command1_Click());
        QCOMPARE(prompter.messages.size(), 1);
        QCOMPARE(prompter.messages.first().textId, 367);
        QVERIFY(window.Frame1->styleSheet().contains(QStringLiteral("255, 0, 0")));
    }

    // The batch window offers the editors' own font: a box not yet entered (its font box shows a
    // placeholder, not a font) and a text that names no font both give the box's default family,
    // which the system provides even where the font list knows it only by an alias.
    void batchWindowOffersTheEditorsDefaultFont_data() {
        QTest::addColumn<QString>("rtf");
        QTest::newRow("box not entered") << QString();
        QTest::newRow("text naming no font") << QStringLiteral("{\\rtf1\\ansi plain text}");
    }
    void batchWindowOffersTheEditorsDefaultFont() {
        QFETCH(QString, rtf);
        editor::RichFormatBox box;
        // The first row has no RTF and skips this block, leaving the box as it was constructed.
        if (!rtf.isEmpty()) {
            box.setTextRTF(rtf);
            box.rtb1->selectAll();
            box.rtb1->SelChange();
        }
        const QString family = box.rtb1->SelFontName().value_or(QString());
        // Without this check, an empty family and an empty label would match and the comparison
        // below would prove nothing.
        QVERIFY(!family.isEmpty());
        editor::frmFormatText window;
        window.GetAtrribute(&box);
        QVERIFY(window.chkFont->isEnabled());
        QVERIFY(window.chkFont->isChecked());
        QCOMPARE(window.lblFont->text(), family);
    }

    // RTF the editor writes opens in LibreOffice with its formatting.
    void libreOfficeReadsWhatTheEditorWrites() {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        editor::RichFormatBox box;
        box.setTextRTF(QStringLiteral("{\\rtf1\\ansi Quadrell check\\par}"));
        box.rtb1->setSelStart(0);
        // Eight characters cover "Quadrell", leaving " check" unformatted, so the character
        // formats are written for part of a line.
        box.rtb1->setSelLength(8);
        box.rtb1->setSelBold(true);
        box.rtb1->setSelColor(QColor(255, 0, 0));
        box.rtb1->setSelFontName(QStringLiteral("DejaVu Serif"));
        box.rtb1->setSelFontSize(20);
        // Alignment belongs to the paragraph, so it takes in the whole line although only one word
        // is selected.
        box.rtb1->setSelAlignment(qd::rtf::Alignment::Center);
        QTemporaryDir dir;
        const QString rtfPath = dir.filePath(QStringLiteral("editor.rtf"));
        {
            // The inner scope closes the file, and so flushes it, before the other process opens
            // it.
            QFile f(rtfPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(box.textRTF().toLatin1());
        }
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // A profile of its own in the temporary folder keeps the run apart from the user's
        // settings and from an instance already open. The output is fodt because it is a single
        // uncompressed XML file that can be searched as text.
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.path() +
                              QStringLiteral("/profile"),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("fodt"), QStringLiteral("--outdir"), dir.path(), rtfPath});
        // The limit is three minutes, since a first start has to create the profile; false also
        // covers a process that failed to start.
        QVERIFY(p.waitForFinished(180000));
        const QString fodt =
            QString::fromUtf8(fixture::readBytes(dir.filePath(QStringLiteral("editor.fodt"))));
        // An empty result means no usable output, so the converter's error text becomes the
        // failure message.
        QVERIFY2(!fodt.isEmpty(), p.readAllStandardError().constData());
        QVERIFY(fodt.contains(QStringLiteral("fo:font-weight=\"bold\"")));
        QVERIFY(fodt.contains(QStringLiteral("fo:color=\"#ff0000\"")));
        // RTF counts font sizes in half points, so 20 has to travel as 40 and return as 20pt.
        QVERIFY(fodt.contains(QStringLiteral("fo:font-size=\"20pt\"")));
        QVERIFY(fodt.contains(QStringLiteral("DejaVu Serif")));
        QVERIFY(fodt.contains(QStringLiteral("fo:text-align=\"center\"")));
    }
};

// The macro's main creates a QApplication, which the widgets and the clipboard need before any
// test runs.
QTEST_MAIN(tst_EditorRichText)
#include "tst_editor_richtext.moc"
