#pragma once
// Small tests for the test-taking tests, written as XML text so each case shows what it holds.
#include <QString>
#include <QStringList>

#include <vector>

namespace fixture {

struct Question {
    int type = 0; // -1: no <type> element
    QString text;
    QStringList answers;
    QString point = QStringLiteral("1");
    QStringList partners; // text2 of matching answers
    QString tip;          // empty: no <tip>
    QString tipPoint;     // empty: no <tip_point>
    QString instruction;  // empty: no <instruction>
};

inline QString escape(const QString &s) {
    return s.toHtmlEscaped();
}

// options: pairs of key and value, appended after the version.
inline QString testXml(const std::vector<Question> &questions, const QStringList &options = {},
                       const QString &version = QStringLiteral("2"), bool withCategory = true) {
    QString x = QStringLiteral("<?xml version=\"1.0\"?>\r\n<test><type>0</type><questions>");
    for (const Question &q : questions) {
        x += QStringLiteral("<quest>");
        if (q.type >= 0)
            x += QStringLiteral("<type>%1</type>").arg(q.type);
        x += QStringLiteral("<question>%1</question>").arg(escape(q.text));
        for (int i = 0; i < q.answers.size(); ++i) {
            x += QStringLiteral("<answer><text>%1</text>").arg(escape(q.answers[i]));
            if (i < q.partners.size())
                x += QStringLiteral("<text2>%1</text2>").arg(escape(q.partners[i]));
            x += QStringLiteral("<is_right>1</is_right></answer>");
        }
        x += QStringLiteral("<point>%1</point>").arg(q.point);
        if (!q.tip.isEmpty())
            x += QStringLiteral("<tip>%1</tip>").arg(escape(q.tip));
        if (!q.tipPoint.isEmpty())
            x += QStringLiteral("<tip_point>%1</tip_point>").arg(q.tipPoint);
        if (!q.instruction.isEmpty())
            x += QStringLiteral("<instruction>%1</instruction>").arg(escape(q.instruction));
        x += QStringLiteral("</quest>");
    }
    x += QStringLiteral("</questions><options>");
    if (!version.isNull())
        x += QStringLiteral("<version>%1</version>").arg(version);
    for (int i = 0; i + 1 < options.size(); i += 2)
        x += QStringLiteral("<%1>%2</%1>").arg(options[i], escape(options[i + 1]));
    x += QStringLiteral("</options>");
    if (withCategory)
        x += QStringLiteral("<category><cat><level>0</level><condition>0</condition><name>ok</name>"
                            "<descr></descr></cat></category>");
    x += QStringLiteral("</test>");
    return x;
}

inline std::vector<Question> questionsOfPoints(const QStringList &points) {
    std::vector<Question> out;
    for (int i = 0; i < points.size(); ++i)
        out.push_back({0, QStringLiteral("Q%1").arg(i + 1), {"a", "b"}, points[i], {}, {}, {}, {}});
    return out;
}

// A small RTF body in the code page of the test files.
inline QString rtfOf(const QString &body) {
    return QStringLiteral(
               "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}") +
           body + u'}';
}

// A question of the type with numbered answers (typed replies for text input) and partners.
inline Question questionOf(int type, int answers) {
    Question q;
    q.type = type;
    q.text = rtfOf(QStringLiteral("Question of type %1").arg(type));
    for (int i = 1; i <= answers; ++i) {
        q.answers << (type == 2 ? QStringLiteral("Reply%1").arg(i)
                                : rtfOf(QStringLiteral("Answer %1").arg(i)));
        q.partners << rtfOf(QStringLiteral("Partner %1").arg(i));
    }
    return q;
}

} // namespace fixture
