#include "TestSupport.h"
#include "weighing/Messages.h"
#include "weighing/PeripheralPort.h"

#include <QSerialPort>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace weighing;
using namespace weighing::test;

namespace {

class PortTest : public ::testing::Test {
protected:
    void SetUp() override { app(); }
    WorkFolderScope work;
    DialogsScope dialogs;
};

TParametrizacaoPeriferico serialStation(const QString& port) {
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("S");
    p.PortaComunicacao = port;
    p.BitsSegundos = 4800;
    p.BitsDados = 7;
    p.BitsParada = 2;
    p.Paridade = ppPar;
    p.ControleFluxo = cfSoftware;
    return p;
}

} // namespace

TEST_F(PortTest, OpensTheMappedPortWithTheStationSettings) {
    Pty scale;
    work.setPorts({{QStringLiteral("COM4"), scale.path()}});
    QSerialPort port;
    ASSERT_TRUE(OpenPeripheralPort(static_cast<QObject*>(&port), serialStation(QStringLiteral("COM4"))));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baudRate(), 4800);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(port.stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(port.flowControl(), QSerialPort::SoftwareControl);
    EXPECT_EQ(portStationName(port), QStringLiteral("COM4"));
    EXPECT_TRUE(dialogs->messages.empty());

    // What the scale sends arrives on the port.
    scale.write("\x02"
                "E000500\r");
    ASSERT_TRUE(waitUntil([&] { return port.bytesAvailable() >= 9 || port.waitForReadyRead(10); }));
    EXPECT_EQ(port.readAll(), QByteArray("\x02"
                                         "E000500\r"));
}

TEST_F(PortTest, SettingsOutsideTheAcceptedValuesLeaveThePortAsItWas) {
    Pty scale;
    QSerialPort port;
    port.setBaudRate(2400);
    port.setDataBits(QSerialPort::Data8);
    auto p = serialStation(scale.path());
    p.BitsSegundos = 12345;
    p.BitsDados = 9;
    ASSERT_TRUE(OpenPeripheralPort(port, p)) << port.errorString().toStdString();
    EXPECT_EQ(port.baudRate(), 2400);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.stopBits(), QSerialPort::TwoStop);
}

TEST_F(PortTest, OneAndAHalfStopBitsOpenOnOneAndSaySoOnce) {
    // The line knows one or two stop bits: the port opens on one, and the log names the
    // setting once however often the window opens the port.
    Pty scale;
    work.setPorts({{QStringLiteral("COM4"), scale.path()}});
    auto p = serialStation(QStringLiteral("COM4"));
    p.BitsParada = 1.5;
    ScaleLogCapture logs;
    for (int i = 0; i < 2; ++i) {
        QSerialPort port;
        ASSERT_TRUE(OpenPeripheralPort(port, p)) << port.errorString().toStdString();
        EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
        ClosePeripheralPort(port);
    }
    ASSERT_EQ(logs.lines.size(), 1) << logs.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logs.lines[0].contains(QStringLiteral("1.5")));
    EXPECT_TRUE(logs.lines[0].contains(QStringLiteral("COM4")));
    // The settings file keeps what the port really uses.
    QSettings ini(work.file(QStringLiteral("PORT.INI")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Porta/BitsParada")).toString(), QStringLiteral("1"));
}

TEST_F(PortTest, AMissingPortWarnsAndStaysClosed) {
    const struct {
        const char* name;
        QString port;
    } cases[] = {{"unmapped COM name", QStringLiteral("COM7")},
                 {"device that does not exist", QStringLiteral("/dev/vorna-no-such-port")}};
    for (const auto& c : cases) {
        dialogs->messages.clear();
        QSerialPort port;
        EXPECT_FALSE(OpenPeripheralPort(port, serialStation(c.port))) << c.name;
        EXPECT_FALSE(port.isOpen()) << c.name;
        ASSERT_EQ(dialogs->messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs->messages[0].text,
                  QStringLiteral("Porta de Comunicação parametrizada \"%1\" não existe ou está indisponível.")
                      .arg(c.port));
        EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral(".:: Advertência ::."));
        EXPECT_EQ(dialogs->messages[0].icon, vorna::Dialogs::Icon::Warning);
    }
}

TEST_F(PortTest, AnUnknownComponentIsRefused) {
    QTimer notAPort;
    EXPECT_FALSE(OpenPeripheralPort(&notAPort, serialStation(QStringLiteral("COM1"))));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!"));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral(".:: Advertência ::."));
}

