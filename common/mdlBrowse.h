#pragma once
// Open and save dialogs and the path procedures that go with them. Filters come in the form
// "Description (*.tst)|*.tst|Description 2|*.a;*.b|" (a missing final '|' is fine). The dialogs
// are file requests to the installed prompter (common/msg_box.h) when there is one.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace mdlBrowse {

// The chosen path, "" on Cancel. Only existing files can be chosen.
QString ShowOpen(QWidget *Owner, const QString &Filter, const QString &Title,
                 const QString &InitDir);
// The chosen path, "" on Cancel. A name typed without an extension gets the filter's; replacing
// an existing file (checked after that) is confirmed first.
QString ShowSave(QWidget *Owner, const QString &Filter, const QString &Title,
                 const QString &InitDir);
// True when Path, without blanks around it, names an existing file or folder (taken literally).
bool FileExists(const QString &Path);
// Text without trailing NUL characters.
QString TrimNulls(const QString &Text);
// The file name after the last '/' without its extension; a name without a dot is itself.
QString GetFileTitle(const QString &Path);
// The text before the last '/' of Path, not counting one in the last position; "/" for a file
// in the root, empty when there is none.
QString GetFolder(const QString &Path);

// --- Name rules behind the dialogs ---

struct FilterPair {
    QString description;
    QStringList patterns; // "*.tst", "*.*"
};
// The pairs of a filter text; a description without a pattern is dropped.
QList<FilterPair> ParseFilter(const QString &Filter);
// Qt's name filters ("Description (*.tst)") of a filter text, in order.
QStringList QtNameFilters(const QString &Filter);
// Extension ("tst", no dot) that a typed name without one gets under filter pair `index`: that
// pair's first pattern of the form "*.ext", else the first pair's; "" when there is none.
QString DefaultExtension(const QString &Filter, int index = 0);
// `path` with ".ext" added when its file name has no dot after the first character.
QString WithDefaultExtension(const QString &path, const QString &extension);

} // namespace mdlBrowse
