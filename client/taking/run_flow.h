#pragma once
// The decisions of a test run that need no window: where each navigation control leads, the
// strip's tooltips, and what a clock tick shows and does. The test window asks these and only
// carries the answer out.
#include <QString>

#include <vector>

namespace qd {

struct NavState {
    int current = 1; // asked position on screen
    bool review = false;
    bool disPrev = false; // no return to answered questions (outside review)
    bool disNext = false; // strict order (outside review)
    bool answeredOnScreen = false;
    // Per asked position (entry k-1 for position k): answered in a run, answered right in
    // review. Its size is the number of asked questions.
    std::vector<bool> marked;
};

enum class NavAction {
    Stay,   // nothing happens
    Move,   // show `target`
    Refuse, // the strict-order box: answer the question on screen first
    BadCell // a strip click beyond the last cell: the error text, no move
};

struct NavDecision {
    NavAction action = NavAction::Stay;
    int target = 0;
};

NavDecision decideNext(const NavState &s);
NavDecision decidePrevious(const NavState &s);
// The next (previous) position whose question is not answered (in review: not right); no wrap.
NavDecision decideNextUnanswered(const NavState &s);
NavDecision decidePreviousUnanswered(const NavState &s);
// A click on strip cell `cell` (1-based; n + 1 at the right border).
NavDecision decideStripClick(const NavState &s, int cell);
// The string-table id of the strip's tooltip over `cell`.
int stripTooltipId(const NavState &s, int cell);

// One tick of the run's clock.
enum class LimitAction { None, Soft, Hard };
struct ClockTick {
    QString elapsed;         // "m:ss" of the whole run
    bool twoMinutes = false; // two minutes or less are left (or the limit has passed)
    LimitAction limit = LimitAction::None;
};
// elapsedSeconds from a monotonic clock; limitMinutes 0 or less for none; typeLimit the test's
// type_limit (0 soft, 1 hard, anything else nothing); softReached once the soft limit acted.
ClockTick clockTick(qint64 elapsedSeconds, int limitMinutes, int typeLimit, bool softReached);

} // namespace qd
