/*
 * Runs Oracle-dialect statements on a SQLite handle: the text is translated, then prepared, bound
 * by name and stepped, or, for a PL/SQL block, run step by step inside an AtomicScope. Connections
 * may share a handle; the first publishes its user, clock, session values and procedures as SQL
 * functions, and a later one that finds them joins that session and reaches it through SELECTs.
 * Whether a transaction is open is asked of the engine, while m_scopeDepth and m_scopeSavepoints
 * record which units are running and which have a savepoint. AtomicScope, beforeRun(), commit()
 * and rollback() must keep those two counters in step with SQLite's savepoint stack.
 */
#include "db/Connection.h"

#include "db/OracleFunctions.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QLoggingCategory>
#include <algorithm>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDb, "vorna.db")

namespace db {

namespace {

QString fromUtf8(const char* s) {
    return s ? QString::fromUtf8(s) : QString();
}

// Turns a declared column type into the type value() should produce, by the first test that
// matches. The order matters: LONG RAW must meet the RAW test before LONG is considered. Null as a
// result means that the declaration says nothing, and the stored value then decides alone.
FieldType typeFromDeclaration(const char* decl) {
    // SQLite gives no declaration for a column that is an expression, such as COUNT(*).
    if (!decl) return FieldType::Null;
    const QString d = QString::fromLatin1(decl).toUpper().trimmed();
    if (d.isEmpty()) return FieldType::Null;
    if (d.startsWith(u"DATE") || d.startsWith(u"TIMESTAMP")) return FieldType::DateTime;
    if (d.contains(u"BLOB") || d.contains(u"RAW")) return FieldType::Blob;
    if (d.contains(u"CHAR") || d.contains(u"CLOB") || d.contains(u"TEXT") || d == u"LONG")
        return FieldType::Text;
    if (d.startsWith(u"INT") || d == u"BIGINT" || d == u"SMALLINT") return FieldType::Integer;
    if (d.startsWith(u"NUMBER") || d.startsWith(u"NUMERIC") || d.startsWith(u"DECIMAL")) {
        const qsizetype open = d.indexOf(QLatin1Char('('));
        // A bare NUMBER may hold fractions, so it is read as Float; with a precision but no scale,
        // as in NUMBER(10), it is an Integer.
        if (open < 0) return FieldType::Float;
        const qsizetype comma = d.indexOf(QLatin1Char(','), open);
        if (comma < 0) return FieldType::Integer;
        // For NUMBER(10,2) the text after the comma is "2)", which leaves 2 and gives Float.
        // NUMBER(10,0) and a negative scale give Integer, as does a scale that is not a number,
        // because toInt() then returns 0.
        const QString scale = d.mid(comma + 1).remove(QLatin1Char(')')).trimmed();
        return scale.toInt() > 0 ? FieldType::Float : FieldType::Integer;
    }
    if (d.startsWith(u"FLOAT") || d.startsWith(u"REAL") || d.startsWith(u"DOUBLE")) return FieldType::Float;
    return FieldType::Null;
}

// Arguments of an SQL function carry no declared column type, so a date arrives here as a plain
// number and the function has to know that it is one.
Value valueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Value(int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Value(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return Value::blob(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return {};
    }
}

void setResult(sqlite3_context* ctx, const Value& v) {
    switch (v.type()) {
    case FieldType::Null:
        sqlite3_result_null(ctx);
        break;
    case FieldType::Integer:
        sqlite3_result_int64(ctx, v.toInt());
        break;
    case FieldType::Float:
    // A date leaves as its day number; the receiver sees a double and must restore the DateTime
    // type itself if it needs it.
    case FieldType::DateTime:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    case FieldType::Text: {
        const QByteArray u = v.toString().toUtf8();
        if (u.isEmpty())
            sqlite3_result_null(ctx); // '' is NULL
        else
            sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case FieldType::Blob: {
        const QByteArray b = v.toBlob();
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, which is required
        // because the array is a local.
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// What SQLite hands back to callServerFunction() for one registered function. SQLite owns the slot
// and frees it through destroySlot() when the function is replaced or removed or the handle
// closes. The connection pointer is not owned, so the function must leave the handle before its
// Connection dies.
struct FunctionSlot {
    Connection* conn;
    std::shared_ptr<ServerFunction> fn;
};

// The one entry point for the registered functions. Exceptions must not travel through SQLite's C
// frames, so they are caught here and become an SQL error; the statement that made the call then
// fails in Statement::next(), which throws again on the outer side.
void callServerFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* slot = static_cast<FunctionSlot*>(sqlite3_user_data(ctx));
    std::vector<Value> args;
    args.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(valueOf(argv[i]));
    try {
        setResult(ctx, (*slot->fn)(*slot->conn, args));
    } catch (const Error& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void destroySlot(void* p) {
    delete static_cast<FunctionSlot*>(p);
}

// The SQL functions through which a handle's session is reached. They are the whole contract
// between the connections that share a handle: only SQL values cross it, so a connection made
// by another copy of this library (or by another version of it) joins the session as well.
constexpr const char* kSessionValue = "vorna_session_value";
// The statements passed to askSession() spell these names out again, so a constant and the SQL
// text that uses it must change together.
constexpr const char* kSetSessionValue = "vorna_set_session_value";
constexpr const char* kSetUser = "vorna_set_user";
constexpr const char* kClockOffset = "vorna_clock_offset";
constexpr const char* kSetClockOffset = "vorna_set_clock_offset";
constexpr const char* kHasProcedure = "vorna_has_procedure";
// Also the mark of a session: wrap() joins a handle where this function exists.
constexpr const char* kCallProcedure = "vorna_call_procedure";
constexpr const char* kFunctionGeneration = "vorna_function_generation";

// The comparison is exact, so the name must be in lower case, the form in which registerFunction()
// stores it. If the list cannot be read, the answer is that the function is absent.
bool handleHasFunction(sqlite3* db, const QString& lowerName) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_function_list WHERE name = ?1", -1, &s, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    const QByteArray name = lowerName.toUtf8();
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    return found;
}

// DISTINCT because SQLite lists a name once for each argument count it is registered with. A list
// that cannot be read gives an empty set.
QSet<QString> handleFunctionNames(sqlite3* db) {
    QSet<QString> names;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT DISTINCT name FROM pragma_function_list", -1, &s, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            names.insert(fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    sqlite3_finalize(s);
    return names;
}

// The OUT arguments a procedure wrote, as the value of one SQL call: for each argument
// whether it was written and, if so, its type and value.
QByteArray encodeOutArguments(const CallArgs& args) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed so that two copies of the library built with different Qt releases read the same
    // bytes; decodeOutArguments() must set the same version.
    out.setVersion(QDataStream::Qt_6_0);
    // With two arguments, of which only the second was set to the integer 7, the stream holds the
    // count 2, false, true, the type, and 7 in 64 bits.
    out << quint32(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        out << args.written(i);
        if (!args.written(i)) continue;
        const Value v = args.at(i);
        // The numeric values of FieldType are part of the format here, so renumbering them would
        // break the exchange between differing copies of the library.
        out << qint8(v.type());
        switch (v.type()) {
        case FieldType::Null:
            break;
        case FieldType::Integer:
            out << qint64(v.toInt());
            break;
        case FieldType::Float:
        case FieldType::DateTime:
            out << v.toDouble();
            break;
        case FieldType::Text:
            out << v.toString();
            break;
        case FieldType::Blob:
            out << v.toBlob();
            break;
        }
    }
    return bytes;
}

// Reads what encodeOutArguments() wrote and stores the written values in args, leaving the others
// as they were. An empty or truncated array puts the stream in an error state and ends in the
// exception below; arguments decoded before the break keep their new values.
void decodeOutArguments(const QByteArray& bytes, CallArgs& args) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 count = 0;
    in >> count;
    // The status test ends the loop at the first bad read, whatever count the bytes claim.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        bool written = false;
        in >> written;
        if (!written) continue;
        qint8 type = 0;
        in >> type;
        Value v;
        switch (FieldType(type)) {
        case FieldType::Null:
            break;
        case FieldType::Integer: {
            qint64 n = 0;
            in >> n;
            v = Value(int64_t(n));
            break;
        }
        case FieldType::Float:
        case FieldType::DateTime: {
            double d = 0;
            in >> d;
            // Here the type byte restores a date, which a bare SQL value could not tell from a
            // Float.
            v = FieldType(type) == FieldType::DateTime ? Value::dateTime(d) : Value(d);
            break;
        }
        case FieldType::Text: {
            QString t;
            in >> t;
            v = Value(t);
            break;
        }
        case FieldType::Blob: {
            QByteArray b;
            in >> b;
            v = Value::blob(b);
            break;
        }
        }
        // Checked before storing, so that a half-read value does not reach the caller's arguments.
        if (in.status() != QDataStream::Ok) break;
        args.setOut(i, v);
    }
    if (in.status() != QDataStream::Ok)
        throw DatabaseError(QStringLiteral("Resposta ilegível da sessão ao chamar um procedimento"));
}

} // namespace

// ---- CallArgs ------------------------------------------------------------------------

const Value& CallArgs::operator[](size_t i) const {
    // A position past the end reads as null, so a procedure can look at an optional trailing
    // argument that the call left out.
    static const Value kNull;
    return i < m_values.size() ? m_values[i] : kNull;
}

// Marks the argument as written even when the value is unchanged; that mark, not a comparison,
// decides what writeBack() and encodeOutArguments() pass on. Positions past the end are ignored.
void CallArgs::setOut(size_t i, const Value& v) {
    if (i >= m_values.size()) return;
    m_values[i] = v;
    m_written[i] = true;
}

// Copies written arguments into the bind variables they came from. The list of binds may be
// shorter than the values, and an empty name means there is no variable to receive the result:
// with binds A and "" and three written values, only A is set.
void CallArgs::writeBack(Params& params) const {
    for (size_t i = 0; i < m_values.size(); ++i)
        if (m_written[i] && i < size_t(m_binds.size()) && !m_binds[qsizetype(i)].isEmpty())
            params.set(m_binds[qsizetype(i)], m_values[i]);
}

// ---- Statement -----------------------------------------------------------------------

Statement::Statement(Connection* c, sqlite3_stmt* s, QString text)
    : m_conn(c), m_stmt(s), m_text(std::move(text)) {
    // Declared types are worked out once per statement, since value() consults them for each cell
    // it reads.
    const int n = sqlite3_column_count(s);
    m_declTypes.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        m_declTypes.push_back(typeFromDeclaration(sqlite3_column_decltype(s, i)));
}

Statement::Statement(Statement&& o) noexcept
    : m_conn(o.m_conn), m_stmt(o.m_stmt), m_text(std::move(o.m_text)), m_declTypes(std::move(o.m_declTypes)) {
    // The source gives up its statement so that its destructor does not finalize the one now held
    // here.
    o.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
    // Without this test a self-assignment would finalize the statement and then keep the dead
    // pointer.
    if (this != &o) {
        if (m_stmt) sqlite3_finalize(m_stmt);
        m_conn = o.m_conn;
        m_stmt = o.m_stmt;
        m_text = std::move(o.m_text);
        m_declTypes = std::move(o.m_declTypes);
        o.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    if (m_stmt) sqlite3_finalize(m_stmt);
}

// Binds each parameter of the statement from params, by name, and throws at the first one that has
// no value there. Extra entries in params are ignored, which lets the steps of a block share one
// set.
void Statement::bind(const Params& params) {
    // SQLite refuses to bind to a statement in the middle of a run, so the reset must come first.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    const int n = sqlite3_bind_parameter_count(m_stmt);
    for (int i = 1; i <= n; ++i) {
        const QString name = parameterName(i);
        const Value* v = params.find(name);
        if (!v)
            throw DatabaseError(
                QStringLiteral("ORA-01008: nem todas as variáveis são limitadas (%1)").arg(name), 0, m_text);
        bindValue(i, *v);
    }
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_stmt);
}

// A nameless parameter goes by its position, so the first one is looked up as "1". Positions start
// at 1, as in SQLite.
QString Statement::parameterName(int index) const {
    const char* rawName = sqlite3_bind_parameter_name(m_stmt, index);
    return rawName ? Params::normalize(QString::fromUtf8(rawName)) : QString::number(index);
}

void Statement::bindValue(int i, const Value& v) {
    int rc = SQLITE_OK;
    switch (v.type()) {
    case FieldType::Null:
        rc = sqlite3_bind_null(m_stmt, i);
        break;
    case FieldType::Integer:
        rc = sqlite3_bind_int64(m_stmt, i, v.toInt());
        break;
    case FieldType::Float:
        rc = sqlite3_bind_double(m_stmt, i, v.toDouble());
        break;
    case FieldType::DateTime:
        // Dates pass through toWholeSecond() here as they do in serverNow(), so that a bound date
        // and one taken from the clock reach the engine in the same form.
        rc = sqlite3_bind_double(m_stmt, i, toWholeSecond(v.toDouble()));
        break;
    case FieldType::Text: {
        const QByteArray u = v.toString().toUtf8();
        // The server takes empty text as NULL.
        rc = u.isEmpty() ? sqlite3_bind_null(m_stmt, i)
                         : sqlite3_bind_text(m_stmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case FieldType::Blob: {
        const QByteArray b = v.toBlob();
        rc = sqlite3_bind_blob(m_stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) throw m_conn->lastError(m_text);
}

// Advances one row and returns false at the end. A further call after the end starts the statement
// again, with the same bindings.
bool Statement::next() {
    // A statement is busy between its first step and its end, so beforeRun() is called once per
    // run and not once per row. It has to come before the step, because it may open the
    // transaction the write belongs to.
    if (!sqlite3_stmt_busy(m_stmt)) m_conn->beforeRun(m_stmt, m_text);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message belongs to the handle, not to the statement, so it is copied before the reset or
    // any other call can change it.
    DatabaseError e = m_conn->lastError(m_text);
    sqlite3_reset(m_stmt);
    throw e;
}

// Runs to the end and drops any rows, as a statement left half-way stays open on the handle. The
// count is SQLite's figure for the latest INSERT, UPDATE or DELETE completed there.
int Statement::execute() {
    while (next()) {
    }
    return sqlite3_changes(m_conn->handle());
}

// Ends the current run but keeps the bindings; bind() is what clears them.
void Statement::reset() {
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const {
    return fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::declaredType(int i) const {
    return fromUtf8(sqlite3_column_decltype(m_stmt, i));
}

FieldType Statement::columnType(int i) const {
    return i >= 0 && size_t(i) < m_declTypes.size() ? m_declTypes[size_t(i)] : FieldType::Null;
}

// Combines the stored form with the declared type, since SQLite picks the storage per value. A 5
// in a NUMBER(10,2) column may be stored as an integer and comes back as the double 5.0; a number
// in a DATE column becomes a DateTime. Text and blobs are returned as stored, whatever the
// declaration says.
Value Statement::value(int i) const {
    const FieldType declared = columnType(i);
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: {
        const int64_t v = sqlite3_column_int64(m_stmt, i);
        if (declared == FieldType::DateTime) return Value::dateTime(double(v));
        if (declared == FieldType::Float) return Value(double(v));
        return Value(v);
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(m_stmt, i);
        if (declared == FieldType::DateTime) return Value::dateTime(v);
        return Value(v);
    }
    case SQLITE_TEXT:
        return Value(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                       sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB:
        return Value::blob(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                      sqlite3_column_bytes(m_stmt, i)));
    default:
        return {};
    }
}

// The row is tested first: a row past the end gives null even for an unknown column, so reading
// row 0 of an empty result is allowed. In an existing row an unknown column throws. When two
// columns share a name, the first one wins.
Value QueryResult::value(size_t row, const QString& column) const {
    if (row >= rows.size()) return {};
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c].compare(column, Qt::CaseInsensitive) == 0) return rows[row][size_t(c)];
    throw DatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(column));
}

// ---- atomic units ----------------------------------------------------------------------

namespace {

// The level in the name keeps nested units apart: the second one open uses vorna_unidade_2.
QString scopeSavepoint(int level) {
    return QStringLiteral("vorna_unidade_%1").arg(level);
}

} // namespace

// A block or a procedure call: all of it or nothing. Inside the caller's transaction it is a
// savepoint, so a failure takes back only the unit's own writes. Without a transaction the
// unit begins one at its first write and commits it at its end. A COMMIT or ROLLBACK inside
// the unit ends the transaction there, as on the server; what follows runs in a new one
// (begun at its first write), which the unit commits at its end when it began without a
// transaction, and leaves to the caller otherwise.
class AtomicScope {
public:
    // Level 1 is the outermost unit, and it alone notes whether a transaction was already open,
    // because that decides who ends it. Inner units rely on that note.
    explicit AtomicScope(Connection& c) : m_c(c), m_level(++c.m_scopeDepth) {
        if (m_level == 1) {
            c.m_scopeOwnsTransaction = !c.inTransaction();
            c.m_scopeSavepoints = 0;
        }
        // A savepoint is opened only when the outer units have theirs, which keeps the count a
        // gapless run from level 1. Without a transaction nothing is opened now;
        // beginTransactionNow() catches up at the first write.
        if (c.inTransaction() && c.m_scopeSavepoints == m_level - 1) {
            try {
                c.executeNative(QStringLiteral("SAVEPOINT ") + scopeSavepoint(m_level));
            } catch (...) {
                // The destructor does not run for an object whose constructor throws, so the depth
                // is taken back here.
                --c.m_scopeDepth;
                throw;
            }
            c.m_scopeSavepoints = m_level;
        }
    }
    AtomicScope(const AtomicScope&) = delete;
    AtomicScope& operator=(const AtomicScope&) = delete;

    // Must be the last step of a unit that succeeded; leaving the scope without it undoes the
    // unit.
    void done() {
        // A COMMIT or ROLLBACK inside the unit has set the count to 0, and then there is no
        // savepoint left to release.
        if (m_c.m_scopeSavepoints >= m_level) {
            m_c.executeNative(QStringLiteral("RELEASE ") + scopeSavepoint(m_level));
            m_c.m_scopeSavepoints = m_level - 1;
        }
        // Set before the commit below: if that throws, the destructor must not lower the depth a
        // second time.
        m_done = true;
        --m_c.m_scopeDepth;
        if (m_level == 1 && m_c.m_scopeOwnsTransaction && m_c.inTransaction()) {
            try {
                m_c.commit();
            } catch (...) {
                // A commit that failed leaves the unit's transaction open: undo it now, or the
                // next commit of the session would write half of what was reported as failed.
                try {
                    m_c.rollback();
                } catch (...) {
                }
                throw;
            }
        }
    }

    ~AtomicScope() {
        if (m_done) return;
        try {
            if (m_c.m_scopeSavepoints >= m_level && m_c.inTransaction()) {
                // ROLLBACK TO undoes the writes but leaves the savepoint on the stack, so it has
                // to be released as well.
                m_c.executeNative(QStringLiteral("ROLLBACK TO ") + scopeSavepoint(m_level) +
                                  QStringLiteral("; RELEASE ") + scopeSavepoint(m_level));
            }
        } catch (...) {
            // The savepoint went with a transaction ended by other means: nothing to undo here.
        }
        // The count may already be lower than this level. A unit at level 2 takes 2 down to 1, but
        // after an inner COMMIT the 0 must stay 0.
        m_c.m_scopeSavepoints = std::min(m_c.m_scopeSavepoints, m_level - 1);
        --m_c.m_scopeDepth;
        // The outermost unit that began without a transaction also takes back what ran after an
        // inner COMMIT; the work committed by that COMMIT stays.
        if (m_level == 1 && m_c.m_scopeOwnsTransaction && m_c.inTransaction()) {
            try {
                m_c.rollback();
            } catch (...) {
            }
        }
    }

private:
    Connection& m_c;
    int m_level;
    bool m_done = false;
};

// ---- Connection ----------------------------------------------------------------------

Connection::Connection(sqlite3* db, bool owns, const QString& user)
    : m_db(db), m_owns(owns), m_user(user.toUpper()),
      m_translator(
          [this](const QString& name) { return m_functions.contains(name) || sessionHasFunction(name); },
          [this](const QString& table) { return tableColumns(table); }) {}

// Gives the translator the columns of a table in their declared order, names in lower case and
// types in upper case. An unknown table gives an empty list, not an error.
std::vector<OracleTranslator::Column> Connection::tableColumns(const QString& table) {
    // Asked while a statement is translated: straight to the engine, so that neither an
    // injected fault nor the count of statements sees it.
    std::vector<OracleTranslator::Column> columns;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, type FROM pragma_table_info(?1) ORDER BY cid", -1, &s,
                           nullptr) != SQLITE_OK)
        return columns;
    const QByteArray t = table.toUtf8();
    // SQLITE_STATIC avoids a copy and is allowed because t outlives the statement, which is
    // finalized before the return.
    sqlite3_bind_text(s, 1, t.constData(), int(t.size()), SQLITE_STATIC);
    while (sqlite3_step(s) == SQLITE_ROW)
        columns.push_back(
            {fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).toLower(),
             fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))).trimmed().toUpper()});
    sqlite3_finalize(s);
    return columns;
}

