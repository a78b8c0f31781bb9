/*
 * Keeps one small record per attempt and reads the cell texts from the result files when they are
 * asked for. appendFile adds records and gives each digest text a number through digestId; those
 * numbers index the row lists that rowsSharingDigests later searches. Checks and tags lie in lists
 * parallel to the rows, so the three must have the same length whenever a view may read them. The
 * raw digest keys point into the bytes of the files, so m_files must hold a file for as long as
 * its keys are in the map.
 */
#include "viewer/results_model.h"

#include "common/mdlLanguage.h"
#include "common/ui_text.h"
#include "viewer/mdlListView.h"

#include <QColor>

#include <algorithm>

namespace qd::viewer {

// Looks up the raw bytes first, so a digest seen before costs no decoding and no new string. Only
// unknown bytes are decoded and looked up by text; different bytes that decode to one text
// therefore share an id. Returns -1 when the field has no data pointer, while an empty text with a
// pointer gets an id like any other.
qint32 ResultsModel::digestId(const ResultIndex &file, int attempt, Field field) {
    const QByteArrayView raw = file.rawField(attempt, field);
    if (raw.data() == nullptr)
        return -1;
    const std::string_view key(raw.data(), size_t(raw.size()));
    const auto known = m_rawDigestIds.find(key);
    if (known != m_rawDigestIds.end())
        return known->second;
    const QString text = file.field(attempt, field).value_or(QString());
    qint32 id = m_digestIds.value(text, -1);
    if (id < 0) {
        id = qint32(m_digestTexts.size());
        m_digestTexts << text;
        m_digestIds.insert(text, id);
        // Both lists grow with m_digestTexts, whichever field the digest came from, so each id is
        // a valid index into either. An id used only by the other fields just keeps an empty list
        // here.
        m_rowsByTestHash.emplace_back();
        m_rowsBySoftHashQ.emplace_back();
    }
    m_rawDigestIds.emplace(key, id);
    return id;
}

// A null file or one without attempts adds no rows, but the checks and tags of the rows already
// there are still reset.
void ResultsModel::appendFile(std::shared_ptr<const ResultIndex> file) {
    const qsizetype first = qsizetype(m_rows.size());
    const int count = file ? file->attemptCount() : 0;
    if (count > 0) {
        // The last row is inclusive: with 3 rows present and 2 attempts to add, the range is 3 to
        // 4.
        beginInsertRows({}, int(first), int(first + count - 1));
        const quint32 fileId = quint32(m_files.size());
        // The file is stored before digestId makes keys that point into its bytes.
        m_files.push_back(file);
        for (int a = 0; a < count; ++a) {
            const int row = int(m_rows.size());
            Row r{fileId, quint32(a), digestId(*file, a, Field::TestHash),
                  digestId(*file, a, Field::SoftHashQ), digestId(*file, a, Field::SoftHashC)};
            if (r.testHash >= 0)
                m_rowsByTestHash[size_t(r.testHash)].push_back(row);
            if (r.softHashQ >= 0)
                m_rowsBySoftHashQ[size_t(r.softHashQ)].push_back(row);
            m_rows.push_back(r);
        }
        // Checks and tags must reach the new length before endInsertRows, since a view may ask for
        // the new rows as soon as it is told of them.
        m_checked.resize(qsizetype(m_rows.size()));
        m_tags.resize(qsizetype(m_rows.size()));
        endInsertRows();
    }
    m_checked.fill(true);
    m_tags.fill(QString());
    // The insertion announced only the new rows; the older ones changed their checks and tags too
    // and need their own signal.
    if (first > 0)
        emit dataChanged(index(0, 0), index(int(first) - 1, kColumnCount - 1));
}

void ResultsModel::clear() {
    beginResetModel();
    m_rows.clear();
    m_checked.clear();
    m_tags.clear();
    m_rawDigestIds.clear();
    m_digestTexts.clear();
    m_digestIds.clear();
    m_rowsByTestHash.clear();
    m_rowsBySoftHashQ.clear();
    m_files.clear();
    endResetModel();
}

QStringList ResultsModel::cells(int row) const {
    const Row &r = m_rows[size_t(row)];
    return rowCells(*m_files[r.file], int(r.attempt), row + 1);
}

qd::xml::Node ResultsModel::attempt(int row) const {
    const Row &r = m_rows[size_t(row)];
    return m_files[r.file]->attempt(int(r.attempt));
}

// A missing test hash comes back as an empty string, while the two soft hashes stay nullopt, so
// for those a caller can tell missing from empty.
AttemptDigests ResultsModel::digests(int row) const {
    const Row &r = m_rows[size_t(row)];
    const auto text = [this](qint32 id) {
        return id < 0 ? std::nullopt : std::optional<QString>(m_digestTexts[id]);
    };
    return {text(r.testHash).value_or(QString()), text(r.softHashQ), text(r.softHashC)};
}

void ResultsModel::addRowsOf(std::vector<int> &out, const std::vector<std::vector<int>> &byId,
                             const QString &digest) const {
    // Attempts with an empty digest element do have an id; without this test an empty digest would
    // tie all of them to the test.
    if (digest.isEmpty())
        return;
    const qint32 id = m_digestIds.value(digest, -1);
    if (id >= 0)
        out.insert(out.end(), byId[size_t(id)].begin(), byId[size_t(id)].end());
}

// One row can be found by several digests. Sorting comes first because unique drops only
// neighbouring equals: 4, 7 and 2, 4 become 2, 4, 4, 7 and then 2, 4, 7.
std::vector<int> ResultsModel::rowsSharingDigests(const ::viewer::TestHashes &test) const {
    std::vector<int> rows;
    addRowsOf(rows, m_rowsByTestHash, test.TestHash);
    if (test.Digest) {
        addRowsOf(rows, m_rowsByTestHash, test.Digest->ours());
        addRowsOf(rows, m_rowsByTestHash, test.Digest->withoutTextLineEnds());
    }
    addRowsOf(rows, m_rowsBySoftHashQ, test.SoftHashQ);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int ResultsModel::rowCount(const QModelIndex &parent) const {
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        const Row &r = m_rows[size_t(row)];
        QString text = rowCell(*m_files[r.file], int(r.attempt), row + 1, index.column());
        // A text of exactly 1000 characters is shown whole; one of 1001 keeps its first 1000 and
        // gets the ellipsis.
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
        // Colours go by the 1-based position, and 0 means no colour of its own. Red is in the low
        // byte: 0xC0FFFF gives red 255, green 255, blue 192.
        const int c = ::viewer::mdlListView::RowColour(row + 1);
        if (c == 0)
            return {};
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    case Qt::ToolTipRole:
        // Only the first line of a tag is shown; a tag that starts with a line break gives no
        // tooltip.
        return m_tags[row].section(u'\n', 0, 0).isEmpty() ? QVariant()
                                                          : m_tags[row].section(u'\n', 0, 0);
    default:
        return {};
    }
}

bool ResultsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Any state other than Checked, a partial one included, clears the box.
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
    // Filled in column order, so a section number is the index; until then headerData gives empty
    // texts for the columns.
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
    // Without rows the last index would be row -1, which is not valid.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, kColumnCount - 1));
}

} // namespace qd::viewer
