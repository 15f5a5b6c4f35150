#pragma once

#include "db/Connection.h"

namespace server {

// What makes tomorrow's schedule of the demo plant worth closing: one of its orders on line 1
// (the line that integrates with the maker's service) is known to that service, so that the
// closing of tomorrow is sent there, and withdrawn by its undo. The order is one the receiving
// list does not show (closed, not yet approved for receiving), so no receipt of the demo calls
// the service. Runs inside the demo's transaction; returns the rows written.
int64_t addDemoScheduleClosing(db::Connection& conn, double tomorrow);

} // namespace server