std::unique_ptr<Connection> Connection::open(const QString& path, const Options& options) {
    sqlite3* db = nullptr;
    // With NOMUTEX SQLite does no locking on the handle, so two threads must not use one
    // connection at the same time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (options.create) flags |= SQLITE_OPEN_CREATE;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still returns a handle, which holds the message and has to be
        // closed; it is null when memory ran out.
        const QString msg = db ? fromUtf8(sqlite3_errmsg(db)) : QString::fromLatin1(sqlite3_errstr(rc));
        if (db) sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, msg),
                            rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    std::unique_ptr<Connection> c(new Connection(db, true, options.user));
    // foreign_keys is off by default and belongs to the connection, so it has to be set again on
    // each open. If this step throws, the unique_ptr closes the handle.
    c->executeNative(
        QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;"));
    c->installBuiltins();
    return c;
}

// Works on a handle that the caller keeps and must not close while this connection is in use.
// Setting extended result codes affects the other users of the handle too.
std::unique_ptr<Connection> Connection::wrap(sqlite3* handle, const QString& user) {
    if (!handle) throw DatabaseError(QStringLiteral("Conexão com o banco de dados não informada"));
    sqlite3_extended_result_codes(handle, 1);
    std::unique_ptr<Connection> c(new Connection(handle, false, user));
    // Registering the builtins again would replace the owner's functions and turn the session's
    // state over to this connection, so a joined one leaves them alone.
    if (handleHasFunction(handle, QString::fromLatin1(kCallProcedure)))
        c->m_joined = true;
    else
        c->installBuiltins();
    return c;
}

