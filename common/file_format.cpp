/*
 * Finds questions by position and turns the number texts of a test into values and back. Reading a
 * whole number cannot fail, so a question type is cast straight from it. Decimals are parsed and
 * formatted in the C locale, and the user's separator comes in as the last step of writing.
 */
#include "common/file_format.h"

#include <QLocale>

#include <climits>
#include <cmath>

namespace qd {

QuestionType questionType(const qd::xml::Node &quest) {
    return static_cast<QuestionType>(wholeNumber(quest.child(u"type").text()));
}

QString questionTypeText(QuestionType type) {
    return QString::number(static_cast<int>(type));
}

QuestionIndex::QuestionIndex(const qd::xml::Document &test) {
    follow(test);
}

void QuestionIndex::follow(const qd::xml::Document &test) {
    const qd::xml::Node root = test.documentElement();
    // m_valid forces the first reading, whatever the still empty m_doc and m_root compare equal
    // to.
    if (m_valid && m_doc.isSame(test) && m_root == root)
        return;
    m_doc = test;
    m_root = root;
    m_quests = root.child(u"questions").children(u"quest");
    m_valid = true;
}

qd::xml::Node QuestionIndex::quest(int number) const {
    if (number < 1 || number > m_quests.size())
        return {};
    return m_quests.at(number - 1);
}

qd::xml::Node questNode(const qd::xml::Document &test, int number) {
    return QuestionIndex(test).quest(number);
}

int wholeNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // The limit is one above INT_MAX so that its negation is exactly INT_MIN: "-2147483648"
        // reads in full, while "2147483648" drops to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // held; more digits change nothing
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double readDecimal(QStringView text, bool *ok) {
    QString t = text.trimmed().toString();
    // "1,5" and "1.5" become the same text; "1,234.5" ends up with two points and is refused.
    t.replace(u',', u'.');
    bool parsed = false;
    const double v = QLocale::c().toDouble(t, &parsed);
    const bool good = parsed && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QString writeDecimal(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale; // halves away from zero
    QString out = QLocale::c().toString(rounded, 'f', decimals);
    // Zeros are cut only behind a point; with `decimals` 0 the text "10" must keep its own.
    if (out.contains(u'.')) {
        while (out.endsWith(u'0'))
            out.chop(1);
        if (out.endsWith(u'.'))
            out.chop(1);
    }
    if (out == u"-0")
        out = QStringLiteral("0");
    return out.replace(u'.', QLocale().decimalPoint());
}

} // namespace qd
