#pragma once

#include "db/Connection.h"

namespace server {

// What the demo plant holds for the receiving detail beyond the orders and receipts: an
// invoice already taken by a supplies entry note, a settled order, an order whose receipts
// are closed, an order that receives from another producer's property, a property blocked by
// its latest entry, and weighings with their observations for the ticket. Runs inside the
// demo builder's transaction, after its orders.
void addReceivingDetailDemo(db::Connection& conn, double today);

} // namespace server
