/*
 * Reads the rows of a query into compact cells in memory and lets code browse, edit and save them.
 * open() fills Storage, where a position in the view leads to a slot, and the slot to blocks of
 * cells with the current and the original values. Edits gather in m_buffer until post() turns them
 * into cells, written to the database at once or, with cached updates, left pending for
 * applyUpdates() to write and commitUpdates() to mark as saved. Moving away from a record first
 * settles its edit through checkBrowseMode(). Moves and posts also tell the detail data sets,
 * which reopen when their master values differ.
 */
#include "db/DataSet.h"

#include "db/Connection.h"
#include "db/DisplayFormat.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <sqlite3.h>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace db {

namespace {

DatabaseError dataSetError(const QString& message) {
    return DatabaseError(message);
}

// Takes the first number inside the parentheses: "VARCHAR2(40)" gives 40, "NUMBER(10,2)" gives 10.
// No parentheses, or text that is not a plain number such as "40 CHAR", gives 0.
int declaredSize(const QString& declared) {
    const qsizetype open = declared.indexOf(u'(');
    if (open < 0) return 0;
    const qsizetype close = declared.indexOf(u')', open);
    const QString inner = declared.mid(open + 1, close < 0 ? -1 : close - open - 1).section(u',', 0, 0);
    bool ok = false;
    const int n = inner.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// SQLite has no date storage class, so this never yields DateTime: a computed date column becomes
// Integer or Float unless defineField() says otherwise.
FieldType typeOfSqlite(int sqliteType) {
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_TEXT:
        return FieldType::Text;
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::Null;
    }
}

// Equality for locate() and for master values: null equals null here, unlike in SQL. Integer,
// Float and DateTime compare as numbers whatever their mix, so 3 matches 3.0, and a blob on either
// side forces a comparison of bytes. The case flag touches only the text comparison at the end.
bool sameValue(const Value& a, const Value& b, bool caseInsensitive) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    const auto numeric = [](FieldType t) {
        return t == FieldType::Integer || t == FieldType::Float || t == FieldType::DateTime;
    };
    if (numeric(a.type()) && numeric(b.type())) {
        if (a.type() == FieldType::Integer && b.type() == FieldType::Integer) return a.toInt() == b.toInt();
        return a.toDouble() == b.toDouble();
    }
    if (a.type() == FieldType::Blob || b.type() == FieldType::Blob) return a.toBlob() == b.toBlob();
    return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

// ---- storage -------------------------------------------------------------------------------

namespace store {

constexpr size_t kChunkBytes = size_t(1) << 20;
// Stands for "no block" and "no slot". Records::append() refuses to grow as far as this index, so
// no real cell can carry it.
constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

enum class CellKind : uint8_t { Null, Integer, Float, Text, DateTime, Blob };

// One value of a record: numbers in place, texts (UTF-8) and blobs by address into byte
// chunks that never move.
struct Cell {
    // kind tells which member is live: i for Integer, d for Float and for DateTime (a day number),
    // bytes for Text and Blob. The stored bytes have no terminating zero, so they must be read
    // together with length.
    union {
        int64_t i;
        double d;
        const char* bytes;
    };
    uint32_t length = 0;
    CellKind kind = CellKind::Null;
};

// Follows one record through its changes. After reading, cells might be 30 with no original; the
// first cached edit sets original to 30 and points cells to a new block, and later edits overwrite
// that new block. A deletion changes only the status, so both blocks remain available to undo it.
struct Slot {
    uint32_t cells = 0;           // first cell of the current values
    uint32_t original = kNoBlock; // first cell of the values read, once modified
    uint32_t sequence = 0;        // order of the first pending change
    DataSet::UpdateStatus status = DataSet::UpdateStatus::Unmodified;
};

// Full-size chunks given back by closed DataSets, handed to the next open. Bounded, so that
// one huge query does not keep its memory for the rest of the session. Constant-initialised
// and never destroyed (DataSets that outlive main() still give their chunks back); the module
// empties it at its unload (releasePooledMemory).
class ChunkPool {
public:
    constexpr ChunkPool() = default;
    char* take() {
        {
            std::lock_guard lock(m_mutex);
            // Only the pool access is locked; when the pool is empty the allocation below runs
            // after the lock is released.
            if (m_count > 0) return m_free[--m_count];
        }
        return static_cast<char*>(::operator new(kChunkBytes));
    }
    void give(char* chunk) {
        {
            std::lock_guard lock(m_mutex);
            if (m_count < kMaxFree) {
                // A full pool falls through to the delete below, which also runs outside the lock.
                m_free[m_count++] = chunk;
                return;
            }
        }
        ::operator delete(chunk);
    }
    void release() {
        std::lock_guard lock(m_mutex);
        while (m_count > 0)
            ::operator delete(m_free[--m_count]);
    }

private:
    // At 1 MiB a chunk, the pool holds on to 96 MiB at most.
    static constexpr size_t kMaxFree = 96;
    std::mutex m_mutex;
    char* m_free[kMaxFree] = {};
    size_t m_count = 0;
};

constinit ChunkPool gPool;

// A small block or a pooled chunk, by size.
char* allocate(size_t bytes) {
    return bytes == kChunkBytes ? gPool.take() : static_cast<char*>(::operator new(bytes));
}
// The size must be the one given to allocate(). A small block passed with kChunkBytes would enter
// the pool and later be handed out, and overrun, as a full chunk.
void deallocate(char* block, size_t bytes) {
    if (bytes == kChunkBytes)
        gPool.give(block);
    else
        ::operator delete(block);
}

// Records of `n` elements addressed by index. The first chunk starts with room for a few
// records and doubles, moving what it holds (records are reached by index, never by address),
// until it has a full chunk's size; the chunks after it are full pooled chunks that never
// move. A query of two rows takes a few hundred bytes, one of a million rows full chunks.
template <typename T> class Records {
public:
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records() { clear(); }

    uint32_t size() const { return m_size; }
    // The quotient picks the chunk and the remainder the element in it. This works for the small
    // first chunk too, because m_perChunk is the capacity of a full chunk from the start.
    T& operator[](uint32_t i) { return m_chunks[i / m_perChunk][i % m_perChunk]; }
    const T& operator[](uint32_t i) const { return m_chunks[i / m_perChunk][i % m_perChunk]; }

    // Room for one record of n elements, default-constructed; *index is its first element.
    T* append(uint32_t n, uint32_t* index) {
        // Each call must pass the same n until clear(), since m_perChunk is worked out from the
        // first one. A call may move the first chunk, so references and pointers to earlier
        // elements must not be kept across it; indexes stay good.
        constexpr uint32_t kFull = uint32_t(kChunkBytes / sizeof(T));
        constexpr uint32_t kFirstRecords = 16;
        if (m_chunks.empty()) {
            if (n > kFull) throw DatabaseError(QStringLiteral("Consulta com colunas demais"));
            // Rounds down to whole records so that none straddles two chunks. With 16-byte cells
            // and 10 columns, 65536 cells fit, of which 65530 are used, or 6553 records.
            m_perChunk = kFull / n * n;
            // Continuing with 10 columns of 16 bytes: 16 records make a first chunk of 2560 bytes.
            m_firstBytes = std::min<uint64_t>(uint64_t(n) * kFirstRecords, m_perChunk) * sizeof(T);
            // Past half a chunk the size jumps to the full one, so the block can come from the
            // pool and go back to it.
            if (m_firstBytes > kChunkBytes / 2) m_firstBytes = kChunkBytes;
            m_chunks.push_back(reinterpret_cast<T*>(allocate(m_firstBytes)));
        } else if (m_chunks.size() == 1 && m_firstBytes < kChunkBytes &&
                   uint64_t(m_size + n) * sizeof(T) > m_firstBytes) {
            // One doubling is enough, because the chunk already holds at least 16 records and only
            // one more is needed. From 2560 bytes it goes 5120, 10240 and so on to 327680, and
            // then straight to 1 MiB.
            size_t bytes = m_firstBytes * 2;
            if (bytes > kChunkBytes / 2) bytes = kChunkBytes;
            char* grown = allocate(bytes);
            // A raw byte copy, which requires T to be trivially copyable, as Cell and Slot are.
            std::memcpy(grown, m_chunks[0], size_t(m_size) * sizeof(T));
            deallocate(reinterpret_cast<char*>(m_chunks[0]), m_firstBytes);
            m_chunks[0] = reinterpret_cast<T*>(grown);
            m_firstBytes = bytes;
        } else if (m_size % m_perChunk == 0 && m_size / m_perChunk >= m_chunks.size()) {
            // Checked before a chunk is added, so that none of its indexes can reach kNoBlock.
            if (uint64_t(m_size) + m_perChunk >= uint64_t(kNoBlock))
                throw DatabaseError(QStringLiteral("Consulta grande demais"));
            m_chunks.push_back(reinterpret_cast<T*>(gPool.take()));
        }
        *index = m_size;
        T* record = &(*this)[m_size];
        // Fresh and pooled chunks hold arbitrary bytes, so each element is constructed here.
        // readRows() relies on it: a NULL column is left untouched and is already a null cell.
        for (uint32_t k = 0; k < n; ++k)
            new (record + k) T();
        m_size += n;
        return record;
    }

    void clear() {
        // Frees memory without running element destructors, so T must not own anything. The first
        // chunk goes back with the size it has grown to.
        for (size_t c = 0; c < m_chunks.size(); ++c)
            deallocate(reinterpret_cast<char*>(m_chunks[c]), c == 0 ? m_firstBytes : kChunkBytes);
        m_chunks.clear();
        m_size = 0;
        m_perChunk = 1;
        m_firstBytes = 0;
    }

private:
    std::vector<T*> m_chunks;
    uint32_t m_perChunk = 1; // elements in a full chunk: whole records only
    uint32_t m_size = 0;
    size_t m_firstBytes = 0; // what the first chunk holds now
};

// Texts and blobs, copied once into chunks that never move: a small first chunk, each next
// one twice the size up to a full pooled chunk; values larger than a quarter chunk get a
// block of their own.
class Bytes {
public:
    Bytes() = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes() { clear(); }

