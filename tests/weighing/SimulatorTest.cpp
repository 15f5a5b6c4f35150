// The virtual indicator run as a real process, read by the driver and by its own "read".

#include "TestSupport.h"
#include "weighing/ScaleReader.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace weighing;
using namespace weighing::test;

namespace {

const QString kSim = QString::fromUtf8(VORNA_SCALE_SIM);

// Starts the simulator and returns the port line it prints first.
QString startServe(QProcess& sim, const QStringList& args) {
    sim.start(kSim, QStringList{QStringLiteral("serve")} + args);
    if (!sim.waitForStarted(5000)) return {};
    if (!sim.waitForReadyRead(5000)) return {};
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

QStringList readingLines(const QByteArray& output) {
    QStringList lines;
    for (const QString& l : QString::fromUtf8(output).split(QLatin1Char('\n')))
        if (!l.startsWith(QLatin1Char('#')) && !l.trimmed().isEmpty()) lines << l;
    return lines;
}

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { app(); }
    void TearDown() override {
        for (QProcess* p : {&sim, &reader}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) p->kill();
                p->waitForFinished(1000);
            }
        }
    }
    QProcess sim;
    QProcess reader;
    WorkFolderScope work;
};

} // namespace

TEST_F(SimulatorTest, SteadyWeightTurnsStableAfterTheEqualReadingsAndASwingingOneNever) {
    const struct {
        const char* name;
        QStringList serve;
        QStringList expected; // stability word of each reading
    } cases[] = {
        {"steady",
         {QStringLiteral("--weight"), QStringLiteral("500")},
         {QStringLiteral("instável"), QStringLiteral("instável"), QStringLiteral("instável"),
          QStringLiteral("estável"), QStringLiteral("estável")}},
        {"swinging",
         {QStringLiteral("--weight"), QStringLiteral("500"), QStringLiteral("--swing"), QStringLiteral("30")},
         {QStringLiteral("instável"), QStringLiteral("instável"), QStringLiteral("instável"),
          QStringLiteral("instável"), QStringLiteral("instável")}},
    };
    for (const auto& c : cases) {
        const QString port = startServe(sim, QStringList{QStringLiteral("--serial"),
                                                         QStringLiteral("--interval"), QStringLiteral("20"),
                                                         QStringLiteral("--count"), QStringLiteral("500")} +
                                                 c.serve);
        ASSERT_TRUE(port.startsWith(QStringLiteral("/dev/"))) << c.name << " " << port.toStdString();
        reader.start(kSim,
                     {QStringLiteral("read"), QStringLiteral("--port"), port, QStringLiteral("--stability"),
                      QStringLiteral("count"), QStringLiteral("--checks"), QStringLiteral("3"),
                      QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("--timeout"),
                      QStringLiteral("8000"), QStringLiteral("--work-folder"), work.path()});
        ASSERT_TRUE(reader.waitForFinished(15000)) << c.name;
        EXPECT_EQ(reader.exitCode(), 0) << c.name << reader.readAllStandardError().toStdString();
        const QStringList lines = readingLines(reader.readAllStandardOutput());
        ASSERT_EQ(lines.size(), 5) << c.name << lines.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(lines[i].contains(QLatin1String("  ") + c.expected[i] + QLatin1Char(' ')))
                << c.name << " " << lines[i].toStdString();
            EXPECT_TRUE(lines[i].contains(QStringLiteral("\\x02"))) << "the raw text is shown";
        }
        sim.terminate();
        ASSERT_TRUE(sim.waitForFinished(3000));
    }
}

TEST_F(SimulatorTest, NetworkIndicatorWithSplitAndBundledFramesReadsEveryWeight) {
    const QString address =
        startServe(sim, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--layout"),
                         QStringLiteral("lider"), QStringLiteral("--interval"), QStringLiteral("30"),
                         QStringLiteral("--script"),
                         QStringLiteral("silence:1200,garbage:1,split:610,multi:620x3,steady:630"),
                         QStringLiteral("--once")});
    ASSERT_TRUE(address.startsWith(QStringLiteral("127.0.0.1:"))) << address.toStdString();
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("M");
    p.Balanca = QStringLiteral("LIDER");
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    p.PosicoesInicioPeso = 1;
    p.TamanhoString = 6;
    p.PosicoesInicioEstab = 7;
    p.CaracterEstab = QStringLiteral("E");
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = static_cast<qint16>(address.section(QLatin1Char(':'), 1).toUShort());
    ScaleReader scale;
    std::vector<double> weights;
    QObject::connect(&scale, &ScaleReader::readingReady, [&](const ScaleReading& r) {
        weights.push_back(r.weight);
        EXPECT_TRUE(r.stable);
    });
    scale.setParameters(p);
    ASSERT_TRUE(scale.open());
    ASSERT_TRUE(waitUntil([&] { return weights.size() >= 5; }, 8000)) << weights.size();
    EXPECT_EQ(weights, (std::vector<double>{610, 620, 620, 620, 630}));
}

TEST_F(SimulatorTest, StopsCleanlyOnTermination) {
    const QString port =
        startServe(sim, {QStringLiteral("--serial"), QStringLiteral("--duration"), QStringLiteral("30000")});
    ASSERT_FALSE(port.isEmpty());
    QThread::msleep(100);
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST_F(SimulatorTest, RefusesABadScript) {
    sim.start(kSim, {QStringLiteral("serve"), QStringLiteral("--serial"), QStringLiteral("--script"),
                     QStringLiteral("steady:abc")});
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(sim.readAllStandardError()).contains(QStringLiteral("steady:abc")));
}
