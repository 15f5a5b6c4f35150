// What the documentation check costs on a large plant:
//   doccheck_store_ms : storing a check (the order's older checks that no receipt uses deleted,
//                       the new one inserted), median wall time in milliseconds, with two older
//                       checks on the order, one of them used by a receipt; rolled back after
//                       each run so that every run does the same work;
//   logon_ms          : the plant server's answer to a supervisor's logon (a stretched hash of
//                       the password), median wall time in milliseconds.
// The plant is VORNA_BENCH_PLANT when set; otherwise a synthetic plant of VORNA_BENCH_YEARS years
// (5 unless set) is generated once beside this program and kept for later runs.
#include "db/Connection.h"
#include "db/Logon.h"
#include "receiving/TCF_RecebimentoConferenciaDocumentacao.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using receiving::TCF_RecebimentoConferenciaDocumentacao;

struct Plant {
    std::unique_ptr<db::Connection> conn;
    qint64 order = 0;
};

int years() {
    return qEnvironmentVariableIsSet("VORNA_BENCH_YEARS") ? qEnvironmentVariableIntValue("VORNA_BENCH_YEARS")
                                                          : 5;
}

Plant& plant() {
    static Plant p = [] {
        Plant made;
        QString path = qEnvironmentVariable("VORNA_BENCH_PLANT");
        if (path.isEmpty())
            path = QDir(QStringLiteral(VORNA_BENCH_DIR))
                       .filePath(QStringLiteral("planta-sintetica-%1anos.db").arg(years()));
        const bool exists = QFileInfo::exists(path);
        made.conn = db::Connection::open(path);
        server::install(*made.conn);
        if (!exists) {
            std::fprintf(stderr, "generating a %d-year synthetic plant in %s ...\n", years(),
                         qPrintable(path));
            server::SyntheticOptions o;
            o.days = years() * 365;
            server::generateSyntheticPlant(*made.conn, o);
        }
        // An order with receipts in the middle of the history.
        const db::QueryResult r = made.conn->query(QStringLiteral(
            "SELECT MIN(ID_ORDEM_COMPRA_GADO) O FROM VORNA_PEC.RECEBIMENTO_GADO WHERE "
            "ID_RECEBIMENTO_GADO >= (SELECT MAX(ID_RECEBIMENTO_GADO) / 2 FROM VORNA_PEC.RECEBIMENTO_GADO)"));
        made.order = r.rows.at(0).at(0).toInt();
        return made;
    }();
    return p;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void insertCheck(db::Connection& c, qint64 id, qint64 order, int aceita) {
    c.execute(QStringLiteral(
                  "INSERT INTO VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA (ID_RECEBIMENTO_GADO_ASSINATURA, "
                  "ID_PECUARISTA_ASSINATURA, ID_ORDEM_COMPRA_GADO, DATA_CONFERENCIA, DOCUMENTACAO_ACEITA) "
                  "VALUES (:ID, 1, :O, SYSDATE, :A)"),
              db::Params{{QStringLiteral("ID"), db::Value(id)},
                         {QStringLiteral("O"), db::Value(order)},
                         {QStringLiteral("A"), aceita}});
}

void BM_StoreCheck(benchmark::State& state) {
    Plant& p = plant();
    db::Connection& c = *p.conn;
    const QString exclui =
        TCF_RecebimentoConferenciaDocumentacao::excluiConferenciasAnterioresSql().join(u'\n');
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        c.startTransaction();
        insertCheck(c, 990001, p.order, 1);
        insertCheck(c, 990002, p.order, 0);
        c.execute(
            QStringLiteral("UPDATE VORNA_PEC.RECEBIMENTO_GADO SET ID_RECEBIMENTO_GADO_ASSINATURA = 990001 "
                           "WHERE ID_ORDEM_COMPRA_GADO = :O"),
            db::Params{{QStringLiteral("O"), db::Value(p.order)}});
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        c.execute(exclui, db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), db::Value(p.order)}});
        insertCheck(c, 990003, p.order, 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        c.rollback();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(ms);
    std::printf("RATIO doccheck_store_ms %.3f\n", median(ms));
}
BENCHMARK(BM_StoreCheck)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_Logon(benchmark::State& state) {
    db::Connection& c = *plant().conn;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // A wrong password costs what a right one does: the hash is computed either way.
        benchmark::DoNotOptimize(db::logon::check(c, QStringLiteral("SUPERVISOR"), QStringLiteral("errada")));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("RATIO logon_ms %.3f\n", median(ms));
}
BENCHMARK(BM_Logon)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
