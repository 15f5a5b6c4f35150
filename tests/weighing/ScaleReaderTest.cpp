#include "weighing/ScaleReader.h"

#include "TestSupport.h"
#include "support/ManualClock.h"

#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace weighing;
using namespace weighing::test;

namespace {

// A generic indicator: STX, mark (E stable / I in motion), six digits, CR.
TParametrizacaoPeriferico genericStation() {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.TipoRotinaBalanca = QStringLiteral("G");
    p.balancaComunicacao = QStringLiteral("S");
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    p.CaracterInicio = 2;
    p.CaracterFim = 13;
    p.PosicoesInicioEstab = 2;
    p.CaracterEstab = QStringLiteral("E");
    p.PosicoesInicioPeso = 3;
    p.TamanhoString = 6;
    p.NumeroDecimais = 1;
    p.UtilizaEstabilizacaoBalanca = 0;
    p.QuantidadeVerificacaoPeso = 2;
    return p;
}

QByteArray frame(const char* mark, const char* digits) {
    return QByteArray("\x02") + mark + digits + "\r";
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    WorkFolderScope work;
    DialogsScope dialogs;
    std::vector<ScaleReading> readings;

    void record(ScaleReader& reader) {
        QObject::connect(&reader, &ScaleReader::readingReady,
                         [this](const ScaleReading& r) { readings.push_back(r); });
    }
};

} // namespace

TEST_F(ReaderTest, SerialScaleReportsEachReadingAndItsStability) {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Pty scale;
    work.setPorts({{QStringLiteral("COM1"), scale.path()}});
    auto p = genericStation();
    p.PortaComunicacao = QStringLiteral("COM1");
    ScaleReader reader;
    record(reader);
    reader.setParameters(p);
    ASSERT_TRUE(reader.open());
    EXPECT_TRUE(reader.isConnected());
    EXPECT_EQ(reader.status(), ScaleReader::Status::Silent);
    EXPECT_FALSE(reader.lastReadingAt().isValid());

    // Garbage, one frame split over two writes, then two frames in one write.
    scale.write("noise");
    scale.write(frame("I", "012345").left(4));
    scale.write(frame("I", "012345").mid(4));
    scale.write(frame("I", "012345") + frame("I", "012345"));
    ASSERT_TRUE(waitUntil([&] { return readings.size() == 3; }));
    EXPECT_DOUBLE_EQ(readings[0].weight, 1234.5);
    EXPECT_EQ(readings[0].text, QStringLiteral("1.234,5"));
    EXPECT_EQ(readings[0].raw, QString::fromLatin1(frame("I", "012345")));
    EXPECT_EQ((std::vector<bool>{readings[0].stable, readings[1].stable, readings[2].stable}),
              (std::vector<bool>{false, false, true}));
    EXPECT_EQ(reader.status(), ScaleReader::Status::Live);
    EXPECT_TRUE(reader.lastReadingAt().isValid());

    reader.close();
    EXPECT_FALSE(reader.isConnected());
    EXPECT_EQ(reader.status(), ScaleReader::Status::Closed);
}

TEST_F(ReaderTest, ModelRoutineShowsTheMaskedWeightAndTheChosenStability) {
    Pty scale;
    auto p = genericStation();
    p.PortaComunicacao = scale.path();
    p.TipoRotinaBalanca = QStringLiteral("M");
    p.Balanca = QStringLiteral("TOLEDO");
    p.PosicoesInicioEstab = 1; // counted from the start character here
    p.PosicoesInicioPeso = 2;
    p.MascaraStringPeso = QStringLiteral("#,##0.0 kg");
    p.UtilizaEstabilizacaoBalancao = 1;
    ScaleReader reader;
    record(reader);
    reader.setParameters(p);
    ASSERT_TRUE(reader.open());
    scale.write(frame("E", "005000"));
    scale.write(frame("I", "005010"));
    ASSERT_TRUE(waitUntil([&] { return readings.size() == 2; }));
    EXPECT_EQ(readings[0].text, QStringLiteral("500,0 kg"));
    EXPECT_TRUE(readings[0].stable);
    EXPECT_FALSE(readings[1].stable);
}

