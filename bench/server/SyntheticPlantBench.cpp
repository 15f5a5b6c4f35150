// Rows per second of the synthetic plant loader, and the cost of one installed session.
#include "server/Server.h"
#include "server/SyntheticPlant.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

static void BM_SyntheticPlantDays(benchmark::State& state) {
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto conn = db::Connection::open(dir.filePath(QStringLiteral("sintetica.db")));
        server::install(*conn);
        server::SyntheticOptions o;
        o.days = int(state.range(0));
        // The master data (the demo plant) is built outside the measured part.
        o.ordersPerDay = 1;
        server::generateSyntheticPlant(*conn, o);
        o.ordersPerDay = 300;
        state.ResumeTiming();
        rows += server::generateSyntheticPlant(*conn, o).rows;
    }
    state.counters["rows_per_second"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SyntheticPlantDays)->Arg(5)->Arg(30)->Unit(benchmark::kMillisecond);

static void BM_InstallOnOpenPlant(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("planta.db"));
    {
        auto first = db::Connection::open(path);
        server::install(*first);
    }
    for (auto _ : state) {
        auto conn = db::Connection::open(path);
        server::install(*conn);
        benchmark::DoNotOptimize(conn.get());
    }
}
BENCHMARK(BM_InstallOnOpenPlant)->Unit(benchmark::kMillisecond);
