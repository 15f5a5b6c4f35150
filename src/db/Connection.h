#pragma once

#include "db/Errors.h"
#include "db/OracleTranslator.h"
#include "db/Params.h"
#include "db/Value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Connection;

// The arguments of a server procedure call. An argument written as a bare bind (":NAME")
// in the block is an OUT/IN OUT argument: what the procedure stores with setOut() is copied
// back into the caller's parameters.
class CallArgs {
public:
    CallArgs(std::vector<Value> values, QStringList binds)
        : m_values(std::move(values)), m_binds(std::move(binds)), m_written(m_values.size(), false) {}
    size_t size() const { return m_values.size(); }
    const Value& operator[](size_t i) const;
    Value at(size_t i) const { return i < m_values.size() ? m_values[i] : Value(); }
    void setOut(size_t i, const Value& v);
    bool written(size_t i) const { return i < m_written.size() && m_written[i]; }
    // Copies the written OUT arguments into `params`.
    void writeBack(Params& params) const;

private:
    std::vector<Value> m_values;
    QStringList m_binds;
    std::vector<bool> m_written;
};

using ServerFunction = std::function<Value(Connection&, const std::vector<Value>&)>;
using ServerProcedure = std::function<void(Connection&, CallArgs&)>;

// A prepared statement. Obtained from Connection::prepare; not copyable, movable.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds every parameter of the statement from `params`; a parameter missing from it
    // raises (as the server does for a variable not bound).
    void bind(const Params& params);
    // Binds one parameter by its 1-based position; callers that bind the same statement
    // many times map names to positions once (parameterName) and bind here.
    void bindValue(int index, const Value& value);
    int parameterCount() const;
    // The normalized name of a parameter (":Id" -> "ID", ":1" -> "1").
    QString parameterName(int index) const;
    // Steps once: true while a row is there.
    bool next();
    // Runs a statement that returns no rows; returns the number of rows changed.
    int execute();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    // The declared type of the column in the table ("DATE", "NUMBER(10)"), empty for
    // computed columns.
    QString declaredType(int i) const;
    FieldType columnType(int i) const; // from the declared type; Null when unknown
    Value value(int i) const;
    sqlite3_stmt* handle() const { return m_stmt; }
    const QString& text() const { return m_text; }

private:
    friend class Connection;
    Statement(Connection* c, sqlite3_stmt* s, QString text);
    Connection* m_conn = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_text;
    std::vector<FieldType> m_declTypes;
};

// The rows of a query, read at once.
struct QueryResult {
    QStringList columns;
    std::vector<FieldType> types;
    std::vector<std::vector<Value>> rows;
    bool empty() const { return rows.empty(); }
    Value value(size_t row, const QString& column) const;
};

// A session with the plant database: the embedded engine (SQLite) speaking the Oracle
// dialect of the module.
class Connection {
public:
    struct Options {
        QString user = QStringLiteral("VORNA");
        bool create = true; // create the file when missing
        int busyTimeoutMs = 5000;
    };

    // Opens (or creates) a plant database file in WAL mode. The connection owns the handle.
    static std::unique_ptr<Connection> open(const QString& path, const Options& options);
    static std::unique_ptr<Connection> open(const QString& path) { return open(path, Options()); }
    // Works on a handle that somebody else opened and owns (the host's): destroying the
    // Connection never closes it.
    //
    // The session lives with the handle, not with a C++ object: a connection that opens a
    // handle publishes its session on it as SQL functions (session values, user, clock,
    // procedure calls). A wrapped handle that carries a session is joined: this connection
    // then reads and writes that session and calls its procedures through those functions,
    // whichever copy of this library made it (the host links its own). A handle without one
    // gets a new session from this connection, gone when it is destroyed; `user` is that
    // session's user and is ignored when joining.
    static std::unique_ptr<Connection> wrap(sqlite3* handle, const QString& user = QStringLiteral("VORNA"));

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    bool ownsHandle() const { return m_owns; }
    // True when this connection works in a session another connection published on the handle.
    bool joinedSession() const { return m_joined; }
    QString path() const; // the main database file

