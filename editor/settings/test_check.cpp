/*
 * Goes through a test section by section and collects a log of remarks, faults and summaries for
 * display. run() calls the sections in the order of their printed numbers, each adding lines to
 * one shared Log. The point total from questions() feeds both tips() and grading(), so it has to
 * be computed first. Checking is not read-only: tips() removes tip costs that have no tip, and the
 * result reports which questions were changed.
 */
#include "editor/settings/test_check.h"

#include "common/file_format.h"
#include "common/grade_rule.h"
#include "common/mdlLanguage.h"
#include "platform/rtf/rtf.h"

#include <QTextDocument>

#include <cmath>

using mdlLanguage::GetLangString;
using mdlLanguage::GetLangStringFormat;
using qd::xml::Node;

namespace editor::testcheck {

namespace {

// Fixed-point ten-thousandths of a points text written with either decimal separator.
qint64 fixedPoints(const QString &text) {
    const double v = qd::readDecimal(text.trimmed());
    // Keeps llround within range: 1e14 points in ten-thousandths are 1e18, which still fits a
    // qint64. A value beyond that counts as 0 and is then reported like missing points.
    if (!std::isfinite(v) || std::fabs(v) > 1e14)
        return 0;
    return std::llround(v * qd::grades::FixedScale);
}

QString pointsText(qint64 fixed) {
    return qd::writeDecimal(double(fixed) / qd::grades::FixedScale, 4);
}

class Log {
public:
    void add(const QString &text, int kind = Remark) { lines.append({text, kind}); }
    void separator() { add(QString(45, u'-')); }
    QList<LogLine> lines;
};

void general(Log &log, const Node &options) {
    log.add(QStringLiteral("    1.") + GetLangString(503));
    if (isEmptyText(options.child(u"tip").text()))
        log.add(GetLangString(504));
    // The missing hint for the password is mentioned only when there is a password; without one,
    // the fault replaces that remark.
    if (options.child(u"pass").text().isEmpty())
        log.add(GetLangString(505), Fault);
    else if (options.child(u"tip_pass").text().isEmpty())
        log.add(GetLangString(506));
    if (options.child(u"author").text().isEmpty())
        log.add(GetLangString(507));
    log.separator();
}

// Returns the total points of the test.
qint64 questions(Log &log, const qd::xml::NodeList &quests) {
    log.add(QStringLiteral("    2.") + GetLangString(508));
    // Summed as whole ten-thousandths, so fractions do not drift: ten questions of 0.1 add up to
    // exactly one point.
    qint64 total = 0;
    for (int i = 0; i < quests.size(); ++i) {
        const Node &quest = quests[i];
        const int number = i + 1;
        if (isEmptyText(quest.child(u"question").text()))
            log.add(GetLangStringFormat(509, "|1", number), Fault);
        const bool matching = qd::questionType(quest) == qd::QuestionType::Matching;
        bool anyRight = false;
        const qd::xml::NodeList answers = quest.children(u"answer");
        for (int j = 0; j < answers.size(); ++j) {
            const Node &answer = answers[j];
            const QString a = QString::number(j + 1);
            // A matching answer has two texts, checked separately. The suffix tells which one is
            // empty: "3-2" is the second text of answer 3.
            if (matching) {
                if (isEmptyText(answer.child(u"text").text()))
                    log.add(GetLangStringFormat(510, "|1", number, "|2", a + QStringLiteral("-1")),
                            Fault);
                if (isEmptyText(answer.child(u"text2").text()))
                    log.add(GetLangStringFormat(510, "|1", number, "|2", a + QStringLiteral("-2")),
                            Fault);
            } else if (isEmptyText(answer.child(u"text").text())) {
                log.add(GetLangStringFormat(510, "|1", number, "|2", a), Fault);
            }
            // Anything except "0" counts as right, an empty value included. A question without
            // answers leaves anyRight false and is reported.
            if (answer.child(u"is_right").text() != u"0")
                anyRight = true;
        }
        if (!anyRight)
            log.add(GetLangStringFormat(511, "|1", number), Fault);
        const qint64 points = fixedPoints(quest.child(u"point").text());
        if (points == 0)
            log.add(GetLangStringFormat(512, "|1", number), Fault);
        total += points;
    }
    log.add(GetLangStringFormat(513, "|1", pointsText(total)));
    log.separator();
    return total;
}

// Returns the questions whose tip costs without a tip were removed.
QList<int> tips(Log &log, const Node &options, const qd::xml::NodeList &quests, qint64 total) {
    QList<int> changed;
    log.add(QStringLiteral("    3. ") + GetLangString(524));
    const Node disable = options.child(u"disable_tip");
    // With tips disabled the whole section is skipped, including the removal of stray tip costs.
    if (disable && disable.text() == u"1") {
        log.add(GetLangString(525));
    } else {
        int count = 0;
        qint64 cost = 0;
        for (int i = 0; i < quests.size(); ++i) {
            // The Node refers to the element in the document, so removeChild() below changes the
            // test itself.
            Node quest = quests[i];
            if (!quest.child(u"tip_point"))
                continue;
            // A cost without a tip element is dropped and the question recorded by its number from
            // 1. It adds nothing to the count or the sum.
            if (!quest.child(u"tip")) {
                for (const Node &point : quest.children(u"tip_point"))
                    quest.removeChild(point);
                changed << i + 1;
                continue;
            }
            // A tip element with an empty text is only remarked on; its cost stays in the test and
            // is still counted.
            if (isEmptyText(quest.child(u"tip").text()))
                log.add(GetLangStringFormat(526, "|1", i + 1));
            ++count;
            cost += fixedPoints(quest.child(u"tip_point").text());
        }
        log.add(GetLangStringFormat(527, "|1", count), Summary);
        if (count > 0) {
            log.add(GetLangStringFormat(528, "|1", pointsText(cost)));
            // The points left to someone who takes every tip: a total of 20 with costs of 3.5
            // shows 16.5.
            log.add(GetLangStringFormat(529, "|1", pointsText(total - cost)));
        }
    }
    log.separator();
    return changed;
}

void theory(Log &log, const Node &options, const qd::xml::NodeList &quests) {
    log.add(QStringLiteral("    4. ") + GetLangString(549));
    const Node show = options.child(u"show_answer");
    if (!show || show.text() != u"1") {
        log.add(GetLangString(567));
    } else {
        log.add(GetLangString(564));
        int count = 0;
        for (int i = 0; i < quests.size(); ++i) {
            const Node instruction = quests[i].child(u"instruction");
            if (!instruction)
                continue;
            // An empty theory text gets a remark but is still part of the count.
            if (isEmptyText(instruction.text()))
                log.add(GetLangStringFormat(565, "|1", i + 1));
            ++count;
        }
        log.add(GetLangStringFormat(566, "|1", count), Summary);
    }
    log.separator();
}

void grading(Log &log, const Node &category, qint64 total) {
    log.add(QStringLiteral("    5.") + GetLangString(514));
    if (qd::grades::gradeCount(category) == 0) {
        log.add(GetLangString(515));
    } else {
        log.add(GetLangString(516));
        // The nearest whole number, halves to the even one.
        const double exact = double(total) / qd::grades::FixedScale;
        // With the default rounding mode, 2.5 points give 2 and 3.5 give 4.
        const double nearest = std::nearbyint(exact);
        // Capped at the largest int, because the loop passes each p on as an int.
        const qint64 last = nearest > 2147483647.0 ? 2147483647 : qint64(nearest);
        // WalkLimit keeps a test with a huge total from flooding the log; a total that rounds to 0
        // prints no grade lines at all.
        const qint64 shown = std::min<qint64>(last, WalkLimit);
        for (qint64 p = 1; p <= shown; ++p) {
            const Node grade =
                qd::grades::gradeAt(category, qd::grades::resultBallWhole(category, int(p)));
            log.add(QString::number(p) + QStringLiteral(" = ") + grade.child(u"name").text());
        }
        // A shortened list ends with a note giving the last number shown and the real last one, in
        // place of the usual closing line.
        if (last > shown)
            log.add(GetLangStringFormat(5240, "|1", shown, "|2", last), Summary);
        else
            log.add(QStringLiteral("-------- ") + GetLangString(517) +
                    QStringLiteral(" ---------"));
        log.add(GetLangString(518));
    }
    log.separator();
}

void templates(Log &log, const Node &options) {
    log.add(QStringLiteral("    6.") + GetLangString(519));
    struct Check {
        const char16_t *key;
        int first;
        int last;
        int textId;
    };
    // Each row names a template key, the range of numbered tokens it should contain and the text
    // for a missing one.
    static const Check checks[] = {
        {u"template_common", 1, 2, 520},
        {u"template_answer", 1, 2, 521},
        {u"template_result", 1, 12, 522},
    };
    QTextDocument doc;
    for (const Check &c : checks) {
        // A template the test does not hold is passed over without a remark.
        const Node key = options.child(c.key);
        if (!key)
            continue;
        qd::rtf::read(doc, key.text());
        for (int v = c.first; v <= c.last; ++v) {
            // Pads the number to two digits, so 3 is searched for as "?03?" and 12 as "?12?".
            const QString token = QStringLiteral("?%1?").arg(v, 2, 10, QChar(u'0'));
            if (qd::rtf::find(doc, token) < 0)
                log.add(GetLangStringFormat(c.textId, "|1", token));
        }
    }
}

} // namespace

// Packs three colour bytes, lowest first: Fault gives 0x6B6BE7. Remarks and unknown kinds share
// white.
qint64 kindColour(int kind) {
    switch (kind) {
    case Fault:
        return 231 + 107 * 256 + 107 * 65536;
    case Summary:
        return 187 + 231 * 256 + 107 * 65536;
    default:
        return 255 + 255 * 256 + 255 * 65536;
    }
}

// Blank text is settled without parsing. Otherwise the RTF is reduced to plain text, so a document
// holding only formatting also counts as empty.
bool isEmptyText(const QString &stored) {
    if (stored.trimmed().isEmpty())
        return true;
    return qd::rtf::plainTextOf(stored).trimmed().isEmpty();
}

Result run(qd::xml::Document &test) {
    Log log;
    const Node root = test.documentElement();
    const Node options = root.child(u"options");
    const qd::xml::NodeList quests = root.child(u"questions").children(u"quest");
    log.add(QStringLiteral("------------- ") + GetLangString(502) +
            QStringLiteral(" -----------------"));
    general(log, options);
    const qint64 total = questions(log, quests);
    Result result;
    result.changedQuestions = tips(log, options, quests, total);
    // Tells the caller that the test itself was modified by the check, not just that something was
    // reported.
    result.changed = !result.changedQuestions.isEmpty();
    theory(log, options, quests);
    grading(log, root.child(u"category"), total);
    templates(log, options);
    log.add(QString());
    log.add(GetLangString(523));
    result.lines = log.lines;
    return result;
}

} // namespace editor::testcheck
