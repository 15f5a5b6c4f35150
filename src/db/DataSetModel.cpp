/*
 * Presents a DataSet to Qt views as a flat table: rows are its records, columns are its visible
 * fields. The DataSet's signals drive the model's begin and end calls, so views follow opens,
 * inserts and removals as they happen. Reads go straight to the requested record without moving
 * the current one, while edits first make their row current and then write through the field.
 * Calls that can run throwing events go through one guard, which turns exceptions into a false
 * result.
 */
#include "db/DataSetModel.h"

namespace db {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet) {
    rebuildColumns();
    connect(dataSet, &DataSet::aboutToReset, this, [this] {
        // The flag keeps begin and end paired: a repeated aboutToReset starts no second reset, and
        // a reset that was never announced only rebuilds the columns.
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    connect(dataSet, &DataSet::reset, this, [this] {
        // Rebuilt before endResetModel, because views ask for the column count as soon as the
        // reset ends.
        rebuildColumns();
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
    });
    connect(dataSet, &DataSet::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataSet, &DataSet::rowInserted, this, [this](int) { endInsertRows(); });
    connect(dataSet, &DataSet::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataSet, &DataSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        if (columnCount() == 0 || rowCount() == 0) return;
        // A negative row stands for the whole table.
        if (row < 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        else if (row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataSet, &DataSet::currentRowChanged, this, &DataSetModel::currentRowChanged);
}

// Maps model columns to field indexes. With fields 0, 1, 2 and field 1 hidden the list is {0, 2},
// so model column 1 shows field 2.
void DataSetModel::rebuildColumns() {
    m_columns.clear();
    if (!m_dataSet) return;
    for (int i = 0; i < m_dataSet->fieldCount(); ++i)
        if (m_dataSet->field(i).visible()) m_columns.push_back(i);
}

// Needed after a change of field visibility, since setVisible only stores the flag and emits no
// signal.
void DataSetModel::fieldsChanged() {
    beginResetModel();
    rebuildColumns();
    endResetModel();
}

Field* DataSetModel::fieldAt(int column) const {
    if (!m_dataSet || column < 0 || size_t(column) >= m_columns.size()) return nullptr;
    return &m_dataSet->field(m_columns[size_t(column)]);
}

// Gives -1 for a hidden field as well as for an unknown name.
int DataSetModel::columnOf(const QString& fieldName) const {
    const Field* f = m_dataSet ? m_dataSet->findField(fieldName) : nullptr;
    if (!f) return -1;
    const auto it = std::find(m_columns.begin(), m_columns.end(), f->index());
    return it == m_columns.end() ? -1 : int(it - m_columns.begin());
}

int DataSetModel::currentRow() const {
    return m_dataSet ? m_dataSet->currentRow() : -1;
}

// Abort is a silent cancel; other standard exceptions reach m_onError first. Both give false.
bool DataSetModel::guarded(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const std::exception& e) {
        if (m_onError) m_onError(e);
        return false;
    }
}

bool DataSetModel::setCurrentRow(int row) {
    if (!m_dataSet || !m_dataSet->active()) return false;
    // Row 4 is record number 5. Leaving a modified record posts it, which may throw, so success
    // also requires that the DataSet really stands on the row.
    return guarded([&] { m_dataSet->setRecNo(row + 1); }) && m_dataSet->currentRow() == row;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataSet || !m_dataSet->active()) return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

namespace {
Qt::Alignment alignmentOf(const Field& f) {
    if (f.alignment() != 0) return Qt::Alignment(f.alignment());
    switch (f.type()) {
    case FieldType::Integer:
    case FieldType::Float:
        return Qt::AlignRight | Qt::AlignVCenter;
    case FieldType::DateTime:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (m_rowHook) {
        // The hook is asked first for every role; an invalid variant falls through to the field's
        // own data.
        const QVariant v = m_rowHook(index.row(), role);
        if (v.isValid()) return v;
    }
    const Field& f = m_dataSet->field(m_columns[size_t(index.column())]);
    switch (role) {
    case Qt::DisplayRole:
        return m_dataSet->displayTextAt(index.row(), f.index());
    case Qt::EditRole: {
        const Value v = m_dataSet->valueAt(index.row(), f.index());
        if (f.type() == FieldType::DateTime && !v.isNull())
            return Value::dateTime(v.toDayNumber()).toVariant();
        return v.toVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(f));
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) return QAbstractTableModel::headerData(section, orientation, role);
    const Field* f = fieldAt(section);
    if (!f) return {};
    if (role == Qt::DisplayRole) return f->displayLabel();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(*f));
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const Field* f = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (f && m_dataSet->canModify() && !f->readOnly()) fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid()) return false;
    Field* f = fieldAt(index.column());
    if (!f || f->readOnly() || !m_dataSet->canModify()) return false;
    return guarded([&] {
        // Field assignment acts on the current record, so the move comes first. An edit or insert
        // already running on this row is continued.
        if (m_dataSet->currentRow() != index.row()) m_dataSet->setRecNo(index.row() + 1);
        if (m_dataSet->state() == DataSet::State::Browse) m_dataSet->edit();
        // Strings are parsed as typed text, so "1,5" uses the decimal comma; other variants keep
        // their type until the field converts them.
        if (value.typeId() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(Value::fromVariant(value));
    });
}

} // namespace db
