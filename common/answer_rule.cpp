#include "common/answer_rule.h"

#include "common/mdlCommonFunction.h"
#include "platform/codepage/codepage.h"

#include <QLocale>

#include <limits>
#include <vector>

using qd::QuestionType;
using qd::xml::Node;

namespace qd::answers {

namespace {

// Trim of the stored texts: blanks only, not tabs or line breaks.
QString trimBlanks(const QString &text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

// One `a` of a record with the fields read as numbers; a field that is absent or not a number
// stays empty.
struct Row {
    std::optional<int> pos, sel, val1, val2;
};

std::vector<Row> readRows(const Node &record) {
    std::vector<Row> rows;
    for (const Node &a : record.children(u"a")) {
        rows.push_back({readLong(a.child(u"pos").text()), readLong(a.child(u"sel").text()),
                        readLong(a.child(u"val1").text()), readLong(a.child(u"val2").text())});
    }
    return rows;
}

bool inRange(const std::optional<int> &value, qsizetype count) {
    return value && *value >= 1 && *value <= count;
}

bool textAnswerRight(const qd::xml::NodeList &answers, const Node &record) {
    const QLocale locale;
    const QString typed = locale.toUpper(trimBlanks(record.child(u"a").child(u"sel").text()));
    for (const Node &answer : answers) {
        if (locale.toUpper(trimBlanks(answer.child(u"text").text())) == typed)
            return true;
    }
    return false;
}

// The right-hand text in the row where answer `pos` stands must be that answer's own partner.
bool matchingRight(const std::vector<Row> &rows, qsizetype answerCount) {
    for (const Row &left : rows) {
        if (!inRange(left.pos, answerCount) || !left.val1)
            return false;
        const Row *partner = nullptr;
        for (const Row &right : rows) {
            if (right.val2 && *right.val2 == *left.val1) {
                partner = &right;
                break;
            }
        }
        if (!partner || !partner->sel || *partner->sel != *left.pos)
            return false;
    }
    return true;
}

// The item of answer k must stand in row k.
bool orderingRight(const std::vector<Row> &rows, qsizetype answerCount) {
    for (const Row &row : rows) {
        if (!inRange(row.pos, answerCount) || !row.val1 || *row.val1 != *row.pos)
            return false;
    }
    return true;
}

// Every row ticked exactly when its answer is a right one.
bool choiceRight(const qd::xml::NodeList &answers, const Node &record) {
    for (const Node &a : record.children(u"a")) {
        const std::optional<int> pos = readLong(a.child(u"pos").text());
        if (!inRange(pos, answers.size()))
            return false;
        const std::optional<int> isRight = readLong(answers.at(*pos - 1).child(u"is_right").text());
        if (!isRight)
            return false;
        const QString sel = a.child(u"sel").text();
        const bool passes = (sel == u"1" && *isRight != 0) || (sel == u"0" && *isRight == 0);
        if (!passes)
            return false;
    }
    return true;
}

} // namespace

std::optional<int> readLong(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t.at(0) == u'+' || t.at(0) == u'-')
        ++i;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t.at(k) < u'0' || t.at(k) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = t.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

int questionNumber(const Node &record) {
    const std::optional<int> rn = readLong(record.child(u"rn").text());
    return rn && *rn > 0 ? *rn : 0;
}

bool isGoodAnswer(const Node &testQuest, const Node &record) {
    if (testQuest.isNull() || record.isNull())
        return false;
    const qd::xml::NodeList answers = testQuest.children(u"answer");
    // A type that is missing, unknown or not a number is a choice question, as the test window
    // shows it.
    switch (qd::questionType(testQuest)) {
    case QuestionType::TextInput:
        return textAnswerRight(answers, record);
    case QuestionType::Matching:
        return matchingRight(readRows(record), answers.size());
    case QuestionType::Ordering:
        return orderingRight(readRows(record), answers.size());
    default:
        return choiceRight(answers, record);
    }
}

int equalSel(const Node &record, int row) {
    const std::vector<Row> rows = readRows(record);
    for (const Row &left : rows) {
        if (!left.val1 || *left.val1 != row || !left.pos)
            continue;
        for (const Row &right : rows) {
            if (right.sel && *right.sel == *left.pos)
                return right.val2.value_or(0);
        }
    }
    return 0;
}

QString letterByNum(int n, QuestionType questType, Node options) {
    const QString digits = QString::number(n);
    const char16_t *key = questType == QuestionType::Matching   ? u"compl_num_type"
                          : questType == QuestionType::Ordering ? u"order_num_type"
                                                                : nullptr;
    if (!key)
        return digits;
    const Node option = options.child(key);
    if (option.isNull()) {
        mdlCommonFunction::AddNode(options, QString::fromUtf16(key), QStringLiteral("0"));
        return digits;
    }
    const QString kind = option.text();
    int code = 0;
    if (kind == u"1")
        code = n + 64;
    else if (kind == u"2")
        code = n + 191;
    else
        return digits;
    if (n < 1 || code > 255)
        return digits;
    return QString(qd::codepage::charOf(static_cast<unsigned char>(code), qd::codepage::current()));
}

std::optional<int> minutesSpent(const QDateTime &start, const QDateTime &end) {
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    // Wall-clock minutes, as the times were written: a change of daylight saving time between
    // the two does not count.
    const auto minuteOf = [](const QDateTime &t) {
        return t.date().toJulianDay() * 1440 + t.time().hour() * 60 + t.time().minute();
    };
    const qint64 minutes = minuteOf(end) - minuteOf(start);
    // An end before the start (a clock put back during the run) says nothing about the time.
    if (minutes < 0 || minutes >= std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(minutes) + 1;
}

} // namespace qd::answers
