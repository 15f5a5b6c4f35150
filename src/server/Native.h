#pragma once

#include "db/Connection.h"

namespace server {

// Statements of the embedded engine's own code (schema checks, the demo and synthetic
// loaders) are written for SQLite itself (quoted physical names, no DUAL); they bypass the
// dialect translator. Server packages never use these: a package's statements are in the
// plant's Oracle dialect, so that a server engine can run its body as it is.
db::Value nativeScalar(db::Connection& conn, const QString& sql, const db::Params& params = {});
db::QueryResult nativeQuery(db::Connection& conn, const QString& sql, const db::Params& params = {});

} // namespace server
