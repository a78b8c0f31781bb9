// The editor's rules without a window: layout, numbers, list commands, merging, menu pictures.
#include "common/mdlLanguage.h"
#include "common/option_keys.h"
#include "common/testdoc.h"
#include "editor/main/cPicInMenu.h"
#include "editor/main/editor_icons.h"
#include "editor/main/editor_rules.h"
#include "editor/main/mdlCommonFunction.h"
#include "editor/main/mdlSizeForm.h"
#include "support/test_xml.h"

#include <QLocale>
#include <QMenuBar>
#include <QTest>

using namespace qd::editor;
using qd::xml::Document;
namespace cf = editor::mdlCommonFunction;

namespace {

// Question numbers start at 1 and run to the count inclusive. The tests compare this list whole,
// so a missing, extra or swapped question shows up at once.
QStringList questionTexts(const Document &doc) {
    QStringList out;
    for (int i = 1; i <= cf::GetQuestionCount(doc); ++i)
        out << cf::GetQuestionText(doc, i);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without it. The tests work on documents and geometry built in memory, so a
// rule can be checked without opening the editor. Where a test changes the default locale, which
// the whole process shares, it sets it again at its end.
class tst_EditorRules : public QObject {
    Q_OBJECT
private slots:
    // The expected numbers hang together. tbs2 ends at 1935 + 6642 = 8577 and Frame4 starts 120
    // further on, at 8697; Frame4 ends at 8697 + 4158 = 12855, which is 30 short of the window's
    // width. A change to one margin therefore moves several of these values.
    void layoutOfTheDesignWindow() {
        MainGeometry g = designGeometry();
        LayoutInput in;
        in.width = 12885;
        in.height = 9150;
        in.statusBar = 300;
        in.testOpen = true;
        layoutMain(g, in);
        QCOMPARE(g["tbs2"].left(), 1935.0);
        QCOMPARE(g["tbs2"].width(), 6642.0);
        QCOMPARE(g["Frame2"].height(), 2842.5);
        QCOMPARE(g["Frame4"].left(), 8697.0);
        QCOMPARE(g["Frame4"].width(), 4158.0);
        // The editing area reaches the status bar (9150 less 300); the preview fills what the
        // info pane leaves.
        QCOMPARE(g["tbs2"].top(), 960.0);
        // The same gap of 120 separates the two right-hand panes: Frame3 ends at 4875 and Frame4
        // starts at 4995. Frame4 is then 8850 - 4995 = 3855 high and ends level with tbs2.
        QCOMPARE(g["tbs2"].bottom(), 8850.0);
        QCOMPARE(g["Frame1"].bottom(), 8610.0);
        QCOMPARE(g["Frame3"].bottom(), 4875.0);
        QCOMPARE(g["Frame4"].top(), 4995.0);
        QCOMPARE(g["Frame4"].height(), 3855.0);
    }

    // Two cases leave the panes at their drawn places: no test open, and a minimised window. With
    // no test only the hint moves, to (20000 - 4725) / 2 = 7637.5.
    void layoutWithoutTestMovesOnlyTheHints() {
        const MainGeometry design = designGeometry();
        MainGeometry g = design;
        LayoutInput in;
        in.width = 20000;
        in.height = 12000;
        layoutMain(g, in);
        // The hint (4725 wide) centred in the window; the editing area where it was drawn.
        QCOMPARE(g["Label3_0"], QRectF(7637.5, 3600, 4725, 495));
        QCOMPARE(g["tbs2"], QRectF(1680, 960, 6360, 7800));
        in.testOpen = true;
        in.minimised = true;
        // layoutMain changes the geometry in place, so the second case starts again from the drawn
        // one. Otherwise it would begin with the rectangles the first call left behind.
        g = design;
        layoutMain(g, in);
        QCOMPARE(g["Frame1"], QRectF(1800, 4282, 6120, 4000));
    }

    // Sizes here are pixels times 15, the unit of the geometry. Panes are sized by subtracting
    // from the window, so the smallest window is where a width or height could first drop to zero
    // or below.
    void layoutAtTheSmallestWindowKeepsSizesPositive() {
        MainGeometry g = designGeometry();
        LayoutInput in;
        in.width = MinWindowWidth * 15.0;
        in.height = (MinWindowHeight - 20) * 15.0;
        in.statusBar = 300;
        in.testOpen = true;
        layoutMain(g, in);
        // Every rectangle is checked, and its key is the failure message, so a failing run names
        // the pane that collapsed.
        for (auto it = g.rects.cbegin(); it != g.rects.cend(); ++it) {
            QVERIFY2(it.value().width() > 0, qPrintable(it.key()));
            QVERIFY2(it.value().height() > 0, qPrintable(it.key()));
        }
    }

    // A numerator of -1 marks a percentage for which no zoom may come back, while 0 and 0 is a
    // real result for 100. Above 100 the denominator is 51: 200 gives 102/51, and 150 gives 76.5,
    // rounded up to 77. At 500 the numerator reaches 255, and 501 is refused.
    void zoom_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::newRow("70") << 70 << 70 << 100;
        QTest::newRow("100 is off") << 100 << 0 << 0;
        QTest::newRow("150") << 150 << 77 << 51;
        QTest::newRow("200") << 200 << 102 << 51;
        QTest::newRow("500") << 500 << 255 << 51;
        QTest::newRow("4 changes nothing") << 4 << -1 << -1;
        QTest::newRow("501 changes nothing") << 501 << -1 << -1;
    }
    void zoom() {
        QFETCH(int, percent);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        const auto z = zoomFor(percent);
        QCOMPARE(z.has_value(), numerator >= 0);
        if (z)
            QCOMPARE(*z, std::pair(numerator, denominator));
    }

    // Amounts are whole ten-thousandths, so 1,5 is 15000. A fifth decimal is rounded half to even:
    // 0,00005 is half a unit and gives 0, 0,00015 is one and a half and gives 2. Comma and point
    // are both accepted, but only one of them and with at least one digit. Outer blanks are
    // dropped, while a blank between digits makes the text unreadable.
    void readCurrency_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("comma") << "1,5" << true << qint64(15000);
        QTest::newRow("point") << "1.5" << true << qint64(15000);
        QTest::newRow("whole") << "150" << true << qint64(1500000);
        QTest::newRow("four places") << "2,0001" << true << qint64(20001);
        QTest::newRow("half to even down") << "0,00005" << true << qint64(0);
        QTest::newRow("half to even up") << "0,00015" << true << qint64(2);
        QTest::newRow("blanks") << " 7 " << true << qint64(70000);
        QTest::newRow("negative") << "-1" << true << qint64(-10000);
        QTest::newRow("leading separator") << ",5" << true << qint64(5000);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("lone comma") << "," << false << qint64(0);
        QTest::newRow("two separators") << "1,2,3" << false << qint64(0);
        QTest::newRow("grouping") << "1 000" << false << qint64(0);
    }
    void readCurrency() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // The full name is needed because the test slot is also called readCurrency and hides the
        // function inside this class.
        const auto v = qd::editor::readCurrency(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(*v, value);
    }