Connection::~Connection() {
    // Before the handle goes: an unfinalized statement would keep a closed file open.
    m_cachedNative.clear();
    if (m_owns && m_db) {
        // No function is removed here, because SQLite drops them with the handle and frees their
        // slots.
        sqlite3_close_v2(m_db);
    } else if (m_db) {
        // The handle stays with its owner; take back the functions that point at us. SQLite
        // keys a function by name and argument count, so each is removed with its own count.
        // A joined session's builtins are its owner's and stay.
        if (!m_joined) uninstallOracleFunctions(*this);
        for (const auto& [name, argc] : m_registered)
            sqlite3_create_function_v2(m_db, name.constData(), argc, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
    }
}

QString Connection::path() const {
    return fromUtf8(sqlite3_db_filename(m_db, "main"));
}

// Sets up the session on a handle that has none. The first two functions also serve joined
// connections, which call them from serverNow() and user().
void Connection::installBuiltins() {
    registerFunction(QStringLiteral("vorna_sysdate"), 0,
                     [](Connection& c, const std::vector<Value>&) { return Value::dateTime(c.serverNow()); });
    registerFunction(QStringLiteral("vorna_user"), 0,
                     [](Connection& c, const std::vector<Value>&) { return Value(c.user()); });
    installOracleFunctions(*this);
    // Comes last so that a setup that fails earlier does not leave the mark wrap() looks for.
    publishSession();
}

// The lambdas run on the connection stored in their slot, which is the session's owner, even when
// a joined connection issues the SELECT. There m_joined is false, so the calls end in the owner's
// fields and do not loop back. Setters return null because an SQL function needs a result.
void Connection::publishSession() {
    using Args = std::vector<Value>;
    const auto name = [](const char* n) { return QString::fromLatin1(n); };
    registerFunction(name(kSessionValue), 1,
                     [](Connection& c, const Args& a) { return c.sessionValue(a[0].toString()); });
    registerFunction(name(kSetSessionValue), 2, [](Connection& c, const Args& a) {
        c.setSessionValue(a[0].toString(), a[1]);
        return Value();
    });
    registerFunction(name(kSetUser), 1, [](Connection& c, const Args& a) {
        c.setUser(a[0].toString());
        return Value();
    });
    registerFunction(name(kClockOffset), 0,
                     [](Connection& c, const Args&) { return Value(c.clockOffsetDays()); });
    registerFunction(name(kSetClockOffset), 1, [](Connection& c, const Args& a) {
        c.setClockOffsetDays(a[0].toDouble());
        return Value();
    });
    registerFunction(name(kHasProcedure), 1,
                     [](Connection& c, const Args& a) { return Value(c.hasProcedure(a[0].toString())); });
    registerFunction(name(kFunctionGeneration), 0,
                     [](Connection& c, const Args&) { return Value(c.m_functionGeneration); });
    // The count -1 accepts any number of arguments: the first is the procedure's name, the rest
    // are its own. No bind names exist on this side, so written arguments travel back as one blob
    // for forwardProcedure() to decode.
    registerFunction(name(kCallProcedure), -1, [](Connection& c, const Args& a) {
        if (a.empty()) throw DatabaseError(QStringLiteral("Procedimento não informado"));
        CallArgs args(Args(a.begin() + 1, a.end()), {});
        c.callProcedure(a[0].toString(), args);
        return Value::blob(encodeOutArguments(args));
    });
}

// Calls one of the session's functions and returns its single result. The statement is finalized
// on return, and a failure inside the function reaches the caller as a DatabaseError.
Value Connection::askSession(const char* sql, const std::vector<Value>& args) const {
    // The session's functions may run statements of their own on this handle: one more
    // statement on it is what any server function does.
    Statement s = const_cast<Connection*>(this)->prepareNative(QString::fromLatin1(sql));
    // Parameters count from 1, so args[0] goes to ?1.
    for (size_t i = 0; i < args.size(); ++i)
        s.bindValue(int(i) + 1, args[i]);
    // The step is what runs the function, so it is needed for the setters too, whose result is
    // ignored.
    return s.next() ? s.value(0) : Value();
}

// The owner needs no lookup here, since its own functions are already in m_functions.
bool Connection::sessionHasFunction(const QString& lowerName) const {
    if (!m_joined) return false;
    // The translator asks for every dotted name (most are columns): the names are read again
    // only when the session's owner registered a function since.
    const int64_t generation = askSession("SELECT vorna_function_generation()").toInt();
    if (generation != m_knownGeneration) {
        m_sessionFunctions = handleFunctionNames(m_db);
        m_knownGeneration = generation;
    }
    return m_sessionFunctions.contains(lowerName);
}

// The offset is in days and may be a fraction, so 0.5 moves the session's clock twelve hours
// ahead. It lives in the owner, and the connections of the session share it.
void Connection::setClockOffsetDays(double days) {
    if (m_joined)
        askSession("SELECT vorna_set_clock_offset(?1)", {Value(days)});
    else
        m_clockOffset = days;
}

double Connection::clockOffsetDays() const {
    return m_joined ? askSession("SELECT vorna_clock_offset()").toDouble() : m_clockOffset;
}

QString Connection::user() const {
    return m_joined ? askSession("SELECT vorna_user()").toString() : m_user;
}

void Connection::setUser(const QString& user) {
    if (m_joined)
        askSession("SELECT vorna_set_user(?1)", {Value(user)});
    else
        m_user = user.toUpper();
}

// Names are stored in upper case, so their case does not matter to callers. A name that was not
// set reads as null.
Value Connection::sessionValue(const QString& name) const {
    return m_joined ? askSession("SELECT vorna_session_value(?1)", {Value(name.toUpper())})
                    : m_session.value(name.toUpper());
}

void Connection::setSessionValue(const QString& name, const Value& v) {
    if (m_joined)
        askSession("SELECT vorna_set_session_value(?1, ?2)", {Value(name.toUpper()), v});
    else
        m_session.insert(name.toUpper(), v);
}

// Has to be called straight after the failing SQLite call, because the next one on the handle may
// overwrite the message and code.
DatabaseError Connection::lastError(const QString& statement) const {
    return DatabaseError(fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db), statement);
}

