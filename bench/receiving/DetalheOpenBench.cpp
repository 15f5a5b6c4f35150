// Opening the receiving detail of a purchase order with 40 receipts, 40 truck weighings and
// 40 producer invoices on a large synthetic plant:
//   receiving_detail_ms : median wall time of the window's showing (its nine data sets and the
//                         checks of its buttons), in milliseconds;
//   receiving_detail    : the same showing against the same translated statements stepped
//                         through the bare engine reading every column (CPU-time ratio).
// The plant is VORNA_BENCH_PLANT when set; otherwise the synthetic plant of VORNA_BENCH_YEARS
// years (5 unless set) beside this program, generated on the first run of either receiving
// benchmark. The order is added to the plant once.
#include "../BareStatement.h"
#include "../MedianReporter.h"
#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "receiving/RecebimentoGadoDetalheSql.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

// The rows under the order use kOrder + i as their ids, so the plant must have 990000001 to
// 990000041 free in the tables addOrder() fills.
constexpr qint64 kOrder = 990000001;
// addOrder() inserts this many receipts and BM_DetailWindow expects this many back. A plant that
// already holds the order keeps its old rows, so a new count needs a fresh plant or another
// kOrder.
constexpr int kPerOrder = 40;

// An empty VORNA_BENCH_PLANT counts as not given. The number of years is part of the file name, so
// each setting has its own plant: 5 gives planta-sintetica-5anos.db.
QString plantPath() {
    const QString given = qEnvironmentVariable("VORNA_BENCH_PLANT");
    if (!given.isEmpty()) return given;
    const int years = qEnvironmentVariableIsSet("VORNA_BENCH_YEARS")
                          ? qEnvironmentVariableIntValue("VORNA_BENCH_YEARS")
                          : 5;
    return QDir(QStringLiteral(VORNA_BENCH_DIR))
        .filePath(QStringLiteral("planta-sintetica-%1anos.db").arg(years));
}

// Takes SQLite's own SQL, untranslated. That is why the table names are quoted here, schema and
// dot included, as one identifier.
void native(db::Connection& c, const QString& sql) {
    c.executeNative(sql);
}

