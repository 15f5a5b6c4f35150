// The printed receipt schedule of a 400-lot day on a large synthetic plant:
//   escala_relatorio_ms      : median wall time from "&OK" of the kind dialog (layout A,
//                              "Recebimento") to the PDF written: the data set opened, the
//                              report laid out, the preview shown with its first page, the PDF;
//   escala_relatorio_dataset : the report's data set opened and read (Q_EscalaAbate_Rec) against
//                              its translated statement stepped through the bare engine reading
//                              every column (CPU-time ratio).
// The plant is VORNA_BENCH_PLANT when set; otherwise the schedule benchmark's synthetic plant of
// VORNA_BENCH_YEARS years (5 unless set), generated once beside this program and kept.
#include "../BareStatement.h"
#include "../MedianReporter.h"
#include "SchedulePlant.h"
#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "framework/TF_Preview.h"
#include "framework/TPreviewViewer.h"
#include "reports/PageRenderer.h"
#include "schedule/EscalaAbateRelatorios.h"
#include "schedule/TF_AlteraEscalaAbate.h"
#include "schedule/TF_SelTipoEscalaAbate.h"
#include "server/Native.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"
#include "services/Clock.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

struct Bench : vorna::bench::SchedulePlant {
    std::unique_ptr<vorna::test::ScopedScriptedDialogs> dialogs;
    std::unique_ptr<schedule::TF_AlteraEscalaAbate> window;
    QTemporaryDir out;
};

Bench& bench() {
    static Bench b = [] {
        Bench made;
        static_cast<vorna::bench::SchedulePlant&>(made) =
            vorna::bench::openSchedulePlant([](db::Connection& c) {
                // The receipt schedule prints every lot of the day.
                server::nativeScalar(
                    c, QStringLiteral("UPDATE \"vorna.config_vorna\" SET layout_escala_abate = 'A'"));
                server::nativeScalar(
                    c, QStringLiteral("UPDATE \"vorna_pec.parametros\" SET "
                                      "imprime_somente_lote_integral = 0, fechamento_escala_abate = 0 "
                                      "WHERE codigo_empresa = 1"));
            });
        made.dialogs = std::make_unique<vorna::test::ScopedScriptedDialogs>();
        (*made.dialogs)->setShowWindows(true, QSize(1000, 700));
        made.window = std::make_unique<schedule::TF_AlteraEscalaAbate>();
        made.window->show();
        return made;
    }();
    return b;
}

// "&OK" on the kind dialog to the PDF written from the preview.
void BM_ReceiptScheduleToPdf(benchmark::State& state) {
    Bench& b = bench();
    const QString pdf = b.out.filePath(QStringLiteral("escala.pdf"));
    schedule::TF_SelTipoEscalaAbate dialog(b.window.get());
    dialog.RBtn_Recebimento->setChecked(true);
    size_t pages = 0;
    for (auto _ : state) {
        (*b.dialogs)->onModal([&](QWidget* w) {
            auto* preview = qobject_cast<framework::TF_Preview*>(w);
            if (preview) {
                const reports::Document& doc = preview->ppViewer1->document();
                pages = doc.pages.size();
                reports::writePdf(doc, pdf);
            }
            return vorna::Dialogs::ModalResult::Cancel;
        });
        dialog.SpeedButton2->trigger();
    }
    if (dialog.ultimaEscolha.dataSet != QLatin1String("Q_EscalaAbate_Rec"))
        state.SkipWithError("the receipt schedule of layout A was not printed");
    state.counters["pages"] = double(pages);
    state.counters["lots"] = double(dialog.dataSet(QStringLiteral("Q_EscalaAbate_Rec"))->recordCount());
}

// The data set alone: closed, given its parameters, opened and read to the end.
void BM_ReceiptDataSet(benchmark::State& state) {
    Bench& b = bench();
    db::DataSet q(&b.conn());
    q.setSql(schedule::relatorios::dataSetSql(QStringLiteral("Q_EscalaAbate_Rec")));
    for (auto _ : state) {
        q.close();
        q.setParam(QStringLiteral("DATA_ABATE"), db::Value::dateTime(b.day));
        q.setParam(QStringLiteral("CODIGO_EMPRESA"), db::Value(1.0));
        q.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(1.0));
        q.open();
        for (q.first(); !q.eof(); q.next())
            benchmark::DoNotOptimize(q.value(QStringLiteral("QUANTIDADE")));
    }
    state.counters["rows"] = double(q.recordCount());
}

// Its statement, translated once, stepped through the bare engine reading every column.
void BM_ReceiptBare(benchmark::State& state) {
    Bench& b = bench();
    sqlite3* db = b.conn().handle();
    const QByteArray text =
        b.conn()
            .translator()
            .translate(schedule::relatorios::dataSetSql(QStringLiteral("Q_EscalaAbate_Rec")))
            ->sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    const std::map<std::string, double> values{
        {":DATA_ABATE", b.day}, {":CODIGO_EMPRESA", 1.0}, {":ID_LINHA_PRODUCAO", 1.0}};
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(st);
        vorna::bench::bindByName(st, values);
        rows += vorna::bench::readAllRows(st);
    }
    sqlite3_finalize(st);
    state.counters["rows"] = benchmark::Counter(double(rows), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ReceiptBare)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReceiptDataSet)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReceiptScheduleToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

using RatioReporter = vorna::bench::MedianReporter;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qargc = 1;
    static char arg0[] = "bench_schedule_reports";
    static char* qargv[] = {arg0, nullptr};
    QApplication app(qargc, qargv);
    benchmark::Initialize(&argc, argv);
    Bench& b = bench();
    std::printf("plant %s, line 1, day %s\n", qPrintable(vorna::bench::schedulePlantPath()),
                qPrintable(db::fromDayNumber(b.day).date().toString(QStringLiteral("dd/MM/yyyy"))));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto has = [&](const char* name) { return reporter.cpu.count(name) > 0; };
    if (has("BM_ReceiptScheduleToPdf"))
        std::printf("RATIO escala_relatorio_ms %.2f\n", reporter.real["BM_ReceiptScheduleToPdf"]);
    if (has("BM_ReceiptDataSet") && has("BM_ReceiptBare") && reporter.cpu["BM_ReceiptBare"] > 0)
        std::printf("RATIO escala_relatorio_dataset %.3f\n",
                    reporter.cpu["BM_ReceiptDataSet"] / reporter.cpu["BM_ReceiptBare"]);
    b.window.reset();
    b.dialogs.reset();
    b.component.reset();
    benchmark::Shutdown();
    return 0;
}