    const char* store(const char* data, uint32_t length) {
        // Empty data takes no space and has a null address; the kind of the cell, not its pointer,
        // tells an empty text from a null.
        if (length == 0) return nullptr;
        // Growth of m_big moves only the unique_ptrs, so the address returned stays valid until
        // clear().
        if (length > kChunkBytes / 4) {
            m_big.push_back(std::make_unique<char[]>(length));
            std::memcpy(m_big.back().get(), data, length);
            return m_big.back().get();
        }
        // A value is never split: if it does not fit, a new chunk is started and the rest of the
        // last one stays unused.
        if (length > m_free) {
            // Starts at 4096 bytes. A first text of 10000 bytes doubles that to 8192 and then
            // 16384, and the next chunk would be 32768.
            size_t bytes = m_chunks.empty() ? kFirstBytes : std::min(kChunkBytes, m_chunks.back().second * 2);
            while (bytes < length)
                bytes *= 2;
            if (bytes > kChunkBytes / 2) bytes = kChunkBytes;
            m_chunks.emplace_back(allocate(bytes), bytes);
            m_free = bytes;
        }
        const auto& [chunk, size] = m_chunks.back();
        // The used part lies at the front: with a size of 4096 and 1000 bytes free, the next value
        // starts at offset 3096.
        char* at = chunk + (size - m_free);
        std::memcpy(at, data, length);
        m_free -= length;
        return at;
    }

    void clear() {
        for (const auto& [chunk, size] : m_chunks)
            deallocate(chunk, size);
        m_chunks.clear();
        m_big.clear();
        m_free = 0;
    }

private:
    static constexpr size_t kFirstBytes = 4096;
    std::vector<std::pair<char*, size_t>> m_chunks;
    size_t m_free = 0;
    std::vector<std::unique_ptr<char[]>> m_big;
};

} // namespace store

using store::Cell;
using store::CellKind;
using store::kNoBlock;
using store::Slot;

void releasePooledMemory() {
    // Frees only the idle chunks; an open DataSet keeps the ones it is using and gives them back
    // later.
    store::gPool.release();
}

// The records of an open DataSet: their cells, their texts, the slot of each record (current
// and original values, pending change) and the order the user sees them in.
struct DataSet::Storage {
    store::Records<Cell> cells;
    store::Bytes bytes;
    store::Records<Slot> rows;  // the slot of each record
    // Keeps deleted records in their place, so that cancelUpdates() can rebuild the view with them
    // where they were.
    std::vector<uint32_t> all;  // every record in order, deleted ones included
    std::vector<uint32_t> view; // the records the user sees
    // The slot that was current when an insert began, by which cancel() finds its way back;
    // kNoBlock when there were no rows.
    uint32_t slotBeforeInsert = kNoBlock;

    Cell& cell(uint32_t index) { return cells[index]; }
    const Cell& cell(uint32_t index) const { return cells[index]; }
    const Cell& cellAt(int row, int fieldIndex) const {
        // Three steps: with view[2] = 5 and rows[5].cells = 30, row 2 and field 1 lead to cell 31.
        // Nothing is range-checked, so callers must pass a visible row and an existing field.
        return cells[rows[view[size_t(row)]].cells + uint32_t(fieldIndex)];
    }
    // A record of n cells, all null.
    Cell* newBlock(size_t n, uint32_t* index) {
        // At least one cell even without columns, because Records::append() divides by n.
        return cells.append(uint32_t(std::max<size_t>(1, n)), index);
    }
    const char* storeBytes(const char* data, uint32_t length) { return bytes.store(data, length); }
    Cell makeCell(const Value& value);
    // Slots are numbered in the order they are added and are not renumbered when records go away,
    // so all and view can hold these numbers.
    uint32_t appendSlot(const Slot& slot) {
        uint32_t index = 0;
        *rows.append(1, &index) = slot;
        return index;
    }
    // Prepared update statements may still point at the bytes: they are rebound before every
    // run, so dropping them is safe.
    void release() {
        cells.clear();
        bytes.clear();
    }
};

namespace {

// Text and blob data are copied out, so the Value stays good after the chunks are released.
Value cellValue(const Cell& cell) {
    switch (cell.kind) {
    case CellKind::Integer:
        return Value(cell.i);
    case CellKind::Float:
        return Value(cell.d);
    case CellKind::DateTime:
        return Value::dateTime(cell.d);
    case CellKind::Text:
        return Value(QString::fromUtf8(cell.bytes, qsizetype(cell.length)));
    case CellKind::Blob:
        return Value::blob(QByteArray(cell.bytes, qsizetype(cell.length)));
    default:
        return {};
    }
}

} // namespace

// ---- Field ---------------------------------------------------------------------------------

Value Field::value() const {
    const DataSet& ds = *m_dataSet;
    // While editing, only the current record is read from the buffer, which is how unposted input
    // shows up through its fields.
    if (ds.m_state == DataSet::State::Edit || ds.m_state == DataSet::State::Insert)
        return ds.m_buffer[size_t(m_index)];
    if (ds.m_state == DataSet::State::Inactive || ds.m_d->view.empty()) return {};
    return cellValue(ds.m_d->cellAt(ds.m_current, m_index));
}

// The value as last read or committed, the one update statements use to find the row. While a
// record is being edited this still looks at the stored cells, not at the buffer; a record that
// was inserted and not yet committed has no old value.
Value Field::oldValue() const {
    const DataSet& ds = *m_dataSet;
    if (ds.m_state == DataSet::State::Inactive || ds.m_d->view.empty() ||
        ds.m_state == DataSet::State::Insert)
        return {};
    const Slot& slot = ds.m_d->rows[ds.m_d->view[size_t(ds.m_current)]];
    if (slot.status == DataSet::UpdateStatus::Inserted) return {};
    // Without a separate original block the record is unmodified, and its current cells are the
    // original ones.
    const uint32_t block = slot.original != kNoBlock ? slot.original : slot.cells;
    return cellValue(ds.m_d->cell(block + uint32_t(m_index)));
}

void Field::setValue(const Value& value) {
    DataSet& ds = *m_dataSet;
    if (ds.m_state != DataSet::State::Edit && ds.m_state != DataSet::State::Insert)
        throw dataSetError(
            QStringLiteral("O registro não está em edição: não é possível alterar o campo '%1'").arg(m_name));
    // Converted before anything is stored: a value the field cannot take raises and leaves the
    // buffer and its flags as they were.
    Value v = ds.coerce(*this, value);
    ds.m_buffer[size_t(m_index)] = std::move(v);
    if (m_type == FieldType::Blob) ds.m_blobModified[size_t(m_index)] = true;
    // From here on checkBrowseMode() posts the record instead of cancelling it.
    ds.m_bufferModified = true;
    emit ds.fieldChanged(m_index);
    emit ds.rowChanged(ds.m_current);
}

// Turns typed text into a value of the field's type and passes it to setValue(). Blank text clears
// any field that is not Text.
void Field::setText(const QString& text) {
    QString t = text;
    const EditMask mask(m_meta.editMask);
    // Text typed under an edit mask is first turned into its stored form; the mask is ignored for
    // other field types.
    if (!mask.isEmpty() && m_type == FieldType::Text) t = mask.stored(t);
    if (t.trimmed().isEmpty() && m_type != FieldType::Text) return setValue(Value());
    switch (m_type) {
    case FieldType::Integer: {
        const double d = parseNumber(t);
        // A fraction is refused rather than rounded, unlike a numeric value given to setValue(),
        // which coerce() rounds.
        if (d != std::floor(d))
            throw ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(text));
        return setValue(Value(int64_t(d)));
    }
    case FieldType::Float:
        return setValue(Value(parseNumber(t)));
    case FieldType::DateTime:
        return setValue(Value(parseDateTime(t)));
    default:
        return setValue(Value(t));
    }
}