    // What a points box keeps and what it stores, typed in either notation, in both locales.
    void pointsInTwoLocales_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        // Each locale gets the same seven rows. The shown text keeps the separator that was typed,
        // while the stored text uses the separator of the locale. Storing also rounds to one
        // decimal, so 12,25 stays as typed in the box but is stored as 12.3, and 7,0 is stored as
        // 7.
        for (const char *loc : {"ru_RU", "en_US"}) {
            const QString sep = QLocale(QString::fromLatin1(loc)).decimalPoint();
            const auto row = [&](const char *name, const char *typed, const char *shown,
                                 QString stored) {
                QTest::addRow("%s %s", loc, name)
                    << QString::fromLatin1(loc) << QString::fromUtf8(typed)
                    << QString::fromUtf8(shown) << stored;
            };
            row("comma", "1,5", "1,5", "1" + sep + "5");
            row("point", "1.5", "1.5", "1" + sep + "5");
            row("above", "150", "100", "100");
            row("letters", "abc", "0", "0");
            row("empty", "", "0", "0");
            row("two places", "12,25", "12,25", "12" + sep + "3");
            row("whole with zero", "7,0", "7,0", "7");
        }
    }
    void pointsInTwoLocales() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        // A default-constructed QLocale takes on the current default, so this keeps the setting to
        // go back to at the end.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(clampPointsText(typed), shown);
        QCOMPARE(validatedPointsText(typed), stored);
        // What was stored reads back the same in the other locale.
        QLocale::setDefault(
            QLocale(locale == u"ru_RU" ? QStringLiteral("en_US") : QStringLiteral("ru_RU")));
        // For 1,5 the two texts differ, "1,5" under one locale and "1.5" under the other, yet both
        // must read as 15000. A test file can therefore move between computers with different
        // locales.
        QCOMPARE(*qd::editor::readCurrency(stored),
                 *qd::editor::readCurrency(validatedPointsText(typed)));
        QLocale::setDefault(previous);
    }

    void keyFilter() {
        for (QChar c : QStringLiteral("0123456789,."))
            QVERIFY(pointsKeyAllowed(c));
        // Character 8 is backspace, which arrives as a key like any other and has to pass. The
        // minus sign is refused here although readCurrency can read a negative number, so the
        // filter is the stricter of the two.
        QVERIFY(pointsKeyAllowed(QChar(8)));
        for (QChar c : QStringLiteral("-+aZ /"))
            QVERIFY(!pointsKeyAllowed(c));
    }

    // Each 0,1 is read as 1000 units and the sum is taken in integers. The tip costs are 5000 +
    // 10000 = 15000, and the count is 2 because the second question has no tip_point.
    void sumsAreExact() {
        Document doc = fixture::numberedTest(3);
        for (int i = 1; i <= 3; ++i)
            cf::QuestNode(doc, i).child(u"point").setText(QStringLiteral("0,1"));
        cf::AddNode(cf::QuestNode(doc, 1), "tip_point", "0,5");
        cf::AddNode(cf::QuestNode(doc, 3), "tip_point", "1");
        const PointSums s = pointSums(doc);
        QCOMPARE(s.points, qint64(3000)); // 0.1 three times is 0.3, not 0.30000000000000004
        QCOMPARE(s.tipPoints, qint64(15000));
        QCOMPARE(s.tipCount, 2);
        // tipSumText writes the sum with the separator of the default locale, so the comma
        // expected below depends on this line.
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        QVERIFY(tipSumText(s).startsWith(QStringLiteral("1,5   (")));
        QVERIFY(tipSumText(s).endsWith(u')'));
        QLocale::setDefault(QLocale::c());
    }

    // The selected numbers refer to the list before anything is deleted. For 2 and 4 of five,
    // removing 2 and then whatever had become number 4 would take out question 5 instead. The
    // current number stays where it can, so it may now mean the following question, and falls to
    // the new count when the end of the list went.
    void deleteQuestions_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<bool>("keptLast");
        QTest::newRow("two of five")
            << 5 << QList<int>{2, 4} << 1 << QStringList{"1", "3", "5"} << 1 << false;
        QTest::newRow("both of two") << 2 << QList<int>{1, 2} << 1 << QStringList{"1"} << 1 << true;
        QTest::newRow("current last")
            << 5 << QList<int>{5} << 5 << QStringList{"1", "2", "3", "4"} << 4 << false;
        QTest::newRow("before current")
            << 5 << QList<int>{1} << 2 << QStringList{"2", "3", "4", "5"} << 2 << false;
        QTest::newRow("nothing selected")
            << 3 << QList<int>{} << 2 << QStringList{"1", "2", "3"} << 2 << false;
    }
    void deleteQuestions() {
        QFETCH(int, count);
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(QStringList, left);
        QFETCH(int, currentAfter);
        QFETCH(bool, keptLast);
        Document doc = fixture::numberedTest(count);
        const DeleteOutcome out = qd::editor::deleteQuestions(doc, selected, current);
        QCOMPARE(questionTexts(doc), left);
        QCOMPARE(out.current, currentAfter);
        QCOMPARE(out.keptLast, keptLast);
        // When all questions are selected one is kept and the status is text 186. Otherwise text
        // 185 names the lowest selected number, 2 for the selection 2 and 4. With nothing selected
        // the status is left unchecked.
        if (keptLast)
            QCOMPARE(out.status, mdlLanguage::GetLangString(186));
        else if (!selected.isEmpty())
            QCOMPARE(out.status,
                     mdlLanguage::GetLangStringFormat(
                         185, "|1", *std::min_element(selected.begin(), selected.end())));
    }

    // The first append fills the last free place and the second must be refused without changing
    // the count. The appended matching question is stored as type 3 and starts with two answers.
    void appendStopsAtTheLimit() {
        Document doc = fixture::numberedTest(cf::MaxQuestions - 1);
        QVERIFY(appendQuestion(doc, cf::QuestMatch));
        qd::xml::Node last = cf::QuestNode(doc, cf::MaxQuestions);
        QCOMPARE(last.child(u"type").text(), QStringLiteral("3"));
        QCOMPARE(last.children(u"answer").size(), 2);
        QVERIFY(!appendQuestion(doc, 0));
        QCOMPARE(cf::GetQuestionCount(doc), cf::MaxQuestions);
    }

    // The limit is 2000 questions. With 1995 present and 10 offered, 5 are copied and the limit is
    // reported; 1990 and 10 fit exactly and report nothing.
    void merge_data() {
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("copied");
        QTest::addColumn<bool>("overLimit");
        QTest::newRow("fits") << 2 << 3 << 3 << false;
        QTest::newRow("exactly") << 1990 << 10 << 10 << false;
        QTest::newRow("past the limit") << 1995 << 10 << 5 << true;
        QTest::newRow("full") << 2000 << 4 << 0 << true;
    }
    void merge() {
        QFETCH(int, present);
        QFETCH(int, offered);
        QFETCH(int, copied);
        QFETCH(bool, overLimit);
        Document doc = fixture::numberedTest(present);
        Document other = fixture::numberedTest(offered);
        // The plan is made before the merge, and both must arrive at the same number. The question
        // put to the author names how many the other test offers, not how many will fit.
        const MergePlan plan = planMerge(doc, other);
        QCOMPARE(plan.fitting, copied);
        QCOMPARE(plan.overLimit, overLimit);
        QVERIFY(plan.question.contains(QString::number(offered)));
        QCOMPARE(mergeQuestions(doc, other), copied);
        QCOMPARE(cf::GetQuestionCount(doc), present + copied);
        QCOMPARE(cf::GetQuestionCount(other), offered); // the other test is left as it was
        if (copied > 0)
            QCOMPARE(cf::GetQuestionText(doc, present + 1), QStringLiteral("1"));
        // The copies belong to the open test: changing one leaves the other test alone.
        if (copied > 0) {
            cf::QuestNode(doc, present + 1).child(u"question").setText(QStringLiteral("x"));
            QCOMPARE(cf::GetQuestionText(other, 1), QStringLiteral("1"));
        }
    }

    void oldVersionsKeepTypesUpToTwo() {
        Document doc = fixture::numberedTest(1);
        qd::xml::Node q = doc.documentElement().child(u"questions");
        // The loop adds questions 2 to 5 after the one already there, so types 3 and 4 stand at
        // numbers 3 and 4. Types 1 and 2 are not reported.
        for (int t : {2, 3, 4, 1})
            cf::AddQuestion(q, qd::QuestionType(t));
        QCOMPARE(questionsOldVersionsCannotKeep(doc), (QList<int>{3, 4}));
    }

    void menuPositionList() {
        // The text has blanks before and after commas and positions of two digits. Each entry
        // becomes a pair of menu and position, both counted from 1.
        const auto list = editor::cPicInMenu::ParseList(QStringLiteral(
            "1-4, 1-5, 1-6, 1-7 ,1-8 ,1-9, 1-10, 1-11, 1-12,  2-1, 2-2,2-4, 3-5,4-3"));
        QCOMPARE(list.size(), 14);
        QVERIFY(list.contains(std::pair(1, 7)));
        QVERIFY(list.contains(std::pair(2, 1)));
        QVERIFY(list.contains(std::pair(4, 3)));
    }

    void menuPicturesSkipListedPositions() {
        QMenuBar bar;
        QMenu *first = bar.addMenu(QStringLiteral("a"));
        QAction *a1 = first->addAction(QStringLiteral("1"));
        QAction *a2 = first->addAction(QStringLiteral("2"));
        first->addSeparator();
        QMenu *second = bar.addMenu(QStringLiteral("b"));
        QAction *b1 = second->addAction(QStringLiteral("b1"));
        QAction *b2 = second->addAction(QStringLiteral("b2"));
        const QPixmap strip = pictureStrip({Picture::New, Picture::Open, Picture::Save});
        editor::cPicInMenu pics;
        // The list names b1 and a2, so a1 takes the first picture and b2 the second. A skipped
        // action must not use one up, or b2 would show the third.
        pics.SetMenuPic(&bar, strip, false, QStringLiteral(" 2-1, 1-2 "));
        QCOMPARE(pics.pictures().size(), 2); // a1 and b2; listed ones use up no picture
        QVERIFY(!a1->icon().isNull());
        QVERIFY(a2->icon().isNull());
        QVERIFY(b1->icon().isNull());
        QVERIFY(!b2->icon().isNull());
        // QPixmap has no comparison of its own, so both pictures are turned into images first.
        // Index 1 is the second picture of the strip.
        QCOMPARE(pics.pictures().at(1).toImage(),
                 editor::cPicInMenu::GetCusok(strip, 1, 16).toImage());
        // A second call starts again from the first picture.
        pics.SetMenuPic(&bar, strip, false, QString());
        // Four actions now have an entry. A call that added to the earlier two would leave six.
        QCOMPARE(pics.pictures().size(), 4);
    }

    void logLineColours() {
        const QPalette palette;
        const auto black = editor::mdlSizeForm::lineColours(0, false, palette);
        QCOMPARE(black.text, QColor(255, 255, 255));
        // An OLE colour holds red in the lowest byte, then green, then blue, the reverse of the
        // usual RGB order. Swapping them here would give a bluish background of 107, 107, 231.
        const qint64 red = 107 * 65536 + 107 * 256 + 231; // RGB(231, 107, 107) as OLE
        const auto line = editor::mdlSizeForm::lineColours(red, false, palette);
        QCOMPARE(line.background, QColor(231, 107, 107));
        QCOMPARE(line.text, QColor(0, 0, 0));
        // The focused line takes the palette's highlight as background, whatever colour was stored
        // for it.
        const auto focused = editor::mdlSizeForm::lineColours(red, true, palette);
        QCOMPARE(focused.background, palette.color(QPalette::Highlight));
    }
};

// The macro supplies main with an application object, which the menu bar and pixmaps above need.
// The class is declared in a .cpp, so the moc output is included after it.
QTEST_MAIN(tst_EditorRules)
#include "tst_editor_rules.moc"
