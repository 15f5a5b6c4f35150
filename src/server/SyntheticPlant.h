#pragma once

#include "db/Connection.h"

namespace server {

struct SyntheticOptions {
    int days = 5 * 365;     // history length, ending yesterday
    int ordersPerDay = 300; // over the two lines of the first company
    uint32_t seed = 20240601;
};

struct SyntheticReport {
    int64_t rows = 0;
    double seconds = 0;
};

// Loads a large plant history for benchmarks in one transaction: purchase orders with items,
// truck weighings, receipts with items, pens, pen weighings, slaughter lots and carcass
// weighings. An empty file first gets the demo plant as its master data.
SyntheticReport generateSyntheticPlant(db::Connection& conn, const SyntheticOptions& options = {});

} // namespace server
