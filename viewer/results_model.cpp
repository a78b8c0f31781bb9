#include "viewer/results_model.h"

#include "common/mdlLanguage.h"
#include "viewer/mdlListView.h"

#include <QColor>

namespace qd::viewer {

namespace {

std::optional<QString> optionalText(const qd::xml::Node &info, QStringView name) {
    const qd::xml::Node n = info.child(name);
    if (n.isNull())
        return std::nullopt;
    return n.text();
}

} // namespace

void ResultsModel::rebuild(const qd::xml::Document &results) {
    beginResetModel();
    const qd::xml::NodeList attempts = results.documentElement().children(u"result");
    // Loads only append: rows whose attempt is still the same element keep their texts, so a
    // rebuild reads only the new attempts.
    qsizetype kept = 0;
    while (kept < m_nodes.size() && kept < attempts.size() && m_nodes[kept] == attempts[kept])
        ++kept;
    m_nodes = attempts;
    m_cells.resize(kept);
    m_digests.resize(kept);
    m_cells.reserve(attempts.size());
    m_digests.reserve(attempts.size());
    for (qsizetype i = kept; i < attempts.size(); ++i) {
        const qd::xml::Node &result = attempts[i];
        m_cells.append(rowCells(result, int(i + 1)));
        const qd::xml::Node info = result.child(u"info");
        m_digests.append({info.child(u"testhash").text(), optionalText(info, u"soft_hash_q"),
                          optionalText(info, u"soft_hash_c")});
    }
    m_checked = QList<bool>(m_cells.size(), true);
    m_tags = QList<QString>(m_cells.size());
    endResetModel();
}

int ResultsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_cells.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return m_cells[row].value(index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return m_checked[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole: {
        const int c = ::viewer::mdlListView::RowColour(row + 1);
        if (c == 0)
            return {};
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    case Qt::ToolTipRole:
        return m_tags[row].section(u'\n', 0, 0).isEmpty() ? QVariant()
                                                          : m_tags[row].section(u'\n', 0, 0);
    default:
        return {};
    }
}

bool ResultsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void ResultsModel::setChecked(int row, bool checked) {
    if (row < 0 || row >= m_checked.size())
        return;
    m_checked[row] = checked;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ResultsModel::updateHeaders() {
    m_headers.clear();
    for (int id : columnHeaderIds())
        m_headers << mdlLanguage::GetLangString(id);
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int ResultsModel::taggedCount() const {
    return int(
        std::count_if(m_tags.begin(), m_tags.end(), [](const QString &t) { return !t.isEmpty(); }));
}

void ResultsModel::refresh() {
    if (!m_cells.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_cells.size()) - 1, kColumnCount - 1));
}

} // namespace qd::viewer