// Compiles SQLite text without translation. Only the first statement in the text is compiled;
// executeNative() is the way to run several.
Statement Connection::prepareNative(const QString& sqliteSql) {
    const QByteArray u = sqliteSql.toUtf8();
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), 0, &s, nullptr);
    if (rc != SQLITE_OK) throw lastError(sqliteSql);
    // SQLite reports success with no statement for text that holds only spaces or comments.
    if (!s) throw DatabaseError(QStringLiteral("Comando vazio"), 0, sqliteSql);
    return Statement(this, s, sqliteSql);
}

// Returns a reset statement without bindings, kept for reuse by its exact text. The reference
// survives later growth of the list because the statements live on the heap, and it stays valid
// until the cache is cleared.
Statement& Connection::cachedNative(const QString& sqliteSql) {
    auto& list = m_cachedNative[sqliteSql];
    for (const auto& s : list) {
        // A running copy is skipped, so a nested call with the same text gets one of its own. A
        // statement that is bound but not yet stepped does not count as running, so take its first
        // step before asking for the same text again.
        if (sqlite3_stmt_busy(s->handle())) continue;
        sqlite3_reset(s->handle());
        sqlite3_clear_bindings(s->handle());
        return *s;
    }
    list.push_back(std::make_unique<Statement>(prepareNative(sqliteSql)));
    return *list.back();
}

