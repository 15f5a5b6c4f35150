#pragma once

#include "db/Connection.h"

#include <functional>

namespace server {

// Where a load is: `day` of `days` loaded (0 when it starts), the last one's day number.
struct SyntheticProgress {
    int day = 0;
    int days = 0;
    double date = 0;
    int64_t rows = 0;
    double seconds = 0;
};

struct SyntheticOptions {
    int days = 5 * 365;     // history length, ending yesterday
    int ordersPerDay = 300; // over the two lines of the first company
    uint32_t seed = 20240601;
    // Called when the load starts and after each day; answering false stops it: db::Abort is
    // raised and nothing of the load stays in the file.
    std::function<bool(const SyntheticProgress&)> progress;
};

struct SyntheticReport {
    int64_t rows = 0;
    double seconds = 0;
};

// Loads a large plant history for benchmarks in one transaction: purchase orders with items,
// truck weighings, receipts with items, pens, pen weighings, slaughter lots and carcass
// weighings. An empty file first gets the demo plant as its master data, in the same
// transaction (its integration registry, in the other file, is written at once).
SyntheticReport generateSyntheticPlant(db::Connection& conn, const SyntheticOptions& options = {});

} // namespace server
