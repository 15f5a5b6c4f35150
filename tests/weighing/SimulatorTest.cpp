// The virtual indicator run as a real process, read by the driver and by its own "read".

#include "TestSupport.h"
#include "weighing/ScaleReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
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

namespace {

struct SimRun {
    int code = -1;
    QString out;
    QString err;
};

SimRun runSim(const QStringList& args, int ms = 10000) {
    QProcess p;
    p.start(kSim, args);
    SimRun r;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList args(const char* line) {
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST_F(SimulatorTest, HelpGoesToStandardOutputAndUsageErrorsExitWithTwo) {
    const struct {
        const char* args;
        int code;
        bool onStdout;
        const char* says;
    } cases[] = {
        {"--help", 0, true, "Uso: vorna-scale-sim COMANDO"},
        {"-h", 0, true, "Uso: vorna-scale-sim COMANDO"},
        {"serve --help", 0, true, "Uso: vorna-scale-sim [opções] serve"},
        {"read --help", 0, true, "--stop-bits <n>"},
        {"", 2, false, "Uso: vorna-scale-sim COMANDO"},
        {"frob", 2, false, "comando desconhecido: frob"},
        {"--frob", 2, false, "opção desconhecida: --frob"},
        {"serve --serial --frob", 2, false, "opção desconhecida: --frob"},
        {"read --port", 2, false, "falta o valor de '--port'"},
        {"read --port a --tcp b:1", 2, false, "informe uma de --port, --tcp ou --db"},
        {"read --db x.db", 2, false, "informe --company e --station"},
        {"serve --link /tmp/x --tcp 0", 2, false, "--link vale só com --serial"},
    };
    for (const auto& c : cases) {
        const SimRun r = runSim(args(c.args));
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err.toStdString();
        const QString& text = c.onStdout ? r.out : r.err;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << c.args << ":\n" << text.toStdString();
        if (c.onStdout) {
            EXPECT_TRUE(r.err.isEmpty()) << c.args << ": " << r.err.toStdString();
        }
    }
}

TEST_F(SimulatorTest, NumericOptionsOutOfRangeAreRefusedByName) {
    const char* const cases[] = {
        "serve --tcp 99999",
        "serve --tcp abc",
        "serve --tcp -1",
        "serve --serial --weight abc",
        "serve --serial --weight 1e9",
        "serve --serial --interval 0",
        "serve --serial --count -3",
        "serve --serial --decimals 9",
        "serve --serial --swing -2",
        "serve --serial --start 300",
        "serve --serial --bind nowhere",
        "read --port x --baud abc",
        "read --port x --baud 12345",
        "read --port x --data-bits 9",
        "read --port x --stop-bits 3",
        "read --port x --timeout soon",
        "read --port x --reconnect -5",
        "read --tcp 127.0.0.1:99999",
        "read --tcp 127.0.0.1",
        "read --port x --checks many",
        "read --port x --stability maybe",
        "read --port x --layout round",
    };
    for (const char* c : cases) {
        const SimRun r = runSim(args(c));
        EXPECT_EQ(r.code, 2) << c << "\n" << r.err.toStdString();
        const QString option = QString::fromUtf8(c).section(QLatin1Char(' '), -2, -2);
        const QString value = QString::fromUtf8(c).section(QLatin1Char(' '), -1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("valor inválido para %1: \"%2\"").arg(option, value)))
            << c << ":\n"
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c << ": nothing served, nothing read";
    }
}

TEST_F(SimulatorTest, ReadTakesEverySerialSettingAndAFrameLayoutWithoutAPlantDatabase) {
    const QString link = work.file(QStringLiteral("ttyIndicador"));
    const QString port = startServe(sim, {QStringLiteral("--serial"), QStringLiteral("--link"), link,
                                          QStringLiteral("--layout"), QStringLiteral("toledo"),
                                          QStringLiteral("--interval"), QStringLiteral("50")});
    ASSERT_EQ(port, link);
    // The TOLEDO frame described piece by piece, on a line of 4800 bits, 7 data bits, a parity
    // text the table does not know and one and a half stop bits.
    const SimRun r = runSim({QStringLiteral("read"),
                             QStringLiteral("--port"),
                             link,
                             QStringLiteral("--baud"),
                             QStringLiteral("4800"),
                             QStringLiteral("--data-bits"),
                             QStringLiteral("7"),
                             QStringLiteral("--parity"),
                             QStringLiteral("IMPAR"),
                             QStringLiteral("--stop-bits"),
                             QStringLiteral("1.5"),
                             QStringLiteral("--flow"),
                             QStringLiteral("SOFTWARE"),
                             QStringLiteral("--routine"),
                             QStringLiteral("M"),
                             QStringLiteral("--model"),
                             QStringLiteral("TOLEDO"),
                             QStringLiteral("--start"),
                             QStringLiteral("2"),
                             QStringLiteral("--end"),
                             QStringLiteral("13"),
                             QStringLiteral("--weight-pos"),
                             QStringLiteral("4"),
                             QStringLiteral("--weight-len"),
                             QStringLiteral("6"),
                             QStringLiteral("--mark-pos"),
                             QStringLiteral("2"),
                             QStringLiteral("--mask"),
                             QStringLiteral("#,##0 kg"),
                             QStringLiteral("--count"),
                             QStringLiteral("3"),
                             QStringLiteral("--work-folder"),
                             work.path()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList readings = readingLines(r.out.toUtf8());
    ASSERT_EQ(readings.size(), 3) << r.out.toStdString();
    for (const QString& l : readings)
        EXPECT_TRUE(l.contains(QStringLiteral("500 kg  estável"))) << l.toStdString();
    // Every status line starts with its time.
    const QRegularExpression timed(QStringLiteral("^# \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
    int statusLines = 0;
    for (const QString& l : r.out.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1Char('#'))) {
            ++statusLines;
            EXPECT_TRUE(timed.match(l).hasMatch()) << l.toStdString();
        }
    EXPECT_GE(statusLines, 2);
    // What the port cannot take is named once each.
    EXPECT_EQ(r.err.count(QStringLiteral("paridade \"IMPAR\" desconhecida")), 1) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("bits de parada 1.5")), 1) << r.err.toStdString();
    EXPECT_TRUE(QSettings(work.file(QStringLiteral("PORT.INI")), QSettings::IniFormat)
                    .value(QStringLiteral("Porta/Velocidade"))
                    .toInt() == 4800);
}

TEST_F(SimulatorTest, ReadWithReconnectFollowsAnIndicatorStartedAgainUnderTheSameName) {
    const QString link = work.file(QStringLiteral("ttyIndicador"));
    // The first indicator waits for the reader, sends two frames and goes away.
    ASSERT_EQ(startServe(sim, {QStringLiteral("--serial"), QStringLiteral("--link"), link,
                               QStringLiteral("--script"), QStringLiteral("silence:1500,steady:500x2"),
                               QStringLiteral("--count"), QStringLiteral("2")}),
              link);
    reader.start(kSim, {QStringLiteral("read"), QStringLiteral("--port"), link, QStringLiteral("--reconnect"),
                        QStringLiteral("100"), QStringLiteral("--count"), QStringLiteral("4"),
                        QStringLiteral("--timeout"), QStringLiteral("15000"), QStringLiteral("--work-folder"),
                        work.path()});
    ASSERT_TRUE(sim.waitForFinished(8000));
    // Its successor comes up under the same name.
    QProcess second;
    ASSERT_EQ(startServe(second, {QStringLiteral("--serial"), QStringLiteral("--link"), link,
                                  QStringLiteral("--weight"), QStringLiteral("600"),
                                  QStringLiteral("--interval"), QStringLiteral("100")}),
              link);
    ASSERT_TRUE(reader.waitForFinished(15000));
    second.terminate();
    second.waitForFinished(3000);
    const QString out = QString::fromUtf8(reader.readAllStandardOutput());
    const QString errors = QString::fromUtf8(reader.readAllStandardError());
    EXPECT_EQ(reader.exitCode(), 0) << out.toStdString() << errors.toStdString();
    const QStringList readings = readingLines(out.toUtf8());
    ASSERT_EQ(readings.size(), 4) << out.toStdString();
    EXPECT_TRUE(readings[0].contains(QStringLiteral("  500  ")) &&
                readings[1].contains(QStringLiteral("  500  ")));
    EXPECT_TRUE(readings[2].contains(QStringLiteral("  600  ")) &&
                readings[3].contains(QStringLiteral("  600  ")));
    // Between them: the loss, said once, and the return.
    const QStringList statuses =
        out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^# ")));
    EXPECT_EQ(statuses.filter(QStringLiteral("Balança desconectada")).size(), 1) << out.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("perdida")), 1) << errors.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("reaberta")), 1) << errors.toStdString();
}