QString Field::displayText() const {
    const Value v = value();
    if (v.isNull()) return {};
    const QString& fmt = m_meta.displayFormat;
    switch (v.type()) {
    case FieldType::Integer:
    case FieldType::Float:
        if (!fmt.isEmpty() && m_type != FieldType::DateTime) return formatNumber(v.toDouble(), fmt);
        // A date field may hold a plain number, which is then taken as a day number instead of
        // being run through the number format.
        if (m_type == FieldType::DateTime)
            return fmt.isEmpty() ? defaultDisplayText(Value::dateTime(v.toDouble()))
                                 : formatDateTime(v.toDateTime(), fmt);
        return defaultDisplayText(v);
    case FieldType::DateTime:
        return fmt.isEmpty() ? defaultDisplayText(v) : formatDateTime(v.toDateTime(), fmt);
    case FieldType::Text:
        if (!m_meta.editMask.isEmpty()) return EditMask(m_meta.editMask).format(v.toString());
        return v.toString();
    default:
        return defaultDisplayText(v);
    }
}

// Unlike displayText() this ignores the display format, so the editor starts from the default text
// of the value; only the edit mask is applied.
QString Field::editText() const {
    const Value v = value();
    if (v.isNull()) return {};
    if (m_type == FieldType::DateTime || v.type() == FieldType::DateTime)
        return defaultDisplayText(Value::dateTime(v.toDayNumber()));
    if (v.type() == FieldType::Text && !m_meta.editMask.isEmpty())
        return EditMask(m_meta.editMask).format(v.toString());
    return defaultDisplayText(v);
}

// Reports the flag setValue() raises for Blob fields or setModified() sets for any field. Outside
// an edit it is false, since post() and cancel() clear the flags.
bool Field::modified() const {
    const DataSet& ds = *m_dataSet;
    return (ds.m_state == DataSet::State::Edit || ds.m_state == DataSet::State::Insert) &&
           ds.m_blobModified[size_t(m_index)];
}

void Field::setModified(bool modified) {
    DataSet& ds = *m_dataSet;
    if (ds.m_state == DataSet::State::Edit || ds.m_state == DataSet::State::Insert)
        ds.m_blobModified[size_t(m_index)] = modified;
}

// ---- Param ---------------------------------------------------------------------------------

void Param::setValue(const Value& value) {
    // Set for a null too: bindParams() tells a parameter deliberately set to null from one that
    // nobody has given a value.
    m_assigned = true;
    // A parameter without a type takes the value as it is, and a null stays null instead of being
    // converted to zero or empty text.
    if (value.isNull() || m_type == FieldType::Null) {
        m_value = value;
        return;
    }
    switch (m_type) {
    case FieldType::Integer:
        m_value = Value(value.toInt());
        break;
    case FieldType::Float:
        m_value = Value(value.toDouble());
        break;
    case FieldType::DateTime:
        m_value = Value::dateTime(value.toDayNumber());
        break;
    case FieldType::Text:
        m_value = Value(value.toString());
        break;
    case FieldType::Blob:
        m_value = Value::blob(value.toBlob());
        break;
    case FieldType::Null:
        break;
    }
}

// ---- DataSet: prepared statements of the update object ------------------------------------

struct DataSet::Prepared {
    struct Binding {
        int position = 0;
        int field = -1; // -1: a parameter of the DataSet itself
        bool old = false;
        QString name;
    };
    // One update command, worked out on first use. ready means the work is done, blank that the
    // command has no text and saving does nothing, and block that it is a BEGIN ... END block,
    // which runs through Connection::execute() and has no prepared statement of its own.
    struct Entry {
        bool ready = false;
        bool blank = false;
        bool block = false;
        QString text;
        // The names as they stand in the rewritten text, in step with bindings; a block is given
        // its values under these.
        QStringList plainNames;
        std::unique_ptr<Statement> statement;
        std::vector<Binding> bindings;
    };
    // owner, generation and connection together identify what the entries were built from;
    // applyOne() starts afresh when one of them differs.
    const UpdateSql* owner = nullptr;
    unsigned generation = 0;
    Connection* connection = nullptr;
    // Indexed by int(UpdateSql::Kind), so the values of the kinds must lie in 0 to 2.
    Entry entries[3];
};

// ---- DataSet -------------------------------------------------------------------------------

DataSet::DataSet(Connection* connection, QObject* parent)
    : QObject(parent), m_conn(connection), m_d(std::make_unique<Storage>()) {}

DataSet::~DataSet() {
    m_d->release();
    // Both ends of the master-detail link are cut, so neither side is left with a pointer to a
    // destroyed data set.
    if (m_master) m_master->removeDetail(this);
    for (DataSet* d : m_details)
        d->m_master = nullptr;
}

void DataSet::setConnection(Connection* connection) {
    if (connection == m_conn) return;
    // Closed while the old connection is still set; the statements prepared on that connection are
    // dropped afterwards.
    close();
    m_conn = connection;
    m_prepared.reset();
}

void DataSet::setSql(const QStringList& lines) {
    // A new text always closes the data set, even when the lines are the same.
    close();
    m_sql = lines;
    // Keep the values of parameters that survive the change of text.
    std::vector<Param> old = std::move(m_params);
    // The vector is rebuilt, so pointers and references from findParam() or paramByName() do not
    // survive a change of text.
    m_params.clear();
    for (const QString& name : sqlParameterNames(sqlText())) {
        Param p;
        p.m_name = name;
        for (const Param& o : old)
            if (o.m_name == name) p = o;
        // A surviving parameter is copied whole, with its type and its assigned flag, not only its
        // value.
        m_params.push_back(std::move(p));
    }
}

void DataSet::editSql(const std::function<void(QStringList&)>& edit) {
    // Works on a copy: if the callback throws, the SQL, the parameters and the open rows stay as
    // they were.
    QStringList lines = m_sql;
    edit(lines);
    setSql(lines);
}

Param* DataSet::findParam(const QString& name) {
    // Normalized the way the stored names are, so ":Id" and "ID" find the same parameter.
    const QString n = Params::normalize(name);
    for (Param& p : m_params)
        if (p.m_name == n) return &p;
    return nullptr;
}

const Param* DataSet::findParam(const QString& name) const {
    return const_cast<DataSet*>(this)->findParam(name);
}

int DataSet::recordCount() const {
    return int(m_d->view.size());
}

Param& DataSet::paramByName(const QString& name) {
    if (Param* p = findParam(name)) return *p;
    throw dataSetError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

void DataSet::defineField(const QString& name, FieldType type) {
    // Defining a name again replaces its type, so each name has one definition whatever its case.
    for (FieldDef& d : m_fieldDefs) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            d.type = type;
            return;
        }
    }
    m_fieldDefs.push_back({name, type});
}

void DataSet::checkActive() const {
    if (m_state == State::Inactive)
        throw dataSetError(QStringLiteral("Operação não permitida com a consulta fechada"));
}

void DataSet::setState(State state) {
    // Listeners hear only real changes of state.
    if (m_state == state) return;
    m_state = state;
    emit stateChanged(state);
}

// Drops rows, buffer and pending changes but keeps the Field objects, and leaves the state alone:
// the callers set it and send the signals around this call.
void DataSet::clearData() {
    m_d->release();
    m_d->rows.clear();
    m_d->all.clear();
    m_d->view.clear();
    m_buffer.clear();
    m_current = 0;
    m_eof = m_bof = true;
    m_pendingCount = 0;
    m_insertRow = -1;
    m_bufferModified = false;
}

Params DataSet::bindParams() const {
    Params params;
    for (const Param& p : m_params) {
        // Only an untyped parameter that was never set is refused; one with a type but no value is
        // bound with whatever m_value holds.
        if (!p.m_assigned && p.m_type == FieldType::Null)
            throw dataSetError(QStringLiteral("Parâmetro '%1' sem valor").arg(p.m_name));
        params.set(p.m_name, p.m_value);
    }
    return params;
}

