// How much the DataSet costs over the bare engine:
//   dataset_read : open a 100,000-row, 12-column query and walk it to the end, against a
//                  sqlite3_step loop reading every column of every row;
//   dataset_apply: 1,000 cached inserts applied in one transaction, against the same rows
//                  inserted by one prepared statement in one transaction;
//   dataset_small50_mb: address space taken by 50 open DataSets of two rows each (MB), as a
//                  window with many small lookups holds them.
// Ratios are of CPU time per iteration (the build machines are shared, so wall time mostly
// measures the neighbours). Ends by printing "RATIO <name> <value>" lines.
#include "db/Connection.h"
#include "db/DataSet.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

using namespace db;

namespace {

// Plant fills lote with ids 1 to kReadRows, and BM_ReadDataSet checks recordCount() against the
// same constant.
constexpr int kReadRows = 100000;
// The apply benchmarks take the lote rows with id <= kApplyRows, so this must not exceed kReadRows
// or fewer rows would be inserted than the name says.
constexpr int kApplyRows = 1000;
// -1 means BM_SmallDataSets has not run; main() prints the figure from 0 upwards, so a filtered
// run prints no line for it.
double g_smallReservedMb = -1;

// The order matches the table definition and both INSERT lists, because rows are copied by
// position. The loops use a literal 12 for the column count, which has to change together with
// this list.
const char* kColumns = "id, numero, descricao, peso, data_abate, placa, quantidade, valor, observacao, "
                       "codigo, data_chegada, situacao";

// conn is declared after dir and is therefore destroyed first, so the database is closed before
// the temporary directory is removed.
struct Plant {
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;

