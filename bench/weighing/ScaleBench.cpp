// Speed of the scale driver: frames parsed per second by each routine (against what a
// 9600-baud line can carry) and the time from the last byte of a frame written to a
// pseudo-terminal to the reader's report.

#include "weighing/Balanca.h"
#include "weighing/PacketSplitter.h"
#include "weighing/Pesagem.h"
#include "weighing/ScaleReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace weighing;

namespace {

// 9600 baud, 10 bits a character.
constexpr double kLineCharsPerSecond = 960.0;

std::map<std::string, double> g_framesPerSecond;
std::map<std::string, int> g_frameLength;
double g_latencyMedianMs = -1;

template <typename Fn>
void timed(benchmark::State& state, const std::string& name, int frameLength, Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        fn();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations());
    if (seconds > 0) g_framesPerSecond[name] = double(state.iterations()) / seconds;
    g_frameLength[name] = frameLength;
}

TParametrizacaoPeriferico model(const char* name) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("M");
    p.Balanca = QString::fromLatin1(name);
    p.CaracterInicio = 2;
    p.CaracterFim = 13;
    p.PosicoesInicioEstab = 2;
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 6;
    p.CaracterEstab = QStringLiteral("E");
    p.QuantidadeVerificacaoPeso = 3;
    p.MascaraStringPeso = QStringLiteral("#,##0");
    return p;
}

void BM_Generic(benchmark::State& state) {
    TBalanca b;
    b.setPosicaoCaracterEstabilizacao(2);
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    b.setPosicaoInicioPeso(3);
    b.setTamanhoPeso(6);
    b.setUtilizaEstabilizacaoBalanca(0);
    b.setQuantidadeVerificacoesPeso(3);
    const QString frame = QStringLiteral("\x02"
                                         "E001234\r");
    timed(state, "generic", int(frame.size()), [&] {
        b.processarString(frame);
        benchmark::DoNotOptimize(b.FPeso);
    });
}
BENCHMARK(BM_Generic);

void BM_Toledo(benchmark::State& state) {
    const auto p = model("TOLEDO");
    TPesagem w;
    const QString frame = QStringLiteral("\x02"
                                         "0E0001234000000\r");
    timed(state, "toledo", int(frame.size()), [&] {
        ReadScaleFrame(w, p, frame);
        benchmark::DoNotOptimize(w.Peso);
    });
}
BENCHMARK(BM_Toledo);

void BM_Lider(benchmark::State& state) {
    auto p = model("LIDER");
    p.CaracterFim = 3;
    p.PosicoesInicioPeso = 1;
    p.PosicoesInicioEstab = 7;
    TPesagem w;
    const QString frame = QStringLiteral("\x02"
                                         "001234E\x03");
    timed(state, "lider", int(frame.size()), [&] {
        ReadScaleFrame(w, p, frame);
        benchmark::DoNotOptimize(w.Peso);
    });
}
BENCHMARK(BM_Lider);

void BM_ExtractLastFrame(benchmark::State& state) {
    const QString s = QStringLiteral("\x02"), e = QStringLiteral("\x03");
    const QString text = QStringLiteral("\x02"
                                        "001234E\x03\x02"
                                        "001235E\x03\x02"
                                        "001236E\x03\x02"
                                        "00");
    timed(state, "extract_last_frame", int(text.size()),
          [&] { benchmark::DoNotOptimize(ExtractLastFrame(s, e, text)); });
}
BENCHMARK(BM_ExtractLastFrame);

void BM_Splitter(benchmark::State& state) {
    PacketSplitter splitter(QStringLiteral("\x02"), QStringLiteral("\r"));
    const QString frame = QStringLiteral("\x02"
                                         "E001234\r");
    timed(state, "splitter", int(frame.size()), [&] { benchmark::DoNotOptimize(splitter.feed(frame)); });
}
BENCHMARK(BM_Splitter);

// The reader on a real pseudo-terminal, TempoEspera 0: one frame written, the event loop
// run until the report.
void BM_PtyLatency(benchmark::State& state) {
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    ::close(slave);
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.balancaComunicacao = QStringLiteral("S");
    p.PortaComunicacao = QString::fromLocal8Bit(name);
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.CaracterInicio = 2;
    p.CaracterFim = 13;
    p.PosicoesInicioPeso = 3;
    p.TamanhoString = 6;
    p.UtilizaEstabilizacaoBalanca = 0;
    p.QuantidadeVerificacaoPeso = 1000000; // never stable: no buffer clearing in the way
    ScaleReader reader;
    reader.setParameters(p);
    if (!reader.open()) {
        state.SkipWithError("the reader did not open the pseudo-terminal");
        ::close(master);
        return;
    }
    bool got = false;
    QObject::connect(&reader, &ScaleReader::readingReady, [&](const ScaleReading&) { got = true; });
    const QByteArray frame("\x02"
                           "I001234\r");
    std::vector<double> samples;
    for (auto _ : state) {
        got = false;
        QElapsedTimer t;
        [[maybe_unused]] auto n = ::write(master, frame.constData(), size_t(frame.size()));
        t.start();
        while (!got && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    reader.close();
    ::close(master);
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        g_latencyMedianMs = samples[samples.size() / 2];
        state.counters["median_ms"] = g_latencyMedianMs;
        state.counters["p95_ms"] = samples[samples.size() * 95 / 100];
    }
}
BENCHMARK(BM_PtyLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, fps] : g_framesPerSecond) {
        const double lineFrames = kLineCharsPerSecond / g_frameLength[name];
        std::printf("RATIO %s_frames_per_second %.0f\n", name.c_str(), fps);
        std::printf("RATIO %s_vs_9600_baud_line %.0f\n", name.c_str(), fps / lineFrames);
    }
    if (g_latencyMedianMs >= 0) {
        std::printf("RATIO pty_report_latency_median_ms %.3f\n", g_latencyMedianMs);
        std::printf("RATIO pty_report_latency_vs_5ms_target %.3f\n", g_latencyMedianMs / 5.0);
    }
    return 0;
}
