// The run flags read from a test's options, by mode: one row per rule that can go wrong.
#include "client/taking/run_options.h"
#include "common/mdlLanguage.h"
#include "support/test_xml.h"

#include <QtTest>

namespace {

// Flags as text so that a row names only what differs from the defaults.
QString describe(const qd::RunOptions &o) {
    // The names are added in a fixed order and joined by single blanks, so an expected text must
    // list them in the order below. All defaults give an empty text.
    QStringList on;
    auto add = [&](bool flag, const char *name) {
        if (flag)
            on << QLatin1String(name);
    };
    add(o.randomQuest, "randomQuest");
    add(o.showPrevious, "showPrevious");
    add(o.randomAnswers, "randomAnswers");
    add(o.showLimit, "showLimit");
    add(o.disButtPrev, "disButtPrev");
    add(o.disButtNext, "disButtNext");
    add(o.disableTip, "disableTip");
    add(o.complButtonUD, "complButtonUD");
    add(o.complButtonLink, "complButtonLink");
    // These two are on by default, so they are named, with a "!", when they are off. Without the
    // negation every row would have to list them.
    add(!o.orderButtonUD, "!orderButtonUD");
    add(!o.orderButtonLink, "!orderButtonLink");
    add(o.fullScreen, "fullScreen");
    if (o.timeLimit != 0)
        on << QStringLiteral("timeLimit=%1").arg(o.timeLimit);
    // Tests whether a colour is present, not its value, so colour 0 would still be named. The
    // highlight colour below has -1 for "none" instead.
    if (o.backColour)
        on << QStringLiteral("backColour=%1").arg(*o.backColour);
    if (o.highlightColour != -1)
        on << QStringLiteral("highlight=%1").arg(o.highlightColour);
    return on.join(u' ');
}

// options alternates names and values. The one question merely fills the document; the tests here
// judge what is read from the pairs.
qd::xml::Document testWith(const QStringList &options) {
    qd::xml::Document doc;
    doc.loadXml(fixture::testXml({{0, "q", {"a"}, "1", {}, {}, {}, {}}}, options));
    return doc;
}

} // namespace

