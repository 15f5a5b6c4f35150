#pragma once

#include "db/Connection.h"

namespace server {

// What makes the demo's printed schedules worth opening: three of today's lots of company 1
// tracked (their inspection notices then carry the tracking remarks) and one individual animal
// document of the first one declassified. Runs inside the demo's transaction, after the
// schedules are written.
void addDemoScheduleReports(db::Connection& conn, double today);

} // namespace server
