#pragma once
// The rows of the results table: texts, check boxes, tags, the digests of each attempt, and the
// row colours from mdlListView. The table view only shows it.
#include "viewer/matching.h"
#include "viewer/results_table.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qd::viewer {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A cell shows at most this many characters of its field, then an ellipsis: a field of
    // megabytes would take seconds at every repaint. Exports write the fields whole.
    static constexpr qsizetype kShownLength = 1000;

    // Adds a row for each attempt of a loaded file, after the rows there are; the rows point
    // into the file's text, which the model keeps. As when the table is filled anew, every box
    // is ticked and every tag emptied; colours stay with the row positions. Only the new
    // attempts' digests are read; a row's texts are read when it is shown.
    void appendFile(std::shared_ptr<const ResultIndex> file);
    // No rows.
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Row access by 0-based row.
    QStringList cells(int row) const;
    // The attempt of a row (its `result` element), read into a document of its own.
    qd::xml::Node attempt(int row) const;
    bool isChecked(int row) const { return m_checked[row]; }
    void setChecked(int row, bool checked);
    const QString &tag(int row) const { return m_tags[row]; }
    void setTag(int row, const QString &tag) { m_tags[row] = tag; }
    AttemptDigests digests(int row) const;
    // The rows whose digests could tie them to `test` (matchAttempt says which do), ascending.
    std::vector<int> rowsSharingDigests(const ::viewer::TestHashes &test) const;
    int taggedCount() const;

    // The header texts from the string table (the window's texts call it).
    void updateHeaders();
    QString header(int column) const { return m_headers.value(column); }

    // Repaints every row (after the colours or tags changed).
    void refresh();

private:
    struct Row {
        quint32 file;    // in m_files
        quint32 attempt; // in that file
        // The attempt's digests, as ids of their texts in m_digestTexts; -1: no such element.
        qint32 testHash;
        qint32 softHashQ;
        qint32 softHashC;
    };
    // The id of a digest's text, made when it is new.
    qint32 digestId(const ResultIndex &file, int attempt, Field field);
    void addRowsOf(std::vector<int> &out, const std::vector<std::vector<int>> &byId,
                   const QString &digest) const;

    std::vector<std::shared_ptr<const ResultIndex>> m_files;
    std::vector<Row> m_rows;
    QList<bool> m_checked;
    QList<QString> m_tags;
    // Few tests give many attempts the same digests: each text is kept once, and the rows of
    // each are listed, so matching a test looks at the rows it may tie and no others.
    QStringList m_digestTexts;
    QHash<QString, qint32> m_digestIds;
    // The same by the bytes the files hold (views into their texts, which live as long).
    std::unordered_map<std::string_view, qint32> m_rawDigestIds;
    std::vector<std::vector<int>> m_rowsByTestHash; // by digest id
    std::vector<std::vector<int>> m_rowsBySoftHashQ;
    QStringList m_headers;
};

} // namespace qd::viewer
