// The search of the receiving list (purchase orders, ordered and received totals) for one
// line and one day of a large synthetic plant:
//   receiving_search    : the three statements of the window opened as data sets, as the
//                         window's search does, against the same translated statements stepped
//                         through the bare engine reading every column (CPU-time ratio);
//   receiving_search_ms : median wall time of the window's search, in milliseconds.
// The plant is VORNA_BENCH_PLANT when set; otherwise a synthetic plant of VORNA_BENCH_YEARS
// years (5 unless set) is generated once beside this program and kept for later runs.
#include "../BareStatement.h"
#include "../MedianReporter.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "receiving/RecebimentoGadoSql.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"

#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

struct Plant {
    std::unique_ptr<db::Connection> conn;
    double day = 0;
    int line = 1;
};

QString plantPath() {
    const QString given = qEnvironmentVariable("VORNA_BENCH_PLANT");
    if (!given.isEmpty()) return given;
    const int years = qEnvironmentVariableIsSet("VORNA_BENCH_YEARS")
                          ? qEnvironmentVariableIntValue("VORNA_BENCH_YEARS")
                          : 5;
    return QDir(QStringLiteral(VORNA_BENCH_DIR))
        .filePath(QStringLiteral("planta-sintetica-%1anos.db").arg(years));
}

Plant& plant() {
    static Plant p = [] {
        Plant made;
        const QString path = plantPath();
        const bool exists = QFileInfo::exists(path);
        made.conn = db::Connection::open(path);
        server::install(*made.conn);
        if (!exists) {
            const int years = qEnvironmentVariableIsSet("VORNA_BENCH_YEARS")
                                  ? qEnvironmentVariableIntValue("VORNA_BENCH_YEARS")
                                  : 5;
            std::fprintf(stderr, "generating a %d-year synthetic plant in %s ...\n", years, qPrintable(path));
            server::SyntheticOptions o;
            o.days = years * 365;
            const auto report = server::generateSyntheticPlant(*made.conn, o);
            std::fprintf(stderr, "%lld rows in %.1f s\n", static_cast<long long>(report.rows),
                         report.seconds);
        }
        // A day in the middle of the history.
        const double last = std::floor(
            made.conn->scalar(QStringLiteral("select max(data_abate) d from vorna_pec.ordem_compra_gado"))
                .toDouble());
        const double first = std::floor(
            made.conn->scalar(QStringLiteral("select min(data_abate) d from vorna_pec.ordem_compra_gado"))
                .toDouble());
        made.day = std::floor((first + last) / 2);
        return made;
    }();
    return p;
}

const std::vector<QStringList>& statements() {
    static const std::vector<QStringList> list{receiving::sql::MainTable(), receiving::sql::Q_TotalAReceber(),
                                               receiving::sql::Q_TotalRecebidas()};
    return list;
}

// What the window's search does with its three data sets.
void BM_SearchDataSet(benchmark::State& state) {
    Plant& p = plant();
    std::vector<std::unique_ptr<db::DataSet>> sets;
    for (const QStringList& sql : statements()) {
        auto ds = std::make_unique<db::DataSet>(p.conn.get());
        ds->setSql(sql);
        ds->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setType(db::FieldType::Float);
        ds->paramByName(QStringLiteral("DATA_ABATE")).setType(db::FieldType::DateTime);
        sets.push_back(std::move(ds));
    }
    int64_t rows = 0;
    for (auto _ : state) {
        for (auto& ds : sets) {
            ds->close();
            ds->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(double(p.line)));
            ds->setParam(QStringLiteral("DATA_ABATE"), db::Value::dateTime(p.day));
            ds->open();
            rows += ds->recordCount();
        }
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

// The same translated statements stepped through the engine, every column of every row read.
void BM_SearchBare(benchmark::State& state) {
    Plant& p = plant();
    sqlite3* db = p.conn->handle();
    std::vector<sqlite3_stmt*> prepared;
    for (const QStringList& sql : statements()) {
        const QByteArray text = p.conn->translator().translate(sql.join(u'\n'))->sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        prepared.push_back(st);
    }
    int64_t rows = 0;
    for (auto _ : state) {
        for (sqlite3_stmt* st : prepared) {
            sqlite3_reset(st);
            sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, ":ID_LINHA_PRODUCAO"), double(p.line));
            sqlite3_bind_double(st, sqlite3_bind_parameter_index(st, ":DATA_ABATE"), p.day);
            rows += vorna::bench::readAllRows(st);
        }
    }
    for (sqlite3_stmt* st : prepared)
        sqlite3_finalize(st);
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SearchBare)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchDataSet)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

using RatioReporter = vorna::bench::MedianReporter;

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const Plant& p = plant();
    std::printf("plant %s, line %d, day %s\n", qPrintable(plantPath()), p.line,
                qPrintable(db::fromDayNumber(p.day).date().toString(QStringLiteral("dd/MM/yyyy"))));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto has = [&](const char* name) { return reporter.cpu.count(name) > 0; };
    if (has("BM_SearchDataSet"))
        std::printf("RATIO receiving_search_ms %.2f\n", reporter.real["BM_SearchDataSet"]);
    if (has("BM_SearchDataSet") && has("BM_SearchBare") && reporter.cpu["BM_SearchBare"] > 0)
        std::printf("RATIO receiving_search %.3f\n",
                    reporter.cpu["BM_SearchDataSet"] / reporter.cpu["BM_SearchBare"]);
    benchmark::Shutdown();
    return 0;
}
