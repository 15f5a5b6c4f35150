#include "weighing/PeripheralPort.h"

#include "services/Clock.h"
#include "services/Dialogs.h"
#include "weighing/Messages.h"
#include "weighing/PortNames.h"
#include "weighing/ScaleLog.h"

#include <QDir>
#include <QSerialPort>
#include <QSet>
#include <QSettings>
#include <QTcpSocket>

namespace weighing {

namespace {

constexpr const char* kStationNameProperty = "vornaStationPortName";
constexpr const char* kHostProperty = "vornaScaleHost";
constexpr const char* kTcpPortProperty = "vornaScalePort";
constexpr int kProbeReads = 31;
constexpr int kProbePauseMs = 4;
constexpr int kProbeChunk = 1024;

void warn(const QString& text) {
    vorna::dialogs().message(text, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok,
                             messages::advertenciaCaption());
}

QString parityText(QSerialPort::Parity p) {
    switch (p) {
    case QSerialPort::EvenParity:
        return QStringLiteral("Par");
    case QSerialPort::OddParity:
        return QStringLiteral("Impar");
    case QSerialPort::MarkParity:
        return QStringLiteral("Marca");
    case QSerialPort::SpaceParity:
        return QStringLiteral("Espaco");
    default:
        return QStringLiteral("Nenhuma");
    }
}

QSerialPort::Parity parityFromIni(const QString& t) {
    if (t == QStringLiteral("Par")) return QSerialPort::EvenParity;
    if (t == QStringLiteral("Impar")) return QSerialPort::OddParity;
    if (t == QStringLiteral("Marca")) return QSerialPort::MarkParity;
    if (t == QStringLiteral("Espaco")) return QSerialPort::SpaceParity;
    return QSerialPort::NoParity;
}

QString flowText(QSerialPort::FlowControl f) {
    switch (f) {
    case QSerialPort::HardwareControl:
        return QStringLiteral("Hardware");
    case QSerialPort::SoftwareControl:
        return QStringLiteral("Software");
    default:
        return QStringLiteral("Nenhum");
    }
}

QSerialPort::FlowControl flowFromIni(const QString& t) {
    if (t == QStringLiteral("Hardware")) return QSerialPort::HardwareControl;
    if (t == QStringLiteral("Software")) return QSerialPort::SoftwareControl;
    return QSerialPort::NoFlowControl;
}

QString stopText(QSerialPort::StopBits s) {
    switch (s) {
    case QSerialPort::OneAndHalfStop:
        return QStringLiteral("1.5");
    case QSerialPort::TwoStop:
        return QStringLiteral("2");
    default:
        return QStringLiteral("1");
    }
}

QSerialPort::StopBits stopFromIni(const QString& t) {
    if (t == QStringLiteral("1.5")) return QSerialPort::OneAndHalfStop;
    if (t == QStringLiteral("2")) return QSerialPort::TwoStop;
    return QSerialPort::OneStop;
}

// Serial lines here know one or two stop bits, nothing in between: asked for one and a half,
// the port would silently run on one while saying otherwise. One it is, said once: a
// receiver samples only the first stop bit, so the scale is read all the same.
void setStopBits(QSerialPort& port, QSerialPort::StopBits bits) {
    if (bits == QSerialPort::OneAndHalfStop) {
        warnOnce(
            QStringLiteral("bits de parada"), QStringLiteral("1.5"),
            QStringLiteral("bits de parada 1.5 (porta %1) não são suportados por esta porta serial: usado 1")
                .arg(portStationName(port)));
        bits = QSerialPort::OneStop;
    }
    port.setStopBits(bits);
}

void applyParameters(QSerialPort& port, const TParametrizacaoPeriferico& p) {
    setPortStationName(port, p.PortaComunicacao);
    static const int kRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    if (std::find(std::begin(kRates), std::end(kRates), p.BitsSegundos) != std::end(kRates))
        port.setBaudRate(p.BitsSegundos);
    if (p.BitsDados >= 5 && p.BitsDados <= 8) port.setDataBits(QSerialPort::DataBits(p.BitsDados));
    if (p.BitsParada == 1.0)
        setStopBits(port, QSerialPort::OneStop);
    else if (p.BitsParada == 1.5)
        setStopBits(port, QSerialPort::OneAndHalfStop);
    else
        setStopBits(port, QSerialPort::TwoStop);
    switch (p.Paridade) {
    case ppNenhum:
        port.setParity(QSerialPort::NoParity);
        break;
    case ppPar:
        port.setParity(QSerialPort::EvenParity);
        break;
    case ppImpar:
        port.setParity(QSerialPort::OddParity);
        break;
    case ppMarca:
        port.setParity(QSerialPort::MarkParity);
        break;
    case ppEspaco:
        port.setParity(QSerialPort::SpaceParity);
        break;
    }
    switch (p.ControleFluxo) {
    case cfNenhum:
        port.setFlowControl(QSerialPort::NoFlowControl);
        break;
    case cfHardware:
        port.setFlowControl(QSerialPort::HardwareControl);
        break;
    case cfSoftware:
        port.setFlowControl(QSerialPort::SoftwareControl);
        break;
    }
}

QString settingsPath(const QString& folder, const QString& fileName) {
    const QString dir = folder.trimmed().isEmpty() ? workFolder() : folder;
    return QDir(dir).filePath(fileName);
}

} // namespace

QString portStationName(const QSerialPort& port) {
    const QVariant v = port.property(kStationNameProperty);
    return v.isValid() ? v.toString() : port.portName();
}

void setPortStationName(QSerialPort& port, const QString& name) {
    port.setProperty(kStationNameProperty, name);
    const QString device = resolveSerialPortName(name);
    // A name that stands for no device must not fall back to whatever Qt makes of it.
    port.setPortName(device.isEmpty() ? QStringLiteral("/nonexistent/vorna-port") : device);
}

quint16 networkScalePort(const TParametrizacaoPeriferico& p) {
    return static_cast<quint16>(p.balancaIpPorta);
}

void StorePortSettings(const QSerialPort& port, const QString& folder, const QString& fileName) {
    QSettings ini(settingsPath(folder, fileName), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Porta"));
    ini.setValue(QStringLiteral("Porta"), portStationName(port));
    ini.setValue(QStringLiteral("Velocidade"), port.baudRate());
    ini.setValue(QStringLiteral("BitsDados"), int(port.dataBits()));
    ini.setValue(QStringLiteral("BitsParada"), stopText(port.stopBits()));
    ini.setValue(QStringLiteral("Paridade"), parityText(port.parity()));
    ini.setValue(QStringLiteral("ControleFluxo"), flowText(port.flowControl()));
    ini.endGroup();
    ini.sync();
    if (ini.status() != QSettings::NoError)
        qCWarning(lcScale).noquote() << "não foi possível gravar as configurações da porta em"
                                     << ini.fileName();
}

bool LoadPortSettings(QSerialPort& port, const QString& folder, const QString& fileName) {
    QSettings ini(settingsPath(folder, fileName), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Porta"));
    if (!ini.contains(QStringLiteral("Porta"))) return false;
    setPortStationName(port, ini.value(QStringLiteral("Porta")).toString());
    bool ok = false;
    const int rate = ini.value(QStringLiteral("Velocidade")).toInt(&ok);
    if (ok && rate > 0) port.setBaudRate(rate);
    const int bits = ini.value(QStringLiteral("BitsDados")).toInt(&ok);
    if (ok && bits >= 5 && bits <= 8) port.setDataBits(QSerialPort::DataBits(bits));
    setStopBits(port, stopFromIni(ini.value(QStringLiteral("BitsParada")).toString()));
    port.setParity(parityFromIni(ini.value(QStringLiteral("Paridade")).toString()));
    port.setFlowControl(flowFromIni(ini.value(QStringLiteral("ControleFluxo")).toString()));
    return true;
}

bool SerialPortExists(const QString& name) {
    const QString device = resolveSerialPortName(name);
    if (device.isEmpty()) return false;
    QSerialPort probe;
    probe.setPortName(device);
    if (!probe.open(QIODevice::ReadWrite)) return false;
    probe.close();
    return true;
}

bool OpenPeripheralPort(QSerialPort& port, const TParametrizacaoPeriferico& p) {
    ClosePeripheralPort(port);
    if (p.Parametrizado)
        applyParameters(port, p);
    else
        LoadPortSettings(port, QString(), QString::fromLatin1(kPortSettingsFile));

    if (p.PortaComunicacao.isEmpty()) return false;
    if (!SerialPortExists(p.PortaComunicacao)) {
        warn(messages::portaIndisponivel(p.PortaComunicacao));
        return false;
    }
    setPortStationName(port, p.PortaComunicacao);
    if (!port.open(QIODevice::ReadWrite)) {
        qCWarning(lcScale).noquote() << "a porta" << port.portName() << "não abriu:" << port.errorString();
        return false;
    }
    port.clear();
    return true;
}

bool OpenPeripheralPort(QTcpSocket& client, const TParametrizacaoPeriferico& p) {
    ClosePeripheralPort(client);
    vorna::clock().wait(250);
    const quint16 tcpPort = networkScalePort(p);
    client.setProperty(kHostProperty, p.balancaIP);
    client.setProperty(kTcpPortProperty, int(tcpPort));
    client.connectToHost(p.balancaIP, tcpPort);
    if (client.state() == QAbstractSocket::UnconnectedState &&
        client.error() != QAbstractSocket::UnknownSocketError)
        warn(messages::naoFoiPossivelAbrir(p.balancaIP, tcpPort, client.errorString()));
    return false;
}

bool OpenPeripheralPort(QObject* component, const TParametrizacaoPeriferico& p) {
    if (auto* serial = qobject_cast<QSerialPort*>(component)) return OpenPeripheralPort(*serial, p);
    if (auto* tcp = qobject_cast<QTcpSocket*>(component)) return OpenPeripheralPort(*tcp, p);
    warn(messages::dispositivoDesconhecido());
    return false;
}

void ClosePeripheralPort(QSerialPort& port) {
    if (!port.isOpen()) return;
    StorePortSettings(port, QString(), QString::fromLatin1(kPortSettingsFile));
    port.clear();
    port.close();
}

void ClosePeripheralPort(QTcpSocket& client) {
    if (client.state() != QAbstractSocket::UnconnectedState) client.abort();
}

void ClosePeripheralPort(QObject* component) {
    if (auto* serial = qobject_cast<QSerialPort*>(component))
        ClosePeripheralPort(*serial);
    else if (auto* tcp = qobject_cast<QTcpSocket*>(component))
        ClosePeripheralPort(*tcp);
}

bool CheckNetworkScale(QTcpSocket& client) {
    for (int i = 0; i < 2; ++i) {
        vorna::clock().wait(300);
        if (client.state() == QAbstractSocket::ConnectingState ||
            client.state() == QAbstractSocket::HostLookupState)
            client.waitForConnected(0);
    }
    if (client.state() == QAbstractSocket::ConnectedState) return true;
    const QVariant host = client.property(kHostProperty);
    const QString address =
        host.isValid()
            ? QStringLiteral("%1:%2").arg(host.toString()).arg(client.property(kTcpPortProperty).toInt())
            : QStringLiteral("%1:%2").arg(client.peerName()).arg(client.peerPort());
    warn(messages::portaIndisponivel(address));
    return false;
}

QString ProbeSerialPort(QSerialPort& port, const QString& name) {
    port.close();
    setPortStationName(port, name);
    if (!port.open(QIODevice::ReadWrite)) return {};
    for (int i = 0; i < kProbeReads; ++i) {
        vorna::clock().wait(kProbePauseMs);
        if (port.bytesAvailable() == 0) port.waitForReadyRead(0);
        const QByteArray data = port.read(kProbeChunk);
        if (!data.isEmpty()) return QString::fromLatin1(data);
    }
    return {};
}

QString DetectSerialPort(const TParametrizacaoPeriferico& p, QSerialPort& port, db::Connection* connection) {
    if (p.detectar_porta_serial != 1) return {};
    const QString configured = portStationName(port);
    QSet<QString> probed;
    QString found;
    if (!ProbeSerialPort(port, configured).isEmpty()) {
        found = configured;
    } else {
        probed.insert(resolveSerialPortName(configured));
        for (int n = 1; n <= 20 && found.isEmpty(); ++n) {
            const QString name = QStringLiteral("COM%1").arg(n);
            const QString device = resolveSerialPortName(name);
            // A device already heard in silence is not probed twice.
            if (device.isEmpty() || probed.contains(device)) continue;
            probed.insert(device);
            if (!ProbeSerialPort(port, name).isEmpty()) found = name;
        }
    }
    if (found.isEmpty()) {
        vorna::dialogs().message(messages::balancaNaoLocalizada(), vorna::Dialogs::Icon::Warning,
                                 vorna::Dialogs::Ok);
        // Keep listening where the station says the scale is: it may simply be switched off.
        port.close();
        setPortStationName(port, configured);
        if (SerialPortExists(configured) && port.open(QIODevice::ReadWrite)) port.clear();
        return {};
    }
    if (found.compare(p.PortaComunicacao, Qt::CaseInsensitive) != 0 && connection)
        SaveDetectedSerialPort(*connection, p, found);
    return found;
}

} // namespace weighing
