#pragma once

#include "db/Connection.h"

#include <QString>
#include <functional>

namespace integrations {

// The service clients that are handed a database alias ("Data_Base") rather than a
// connection find the connection here. The module's frame installs a resolver over its
// alias registry when it starts; a tool or a test installs its own.
using DatabaseAliasResolver = std::function<db::Connection*(const QString& alias)>;

// Installs `resolver` and returns the one it replaces.
DatabaseAliasResolver setDatabaseAliasResolver(DatabaseAliasResolver resolver);

// The connection behind `alias`; raises db::DatabaseError when nobody answers for it.
db::Connection& connectionForAlias(const QString& alias);

} // namespace integrations