Field& DataSet::makeField(const QString& name, FieldType declared, const QString& declaredText) {
    auto f = std::make_unique<Field>();
    f->m_dataSet = this;
    f->m_name = name;
    f->m_upperName = name.toUpper();
    f->m_index = int(m_fields.size());
    f->m_type = declared;
    f->m_typeKnown = declared != FieldType::Null;
    f->m_size = declaredSize(declaredText);
    // A definition from defineField() wins over the type the table declares.
    for (const FieldDef& d : m_fieldDefs) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0 && d.type != FieldType::Null) {
            f->m_type = d.type;
            f->m_typeKnown = true;
        }
    }
    // Labels, formats and masks come back by name, so they outlive a change of columns.
    const auto saved = m_savedMeta.constFind(f->m_upperName);
    if (saved != m_savedMeta.constEnd()) f->m_meta = saved.value();
    // When two columns share a name, the later one answers to it and the earlier one can be
    // reached only by index.
    m_fieldIndex.insert(f->m_upperName, f->m_index);
    m_fields.push_back(std::move(f));
    return *m_fields.back();
}

void DataSet::rememberMeta() {
    // Must run before m_fields is cleared, or the settings made on the fields would be lost. A
    // column that disappears now gets them back if a later query brings it in again.
    for (const auto& f : m_fields)
        m_savedMeta.insert(f->m_upperName, f->m_meta);
}

// Binds the parameters, runs the query and reads all rows into memory. Preparing and binding come
// before aboutToReset, so a bad statement or a missing parameter raises without any listener
// having been told of a reset. Calling it on an open data set does nothing.
void DataSet::open() {
    if (active()) return;
    if (!m_conn) throw dataSetError(QStringLiteral("Consulta sem conexão com o banco de dados"));
    // Runs before the SQL and the parameters are read, so the handler can still set both.
    if (m_events.beforeOpen) m_events.beforeOpen(*this);
    if (m_master) {
        // Parameters named like a field of the master take its current value, null when the master
        // is closed. The values are kept so that refreshFromMaster() can tell whether a move of
        // the master matters to this query.
        m_masterValues = Params();
        for (Param& p : m_params) {
            const Field* mf = m_master->findField(p.m_name);
            if (!mf) continue;
            const Value v = m_master->active() ? mf->value() : Value();
            p.setValue(v);
            m_masterValues.set(p.m_name, v);
        }
    }
    // Maps each name in the rewritten text to the parameter it came from. The loop below sets
    // every value a second time under the rewritten name, which is the one the statement asks for.
    QHash<QString, QString> originals;
    const QString text = plainParameterNames(sqlText(), &originals);
    Statement st = m_conn->prepare(text);
    {
        Params params = bindParams();
        for (auto it = originals.constBegin(); it != originals.constEnd(); ++it)
            params.set(it.key(), params.value(it.value()));
        st.bind(params);
    }
    emit aboutToReset();
    clearData();
    // The same columns keep their Field objects (and what callers hold of them).
    bool sameColumns = int(m_fields.size()) == st.columnCount();
    for (int i = 0; sameColumns && i < st.columnCount(); ++i)
        sameColumns = m_fields[size_t(i)]->m_name == st.columnName(i);
    // New columns replace every Field, and pointers to the old ones end here. Order counts: the
    // same names in another order are different columns.
    if (!sameColumns) {
        rememberMeta();
        m_fields.clear();
        m_fieldIndex.clear();
        for (int i = 0; i < st.columnCount(); ++i)
            makeField(st.columnName(i), st.columnType(i), st.declaredType(i));
    } else {
        for (int i = 0; i < st.columnCount(); ++i) {
            Field& f = *m_fields[size_t(i)];
            bool defined = false;
            for (const FieldDef& d : m_fieldDefs)
                if (d.type != FieldType::Null && d.name.compare(f.m_name, Qt::CaseInsensitive) == 0)
                    defined = true;
            // Neither a definition nor an undeclared column changes the type here, so a computed
            // column keeps the type found at an earlier open.
            if (!defined && st.columnType(i) != FieldType::Null) f.m_type = st.columnType(i);
            f.m_typeKnown = f.m_typeKnown || f.m_type != FieldType::Null;
        }
    }
    m_blobModified.assign(m_fields.size(), false);
    try {
        readRows(st);
    } catch (...) {
        // Rows read before the error are dropped, and reset is still sent because aboutToReset
        // was. The state was never changed, so the data set remains closed.
        clearData();
        emit reset();
        throw;
    }
    m_eof = m_d->view.empty();
    m_bof = true;
    setState(State::Browse);
    emit reset();
    emit currentRowChanged(currentRow());
    if (m_events.afterOpen) m_events.afterOpen(*this);
    // Tested after afterOpen has run, since that handler may have closed the data set again.
    if (!m_d->view.empty() && m_events.afterScroll) m_events.afterScroll(*this);
    notifyDetails();
}

// Steps the statement to its end and copies each row into a block of cells, without building a
// Value for each column. Afterwards each record has a slot, and all and view list them in the
// order read.
void DataSet::readRows(Statement& statement) {
    sqlite3_stmt* st = statement.handle();
    if (!sqlite3_stmt_busy(st)) m_conn->beforeRun(st, statement.text());
    const int n = int(m_fields.size());
    std::vector<FieldType> types(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        types[size_t(c)] = m_fields[size_t(c)]->m_type;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        uint32_t base = 0;
        Cell* cells = m_d->newBlock(m_fields.size(), &base);
        for (int c = 0; c < n; ++c) {
            Cell& cell = cells[c];
            const int t = sqlite3_column_type(st, c);
            switch (t) {
            case SQLITE_INTEGER: {
                const int64_t v = sqlite3_column_int64(st, c);
                const FieldType ft = types[size_t(c)];
                // SQLite may return a whole number for a column of dates or decimals. It is stored
                // under the field's type, so 5 in a Float column becomes 5.0.
                if (ft == FieldType::DateTime) {
                    cell.d = double(v);
                    cell.kind = CellKind::DateTime;
                } else if (ft == FieldType::Float) {
                    cell.d = double(v);
                    cell.kind = CellKind::Float;
                } else {
                    cell.i = v;
                    cell.kind = CellKind::Integer;
                }
                break;
            }
            case SQLITE_FLOAT:
                cell.d = sqlite3_column_double(st, c);
                cell.kind = types[size_t(c)] == FieldType::DateTime ? CellKind::DateTime : CellKind::Float;
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // The length is asked for after the pointer, so that it belongs to the same form
                // of the value. SQLite may reuse that memory at the next step, hence the copy into
                // the byte chunks.
                const void* p = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, c))
                                                 : sqlite3_column_blob(st, c);
                const int len = sqlite3_column_bytes(st, c);
                cell.bytes = m_d->storeBytes(static_cast<const char*>(p), uint32_t(len));
                cell.length = uint32_t(len);
                cell.kind = t == SQLITE_TEXT ? CellKind::Text : CellKind::Blob;
                break;
            }
            default:
                break;
            }
            if (types[size_t(c)] == FieldType::Null && t != SQLITE_NULL) {
                // A computed column without a definition takes the type of its first value.
                Field& f = *m_fields[size_t(c)];
                // If the first value is 3 the field becomes Integer, yet a later 2.5 is still kept
                // as a Float cell. If 2.5 comes first, a later 3 is stored as 3.0.
                f.m_type = types[size_t(c)] = typeOfSqlite(t);
                f.m_typeKnown = true;
            }
        }
        Slot slot;
        slot.cells = base;
        m_d->appendSlot(slot);
    }
    if (rc != SQLITE_DONE) {
        // Taken before the reset, while the failed step is still the connection's last call.
        const DatabaseError e = m_conn->lastError(statement.text());
        sqlite3_reset(st);
        throw e;
    }
    sqlite3_reset(st);
    m_d->all.resize(m_d->rows.size());
    // Slots were added one per row, so their numbers are simply 0, 1, 2 and so on.
    std::iota(m_d->all.begin(), m_d->all.end(), 0u);
    m_d->view.assign(m_d->all.begin(), m_d->all.end());
}

// Discards an open edit and pending changes without asking; a caller that wants them saved must
// post and apply first.
void DataSet::close() {
    if (!active()) return;
    if (m_events.beforeClose) m_events.beforeClose(*this);
    emit aboutToReset();
    clearData();
    setState(State::Inactive);
    emit reset();
    if (m_events.afterClose) m_events.afterClose(*this);
    // Details close with their master. notifyDetails() skips closed data sets, so reopening the
    // master does not bring them back.
    for (DataSet* d : m_details)
        d->close();
}

void DataSet::refresh() {
    checkActive();
    // A modified record is posted first. With cached updates that makes it a pending change, and
    // the test below then refuses the refresh.
    checkBrowseMode();
    if (updatesPending())
        throw dataSetError(
            QStringLiteral("Existem alterações não gravadas: grave ou cancele antes de atualizar"));
    const int keep = m_current;
    close();
    open();
    // Goes back by position, not by key. If row 7 was current and only 5 rows return, row 4 is
    // chosen.
    if (!m_d->view.empty() && keep > 0) scrollTo(std::min(keep, recordCount() - 1));
}

