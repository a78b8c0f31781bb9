/*
 * Walks a folder tree depth first and gathers the full paths of matching files. DoFileSystemSearch
 * clears the list, the set of visited folders and both counters, then FindFilesAPI fills them as
 * it calls itself for each subfolder. The list and the set are plain members, so one object runs
 * one search at a time; only the counters are atomic.
 */
#include "viewer/cFindFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/vfs.h>

namespace viewer {

namespace {

// Kernel file systems: endless or changing listings, never test files.
bool isKernelFileSystem(const QByteArray &path) {
    struct statfs fs {};
    // When the file system cannot be queried, the folder counts as an ordinary one and is
    // searched.
    if (::statfs(path.constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0UL:     // proc
    case 0x62656572UL: // sysfs
    case 0x27e0ebUL:   // cgroup
    case 0x63677270UL: // cgroup2
    case 0x64626720UL: // debugfs
    case 0x74726163UL: // tracefs
    case 0x73636673UL: // securityfs
    case 0x1cd1UL:     // devpts
        return true;
    default:
        return false;
    }
}

} // namespace

QString cFindFiles::StripNulls(QString &Text) {
    const qsizetype nul = Text.indexOf(QChar(0));
    if (nul >= 0)
        Text.truncate(nul);
    return Text;
}

QStringList cFindFiles::DoFileSystemSearch(const QString &Path, const QString &Filter) {
    m_list.clear();
    m_seen.clear();
    m_folders = 0;
    m_found = 0;
    FindFilesAPI(Path, Filter);
    return m_list;
}

void cFindFiles::FindFilesAPI(const QString &PathIn, const QString &Pattern) {
    if (cancelled() || PathIn.isEmpty())
        return;
    QString Path = PathIn;
    if (!Path.endsWith(u'/'))
        Path += u'/';
    const QByteArray native = QFile::encodeName(Path);
    struct stat st {};
    // stat() follows symbolic links, so a link to a folder is entered and shows the device and
    // inode of its target. That is how a loop is recognised below.
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if (m_seen.contains({quint64(st.st_dev), quint64(st.st_ino)}) || isKernelFileSystem(native))
        return;
    // Noted before going deeper, so a link further down that leads back here finds the folder
    // already known.
    m_seen.insert({quint64(st.st_dev), quint64(st.st_ino)});
    ++m_folders;

    const QDir dir(Path);
    const QDir::Filters hidden = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    QStringList subfolders;
    for (QString name : dir.entryList(QDir::Dirs | hidden, order)) {
        StripNulls(name);
        // The whole path is tested, with letter case respected. A search started in /a/Processed
        // therefore lists that folder's own files but enters none of its subfolders.
        if (!(Path + name).contains(QLatin1String("Processed")))
            subfolders << name;
    }
    // QDir's name filters ignore letter case unless told otherwise.
    for (QString name : dir.entryList({Pattern}, QDir::Files | hidden, order)) {
        if (cancelled())
            return;
        StripNulls(name);
        const QString full = Path + name;
        if (!full.contains(QLatin1String("SYSTEM FILES"))) {
            m_list << full;
            ++m_found;
        }
    }
    for (const QString &name : subfolders) {
        if (cancelled())
            return;
        FindFilesAPI(Path + name + u'/', Pattern);
    }
}

} // namespace viewer