std::shared_ptr<const Translation> Connection::translate(const QString& oracleSql) {
    try {
        return m_translator.translate(oracleSql);
    } catch (const TranslationError& e) {
        // The error window shows the statement beside the message.
        if (!e.statement().isEmpty()) throw;
        throw TranslationError(e.message(), e.code(), oracleSql);
    }
}

Statement Connection::prepare(const QString& oracleSql) {
    const auto t = translate(oracleSql);
    // These kinds have no single SQLite statement to return, so they must go through execute().
    if (t->kind == Translation::Kind::Block || t->kind == Translation::Kind::Commit ||
        t->kind == Translation::Kind::Rollback)
        throw DatabaseError(QStringLiteral("Bloco PL/SQL deve ser executado, não preparado"), 0, oracleSql);
    try {
        Statement s = prepareNative(t->sql);
        // Later errors in binding and stepping quote m_text, which should be what the caller wrote
        // and not the translation.
        s.m_text = oracleSql;
        return s;
    } catch (const DatabaseError& e) {
        throw DatabaseError(e.message(), e.code(), oracleSql);
    }
}

QueryResult Connection::query(const QString& oracleSql, const Params& params) {
    Statement s = prepare(oracleSql);
    s.bind(params);
    QueryResult r;
    // Columns are recorded before the first step, so a result without rows still has its names and
    // types.
    const int n = s.columnCount();
    for (int i = 0; i < n; ++i) {
        r.columns << s.columnName(i);
        r.types.push_back(s.columnType(i));
    }
    while (s.next()) {
        std::vector<Value> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(s.value(i));
        r.rows.push_back(std::move(row));
    }
    return r;
}

