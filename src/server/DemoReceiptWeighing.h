#pragma once

#include "db/Connection.h"

namespace server {

// What the demo plant holds for the receipt weighing. Company 1's lines weigh per item, and its
// items already carry their batches; the batches of the first such item of an open receipt
// (one pen, live head only, a slaughter lot already) are written again the way the weighing
// window writes them, without their pen lot, so that the database's allocation puts them back
// in their pen: the same rows and counts as before, now kept by the database. Runs inside the
// demo builder's transaction, after the sequences were brought past the keys taken by hand.
// Returns the item (0 when the plant has none that fits).
qint64 addReceiptWeighingDemo(db::Connection& conn);

} // namespace server
