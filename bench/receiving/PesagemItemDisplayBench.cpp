// The receipt weighing window's display on a real pseudo-terminal, window offscreen on the demo
// plant, opened from the receipt entry for a new item: from the last byte of a stable frame
// written by the scale side to the weight shown in the window's display (its gross label holds
// the new weight), wall clock (a latency is time waited), median of 300 frames. Two weights
// alternate, so that every frame changes what is shown.
//   RATIO batch_weighing_display_median_ms     the median, in milliseconds
//   RATIO batch_weighing_display_vs_20ms_target the median over 20 ms (target: at most 1)
#include "db/ConnectionRegistry.h"
#include "frame/DatabaseComponent.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/RegisterWindows.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoPesagem.h"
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
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

double g_medianMs = -1;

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

void BM_BatchDisplayLatency(benchmark::State& state) {
    QTemporaryDir dir;
    weighing::setWorkFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("planta.db"));
    {
        auto c = db::Connection::open(path);
        server::install(*c);
        server::buildDemoPlant(*c);
    }
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    ::close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    vorna::DatabaseComponent component;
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
    auto list = std::make_unique<receiving::TF_RecebimentoGado>();
    list->show();
    QApplication::processEvents();
    list->DBLookupComboBox1->setKeyValue(db::Value(1));
    list->B_LocalizaClick();
    receiving::TF_RecebimentoGadoDetalhe& detalhe = *list->detalhe();
    detalhe.setMaster(list->MainTable);
    detalhe.show();
    QApplication::processEvents();

    // The receipt entry of the order's first receipt, and the weighing of a new item from it.
    std::unique_ptr<QObject> entryObject =
        receiving::createChildWindow(receiving::child::kRecebimento, &detalhe);
    auto* entry = dynamic_cast<receiving::TF_RecebimentoGadoDetalheRecebimento*>(entryObject.get());
    if (!entry) {
        state.SkipWithError("the receipt entry is not registered");
        ::close(master);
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
        ::close(master);
        return;
    }
    window->MainTable = entry->Q_Item;
    window->MainTable->insert();
    window->show(); // opens the station's scale, as the entry's call does
    QApplication::processEvents();
    if (!window->balanca().isConnected()) {
        state.SkipWithError("the window did not open the pseudo-terminal");
        ::close(master);
        return;
    }

    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QString expected;
    // Connected after the window's own handler: when it runs, the display has been updated.
    QObject::connect(&window->balanca(), &weighing::ScaleReader::readingReady, &loop, [&] {
        if (window->lblPesoBruto->text() == expected) loop.quit();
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
        if (window->lblPesoBruto->text() != expected) {
            state.SkipWithError("the weight was not shown within a second");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    window->close();
    child.reset();
    entry->Q_Item->cancel();
    entryObject.reset();
    detalhe.hide();
    list.reset();
    ::close(master);
    weighing::setWorkFolder(QString());
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        g_medianMs = samples[samples.size() / 2];
        state.counters["median_ms"] = g_medianMs;
        state.counters["p95_ms"] = samples[samples.size() * 95 / 100];
    }
}
BENCHMARK(BM_BatchDisplayLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    vorna::installDialogs(std::make_unique<SilentDialogs>());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_medianMs >= 0) {
        std::printf("RATIO batch_weighing_display_median_ms %.3f\n", g_medianMs);
        std::printf("RATIO batch_weighing_display_vs_20ms_target %.3f\n", g_medianMs / 20.0);
    }
    return 0;
}
