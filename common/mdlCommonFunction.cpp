#include "mdlCommonFunction.h"

namespace mdlCommonFunction {

using qd::xml::Document;
using qd::xml::Node;

Node AddNode(const Node &Parent, const QString &Name, const QString &Text) {
    if (Parent.isNull())
        return {};
    Document doc = Parent.ownerDocument();
    Node element = doc.createElement(Name);
    element.appendChild(doc.createTextNode(Text));
    return Parent.appendChild(element);
}

Node QuestNode(const Document &Doc, int Index) {
    if (Index < 1)
        return {};
    // Walked rather than listed: callers go through all questions one number at a time.
    int position = 0;
    for (Node c = Doc.documentElement().child(u"questions").firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.nodeName() == u"quest" && ++position == Index)
            return c;
    return {};
}

QString GetQuestionText(const Document &Doc, int Index) {
    return QuestNode(Doc, Index).child(u"question").text();
}

int GetQuestionCount(const Document &Doc) {
    return int(Doc.documentElement().child(u"questions").children(u"quest").size());
}

int GetAnswerCount(const Document &Doc, int Index) {
    return int(QuestNode(Doc, Index).children(u"answer").size());
}

QString GetQuestionText(int Index) {
    return GetQuestionText(g_TestDoc, Index);
}

int GetQuestionCount() {
    return GetQuestionCount(g_TestDoc);
}

int GetAnswerCount(int Index) {
    return GetAnswerCount(g_TestDoc, Index);
}

} // namespace mdlCommonFunction