TEST_F(ReaderTest, SettleTimeIsWaitedBeforeEachReading) {
    auto clock = std::make_unique<vorna::test::ManualClock>(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    vorna::test::ManualClock* manual = clock.get();
    ClockScope scope(std::move(clock));
    auto p = genericStation();
    p.TempoEspera = 150;
    ScaleReader reader;
    record(reader);
    reader.setParameters(p);
    reader.receive(QString::fromLatin1(frame("I", "000100") + frame("I", "000200")));
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0].at, QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0, 150)));
    EXPECT_EQ(readings[1].at, QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0, 300)));
    EXPECT_EQ(manual->now(), readings[1].at);

    // Manual weighing: text is dropped unread, with no wait.
    reader.setProcessing(false);
    reader.receive(QString::fromLatin1(frame("I", "000300")));
    EXPECT_EQ(readings.size(), 2u);
    EXPECT_EQ(manual->now(), readings[1].at);
}

TEST_F(ReaderTest, AScaleThatStopsSendingIsReportedSilentUntilItComesBack) {
    Pty scale;
    auto p = genericStation();
    p.PortaComunicacao = scale.path();
    ScaleReader reader;
    record(reader);
    std::vector<ScaleReader::Status> statuses;
    QObject::connect(&reader, &ScaleReader::statusChanged,
                     [&](ScaleReader::Status s) { statuses.push_back(s); });
    reader.setSilenceLimit(150);
    reader.setParameters(p);
    ASSERT_TRUE(reader.open());
    scale.write(frame("I", "000500"));
    ASSERT_TRUE(waitUntil([&] { return reader.status() == ScaleReader::Status::Live; }));
    const QDateTime first = reader.lastReadingAt();
    ASSERT_TRUE(waitUntil([&] { return statuses.size() == 3; }, 2000));
    EXPECT_EQ(reader.status(), ScaleReader::Status::Silent);
    EXPECT_EQ(reader.lastReadingAt(), first); // the old weight is not passed off as new
    scale.write(frame("I", "000510"));
    ASSERT_TRUE(waitUntil([&] { return reader.status() == ScaleReader::Status::Live; }));
    EXPECT_GT(reader.lastReadingAt(), first);
    EXPECT_DOUBLE_EQ(reader.lastReading().weight, 51.0);
    EXPECT_EQ(statuses,
              (std::vector<ScaleReader::Status>{ScaleReader::Status::Silent, ScaleReader::Status::Live,
                                                ScaleReader::Status::Silent, ScaleReader::Status::Live}));
}

TEST_F(ReaderTest, NetworkScaleReadsThroughTheSplitterAndComesBackAfterALostConnection) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    auto p = genericStation();
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = static_cast<qint16>(server.serverPort());
    ScaleReader reader;
    record(reader);
    reader.setReconnectInterval(50);
    reader.setParameters(p);
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(1000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    peer->write(frame("I", "000700").left(5));
    peer->flush();
    QCoreApplication::processEvents();
    QThread::msleep(20);
    peer->write(frame("I", "000700").mid(5));
    peer->flush();
    ASSERT_TRUE(waitUntil([&] { return readings.size() == 1; }));
    EXPECT_DOUBLE_EQ(readings[0].weight, 70.0);

    // The indicator drops the connection: the reader says so, then connects again.
    peer->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return !reader.isConnected(); }));
    EXPECT_EQ(reader.status(), ScaleReader::Status::Closed);
    ASSERT_TRUE(waitUntil([&] { return server.hasPendingConnections(); }, 3000));
    QTcpSocket* again = server.nextPendingConnection();
    ASSERT_TRUE(waitUntil([&] { return reader.isConnected(); }));
    again->write(frame("I", "000800"));
    again->flush();
    ASSERT_TRUE(waitUntil([&] { return readings.size() == 2; }));
    EXPECT_DOUBLE_EQ(readings[1].weight, 80.0);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ReaderTest, ANetworkScaleThatIsDownWarnsAndReportsClosed) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    auto p = genericStation();
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = static_cast<qint16>(port);
    ScaleReader reader;
    reader.setParameters(p);
    EXPECT_FALSE(reader.open());
    EXPECT_EQ(reader.status(), ScaleReader::Status::Closed);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.contains(QStringLiteral("127.0.0.1:%1").arg(port)));
}

TEST_F(ReaderTest, AStationWithoutASerialPortOpensNothing) {
    Pty scale;
    auto p = genericStation();
    p.PortaComunicacao = scale.path();
    p.TerminalSemPortaSerial = 1;
    ScaleReader reader;
    reader.setParameters(p);
    EXPECT_FALSE(reader.open());
    EXPECT_FALSE(reader.serialPort().isOpen());
    EXPECT_TRUE(dialogs->messages.empty());
}
