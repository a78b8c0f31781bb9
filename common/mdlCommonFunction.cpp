/*
 * Appends text elements to a test document, reads question texts and counts from it, and passes
 * condition codes on to the shared grade rule.
 */
#include "mdlCommonFunction.h"

#include "common/file_format.h"
#include "common/grade_rule.h"

namespace mdlCommonFunction {

using qd::xml::Document;
using qd::xml::Node;

Node AddNode(Node Parent, const QString &Name, const QString &Text) {
    // A null Parent has no document to make nodes with, so nothing is added.
    if (Parent.isNull())
        return {};
    Document doc = Parent.ownerDocument();
    Node element = doc.createElement(Name);
    element.appendChild(doc.createTextNode(Text));
    return Parent.appendChild(element);
}

QString GetQuestionText(const Document &Doc, int Index) {
    return qd::questNode(Doc, Index).child(u"question").text();
}

int GetQuestionCount(const Document &Doc) {
    return int(Doc.documentElement().child(u"questions").children(u"quest").size());
}

// Finds the question through questNode, as GetQuestionText does, so both read Index alike.
int GetAnswerCount(const Document &Doc, int Index) {
    return int(qd::questNode(Doc, Index).children(u"answer").size());
}

QString GetConditionName(int Code) {
    return qd::grades::conditionName(Code);
}

} // namespace mdlCommonFunction
