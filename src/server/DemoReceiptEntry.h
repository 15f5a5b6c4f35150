#pragma once

#include "db/Connection.h"

namespace server {

// What the receipt entry shows on the demo plant beyond the receipts the demo already has: a
// truck of the fleet without a reception stamp (the "Carimbo" panel turns red) and its
// weighing of this morning in the plant's weighing register.
void addReceiptEntryDemo(db::Connection& conn, double today);

} // namespace server
