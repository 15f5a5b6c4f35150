#pragma once

#include "db/Connection.h"

namespace schedule::test {

// Makes the n-th statement the connection runs from now on fail (1 = the next one), as a lost
// connection or a full disk would, through the connection's own fault injection (reads count,
// and so do transaction control and the server code's own statements). The fault fires once;
// a fault that never came is taken back when this goes.
class FailingStatement {
public:
    FailingStatement(db::Connection& conn, int n) : m_conn(conn) {
        m_conn.injectFault(db::Connection::Fault::Statement, n);
    }
    ~FailingStatement() { m_conn.clearFault(); }
    FailingStatement(const FailingStatement&) = delete;
    FailingStatement& operator=(const FailingStatement&) = delete;

    // Whether the n-th statement came (and failed).
    bool fired() const { return m_conn.faultFired(); }

private:
    db::Connection& m_conn;
};

} // namespace schedule::test
