#pragma once

#include "db/Connection.h"

namespace server {

// What the demo plant holds for the receipt weighing: one more item on an open receipt of
// company 1 (whose lines weigh per item), its animals weighed in three batches into two pens
// that the database allocated to new pen lots. Runs inside the demo builder's transaction,
// after the sequences were brought past the keys taken by hand.
void addReceiptWeighingDemo(db::Connection& conn, double today);

} // namespace server