// Returns the first column of the first row. No row and a NULL in that place both give a null
// value.
Value Connection::scalar(const QString& oracleSql, const Params& params) {
    Statement s = prepare(oracleSql);
    s.bind(params);
    return s.next() ? s.value(0) : Value();
}

int Connection::runSql(const QString& sqliteSql, const Params& params, const QString& text) {
    // The lambda limits the rewritten error to the prepare step; errors from bind() and execute()
    // already carry the caller's text through m_text.
    Statement s = [&] {
        try {
            return prepareNative(sqliteSql);
        } catch (const DatabaseError& e) {
            throw DatabaseError(e.message(), e.code(), text);
        }
    }();
    s.m_text = text;
    s.bind(params);
    return s.execute();
}

// Runs any kind of statement and returns the number of changed rows, 0 for COMMIT and ROLLBACK. A
// block can change params, because OUT arguments of its calls are written back there.
int Connection::execute(const QString& oracleSql, Params& params) {
    // The shared pointer is held for the whole run, since the translator's cache may be cleared
    // meanwhile, as the Ddl case does.
    const auto t = translate(oracleSql);
    switch (t->kind) {
    case Translation::Kind::Commit:
        commit();
        return 0;
    case Translation::Kind::Rollback:
        rollback();
        return 0;
    case Translation::Kind::Block: {
        // If runBlock() throws, done() is skipped and the unit's destructor undoes the block.
        AtomicScope unit(*this);
        const int changed = runBlock(*t, params, oracleSql);
        unit.done();
        return changed;
    }
    case Translation::Kind::Ddl: {
        const int changed = runSql(t->sql, params, oracleSql);
        // Column types decide how values are written: a changed table is read again.
        m_translator.clearCache();
        return changed;
    }
    default:
        // No unit is needed: SQLite makes a single statement all or nothing, and outside a
        // transaction commits it at once.
        return runSql(t->sql, params, oracleSql);
    }
}

// Runs the steps in order on the same params, so a value written by one call is visible to the
// steps after it. The returned sum covers the SQL steps; rows changed inside called procedures are
// not added.
int Connection::runBlock(const Translation& t, Params& params, const QString& text) {
    int changed = 0;
    for (const BlockStep& step : t.steps) {
        switch (step.kind) {
        case BlockStep::Kind::Sql:
            changed += runSql(step.sql, params, text);
            break;
        case BlockStep::Kind::Commit:
            commit();
            break;
        case BlockStep::Kind::Rollback:
            rollback();
            break;
        case BlockStep::Kind::Call: {
            std::vector<Value> values;
            // The arguments are evaluated together by one SELECT, so the expressions :A and 1+1
            // become SELECT :A, 1+1. The statement is finalized at the end of this branch, before
            // the procedure starts.
            if (!step.argumentExprs.isEmpty()) {
                Statement s =
                    prepareNative(QStringLiteral("SELECT ") + step.argumentExprs.join(QStringLiteral(", ")));
                s.m_text = text;
                s.bind(params);
                if (s.next())
                    for (int i = 0; i < s.columnCount(); ++i)
                        values.push_back(s.value(i));
            }
            CallArgs args(std::move(values), step.argumentBinds);
            callProcedure(step.procedure, args);
            // Reached only when the call succeeded, so a failed procedure leaves params untouched.
            args.writeBack(params);
            break;
        }
        }
    }
    return changed;
}

