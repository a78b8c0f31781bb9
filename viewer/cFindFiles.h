#pragma once
// Lists the files of a folder tree whose names match a pattern, as full paths: each folder's own
// matches (by name, letter case ignored) before those of its subfolders, subfolders in name order.
// Folders whose path holds "Processed" are not entered and files whose path holds "SYSTEM FILES"
// are passed over. A folder reached twice (a symbolic link loop) is searched once; file systems
// of the kernel (/proc, /sys) are not entered. Safe to run off the window's thread.
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <utility>

namespace viewer {

class cFindFiles {
public:
    // The matching files under Path; a cancelled search returns what it had found.
    QStringList DoFileSystemSearch(const QString &Path, const QString &Filter);

    // Polled between entries; when it becomes true the search ends at once.
    void setCancelFlag(const std::atomic<bool> *flag) { m_cancel = flag; }
    // Progress that another thread may read while the search runs.
    const std::atomic<int> &foldersSearched() const { return m_folders; }
    const std::atomic<int> &filesFound() const { return m_found; }

    // The text before its first NUL character; the argument is shortened too.
    static QString StripNulls(QString &Text);

private:
    void FindFilesAPI(const QString &Path, const QString &Pattern);
    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    QStringList m_list;
    QSet<std::pair<quint64, quint64>> m_seen; // device and inode of each folder entered
    const std::atomic<bool> *m_cancel = nullptr;
    std::atomic<int> m_folders{0};
    std::atomic<int> m_found{0};
};

} // namespace viewer
