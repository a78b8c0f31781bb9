/*
 * Turns a snapshot of the run into the step that a navigation control leads to, keeping nothing
 * between calls. The plain next and previous decisions hand over to the unanswered searches when
 * answered questions may not be revisited, and in review those limits are passed over. The clock
 * part likewise depends on its arguments alone, so the caller must remember that the soft limit
 * has acted.
 */
#include "client/taking/run_flow.h"

namespace qd {

namespace {

int count(const NavState &s) {
    return static_cast<int>(s.marked.size());
}

bool marked(const NavState &s, int position) {
    return position >= 1 && position <= count(s) && s.marked[position - 1];
}

NavDecision moveTo(int target) {
    return {NavAction::Move, target};
}

} // namespace

NavDecision decideNextUnanswered(const NavState &s) {
    for (int i = s.current + 1; i <= count(s); ++i)
        if (!marked(s, i))
            return moveTo(i);
    return {};
}

NavDecision decidePreviousUnanswered(const NavState &s) {
    // A current position past the end is pulled back: with 5 questions and current at 9 the search
    // starts at 5.
    for (int i = std::min(s.current - 1, count(s)); i >= 1; --i)
        if (!marked(s, i))
            return moveTo(i);
    return {};
}

NavDecision decideNext(const NavState &s) {
    if (s.current >= count(s))
        return {};
    if (!s.review) {
        // Tested before disPrev, so with both flags set an unanswered question refuses the move
        // instead of being skipped.
        if (s.disNext && !s.answeredOnScreen)
            return {NavAction::Refuse, 0};
        if (s.disPrev)
            return decideNextUnanswered(s);
    }
    return moveTo(s.current + 1);
}

NavDecision decidePrevious(const NavState &s) {
    if (s.current <= 1)
        return {};
    if (!s.review) {
        if (s.disPrev)
            return decidePreviousUnanswered(s);
        if (s.disNext)
            return {};
    }
    return moveTo(s.current - 1);
}

NavDecision decideStripClick(const NavState &s, int cell) {
    if (!s.review && s.disNext)
        return {};
    if (cell == s.current || cell < 1)
        return {};
    // Without return, only a question still unanswered can be reached.
    if (!s.review && s.disPrev && (cell > count(s) || marked(s, cell)))
        return {};
    // Reached for a cell past the end only in review or with disPrev off; otherwise the check
    // above has already answered Stay.
    if (cell > count(s))
        return {NavAction::BadCell, cell};
    return moveTo(cell);
}

int stripTooltipId(const NavState &s, int cell) {
    if (cell == s.current)
        return 1120;
    const bool filled = marked(s, cell);
    if (s.review)
        return filled ? 1141 : 1140;
    return filled ? 338 : 1121;
}

ClockTick clockTick(qint64 elapsedSeconds, int limitMinutes, int typeLimit, bool softReached) {
    ClockTick t;
    const qint64 s = std::max<qint64>(0, elapsedSeconds);
    const qint64 m = s / 60;
    t.elapsed = QStringLiteral("%1:%2").arg(m).arg(s % 60, 2, 10, QLatin1Char('0'));
    // A limit of 0, below 0 or not a number is no limit at all.
    if (limitMinutes <= 0)
        return t;
    // Whole minutes count: with a limit of 30 this turns true at 28:00 and stays true once the
    // difference is negative.
    t.twoMinutes = limitMinutes - m <= 2;
    if (!softReached && m >= limitMinutes) {
        if (typeLimit == 0)
            t.limit = LimitAction::Soft;
        else if (typeLimit == 1)
            t.limit = LimitAction::Hard;
    }
    return t;
}

} // namespace qd
