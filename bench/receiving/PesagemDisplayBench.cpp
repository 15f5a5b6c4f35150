// The truck weighing window's display on a real pseudo-terminal, window offscreen on the demo
// plant: from the last byte of a stable frame written by the scale side to the weight shown in
// the window's display (its label holds the new weight), wall clock (a latency is time waited),
// median of 300 frames. Two weights alternate, so that every frame changes what is shown.
//   RATIO weighing_window_display_median_ms     the median, in milliseconds
//   RATIO weighing_window_display_vs_20ms_target the median over 20 ms (target: at most 1)
#include "ScaleDisplayBench.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/TF_RecebimentoGadoDetalhePesagem.h"

namespace {

double g_medianMs = -1;

void BM_WindowDisplayLatency(benchmark::State& state) {
    vorna::bench::StationOnPty station;
    const char* error = nullptr;
    if (!station.open(error)) {
        state.SkipWithError(error);
        return;
    }
    receiving::TF_RecebimentoGadoDetalhe& detalhe = *station.detalhe;
    std::unique_ptr<QObject> child = receiving::createChildWindow(receiving::child::kPesagem, &detalhe);
    auto* window = qobject_cast<receiving::TF_RecebimentoGadoDetalhePesagem*>(child.get());
    if (!window) {
        state.SkipWithError("the weighing window is not registered");
        return;
    }
    window->MainTable = detalhe.Q_Pesagem;
    window->MainTable->insert();
    window->show(); // opens the station's scale, as the detail's call does
    QApplication::processEvents();
    if (!window->balanca().isConnected()) {
        state.SkipWithError("the window did not open the pseudo-terminal");
        return;
    }
    const std::vector<double> samples =
        vorna::bench::measureDisplay(state, window->balanca(), window->lbPeso, station.master);
    if (!samples.empty()) g_medianMs = samples[samples.size() / 2];
    window->close();
}
BENCHMARK(BM_WindowDisplayLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return vorna::bench::runDisplayBenchmarks(argc, argv, "weighing_window_display", &g_medianMs);
}
