#pragma once

#include <sqlite3.h>

namespace schedule::test {

// Makes the n-th statement the connection runs from now on fail (1 = the next one), as a lost
// connection or a full disk would: the engine is interrupted as that statement starts, so it
// stops with an error and a write in a transaction takes the transaction back. Counts every
// statement the engine steps, transaction control and the server code's own included.
class FailingStatement {
public:
    FailingStatement(sqlite3* db, int n) : m_db(db), m_n(n) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &FailingStatement::onStatement, this);
    }
    ~FailingStatement() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    FailingStatement(const FailingStatement&) = delete;
    FailingStatement& operator=(const FailingStatement&) = delete;

    // Whether the n-th statement came (and failed).
    bool fired() const { return m_seen >= m_n; }

private:
    static int onStatement(unsigned, void* self, void* statement, void*) {
        auto* f = static_cast<FailingStatement*>(self);
        // Statements a trigger or a nested call start report themselves again: only the
        // outermost start of each counts.
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && sql[0] == '-' && sql[1] == '-') return 0;
        if (++f->m_seen == f->m_n) sqlite3_interrupt(f->m_db);
        return 0;
    }

    sqlite3* m_db;
    int m_n;
    int m_seen = 0;
};

} // namespace schedule::test