// Runs one or more statements separated by semicolons and stops at the first that fails; earlier
// ones are not undone here. It bypasses Statement::next(), so these commands neither count towards
// an injected fault nor open a unit's transaction.
void Connection::executeNative(const QString& sqliteSql) {
    // Only the start of the whole text is examined, and six characters are enough for the longest
    // word tested. A cached translation may rest on the table definitions that such a command
    // changes.
    const QStringView head = QStringView(sqliteSql).trimmed().left(6);
    if (head.startsWith(u"CREATE", Qt::CaseInsensitive) || head.startsWith(u"ALTER", Qt::CaseInsensitive) ||
        head.startsWith(u"DROP", Qt::CaseInsensitive))
        m_translator.clearCache();
    char* err = nullptr;
    const QByteArray u = sqliteSql.toUtf8();
    if (sqlite3_exec(m_db, u.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = fromUtf8(err);
        sqlite3_free(err);
        throw DatabaseError(msg, sqlite3_extended_errcode(m_db), sqliteSql);
    }
}

void Connection::startTransaction() {
    if (inTransaction()) throw DatabaseError(QStringLiteral("Já existe uma transação em andamento"));
    beginTransactionNow();
}

void Connection::beginTransactionNow() {
    // IMMEDIATE takes the write lock now, so that two sessions never deadlock upgrading.
    executeNative(QStringLiteral("BEGIN IMMEDIATE"));
    openScopeSavepoints();
}

// With three units open and no savepoints yet, this opens 1, 2 and 3, outermost first, so that
// each nests in the one before. The count rises after each success, so a failure half-way leaves
// it true.
void Connection::openScopeSavepoints() {
    // Units that began before the transaction get their savepoints now.
    for (int level = m_scopeSavepoints + 1; level <= m_scopeDepth; ++level) {
        executeNative(QStringLiteral("SAVEPOINT ") + scopeSavepoint(level));
        m_scopeSavepoints = level;
    }
}

// Does nothing without a transaction, so a repeated COMMIT is no error.
void Connection::commit() {
    if (!inTransaction()) return;
    // An armed fault counts a COMMIT whichever its kind. With n = 2 the first counted command
    // lowers remaining to 1 and passes; the second reaches 0 and throws, after which the fault is
    // spent.
    if (m_fault.remaining > 0 && --m_fault.remaining == 0) {
        m_fault.fired = true;
        throw DatabaseError(QStringLiteral("Falha provocada no comando %1 (COMMIT)").arg(m_fault.n),
                            SQLITE_IOERR, QStringLiteral("COMMIT"));
    }
    executeNative(QStringLiteral("COMMIT"));
    // A COMMIT removes the open savepoints with the transaction. The count is cleared only after
    // it succeeded, since a failed one can leave both in place.
    m_scopeSavepoints = 0;
}

void Connection::rollback() {
    if (!inTransaction()) return;
    executeNative(QStringLiteral("ROLLBACK"));
    m_scopeSavepoints = 0;
}

// Asks the engine and keeps no flag of its own, so a transaction begun by another user of the same
// handle is seen too.
bool Connection::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

// Called by Statement::next() before the first step of a run. The fault comes first, so a command
// made to fail does not open a transaction.
void Connection::beforeRun(sqlite3_stmt* statement, const QString& text) {
    const bool writes = !sqlite3_stmt_readonly(statement);
    // The kind Fault::Statement counts every run; otherwise runs that only read are passed over.
    if (m_fault.remaining > 0 && (writes || m_fault.kind == Fault::Statement) && --m_fault.remaining == 0) {
        m_fault.fired = true;
        throw DatabaseError(QStringLiteral("Falha provocada no comando %1").arg(m_fault.n), SQLITE_IOERR,
                            text);
    }
    // Inside a unit the first write opens the transaction, so units that only read do not take the
    // write lock. Outside a unit the write is left to SQLite's autocommit.
    if (writes && m_scopeDepth > 0 && !inTransaction()) beginTransactionNow();
}

// Replaces any fault armed before. An n of 0 or less disarms it.
void Connection::injectFault(Fault kind, int n) {
    m_fault = {};
    m_fault.kind = kind;
    m_fault.remaining = std::max(n, 0);
    m_fault.n = n;
}

void Connection::registerFunction(const QString& qualifiedName, int argCount, ServerFunction fn,
                                  bool deterministic) {
    const QString name = qualifiedName.toLower();
    auto shared = std::make_shared<ServerFunction>(std::move(fn));
    // SQLite takes the slot over even when the registration fails, in which case it calls
    // destroySlot() itself, so it must not be deleted here.
    auto* slot = new FunctionSlot{this, shared};
    int flags = SQLITE_UTF8;
    if (deterministic) flags |= SQLITE_DETERMINISTIC;
    const int rc = sqlite3_create_function_v2(m_db, name.toUtf8().constData(), argCount, flags, slot,
                                              &callServerFunction, nullptr, nullptr, &destroySlot);
    if (rc != SQLITE_OK) throw lastError(name);
    m_functions.insert(name, shared);
    // Tells joined connections that the set of names they hold is out of date;
    // sessionHasFunction() compares this number.
    ++m_functionGeneration;
    const std::pair<QByteArray, int> key(name.toUtf8(), argCount);
    // Registering the same name and count again replaces the function in SQLite, so one entry is
    // enough for the destructor. The same name with another count is a separate function and gets
    // its own entry.
    if (std::find(m_registered.begin(), m_registered.end(), key) == m_registered.end())
        m_registered.push_back(key);
    // Whether a name is a function affects translation, so texts translated before this
    // registration cannot be reused.
    m_translator.clearCache();
}

// Stored in this connection alone, in lower case; an existing entry of that name is replaced. A
// procedure registered on a joined connection is not visible to the session's owner.
void Connection::registerProcedure(const QString& qualifiedName, ServerProcedure proc) {
    m_procedures.insert(qualifiedName.toLower(), std::move(proc));
}

bool Connection::hasFunction(const QString& qualifiedName) const {
    const QString name = qualifiedName.toLower();
    return m_functions.contains(name) || sessionHasFunction(name);
}

bool Connection::hasProcedure(const QString& qualifiedName) const {
    if (m_procedures.contains(qualifiedName.toLower())) return true;
    return m_joined && askSession("SELECT vorna_has_procedure(?1)", {Value(qualifiedName)}).toInt() == 1;
}

// This connection's own procedures come first, so a joined one can override a procedure of its
// session. A procedure that throws is undone by its unit. A forwarded call gets its unit from the
// owner, whose counters then apply.
void Connection::callProcedure(const QString& qualifiedName, CallArgs& args) {
    const auto it = m_procedures.constFind(qualifiedName.toLower());
    if (it != m_procedures.constEnd()) {
        AtomicScope unit(*this);
        it.value()(*this, args);
        unit.done();
        return;
    }
    if (m_joined) {
        forwardProcedure(qualifiedName, args);
        return;
    }
    throw DatabaseError(
        QStringLiteral("PLS-00201: o identificador '%1' deve ser declarado").arg(qualifiedName.toUpper()));
}

// For two arguments the text becomes SELECT vorna_call_procedure(?1, ?2, ?3), with the name in ?1
// and argument i in ?i+2.
void Connection::forwardProcedure(const QString& qualifiedName, CallArgs& args) {
    QString sql = QStringLiteral("SELECT vorna_call_procedure(?1");
    for (size_t i = 0; i < args.size(); ++i)
        sql += QStringLiteral(", ?%1").arg(i + 2);
    sql += u')';
    Statement s = prepareNative(sql);
    s.bindValue(1, Value(qualifiedName));
    for (size_t i = 0; i < args.size(); ++i)
        s.bindValue(int(i) + 2, args.at(i));
    QByteArray outs;
    try {
        if (s.next()) outs = s.value(0).toBlob();
    } catch (const DatabaseError& e) {
        // The procedure's own message, as a direct call raises it; the statement that carried
        // the call is ours, not the caller's.
        throw DatabaseError(e.message());
    }
    decodeOutArguments(outs, args);
}

// A joined connection asks the owner, so the session has one clock. The local time is cut to whole
// seconds before the offset is added, and the sum is rounded again because a fractional offset can
// bring back a part of a second.
double Connection::serverNow() const {
    if (m_joined) return askSession("SELECT vorna_sysdate()").toDouble();
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return toWholeSecond(toDayNumber(QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()))) +
                         m_clockOffset);
}

