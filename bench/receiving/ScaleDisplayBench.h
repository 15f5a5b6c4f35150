#pragma once
// What the two weighing-window display benchmarks share: the demo plant with company 1's
// station reading a generic indicator on a real pseudo-terminal, the receiving list and the
// order detail open offscreen, and the measure itself (the last byte of a stable frame written
// on the scale side to the weight shown in a label of the window, wall clock, two weights
// alternating so that every frame changes what is shown).

#include "frame/DatabaseComponent.h"
#include "receiving/RegisterWindows.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "server/DemoPlant.h"
#include "server/Server.h"
#include "services/Dialogs.h"
#include "weighing/PortNames.h"
#include "weighing/ScaleReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace vorna::bench {

// Messages answered with their first button, no window shown: the benchmark has no user.
class SilentDialogs : public vorna::Dialogs {
public:
    Button message(const QString&, Icon, unsigned buttons, const QString&) override {
        for (unsigned b = 1; b; b <<= 1)
            if (buttons & b) return Button(b);
        return NoButton;
    }
    ModalResult showModal(QWidget*) override { return ModalResult::Cancel; }
    bool printerSetup() override { return false; }
    bool openWithDefaultProgram(const QString&) override { return false; }
    bool inputText(const QString&, const QString&, QString&, bool) override { return false; }
};

class StationOnPty {
    // First, so that it goes last: the plant file lies in it.
    QTemporaryDir m_dir;

public:
    ~StationOnPty() {
        if (detalhe) detalhe->hide();
        list.reset();
        if (master >= 0) ::close(master);
        weighing::setWorkFolder(QString());
    }

    // The demo plant, the pseudo-terminal as the station's COM port, the list on company 1 and
    // the detail of its first order. False (with `error`) when something could not be made.
    bool open(const char*& error) {
        weighing::setWorkFolder(m_dir.path());
        const QString path = m_dir.filePath(QStringLiteral("planta.db"));
        {
            auto c = db::Connection::open(path);
            server::install(*c);
            server::buildDemoPlant(*c);
        }
        int slave = -1;
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
            error = "openpty failed";
            return false;
        }
        ::close(slave);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

        component.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=VORNA")});
        component.open();
        server::InstallOptions options;
        options.createOrUpgrade = false;
        options.user = QStringLiteral("VORNA");
        server::install(component.connection(), options);
        db::Connection& conn = component.connection();
        conn.setSessionValue(QStringLiteral("EMPRESA"), db::Value(1));
        // Company 1's station reads a generic indicator on the pseudo-terminal.
        conn.executeNative(
            QStringLiteral("UPDATE \"vorna_pcp.parametro_balanca_item\" SET comunicacao = 'S', porta = '%1', "
                           "inicio_string = 2, fim_string = 13, posicoes_estab = 2, posicoes_peso = 3, "
                           "tamanho_string = 6, numero_decimais = 0, caracter_estab = 'E', "
                           "utiliza_estabilizacao_balanca = 1, sleep = 0, detectar_porta_serial = 0 "
                           "WHERE id_parametro_balanca = 1")
                .arg(QString::fromLocal8Bit(name)));

        receiving::registerWindows();
        list = std::make_unique<receiving::TF_RecebimentoGado>();
        list->show();
        QApplication::processEvents();
        list->DBLookupComboBox1->setKeyValue(db::Value(1));
        list->B_LocalizaClick();
        detalhe = list->detalhe();
        detalhe->setMaster(list->MainTable);
        detalhe->show();
        QApplication::processEvents();
        return true;
    }

    int master = -1;
    vorna::DatabaseComponent component;
    std::unique_ptr<receiving::TF_RecebimentoGado> list;
    receiving::TF_RecebimentoGadoDetalhe* detalhe = nullptr;
};

// One iteration a frame; the samples (milliseconds) sorted, empty after an error.
inline std::vector<double> measureDisplay(benchmark::State& state, weighing::ScaleReader& reader,
                                          QLabel* shownIn, int master) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QString expected;
    // Connected after the window's own handler: when it runs, the display has been updated.
    QObject::connect(&reader, &weighing::ScaleReader::readingReady, &loop, [&] {
        if (shownIn->text() == expected) loop.quit();
    });
    const QByteArray frames[] = {QByteArray("\x02"
                                            "E001234\r"),
                                 QByteArray("\x02"
                                            "E001236\r")};
    const QString shown[] = {QStringLiteral("1.234"), QStringLiteral("1.236")};
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        const int k = i++ % 2;
        expected = shown[k];
        QElapsedTimer t;
        guard.start(1000);
        [[maybe_unused]] auto n = ::write(master, frames[k].constData(), size_t(frames[k].size()));
        t.start();
        loop.exec();
        guard.stop();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (shownIn->text() != expected) {
            state.SkipWithError("the weight was not shown within a second");
            return {};
        }
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["p95_ms"] = samples[samples.size() * 95 / 100];
    }
    return samples;
}

// The program's main: the benchmarks, then the two RATIO lines `<name>_median_ms` and
// `<name>_vs_20ms_target` from the median `*median` (left negative when nothing was measured).
inline int runDisplayBenchmarks(int argc, char** argv, const char* name, const double* median) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    vorna::installDialogs(std::make_unique<SilentDialogs>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (*median >= 0) {
        std::printf("RATIO %s_median_ms %.3f\n", name, *median);
        std::printf("RATIO %s_vs_20ms_target %.3f\n", name, *median / 20.0);
    }
    return 0;
}

} // namespace vorna::bench
