#pragma once

#include "db/Connection.h"

namespace server {

// Adds what makes the demo's lot detail worth opening on `today` (a day number): an order of
// company 1, line 1, received and closed into two free pens of one producer (a lot is built
// from them), an order whose second receipt came from another producer with tracked animals
// (refused in the first producer's lot), and one of today's weighed lots released for
// invoicing (its pens are locked). Runs inside the demo's transaction, after the schedule's
// rows and before the sequences are brought forward; returns the rows written.
int64_t addDemoLotDetail(db::Connection& conn, double today);

} // namespace server
