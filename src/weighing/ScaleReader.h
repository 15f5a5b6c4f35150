#pragma once

#include "weighing/Balanca.h"
#include "weighing/FrameVerdict.h"
#include "weighing/PacketSplitter.h"
#include "weighing/PeripheralParameters.h"
#include "weighing/Pesagem.h"
#include "weighing/ScaleLog.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <deque>

class QSerialPort;
class QTcpSocket;
class QTimer;

namespace db {
class Connection;
}

namespace weighing {

// One reading of the scale as a weighing window shows it.
struct ScaleReading {
    QString raw;  // the packet (or socket text) the reading came from
    QString text; // the weight as the window shows it
    double weight = 0;
    bool stable = false;
    QDateTime at; // local clock: when the frame arrived (not when its settle time ended)
};

// Whether a capture may take the scale's weight now. When it may not, `refusal` says why in
// the weigher's words, ready for a message box.
struct ScaleCapture {
    bool allowed = false;
    ScaleReading reading; // the reading a capture takes (when allowed)
    QString refusal;      // empty when allowed
    explicit operator bool() const { return allowed; }
};

// The scale connection of a weighing window: owns the serial port or the socket and the
// packet splitter, reads each packet with the station's routine ("G": TBalanca, any other:
// ReadScaleFrame) once the station's settle time has passed, and reports every reading.
// It also says whether the scale is connected, whether it is still talking and whether
// what it says is a weight, so that a window never shows an old or a wrong weight as the
// current one and never captures one.
class ScaleReader : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Closed,     // no connection (not opened, port lost, socket closed, reconnecting)
        Connecting, // socket on its way (first attempt only: retries stay Closed)
        Silent,     // connected, but nothing arriving within the silence limit
        Unreadable, // text arriving, but no frame the routine can read
        Live,       // frames arriving
    };
    Q_ENUM(Status)

    static constexpr int kDefaultSilenceMs = 3000;

    explicit ScaleReader(QObject* parent = nullptr);
    ~ScaleReader() override;

    // The station's parameters: configures the generic routine (ConfigurarBalanca) and the
    // splitter's start and stop characters, and starts both routines afresh.
    void setParameters(const TParametrizacaoPeriferico& parameters);
    const TParametrizacaoPeriferico& parameters() const { return m_parameters; }

    // Opens the connection the way a weighing window does when shown: serial ("S", on a
    // station with a serial port) through OpenPeripheralPort and DetectSerialPort, network
    // ("I") through OpenPeripheralPort and CheckNetworkScale. A port found by detection is
    // stored through `connection` when given. True when the scale is connected.
    bool open(db::Connection* connection = nullptr);
    // Closes port and socket (the serial port stores its settings first).
    void close();

    // Off: text from the scale is dropped unread (the window's manual weighing, stations
    // without a serial port).
    void setProcessing(bool on);
    bool processing() const { return m_processing; }

    // Time without a frame after which the scale counts as silent (or unreadable, when text
    // keeps arriving).
    void setSilenceLimit(int ms);
    int silenceLimit() const { return m_silenceMs; }
    // When above 0, a lost connection is tried again at this interval, without messages.
    void setReconnectInterval(int ms);
    int reconnectInterval() const { return m_reconnectMs; }

    // What a window shows beside the weight.
    bool isConnected() const;
    Status status() const;
    // The kind of the latest complete frame of this connection (None before the first).
    FrameVerdict lastFrameVerdict() const { return m_verdict; }
    // Milliseconds since the last reading arrived; -1 when there was none.
    qint64 readingAgeMs() const;
    QDateTime lastReadingAt() const { return m_lastReadingAt; }
    // The last text of any kind from this connection (invalid when none yet).
    QDateTime lastDataAt() const { return m_lastDataAt; }
    const ScaleReading& lastReading() const { return m_lastReading; }
    // All of it in one line for the weigher: "Balança recebendo · peso estável · leitura há
    // 0,2 s". The age moves on without a signal: a window refreshes the line on a timer.
    QString statusText() const;

    // What a capture takes, or why it is refused: the scale must be connected and live, its
    // latest frame a weight (not negative, over range or unreadable) that arrived on this
    // connection within the silence limit, and stable.
    ScaleCapture capturableWeight() const;
    bool captureAllowed(QString* refusal = nullptr) const;

    // Text as the scale sends it (the splitter cuts it into packets). The port and socket feed
    // this; so may a window that reads a scale some other way.
    void receive(const QString& text);

    QSerialPort& serialPort() { return *m_serial; }
    QTcpSocket& socket() { return *m_socket; }
    TBalanca& balanca() { return m_balanca; }
    TPesagem& pesagem() { return m_pesagem; }
    PacketSplitter& splitter() { return m_splitter; }
    LogLimiter& logLimiter() { return m_log; }

signals:
    // In this order for one frame: the status it changes, then its verdict when that
    // changes, then the reading when it is one.
    void statusChanged(weighing::ScaleReader::Status status);
    void verdictChanged(weighing::FrameVerdict verdict);
    void readingReady(const weighing::ScaleReading& reading);

private:
    struct Pending {
        QString packet;
        QDateTime at;
    };

    void onSerialReadyRead();
    void onSocketReadyRead();
    void onSerialError(int error);
    void onSocketState(int state);
    void readAvailable();
    void settle();
    void drain();
    void process(const Pending& pending);
    void clearBuffersAfterStable();
    void connectionUp();
    void connectionDown();
    void serialLost(const QString& why);
    void updateStatus();
    void scheduleStatusCheck();
    void tryReconnect();
    void connectPortSignals();
    void clearLiveState();

    TParametrizacaoPeriferico m_parameters;
    QSerialPort* m_serial;
    QTcpSocket* m_socket;
    QTimer* m_statusTimer;
    QTimer* m_reconnectTimer;
    QTimer* m_settleTimer;
    PacketSplitter m_splitter;
    TBalanca m_balanca;
    TPesagem m_pesagem;
    LogLimiter m_log;
    std::deque<Pending> m_queue;
    bool m_draining = false;
    bool m_opening = false; // open() runs: the port belongs to detection and the checks
    bool m_losing = false;
    bool m_processing = true;
    bool m_wanted = false;       // open() ran and close() did not
    bool m_reconnecting = false; // the connection was lost and is being tried again
    bool m_useSerial = false;
    bool m_useSocket = false;
    bool m_socketUp = false;
    bool m_signalsConnected = false;
    int m_silenceMs = kDefaultSilenceMs;
    int m_reconnectMs = 0;
    Status m_status = Status::Closed;
    FrameVerdict m_verdict = FrameVerdict::None;
    bool m_readingIsLatest = false; // the last reading is the latest frame of this connection
    QDateTime m_lastDataAt;         // any text
    QDateTime m_lastFrameAt;        // a frame meant as a weight (weight, negative, over range)
    QDateTime m_lastBadAt;          // a frame with nothing readable in it
    QDateTime m_unframedSince;      // text has been arriving without a frame since then
    QDateTime m_lastReadingAt;
    ScaleReading m_lastReading;
};

// The status in the weigher's words ("Balança sem sinal").
QString statusText(ScaleReader::Status status);

} // namespace weighing

Q_DECLARE_METATYPE(weighing::ScaleReading)
