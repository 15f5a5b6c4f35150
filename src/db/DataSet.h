#pragma once

#include "db/Errors.h"
#include "db/Params.h"
#include "db/UpdateSql.h"
#include "db/Value.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class Connection;
class DataSet;
class Statement;

// One column of a DataSet: its name (the column alias, often a Portuguese display text such
// as "Número Ordem Compra"), its type, the display metadata that grids and editors read,
// and access to the value of the DataSet's current record.
class Field {
public:
    const QString& name() const { return m_name; }
    int index() const { return m_index; }
    FieldType type() const { return m_type; }
    // Declared length of a text column ("VARCHAR2(40)" -> 40), 0 when unknown.
    int size() const { return m_size; }
    DataSet& dataSet() { return *m_dataSet; }
    const DataSet& dataSet() const { return *m_dataSet; }

    QString displayLabel() const { return m_meta.displayLabel.isEmpty() ? m_name : m_meta.displayLabel; }
    void setDisplayLabel(const QString& label) { m_meta.displayLabel = label; }
    // "#,##0.00", "0.000", "dd/mm/yyyy", "hh:nn" ... (see DisplayFormat.h).
    const QString& displayFormat() const { return m_meta.displayFormat; }
    void setDisplayFormat(const QString& format) { m_meta.displayFormat = format; }
    // "LLL 0A00", "999.999.999-99;1;_" ... (see DisplayFormat.h).
    const QString& editMask() const { return m_meta.editMask; }
    void setEditMask(const QString& mask) { m_meta.editMask = mask; }
    bool visible() const { return m_meta.visible; }
    void setVisible(bool visible) { m_meta.visible = visible; }
    // Width in characters; 0 lets the grid decide.
    int displayWidth() const { return m_meta.displayWidth; }
    void setDisplayWidth(int width) { m_meta.displayWidth = width; }
    // Zero means "by type": numbers right, dates centred, the rest left.
    int alignment() const { return m_meta.alignment; }
    void setAlignment(int qtAlignment) { m_meta.alignment = qtAlignment; }
    bool readOnly() const { return m_meta.readOnly; }
    void setReadOnly(bool readOnly) { m_meta.readOnly = readOnly; }

    // The value of the current record (the edit buffer while editing or inserting).
    Value value() const;
    // The value as read from the database (null for a record being inserted).
    Value oldValue() const;
    // Only in edit or insert state; converts to the field's type (ConversionError when it
    // cannot).
    void setValue(const Value& value);
    // Parses text as a user types it (decimal comma, dd/mm/yyyy); empty text is null.
    void setText(const QString& text);
    void clear() { setValue(Value()); }

    bool isNull() const { return value().isNull(); }
    QString asString() const { return value().toString(); }
    int64_t asInteger() const { return value().toInt(); }
    double asFloat() const { return value().toDouble(); }
    QDateTime asDateTime() const { return value().toDateTime(); }
    // The text a grid shows: display format applied, or the edit mask for text fields.
    QString displayText() const;
    // The text an editor starts from (no thousands separators, no mask literals added).
    QString editText() const;

    // The blob "modified" mark of the record being edited: set when a blob field is
    // assigned, cleared by post and cancel.
    bool modified() const;
    void setModified(bool modified);

private:
    friend class DataSet;
    struct Meta {
        QString displayLabel;
        QString displayFormat;
        QString editMask;
        bool visible = true;
        int displayWidth = 0;
        int alignment = 0;
        bool readOnly = false;
    };
    DataSet* m_dataSet = nullptr;
    QString m_name;
    QString m_upperName;
    int m_index = 0;
    FieldType m_type = FieldType::Null;
    bool m_typeKnown = false; // false until declared, defined or seen in a value
    int m_size = 0;
    Meta m_meta;
};

// A typed named parameter of a DataSet's statement.
class Param {
public:
    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    // Declares the type; later values are converted to it.
    void setType(FieldType type) { m_type = type; }
    const Value& value() const { return m_value; }
    bool assigned() const { return m_assigned; }
    void setValue(const Value& value);
    void clear() { setValue(Value()); }

private:
    friend class DataSet;
    QString m_name;
    FieldType m_type = FieldType::Null;
    Value m_value;
    bool m_assigned = false;
};

