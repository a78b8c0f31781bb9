/*
 * Keeps a private XML document with a copy of a test's grading scale and edits it there, leaving
 * the open test alone until commitTo replaces its category. Grades are found by a zero-based index
 * that is resolved afresh at each use, so after a move or removal an old index may mean another
 * grade; the returned line is the one to go on with. Validation is separate: add and edit store
 * the fields they are given without calling checkGrade.
 */
#include "editor/settings/grade_scale.h"

#include "common/grade_rule.h"
#include "common/mdlCommonFunction.h"

using qd::xml::Document;
using qd::xml::Node;

namespace editor {

GradeChecks checkGrade(const GradeFields &fields, const QString &descrPlain) {
    GradeChecks c;
    c.condition = fields.condition >= 0 && fields.condition <= 4;
    // The level must be what the rule reads back as the same whole number.
    bool digits = !fields.level.isEmpty();
    // isDigit alone also accepts digits of other scripts, so the limit of 128 leaves only 0 to 9.
    // A sign, a blank or a decimal point fails as well.
    for (QChar ch : fields.level)
        digits = digits && ch.isDigit() && ch.unicode() < 128;
    c.level = digits && fields.level.size() <= 4 &&
              qd::grades::gradeReadable(fields.level, QStringLiteral("0"));
    c.name = !fields.name.trimmed().isEmpty();
    c.descr = !descrPlain.trimmed().isEmpty();
    return c;
}

GradeScaleCopy::GradeScaleCopy(const Document &test) {
    m_doc.appendChild(m_doc.createProcessingInstruction("xml", "version=\"1.0\""));
    Node root = m_doc.appendChild(m_doc.createElement("test"));
    root.appendChild(m_doc.createTextNode("\r\n\t"));
    const Node source = test.documentElement().child(u"category");
    if (source)
        root.appendChild(source); // a node of another document comes in as a deep copy
    else
        root.appendChild(m_doc.createElement("category"));
}

Node GradeScaleCopy::category() const {
    return m_doc.documentElement().child(u"category");
}

int GradeScaleCopy::count() const {
    return qd::grades::gradeCount(category());
}

Node GradeScaleCopy::catAt(int k) const {
    return qd::grades::gradeAt(category(), k);
}

QStringList GradeScaleCopy::lines() const {
    QStringList out;
    for (const Node &cat : category().children(u"cat")) {
        bool ok = false;
        const int code = cat.child(u"condition").text().trimmed().toInt(&ok);
        out << mdlCommonFunction::GetConditionName(ok ? code : -1) + u' ' +
                   cat.child(u"level").text() + QStringLiteral(" - ") + cat.child(u"name").text();
    }
    return out;
}

GradeFields GradeScaleCopy::grade(int k) const {
    const Node cat = catAt(k);
    GradeFields f;
    f.level = cat.child(u"level").text();
    bool ok = false;
    const int code = cat.child(u"condition").text().trimmed().toInt(&ok);
    // Text that is no number and a code outside the range, such as 7, both come back as -1.
    f.condition = ok && code >= 0 && code <= 4 ? code : -1;
    f.name = cat.child(u"name").text();
    f.descr = cat.child(u"descr").text();
    return f;
}

void GradeScaleCopy::add(const GradeFields &fields) {
    Node cat = category().appendChild(m_doc.createElement("cat"));
    mdlCommonFunction::AddNode(cat, "level", fields.level);
    mdlCommonFunction::AddNode(cat, "condition", QString::number(fields.condition));
    mdlCommonFunction::AddNode(cat, "name", fields.name);
    mdlCommonFunction::AddNode(cat, "descr", fields.descr);
    m_changed = true;
}

void GradeScaleCopy::edit(int k, const GradeFields &fields) {
    Node cat = catAt(k);
    // Without a grade k nothing is stored and the copy is not marked as changed.
    if (!cat)
        return;
    cat.setChildText(u"level", fields.level);
    cat.setChildText(u"name", fields.name);
    cat.setChildText(u"descr", fields.descr);
    cat.setChildText(u"condition", QString::number(fields.condition));
    m_changed = true;
}

int GradeScaleCopy::remove(int k) {
    m_changed = true;
    const Node cat = catAt(k);
    if (cat)
        category().removeChild(cat);
    const int n = count();
    if (n == 0)
        return -1;
    // With 3 grades, removing k = 1 leaves 2 and returns 1, the grade that followed; removing k =
    // 2 also returns 1, now the last line.
    return k >= 0 && k < n ? k : n - 1;
}

int GradeScaleCopy::up(int k) {
    m_changed = true;
    if (k < 1 || k >= count())
        return k;
    category().insertBefore(catAt(k), catAt(k - 1));
    return k - 1;
}

int GradeScaleCopy::down(int k) {
    m_changed = true;
    if (k < 0 || k + 1 >= count())
        return k;
    // Moves the following grade in front of grade k, which swaps the two using insertBefore alone.
    category().insertBefore(catAt(k + 1), catAt(k));
    return k + 1;
}

int GradeScaleCopy::import(const Node &other, bool replace) {
    Node scale = category();
    if (replace && count() > 0) {
        for (const Node &cat : scale.children(u"cat"))
            scale.removeChild(cat);
        m_changed = true;
    }
    // Counted after a replace has emptied the copy, so the old grades use up none of the limit.
    const int before = count();
    int taken = 0;
    for (const Node &cat : other.children(u"cat")) {
        // Starting from 97 grades, two are taken; then 97 + 2 + 1 reaches 100 and the loop stops
        // with 99 in the copy.
        if (before + taken + 1 >= ImportLimit)
            break;
        scale.appendChild(cat);
        ++taken;
    }
    if (taken > 0)
        m_changed = true;
    return taken;
}

void GradeScaleCopy::commitTo(Document &test) const {
    Node root = test.documentElement();
    if (!root)
        return;
    const Node old = root.child(u"category");
    if (old)
        root.removeChild(old);
    // The working copy belongs to another document, so the test receives a deep copy and this
    // object keeps its own scale.
    root.appendChild(category());
}

} // namespace editor