    Plant() {
        conn = Connection::open(dir.filePath(QStringLiteral("bench.db")));
        // Both tables share one column definition, so a row read from lote goes into destino
        // unchanged.
        const QString table = QStringLiteral(
            "(id INTEGER PRIMARY KEY, numero NUMBER(10), descricao VARCHAR2(40), peso NUMBER(12,3),"
            " data_abate DATE, placa VARCHAR2(8), quantidade INTEGER, valor NUMBER(14,2), observacao "
            "VARCHAR2(60),"
            " codigo VARCHAR2(10), data_chegada DATE, situacao CHAR(1))");
        conn->executeNative(QStringLiteral("CREATE TABLE lote") + table + u';' +
                            QStringLiteral("CREATE TABLE destino") + table + u';');
        // One transaction spans the whole fill; otherwise SQLite would commit each of the 100,000
        // inserts separately.
        conn->startTransaction();
        Statement st = conn->prepareNative(
            QStringLiteral("INSERT INTO lote VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
        for (int i = 1; i <= kReadRows; ++i) {
            // SQLite refuses new bindings on a statement that has been stepped and not yet reset,
            // so the reset comes before the first bind.
            st.reset();
            st.bindValue(1, Value(i));
            st.bindValue(2, Value(100000 + i));
            st.bindValue(3, Value(QStringLiteral("Lote de bovinos número %1").arg(i)));
            // The weight runs from 450 to 462 in steps of an eighth: i = 100 gives 100 % 97 = 3,
            // hence 450.375.
            st.bindValue(4, Value(450.0 + i % 97 * 0.125));
            st.bindValue(5, Value::dateTime(45000 + i % 365));
            // The number is padded to four digits and wraps at 10,000: i = 42 gives ABC0042 and i
            // = 10000 gives ABC0000.
            st.bindValue(6, Value(QStringLiteral("ABC%1").arg(i % 10000, 4, 10, QLatin1Char('0'))));
            st.bindValue(7, Value(i % 40));
            // Every seventh valor and every third observacao is null, and at i = 21 both are, so
            // the readers also meet empty values.
            st.bindValue(8, i % 7 == 0 ? Value() : Value(1234.5 + i));
            st.bindValue(9,
                         i % 3 == 0 ? Value() : Value(QStringLiteral("Observação do recebimento %1").arg(i)));
            st.bindValue(10, Value(QString::number(i * 7)));
            st.bindValue(11, Value::dateTime(45000.5 + i % 365));
            st.bindValue(12, Value(i % 2 ? u"A" : u"F"));
            st.execute();
        }
        conn->commit();
    }
};

// The database is built on the first call and then shared by every benchmark. main() makes that
// call before the runs, which keeps the fill out of the timings.
Plant& plant() {
    static Plant p;
    return p;
}

// id is the INTEGER PRIMARY KEY, so SQLite walks the table in key order and needs no sort. Both
// read benchmarks use this text.
QString selectText() {
    return QStringLiteral("SELECT %1 FROM lote ORDER BY id").arg(QString::fromLatin1(kColumns));
}

// Prepare and finalize are inside the timed loop, because BM_ReadDataSet also creates, opens and
// destroys its DataSet in each iteration.
void BM_ReadBare(benchmark::State& state) {
    sqlite3* db = plant().conn->handle();
    const QByteArray sql = selectText().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
        int64_t sum = 0;
        double total = 0;
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 12; ++c) {
                // SQLite types each value, not each column, so the type is asked for in every row.
                // A peso of 451.0 (i = 8) is whole and is stored as an integer under numeric
                // affinity, while 450.125 stays a float.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(st, c);
                    break;
                case SQLITE_FLOAT:
                    total += sqlite3_column_double(st, c);
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                    // The length is asked for after sqlite3_column_text, so it counts the bytes of
                    // the UTF-8 text just fetched.
                    bytes += size_t(sqlite3_column_bytes(st, c));
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(st);
        // The totals are handed to the benchmark library so that the compiler cannot drop the
        // reads that produced them.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_ReadDataSet(benchmark::State& state) {
    for (auto _ : state) {
        DataSet ds(plant().conn.get());
        ds.setSql(selectText());
        ds.open();
        // The field is looked up by name once; the same reference then gives the value of
        // whichever row the cursor is on.
        Field& quantidade = ds.fieldByName(QStringLiteral("quantidade"));
        int64_t sum = 0;
        for (ds.first(); !ds.eof(); ds.next())
            sum += quantidade.asInteger();
        benchmark::DoNotOptimize(sum);
        if (ds.recordCount() != kReadRows) state.SkipWithError("wrong row count");
    }
}

// destino has id as its primary key, so the same 1,000 ids can be inserted again only after the
// previous iteration's rows are gone. The callers pause the timer around it.
void clearDestino() {
    plant().conn->executeNative(QStringLiteral("DELETE FROM destino"));
}

void BM_ApplyRaw(benchmark::State& state) {
    sqlite3* db = plant().conn->handle();
    // The same values the DataSet inserts, read beforehand like the DataSet holds them.
    const QueryResult rows =
        plant().conn->query(QStringLiteral("SELECT %1 FROM lote WHERE id <= %2 ORDER BY id")
                                .arg(QString::fromLatin1(kColumns))
                                .arg(kApplyRows));
    // The UTF-8 copies are made before the timed loop and stay alive until the statement is
    // finalized, as the SQLITE_STATIC binding below needs.
    std::vector<std::vector<QByteArray>> text(rows.rows.size(), std::vector<QByteArray>(12));
    for (size_t r = 0; r < rows.rows.size(); ++r)
        for (int c = 0; c < 12; ++c)
            if (rows.rows[r][size_t(c)].type() == FieldType::Text)
                text[r][size_t(c)] = rows.rows[r][size_t(c)].toString().toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "INSERT INTO destino(id, numero, descricao, peso, data_abate, placa, quantidade, valor,"
        " observacao, codigo, data_chegada, situacao) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
        " ?10, ?11, ?12)";
    // The statement is prepared once and reused by every iteration, so its compilation is not in
    // the measured time.
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        clearDestino();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            for (int c = 0; c < 12; ++c) {
                const Value& v = rows.rows[r][size_t(c)];
                switch (v.type()) {
                case FieldType::Integer:
                    sqlite3_bind_int64(st, c + 1, v.toInt());
                    break;
                case FieldType::Float:
                case FieldType::DateTime:
                    sqlite3_bind_double(st, c + 1, v.toDouble());
                    break;
                case FieldType::Text:
                    // SQLITE_STATIC makes SQLite keep the pointer without copying, so text must
                    // not be changed or resized while the statement is in use.
                    sqlite3_bind_text(st, c + 1, text[r][size_t(c)].constData(),
                                      int(text[r][size_t(c)].size()), SQLITE_STATIC);
                    break;
                default:
                    // Nulls are bound explicitly because bindings survive sqlite3_reset; without
                    // this the previous row's value would be inserted again.
                    sqlite3_bind_null(st, c + 1);
                    break;
                }
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(st);
}

void BM_ApplyDataSet(benchmark::State& state) {
    // ds receives a pointer to upd, so upd is declared first and outlives it.
    UpdateSql upd;
    upd.setInsertSql(
        {QStringLiteral("INSERT INTO destino(id, numero, descricao, peso, data_abate, placa, quantidade,"),
         QStringLiteral("  valor, observacao, codigo, data_chegada, situacao)"),
         QStringLiteral("VALUES (:ID, :NUMERO, :DESCRICAO, :PESO, :DATA_ABATE, :PLACA, :QUANTIDADE,"),
         QStringLiteral("  :VALOR, :OBSERVACAO, :CODIGO, :DATA_CHEGADA, :SITUACAO)")});
    const QueryResult rows =
        plant().conn->query(QStringLiteral("SELECT %1 FROM lote WHERE id <= %2 ORDER BY id")
                                .arg(QString::fromLatin1(kColumns))
                                .arg(kApplyRows));
    DataSet ds(plant().conn.get());
    // The condition matches no row, so the data set opens with its columns but empty, and the
    // appended rows are the whole of its content.
    ds.setSql(QStringLiteral("SELECT %1 FROM destino WHERE 1 = 0").arg(QString::fromLatin1(kColumns)));
    ds.setUpdateObject(&upd);
    for (auto _ : state) {
        state.PauseTiming();
        clearDestino();
        ds.close();
        ds.open();
        // Filling the cache happens with the timer paused; the timed part is the transaction,
        // applyUpdates() and the commit, matching what BM_ApplyRaw times.
        for (const auto& row : rows.rows) {
            ds.append();
            for (int c = 0; c < 12; ++c)
                ds.field(c).setValue(row[size_t(c)]);
            ds.post();
        }
        state.ResumeTiming();
        plant().conn->startTransaction();
        ds.applyUpdates();
        plant().conn->commit();
        state.PauseTiming();
        // The cached changes are marked as done after the database commit, outside the timing.
        ds.commitUpdates();
        state.ResumeTiming();
    }
}

// Address space of the process in kB (the first field of /proc/self/statm, in pages).
double addressSpaceKb() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0;
    statm >> pages;
    // Pages times page size gives bytes: 25,600 pages of 4,096 bytes are 102,400 kB. If the file
    // cannot be read, pages is 0 and so is the result.
    return pages * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_SmallDataSets(benchmark::State& state) {
    double reservedKb = 0;
    for (auto _ : state) {
        // Nothing left over from earlier opens to hide what the small ones take.
        releasePooledMemory();
        const double before = addressSpaceKb();
        // The vector belongs to one iteration, so its 50 data sets are gone before the next
        // iteration measures its starting point.
        std::vector<std::unique_ptr<DataSet>> sets;
        for (int i = 0; i < 50; ++i) {
            auto ds = std::make_unique<DataSet>(plant().conn.get());
            ds->setSql(
                QStringLiteral("SELECT %1 FROM lote WHERE id <= 2").arg(QString::fromLatin1(kColumns)));
            ds->open();
            sets.push_back(std::move(ds));
        }
        // Measured while all 50 data sets are still open. Each iteration overwrites the figure, so
        // the last one is reported.
        reservedKb = addressSpaceKb() - before;
        benchmark::DoNotOptimize(sets);
    }
    state.counters["reserved_mb"] = reservedKb / 1024.0;
    g_smallReservedMb = reservedKb / 1024.0;
}

BENCHMARK(BM_SmallDataSets)->Unit(benchmark::kMillisecond)->Iterations(3);
// MinTime adds "/min_time:1.000" to the reported name, and main() looks the times up by that full
// name; change both together.
BENCHMARK(BM_ReadBare)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadDataSet)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ApplyRaw)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ApplyDataSet)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the time per iteration of every run, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Aggregates are skipped, and a repeated benchmark keeps the time of its last run. Passing the
    // runs on to ConsoleReporter keeps the usual table on the console.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    plant();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing when either benchmark was filtered out or the denominator is zero. For
    // example, 60 ms over 40 ms prints 1.500.
    const auto ratio = [&](const char* name, const char* numerator, const char* denominator) {
        const auto n = reporter.times.find(numerator);
        const auto d = reporter.times.find(denominator);
        if (n != reporter.times.end() && d != reporter.times.end() && d->second > 0)
            std::printf("RATIO %s %.3f\n", name, n->second / d->second);
    };
    ratio("dataset_read", "BM_ReadDataSet/min_time:1.000", "BM_ReadBare/min_time:1.000");
    ratio("dataset_apply", "BM_ApplyDataSet/min_time:1.000", "BM_ApplyRaw/min_time:1.000");
    // This value is megabytes, not a quotient, though it shares the RATIO prefix.
    if (g_smallReservedMb >= 0) std::printf("RATIO dataset_small50_mb %.1f\n", g_smallReservedMb);
    benchmark::Shutdown();
    return 0;
}
