/*
 * Builds test documents as XML text, and in numberedTest() through the editor's own functions on a
 * document tree. questionOf() and questionsOfPoints() prepare Question values, which the first
 * testXml() writes out element by element. The other builders fill a fixed skeleton instead.
 * Question texts given by the caller are escaped on the way, while keys, points and versions go in
 * as they are and must already be valid there.
 */
#include "support/test_xml.h"

#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/testdoc.h"
#include "platform/rtf/rtf.h"
#include "support/result_xml.h"

namespace fixture {

QString escape(const QString &s) {
    return s.toHtmlEscaped();
}

QString testXml(const std::vector<Question> &questions, const QStringList &options,
                const QString &version, bool withCategory) {
    QString x = QStringLiteral("<?xml version=\"1.0\"?>\r\n<test><type>0</type><questions>");
    for (const Question &q : questions) {
        x += QStringLiteral("<quest>");
        if (q.type >= 0)
            x += QStringLiteral("<type>%1</type>").arg(q.type);
        x += QStringLiteral("<question>%1</question>").arg(escape(q.text));
        for (int i = 0; i < q.answers.size(); ++i) {
            x += QStringLiteral("<answer><text>%1</text>").arg(escape(q.answers[i]));
            // Partners may be fewer than answers: with three answers and one partner, the first
            // answer alone gets a text2.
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
    // Null and empty differ here: an empty version that is not null still writes an empty element.
    if (!version.isNull())
        x += QStringLiteral("<version>%1</version>").arg(version);
    // A last key without a value is dropped: "a", "1", "b" writes just <a>1</a>. Both places are
    // filled by one arg() call, so a value that holds "%1" is not replaced again.
    for (int i = 0; i + 1 < options.size(); i += 2)
        x += QStringLiteral("<%1>%2</%1>").arg(options[i], escape(options[i + 1]));
    x += QStringLiteral("</options>");
    if (withCategory)
        x += QStringLiteral("<category><cat><level>0</level><condition>0</condition><name>ok</name>"
                            "<descr></descr></cat></category>");
    x += QStringLiteral("</test>");
    return x;
}

std::vector<Question> questionsOfPoints(const QStringList &points) {
    std::vector<Question> out;
    // The braces follow the field order of Question, from type to instruction, so a field added in
    // the middle there must be added here too.
    for (int i = 0; i < points.size(); ++i)
        out.push_back({0, QStringLiteral("Q%1").arg(i + 1), {"a", "b"}, points[i], {}, {}, {}, {}});
    return out;
}

QString rtfOf(const QString &body) {
    // The body goes in unescaped, so control words in it take effect and its braces must balance;
    // the last brace closes the group opened by the header.
    return QStringLiteral(
               "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}") +
           body + u'}';
}

QString plainRtf(const QString &text) {
    return qd::rtf::plainTextToRtf(text, QStringLiteral("Arial"), 12);
}

Question questionOf(int type, int answers) {
    Question q;
    q.type = type;
    q.text = rtfOf(QStringLiteral("Question of type %1").arg(type));
    for (int i = 1; i <= answers; ++i) {
        // Typed replies (type 2) stay plain strings; the answers of the other types are RTF.
        q.answers << (type == 2 ? QStringLiteral("Reply%1").arg(i)
                                : rtfOf(QStringLiteral("Answer %1").arg(i)));
        q.partners << rtfOf(QStringLiteral("Partner %1").arg(i));
    }
    return q;
}

QString choiceTestXml(const TestShape &shape) {
    std::map<QString, QString> options{
        {"version", "3"},     {"fixedcountquest", "0"}, {"randomquest", "0"}, {"randomansw", "0"},
        {"tip", "Подсказка"}, {"author", "Иванов"},     {"description", ""},  {"lingvo", ""},
        {"pass", ""},         {"fullscreen", "0"}};
    // The caller's values win over the defaults. The map sorts by key, so options are written in
    // key order, "author" first by default.
    for (const auto &[k, v] : shape.options)
        options[k] = v;
    QString xml = QStringLiteral("<?xml version=\"1.0\"?><test><type>0</type><questions>");
    for (int i = 1; i <= shape.questions; ++i) {
        xml += QStringLiteral("<quest><type>0</type><question>Вопрос %1</question>"
                              "<answer><text>да</text><is_right>1</is_right></answer>"
                              "<answer><text>нет</text><is_right>0</is_right></answer>"
                              "<point>1</point></quest>")
                   .arg(i);
    }
    xml += QStringLiteral("</questions><options>");
    for (const auto &[k, v] : options) {
        if (v == kAbsent)
            continue;
        QString value = v;
        // The ampersand goes first: in the other order "<" would become "&lt;" and then
        // "&amp;lt;".
        value.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;"));
        xml += u'<' + k + u'>' + value + QStringLiteral("</") + k + u'>';
    }
    xml += QStringLiteral("</options><category/></test>");
    return xml;
}

QString testXml(const QString &question, const QString &grade, const QString &softQ,
                const QString &softC, const QString &author) {
    // One arg() call fills all five places, so a "%2" inside the question stays text. The author
    // and the grade are not escaped.
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n<test><type>0</type><questions><quest>"
                          "<type>1</type><question>%1</question><answer><text>a</text>"
                          "<is_right>1</is_right></answer><point>1</point></quest></questions>"
                          "<options><version>3</version><author>%2</author>%3%4</options>"
                          "<category><cat><level>0</level><condition>3</condition><name>%5</name>"
                          "</cat></category></test>")
        .arg(question.toHtmlEscaped(), author, element("soft_hash_q", softQ),
             element("soft_hash_c", softC), grade);
}

qd::xml::Document numberedTest(int questions) {
    qd::xml::Document doc;
    mdlCommonFunction::BuildNewTest(doc);
    qd::xml::Node list = doc.documentElement().child(u"questions");
    // A new document may come with questions of its own, so the count is brought up or down to the
    // wanted one. Numbering comes last, since removing the first question moves the others up.
    while (mdlCommonFunction::GetQuestionCount(doc) < questions)
        mdlCommonFunction::AddQuestion(list, qd::QuestionType::MultipleChoice);
    while (mdlCommonFunction::GetQuestionCount(doc) > questions)
        list.removeChild(qd::questNode(doc, 1));
    for (int i = 1; i <= questions; ++i)
        qd::questNode(doc, i).child(u"question").setText(QString::number(i));
    return doc;
}

} // namespace fixture
