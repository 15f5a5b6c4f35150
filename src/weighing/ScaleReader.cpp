#include "weighing/ScaleReader.h"

#include "services/Clock.h"
#include "weighing/PeripheralPort.h"
#include "weighing/WeightFormat.h"

#include <QLoggingCategory>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcScale)

namespace weighing {

ScaleReader::ScaleReader(QObject* parent)
    : QObject(parent), m_serial(new QSerialPort(this)), m_socket(new QTcpSocket(this)),
      m_statusTimer(new QTimer(this)), m_reconnectTimer(new QTimer(this)) {
    qRegisterMetaType<weighing::ScaleReading>();
    // Fires when the last reading grows older than the silence limit.
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setTimerType(Qt::PreciseTimer);
    connect(m_statusTimer, &QTimer::timeout, this, &ScaleReader::updateStatus);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ScaleReader::tryReconnect);
}

ScaleReader::~ScaleReader() {
    // Closing stores the port settings; no signal may reach a half-destroyed owner.
    blockSignals(true);
    close();
}

void ScaleReader::setParameters(const TParametrizacaoPeriferico& p) {
    m_parameters = p;
    m_balanca = TBalanca();
    if (p.TipoRotinaBalanca == QStringLiteral("G")) {
        m_balanca.setPosicaoCaracterEstabilizacao(static_cast<qint16>(p.PosicoesInicioEstab));
        m_balanca.setCaracterPesoEstavel(p.CaracterEstab);
        m_balanca.setPosicaoInicioPeso(static_cast<qint16>(p.PosicoesInicioPeso));
        m_balanca.setTamanhoPeso(static_cast<qint16>(p.TamanhoString));
        m_balanca.setCasasDecimaisPeso(static_cast<qint16>(p.NumeroDecimais));
        m_balanca.setUtilizaEstabilizacaoBalanca(static_cast<qint16>(p.UtilizaEstabilizacaoBalanca));
        m_balanca.setQuantidadeVerificacoesPeso(static_cast<qint16>(p.QuantidadeVerificacaoPeso));
    }
    m_pesagem = TPesagem();
    m_splitter = PacketSplitter(frameCharacter(p.CaracterInicio), frameCharacter(p.CaracterFim));
    m_queue.clear();
}

void ScaleReader::connectPortSignals() {
    if (m_signalsConnected) return;
    m_signalsConnected = true;
    connect(m_serial, &QSerialPort::readyRead, this, &ScaleReader::onSerialReadyRead);
    connect(m_serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError) return;
        qCWarning(lcScale) << "serial port" << m_serial->portName() << e << m_serial->errorString();
        // A port that went away (adapter unplugged) is closed so that it reads as lost.
        if (e == QSerialPort::ResourceError && m_serial->isOpen()) {
            m_serial->close();
            if (m_wanted && m_reconnectMs > 0) m_reconnectTimer->start(m_reconnectMs);
        }
        updateStatus();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ScaleReader::onSocketReadyRead);
    // Socket errors are swallowed: the window simply receives nothing and the status says so.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        qCInfo(lcScale) << "scale socket" << e << m_socket->errorString();
        updateStatus();
    });
    connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState && m_wanted && m_useSocket && m_reconnectMs > 0)
            m_reconnectTimer->start(m_reconnectMs);
        updateStatus();
    });
}

bool ScaleReader::open(db::Connection* connection) {
    close();
    m_wanted = true;
    m_useSerial = false;
    m_useSocket = false;
    m_splitter.clear();
    const TParametrizacaoPeriferico& p = m_parameters;
    if (p.balancaComunicacao == QStringLiteral("S") && p.TerminalSemPortaSerial == 0) {
        m_useSerial = true;
        OpenPeripheralPort(*m_serial, p);
        DetectSerialPort(p, *m_serial, connection);
        // Whatever detection read was only a probe.
        if (m_serial->isOpen()) m_serial->clear(QSerialPort::Input);
    } else if (p.balancaComunicacao == QStringLiteral("I")) {
        m_useSocket = true;
        OpenPeripheralPort(*m_socket, p);
        CheckNetworkScale(*m_socket);
        // What came while the connection settled is old news by now.
        if (m_socket->state() == QAbstractSocket::ConnectedState) m_socket->readAll();
    }
    // Readings are taken only once detection no longer probes the port.
    connectPortSignals();
    updateStatus();
    if (!isConnected() && m_reconnectMs > 0) m_reconnectTimer->start(m_reconnectMs);
    return isConnected();
}

void ScaleReader::close() {
    m_wanted = false;
    m_reconnectTimer->stop();
    m_statusTimer->stop();
    if (m_serial->isOpen()) ClosePeripheralPort(*m_serial);
    ClosePeripheralPort(*m_socket);
    m_queue.clear();
    updateStatus();
}

