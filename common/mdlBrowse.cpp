/*
 * Turns a filter text into Qt name filters, asks for a path and checks the answer before handing
 * it back. ShowOpen and ShowSave build a request with makeRequest and pass it to ask, which
 * prefers an installed prompter to the real Qt dialog. ShowSave then takes the extension from the
 * same filter text by the answer's filter index, and asks again until a path is accepted or the
 * user cancels. The path functions at the end work on the text alone, except FileExists, which
 * looks at the disk.
 */
#include "common/mdlBrowse.h"

#include "common/msg_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace mdlBrowse {

namespace {

// lastIndexOf that starts at the second-to-last character, so a final character is not seen.
qsizetype lastBeforeEnd(const QString &text, QChar c) {
    // For a single character the start would be -1, which lastIndexOf counts from the end, so it
    // would find the very character that must stay unseen.
    if (text.size() < 2)
        return -1;
    return text.lastIndexOf(c, text.size() - 2);
}

QStringList splitPatterns(QStringView list) {
    QStringList out;
    for (const QStringView p : list.split(u';')) {
        const QStringView t = p.trimmed();
        if (!t.isEmpty())
            out << t.toString();
    }
    return out;
}

std::optional<qd::FileAnswer> realDialog(const qd::FileRequest &request) {
    // Widgets need a QApplication; with a plain QCoreApplication or none at all the request ends
    // like a cancelled one.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    // On the heap and watched: closing the owner while the dialog is open takes the dialog along.
    QPointer<QFileDialog> dialog = new QFileDialog(request.owner, request.title, request.initDir);
    dialog->setNameFilters(request.nameFilters);
    if (!request.nameFilters.isEmpty())
        dialog->selectNameFilter(request.nameFilters.first());
    if (request.kind == qd::FileKind::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The question comes from ShowSave, after the extension is added.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const int result = dialog->exec();
    // The pointer became null during exec, so neither the files nor the filter can be read any
    // more.
    if (!dialog)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    const QString filter = dialog->selectedNameFilter();
    delete dialog;
    if (result != QDialog::Accepted || files.isEmpty())
        return std::nullopt;
    qd::FileAnswer answer;
    answer.path = files.first();
    // A filter that is not in the list gives -1, which is raised to 0 so that the first pair
    // counts.
    answer.filterIndex = std::max<qsizetype>(0, request.nameFilters.indexOf(filter));
    return answer;
}

std::optional<qd::FileAnswer> ask(const qd::FileRequest &request) {
    if (qd::Prompter *prompter = qd::prompter())
        return prompter->file(request);
    return realDialog(request);
}

qd::FileRequest makeRequest(qd::FileKind kind, QWidget *owner, const QString &filter,
                            const QString &title, const QString &initDir) {
    qd::FileRequest request;
    request.kind = kind;
    request.owner = owner;
    request.nameFilters = QtNameFilters(filter);
    request.title = title;
    request.initDir = initDir;
    return request;
}

} // namespace

QList<FilterPair> ParseFilter(const QString &Filter) {
    QString text = Filter;
    if (!text.endsWith(u'|'))
        text += u'|';
    // "A|*.a|B|*.b;*.c|" splits into five parts, the last one empty, so pairs start at 0 and 2. In
    // "A|*.a|B" the lone B gets a final '|' but no pattern part, and the loop ends before it.
    const QStringList parts = text.split(u'|');
    QList<FilterPair> pairs;
    // The text ends in '|', so the last part is empty and never starts a pair.
    for (qsizetype i = 0; i + 2 < parts.size(); i += 2) {
        FilterPair pair{parts.at(i), splitPatterns(parts.at(i + 1))};
        // Dropping a pair moves the later ones up, so a filter index counts the kept pairs, not
        // those written in the text.
        if (!pair.patterns.isEmpty())
            pairs << pair;
    }
    return pairs;
}

QStringList QtNameFilters(const QString &Filter) {
    QStringList out;
    for (const FilterPair &pair : ParseFilter(Filter)) {
        QString description = pair.description.trimmed();
        // "Text (*.txt)" already shows its patterns; give them once, in Qt's spelling.
        const qsizetype open = description.lastIndexOf(u'(');
        // "Text (*.a, *.b)" with the patterns "*.a;*.b" is cut to "Text" and comes out as "Text
        // (*.a *.b)". Parentheses that hold anything else stay: "Docs (old)" with "*.doc" becomes
        // "Docs (old) (*.doc)".
        if (description.endsWith(u')') && open >= 0) {
            const QStringView inner = QStringView(description).mid(open + 1).chopped(1);
            QStringList shown;
            for (const QString &p : inner.toString().split(
                     QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts))
                shown << p;
            if (shown == pair.patterns)
                description = description.left(open).trimmed();
        }
        if (description.isEmpty())
            out << pair.patterns.join(u' ');
        else
            out << description + QLatin1String(" (") + pair.patterns.join(u' ') + u')';
    }
    return out;
}

QString DefaultExtension(const QString &Filter, int index) {
    // Matches "*.tst" but not "*.*", "*.t?t" or "*.tar.gz": the part after the dot may hold no
    // wildcard and no second dot.
    static const QRegularExpression concrete(QStringLiteral("^\\*\\.([^*?.;\\s]+)$"));
    const QList<FilterPair> pairs = ParseFilter(Filter);
    const auto extensionOf = [&](qsizetype i) -> QString {
        if (i < 0 || i >= pairs.size())
            return {};
        for (const QString &p : pairs.at(i).patterns) {
            const auto m = concrete.match(p);
            if (m.hasMatch())
                return m.captured(1);
        }
        return {};
    };
    // With "Text|*.txt|All|*.*|" index 1 has no concrete extension, so the result is "txt" from
    // the first pair. An index out of range ends there too.
    const QString chosen = extensionOf(index);
    return chosen.isEmpty() ? extensionOf(0) : chosen;
}

QString WithDefaultExtension(const QString &path, const QString &extension) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // The search starts at position 1, so ".profile" still gets the extension, while "a.b" and
    // "a." stay as they are.
    if (extension.isEmpty() || name.isEmpty() || name.indexOf(u'.', 1) >= 0)
        return path;
    return path + u'.' + extension;
}

