// The module works in the host's session through the handle (db::Connection::wrap joins it).
// Each pair measures the host's own connection (Owner) against the module's joined one
// (Joined), CPU time, on a plant file with a few hundred server functions registered:
//   BM_FirstTranslation*: translating a list-window statement (function names looked up);
//   BM_SessionValue*    : one session value read (a package variable);
//   BM_Procedure*       : one server procedure call with an OUT argument.
#include "db/Connection.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString kStatement = QStringLiteral(
    "SELECT /*PRG#3281*/ L.DATA, L.ID_ORDEM_COMPRA_GADO, L.ID_LOTE_ABATE, L.SEQUENCIA, L.NUMERO_LOTE,\n"
    "       L.SITUACAO_LOTE, L.DATA_INICIO, L.DATA_FIM, SUBSTR(L.OBSERVACOES, 1, 200) OBSERVACOES,\n"
    "       NVL(L.EMERGENCIA, 0) EMERGENCIA, D.SIGLA, D.DESCRICAO \"Descrição Destino\",\n"
    "       VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE) CURRAIS,\n"
    "       VORNA.PKG_VORNA.GET_EMPRESA EMPRESA\n"
    "  FROM VORNA_PEC.LOTE_ABATE L\n"
    "  LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
    "  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    " WHERE L.DATA = :DATA_ABATE\n"
    "   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    " ORDER BY L.SEQUENCIA, L.NUMERO_LOTE");

struct Plant {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> host;
    std::unique_ptr<db::Connection> module;
    Plant() {
        host = db::Connection::open(dir.filePath(QStringLiteral("planta.db")));
        const auto none = [](db::Connection&, const std::vector<db::Value>&) { return db::Value(1); };
        host->registerFunction(QStringLiteral("vorna_pec.pkg_lote_abate.currais"), 1, none);
        host->registerFunction(QStringLiteral("vorna.pkg_vorna.get_empresa"), 0, none);
        for (int i = 0; i < 200; ++i)
            host->registerFunction(QStringLiteral("vorna_pec.pkg_outro.funcao_%1").arg(i), 1, none);
        host->registerProcedure(
            QStringLiteral("vorna_pec.pkg_lote.dobro"),
            [](db::Connection&, db::CallArgs& a) { a.setOut(1, db::Value(a.at(0).toInt() * 2)); });
        host->setSessionValue(QStringLiteral("EMPRESA"), 1);
        module = db::Connection::wrap(host->handle());
    }
    db::Connection& of(bool joined) { return joined ? *module : *host; }
};

Plant& plant() {
    static Plant p;
    return p;
}

void firstTranslation(benchmark::State& state, bool joined) {
    db::Connection& c = plant().of(joined);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.translator().translateUncached(kStatement));
}

void sessionValue(benchmark::State& state, bool joined) {
    db::Connection& c = plant().of(joined);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.sessionValue(QStringLiteral("EMPRESA")));
}

void procedure(benchmark::State& state, bool joined) {
    db::Connection& c = plant().of(joined);
    const QString block = QStringLiteral("BEGIN VORNA_PEC.PKG_LOTE.DOBRO(:A, :B); END;");
    db::Params p{{QStringLiteral("A"), 21}, {QStringLiteral("B"), db::Value()}};
    for (auto _ : state)
        c.execute(block, p);
}

} // namespace

BENCHMARK_CAPTURE(firstTranslation, Owner, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(firstTranslation, Joined, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sessionValue, Owner, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sessionValue, Joined, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(procedure, Owner, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(procedure, Joined, true)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