// ---- fields --------------------------------------------------------------------------------

Field& DataSet::field(int index) {
    if (index < 0 || index >= fieldCount())
        throw dataSetError(QStringLiteral("Campo de índice %1 não existe").arg(index));
    return *m_fields[size_t(index)];
}

const Field& DataSet::field(int index) const {
    return const_cast<DataSet*>(this)->field(index);
}

Field* DataSet::findField(const QString& name) {
    // The index holds upper-case names, so the search does not depend on case.
    const auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(it.value())].get();
}

const Field* DataSet::findField(const QString& name) const {
    return const_cast<DataSet*>(this)->findField(name);
}

Field& DataSet::fieldByName(const QString& name) {
    if (Field* f = findField(name)) return *f;
    throw dataSetError(QStringLiteral("Campo '%1' não encontrado").arg(name));
}

const Field& DataSet::fieldByName(const QString& name) const {
    return const_cast<DataSet*>(this)->fieldByName(name);
}

QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const auto& f : m_fields)
        names << f->m_name;
    return names;
}

// ---- cells ---------------------------------------------------------------------------------

Cell DataSet::Storage::makeCell(const Value& value) {
    Cell cell;
    switch (value.type()) {
    case FieldType::Null:
        break;
    case FieldType::Integer:
        cell.i = value.toInt();
        cell.kind = CellKind::Integer;
        break;
    case FieldType::Float:
        cell.d = value.toDouble();
        cell.kind = CellKind::Float;
        break;
    case FieldType::DateTime:
        cell.d = value.toDayNumber();
        cell.kind = CellKind::DateTime;
        break;
    case FieldType::Text:
    case FieldType::Blob: {
        // The bytes live in a temporary, which is why they are copied into the chunks before it
        // goes.
        const QByteArray data = value.type() == FieldType::Text ? value.toString().toUtf8() : value.toBlob();
        cell.bytes = storeBytes(data.constData(), uint32_t(data.size()));
        cell.length = uint32_t(data.size());
        cell.kind = value.type() == FieldType::Text ? CellKind::Text : CellKind::Blob;
        break;
    }
    }
    return cell;
}

// Stores the values in a new block and returns the index of its first cell. There may be no more
// values than fields, as the block has room for just one cell per field.
uint32_t DataSet::appendBlock(const std::vector<Value>& values) {
    uint32_t base = 0;
    m_d->newBlock(m_fields.size(), &base);
    for (size_t i = 0; i < values.size(); ++i)
        m_d->cell(base + uint32_t(i)) = m_d->makeCell(values[i]);
    return base;
}

// The block a new record starts with; post() fills it from the buffer.
uint32_t DataSet::appendNullBlock() {
    uint32_t base = 0;
    m_d->newBlock(m_fields.size(), &base);
    return base;
}

std::vector<Value> DataSet::rowValues(uint32_t block) const {
    std::vector<Value> values;
    values.reserve(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i)
        values.push_back(cellValue(m_d->cell(block + uint32_t(i))));
    return values;
}

// Converts a value to the field's type. A blob given to a number or date field leaves the switch
// and ends in the error at the bottom.
Value DataSet::coerce(const Field& field, const Value& value) const {
    if (value.isNull()) return {};
    switch (field.m_type) {
    case FieldType::Integer: {
        if (value.type() == FieldType::Text) {
            const double d = parseNumber(value.toString());
            // Text has to be a whole number already: a fraction raises, while the same number
            // given as a number is rounded further down.
            if (d != std::floor(d))
                throw ConversionError(
                    QStringLiteral("'%1' não é um número inteiro válido").arg(value.toString()));
            return Value(int64_t(d));
        }
        if (value.type() == FieldType::Blob) break;
        // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return Value(int64_t(std::llround(value.toDouble())));
    }
    case FieldType::Float:
        if (value.type() == FieldType::Text) return Value(parseNumber(value.toString()));
        if (value.type() == FieldType::Blob) break;
        return Value(value.toDouble());
    case FieldType::DateTime:
        if (value.type() == FieldType::Text) return Value(parseDateTime(value.toString()));
        if (value.type() == FieldType::Blob) break;
        return Value::dateTime(value.toDayNumber());
    case FieldType::Text: {
        // The server keeps no empty text: it is NULL.
        const QString s = value.toString();
        return s.isEmpty() ? Value() : Value(s);
    }
    case FieldType::Blob:
        return Value::blob(value.toBlob());
    case FieldType::Null:
        return value;
    }
    throw ConversionError(QStringLiteral("Valor inválido para o campo '%1'").arg(field.m_name));
}

Value DataSet::valueAt(int row, int fieldIndex) const {
    // Anything outside the rows or the fields reads as null instead of raising, so a listener may
    // ask with an outdated position.
    if (row < 0 || row >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert))
        return m_buffer[size_t(fieldIndex)];
    return cellValue(m_d->cellAt(row, fieldIndex));
}

QString DataSet::displayTextAt(int row, int fieldIndex) const {
    // For the current row this shows the edit buffer, through Field::value().
    if (row == m_current) return m_fields[size_t(fieldIndex)]->displayText();
    // Borrow the field's formatting for another row without moving: Field reads the
    // current record, so the logic is repeated here on the row's value.
    const Field& f = *m_fields[size_t(fieldIndex)];
    const Value v = valueAt(row, fieldIndex);
    if (v.isNull()) return {};
    const QString& fmt = f.m_meta.displayFormat;
    if (f.m_type == FieldType::DateTime || v.type() == FieldType::DateTime) {
        const Value d = Value::dateTime(v.toDayNumber());
        return fmt.isEmpty() ? defaultDisplayText(d) : formatDateTime(d.toDateTime(), fmt);
    }
    if (v.type() == FieldType::Integer || v.type() == FieldType::Float)
        return fmt.isEmpty() ? defaultDisplayText(v) : formatNumber(v.toDouble(), fmt);
    if (v.type() == FieldType::Text && !f.m_meta.editMask.isEmpty())
        return EditMask(f.m_meta.editMask).format(v.toString());
    return defaultDisplayText(v);
}

DataSet::UpdateStatus DataSet::updateStatusAt(int row) const {
    if (row < 0 || row >= recordCount()) return UpdateStatus::Unmodified;
    return m_d->rows[m_d->view[size_t(row)]].status;
}

// ---- navigation ----------------------------------------------------------------------------

void DataSet::scrollTo(int row) {
    // Moves to a row after settling an open edit, with beforeScroll before the move and
    // afterScroll after it. Every method that moves by position goes through here.
    checkActive();
    checkBrowseMode();
    if (m_d->view.empty()) {
        m_eof = m_bof = true;
        return;
    }
    // Clamped only now because settling the edit may remove a row: with 4 rows and an untouched
    // new one at index 4, asking for 4 cancels the new one and ends on row 3.
    row = std::clamp(row, 0, recordCount() - 1);
    // Staying on the same row raises no scroll events and does not touch the details.
    if (row == m_current) return;
    if (m_events.beforeScroll) m_events.beforeScroll(*this);
    const int previous = m_current;
    m_current = row;
    afterMove(previous);
}

void DataSet::afterMove(int previousRow) {
    if (previousRow != m_current) emit currentRowChanged(currentRow());
    if (m_events.afterScroll) m_events.afterScroll(*this);
    notifyDetails();
}

void DataSet::setRecNo(int recNo) {
    // Record numbers count from 1 and rows from 0.
    scrollTo(recNo - 1);
    m_eof = m_d->view.empty();
    m_bof = m_d->view.empty();
}

void DataSet::first() {
    scrollTo(0);
    // Set after the move, since the row may already have been 0 and scrollTo() does not touch the
    // flags when there are rows.
    m_bof = true;
    m_eof = m_d->view.empty();
}

void DataSet::last() {
    scrollTo(recordCount() - 1);
    m_eof = true;
    m_bof = m_d->view.empty();
}

void DataSet::next() {
    checkActive();
    checkBrowseMode();
    // At the last row only the flag changes and the row stays current. A loop that runs next()
    // until m_eof is set thus visits each row once, the last one included.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    scrollTo(m_current + 1);
    m_bof = m_eof = false;
}

void DataSet::prior() {
    checkActive();
    checkBrowseMode();
    // The mirror of next(): the first row stays current and only m_bof is raised.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    scrollTo(m_current - 1);
    m_bof = m_eof = false;
}

