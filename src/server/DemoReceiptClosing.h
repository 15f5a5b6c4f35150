#pragma once

#include "db/Connection.h"

namespace server {

// What the demo plant needs for closing and reopening receipts with the maker's service: the
// orders of the line that integrates with it carry their id in that service (5000 + the
// order). Runs inside the demo builder's transaction, after its orders.
void addReceiptClosingDemo(db::Connection& conn);

} // namespace server
