#pragma once
// The "bare" side of the benchmarks that compare a window's data sets with their statements:
// a prepared statement run straight on SQLite, every column of every row read, as the least a
// data set could cost.

#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <sqlite3.h>
#include <string>

namespace vorna::bench {

// Binds every parameter by name from `values` (0 for a name not given).
inline void bindByName(sqlite3_stmt* st, const std::map<std::string, double>& values) {
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        const auto it = values.find(sqlite3_bind_parameter_name(st, i));
        sqlite3_bind_double(st, i, it == values.end() ? 0.0 : it->second);
    }
}

// Steps the statement to its end, touching each value; returns the rows read.
inline int64_t readAllRows(sqlite3_stmt* st) {
    int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                break;
            default:
                break;
            }
        }
    }
    return rows;
}

} // namespace vorna::bench