// A query result held in memory that windows browse and edit, in the manner of the desktop
// framework the module's windows were written for: statement lines, parameters, fields by
// name, a current record, edit states with events, and cached updates written back through
// an UpdateSql.
//
// Events (std::function, assigned by the window code) run synchronously and may throw.
// A Before* event that throws (Abort included) cancels the operation and leaves the data
// and the state as they were; an After* event runs when the operation is done, so what it
// throws reaches the caller without undoing anything.
//
// Signals are for views and editors (DataSetModel, data-aware controls); they never throw.
class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class UpdateStatus : uint8_t { Unmodified, Modified, Inserted, Deleted };
    Q_ENUM(State)
    Q_ENUM(UpdateStatus)
    using Event = std::function<void(DataSet&)>;

    struct Events {
        Event beforeOpen, afterOpen, beforeClose, afterClose;
        Event beforeScroll, afterScroll;
        Event beforeInsert, onNewRecord, afterInsert;
        Event beforeEdit, afterEdit;
        Event beforePost, afterPost;
        Event beforeCancel, afterCancel;
        Event beforeDelete, afterDelete;
    };

    // A type for a column the statement computes (no declared type reaches the engine).
    struct FieldDef {
        QString name;
        FieldType type = FieldType::Null;
    };

    explicit DataSet(Connection* connection = nullptr, QObject* parent = nullptr);
    ~DataSet() override;

    Connection* connection() const { return m_conn; }
    void setConnection(Connection* connection);

    // ---- statement and parameters
    const QStringList& sql() const { return m_sql; }
    // Changing the statement closes the DataSet (its fields may change).
    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(text.split(u'\n')); }
    // Edits the lines in place; the DataSet closes and takes the new text.
    void editSql(const std::function<void(QStringList&)>& edit);
    QString sqlText() const { return m_sql.join(u'\n'); }

    // The statement's parameters, found in its text (":NAME"); case-insensitive.
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);
    std::vector<Param>& params() { return m_params; }
    const std::vector<Param>& params() const { return m_params; }
    const Param* findParam(const QString& name) const;
    void setParam(const QString& name, const Value& value) { paramByName(name).setValue(value); }

    // ---- field definitions (before open)
    void defineField(const QString& name, FieldType type);
    const std::vector<FieldDef>& fieldDefs() const { return m_fieldDefs; }

    // ---- open and close
    void open();
    void close();
    // Reopens with the present parameters and tries to keep the current record.
    void refresh();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // ---- fields
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index);
    const Field& field(int index) const;
    Field* findField(const QString& name);
    const Field* findField(const QString& name) const;
    // Raises when there is no such field (a typo must not pass silently).
    Field& fieldByName(const QString& name);
    const Field& fieldByName(const QString& name) const;
    Value value(const QString& name) const { return fieldByName(name).value(); }
    QStringList fieldNames() const;

    // ---- navigation
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // 1-based, 0 when empty.
    int recNo() const { return isEmpty() ? 0 : m_current + 1; }
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    // Finds the first record whose field equals the value (text compared without regard to
    // case when caseInsensitive); makes it current and returns true, or returns false and
    // stays where it is.
    bool locate(const QString& fieldName, const Value& value, bool caseInsensitive = false);
    bool locate(const QStringList& fieldNames, const std::vector<Value>& values,
                bool caseInsensitive = false);
    // A value of any record without moving (row is 0-based).
    Value valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    UpdateStatus updateStatusAt(int row) const;
    UpdateStatus updateStatus() const {
        return isEmpty() ? UpdateStatus::Unmodified : updateStatusAt(m_current);
    }

    // ---- editing
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool canModify() const { return active() && !m_readOnly; }
    void edit();
    // A new record before the current one.
    void insert();
    // A new record after the last one.
    void append();
    void post();
    void cancel();
    void remove();
    // Posts a modified record, cancels an untouched one (done before every move).
    void checkBrowseMode();
    // True when a field was assigned since edit() or insert().
    bool modified() const { return m_bufferModified; }

    // ---- cached updates
    bool cachedUpdates() const { return m_cachedUpdates; }
    // Without cached updates each post and remove writes at once through the update object
    // (in a transaction of its own unless one is running).
    void setCachedUpdates(bool cached);
    UpdateSql* updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql* updateObject) { m_updateObject = updateObject; }
    bool updatesPending() const { return m_pendingCount > 0; }
    int pendingCount() const { return m_pendingCount; }
    // Runs the update object's statements for every pending change, in the order the
    // changes were made, as one save (Transaction::Mode::Save): inside the connection's
    // running transaction a failure takes back only what this apply wrote and the caller
    // commits; otherwise it runs in a transaction of its own. On failure nothing in memory
    // changes: the changes stay pending and can be applied again.
    void applyUpdates();
    // The applied changes become the DataSet's original data.
    void commitUpdates();
    // Drops every pending change: modified records get their original values back,
    // inserted records go away, deleted records come back where they were.
    void cancelUpdates();

    // ---- master-detail
    // The parameters of this DataSet take the values of the master's fields of the same
    // name; it reopens when the master moves to a record with other values.
    void setMaster(DataSet* master);
    DataSet* master() const { return m_master; }

    Events& events() { return m_events; }
    const Events& events() const { return m_events; }

    // ---- for views: the row being inserted sits in the record list while in insert state.
    int currentRow() const { return isEmpty() ? -1 : m_current; }

