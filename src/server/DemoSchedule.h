#pragma once

#include "db/Connection.h"

namespace server {

// Adds the demo plant's slaughter schedules around `today` (a day number): today's lots of
// company 1 on both lines, with late trucks, an order on the road, pen notes, monitoring
// requests, weighed carcasses and lot prices. Runs inside the demo's
// transaction, before its sequences are brought forward; returns the rows written.
int64_t addDemoSchedule(db::Connection& conn, double today);

} // namespace server
