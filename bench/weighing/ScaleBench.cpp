// Speed of the scale driver: frames parsed per second of CPU time by each routine (against
// what a 9600-baud line can carry), the time from the last byte of a frame written to a
// pseudo-terminal to the reader's report (a latency: wall clock by nature) with the CPU time
// the reader spends per frame, and the share of a core a lost port costs while the reader
// waits for it to come back.

#include "weighing/Balanca.h"
#include "weighing/PacketSplitter.h"
#include "weighing/Pesagem.h"
#include "weighing/ScaleReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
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
double g_readerCpuUsPerFrame = -1;
double g_lostPortCpuShare = -1;

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU time of this thread: what the routine costs, whatever else the machine runs.
template <typename Fn>
void timed(benchmark::State& state, const std::string& name, int frameLength, Fn&& fn) {
    const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
        fn();
    const double seconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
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
    // The event loop sleeps in the system between events, as the module's does: the CPU time
    // per frame is then the reader's own.
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &ScaleReader::readingReady, &loop, &QEventLoop::quit);
    const QByteArray frame("\x02"
                           "I001234\r");
    std::vector<double> samples;
    const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        QElapsedTimer t;
        guard.start(1000);
        [[maybe_unused]] auto n = ::write(master, frame.constData(), size_t(frame.size()));
        t.start();
        loop.exec();
        guard.stop();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    reader.close();
    ::close(master);
    if (!samples.empty()) {
        g_readerCpuUsPerFrame = cpu * 1e6 / double(samples.size());
        state.counters["cpu_us_per_frame"] = g_readerCpuUsPerFrame;
        std::sort(samples.begin(), samples.end());
        g_latencyMedianMs = samples[samples.size() / 2];
        state.counters["median_ms"] = g_latencyMedianMs;
        state.counters["p95_ms"] = samples[samples.size() * 95 / 100];
    }
}
BENCHMARK(BM_PtyLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A scale whose pseudo-terminal hung up, with reconnection on: the reader must wait for the
// port at no cost. Measured as process CPU time over one second of event loop.
void BM_LostPortCpu(benchmark::State& state) {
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
    ScaleReader reader;
    reader.setReconnectInterval(1000);
    reader.setParameters(p);
    if (!reader.open()) {
        state.SkipWithError("the reader did not open the pseudo-terminal");
        ::close(master);
        return;
    }
    ::close(master);
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        g_lostPortCpuShare = cpu / seconds;
    }
    state.counters["cpu_share"] = g_lostPortCpuShare;
    reader.close();
}
BENCHMARK(BM_LostPortCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    if (g_readerCpuUsPerFrame >= 0)
        std::printf("RATIO pty_reader_cpu_us_per_frame %.1f\n", g_readerCpuUsPerFrame);
    if (g_lostPortCpuShare >= 0) std::printf("RATIO lost_port_cpu_share %.4f\n", g_lostPortCpuShare);
    return 0;
}
