#pragma once

#include "db/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace server {

// Bulk insert helper for the demo and the synthetic plant: one prepared statement per table
// and column list, reused for every row.
class Loader {
public:
    explicit Loader(db::Connection& conn) : m_conn(conn) {}
    void insert(const QString& table, const QStringList& columns, const std::vector<db::Value>& values);
    int64_t rows() const { return m_rows; }

private:
    db::Connection& m_conn;
    QHash<QString, std::shared_ptr<db::Statement>> m_statements;
    int64_t m_rows = 0;
};

// Documents with valid check digits, from a seed number.
QString cpfFrom(int64_t seed);  // "123.456.789-09"
QString cnpjFrom(int64_t seed); // "12.345.678/0001-95"

} // namespace server
