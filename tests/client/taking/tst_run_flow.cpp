// The run's decisions without a window: every navigation control by mode and limits, the
// strip's tooltips, and the clock as a table.
#include "client/taking/run_flow.h"

#include <QtTest>

// Runs small text pictures of a test run through the navigation, tooltip and clock functions and
// compares the results with table rows. stateOf turns the cells and mode columns into the state
// that both the navigation and the tooltip tests pass on, and describe turns a decision back into
// text, so a row states its outcome as one string. The clock rows skip both and give plain
// numbers. Each test slot runs once per row of the _data slot with the same name, and no state
// passes from one row to the next.
Q_DECLARE_METATYPE(qd::NavDecision)

namespace {

// "A.a.." : one letter per asked position, upper case for the one on screen; 'a' answered (in
// review: right), '.' not.
qd::NavState stateOf(const QString &cells, const QString &mode) {
    // Positions count from 1 and marks from 0: "..A.." gives current 3 and marks false, false,
    // true, false, false.
    qd::NavState s;
    for (int i = 0; i < cells.size(); ++i) {
        // Only the case of the letter picks the cell on screen, so an unanswered current cell is
        // written X: upper case, yet not an 'a' for the mark below.
        if (cells[i].isUpper())
            s.current = i + 1;
        s.marked.push_back(cells[i].toLower() == u'a');
    }
    // The words of mode are looked up separately and can be combined in any order. "run" itself is
    // not looked for; it is simply the absence of "review".
    s.review = mode.contains(u"review");
    s.disPrev = mode.contains(u"noreturn");
    s.disNext = mode.contains(u"strict");
    // Needs one upper-case letter in cells, as current is used as an index here. For "..A.." it
    // reads marks[2], so the answer on screen agrees with the strip's mark.
    s.answeredOnScreen = s.marked[s.current - 1];
    return s;
}

// The target is written only for a move or a bad cell; for "stay" and "refuse" a row says nothing
// about it.
QString describe(const qd::NavDecision &d) {
    switch (d.action) {
    case qd::NavAction::Stay:
        return QStringLiteral("stay");
    case qd::NavAction::Move:
        return QStringLiteral("to %1").arg(d.target);
    case qd::NavAction::Refuse:
        return QStringLiteral("refuse");
    case qd::NavAction::BadCell:
        return QStringLiteral("bad %1").arg(d.target);
    }
    // Reached only by an action outside the four cases. No row expects an empty text, so such a
    // value fails the comparison.
    return {};
}

} // namespace