void DataSet::moveBy(int distance) {
    checkActive();
    const int target = m_current + distance;
    // A jump past either end stops at it and raises the flag there: from row 7 of 10, a distance
    // of 5 aims at 12 and ends on row 9 with m_eof set.
    if (target >= recordCount()) {
        last();
    } else if (target < 0) {
        first();
    } else {
        scrollTo(target);
        m_bof = m_eof = false;
    }
}

bool DataSet::locate(const QString& fieldName, const Value& value, bool caseInsensitive) {
    return locate(QStringList{fieldName}, {value}, caseInsensitive);
}

// Searches the visible rows from the top, wherever the current one is, and moves to the first in
// which all the fields match. Without a match the position stays, but an open edit has been
// settled already.
bool DataSet::locate(const QStringList& fieldNames, const std::vector<Value>& values, bool caseInsensitive) {
    checkActive();
    checkBrowseMode();
    std::vector<int> indexes;
    std::vector<Value> wanted;
    for (qsizetype k = 0; k < fieldNames.size(); ++k) {
        const Field& f = fieldByName(fieldNames[k]);
        indexes.push_back(f.m_index);
        // A field without a value in the list is searched for null.
        const Value v = size_t(k) < values.size() ? values[size_t(k)] : Value();
        // Wanted values are converted once to the field's type, so a date given as text matches a
        // stored day number. A value that cannot be converted raises here, before the scan.
        wanted.push_back(f.m_type == FieldType::Text || v.isNull() ? v : coerce(f, v));
    }
    for (int row = 0; row < recordCount(); ++row) {
        bool match = true;
        for (size_t k = 0; k < indexes.size() && match; ++k)
            match = sameValue(cellValue(m_d->cellAt(row, indexes[k])), wanted[k], caseInsensitive);
        if (match) {
            scrollTo(row);
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

// ---- editing -------------------------------------------------------------------------------

void DataSet::loadBuffer() {
    m_buffer.assign(m_fields.size(), Value());
    // The cells of the current record seed the buffer only when no insert is under way; otherwise
    // it stays all null.
    if (!m_d->view.empty() && m_insertRow < 0)
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_buffer[i] = cellValue(m_d->cellAt(m_current, int(i)));
    m_blobModified.assign(m_fields.size(), false);
    m_bufferModified = false;
}

// Ends an edit before anything else happens to the rows: a changed record is posted and an
// untouched one cancelled. If post() raises, the caller's action stops and the record stays in
// edit.
void DataSet::checkBrowseMode() {
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_bufferModified)
            post();
        else
            cancel();
    }
}

void DataSet::edit() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert) return;
    if (m_readOnly)
        throw dataSetError(QStringLiteral("Não é possível alterar: a consulta é somente leitura"));
    // With no record to change, editing starts a new one.
    if (m_d->view.empty()) return append();
    if (m_events.beforeEdit) m_events.beforeEdit(*this);
    loadBuffer();
    setState(State::Edit);
    if (m_events.afterEdit) m_events.afterEdit(*this);
}

void DataSet::insert() {
    beginInsert(false);
}

void DataSet::append() {
    beginInsert(true);
}

// Puts an empty record into the view, at the current row or at the end, and enters Insert with a
// null buffer. Its slot exists from the start, but its status stays Unmodified until post(), so it
// is not yet a pending change.
void DataSet::beginInsert(bool appendAtEnd) {
    checkActive();
    if (m_readOnly)
        throw dataSetError(QStringLiteral("Não é possível incluir: a consulta é somente leitura"));
    checkBrowseMode();
    if (m_events.beforeInsert) m_events.beforeInsert(*this);
    // Taken after checkBrowseMode(), which may itself have removed an unposted new record.
    m_d->slotBeforeInsert = m_d->view.empty() ? kNoBlock : m_d->view[size_t(m_current)];
    const int row = appendAtEnd || m_d->view.empty() ? recordCount() : m_current;
    Slot slot;
    slot.cells = appendNullBlock();
    const uint32_t s = m_d->appendSlot(slot);
    if (row >= recordCount()) {
        m_d->all.push_back(s);
    } else {
        // view and all differ once records have been deleted, so the place in all is found through
        // the slot shown at that row.
        const auto at = std::find(m_d->all.begin(), m_d->all.end(), m_d->view[size_t(row)]);
        m_d->all.insert(at, s);
    }
    emit aboutToInsertRow(row);
    m_d->view.insert(m_d->view.begin() + row, s);
    m_current = row;
    m_insertRow = row;
    m_buffer.assign(m_fields.size(), Value());
    m_blobModified.assign(m_fields.size(), false);
    m_bufferModified = false;
    m_eof = m_bof = false;
    // The state is announced once the row is in place, so that no listener sees a model in the
    // middle of its insertion.
    m_state = State::Insert;
    emit rowInserted(row);
    emit stateChanged(m_state);
    emit currentRowChanged(row);
    try {
        if (m_events.onNewRecord) m_events.onNewRecord(*this);
        // Defaults filled in by onNewRecord do not count as input: a new record the user never
        // touched is cancelled, not posted, when the user moves on.
        m_bufferModified = false;
        if (m_events.afterInsert) m_events.afterInsert(*this);
    } catch (...) {
        // A refused new record leaves the DataSet as it was before insert().
        Events saved;
        // The handlers are set aside so that cancel() takes the record out without running them,
        // and are put back before the error goes on.
        std::swap(saved.beforeCancel, m_events.beforeCancel);
        std::swap(saved.afterCancel, m_events.afterCancel);
        cancel();
        std::swap(saved.beforeCancel, m_events.beforeCancel);
        std::swap(saved.afterCancel, m_events.afterCancel);
        throw;
    }
    if (m_events.afterScroll) m_events.afterScroll(*this);
    notifyDetails();
}

// Moves the buffer into the stored record, written to the database now or marked as pending. An
// error from beforePost or from the database leaves the state and the buffer as they are, so the
// user can correct the input and try again.
void DataSet::post() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert) return;
    if (m_events.beforePost) m_events.beforePost(*this);
    const uint32_t s = m_d->view[size_t(m_current)];
    if (m_state == State::Edit) {
        const std::vector<Value> current = rowValues(m_d->rows[s].cells);
        bool changed = false;
        for (size_t i = 0; i < current.size() && !changed; ++i)
            changed = !(current[i] == m_buffer[i]);
        // An edit that ends with the values it began with writes nothing and leaves no pending
        // change.
        if (changed) {
            if (m_cachedUpdates) {
                Slot& slot = m_d->rows[s];
                if (slot.status == UpdateStatus::Unmodified) {
                    // The first change keeps the block that was read as the original and puts the
                    // new values in another. Later changes leave the original alone, so the update
                    // still looks for the row by the values the database has.
                    slot.original = slot.cells;
                    slot.cells = appendBlock(m_buffer);
                    slot.status = UpdateStatus::Modified;
                    slot.sequence = ++m_sequence;
                    ++m_pendingCount;
                } else {
                    // Already pending as modified or inserted, so the new values overwrite the
                    // current block and neither the count nor the sequence changes. The replaced
                    // texts stay in the byte chunks until the data set closes.
                    for (size_t i = 0; i < m_buffer.size(); ++i)
                        m_d->cell(slot.cells + uint32_t(i)) = m_d->makeCell(m_buffer[i]);
                }
            } else {
                const uint32_t original =
                    m_d->rows[s].original != kNoBlock ? m_d->rows[s].original : m_d->rows[s].cells;
                const uint32_t block = appendBlock(m_buffer);
                writeNow(UpdateSql::Kind::Modify, block, original);
                // The slot takes the new block only once the database has accepted it; after a
                // failure it still points to the old values.
                m_d->rows[s].cells = block;
            }
        }
    } else {
        // The row being inserted shows the buffer until posted, so its cells may be written
        // before the database accepts them.
        for (size_t i = 0; i < m_buffer.size(); ++i)
            m_d->cell(m_d->rows[s].cells + uint32_t(i)) = m_d->makeCell(m_buffer[i]);
        if (!m_cachedUpdates) writeNow(UpdateSql::Kind::Insert, m_d->rows[s].cells, kNoBlock);
        Slot& slot = m_d->rows[s];
        if (m_cachedUpdates) {
            slot.status = UpdateStatus::Inserted;
            slot.sequence = ++m_sequence;
            ++m_pendingCount;
        }
    }
    // From here the record counts as stored. The buffer and the insert mark are cleared before any
    // signal goes out, so listeners read the posted cells.
    m_insertRow = -1;
    m_buffer.clear();
    m_bufferModified = false;
    m_blobModified.assign(m_fields.size(), false);
    setState(State::Browse);
    emit rowChanged(m_current);
    if (m_events.afterPost) m_events.afterPost(*this);
    notifyDetails();
}