signals:
    void aboutToReset();
    void reset(); // opened, closed, refreshed, updates cancelled
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void fieldChanged(int fieldIndex); // a field of the current record was assigned
    void currentRowChanged(int row);
    void stateChanged(db::DataSet::State state);

private:
    friend class Field;
    // The records read and edited (DataSet.cpp): cells in pooled chunks, texts as UTF-8.
    struct Storage;
    void checkActive() const;
    void setState(State state);
    void clearData();
    void readRows(Statement& statement);
    Params bindParams() const;
    // Blocks are first cells of a record's values; an all-ones block stands for all null.
    uint32_t appendBlock(const std::vector<Value>& values);
    uint32_t appendNullBlock();
    Value coerce(const Field& field, const Value& value) const;
    void loadBuffer();
    void scrollTo(int row);
    void afterMove(int previousRow);
    void beginInsert(bool append);
    void writeNow(UpdateSql::Kind kind, uint32_t current, uint32_t original);
    void applyOne(UpdateSql::Kind kind, uint32_t current, uint32_t original);
    std::vector<Value> rowValues(uint32_t block) const;
    void refreshFromMaster();
    void addDetail(DataSet* detail);
    void removeDetail(DataSet* detail);
    void notifyDetails();
    Field& makeField(const QString& name, FieldType declared, const QString& declaredText);
    void rememberMeta();

    Connection* m_conn = nullptr;
    QStringList m_sql;
    std::vector<Param> m_params;
    std::vector<FieldDef> m_fieldDefs;
    QHash<QString, Field::Meta> m_savedMeta; // upper name -> metadata kept across reopen
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex; // upper name -> index

    std::unique_ptr<Storage> m_d;
    int m_current = 0;
    bool m_eof = true;
    bool m_bof = true;

    State m_state = State::Inactive;
    std::vector<Value> m_buffer; // the record being edited or inserted
    std::vector<bool> m_blobModified;
    bool m_bufferModified = false;
    int m_insertRow = -1;

    bool m_readOnly = false;
    bool m_cachedUpdates = true;
    UpdateSql* m_updateObject = nullptr;
    int m_pendingCount = 0;
    uint32_t m_sequence = 0;

    // Statements prepared for applyUpdates, kept while the update object is unchanged.
    struct Prepared;
    std::unique_ptr<Prepared> m_prepared;

    DataSet* m_master = nullptr;
    std::vector<DataSet*> m_details;
    Params m_masterValues; // what the detail was last opened with

    Events m_events;
};

// DataSets give the memory of their records back to a pool that the next open takes from.
// The module empties the pool when it is unloaded, so that nothing it allocated outlives it.
void releasePooledMemory();

} // namespace db