// The order of the benchmark, in the middle of the history, on the first company's first line.
void addOrder(db::Connection& c, double day) {
    // The plant file is kept between runs, so an order stored by an earlier run ends the function
    // here instead of being inserted twice.
    db::Statement exists = c.prepareNative(
        QStringLiteral("SELECT 1 FROM \"vorna_pec.ordem_compra_gado\" WHERE id_ordem_compra_gado = %1")
            .arg(kOrder));
    if (exists.next()) return;
    // The order and everything under it are committed together, so an order found by the check
    // above has its receipts, weighings and invoices too.
    db::Transaction tx(c);
    const QString d = QString::number(day, 'f', 0);
    // SQLite works out the purchase date from the day number: with day 45123 the slaughter date is
    // 45123 and the purchase date 45120.
    native(c,
           QStringLiteral(
               "INSERT INTO \"vorna_pec.ordem_compra_gado\"(id_ordem_compra_gado, codigo_empresa, "
               "id_linha_producao, data_compra, data_abate, id_entidade_proprietario, id_propriedade_rural, "
               "situacao, valor_total, pesar_balanca) VALUES (%1, 1, 1, %2 - 3, %2, 1, 1, 'AP', 1, 1)")
               .arg(kOrder)
               .arg(d));
    // Each pass adds one weighing, one receipt with its item and one invoice with its item, all
    // under the same id. With i = 1 that id is 990000002 in all five tables.
    for (int i = 1; i <= kPerOrder; ++i) {
        const qint64 id = kOrder + i;
        // The loading time is 0.4 of a day, 9 h 36 min, before arrival, and the net weight agrees
        // with the other two: 27000 - 17000 = 10000.
        native(c, QStringLiteral(
                      "INSERT INTO \"vorna_pec.pesagem_gado\"(id_pesagem_gado, id_ordem_compra_gado, data, "
                      "placa_caminhao, uf_placa, km_rodado, data_embarque, data_chegada, motorista, "
                      "quantidade_bovino, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido, "
                      "balanceiro, observacao) VALUES (%1, %2, %3, 'ABC1D23', 'SP', 120, %3 - 0.4, %3, "
                      "'Motorista %4', 20, 27000, %3, 17000, %3, 10000, 'VORNA', 'Viagem %4')")
                      .arg(id)
                      .arg(kOrder)
                      .arg(d)
                      .arg(i));
        // %1 fills both the receipt's own id and id_pesagem_gado, which ties receipt i to weighing
        // i.
        native(c, QStringLiteral(
                      "INSERT INTO \"vorna_pec.recebimento_gado\"(id_recebimento_gado, id_ordem_compra_gado, "
                      "conferente, data_emissao, id_propriedade_rural, id_entidade_proprietario, "
                      "id_pesagem_gado, meio_transporte, pecuarista_principal, sequencial_transportadora, "
                      "km_recebimento, km_negociado, data_chegada, placa_caminhao, uf_placa, "
                      "codigo_tipo_frota, equipamento_codigo, observacao) VALUES (%1, %2, 'VORNA', %3, 1, "
                      "1, %1, 'CA', 0, 1, 120, 0, %3, 'ABC1D23', 'SP', 1, 1, 'Recebimento %4')")
                      .arg(id)
                      .arg(kOrder)
                      .arg(d)
                      .arg(i));
        // The species alternates: odd i gives 2 and even i gives 1, so the 40 receipts split into
        // 20 of each.
        native(c, QStringLiteral("INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, "
                                 "id_recebimento_gado, id_especie_gado, quantidade) VALUES (%1, %1, %2, 20)")
                      .arg(id)
                      .arg(i % 2 + 1));
        // %1 also fills id_recebimento_gado, giving each receipt its own invoice. The invoice
        // numbers run from 700001 to 700040.
        native(c, QStringLiteral(
                      "INSERT INTO \"vorna_pec.nota_fiscal_produtor\"(id_nota_fiscal_produtor, "
                      "id_ordem_compra_gado, id_recebimento_gado, codigo_empresa, id_entidade, "
                      "id_propriedade_rural, codigo_natureza_operacao, numero_nota_fiscal_produtor, serie, "
                      "especie, modelo_documento_fiscal, data_emissao, data_entrada, valor_total) VALUES "
                      "(%1, %2, %1, 1, 1, 1, 1101, %3, '1', 'NFP', 4, %4, %4, 63000)")
                      .arg(id)
                      .arg(kOrder)
                      .arg(700000 + i)
                      .arg(d));
        // The single item repeats the receipt's species and quantity of 20, and its value equals
        // the invoice total of 63000.
        native(c, QStringLiteral(
                      "INSERT INTO \"vorna_pec.item_nota_fiscal_produtor\"(id_item_nota_fiscal_produtor, "
                      "id_nota_fiscal_produtor, id_especie_gado, quantidade, valor) VALUES (%1, %1, %2, 20, "
                      "63000)")
                      .arg(id)
                      .arg(i % 2 + 1));
    }
    tx.commit();
}

// list is declared after component and so is destroyed before it; its data sets use the connection
// that component owns.
struct Plant {
    std::unique_ptr<vorna::DatabaseComponent> component;
    std::unique_ptr<receiving::TF_RecebimentoGado> list;
    double day = 0;
    db::Connection& conn() const { return component->connection(); }
};

// Built on the first call and shared by the benchmarks. It needs a QApplication to exist already,
// because it creates the list window.
Plant& plant() {
    static Plant p = [] {
        Plant made;
        const QString path = plantPath();
        // Looked up before the connection is opened, since opening creates a missing file and the
        // answer would then always be yes.
        const bool exists = QFileInfo::exists(path);
        {
            // This connection lives in its own block and is closed at the end of it, before the
            // component opens the same file.
            auto c = db::Connection::open(path);
            server::install(*c);
            if (!exists) {
                const int years = qEnvironmentVariableIsSet("VORNA_BENCH_YEARS")
                                      ? qEnvironmentVariableIntValue("VORNA_BENCH_YEARS")
                                      : 5;
                std::fprintf(stderr, "generating a %d-year synthetic plant in %s ...\n", years,
                             qPrintable(path));
                server::SyntheticOptions o;
                // Years are counted as 365 days without leap days: 5 years give 1825 days.
                o.days = years * 365;
                const auto report = server::generateSyntheticPlant(*c, o);
                std::fprintf(stderr, "%lld rows in %.1f s\n", static_cast<long long>(report.rows),
                             report.seconds);
            }
            // The benchmark's own order is left out, so the date range comes from the plant's
            // history.
            const double last = std::floor(
                c->scalar(QStringLiteral("select max(data_abate) d from vorna_pec.ordem_compra_gado where "
                                         "id_ordem_compra_gado <> %1")
                              .arg(kOrder))
                    .toDouble());
            const double first = std::floor(
                c->scalar(QStringLiteral("select min(data_abate) d from vorna_pec.ordem_compra_gado"))
                    .toDouble());
            // Days 45000 and 46825 give floor(45912.5) = 45912. The day is computed again in every
            // run while the order is stored once, so the formula must keep giving the same day or
            // the list will be searched on the wrong date.
            made.day = std::floor((first + last) / 2);
            addOrder(*c, made.day);
        }
        // The module's connection, as the host hands it over, with the session company.
        made.component = std::make_unique<vorna::DatabaseComponent>();
        made.component->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=VORNA")});
        made.component->open();
        server::InstallOptions options;
        // The first install() on this file has already run with the default options; this one
        // serves the component's connection, with its user.
        options.createOrUpgrade = false;
        options.user = QStringLiteral("VORNA");
        server::install(made.conn(), options);
        // Company 1 is the one addOrder() writes into the order and its invoices.
        made.conn().setSessionValue(QStringLiteral("EMPRESA"), db::Value(1));
        // The list on the order's line and day, positioned on it.
        made.list = std::make_unique<receiving::TF_RecebimentoGado>();
        // The order of the calls matters: the company data set is opened, line and date are set,
        // the search runs on them, and only then is there a row for locate() to find.
        made.list->Q_Empresa->setConnection(&made.conn());
        made.list->Q_Empresa->open();
        made.list->DBLookupComboBox1->setKeyValue(db::Value(1));
        made.list->AdrockDateTimeEdit1->setDate(db::fromDayNumber(made.day).date());
        made.list->B_LocalizaClick();
        made.list->MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(kOrder));
        made.list->detalhe()->setMaster(made.list->MainTable);
        return made;
    }();
    return p;
}

