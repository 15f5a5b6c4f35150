// The Oracle dialect translator:
//   BM_TranslateCached   : a statement already translated (the cache lookup by text);
//   BM_TranslateUncached : the first translation of the same statement (tokenize, parse, write);
//   BM_TranslateLongChain: the first translation of a chain of N terms joined by + - * /, for
//                          N from 10,000 to 40,000 (the complexity line must say N, not N^2).
// Ends by printing "RATIO translate_cached_us <value>": the cached lookup in microseconds
// (CPU time; the build machines are shared).
#include "db/OracleTranslator.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// A schedule-window statement of the size the module builds line by line.
const QString kStatement = QStringLiteral(
    "SELECT /*PRG#3281*/ L.DATA, L.ID_ORDEM_COMPRA_GADO, L.ID_LOTE_ABATE, L.SEQUENCIA, L.NUMERO_LOTE,\n"
    "       L.SITUACAO_LOTE, L.DATA_INICIO, L.DATA_FIM, SUBSTR(L.OBSERVACOES, 1, 200) OBSERVACOES,\n"
    "       L.RASTREADO, L.USUARIO_FECHAMENTO,\n"
    "       TO_CHAR(L.DATA_FECHAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_FECHAMENTO,\n"
    "       NVL(L.EMERGENCIA, 0) EMERGENCIA, D.SIGLA, D.DESCRICAO \"Descrição Destino\",\n"
    "       VORNA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE) CURRAIS,\n"
    "       DECODE(L.RASTREADO, 1, 'R', NULL) || NVL(L.OBSERVACOES, '') OBS_RASTREADO,\n"
    "       (SELECT SUM(C.QUANTIDADE) FROM VORNA_PEC.LOTE_ABATE_CURRAL C\n"
    "         WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE\n"
    "  FROM VORNA_PEC.LOTE_ABATE L\n"
    "  LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE\n"
    "  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
    "/* Clausula WHERE */\n"
    " WHERE L.DATA = :DATA_ABATE\n"
    "   AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND NVL(O.ID_LINHA_PRODUCAO, 0) = :ID_LINHA_PRODUCAO\n"
    "   AND UPPER(D.DESCRICAO) LIKE '%ABATE%'\n"
    "/* Clausula ORDER BY */\n"
    " ORDER BY L.SEQUENCIA, L.NUMERO_LOTE");

db::OracleTranslator::FunctionLookup lookup() {
    return [](const QString& name) { return name == u"vorna.pkg_vorna.get_empresa"; };
}

void BM_TranslateCached(benchmark::State& state) {
    db::OracleTranslator translator(lookup());
    // Other statements in the cache too, as in a running module.
    for (int i = 0; i < 500; ++i)
        translator.translate(
            QStringLiteral("SELECT NUMERO_LOTE FROM VORNA_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = %1").arg(i));
    translator.translate(kStatement);
    // The caller's text is a copy of the statement, not the very same string.
    const QString text = QString(kStatement.constData(), kStatement.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.translate(text));
}
BENCHMARK(BM_TranslateCached)->Unit(benchmark::kMicrosecond);

void BM_TranslateUncached(benchmark::State& state) {
    const db::OracleTranslator translator(lookup());
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.translateUncached(kStatement));
}
BENCHMARK(BM_TranslateUncached)->Unit(benchmark::kMicrosecond);

void BM_TranslateLongChain(benchmark::State& state) {
    const db::OracleTranslator translator(lookup());
    static const char16_t* const kOps[] = {u" + ", u" - ", u" * ", u" / "};
    QString sql = QStringLiteral("SELECT DATA_FIM - DATA_INICIO");
    for (int64_t i = 1; i < state.range(0); ++i) {
        sql += QString::fromUtf16(kOps[i % 4]);
        sql += i % 11 == 0 ? QStringLiteral("QUANTIDADE") : QString::number(i % 9 + 1);
    }
    sql += QStringLiteral(" FROM VORNA_PEC.LOTE_ABATE");
    for (auto _ : state)
        benchmark::DoNotOptimize(translator.translateUncached(sql));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TranslateLongChain)
    ->RangeMultiplier(2)
    ->Range(10000, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Keeps the CPU time per iteration of each run, in microseconds.
class Recorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpuMicroseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                cpuMicroseconds[r.benchmark_name()] =
                    r.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Recorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto it = reporter.cpuMicroseconds.find("BM_TranslateCached");
    if (it != reporter.cpuMicroseconds.end()) std::printf("RATIO translate_cached_us %.4f\n", it->second);
    benchmark::Shutdown();
    return 0;
}