    // Statements in the Oracle dialect.
    Statement prepare(const QString& oracleSql);
    // Prepares a statement already in SQLite's dialect (server code, schema).
    Statement prepareNative(const QString& sqliteSql);
    // The same, kept prepared for server code that runs one text again and again (functions a
    // query calls per row): handed out reset and unbound, never while it is still stepping (a
    // nested call gets another), finalized with the connection. Reset it when done.
    Statement& cachedNative(const QString& sqliteSql);
    QueryResult query(const QString& oracleSql, const Params& params = {});
    Value scalar(const QString& oracleSql, const Params& params = {});
    // Runs a DML statement, a DDL statement, COMMIT/ROLLBACK or a BEGIN ... END; block.
    // Returns the rows changed (the sum over a block). OUT arguments of procedures called in
    // a block are written back into `params`.
    int execute(const QString& oracleSql, Params& params);
    int execute(const QString& oracleSql, const Params& params = {}) {
        Params copy = params;
        return execute(oracleSql, copy);
    }
    // Runs native SQLite text (several statements allowed), no parameters.
    void executeNative(const QString& sqliteSql);

    // Transactions.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Server code registry.
    void registerFunction(const QString& qualifiedName, int argCount, ServerFunction fn,
                          bool deterministic = false);
    void registerProcedure(const QString& qualifiedName, ServerProcedure proc);
    bool hasFunction(const QString& qualifiedName) const;
    bool hasProcedure(const QString& qualifiedName) const;
    void callProcedure(const QString& qualifiedName, CallArgs& args);

    // Server clock: the machine clock plus an offset in days.
    void setClockOffsetDays(double days);
    double clockOffsetDays() const;
    double serverNow() const; // day number
    QString user() const;
    void setUser(const QString& user);

    // Session state of the server packages (the company set by SET_EMPRESA, the rights of
    // the window, NLS settings ...), as an Oracle session keeps package variables. Not
    // transactional: a rollback keeps them.
    Value sessionValue(const QString& name) const;
    void setSessionValue(const QString& name, const Value& v);

    // Sequences (also reachable as seq.NEXTVAL in statements).
    int64_t nextValue(const QString& sequence);
    void createSequence(const QString& sequence, int64_t start = 1, int64_t increment = 1);

    OracleTranslator& translator() { return m_translator; }

    // Builds a DatabaseError from the engine's last error.
    DatabaseError lastError(const QString& statement = {}) const;

private:
    Connection(sqlite3* db, bool owns, const QString& user);
    void installBuiltins();
    void publishSession();
    // One value from the session of the handle (joined connections only).
    Value askSession(const char* sql, const std::vector<Value>& args = {}) const;
    // True when the joined session's handle has the SQL function `lowerName`.
    bool sessionHasFunction(const QString& lowerName) const;
    void forwardProcedure(const QString& qualifiedName, CallArgs& args);
    std::shared_ptr<const Translation> translate(const QString& oracleSql);
    int runBlock(const Translation& t, Params& params, const QString& text);
    int runSql(const QString& sqliteSql, const Params& params, const QString& text);

    sqlite3* m_db = nullptr;
    bool m_owns = false;
    bool m_joined = false;
    // Owner: counts the functions registered, so that joined connections know when to read
    // the handle's function names again. Joined: the names as last read, and their count.
    int64_t m_functionGeneration = 0;
    mutable int64_t m_knownGeneration = -1;
    mutable QSet<QString> m_sessionFunctions;
    QString m_user;
    double m_clockOffset = 0.0;
    QHash<QString, Value> m_session;
    QHash<QString, ServerProcedure> m_procedures;
    QHash<QString, std::shared_ptr<ServerFunction>> m_functions;
    std::map<QString, std::vector<std::unique_ptr<Statement>>> m_cachedNative;
    // Every (name, argument count) registered on the handle, so that a wrapped handle can be
    // cleaned of functions that would otherwise call into a destroyed Connection.
    std::vector<std::pair<QByteArray, int>> m_registered;
    OracleTranslator m_translator;
};

// Commits explicitly; rolls back in its destructor otherwise. Joins a transaction that is
// already running (then neither commits nor rolls back: the owner does).
class Transaction {
public:
    explicit Transaction(Connection& c) : m_conn(c), m_owner(!c.inTransaction()) {
        if (m_owner) m_conn.startTransaction();
    }
    ~Transaction() {
        if (m_owner && !m_done && m_conn.inTransaction()) {
            try {
                m_conn.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        if (m_owner && !m_done) m_conn.commit();
        m_done = true;
    }
    bool owner() const { return m_owner; }

private:
    Connection& m_conn;
    bool m_owner;
    bool m_done = false;
};

} // namespace db
