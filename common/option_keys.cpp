/*
 * Keeps one constant table of a test's option keys and reads, writes and appends those keys under
 * an `options` element. Reading looks for the element first and falls back on the table through
 * find and defaultValue, so a test may lack a known key and still yield a value for it. The two
 * append functions take the same table in different orders, one by position and one by
 * dialogOrder, and both add elements through appendKey.
 */
#include "option_keys.h"

#include "common/file_format.h"
#include "common/mdlCommonFunction.h"
#include "common/mdlLanguage.h"

namespace qd::testoptions {

namespace {

// The child lists are separate static arrays because a table row holds only a span pointing at
// them.
constexpr ChildKey kMirror[] = {{"path", ""}, {"nt_user", ""}, {"nt_passw", ""}};
constexpr ChildKey kMargin[] = {{"l", "10"}, {"r", "10"}, {"t", "10"}, {"b", "10"}};

// clang-format off
constexpr Key kKeys[] = {
    {"version",            "2",  0,  Group::Builder, 0,  {}},
    {"description",        "",   0,  Group::Builder, 0,  {}},
    {"finish",             "",   0,  Group::Builder, 0,  {}},
    {"randomquest",        "0",  0,  Group::Builder, 0,  {}},
    {"randomansw",         "0",  0,  Group::Builder, 0,  {}},
    {"pass",               "",   0,  Group::Builder, 0,  {}},
    {"published",          "0",  0,  Group::Builder, 0,  {}},
    {"tip_pass",           "",   0,  Group::Builder, 0,  {}},
    {"fixedcountquest",    "0",  0,  Group::Builder, 0,  {}},
    {"tip",                "",   0,  Group::Builder, 0,  {}},
    {"waitonresult",       "0",  0,  Group::Builder, 0,  {}},
    {"can_drop_test",      "0",  0,  Group::Builder, 0,  {}},
    {"button_previos",     "0",  0,  Group::Builder, 0,  {}},
    {"type_limit",         "0",  0,  Group::Builder, 0,  {}},
    {"time_limit",         "0",  0,  Group::Builder, 0,  {}},
    {"author",             "",   0,  Group::Builder, 0,  {}},
    {"template_result",    "",   51, Group::Builder, 0,  {}},
    {"template_common",    "",   55, Group::Builder, 0,  {}},
    {"template_answer",    "",   56, Group::Builder, 0,  {}},
    {"dis_st_result",      "0",  0,  Group::Builder, 0,  {}},
    {"mirror",             "",   0,  Group::Builder, 0,  kMirror},
    {"dis_butt_prev",      "0",  0,  Group::Builder, 3,  {}},
    {"dis_butt_next",      "0",  0,  Group::Builder, 4,  {}},
    {"fullscreen",         "0",  0,  Group::Builder, 5,  {}},
    {"lingvo",             "",   0,  Group::Builder, 6,  {}},
    {"show_answer",        "0",  0,  Group::Builder, 7,  {}},
    {"allow_tips",         "0",  0,  Group::Builder, 0,  {}},
    {"allow_print_button", "0",  0,  Group::Builder, 9,  {}},
    {"back_colour",        "-2147483643", 0, Group::Added, 1, {}},
    {"highlight_colour",   "-1", 0,  Group::Added,   2,  {}},
    {"disable_tip",        "0",  0,  Group::Added,   8,  {}},
    {"rename_tip",         "",   0,  Group::Added,   10, {}},
    {"margin",             "",   0,  Group::Added,   11, kMargin},
    {"rename_teory",       "",   0,  Group::Added,   12, {}},
    {"compl_num_type",     "0",  0,  Group::Added,   13, {}},
    {"compl_button_ud",    "0",  0,  Group::Added,   14, {}},
    {"pass_view",          "",   0,  Group::Added,   15, {}},
    {"compl_button_link",  "0",  0,  Group::Added,   16, {}},
    {"order_num_type",     "0",  0,  Group::Added,   17, {}},
    {"order_button_ud",    "1",  0,  Group::Added,   18, {}},
    {"order_button_link",  "1",  0,  Group::Added,   19, {}},
    {"soft_hash_q",        "",   0,  Group::Save,    0,  {}},
    {"soft_hash_c",        "",   0,  Group::Save,    0,  {}},
};
// clang-format on

void appendKey(qd::xml::Node options, const Key &key) {
    // A parent such as `margin` gets its own empty default and then its children l, r, t and b at
    // "10" each.
    const qd::xml::Node element = mdlCommonFunction::AddNode(options, key.name, defaultValue(key));
    for (const ChildKey &c : key.children)
        mdlCommonFunction::AddNode(element, c.name, c.defaultValue);
}

} // namespace

std::span<const Key> keys() {
    return kKeys;
}

// Compares exactly, case included. The result points into the static table, so it stays valid for
// the whole run and is not the caller's to free.
const Key *find(QStringView name) {
    for (const Key &k : kKeys)
        if (name == QLatin1StringView(k.name))
            return &k;
    return nullptr;
}

// A nonzero text id wins over the literal: template_result takes language text 51, looked up at
// each call, while fullscreen has id 0 and gives "0".
QString defaultValue(const Key &key) {
    if (key.defaultTextId)
        return mdlLanguage::GetLangStringLong(key.defaultTextId);
    return QString::fromLatin1(key.defaultValue);
}

QString value(const qd::xml::Node &options, QStringView name) {
    const qd::xml::Node element = options.child(name);
    // An element that is present but empty counts as set: its own text is returned, not the
    // default.
    if (!element.isNull())
        return element.text();
    const Key *key = find(name);
    return key ? defaultValue(*key) : QString();
}

QString value(const qd::xml::Document &test, QStringView name) {
    return value(test.documentElement().child(u"options"), name);
}

// The table steps in whether the parent or just the child is missing, so margin/l reads "10" in
// both cases. An unknown key or child gives a null string.
QString childValue(const qd::xml::Node &options, QStringView name, QStringView child) {
    const qd::xml::Node element = options.child(name).child(child);
    if (!element.isNull())
        return element.text();
    if (const Key *key = find(name))
        for (const ChildKey &c : key->children)
            if (child == QLatin1StringView(c.name))
                return QString::fromLatin1(c.defaultValue);
    return {};
}

// A missing key is added with this value alone, without the children the table lists for it;
// childValue still supplies their defaults.
void setValue(qd::xml::Node options, const QString &name, const QString &value) {
    if (qd::xml::Node existing = options.child(name))
        existing.setText(value);
    else
        mdlCommonFunction::AddNode(options, name, value);
}

void setValue(qd::xml::Document &test, const QString &name, const QString &value) {
    setValue(test.documentElement().child(u"options"), name, value);
}

// Adds without looking for keys already there, unlike appendMissingDialogKeys, so it is meant for
// a fresh `options`.
void appendBuilderKeys(qd::xml::Node options) {
    for (const Key &k : kKeys)
        if (k.group == Group::Builder)
            appendKey(options, k);
}

void appendMissingDialogKeys(qd::xml::Node options) {
    if (options.isNull())
        return;
    // The places must run from 1 without a gap, as the first place nobody holds ends the loop: now
    // 19 are taken and 20 stops it. A skipped number would leave out every key after it.
    for (int place = 1;; ++place) {
        const Key *found = nullptr;
        for (const Key &k : kKeys)
            if (k.dialogOrder == place)
                found = &k;
        if (!found)
            break;
        // A key already there keeps its value. Builder keys with a place, such as fullscreen at 5,
        // are filled in here too when a test lacks them.
        if (options.child(QString::fromLatin1(found->name)).isNull())
            appendKey(options, *found);
    }
}

double versionNumber(const QString &text) {
    return qd::readDecimal(text);
}

} // namespace qd::testoptions
