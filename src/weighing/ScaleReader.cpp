#include "weighing/ScaleReader.h"

#include "services/Clock.h"
#include "weighing/PeripheralPort.h"
#include "weighing/WeightFormat.h"

#include <QSerialPort>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <limits>

namespace weighing {

namespace {

QDateTime now() {
    return vorna::clock().now();
}

// Milliseconds from `t` to now; a very large age for no time at all.
qint64 ageOf(const QDateTime& t) {
    return t.isValid() ? t.msecsTo(now()) : std::numeric_limits<qint64>::max();
}

// "0,4 s", "12 s", "3 min": how long ago, the way the weigher reads it.
QString ageText(qint64 ms) {
    if (ms < 10000)
        return QString::number(double(std::max<qint64>(0, ms)) / 1000.0, 'f', 1).replace(u'.', u',') +
               QStringLiteral(" s");
    if (ms < 120000) return QString::number(ms / 1000) + QStringLiteral(" s");
    if (ms < 2 * 3600 * 1000) return QString::number(ms / 60000) + QStringLiteral(" min");
    return QString::number(ms / 3600000) + QStringLiteral(" h");
}

} // namespace

QString statusText(ScaleReader::Status status) {
    switch (status) {
    case ScaleReader::Status::Closed:
        return QStringLiteral("Balança desconectada");
    case ScaleReader::Status::Connecting:
        return QStringLiteral("Conectando à balança");
    case ScaleReader::Status::Silent:
        return QStringLiteral("Balança sem sinal");
    case ScaleReader::Status::Unreadable:
        return QStringLiteral("Balança enviando dados ilegíveis");
    case ScaleReader::Status::Live:
        return QStringLiteral("Balança recebendo");
    }
    return {};
}

ScaleReader::ScaleReader(QObject* parent)
    : QObject(parent), m_serial(new QSerialPort(this)), m_socket(new QTcpSocket(this)),
      m_statusTimer(new QTimer(this)), m_reconnectTimer(new QTimer(this)), m_settleTimer(new QTimer(this)) {
    qRegisterMetaType<weighing::ScaleReading>();
    // Fires when the newest frame or text grows older than the silence limit.
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setTimerType(Qt::PreciseTimer);
    connect(m_statusTimer, &QTimer::timeout, this, &ScaleReader::updateStatus);
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ScaleReader::tryReconnect);
    // The settle time runs beside the event loop, never inside a read: what arrives meanwhile
    // is taken with it when it ends, not when the scale next sends.
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setTimerType(Qt::PreciseTimer);
    connect(m_settleTimer, &QTimer::timeout, this, &ScaleReader::settle);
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
    m_settleTimer->stop();
}

void ScaleReader::connectPortSignals() {
    if (m_signalsConnected) return;
    m_signalsConnected = true;
    connect(m_serial, &QSerialPort::readyRead, this, &ScaleReader::onSerialReadyRead);
    connect(m_serial, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onSerialError(int(e)); });
    connect(m_socket, &QTcpSocket::readyRead, this, &ScaleReader::onSocketReadyRead);
    // Socket errors are swallowed: the window simply receives nothing and the status says so.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        int held = 0;
        if (m_log.allow(QStringLiteral("socket:%1").arg(int(e)), &held))
            qCInfo(lcScale).noquote()
                << QStringLiteral("balança em %1:%2: %3%4")
                       .arg(m_parameters.balancaIP)
                       .arg(networkScalePort(m_parameters))
                       .arg(m_socket->errorString(),
                            held ? QStringLiteral(" (mais %1 vezes)").arg(held) : QString());
    });
    connect(m_socket, &QTcpSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState s) { onSocketState(int(s)); });
}

bool ScaleReader::open(db::Connection* connection) {
    close();
    m_wanted = true;
    m_useSerial = false;
    m_useSocket = false;
    m_opening = true;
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
    m_opening = false;
    // Readings are taken only once detection no longer probes the port.
    connectPortSignals();
    if (isConnected()) connectionUp();
    m_socketUp = m_useSocket && isConnected();
    updateStatus();
    if (!isConnected() && m_reconnectMs > 0 && m_socket->state() == QAbstractSocket::UnconnectedState) {
        m_reconnecting = true;
        m_reconnectTimer->start(m_reconnectMs);
    }
    return isConnected();
}

void ScaleReader::close() {
    m_wanted = false;
    m_reconnecting = false;
    m_reconnectTimer->stop();
    m_statusTimer->stop();
    m_settleTimer->stop();
    if (m_serial->isOpen()) ClosePeripheralPort(*m_serial);
    ClosePeripheralPort(*m_socket);
    m_socketUp = false;
    clearLiveState();
    updateStatus();
}

