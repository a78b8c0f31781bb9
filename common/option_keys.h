#pragma once
// The keys under `options` of a test: one table for the new-test builder, the settings dialog and
// every reader. A reader treats a missing key as its default.
#include "platform/xml/xml.h"

#include <QString>

#include <span>

namespace qd::testoptions {

enum class Group {
    Builder, // written by the new-test builder, in table order
    Added,   // exists only once the settings dialog has added it
    Save,    // the soft digests, appended by the save
};

struct ChildKey {
    const char *name;
    const char *defaultValue;
};

struct Key {
    const char *name;
    const char *defaultValue; // used when defaultTextId is 0
    int defaultTextId;        // long language text of the default (the templates), else 0
    Group group;
    int dialogOrder; // 1-based place among the keys the settings dialog appends when missing; 0:
                     // none
    std::span<const ChildKey> children; // `mirror` and `margin` hold their values in children
};

// Every key, in the order of the format's table.
std::span<const Key> keys();
// The key of that name; nullptr for an unknown one.
const Key *find(QStringView name);
// The default text of a key (the language text for the templates).
QString defaultValue(const Key &key);

// The text of options/<name> of a test, or its default when the test lacks it.
QString value(const qd::xml::Document &test, QStringView name);
// The same on an `options` element.
QString value(const qd::xml::Node &options, QStringView name);
// The text of a child value (mirror/path, margin/l, ...), or its default.
QString childValue(const qd::xml::Node &options, QStringView name, QStringView child);

// Sets options/<name> to value, appending the key when the test lacks it.
void setValue(qd::xml::Node options, const QString &name, const QString &value);
void setValue(qd::xml::Document &test, const QString &name, const QString &value);

// Appends every builder key with its default, in order (the new-test builder).
void appendBuilderKeys(qd::xml::Node options);
// Appends, in the dialog's order, every key the dialog adds that `options` lacks.
void appendMissingDialogKeys(qd::xml::Node options);

// `version` as a number; a text that is not a number counts as 0.
double versionNumber(const QString &text);

} // namespace qd::testoptions
