#pragma once
// The rows of the results table: texts, check boxes, tags, the digests of each attempt, and the
// row colours from mdlListView. The table view only shows it.
#include "viewer/matching.h"
#include "viewer/results_table.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace qd::viewer {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A cell shows at most this many characters of its field, then an ellipsis: a field of
    // megabytes would take seconds at every repaint. Exports write the fields whole.
    static constexpr qsizetype kShownLength = 1000;

    // Adds a row for each `result` child of the root of a loaded file's document, after the
    // rows there are; the rows point into the document, which the caller keeps. As when the
    // table is filled anew, every box is ticked and every tag emptied; colours stay with the row
    // positions. Only the new attempts are read; a row's texts are read when it is shown.
    void appendFile(const qd::xml::Document &file);
    // No rows.
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Row access by 0-based row.
    QStringList cells(int row) const { return rowCells(m_nodes[row], row + 1); }
    // The attempt of a row (its `result` element).
    const qd::xml::Node &attempt(int row) const { return m_nodes[row]; }
    bool isChecked(int row) const { return m_checked[row]; }
    void setChecked(int row, bool checked);
    const QString &tag(int row) const { return m_tags[row]; }
    void setTag(int row, const QString &tag) { m_tags[row] = tag; }
    const AttemptDigests &digests(int row) const { return m_digests[row]; }
    int taggedCount() const;

    // The header texts from the string table (the window's texts call it).
    void updateHeaders();
    QString header(int column) const { return m_headers.value(column); }

    // Repaints every row (after the colours or tags changed).
    void refresh();

private:
    qd::xml::NodeList m_nodes; // the attempt of each row
    QList<bool> m_checked;
    QList<QString> m_tags;
    QList<AttemptDigests> m_digests;
    QStringList m_headers;
};

} // namespace qd::viewer
