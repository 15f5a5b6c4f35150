#include "server/Native.h"

namespace server {

db::Value nativeScalar(db::Connection& conn, const QString& sql, const db::Params& params) {
    db::Statement s = conn.prepareNative(sql);
    s.bind(params);
    return s.next() ? s.value(0) : db::Value();
}

db::QueryResult nativeQuery(db::Connection& conn, const QString& sql, const db::Params& params) {
    db::Statement s = conn.prepareNative(sql);
    s.bind(params);
    db::QueryResult r;
    const int n = s.columnCount();
    for (int i = 0; i < n; ++i) {
        r.columns << s.columnName(i);
        r.types.push_back(s.columnType(i));
    }
    while (s.next()) {
        std::vector<db::Value> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(s.value(i));
        r.rows.push_back(std::move(row));
    }
    return r;
}

} // namespace server