// The statements one showing of the detail runs, with their parameters.
struct Step {
    // The lines of one statement; BM_DetailBare joins them with newlines before translating.
    QStringList sql;
    db::Params params;
};
// Both BM_DetailDataSets and BM_DetailBare run this list. It has to follow what BM_DetailWindow
// does, or the ratio would compare different work.
std::vector<Step> showingStatements(const Plant& p) {
    namespace s = receiving::sql::detalhe;
    // One set serves all the order's statements, as both users of the list skip names that a
    // statement does not have. A double holds 990000001 exactly.
    const db::Params order{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), double(kOrder)},
                           {QStringLiteral("ID_ORDEM_COMPRA"), double(kOrder)},
                           {QStringLiteral("ID_PESAGEM_GADO"), 0.0}};
    const db::Params company{{QStringLiteral("CODIGO_EMPRESA"), 1.0}};
    (void)p;
    // VerificaExisteEscalaAbate is listed twice on purpose, to count as two executions. The last
    // two entries match the data sets that BM_DetailWindow opens itself after FormShow().
    return {
        {s::Q_Pesagem(), order},
        {s::Q_Recebimento(), order},
        {s::VerificaExisteEscalaAbate(), order},
        {s::Q_NotaFiscal(), order},
        {s::MascaraNumeroDocumento(), company},
        {{QStringLiteral("SELECT CODIGO_PAIS_EMPRESA FROM VORNA.CONFIG_VORNA")}, {}},
        {s::Q_TotalNota(), order},
        {s::Q_Total_Recebimento(), order},
        {s::Q_Consulta_Acerto(), order},
        {s::Q_Parametro(), company},
        {s::VerificaExisteEscalaAbate(), order},
        {s::Q_VerificaSituacao(), {{QStringLiteral("ID_PROPRIEDADE_RURAL"), 1.0}}},
        {s::Q_Transacao(), {}},
    };
}

