#pragma once

#include "weighing/Balanca.h"
#include "weighing/PacketSplitter.h"
#include "weighing/PeripheralParameters.h"
#include "weighing/Pesagem.h"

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
    QDateTime at; // local clock
};

// The scale connection of a weighing window: owns the serial port or the socket and the
// packet splitter, reads each packet with the station's routine ("G": TBalanca, any other:
// ReadScaleFrame) after the station's settle time, and reports every reading. It also says
// whether the scale is connected and whether it is still talking, so that a window never
// shows an old weight as the current one.
class ScaleReader : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Closed,     // no connection (not opened, port lost, socket closed)
        Connecting, // socket on its way
        Silent,     // connected, but no reading within the silence limit
        Live,       // readings arriving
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
    void setProcessing(bool on) { m_processing = on; }
    bool processing() const { return m_processing; }

    // Time without a reading after which the scale counts as silent.
    void setSilenceLimit(int ms);
    int silenceLimit() const { return m_silenceMs; }
    // When above 0, a lost connection is tried again at this interval, without messages.
    void setReconnectInterval(int ms);
    int reconnectInterval() const { return m_reconnectMs; }

    bool isConnected() const;
    Status status() const;
    QDateTime lastReadingAt() const { return m_lastReadingAt; }
    QDateTime lastDataAt() const { return m_lastDataAt; }
    const ScaleReading& lastReading() const { return m_lastReading; }

    // Text as the scale sends it (the splitter cuts it into packets). The port and socket feed
    // this; so may a window that reads a scale some other way.
    void receive(const QString& text);

    QSerialPort& serialPort() { return *m_serial; }
    QTcpSocket& socket() { return *m_socket; }
    TBalanca& balanca() { return m_balanca; }
    TPesagem& pesagem() { return m_pesagem; }
    PacketSplitter& splitter() { return m_splitter; }

signals:
    void readingReady(const weighing::ScaleReading& reading);
    void statusChanged(weighing::ScaleReader::Status status);

private:
    void onSerialReadyRead();
    void onSocketReadyRead();
    void handlePacket(const QString& packet);
    void process(const QString& packet);
    void clearBuffersAfterStable();
    void updateStatus();
    void tryReconnect();
    void connectPortSignals();

    TParametrizacaoPeriferico m_parameters;
    QSerialPort* m_serial;
    QTcpSocket* m_socket;
    QTimer* m_statusTimer;
    QTimer* m_reconnectTimer;
    PacketSplitter m_splitter;
    TBalanca m_balanca;
    TPesagem m_pesagem;
    std::deque<QString> m_queue;
    bool m_busy = false;
    bool m_processing = true;
    bool m_wanted = false; // open() ran and close() did not
    bool m_useSerial = false;
    bool m_useSocket = false;
    bool m_signalsConnected = false;
    int m_silenceMs = kDefaultSilenceMs;
    int m_reconnectMs = 0;
    Status m_status = Status::Closed;
    QDateTime m_lastReadingAt;
    QDateTime m_lastDataAt;
    ScaleReading m_lastReading;
};

} // namespace weighing

Q_DECLARE_METATYPE(weighing::ScaleReading)
