#pragma once

#include "db/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

namespace db {

// The grid's view of a DataSet: one row per record, one column per visible field, the
// field's display label as the title and its display format in the cells. The DataSet's
// current record is the model's current row; editing a cell edits the DataSet.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Extra data per row and role (for instance Qt::BackgroundRole and Qt::ForegroundRole
    // for the windows' row colours); an invalid QVariant leaves the role to the model.
    using RowHook = std::function<QVariant(int row, int role)>;
    // Where a failed cell edit goes (the window's error path); without one it is dropped.
    using ErrorHandler = std::function<void(const std::exception&)>;

    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet; }
    void setRowHook(RowHook hook) { m_rowHook = std::move(hook); }
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

    // The field shown in a column, and the column of a field (-1 when hidden).
    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;
    // Call after changing visibility, labels or formats of fields.
    void fieldsChanged();

    int currentRow() const;
    // Moves the DataSet (posting an edit first, as any move does). False when the DataSet
    // refused (an event aborted or failed).
    bool setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void currentRowChanged(int row);

private:
    void rebuildColumns();
    bool guarded(const std::function<void()>& action);

    QPointer<DataSet> m_dataSet;
    std::vector<int> m_columns; // column -> field index
    RowHook m_rowHook;
    ErrorHandler m_onError;
    bool m_resetting = false;
};

} // namespace db