// Drops the buffer and, after an insert, the record itself. In Browse or Inactive it does nothing,
// so it may be called at any time.
void DataSet::cancel() {
    if (m_state != State::Edit && m_state != State::Insert) return;
    if (m_events.beforeCancel) m_events.beforeCancel(*this);
    const bool wasInsert = m_state == State::Insert;
    // Leave the editing state before anything is announced: a listener that reads a field
    // while the rows change must find the stored row, not the buffer being dropped.
    m_state = State::Browse;
    m_buffer.clear();
    m_bufferModified = false;
    m_blobModified.assign(m_fields.size(), false);
    if (wasInsert) {
        const int row = m_insertRow;
        const uint32_t s = m_d->view[size_t(row)];
        // Returns to the record that was current before the insert, found by slot because its
        // position may have shifted; without one, row 0 is taken.
        const auto before = std::find(m_d->view.begin(), m_d->view.end(), m_d->slotBeforeInsert);
        int current = before != m_d->view.end() ? int(before - m_d->view.begin()) : 0;
        // Inserting at row 2 pushed the old record to 3, and it goes back to 2 when the new row is
        // erased. After an append the old record lies before the new one and needs no correction.
        if (current > row) --current;
        emit aboutToRemoveRow(row);
        m_d->view.erase(m_d->view.begin() + row);
        m_d->all.erase(std::find(m_d->all.begin(), m_d->all.end(), s));
        m_insertRow = -1;
        m_current = m_d->view.empty() ? 0 : std::min(current, int(m_d->view.size()) - 1);
        m_eof = m_bof = m_d->view.empty();
        emit rowRemoved(row);
        emit stateChanged(m_state);
        emit currentRowChanged(currentRow());
    } else {
        emit stateChanged(m_state);
        emit rowChanged(m_current);
    }
    if (m_events.afterCancel) m_events.afterCancel(*this);
    if (wasInsert) {
        if (m_events.afterScroll && !m_d->view.empty()) m_events.afterScroll(*this);
        notifyDetails();
    }
}

void DataSet::remove() {
    checkActive();
    // A record not yet posted has nothing to delete, so its insertion is simply undone.
    if (m_state == State::Insert) return cancel();
    if (m_d->view.empty()) throw dataSetError(QStringLiteral("Não há registro para excluir"));
    if (m_readOnly)
        throw dataSetError(QStringLiteral("Não é possível excluir: a consulta é somente leitura"));
    if (m_events.beforeDelete) m_events.beforeDelete(*this);
    const int row = m_current;
    const uint32_t s = m_d->view[size_t(row)];
    // The database comes first: if the delete fails, the record is still in the view. The original
    // block is passed for both current and old values, so edited values never reach the statement.
    if (!m_cachedUpdates) {
        const Slot& slot = m_d->rows[s];
        const uint32_t original = slot.original != kNoBlock ? slot.original : slot.cells;
        writeNow(UpdateSql::Kind::Delete, original, original);
    }
    if (m_state == State::Edit) {
        m_buffer.clear();
        m_bufferModified = false;
        setState(State::Browse);
    }
    Slot& slot = m_d->rows[s];
    emit aboutToRemoveRow(row);
    m_d->view.erase(m_d->view.begin() + row);
    if (!m_cachedUpdates) {
        m_d->all.erase(std::find(m_d->all.begin(), m_d->all.end(), s));
    } else if (slot.status == UpdateStatus::Inserted) {
        // Never reached the database: nothing to delete there.
        m_d->all.erase(std::find(m_d->all.begin(), m_d->all.end(), s));
        // Inserted and deleted before a save, the two changes cancel out: the count falls back by
        // one and applyUpdates() no longer meets the slot.
        slot.status = UpdateStatus::Unmodified;
        --m_pendingCount;
    } else {
        // A record that was already modified is counted once and keeps the sequence of its first
        // change; only its status turns to Deleted.
        if (slot.status == UpdateStatus::Unmodified) {
            slot.sequence = ++m_sequence;
            ++m_pendingCount;
        }
        slot.status = UpdateStatus::Deleted;
    }
    // The next record moves up into this position. Deleting row 4 of 5 leaves 4 rows, and row 3
    // becomes current.
    m_current = std::clamp(row, 0, std::max(0, recordCount() - 1));
    m_eof = m_d->view.empty();
    m_bof = m_d->view.empty();
    emit rowRemoved(row);
    emit currentRowChanged(currentRow());
    if (m_events.afterDelete) m_events.afterDelete(*this);
    if (m_events.afterScroll && !m_d->view.empty()) m_events.afterScroll(*this);
    notifyDetails();
}

// ---- cached updates ------------------------------------------------------------------------

void DataSet::setCachedUpdates(bool cached) {
    if (cached == m_cachedUpdates) return;
    // Pending changes are written only by applyUpdates(), so the mode cannot be switched off while
    // there are some.
    if (!cached && updatesPending())
        throw dataSetError(
            QStringLiteral("Existem alterações pendentes: grave ou cancele antes de mudar o modo"));
    m_cachedUpdates = cached;
}