TEST_F(PortTest, ClosingStoresTheSettingsThatAStationWithoutParametersReadsBack) {
    Pty scale;
    work.setPorts({{QStringLiteral("COM2"), scale.path()}});
    {
        QSerialPort port;
        ASSERT_TRUE(OpenPeripheralPort(port, serialStation(QStringLiteral("COM2"))));
        ClosePeripheralPort(static_cast<QObject*>(&port));
        EXPECT_FALSE(port.isOpen());
    }
    QSettings ini(work.file(QStringLiteral("PORT.INI")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Porta/Porta")).toString(), QStringLiteral("COM2"));
    EXPECT_EQ(ini.value(QStringLiteral("Porta/Velocidade")).toInt(), 4800);

    QSerialPort again;
    TParametrizacaoPeriferico none; // no parameters: settings from the file, port not opened
    EXPECT_FALSE(OpenPeripheralPort(again, none));
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(again.baudRate(), 4800);
    EXPECT_EQ(again.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(again.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(portStationName(again), QStringLiteral("COM2"));

    // A folder of its own when given.
    QTemporaryDir other;
    StorePortSettings(again, other.path(), QStringLiteral("OUTRO.INI"));
    EXPECT_TRUE(QFile::exists(QDir(other.path()).filePath(QStringLiteral("OUTRO.INI"))));
}

TEST_F(PortTest, PortNamesResolveThroughTheTable) {
    Pty scale;
    work.setPorts({{QStringLiteral("COM3"), scale.path()}});
    EXPECT_EQ(resolveSerialPortName(QStringLiteral("com3")), scale.path());
    EXPECT_EQ(resolveSerialPortName(QStringLiteral("COM5")), QString()); // system ports turned off
    EXPECT_EQ(resolveSerialPortName(scale.path()), scale.path());
    // The parameters keep names upper case; a device path comes back all the same.
    EXPECT_EQ(resolveSerialPortName(scale.path().toUpper()), scale.path());
    EXPECT_TRUE(SerialPortExists(QStringLiteral("COM3")));
    EXPECT_FALSE(SerialPortExists(QStringLiteral("COM5")));
    EXPECT_FALSE(isComName(QStringLiteral("COM0")));
    EXPECT_FALSE(isComName(QStringLiteral("/dev/ttyS0")));
}

TEST_F(PortTest, ProbeReturnsWhatAPortSaysOrNothing) {
    Pty talking, silent;
    work.setPorts({{QStringLiteral("COM1"), silent.path()}, {QStringLiteral("COM2"), talking.path()}});
    QTimer talk;
    QObject::connect(&talk, &QTimer::timeout, [&] {
        talking.write("\x02"
                      "E000321\r");
    });
    talk.start(1);
    QSerialPort port;
    EXPECT_EQ(ProbeSerialPort(port, QStringLiteral("COM1")), QString());
    const QString heard = ProbeSerialPort(port, QStringLiteral("COM2"));
    EXPECT_FALSE(heard.isEmpty());
    EXPECT_TRUE(QStringLiteral("\x02"
                               "E000321\r")
                    .contains(heard.left(3)) ||
                heard.contains(QStringLiteral("321")));
    EXPECT_LE(heard.size(), 1024);
    EXPECT_EQ(ProbeSerialPort(port, QStringLiteral("COM9")), QString());
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PortTest, DetectionFindsTheTalkingPortAndKeepsItOpen) {
    Pty configured, other, scale;
    work.setPorts({{QStringLiteral("COM1"), configured.path()},
                   {QStringLiteral("COM2"), other.path()},
                   {QStringLiteral("COM3"), scale.path()}});
    auto p = serialStation(QStringLiteral("COM1"));
    p.detectar_porta_serial = 1;
    QSerialPort port;
    ASSERT_TRUE(OpenPeripheralPort(port, p));
    // The indicator on COM3 talks all the time; the probe's reopening loses nothing it needs.
    QTimer talk;
    QObject::connect(&talk, &QTimer::timeout, [&] {
        scale.write("\x02"
                    "E000500\r");
    });
    talk.start(1);
    scale.write("\x02"
                "E000500\r");
    EXPECT_EQ(DetectSerialPort(p, port, nullptr), QStringLiteral("COM3"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(portStationName(port), QStringLiteral("COM3"));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(PortTest, DetectionWithNothingTalkingWarnsAndListensOnTheConfiguredPort) {
    Pty configured, other;
    work.setPorts({{QStringLiteral("COM1"), configured.path()}, {QStringLiteral("COM2"), other.path()}});
    auto p = serialStation(QStringLiteral("COM1"));
    p.detectar_porta_serial = 1;
    QSerialPort port;
    ASSERT_TRUE(OpenPeripheralPort(port, p));
    EXPECT_EQ(DetectSerialPort(p, port, nullptr), QString());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(
        dialogs->messages[0].text,
        QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
                       "Estação de Trabalho!!"));
    EXPECT_EQ(dialogs->messages[0].icon, vorna::Dialogs::Icon::Warning);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(portStationName(port), QStringLiteral("COM1"));

    // Switched on later, the scale is heard where the station says it is.
    configured.write("\x02"
                     "E000500\r");
    EXPECT_TRUE(waitUntil([&] { return port.bytesAvailable() > 0 || port.waitForReadyRead(10); }));
}

TEST_F(PortTest, DetectionOnlyWhenTheStationAsksForIt) {
    Pty configured;
    work.setPorts({{QStringLiteral("COM1"), configured.path()}});
    auto p = serialStation(QStringLiteral("COM1"));
    p.detectar_porta_serial = 0;
    QSerialPort port;
    ASSERT_TRUE(OpenPeripheralPort(port, p));
    EXPECT_EQ(DetectSerialPort(p, port, nullptr), QString());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(port.isOpen());
}

TEST_F(PortTest, NetworkScaleUpAndDown) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = static_cast<qint16>(server.serverPort()); // the 16-bit field as loaded
    QTcpSocket client;
    EXPECT_FALSE(OpenPeripheralPort(static_cast<QObject*>(&client), p)); // a TCP client never says true
    EXPECT_TRUE(CheckNetworkScale(client));
    EXPECT_TRUE(dialogs->messages.empty());
    ClosePeripheralPort(static_cast<QObject*>(&client));
    EXPECT_EQ(client.state(), QAbstractSocket::UnconnectedState);

    const quint16 port = server.serverPort();
    server.close();
    OpenPeripheralPort(client, p);
    EXPECT_FALSE(CheckNetworkScale(client));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(
        dialogs->messages[0].text,
        QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou está indisponível.")
            .arg(port));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral(".:: Advertência ::."));
}

TEST(NetworkScalePort, PortsAboveTheSixteenBitFieldComeBackWhole) {
    TParametrizacaoPeriferico p;
    p.balancaIpPorta = static_cast<qint16>(50000);
    EXPECT_EQ(networkScalePort(p), 50000);
    p.balancaIpPorta = 4001;
    EXPECT_EQ(networkScalePort(p), 4001);
}