// The showing as the user gets it: FormShow of the real window.
void BM_DetailWindow(benchmark::State& state) {
    Plant& p = plant();
    receiving::TF_RecebimentoGadoDetalhe& d = *p.list->detalhe();
    int64_t rows = 0;
    for (auto _ : state) {
        d.FormShow();
        // The two data sets FormShow leaves to the receipt checks and the closing.
        for (db::DataSet* q : {d.Q_VerificaSituacao, d.Q_Transacao}) {
            // Closed first so that open() runs the statement again in every iteration.
            q->close();
            if (q == d.Q_VerificaSituacao) q->setParam(QStringLiteral("ID_PROPRIEDADE_RURAL"), 1.0);
            q->open();
        }
        // With 40 weighings, 40 receipts and 40 invoices this adds 120 per showing. The other two
        // benchmarks count the rows of all their statements, so their "rows" counters are not
        // comparable with this one.
        rows += d.Q_Pesagem->recordCount() + d.Q_Recebimento->recordCount() + d.Q_NotaFiscal->recordCount();
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
    // Guards against timing an empty window, for instance when the list was not positioned on the
    // order.
    if (d.Q_Recebimento->recordCount() != kPerOrder)
        state.SkipWithError("the order's receipts were not read");
}

// The same statements as data sets and queries, without the window.
void BM_DetailDataSets(benchmark::State& state) {
    Plant& p = plant();
    // The data sets are created once and reused; each iteration times closing, setting parameters
    // and opening.
    std::vector<std::pair<std::unique_ptr<db::DataSet>, db::Params>> sets;
    for (const Step& step : showingStatements(p)) {
        auto ds = std::make_unique<db::DataSet>(&p.conn());
        ds->setSql(step.sql);
        sets.emplace_back(std::move(ds), step.params);
    }
    int64_t rows = 0;
    for (auto _ : state) {
        for (auto& [ds, params] : sets) {
            ds->close();
            // setParam() is called just for the names the statement has, because the shared
            // parameter sets carry more than each one uses.
            for (const auto& [name, value] : params.items())
                if (ds->findParam(name)) ds->setParam(name, value);
            ds->open();
            rows += ds->recordCount();
        }
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

// The same statements through the bare engine, as a showing must run them: prepared from
// their translated text (the translation itself is cached by the connection), bound, stepped
// reading every column of every row, finalized.
void BM_DetailBare(benchmark::State& state) {
    Plant& p = plant();
    sqlite3* db = p.conn().handle();
    struct Text {
        QByteArray sql;
        db::Params params;
    };
    // The translated texts are collected before the loop, so translation is not part of the
    // measured time.
    std::vector<Text> texts;
    for (const Step& step : showingStatements(p))
        texts.push_back({p.conn().translator().translate(step.sql.join(u'\n'))->sql.toUtf8(), step.params});
    int64_t rows = 0;
    for (auto _ : state) {
        for (const Text& t : texts) {
            sqlite3_stmt* st = nullptr;
            // A statement that does not compile ends the whole benchmark with SQLite's message, so
            // no time is reported for a partial list.
            if (sqlite3_prepare_v2(db, t.sql.constData(), int(t.sql.size()), &st, nullptr) != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db));
                return;
            }
            for (const auto& [name, value] : t.params.items()) {
                // SQLite knows a named parameter with its prefix, so ID_PESAGEM_GADO is looked up
                // as :ID_PESAGEM_GADO. Index 0 means the statement has no such parameter. Binding
                // a double still matches integer keys, since SQLite compares the two by numeric
                // value.
                const QByteArray bind = ':' + name.toUtf8();
                const int index = sqlite3_bind_parameter_index(st, bind.constData());
                if (index > 0) sqlite3_bind_double(st, index, value.toDouble());
            }
            rows += vorna::bench::readAllRows(st);
            sqlite3_finalize(st);
        }
    }
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

// MedianReporter stores nothing but the "median" aggregates, which exist because of Repetitions.
// It keys them by function name, so main() finds "BM_DetailBare" without the suffixes that MinTime
// and Repetitions add.
BENCHMARK(BM_DetailBare)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
// Appears in the console table but in no RATIO line; it shows how much of the window's time
// belongs to the data sets.
BENCHMARK(BM_DetailDataSets)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DetailWindow)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

using RatioReporter = vorna::bench::MedianReporter;

} // namespace

int main(int argc, char** argv) {
    // Must be set before the QApplication is constructed, as that is when Qt loads its platform
    // plugin. With "offscreen" the windows need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Generating the plant and preparing the window happen here, before the first benchmark
    // starts.
    const Plant& p = plant();
    std::printf("plant %s, order %lld of %s\n", qPrintable(plantPath()), static_cast<long long>(kOrder),
                qPrintable(db::fromDayNumber(p.day).date().toString(QStringLiteral("dd/MM/yyyy"))));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Checks for presence first, because operator[] on the map would add a missing benchmark with
    // a time of 0.
    const auto has = [&](const char* name) { return reporter.cpu.count(name) > 0; };
    // The figure is in milliseconds because the benchmarks are registered with that unit.
    if (has("BM_DetailWindow"))
        std::printf("RATIO receiving_detail_ms %.2f\n", reporter.real["BM_DetailWindow"]);
    // Needs both benchmarks, so a filtered run may print just the line above. For example, 12 ms
    // of CPU time over 8 ms prints 1.500.
    if (has("BM_DetailWindow") && has("BM_DetailBare") && reporter.cpu["BM_DetailBare"] > 0)
        std::printf("RATIO receiving_detail %.3f\n",
                    reporter.cpu["BM_DetailWindow"] / reporter.cpu["BM_DetailBare"]);
    benchmark::Shutdown();
    // The static Plant would otherwise be destroyed after app, and widgets must not outlive the
    // QApplication. The list goes first because it uses the component's connection.
    plant().list.reset();
    plant().component.reset();
    return 0;
}