QString ShowOpen(QWidget *Owner, const QString &Filter, const QString &Title,
                 const QString &InitDir) {
    const qd::FileRequest request = makeRequest(qd::FileKind::Open, Owner, Filter, Title, InitDir);
    const auto answer = ask(request);
    // The answer may come from a prompter, so the file is checked here again; a folder or a
    // missing file gives the same empty result as Cancel.
    if (!answer || !QFileInfo(answer->path).isFile())
        return {};
    return answer->path;
}

QString ShowSave(QWidget *Owner, const QString &Filter, const QString &Title,
                 const QString &InitDir) {
    qd::FileRequest request = makeRequest(qd::FileKind::Save, Owner, Filter, Title, InitDir);
    for (;;) {
        const auto answer = ask(request);
        if (!answer || answer->path.isEmpty())
            return {};
        // The answer's index fits Filter because QtNameFilters makes one entry per parsed pair, in
        // the same order. "report" typed under "*.txt" goes on as "report.txt", and that is the
        // name checked on the disk.
        const QString path =
            WithDefaultExtension(answer->path, DefaultExtension(Filter, answer->filterIndex));
        const QFileInfo info(path);
        if (info.isDir()) {
            request.initDir = path; // a folder is opened, not overwritten
            continue;
        }
        if (!info.exists())
            return path;
        const QString question =
            QCoreApplication::translate("QFileDialog",
                                        "%1 already exists.\nDo you want to replace it?")
                .arg(info.fileName());
        const QString title =
            Title.isEmpty() ? QCoreApplication::translate("QFileDialog", "Save As") : Title;
        if (qd::msgBoxText(question, qd::MsgIcon::Exclamation, qd::MsgButtons::YesNo, title,
                           Owner) == qd::MsgResult::Yes)
            return path;
        // After a refusal the next round starts in the folder of the file that was to be replaced.
        request.initDir = info.absolutePath();
    }
}

bool FileExists(const QString &Path) {
    // Only spaces are trimmed; tabs and every other character are part of the name.
    qsizetype from = 0, to = Path.size();
    while (from < to && Path.at(from) == u' ')
        ++from;
    while (to > from && Path.at(to - 1) == u' ')
        --to;
    // A path that is empty or holds only spaces names nothing.
    if (from == to)
        return false;
    return QFileInfo::exists(Path.mid(from, to - from));
}

QString TrimNulls(const QString &Text) {
    qsizetype end = Text.size();
    while (end > 0 && Text.at(end - 1) == QChar(0))
        --end;
    return Text.left(end);
}

QString GetFileTitle(const QString &Path) {
    const qsizetype slash = lastBeforeEnd(Path, u'/');
    const QString name = slash < 0 ? Path : Path.mid(slash + 1);
    // A dot in first place starts a hidden name, not an extension.
    const qsizetype dot = lastBeforeEnd(name, u'.');
    // "archive.tar.gz" gives "archive.tar"; "name." keeps its final dot because lastBeforeEnd does
    // not see it.
    return dot > 0 ? name.left(dot) : name;
}

QString GetFolder(const QString &Path) {
    // The last character is not looked at: "a/b/" gives "a".
    const qsizetype slash = lastBeforeEnd(Path, u'/');
    if (slash < 0)
        return {};
    // For "/file" the text before the slash is empty, which would read as having no folder, so the
    // root is returned by name.
    return slash == 0 ? QStringLiteral("/") : Path.left(slash);
}

} // namespace mdlBrowse
