#pragma once
// The grade editor's working copy of a test's grading scale and every operation the grade editor
// and its grade dialog make on it. No widgets: the windows show the lines and forward the
// author's commands. Only commitTo() touches the open test.
#include "platform/xml/xml.h"

#include <QString>
#include <QStringList>

namespace editor {

// One grade as the grade dialog edits it.
struct GradeFields {
    QString level;      // decimal digits, as the spin box writes them
    int condition = -1; // 0..4; -1: none chosen
    QString name;       // stored as typed
    QString descr;      // a whole RTF document
};

// Which fields of a grade the dialog accepts (each colours its label).
struct GradeChecks {
    bool condition = false;
    bool level = false;
    bool name = false;
    bool descr = false;
    bool all() const { return condition && level && name && descr; }
};
// `descrPlain` is the plain text of the description box.
GradeChecks checkGrade(const GradeFields &fields, const QString &descrPlain);

// Largest scale an import may make: it stops before the copy reaches this many grades.
inline constexpr int ImportLimit = 100;

class GradeScaleCopy {
public:
    // A deep copy of the test's `category` (an empty scale when the test has none) in a document
    // of its own: a root `test` holding the copy.
    explicit GradeScaleCopy(const qd::xml::Document &test);

    // The working copy (the grade editor's CatDoc) and its `category`.
    qd::xml::Document CatDoc() const { return m_doc; }
    qd::xml::Node category() const;

    int count() const;
    // One line per grade: condition caption, a blank, the level, " - ", the name.
    QStringList lines() const;
    GradeFields grade(int k) const;

    // Appends a grade.
    void add(const GradeFields &fields);
    // Replaces the fields of grade k; the grade keeps its place (missing elements are added).
    void edit(int k, const GradeFields &fields);
    // Removes grade k; returns the line to select after it (the grade that followed, else the
    // last one; -1 when the scale is now empty). Counts as a change even without a grade k.
    int remove(int k);
    // Moves grade k up or down by one; returns the line to select (k when nothing moved). Each
    // press counts as a change.
    int up(int k);
    int down(int k);
    // Takes the grades of another scale, appended or in place of the copy's (`replace`), without
    // letting the copy reach ImportLimit grades. Returns the number taken. A null `other` takes
    // none (and a replace then empties the copy).
    int import(const qd::xml::Node &other, bool replace);

    // Whether the copy differs from what was loaded by anything the author did.
    bool isChanged() const { return m_changed; }

    // Puts the copy into the test as its last child `category`, in place of its old scale.
    void commitTo(qd::xml::Document &test) const;

private:
    qd::xml::Node catAt(int k) const;
    qd::xml::Document m_doc;
    bool m_changed = false;
};

} // namespace editor
