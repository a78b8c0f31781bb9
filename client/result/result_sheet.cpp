/*
 * Scores an attempt against its test and writes the outcome into a result sheet. Points are summed
 * as whole ten-thousandths and become decimal text only on output, so adding them brings no
 * rounding drift. The template is loaded first, then its tokens are replaced one after another,
 * and the score has to be counted before a grade can be picked from it. The points, right count
 * and grade name also go into the attempt's info node, so the result document changes although it
 * is passed as const.
 */
#include "client/result/result_sheet.h"

#include "common/answer_rule.h"
#include "common/date_text.h"
#include "common/file_format.h"
#include "common/grade_rule.h"
#include "common/mdlLanguage.h"
#include "common/template_filler.h"

#include <QLocale>
#include <QTextDocument>

#include <cmath>
#include <vector>

using qd::xml::Node;

namespace qd::report {

namespace {

QString longTimeFormat(const QLocale &locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Qt's long form carries the zone ("t"); the sheet and the files never did.
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// Reuses a field that is already there, so filling the sheet again overwrites the value and adds
// no second element.
void setInfo(Node info, const char16_t *name, const QString &value) {
    Node field = info.child(name);
    if (field.isNull()) {
        field = info.appendChild(info.ownerDocument().createElement(QString::fromUtf16(name)));
    }
    field.setText(value);
}

} // namespace

qint64 readPoints(const QString &text) {
    bool ok = false;
    const double v = qd::readDecimal(text, &ok);
    // The bound keeps the scaled value inside 64 bits: 1e14 times 10000 is 1e18, below the limit
    // of about 9.2e18. A larger number counts as 0, like unreadable text.
    if (!ok || std::fabs(v) > 1e14)
        return 0;
    return std::llround(v * qd::grades::FixedScale);
}

// Walks the attempt's records, not the test's questions, so a question without a record adds
// nothing to the possible points either.
Score countResultPoint(const qd::xml::Document &test, const qd::xml::Document &result) {
    Score score;
    const qd::xml::NodeList quests = test.documentElement().child(u"questions").children(u"quest");
    const Node attempt = result.documentElement().child(u"result");
    for (const Node &record : attempt.children(u"quest")) {
        const int rn = qd::answers::questionNumber(record);
        // Records count questions from 1 and the list from 0, so record number 3 reads position 2.
        // The range is checked first, and a number outside it gives a null node.
        const Node quest = rn >= 1 && rn <= quests.size() ? quests.at(rn - 1) : Node();
        if (quest.isNull())
            continue; // names no question of this test: nothing to earn, nothing possible
        const qint64 point = readPoints(quest.child(u"point").text());
        score.possible += point;
        if (qd::answers::isGoodAnswer(quest, record)) {
            ++score.rightCount;
            score.points += point;
        }
    }
    return score;
}

QString numberText(qint64 fixed) {
    const bool negative = fixed < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive
    // counterpart does not fit the signed type.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(fixed) : fixed;
    QString text = QString::number(magnitude / qd::grades::FixedScale);
    // Padding to four digits keeps the leading zeros: 10050 splits into 1 and 0050, which is
    // trimmed to 005 and reads 1.005 with a point as separator. Unpadded, it would read 1.5. For
    // 70000 all the decimals are trimmed away and no separator is added.
    QString decimals =
        QStringLiteral("%1").arg(magnitude % qd::grades::FixedScale, 4, 10, QLatin1Char('0'));
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    if (!decimals.isEmpty())
        text += QLocale().decimalPoint() + decimals;
    return negative ? QLatin1Char('-') + text : text;
}

QString percentText(qint64 points, qint64 possible) {
    if (possible == 0)
        return QStringLiteral("0");
    // Two points of three give 66.67 and so 67. The zero check above keeps this division defined.
    const double percent = static_cast<double>(points) / static_cast<double>(possible) * 100.0;
    return QLocale().toString(static_cast<qlonglong>(std::round(percent)));
}

QString resultTemplate(const qd::xml::Document &test) {
    const QString text = test.documentElement().child(u"options").child(u"template_result").text();
    // Leading blanks are ignored only for this check; the template is returned with them.
    if (text.trimmed().startsWith(QLatin1String("{\\rtf")))
        return text;
    return mdlLanguage::GetLangStringLong(51);
}

SheetOutcome fillResultSheet(QTextDocument &sheet, const qd::xml::Document &test,
                             const qd::xml::Document &result, const SheetContext &context) {
    SheetOutcome out;
    const Node info = result.documentElement().child(u"result").child(u"info");
    TemplateFiller filler(sheet);
    filler.load(resultTemplate(test));

    filler.replace(QStringLiteral("?01?"), info.child(u"username").text());
    filler.replace(QStringLiteral("?04?"), info.child(u"testname").text());
    filler.replace(QStringLiteral("?05?"), QString::number(context.countQuest));
    out.score = countResultPoint(test, result);
    filler.replace(QStringLiteral("?07?"), numberText(out.score.points));
    filler.replace(QStringLiteral("?06?"), QString::number(out.score.rightCount));
    filler.replace(QStringLiteral("?08?"), numberText(out.score.possible));
    filler.replace(QStringLiteral("?10?"), percentText(out.score.points, out.score.possible));
    // Stored with the user's decimal separator, as on the sheet, so code reading this field has to
    // accept a comma as well as a point.
    setInfo(info, u"point", numberText(out.score.points));
    setInfo(info, u"good_q", QString::number(out.score.rightCount));

    const Node category = test.documentElement().child(u"category");
    if (qd::grades::gradeCount(category) > 0) {
        // The grade is picked from the fixed-point points, not from the percentage.
        out.grade = qd::grades::resultBall(category, out.score.points);
        const Node grade = qd::grades::gradeAt(category, out.grade);
        // The author's grade texts may hold the later variables ("?09?" to "?13?"): they stay
        // searchable, so those are filled in them as in the template. What the learner typed
        // (name, group) is never searched again.
        filler.replace(QStringLiteral("?02?"), grade.child(u"name").text(), false);
        filler.replace(QStringLiteral("?03?"), grade.child(u"descr").text(), false);
        setInfo(info, u"verdikt", grade.child(u"name").text());
    }

    // Times that do not read as dates leave the minutes out rather than show a wrong number.
    out.minutes = qd::answers::minutesSpent(qd::readDateTime(info.child(u"starttime").text()),
                                            qd::readDateTime(info.child(u"endtime").text()));
    // The token is replaced even without a value, so it does not stay visible on the sheet. A run
    // of zero minutes still prints 0, because the test is for a missing value.
    filler.replace(QStringLiteral("?09?"), out.minutes ? QString::number(*out.minutes) : QString());
    const QLocale locale;
    // The date as every other date of the programs: a four-digit year in every locale.
    filler.replace(QStringLiteral("?11?"), qd::writeDate(context.now.date(), locale));
    filler.replace(QStringLiteral("?12?"),
                   locale.toString(context.now.time(), longTimeFormat(locale)));
    filler.replace(QStringLiteral("?13?"), context.group);
    return out;
}

} // namespace qd::report
