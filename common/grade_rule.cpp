/*
 * Finds the grade that a number of points earns. The `cat` entries of a category are tried in
 * document order, and the position of the first whose condition holds is the result, so the order
 * of overlapping conditions matters. The exact and the whole-number variant share this walk and
 * differ in how they read a level; points must come in the same unit as that level.
 */
#include "common/grade_rule.h"

#include "common/answer_rule.h"
#include "common/file_format.h"
#include "common/mdlLanguage.h"

#include <cmath>
#include <optional>

using qd::xml::Node;

namespace qd::grades {

namespace {

std::optional<double> decimalOf(const QString &text) {
    bool ok = false;
    const double v = qd::readDecimal(text, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<qint64> wholeLevel(const QString &text) {
    const std::optional<double> v = decimalOf(text);
    // Checked before the cast, and levels beyond the int range count as unreadable.
    if (!v || std::fabs(*v) > 2147483647.0)
        return std::nullopt;
    return static_cast<qint64>(std::nearbyint(*v)); // default rounding: halves to even
}

// Entries with an unreadable code or level are passed over. The result 0 means the first entry,
// but also that none matched or that there are no entries; gradeCount() tells the last case apart.
template <typename Level> int walk(const Node &category, qint64 points, Level levelOf) {
    const qd::xml::NodeList cats = category.children(u"cat");
    for (int i = 0; i < cats.size(); ++i) {
        const std::optional<int> code = qd::answers::readLong(cats[i].child(u"condition").text());
        const std::optional<qint64> level = levelOf(cats[i].child(u"level").text());
        if (code && level && conditionHolds(*code, points, *level))
            return i;
    }
    return 0;
}

} // namespace

QString conditionName(int code) {
    if (code < 0 || code > 4)
        return {};
    return mdlLanguage::GetLangString(640 + code);
}

bool conditionHolds(int code, qint64 p, qint64 l) {
    switch (code) {
    case Equal:
        return p == l;
    case Greater:
        return p > l;
    case Less:
        return p < l;
    case GreaterOrEqual:
        return p >= l;
    case LessOrEqual:
        return p <= l;
    default:
        return false;
    }
}

int gradeCount(const Node &category) {
    return static_cast<int>(category.children(u"cat").size());
}

int resultBall(const Node &category, qint64 points) {
    return walk(category, points, [](const QString &text) -> std::optional<qint64> {
        const std::optional<double> v = decimalOf(text);
        // Limits the value before it is scaled, as llround has no defined result outside the range
        // of long long.
        if (!v || std::fabs(*v) > 1e14)
            return std::nullopt;
        return std::llround(*v * FixedScale);
    });
}

int resultBallWhole(const Node &category, int points) {
    return walk(category, points, wholeLevel);
}

// Uses the whole-number reading, so a level of 3000000000 is refused here although resultBall
// would still take it.
bool gradeReadable(const QString &level, const QString &condition) {
    const std::optional<int> code = qd::answers::readLong(condition);
    return code && *code >= 0 && *code <= 4 && wholeLevel(level).has_value();
}

Node gradeAt(const Node &category, int position) {
    const qd::xml::NodeList cats = category.children(u"cat");
    if (position < 0 || position >= cats.size())
        return {};
    return cats[position];
}

} // namespace qd::grades
