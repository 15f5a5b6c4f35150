#pragma once

#include "db/Connection.h"

namespace server::detail {

// The server code of the slaughter schedule: the lot package (the schedule's display
// functions, moving lots, renumbering a day, proposing a lot number), the lot prices, the
// species texts, the schedule status of a lot, the hour conversions and the producer's lot
// numbers of a receipt.
void registerSchedulePackages(db::Connection& conn);

} // namespace server::detail
