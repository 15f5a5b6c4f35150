// The slaughter schedule on a 400-lot day of a large synthetic plant:
//   schedule_refresh     : the window's refresh ("&Localiza": parameters, rate rule, the day's
//                          lots with forecasts and totals, INAC state, carcass count) against the
//                          same statements stepped through the bare engine reading every column
//                          (CPU-time ratio);
//   schedule_refresh_ms  : median wall time of the window's refresh, in milliseconds;
//   schedule_move_ms     : median wall time of one move of a lot in that day (the server's
//                          block, committed);
//   schedule_move_window_ms: the same move as the window does it, with the schedule read
//                          again to follow the lot.
// The plant is VORNA_BENCH_PLANT when set; otherwise a synthetic plant of VORNA_BENCH_YEARS
// years (5 unless set) is generated once beside this program and kept for later runs. A plant
// without a planned 400-lot day gets one added.
#include "../BareStatement.h"
#include "../MedianReporter.h"
#include "SchedulePlant.h"
#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "schedule/AlteraEscalaAbateSql.h"
#include "schedule/TF_AlteraEscalaAbate.h"
#include "server/Native.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"
#include "services/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

struct Bench : vorna::bench::SchedulePlant {
    std::unique_ptr<schedule::TF_AlteraEscalaAbate> window;
};

Bench& bench() {
    static Bench b = [] {
        Bench made;
        static_cast<vorna::bench::SchedulePlant&>(made) = vorna::bench::openSchedulePlant();
        made.window = std::make_unique<schedule::TF_AlteraEscalaAbate>();
        made.window->show();
        return made;
    }();
    return b;
}

void BM_RefreshWindow(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state)
        b.window->B_LocalizaClick();
    state.counters["lots"] = double(b.window->MainTable->recordCount());
}

// The statements of the refresh, as the window runs them, stepped through the bare engine.
void BM_RefreshBare(benchmark::State& state) {
    Bench& b = bench();
    sqlite3* db = b.conn().handle();
    const std::vector<QStringList> statements{schedule::sql::Q_Parametros(),
                                              schedule::sql::Q_ParametroOrdemCompra(),
                                              schedule::sql::Q_ValidaQuantidade(),
                                              schedule::sql::MainTable(),
                                              schedule::sql::Q_CarcacaPesagem(),
                                              schedule::sql::Q_Usuario(),
                                              schedule::sql::Q_INAC(),
                                              schedule::sql::Q_CarcacaPesagem()};
    std::vector<sqlite3_stmt*> prepared;
    for (const QStringList& sql : statements) {
        const QByteArray text = b.conn().translator().translate(sql.join(u'\n'))->sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        prepared.push_back(st);
    }
    const std::map<std::string, double> values{{":DATA_ABATE", b.day},
                                               {":CODIGO_EMPRESA", 1.0},
                                               {":ID_LINHA_PRODUCAO", 1.0},
                                               {":data", b.day},
                                               {":codigo_empresa", 1.0}};
    int64_t rows = 0;
    for (auto _ : state) {
        for (sqlite3_stmt* st : prepared) {
            sqlite3_reset(st);
            vorna::bench::bindByName(st, values);
            rows += vorna::bench::readAllRows(st);
        }
    }
    for (sqlite3_stmt* st : prepared)
        sqlite3_finalize(st);
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

// One lot in the middle of the day one place later and back, alternately: the server's block.
void BM_MoveLot(benchmark::State& state) {
    Bench& b = bench();
    const db::Value lot = server::nativeScalar(
        b.conn(),
        QStringLiteral("SELECT l.id_lote_abate FROM \"vorna_pec.lote_abate\" l JOIN "
                       "\"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                       "WHERE l.data = %1 AND o.id_linha_producao = 1 AND l.sequencia = 200")
            .arg(b.day));
    const db::Params params{{QStringLiteral("ID_LOTE_ABATE"), lot},
                            {QStringLiteral("DATA"), db::Value::dateTime(b.day)},
                            {QStringLiteral("CODIGO_EMPRESA"), db::Value(1.0)},
                            {QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(1.0)}};
    const QString later = schedule::sql::Q_RetardaAbate().join(u'\n');
    const QString earlier = schedule::sql::Q_AdiantaAbate().join(u'\n');
    bool back = false;
    for (auto _ : state) {
        b.conn().execute(back ? earlier : later, params);
        back = !back;
    }
}

// The same move from the window: the block, then the schedule read again on the moved lot.
void BM_MoveLotWindow(benchmark::State& state) {
    Bench& b = bench();
    b.window->MainTable->setRecNo(200);
    bool back = false;
    for (auto _ : state) {
        (back ? b.window->SpeedButton3 : b.window->SpeedButton1)->click();
        back = !back;
    }
}

BENCHMARK(BM_RefreshBare)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefreshWindow)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveLot)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveLotWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the medians, to print the ratios at the end.
using RatioReporter = vorna::bench::MedianReporter;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qargc = 1;
    static char arg0[] = "bench_schedule";
    static char* qargv[] = {arg0, nullptr};
    QApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    Bench& b = bench();
    std::printf("plant %s, line 1, day %s, %d lots\n", qPrintable(vorna::bench::schedulePlantPath()),
                qPrintable(db::fromDayNumber(b.day).date().toString(QStringLiteral("dd/MM/yyyy"))),
                b.window->MainTable->recordCount());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto has = [&](const char* name) { return reporter.cpu.count(name) > 0; };
    if (has("BM_RefreshWindow"))
        std::printf("RATIO schedule_refresh_ms %.2f\n", reporter.real["BM_RefreshWindow"]);
    if (has("BM_RefreshWindow") && has("BM_RefreshBare") && reporter.cpu["BM_RefreshBare"] > 0)
        std::printf("RATIO schedule_refresh %.3f\n",
                    reporter.cpu["BM_RefreshWindow"] / reporter.cpu["BM_RefreshBare"]);
    if (has("BM_MoveLot")) std::printf("RATIO schedule_move_ms %.2f\n", reporter.real["BM_MoveLot"]);
    if (has("BM_MoveLotWindow"))
        std::printf("RATIO schedule_move_window_ms %.2f\n", reporter.real["BM_MoveLotWindow"]);
    b.window.reset();
    b.component.reset();
    benchmark::Shutdown();
    return 0;
}
