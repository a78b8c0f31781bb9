#include "viewer/results_model.h"

#include "common/mdlLanguage.h"
#include "common/ui_text.h"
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

void ResultsModel::appendFile(const qd::xml::Document &file) {
    const qd::xml::NodeList attempts = file.documentElement().children(u"result");
    const qsizetype first = m_nodes.size();
    if (!attempts.isEmpty()) {
        beginInsertRows({}, int(first), int(first + attempts.size() - 1));
        m_nodes.append(attempts);
        m_digests.reserve(m_nodes.size());
        for (const qd::xml::Node &result : attempts) {
            const qd::xml::Node info = result.child(u"info");
            m_digests.append({info.child(u"testhash").text(), optionalText(info, u"soft_hash_q"),
                              optionalText(info, u"soft_hash_c")});
        }
        m_checked.resize(m_nodes.size());
        m_tags.resize(m_nodes.size());
        endInsertRows();
    }
    m_checked.fill(true);
    m_tags.fill(QString());
    if (first > 0)
        emit dataChanged(index(0, 0), index(int(first) - 1, kColumnCount - 1));
}

void ResultsModel::clear() {
    beginResetModel();
    m_nodes.clear();
    m_checked.clear();
    m_tags.clear();
    m_digests.clear();
    endResetModel();
}

int ResultsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_nodes.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_nodes.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        QString text = rowCell(m_nodes[row], row + 1, index.column());
        if (text.size() > kShownLength) {
            text.truncate(kShownLength);
            text += QChar(0x2026);
        }
        return text;
    }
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
        m_headers << qd::labelText(mdlLanguage::GetLangString(id)); // no trailing line break
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int ResultsModel::taggedCount() const {
    return int(
        std::count_if(m_tags.begin(), m_tags.end(), [](const QString &t) { return !t.isEmpty(); }));
}

void ResultsModel::refresh() {
    if (!m_nodes.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_nodes.size()) - 1, kColumnCount - 1));
}

} // namespace qd::viewer