TEST_F(SimulatorTest, NegativeOverloadAndUnreadableFramesAreShownAsSuchAndNeverRead) {
    const QString address =
        startServe(sim, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--layout"),
                         QStringLiteral("lider"), QStringLiteral("--interval"), QStringLiteral("40"),
                         QStringLiteral("--script"),
                         QStringLiteral("negative:500x2,overload:2,unreadable:2,steady:500x2")});
    ASSERT_TRUE(address.startsWith(QStringLiteral("127.0.0.1:"))) << address.toStdString();
    const SimRun r = runSim({QStringLiteral("read"), QStringLiteral("--tcp"), address,
                             QStringLiteral("--layout"), QStringLiteral("lider"), QStringLiteral("--count"),
                             QStringLiteral("4"), QStringLiteral("--timeout"), QStringLiteral("8000")});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    const QStringList readings = readingLines(r.out.toUtf8());
    ASSERT_EQ(readings.size(), 4) << r.out.toStdString();
    for (const QString& l : readings)
        EXPECT_TRUE(l.contains(QStringLiteral("500  estável"))) << l.toStdString();
    // The script repeats: between two readings the indicator went negative, over range and
    // unreadable, in that order, and none of it was a reading.
    QString sequence;
    for (const QString& l : r.out.split(QLatin1Char('\n'))) {
        if (readings.contains(l))
            sequence += QLatin1Char('R');
        else if (l.endsWith(QStringLiteral("quadro: peso negativo")))
            sequence += QLatin1Char('N');
        else if (l.endsWith(QStringLiteral("quadro: sobrecarga")))
            sequence += QLatin1Char('O');
        else if (l.endsWith(QStringLiteral("quadro: dados ilegíveis")))
            sequence += QLatin1Char('U');
    }
    EXPECT_TRUE(sequence.contains(QStringLiteral("RNOUR"))) << sequence.toStdString() << "\n"
                                                            << r.out.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("\\x02-00500E")), 0) << "a negative frame is no reading line";
}
