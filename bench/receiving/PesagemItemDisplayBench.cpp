// The receipt weighing window's display on a real pseudo-terminal, window offscreen on the demo
// plant, opened from the receipt entry for a new item: from the last byte of a stable frame
// written by the scale side to the weight shown in the window's display (its gross label holds
// the new weight), wall clock (a latency is time waited), median of 300 frames. Two weights
// alternate, so that every frame changes what is shown.
//   RATIO batch_weighing_display_median_ms     the median, in milliseconds
//   RATIO batch_weighing_display_vs_20ms_target the median over 20 ms (target: at most 1)
#include "ScaleDisplayBench.h"
#include "db/ConnectionRegistry.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoPesagem.h"

namespace {

double g_medianMs = -1;

void BM_BatchDisplayLatency(benchmark::State& state) {
    vorna::bench::StationOnPty station;
    const char* error = nullptr;
    if (!station.open(error)) {
        state.SkipWithError(error);
        return;
    }
    receiving::TF_RecebimentoGadoDetalhe& detalhe = *station.detalhe;
    // The receipt entry of the order's first receipt, and the weighing of a new item from it.
    std::unique_ptr<QObject> entryObject =
        receiving::createChildWindow(receiving::child::kRecebimento, &detalhe);
    auto* entry = dynamic_cast<receiving::TF_RecebimentoGadoDetalheRecebimento*>(entryObject.get());
    if (!entry) {
        state.SkipWithError("the receipt entry is not registered");
        return;
    }
    entry->Q_Item->close();
    db::useConnection(*entry->Q_Item);
    entry->Q_Item->setParam(QStringLiteral("ID_RECEBIMENTO_GADO"),
                            detalhe.Q_Recebimento->value(QStringLiteral("Número Recebimento")));
    entry->Q_Item->open();
    std::unique_ptr<QObject> child =
        receiving::createChildWindow(QStringLiteral("TF_RecebimentoGadoDetalheRecebimentoPesagem"), entry);
    auto* window = qobject_cast<receiving::TF_RecebimentoGadoDetalheRecebimentoPesagem*>(child.get());
    if (!window) {
        state.SkipWithError("the receipt weighing window is not registered");
        return;
    }
    window->MainTable = entry->Q_Item;
    window->MainTable->insert();
    window->show(); // opens the station's scale, as the entry's call does
    QApplication::processEvents();
    if (!window->balanca().isConnected()) {
        state.SkipWithError("the window did not open the pseudo-terminal");
        return;
    }
    const std::vector<double> samples =
        vorna::bench::measureDisplay(state, window->balanca(), window->lblPesoBruto, station.master);
    if (!samples.empty()) g_medianMs = samples[samples.size() / 2];
    window->close();
    child.reset();
    entry->Q_Item->cancel();
}
BENCHMARK(BM_BatchDisplayLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return vorna::bench::runDisplayBenchmarks(argc, argv, "batch_weighing_display", &g_medianMs);
}