// A configured source takes over the sequences; without one they live in a table of this database.
// nextValue() makes the same choice.
void Connection::createSequence(const QString& sequence, int64_t start, int64_t increment) {
    if (m_sequenceSource.create)
        m_sequenceSource.create(sequence.trimmed().toLower(), start, increment);
    else
        createLocalSequence(sequence, start, increment);
}

void Connection::createLocalSequence(const QString& sequence, int64_t start, int64_t increment) {
    executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"vorna.sequences\"("
                       "name TEXT PRIMARY KEY, last_value INTEGER NOT NULL, increment INTEGER NOT NULL)"));
    Statement s = prepareNative(QStringLiteral("INSERT INTO \"vorna.sequences\"(name, last_value, increment) "
                                               "VALUES (:N, :V, :I) ON CONFLICT(name) DO NOTHING"));
    // last_value starts one increment early because nextLocalValue() adds before it returns: start
    // 100 with increment 10 stores 90, and the first value is 100. A sequence that already exists
    // keeps its position.
    s.bind(Params{{QStringLiteral("N"), sequence.trimmed().toLower()},
                  {QStringLiteral("V"), Value(int64_t(start - increment))},
                  {QStringLiteral("I"), Value(int64_t(increment))}});
    s.execute();
}

int64_t Connection::nextValue(const QString& sequence) {
    const QString name = sequence.trimmed().toLower();
    const int64_t v = m_sequenceSource.next ? m_sequenceSource.next(name) : nextLocalValue(name);
    // Recorded after the number was obtained, so a failed call leaves the previous current value
    // in place.
    m_currval.insert(name, v);
    return v;
}

// Valid only after nextValue() was called for that sequence on this connection; numbers drawn by
// other connections do not show here.
int64_t Connection::currentValue(const QString& sequence) const {
    const auto it = m_currval.constFind(sequence.trimmed().toLower());
    if (it == m_currval.constEnd())
        throw DatabaseError(
            QStringLiteral("ORA-08002: a sequência %1.CURRVAL ainda não foi definida nesta sessão")
                .arg(sequence.trimmed().toUpper()));
    return it.value();
}

// Advances and reads the number in a single UPDATE, so two sessions cannot draw the same one
// between a read and a write.
int64_t Connection::nextLocalValue(const QString& sequence) {
    const QString name = sequence.trimmed().toLower();
    const auto missing = [&] {
        return DatabaseError(
            QStringLiteral("ORA-02289: a sequência não existe: %1").arg(sequence.trimmed().toUpper()));
    };
    // The table is created with the first local sequence, so a failure to prepare is reported as a
    // missing sequence, just like a name without a row.
    Statement s = [&] {
        try {
            return prepareNative(
                QStringLiteral("UPDATE \"vorna.sequences\" SET last_value = last_value + increment "
                               "WHERE name = :N RETURNING last_value"));
        } catch (const DatabaseError&) {
            throw missing();
        }
    }();
    s.bind(Params{{QStringLiteral("N"), name}});
    if (!s.next()) throw missing();
    // Read before the next step, which moves past the row and takes the value with it.
    const int64_t v = s.value(0).toInt();
    // Runs the UPDATE to its end so that it does not stay open. It is still busy at this point, so
    // it is not counted again as a new command.
    s.execute();
    return v;
}

// ---- Transaction -----------------------------------------------------------------------

Transaction::Transaction(Connection& c, Mode mode) : m_conn(c), m_mode(mode), m_owner(false) {
    // Three cases follow: outside a unit this object begins the transaction and owns it, inside
    // one it begins the transaction on the unit's behalf, and when one is already open it joins
    // it.
    if (!c.inTransaction()) {
        if (c.m_scopeDepth > 0) {
            // Inside a block or a procedure call the unit owns the transaction: it begins now
            // and this one is a part of it, so that a later failure of the unit takes it back.
            c.beginTransactionNow();
        } else {
            m_owner = true;
            m_conn.startTransaction();
            return;
        }
    }
    // In Save mode a joined transaction gets a savepoint, so undo() can take back just this part.
    // In another mode undo() does nothing and the outer transaction decides.
    if (m_mode == Mode::Save) {
        m_savepoint = QStringLiteral("vorna_gravacao_%1").arg(++m_conn.m_saveDepth);
        try {
            m_conn.executeNative(QStringLiteral("SAVEPOINT ") + m_savepoint);
        } catch (...) {
            // No destructor follows a throwing constructor, so the depth that numbers the
            // savepoints is restored here.
            --m_conn.m_saveDepth;
            throw;
        }
    }
}

Transaction::~Transaction() {
    if (!m_done) undo();
}

void Transaction::rollback() {
    if (!m_done) undo();
}

// Runs at most once, from rollback() or the destructor, and does not throw, because the destructor
// may run while another exception is on its way.
void Transaction::undo() {
    m_done = true;
    try {
        if (m_owner) {
            m_conn.rollback();
        } else if (!m_savepoint.isEmpty() && m_conn.inTransaction()) {
            m_conn.executeNative(QStringLiteral("ROLLBACK TO ") + m_savepoint + QStringLiteral("; RELEASE ") +
                                 m_savepoint);
        }
    } catch (...) {
        // A savepoint that a COMMIT inside the save already took away: nothing left to undo.
    }
    // Lowered even when the savepoint was already gone, to match the increment in the constructor.
    if (!m_savepoint.isEmpty()) --m_conn.m_saveDepth;
    m_savepoint.clear();
}

// When joined to an outer transaction this only merges the writes into it; they last only if the
// outer one commits.
void Transaction::commit() {
    if (m_done) return;
    if (m_owner) {
        // If this throws, m_done stays false and the destructor rolls the transaction back.
        m_conn.commit();
    } else if (!m_savepoint.isEmpty()) {
        // A COMMIT or ROLLBACK made meanwhile may have ended the transaction and its savepoints,
        // and releasing one then would be an error.
        if (m_conn.inTransaction()) m_conn.executeNative(QStringLiteral("RELEASE ") + m_savepoint);
        --m_conn.m_saveDepth;
        m_savepoint.clear();
    }
    m_done = true;
}

} // namespace db