void ScaleReader::setSilenceLimit(int ms) {
    m_silenceMs = std::max(1, ms);
    if (m_statusTimer->isActive()) m_statusTimer->start(m_silenceMs + 1);
    updateStatus();
}

void ScaleReader::setReconnectInterval(int ms) {
    m_reconnectMs = std::max(0, ms);
    if (m_reconnectMs == 0) m_reconnectTimer->stop();
}

bool ScaleReader::isConnected() const {
    return (m_useSerial && m_serial->isOpen()) ||
           (m_useSocket && m_socket->state() == QAbstractSocket::ConnectedState);
}

ScaleReader::Status ScaleReader::status() const {
    if (!isConnected()) {
        if (m_useSocket && m_wanted &&
            (m_socket->state() == QAbstractSocket::ConnectingState ||
             m_socket->state() == QAbstractSocket::HostLookupState))
            return Status::Connecting;
        return Status::Closed;
    }
    if (!m_lastReadingAt.isValid()) return Status::Silent;
    return m_lastReadingAt.msecsTo(vorna::clock().now()) <= m_silenceMs ? Status::Live : Status::Silent;
}

void ScaleReader::updateStatus() {
    const Status s = status();
    if (s == Status::Live) {
        // Timers may fire a little early: look again when the reading is really too old.
        const qint64 age = m_lastReadingAt.msecsTo(vorna::clock().now());
        m_statusTimer->start(int(std::max<qint64>(1, m_silenceMs - age + 1)));
    }
    if (s == m_status) return;
    m_status = s;
    emit statusChanged(s);
}

void ScaleReader::tryReconnect() {
    if (!m_wanted || isConnected()) return;
    if (m_useSerial) {
        const QString name = portStationName(*m_serial);
        if (SerialPortExists(name) && m_serial->open(QIODevice::ReadWrite)) {
            m_serial->clear();
            m_splitter.clear();
        }
    } else if (m_useSocket) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            m_splitter.clear();
            m_socket->connectToHost(m_parameters.balancaIP, networkScalePort(m_parameters));
        }
    }
    updateStatus();
    if (!isConnected() && m_socket->state() == QAbstractSocket::UnconnectedState)
        m_reconnectTimer->start(m_reconnectMs);
}

void ScaleReader::onSerialReadyRead() {
    const QByteArray data = m_serial->readAll();
    if (!data.isEmpty()) receive(QString::fromLatin1(data));
}

void ScaleReader::onSocketReadyRead() {
    const QByteArray data = m_socket->readAll();
    if (!data.isEmpty()) receive(QString::fromLatin1(data));
}

void ScaleReader::receive(const QString& text) {
    m_lastDataAt = vorna::clock().now();
    if (!m_processing) return;
    // The socket's text goes through the same splitter as the serial port's: a frame cut by
    // the network would otherwise be read at the wrong positions.
    for (const QString& packet : m_splitter.feed(text))
        handlePacket(packet);
}

void ScaleReader::handlePacket(const QString& packet) {
    m_queue.push_back(packet);
    // The settle wait lets events run, so more text may arrive meanwhile: it queues behind
    // the packet being read and is taken in order.
    if (m_busy) return;
    m_busy = true;
    while (!m_queue.empty()) {
        const QString next = m_queue.front();
        m_queue.pop_front();
        if (m_parameters.TempoEspera > 0) vorna::clock().wait(m_parameters.TempoEspera);
        if (!m_processing) continue;
        process(next);
    }
    m_busy = false;
}

void ScaleReader::process(const QString& packet) {
    ScaleReading r;
    r.raw = packet;
    if (m_parameters.TipoRotinaBalanca == QStringLiteral("G")) {
        m_balanca.processarString(packet);
        if (!m_balanca.StringProcessada()) return;
        r.weight = m_balanca.Peso();
        r.stable = m_balanca.PesoEstavel();
        r.text = formatWeightNumber(r.weight, m_balanca.CasasDecimaisPeso());
    } else {
        ReadScaleFrame(m_pesagem, m_parameters, packet);
        if (!m_pesagem.LeuString) return;
        r.weight = m_pesagem.Peso;
        r.text = m_pesagem.PesoTela;
        r.stable = m_parameters.UtilizaEstabilizacaoBalancao == 1 ? m_pesagem.EstabilizadoModulo
                                                                  : m_pesagem.EstabilizadoSistema;
    }
    r.at = vorna::clock().now();
    m_lastReadingAt = r.at;
    m_lastReading = r;
    if (r.stable) clearBuffersAfterStable();
    m_statusTimer->start(m_silenceMs + 1);
    emit readingReady(r);
    updateStatus();
}

void ScaleReader::clearBuffersAfterStable() {
    if (!m_serial->isOpen()) return;
    m_serial->clear();
    // What the splitter holds cannot be completed by the bytes just thrown away.
    m_splitter.clear();
}

} // namespace weighing