// Runs one command of the update object for one record. current and original are cell blocks that
// feed the plain and the OLD_ parameters; kNoBlock, as an insert passes for the original, makes
// those values null.
void DataSet::applyOne(UpdateSql::Kind kind, uint32_t current, uint32_t original) {
    if (!m_updateObject)
        throw dataSetError(QStringLiteral("Consulta sem comandos de atualização: não é possível gravar"));
    // The prepared commands are kept from record to record and dropped when the update object, its
    // generation or the connection changes.
    if (!m_prepared || m_prepared->owner != m_updateObject ||
        m_prepared->generation != m_updateObject->generation() || m_prepared->connection != m_conn) {
        m_prepared = std::make_unique<Prepared>();
        m_prepared->owner = m_updateObject;
        m_prepared->generation = m_updateObject->generation();
        m_prepared->connection = m_conn;
    }
    Prepared::Entry& e = m_prepared->entries[int(kind)];
    if (!e.ready) {
        QHash<QString, QString> originals;
        e.text = plainParameterNames(m_updateObject->statement(kind), &originals);
        e.blank = e.text.isEmpty();
        if (!e.blank) {
            e.block = m_conn->translator().translate(e.text)->kind == Translation::Kind::Block;
            QStringList names;
            // A block is not prepared here, so its names are taken from the text; for a single
            // statement they come in the order of its bind positions.
            if (e.block) {
                names = sqlParameterNames(e.text);
            } else {
                e.statement = std::make_unique<Statement>(m_conn->prepare(e.text));
                for (int i = 1; i <= e.statement->parameterCount(); ++i)
                    names << e.statement->parameterName(i);
            }
            for (qsizetype i = 0; i < names.size(); ++i) {
                Prepared::Binding b;
                b.position = int(i) + 1;
                b.name = originals.value(names[i], names[i]);
                e.plainNames << names[i];
                // With a field ID, ":OLD_ID" binds the value as read and ":ID" the current one. If
                // the name after OLD_ matches no field, the full name is tried as a field and then
                // as a parameter of the data set; a name that fits none of them raises.
                if (b.name.startsWith(u"OLD_") && findField(b.name.mid(4))) {
                    b.old = true;
                    b.field = findField(b.name.mid(4))->m_index;
                } else if (const Field* f = findField(b.name)) {
                    b.field = f->m_index;
                } else if (!findParam(b.name)) {
                    throw DatabaseError(
                        QStringLiteral(
                            "Parâmetro '%1' do comando de atualização não corresponde a nenhum campo")
                            .arg(b.name),
                        0, e.text);
                }
                e.bindings.push_back(b);
            }
        }
        e.ready = true;
    }
    // An empty command means this kind of change is not written, and the record still counts as
    // applied.
    if (e.blank) return;
    auto valueOf = [&](const Prepared::Binding& b) {
        if (b.field < 0) return findParam(b.name)->m_value;
        const uint32_t block = b.old ? original : current;
        return block == kNoBlock ? Value() : cellValue(m_d->cell(block + uint32_t(b.field)));
    };
    if (e.block) {
        Params params;
        for (size_t i = 0; i < e.bindings.size(); ++i)
            params.set(e.plainNames[qsizetype(i)], valueOf(e.bindings[i]));
        // The count of changed rows is checked for single statements only; a block reports failure
        // by raising.
        m_conn->execute(e.text, params);
        return;
    }
    Statement& st = *e.statement;
    // SQLite refuses to bind a statement that has been stepped and not reset.
    st.reset();
    sqlite3_stmt* h = st.handle();
    for (const auto& b : e.bindings) {
        const uint32_t block = b.old ? original : current;
        if (b.field < 0 || block == kNoBlock) {
            st.bindValue(b.position, valueOf(b));
            continue;
        }
        // Straight from the stored cells: the hot path of a save of many rows. The bytes stay
        // put while the statement runs (nothing is appended during applyUpdates).
        const Cell& c = m_d->cell(block + uint32_t(b.field));
        int rc = SQLITE_OK;
        switch (c.kind) {
        case CellKind::Null:
            rc = sqlite3_bind_null(h, b.position);
            break;
        case CellKind::Integer:
            rc = sqlite3_bind_int64(h, b.position, c.i);
            break;
        case CellKind::Float:
            rc = sqlite3_bind_double(h, b.position, c.d);
            break;
        case CellKind::DateTime:
            rc = sqlite3_bind_double(h, b.position, toWholeSecond(c.d));
            break;
        case CellKind::Text:
            // An empty text is bound as NULL, in keeping with coerce(), where text without
            // characters is null.
            rc = c.length == 0 ? sqlite3_bind_null(h, b.position)
                               : sqlite3_bind_text(h, b.position, c.bytes, int(c.length), SQLITE_STATIC);
            break;
        case CellKind::Blob:
            // SQLite binds NULL when it is given a null pointer, so an empty blob needs a real
            // address to remain a blob of length zero.
            rc = sqlite3_bind_blob(h, b.position, c.length ? c.bytes : "", int(c.length), SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK) throw m_conn->lastError(e.text);
    }
    const int changed = st.execute();
    // SQLITE_STATIC left the statement with pointers into the byte chunks. It is kept for the next
    // record, and the chunks may be released before then.
    sqlite3_clear_bindings(h);
    // A row that is not where the read left it (changed or deleted by somebody else, or a
    // key the statement does not match) must not pass as saved.
    if (changed != 1)
        throw DatabaseError(
            changed == 0
                ? QStringLiteral("Falha na gravação: o registro não foi encontrado no banco de dados "
                                 "(pode ter sido alterado ou excluído por outro usuário)")
                : QStringLiteral("Falha na gravação: o comando afetou %1 registros em vez de 1").arg(changed),
            0, e.text);
}

// Saves a single record for post() and remove() when updates are not cached. An error from
// applyOne() leaves before the commit.
void DataSet::writeNow(UpdateSql::Kind kind, uint32_t current, uint32_t original) {
    if (!m_conn) throw dataSetError(QStringLiteral("Consulta sem conexão com o banco de dados"));
    Transaction tx(*m_conn, Transaction::Mode::Save);
    applyOne(kind, current, original);
    tx.commit();
}

// Writes all pending changes in one transaction, so a failure at any record leaves before the
// commit. The slots keep their status either way: commitUpdates() must follow a success, or the
// same changes would be written again, while after a failure the caller can retry or call
// cancelUpdates().
void DataSet::applyUpdates() {
    checkActive();
    checkBrowseMode();
    if (m_pendingCount == 0) return;
    if (!m_conn) throw dataSetError(QStringLiteral("Consulta sem conexão com o banco de dados"));
    std::vector<uint32_t> pending;
    for (uint32_t s : m_d->all)
        if (m_d->rows[s].status != UpdateStatus::Unmodified) pending.push_back(s);
    // Replays the changes in the order the user first made them, not in row order: a record
    // inserted as change 1 is written before one changed as change 2, even if it stands further
    // down.
    std::sort(pending.begin(), pending.end(),
              [this](uint32_t a, uint32_t b) { return m_d->rows[a].sequence < m_d->rows[b].sequence; });
    Transaction tx(*m_conn, Transaction::Mode::Save);
    for (uint32_t s : pending) {
        const Slot& slot = m_d->rows[s];
        switch (slot.status) {
        case UpdateStatus::Inserted:
            applyOne(UpdateSql::Kind::Insert, slot.cells, kNoBlock);
            break;
        case UpdateStatus::Modified:
            applyOne(UpdateSql::Kind::Modify, slot.cells, slot.original);
            break;
        case UpdateStatus::Deleted: {
            // A record modified and then deleted is looked for by the values first read, since its
            // modification was never written.
            const uint32_t original = slot.original != kNoBlock ? slot.original : slot.cells;
            applyOne(UpdateSql::Kind::Delete, original, original);
            break;
        }
        case UpdateStatus::Unmodified:
            break;
        }
    }
    tx.commit();
}

// Takes the pending changes as saved without touching the database, so it belongs after a
// successful applyUpdates().
void DataSet::commitUpdates() {
    if (!active()) return;
    std::vector<uint32_t> kept;
    kept.reserve(m_d->all.size());
    for (uint32_t s : m_d->all) {
        Slot& slot = m_d->rows[s];
        // Deleted records left the view in remove(); here they leave all as well, and after that
        // cancelUpdates() cannot bring them back.
        if (slot.status == UpdateStatus::Deleted) continue;
        slot.status = UpdateStatus::Unmodified;
        // The current block now serves as the original for the next edit. The old block stays
        // unused until the data set closes.
        slot.original = kNoBlock;
        kept.push_back(s);
    }
    m_d->all = std::move(kept);
    m_pendingCount = 0;
    // The row -1 stands for no single record, because the status of many may have changed.
    emit rowChanged(-1);
}

// Returns all records to the values last read or committed, without a query. An open edit is
// settled first, and whatever that posts is undone with the rest.
void DataSet::cancelUpdates() {
    if (!active()) return;
    checkBrowseMode();
    if (m_pendingCount == 0 && m_state == State::Browse) return;
    // The current record is remembered by slot, because its position shifts when deleted records
    // return and inserted ones go.
    const uint32_t currentSlot = m_d->view.empty() ? kNoBlock : m_d->view[size_t(m_current)];
    emit aboutToReset();
    std::vector<uint32_t> kept;
    kept.reserve(m_d->all.size());
    for (uint32_t s : m_d->all) {
        Slot& slot = m_d->rows[s];
        if (slot.status == UpdateStatus::Inserted) {
            slot.status = UpdateStatus::Unmodified;
            // Not added to kept, so an inserted record disappears from both lists.
            continue;
        }
        // Covers records modified and then deleted too: they return with the values they had when
        // read.
        if (slot.original != kNoBlock) slot.cells = slot.original;
        slot.original = kNoBlock;
        slot.status = UpdateStatus::Unmodified;
        kept.push_back(s);
    }
    m_d->all = std::move(kept);
    // all still had the deleted records in place, so the copy shows them again in their old order.
    m_d->view = m_d->all;
    m_pendingCount = 0;
    const auto it = std::find(m_d->view.begin(), m_d->view.end(), currentSlot);
    // If the current record was one of the inserted ones, its slot is gone and the old position is
    // kept as far as the rows reach.
    m_current = it != m_d->view.end() ? int(it - m_d->view.begin())
                                      : std::clamp(m_current, 0, std::max(0, recordCount() - 1));
    m_eof = m_bof = m_d->view.empty();
    emit reset();
    emit currentRowChanged(currentRow());
    notifyDetails();
}

// ---- master-detail -------------------------------------------------------------------------

void DataSet::setMaster(DataSet* master) {
    if (master == m_master) return;
    // Walks up the chain of masters. A loop would make notifyDetails() and close() call each other
    // without end; the first step also catches a data set named as its own master.
    for (DataSet* m = master; m; m = m->m_master)
        if (m == this) throw dataSetError(QStringLiteral("Relação mestre-detalhe circular"));
    if (m_master) m_master->removeDetail(this);
    m_master = master;
    if (m_master) m_master->addDetail(this);
}

void DataSet::addDetail(DataSet* detail) {
    m_details.push_back(detail);
}

void DataSet::removeDetail(DataSet* detail) {
    m_details.erase(std::remove(m_details.begin(), m_details.end(), detail), m_details.end());
}

void DataSet::notifyDetails() {
    for (DataSet* d : m_details)
        d->refreshFromMaster();
}

// Reopens an open detail when a master value it depends on has changed. A closed detail stays
// closed, and one whose parameters match no master field is left alone.
void DataSet::refreshFromMaster() {
    if (!active() || !m_master) return;
    bool changed = false;
    for (const Param& p : m_params) {
        const Field* mf = m_master->findField(p.m_name);
        if (!mf) continue;
        const Value v = m_master->active() ? mf->value() : Value();
        const Value* before = m_masterValues.find(p.m_name);
        // A missing earlier value counts as a change, as when the master was set after this data
        // set had been opened. Moving between master records with equal values, say both with
        // customer 12, runs no query.
        if (!before || !sameValue(*before, v, false)) changed = true;
    }
    if (!changed) return;
    if (updatesPending() || m_state != State::Browse)
        qCWarning(lcDb) << "detail" << objectName() << "reopened by its master: unsaved changes dropped";
    m_state = State::Browse; // the reopen drops the edit without running cancel events
    // Closing drops the rows and pending changes, and open() then fetches the new master values
    // itself.
    close();
    open();
}

} // namespace db