void ScaleReader::setProcessing(bool on) {
    m_processing = on;
    if (!on) {
        m_queue.clear();
        m_settleTimer->stop();
    }
    updateStatus();
}

void ScaleReader::setSilenceLimit(int ms) {
    m_silenceMs = std::max(1, ms);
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
        // Retries of a lost connection are no news: the scale stays lost until one succeeds.
        if (m_useSocket && m_wanted && !m_reconnecting &&
            (m_socket->state() == QAbstractSocket::ConnectingState ||
             m_socket->state() == QAbstractSocket::HostLookupState))
            return Status::Connecting;
        return Status::Closed;
    }
    const bool dataFresh = ageOf(m_lastDataAt) <= m_silenceMs;
    if (!m_processing) return dataFresh ? Status::Live : Status::Silent;
    if (ageOf(m_lastFrameAt) <= m_silenceMs) return Status::Live;
    const bool unframed = m_unframedSince.isValid() && ageOf(m_unframedSince) > m_silenceMs;
    if (dataFresh && (ageOf(m_lastBadAt) <= m_silenceMs || unframed)) return Status::Unreadable;
    return Status::Silent;
}

qint64 ScaleReader::readingAgeMs() const {
    return m_lastReadingAt.isValid() ? std::max<qint64>(0, ageOf(m_lastReadingAt)) : -1;
}

void ScaleReader::updateStatus() {
    scheduleStatusCheck();
    const Status s = status();
    if (s == m_status) return;
    m_status = s;
    emit statusChanged(s);
}

void ScaleReader::scheduleStatusCheck() {
    // The status moves on by itself when one of these times passes the silence limit.
    qint64 next = std::numeric_limits<qint64>::max();
    const auto consider = [&](const QDateTime& t, int extra) {
        if (!t.isValid()) return;
        const qint64 due = m_silenceMs + extra - ageOf(t);
        if (due >= 0) next = std::min(next, due);
    };
    if (isConnected()) {
        consider(m_lastDataAt, 1);
        consider(m_lastFrameAt, 1);
        consider(m_lastBadAt, 1);
        consider(m_unframedSince, 2);
    }
    if (next == std::numeric_limits<qint64>::max())
        m_statusTimer->stop();
    else
        // Timers may fire a little early: the check looks again at the real age.
        m_statusTimer->start(int(std::min<qint64>(next + 1, std::numeric_limits<int>::max())));
}

void ScaleReader::clearLiveState() {
    m_queue.clear();
    m_splitter.clear();
    m_lastDataAt = QDateTime();
    m_lastFrameAt = QDateTime();
    m_lastBadAt = QDateTime();
    m_unframedSince = QDateTime();
    m_verdict = FrameVerdict::None;
    m_readingIsLatest = false;
}

void ScaleReader::connectionUp() {
    // Only what this connection brings counts: the reading taken before a drop stays shown
    // with its age, but is no longer the scale's word.
    clearLiveState();
    m_reconnecting = false;
}

void ScaleReader::connectionDown() {
    m_settleTimer->stop();
    clearLiveState();
    updateStatus();
    if (m_wanted && m_reconnectMs > 0) {
        m_reconnecting = true;
        m_reconnectTimer->start(m_reconnectMs);
    }
}

void ScaleReader::onSerialError(int error) {
    const auto e = QSerialPort::SerialPortError(error);
    if (e == QSerialPort::NoError || m_opening || m_losing || !m_wanted) return;
    // A port that went away (adapter unplugged, pseudo-terminal hung up) keeps failing on
    // every read: it is closed at once so that it reads as lost and costs nothing.
    if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) {
        if (m_serial->isOpen()) serialLost(m_serial->errorString());
        return;
    }
    int held = 0;
    if (m_log.allow(QStringLiteral("serial:%1").arg(error), &held))
        qCWarning(lcScale).noquote() << QStringLiteral("porta %1: %2%3")
                                            .arg(portStationName(*m_serial), m_serial->errorString(),
                                                 held ? QStringLiteral(" (mais %1 vezes)").arg(held)
                                                      : QString());
}

void ScaleReader::serialLost(const QString& why) {
    m_losing = true;
    const QString name = portStationName(*m_serial);
    m_serial->close();
    m_losing = false;
    int held = 0;
    if (m_log.allow(QStringLiteral("lost:") + name, &held))
        qCWarning(lcScale).noquote()
            << QStringLiteral("porta %1 perdida (%2)%3%4")
                   .arg(name, why,
                        m_reconnectMs > 0 && m_wanted
                            ? QStringLiteral("; nova tentativa a cada %1 ms").arg(m_reconnectMs)
                            : QString(),
                        held ? QStringLiteral(" (perdida mais %1 vezes)").arg(held) : QString());
    connectionDown();
}