class TestRunFlow : public QObject {
    Q_OBJECT
private slots:
    void navigation_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("cell"); // strip clicks only
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const char *control, const char *cells, const char *mode,
                      int cell, const char *expected) {
            QTest::newRow(name) << QString(control) << QString(cells) << QString(mode) << cell
                                << QString(expected);
        };
        row("next", "next", "A....", "run", 0, "to 2");
        row("next on the last", "next", "....A", "run", 0, "stay");
        row("next on the last, strict", "next", "....A", "run strict", 0, "stay");
        // Strict looks at the question on screen: X at 3 is unanswered and holds the learner,
        // while the answered A at 3 in the next row may go to 4.
        row("strict refuses unanswered", "next", "..X..", "run strict", 0, "refuse");
        row("strict lets answered go", "next", "..A..", "run strict", 0, "to 4");
        // Cells 2 and 3 are answered and may not be entered again, so the first open cell after 1
        // is 4.
        row("no return: next skips answered", "next", "Aaa..", "run noreturn", 0, "to 4");
        row("no return and strict", "next", "Aaa..", "run strict noreturn", 0, "to 4");
        row("no return: none left", "next", "Aaaaa", "run noreturn", 0, "stay");
        // In a run, strict would refuse to leave the unanswered X; in review both limits are
        // dropped and the step is the plain one.
        row("review ignores the limits", "next", "X....", "review strict noreturn", 0, "to 2");
        row("previous", "previous", "..A..", "run", 0, "to 2");
        row("previous on the first", "previous", "A....", "run", 0, "stay");
        row("previous under strict", "previous", "..A..", "run strict", 0, "stay");
        row("previous under no return", "previous", "..a.A", "run noreturn", 0, "to 4");
        // Without the limit this would be "to 4"; here 4, 3, 2 and 1 are all answered, so there is
        // nowhere to go.
        row("previous under no return, none", "previous", "aaaaA", "run noreturn", 0, "stay");
        row("next unanswered", "nextUnanswered", "Aa.a.", "run", 0, "to 3");
        // Cell 1 is open but lies before the current cell 3, and the search goes forward only.
        row("next unanswered never wraps", "nextUnanswered", ".aAaa", "run", 0, "stay");
        row("next unanswered in review: wrong ones", "nextUnanswered", "Aaa.a", "review", 0,
            "to 4");
        // Cells 1 and 3 are both open; the nearer one going back wins.
        row("previous unanswered", "previousUnanswered", ".a.aA", "run", 0, "to 3");
        row("previous unanswered at the first", "previousUnanswered", "X....", "run", 0, "stay");
        row("strip", "strip", "A....", "run", 4, "to 4");
        row("strip on the current cell", "strip", "..A..", "run", 3, "stay");
        // The strip has five cells, so 6 is one past the end and comes back with its number. Under
        // no return the same click just stays, as a row below shows.
        row("strip, right border", "strip", "A....", "run", 6, "bad 6");
        row("strip under strict", "strip", "A....", "run strict", 4, "stay");
        row("strip under no return, unanswered", "strip", "Aa...", "run noreturn", 4, "to 4");
        row("strip under no return, answered", "strip", "A.a..", "run noreturn", 3, "stay");
        row("strip under no return, border", "strip", "A....", "run noreturn", 6, "stay");
        // The same click on cell 4 stays under strict in a run; review lifts that.
        row("strip in review", "strip", "A....", "review strict", 4, "to 4");
    }
    void navigation() {
        QFETCH(QString, control);
        QFETCH(QString, cells);
        QFETCH(QString, mode);
        QFETCH(int, cell);
        QFETCH(QString, expected);
        const qd::NavState s = stateOf(cells, mode);
        qd::NavDecision d;
        // Names other than the four compared here end in the last branch, which is where "strip"
        // rows go. It is also the only call that uses cell; the other controls carry 0 there.
        if (control == u"next")
            d = qd::decideNext(s);
        else if (control == u"previous")
            d = qd::decidePrevious(s);
        else if (control == u"nextUnanswered")
            d = qd::decideNextUnanswered(s);
        else if (control == u"previousUnanswered")
            d = qd::decidePreviousUnanswered(s);
        else
            d = qd::decideStripClick(s, cell);
        QCOMPARE(describe(d), expected);
    }

    void stripTooltips_data() {
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("id");
        // The current cell keeps its own text whatever its mark and mode: cell 1 is marked here,
        // yet gives neither the answered nor the right text.
        QTest::newRow("current") << "A.."
                                 << "run" << 1 << 1120;
        QTest::newRow("current in review") << "A.."
                                           << "review" << 1 << 1120;
        QTest::newRow("unanswered") << "Aa."
                                    << "run" << 3 << 1121;
        QTest::newRow("answered") << "Aa."
                                  << "run" << 2 << 338;
        // Same cells as the two rows above, but review reads the marks as right or wrong: cell 3
        // changes from 1121 to 1140 and cell 2 from 338 to 1141.
        QTest::newRow("wrong in review") << "Aa."
                                         << "review" << 3 << 1140;
        QTest::newRow("right in review") << "Aa."
                                         << "review" << 2 << 1141;
    }
    void stripTooltips() {
        QFETCH(QString, cells);
        QFETCH(QString, mode);
        QFETCH(int, cell);
        QFETCH(int, id);
        QCOMPARE(qd::stripTooltipId(stateOf(cells, mode), cell), id);
    }

    void clock_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("typeLimit");
        // Says that the soft limit has already acted, which keeps it from acting again on later
        // ticks.
        QTest::addColumn<bool>("softReached");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<bool>("twoMinutes");
        QTest::addColumn<int>("action"); // 0 none, 1 soft, 2 hard
        QTest::newRow("start") << 0 << 10 << 1 << false << "0:00" << false << 0;
        QTest::newRow("7:59 nothing") << 479 << 10 << 1 << false << "7:59" << false << 0;
        // The limit is in minutes and the time in seconds: 10 * 60 - 120 = 480, so 479 is the last
        // quiet second. The flag stays on after that, even past the limit.
        QTest::newRow("8:00 blinking") << 480 << 10 << 1 << false << "8:00" << true << 0;
        QTest::newRow("9:59 still blinking") << 599 << 10 << 1 << false << "9:59" << true << 0;
        QTest::newRow("10:00 hard acts") << 600 << 10 << 1 << false << "10:00" << true << 2;
        QTest::newRow("10:00 soft acts") << 600 << 10 << 0 << false << "10:00" << true << 1;
        QTest::newRow("soft acts once") << 660 << 10 << 0 << true << "11:00" << true << 0;
        // Only 0 (soft) and 1 (hard) lead to an action; with 7 the time runs out and nothing but
        // the two-minute flag shows it.
        QTest::newRow("other type_limit waits") << 600 << 10 << 7 << false << "10:00" << true << 0;
        // 2 * 60 - 120 = 0, so the last two minutes have begun by the first second.
        QTest::newRow("limit 2 blinks at once") << 1 << 2 << 0 << false << "0:01" << true << 0;
        // Minutes are not carried into hours: 7530 = 125 * 60 + 30.
        QTest::newRow("no limit") << 7530 << 0 << 1 << false << "125:30" << false << 0;
        QTest::newRow("negative limit is none") << 30 << -5 << 1 << false << "0:30" << false << 0;
    }
    void clock() {
        QFETCH(int, seconds);
        QFETCH(int, limit);
        QFETCH(int, typeLimit);
        QFETCH(bool, softReached);
        QFETCH(QString, elapsed);
        QFETCH(bool, twoMinutes);
        QFETCH(int, action);
        const qd::ClockTick t = qd::clockTick(seconds, limit, typeLimit, softReached);
        QCOMPARE(t.elapsed, elapsed);
        QCOMPARE(t.twoMinutes, twoMinutes);
        // Ties the action column to the numeric values of the limit's enumerators, so reordering
        // them breaks these rows.
        QCOMPARE(static_cast<int>(t.limit), action);
    }
};

// Starts a QCoreApplication only, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestRunFlow)
#include "tst_run_flow.moc"
