#pragma once

#include "db/Connection.h"

namespace server {

// Statements of the server's own code are written for the engine itself (quoted physical
// names, no DUAL); they bypass the dialect translator that the module's statements go through.
db::Value nativeScalar(db::Connection& conn, const QString& sql, const db::Params& params = {});
db::QueryResult nativeQuery(db::Connection& conn, const QString& sql, const db::Params& params = {});

} // namespace server