void ScaleReader::onSocketState(int state) {
    if (m_opening) return;
    const auto s = QAbstractSocket::SocketState(state);
    if (s == QAbstractSocket::ConnectedState && m_useSocket && m_wanted) {
        m_socketUp = true;
        connectionUp();
        int held = 0;
        if (m_log.allow(QStringLiteral("up:socket"), &held))
            qCInfo(lcScale).noquote() << QStringLiteral("balança em %1:%2 conectada")
                                             .arg(m_parameters.balancaIP)
                                             .arg(networkScalePort(m_parameters));
    } else if (s == QAbstractSocket::UnconnectedState && m_useSocket && m_wanted) {
        if (m_socketUp) {
            m_socketUp = false;
            connectionDown();
            return;
        }
        // A retry that failed: the next one in due time, with no change to report.
        if (m_reconnectMs > 0) {
            m_reconnecting = true;
            m_reconnectTimer->start(m_reconnectMs);
        }
    }
    updateStatus();
}

void ScaleReader::tryReconnect() {
    if (!m_wanted || isConnected()) return;
    if (m_useSerial) {
        // The name may stand for another device by now (a table line, a link made anew).
        const QString name = portStationName(*m_serial);
        setPortStationName(*m_serial, name);
        if (SerialPortExists(name) && m_serial->open(QIODevice::ReadWrite)) {
            m_serial->clear();
            connectionUp();
            qCInfo(lcScale).noquote() << QStringLiteral("porta %1 reaberta").arg(name);
            updateStatus();
            return;
        }
        m_reconnectTimer->start(m_reconnectMs);
    } else if (m_useSocket) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            m_socket->connectToHost(m_parameters.balancaIP, networkScalePort(m_parameters));
    }
}

void ScaleReader::onSerialReadyRead() {
    if (m_opening) return; // detection reads the port itself
    const QByteArray data = m_serial->readAll();
    // Told there is text and given none: the port is gone.
    if (data.isEmpty()) return serialLost(QStringLiteral("porta sem dados"));
    receive(QString::fromLatin1(data));
}

void ScaleReader::onSocketReadyRead() {
    if (m_opening) return; // read and dropped once the connection has settled
    const QByteArray data = m_socket->readAll();
    if (!data.isEmpty()) receive(QString::fromLatin1(data));
}

void ScaleReader::readAvailable() {
    QByteArray data;
    if (m_useSerial && m_serial->isOpen())
        data = m_serial->readAll();
    else if (m_useSocket && m_socket->state() == QAbstractSocket::ConnectedState)
        data = m_socket->readAll();
    if (!data.isEmpty()) receive(QString::fromLatin1(data));
}

void ScaleReader::receive(const QString& text) {
    const QDateTime at = now();
    m_lastDataAt = at;
    if (!m_unframedSince.isValid()) m_unframedSince = at;
    if (m_processing) {
        // The socket's text goes through the same splitter as the serial port's: a frame cut
        // by the network would otherwise be read at the wrong positions.
        for (const QString& packet : m_splitter.feed(text))
            m_queue.push_back({packet, at});
        if (m_parameters.TempoEspera <= 0)
            drain();
        else if (!m_queue.empty() && !m_settleTimer->isActive())
            m_settleTimer->start(m_parameters.TempoEspera);
    }
    updateStatus();
}

void ScaleReader::settle() {
    // Text the port holds but has not announced yet is part of what settled.
    readAvailable();
    m_settleTimer->stop();
    drain();
}

void ScaleReader::drain() {
    // A window's slot may run the event loop and bring more text: it queues behind the
    // packet being read and is taken in order.
    if (m_draining) return;
    m_draining = true;
    while (!m_queue.empty()) {
        const Pending next = m_queue.front();
        m_queue.pop_front();
        if (m_processing) process(next);
    }
    m_draining = false;
}