class TestRunOptions : public QObject {
    Q_OBJECT
private slots:
    void flags_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("review");
        QTest::addColumn<bool>("reportLoaded");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        QTest::newRow("nothing set") << none << false << false << "";
        // Writing the zeros out gives the same flags as leaving the options away.
        QTest::newRow("editor's defaults")
            << QStringList{"randomquest", "0", "randomansw", "0", "button_previos", "0",
                           "time_limit",  "0", "type_limit", "0"}
            << false << false << "";
        // showLimit comes from type_limit, not from the limit itself: the next row has a time
        // limit without type_limit and lacks the flag.
        QTest::newRow("random, previous, hard limit")
            << QStringList{"randomquest", "1",  "button_previos", "1",
                           "time_limit",  "15", "type_limit",     "1"}
            << false << false << "randomQuest showPrevious showLimit timeLimit=15";
        // A leading blank is accepted and a fraction is cut, 10.7 to 10. The 2 is read as well,
        // but showPrevious wants exactly 1 and stays off.
        QTest::newRow("whole numbers take what they can")
            << QStringList{"randomquest", " 1", "time_limit", "10.7", "button_previos", "2"}
            << false << false << "randomQuest timeLimit=10";
        QTest::newRow("randomansw by name")
            << QStringList{"randomansw", "True"} << false << false << "randomAnswers";
        // Unlike button_previos, where 2 does not count, this option takes a number other than 1
        // as on; 0 is off, as in the editor's defaults. A word such as "yes" in the next row is
        // not taken for true.
        QTest::newRow("randomansw any number")
            << QStringList{"randomansw", "-1"} << false << false << "randomAnswers";
        QTest::newRow("randomansw text")
            << QStringList{"randomansw", "yes"} << false << false << "";
        QTest::newRow("colours") << QStringList{"back_colour", "16744448", "highlight_colour",
                                                "65535"}
                                 << false << false << "backColour=16744448 highlight=65535";
        QTest::newRow("navigation limits in a run")
            << QStringList{"dis_butt_prev", "1", "dis_butt_next", "1"} << false << false
            << "disButtPrev disButtNext";
        // The same options as in the row above; review alone clears both flags.
        QTest::newRow("navigation limits in review")
            << QStringList{"dis_butt_prev", "1", "dis_butt_next", "1"} << true << false << "";
        QTest::newRow("limit other than 1")
            << QStringList{"dis_butt_next", "2"} << false << false << "";
        QTest::newRow("tips off") << QStringList{"disable_tip", "1"} << false << false
                                  << "disableTip";
        // The two pairs start from opposite defaults: 1 and 5 both switch a matching button on, 0
        // switches an ordering button off.
        QTest::newRow("item buttons")
            << QStringList{"compl_button_ud", "1", "compl_button_link", "5",
                           "order_button_ud", "0", "order_button_link", "0"}
            << false << false << "complButtonUD complButtonLink !orderButtonUD !orderButtonLink";
        // "no" is not 0, so the ordering button keeps its default of on.
        QTest::newRow("item buttons, only 0 switches off")
            << QStringList{"compl_button_ud", "0", "order_button_ud", "no"} << false << false << "";
        QTest::newRow("kiosk in a run")
            << QStringList{"fullscreen", "1"} << false << false << "fullScreen";
        QTest::newRow("no kiosk for the viewer's review")
            << QStringList{"fullscreen", "1"} << true << false << "";
        // fullscreen is dropped in review unless reportLoaded is set too, which is the only
        // difference from the row above.
        QTest::newRow("kiosk for the result page's review")
            << QStringList{"fullscreen", "1"} << true << true << "fullScreen";
        QTest::newRow("kiosk off") << QStringList{"fullscreen", "0"} << false << false << "";
    }
    void flags() {
        QFETCH(QStringList, options);
        QFETCH(bool, review);
        QFETCH(bool, reportLoaded);
        QFETCH(QString, expected);
        QCOMPARE(describe(qd::readRunOptions(testWith(options), review, reportLoaded)), expected);
    }

    void tabCaptions_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("teory");
        // The expected captions are fetched by id instead of being spelled out, so the rows do not
        // depend on the wording of the language in use.
        const QString tip = mdlLanguage::GetLangString(544);
        const QString teory = mdlLanguage::GetLangString(537);
        QTest::newRow("built-in") << QStringList{} << tip << teory;
        // A missing disable_tip is not enough for the new name, although it leaves the disableTip
        // flag off. The option has to be there with 0, as in the next row.
        QTest::newRow("tip name without disable_tip")
            << QStringList{"rename_tip", "Help"} << tip << teory;
        QTest::newRow("tip name with tips on")
            << QStringList{"disable_tip", "0", "rename_tip", "Help"} << "Help" << teory;
        QTest::newRow("tip name with tips off")
            << QStringList{"disable_tip", "1", "rename_tip", "Help"} << tip << teory;
        // An empty name counts as no name. disable_tip is 0 here so that the tip's name is really
        // considered.
        QTest::newRow("empty names")
            << QStringList{"disable_tip", "0", "rename_tip", "", "rename_teory", ""} << tip
            << teory;
        // The theory name needs no second option, unlike the tip name.
        QTest::newRow("theory name") << QStringList{"rename_teory", "Read me"} << tip << "Read me";
    }
    void tabCaptions() {
        QFETCH(QStringList, options);
        QFETCH(QString, tip);
        QFETCH(QString, teory);
        // The mode arguments are left to their defaults, so these rows cover the captions for that
        // one case only.
        const qd::RunOptions o = qd::readRunOptions(testWith(options));
        QCOMPARE(o.renameTip, tip);
        QCOMPARE(o.renameTeory, teory);
    }
};

QTEST_GUILESS_MAIN(TestRunOptions)
#include "tst_run_options.moc"