void ScaleReader::process(const Pending& pending) {
    ScaleReading r;
    r.raw = pending.packet;
    r.at = pending.at;
    FrameVerdict verdict = FrameVerdict::None;
    if (m_parameters.TipoRotinaBalanca == QStringLiteral("G")) {
        m_balanca.processarString(pending.packet);
        verdict = m_balanca.StringProcessada() ? m_balanca.verdict() : FrameVerdict::Unreadable;
        r.weight = m_balanca.Peso();
        r.stable = m_balanca.PesoEstavel();
        r.text = formatWeightNumber(r.weight, m_balanca.CasasDecimaisPeso());
    } else {
        ReadScaleFrame(m_pesagem, m_parameters, pending.packet);
        verdict = m_pesagem.Verdict;
        r.weight = m_pesagem.Peso;
        r.text = m_pesagem.PesoTela;
        r.stable = m_parameters.UtilizaEstabilizacaoBalancao == 1 ? m_pesagem.EstabilizadoModulo
                                                                  : m_pesagem.EstabilizadoSistema;
    }
    // Text that did not complete a frame of the model says nothing yet.
    if (verdict == FrameVerdict::None) return;

    if (verdict == FrameVerdict::Unreadable) {
        m_lastBadAt = r.at;
    } else {
        m_lastFrameAt = r.at;
        m_unframedSince = QDateTime();
    }
    const bool verdictChangedNow = verdict != m_verdict;
    m_verdict = verdict;
    m_readingIsLatest = verdict == FrameVerdict::Weight;
    if (verdict == FrameVerdict::Weight) {
        m_lastReadingAt = r.at;
        m_lastReading = r;
        if (r.stable) clearBuffersAfterStable();
    }
    // A window that hears of the reading finds the status already saying where it came from.
    updateStatus();
    if (verdictChangedNow) emit verdictChanged(verdict);
    if (verdict == FrameVerdict::Weight) emit readingReady(r);
}

void ScaleReader::clearBuffersAfterStable() {
    if (!m_serial->isOpen()) return;
    m_serial->clear();
    // What the splitter holds cannot be completed by the bytes just thrown away.
    m_splitter.clear();
}

QString ScaleReader::statusText() const {
    const Status s = status();
    QStringList parts{weighing::statusText(s)};
    if (s == Status::Live && m_processing) {
        switch (m_verdict) {
        case FrameVerdict::Negative:
            parts << QStringLiteral("peso negativo");
            break;
        case FrameVerdict::Overload:
            parts << QStringLiteral("sobrecarga");
            break;
        case FrameVerdict::Unreadable:
            parts << QStringLiteral("dados ilegíveis");
            break;
        case FrameVerdict::Weight:
            parts << (m_lastReading.stable ? QStringLiteral("peso estável")
                                           : QStringLiteral("peso instável"));
            break;
        case FrameVerdict::None:
            break;
        }
    }
    const qint64 age = readingAgeMs();
    parts << (age < 0 ? QStringLiteral("nenhuma leitura") : QStringLiteral("leitura há ") + ageText(age));
    return parts.join(QStringLiteral(" · "));
}

ScaleCapture ScaleReader::capturableWeight() const {
    ScaleCapture c;
    const auto refuse = [&c](const QString& why) {
        c.refusal = why;
        return c;
    };
    if (!m_processing) return refuse(QStringLiteral("A leitura da balança está desligada (pesagem manual)."));
    switch (status()) {
    case Status::Closed:
        return refuse(
            QStringLiteral("Balança desconectada: verifique se está ligada e conectada à estação."));
    case Status::Connecting:
        return refuse(QStringLiteral("Aguarde: conectando à balança."));
    case Status::Silent:
        return refuse(
            m_lastDataAt.isValid()
                ? QStringLiteral("A balança não envia dados há %1.").arg(ageText(ageOf(m_lastDataAt)))
                : QStringLiteral("A balança não enviou nenhuma leitura desde a conexão."));
    case Status::Unreadable:
        return refuse(QStringLiteral(
            "A balança está enviando dados ilegíveis: verifique a parametrização da balança na estação."));
    case Status::Live:
        break;
    }
    switch (m_verdict) {
    case FrameVerdict::Negative:
        return refuse(QStringLiteral("Peso negativo na balança: não é possível capturar o peso."));
    case FrameVerdict::Overload:
        return refuse(QStringLiteral("Balança em sobrecarga: não é possível capturar o peso."));
    case FrameVerdict::Unreadable:
        return refuse(QStringLiteral(
            "A balança está enviando dados ilegíveis: verifique a parametrização da balança na estação."));
    case FrameVerdict::None:
    case FrameVerdict::Weight:
        break;
    }
    if (!m_readingIsLatest || readingAgeMs() < 0 || readingAgeMs() > m_silenceMs)
        return refuse(QStringLiteral("Nenhuma leitura recente da balança: aguarde uma leitura nova."));
    if (!m_lastReading.stable)
        return refuse(QStringLiteral("Peso instável: aguarde a estabilização da balança."));
    c.allowed = true;
    c.reading = m_lastReading;
    return c;
}

bool ScaleReader::captureAllowed(QString* refusal) const {
    const ScaleCapture c = capturableWeight();
    if (refusal) *refusal = c.refusal;
    return c.allowed;
}

} // namespace weighing
