#include "weighing/ScaleReader.h"

#include "TestSupport.h"
#include "support/ManualClock.h"

#include <QFile>
#include <QMetaEnum>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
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

namespace {

// Everything a window hears from the reader, in the order it hears it.
struct Events {
    std::vector<std::string> log;
    std::vector<ScaleReading> readings;
    std::vector<QDateTime> reportedAt;

    void watch(ScaleReader& reader) {
        QObject::connect(&reader, &ScaleReader::statusChanged, [this](ScaleReader::Status s) {
            log.push_back(std::string("status:") +
                          QMetaEnum::fromType<ScaleReader::Status>().valueToKey(int(s)));
        });
        QObject::connect(&reader, &ScaleReader::verdictChanged, [this](FrameVerdict v) {
            log.push_back("verdict:" + verdictText(v).toStdString());
        });
        QObject::connect(&reader, &ScaleReader::readingReady, [this](const ScaleReading& r) {
            log.push_back("reading:" + QString::number(r.weight).toStdString());
            readings.push_back(r);
            reportedAt.push_back(QDateTime::currentDateTime());
        });
    }
    // The log without the verdict lines, for the tests that follow status and readings only.
    std::vector<std::string> statusesAndReadings() const {
        std::vector<std::string> r;
        for (const std::string& l : log)
            if (l.rfind("verdict:", 0) != 0) r.push_back(l);
        return r;
    }
};

std::vector<std::string> lines(std::initializer_list<const char*> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

// A loopback indicator: listens, keeps its last client, writes frames to it.
class NetworkIndicator {
public:
    NetworkIndicator() { listen(0); }
    bool listen(quint16 port) {
        if (!m_server.listen(QHostAddress::LocalHost, port)) return false;
        m_port = m_server.serverPort();
        return true;
    }
    void stop() {
        m_server.close();
        if (m_peer) m_peer->abort();
        m_peer = nullptr;
    }
    quint16 port() const { return m_port; }
    bool accept(int ms = 3000) {
        if (!waitUntil([&] { return m_server.hasPendingConnections(); }, ms)) return false;
        m_peer = m_server.nextPendingConnection();
        return m_peer != nullptr;
    }
    void write(const QByteArray& bytes) {
        m_peer->write(bytes);
        m_peer->flush();
    }
    void drop() { m_peer->disconnectFromHost(); }

private:
    QTcpServer m_server;
    QTcpSocket* m_peer = nullptr;
    quint16 m_port = 0;
};

TParametrizacaoPeriferico networkStation(quint16 port) {
    auto p = genericStation();
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = static_cast<qint16>(port);
    return p;
}

} // namespace

TEST_F(ReaderTest, ALostSerialPortIsClosedReportedOnceAndReadAgainWhenItComesBack) {
    // The station names the port through a link, as a stable device name for an adapter
    // does: the scale comes back on another pseudo-terminal under the same name.
    const QString link = work.file(QStringLiteral("ttyBalanca"));
    auto first = std::make_unique<Pty>();
    ASSERT_TRUE(QFile::link(first->path(), link));
    work.setPorts({{QStringLiteral("COM1"), link}});
    auto p = genericStation();
    p.PortaComunicacao = QStringLiteral("COM1");
    p.UtilizaEstabilizacaoBalanca = 1; // the mark says stable
    ScaleLogCapture logs;
    ScaleReader reader;
    Events events;
    events.watch(reader);
    reader.setReconnectInterval(50);
    // Far beyond the test's own length: a slow machine must not add a silence of its own to
    // the statuses checked below.
    reader.setSilenceLimit(60000);
    reader.setParameters(p);
    ASSERT_TRUE(reader.open());
    first->write(frame("E", "005000"));
    ASSERT_TRUE(waitUntil([&] { return events.readings.size() == 1; }));
    ASSERT_TRUE(reader.captureAllowed());

    first->hangUp();
    ASSERT_TRUE(waitUntil([&] { return reader.status() == ScaleReader::Status::Closed; }));
    EXPECT_FALSE(reader.isConnected());
    EXPECT_FALSE(reader.serialPort().isOpen()) << "a hung-up port is closed, not read in a loop";
    QString why;
    EXPECT_FALSE(reader.captureAllowed(&why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Balança desconectada"))) << why.toStdString();
    // Retries against a port that is not there say nothing more.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(logs.count(QStringLiteral("perdida")), 1) << logs.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logs.lines.size(), 1) << logs.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logs.lines[0].contains(QStringLiteral("COM1")));
    EXPECT_DOUBLE_EQ(reader.lastReading().weight, 500) << "the last weight stays shown with its age";

    auto second = std::make_unique<Pty>();
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(second->path(), link));
    ASSERT_TRUE(waitUntil([&] { return reader.isConnected(); }));
    EXPECT_EQ(reader.status(), ScaleReader::Status::Silent) << "the old reading is not the scale's word";
    EXPECT_FALSE(reader.captureAllowed());
    second->write(frame("E", "006000"));
    ASSERT_TRUE(waitUntil([&] { return events.readings.size() == 2; }));
    EXPECT_DOUBLE_EQ(events.readings[1].weight, 600);
    EXPECT_EQ(reader.capturableWeight().reading.weight, 600);
    EXPECT_EQ(events.statusesAndReadings(),
              lines({"status:Silent", "status:Live", "reading:500", "status:Closed", "status:Silent",
                     "status:Live", "reading:600"}));
    EXPECT_EQ(logs.count(QStringLiteral("reaberta")), 1);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(ReaderTest, WithoutReconnectionALostPortStaysClosed) {
    auto scale = std::make_unique<Pty>();
    auto p = genericStation();
    p.PortaComunicacao = scale->path();
    ScaleLogCapture logs;
    ScaleReader reader;
    reader.setParameters(p);
    ASSERT_TRUE(reader.open());
    scale->hangUp();
    ASSERT_TRUE(waitUntil([&] { return reader.status() == ScaleReader::Status::Closed; }));
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(reader.serialPort().isOpen());
    EXPECT_EQ(logs.count(QStringLiteral("perdida")), 1);
    EXPECT_FALSE(logs.lines[0].contains(QStringLiteral("nova tentativa")));
}

TEST_F(ReaderTest, TheSettleTimeRunsBesideTheEventLoopAndLosesNoFrame) {
    // Over a real line each: a frame that arrives during the wait is read when the wait
    // ends (not when the scale next sends), each reading carries its own arrival time, and
    // a stream faster than the wait loses nothing.
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "serial");
        Pty pty;
        NetworkIndicator tcp;
        auto p = network ? networkStation(tcp.port()) : genericStation();
        if (!network) p.PortaComunicacao = pty.path();
        p.TempoEspera = 150;
        ScaleReader reader;
        Events events;
        events.watch(reader);
        reader.setParameters(p);
        ASSERT_TRUE(reader.open());
        if (network) {
            ASSERT_TRUE(tcp.accept());
        }
        const auto write = [&](const QByteArray& bytes) { network ? tcp.write(bytes) : pty.write(bytes); };

        const QDateTime beforeFirst = QDateTime::currentDateTime();
        write(frame("I", "000100"));
        QTimer::singleShot(40, [&] { write(frame("I", "000200")); });
        // Nothing more is sent: both must come out all the same.
        ASSERT_TRUE(waitUntil([&] { return events.readings.size() == 2; }, 5000)) << events.readings.size();
        EXPECT_DOUBLE_EQ(events.readings[0].weight, 10);
        EXPECT_DOUBLE_EQ(events.readings[1].weight, 20);
        EXPECT_GE(events.readings[0].at, beforeFirst.addMSecs(-1));
        EXPECT_GE(events.readings[0].at.msecsTo(events.reportedAt[0]), 149) << "read after the settle time";
        EXPECT_GT(events.readings[1].at, events.readings[0].at) << "stamped when it arrived";
        EXPECT_LE(events.readings[1].at, events.reportedAt[1]);
        EXPECT_EQ(reader.lastReadingAt(), events.readings[1].at);

        // Forty frames 30 ms apart against a 150 ms wait.
        int sent = 0;
        QTimer stream;
        QObject::connect(&stream, &QTimer::timeout, [&] {
            write(frame("I", QByteArray::number(1000 + sent).rightJustified(6, '0').constData()));
            if (++sent == 40) stream.stop();
        });
        stream.start(30);
        ASSERT_TRUE(waitUntil([&] { return events.readings.size() == 42; }, 10000)) << events.readings.size();
        for (int i = 0; i < 40; ++i)
            EXPECT_DOUBLE_EQ(events.readings[size_t(2 + i)].weight, (1000 + i) / 10.0);
        for (size_t i = 1; i < events.readings.size(); ++i)
            EXPECT_GE(events.readings[i].at, events.readings[i - 1].at);
    }
}

TEST_F(ReaderTest, FramesThatAreNoWeightAreNoReadingAndAreNeverCaptured) {
    // The three routines over a real line: a stable weight, then a negative, an overload and
    // an unreadable frame, each keeping the weight shown but refusing the capture.
    struct Routine {
        const char* name;
        TParametrizacaoPeriferico station;
        std::function<QByteArray(const char* mark, const char* weight)> frame;
    };
    auto generic = genericStation();
    generic.UtilizaEstabilizacaoBalanca = 1;
    generic.NumeroDecimais = 0;
    auto toledo = genericStation();
    toledo.TipoRotinaBalanca = QStringLiteral("M");
    toledo.Balanca = QStringLiteral("TOLEDO");
    toledo.PosicoesInicioEstab = 2;
    toledo.PosicoesInicioPeso = 4;
    toledo.NumeroDecimais = 0;
    toledo.MascaraStringPeso = QStringLiteral("#,##0");
    toledo.UtilizaEstabilizacaoBalancao = 1;
    auto lider = toledo;
    lider.Balanca = QStringLiteral("LIDER");
    lider.CaracterFim = 3;
    lider.PosicoesInicioPeso = 1;
    lider.PosicoesInicioEstab = 7;
    const Routine routines[] = {
        {"generic", generic, [](const char* m, const char* w) { return frame(m, w); }},
        {"TOLEDO", toledo,
         [](const char* m, const char* w) { return QByteArray("\x02") + "0" + m + "0" + w + "000000\r"; }},
        {"LIDER", lider, [](const char* m, const char* w) { return QByteArray("\x02") + w + m + "\x03"; }},
    };
    const struct {
        const char* weight;
        FrameVerdict verdict;
        const char* refusal;
    } frames[] = {
        {"-00500", FrameVerdict::Negative, "Peso negativo"},
        {" OL   ", FrameVerdict::Overload, "Balança em sobrecarga"},
        {"^^^^^^", FrameVerdict::Unreadable, "dados ilegíveis"},
    };
    for (const Routine& routine : routines) {
        SCOPED_TRACE(routine.name);
        Pty scale;
        auto p = routine.station;
        p.PortaComunicacao = scale.path();
        ScaleReader reader;
        Events events;
        events.watch(reader);
        reader.setSilenceLimit(400);
        reader.setParameters(p);
        ASSERT_TRUE(reader.open());
        scale.write(routine.frame("E", "000500"));
        ASSERT_TRUE(waitUntil([&] { return reader.captureAllowed(); }));
        const QDateTime readAt = reader.lastReadingAt();
        for (const auto& f : frames) {
            scale.write(routine.frame("E", f.weight));
            ASSERT_TRUE(waitUntil([&] { return reader.lastFrameVerdict() == f.verdict; })) << f.weight;
            QString why;
            EXPECT_FALSE(reader.captureAllowed(&why)) << f.weight;
            EXPECT_TRUE(why.contains(QString::fromUtf8(f.refusal))) << why.toStdString();
            EXPECT_EQ(reader.lastReadingAt(), readAt) << f.weight;
            EXPECT_GT(reader.lastDataAt(), readAt) << f.weight;
            EXPECT_DOUBLE_EQ(reader.lastReading().weight, 500) << f.weight;
        }
        EXPECT_EQ(events.readings.size(), 1u) << "none of them was a reading";

        // Unreadable frames only: past the silence limit the status says so, not "silent".
        QTimer garbage;
        QObject::connect(&garbage, &QTimer::timeout, [&] { scale.write(routine.frame("E", "^^^^^^")); });
        garbage.start(50);
        ASSERT_TRUE(waitUntil([&] { return reader.status() == ScaleReader::Status::Unreadable; }, 3000));
        EXPECT_TRUE(reader.statusText().startsWith(QStringLiteral("Balança enviando dados ilegíveis")));
        garbage.stop();

        scale.write(routine.frame("E", "000510"));
        ASSERT_TRUE(waitUntil([&] { return events.readings.size() == 2; }));
        EXPECT_EQ(reader.status(), ScaleReader::Status::Live);
        const ScaleCapture c = reader.capturableWeight();
        ASSERT_TRUE(c) << c.refusal.toStdString();
        EXPECT_DOUBLE_EQ(c.reading.weight, 510);
        EXPECT_EQ(events.log.front(), "status:Silent");
        EXPECT_NE(std::find(events.log.begin(), events.log.end(), "verdict:peso negativo"), events.log.end());
    }
}

TEST_F(ReaderTest, ACaptureTakesOnlyACurrentStableWeightAndSaysWhyNot) {
    Pty scale;
    auto p = genericStation();
    p.PortaComunicacao = scale.path();
    p.QuantidadeVerificacaoPeso = 1;
    ScaleReader reader;
    reader.setSilenceLimit(300);
    reader.setParameters(p);
    const auto refusal = [&] {
        const ScaleCapture c = reader.capturableWeight();
        EXPECT_EQ(bool(c), c.refusal.isEmpty());
        return c.refusal;
    };
    EXPECT_EQ(refusal(),
              QStringLiteral("Balança desconectada: verifique se está ligada e conectada à estação."));
    EXPECT_EQ(reader.statusText(), QStringLiteral("Balança desconectada · nenhuma leitura"));
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(refusal(), QStringLiteral("A balança não enviou nenhuma leitura desde a conexão."));
    scale.write(frame("I", "000500"));
    ASSERT_TRUE(waitUntil([&] { return reader.status() == ScaleReader::Status::Live; }));
    EXPECT_EQ(refusal(), QStringLiteral("Peso instável: aguarde a estabilização da balança."));
    EXPECT_TRUE(
        reader.statusText().startsWith(QStringLiteral("Balança recebendo · peso instável · leitura há ")))
        << reader.statusText().toStdString();
    scale.write(frame("I", "000500"));
    ASSERT_TRUE(waitUntil([&] { return reader.captureAllowed(); }));
    EXPECT_DOUBLE_EQ(reader.capturableWeight().reading.weight, 50);
    EXPECT_TRUE(reader.statusText().startsWith(QStringLiteral("Balança recebendo · peso estável")));

    reader.setProcessing(false);
    EXPECT_EQ(refusal(), QStringLiteral("A leitura da balança está desligada (pesagem manual)."));
    reader.setProcessing(true);

    // The scale goes quiet: the stable weight grows old and is no longer taken.
    ASSERT_TRUE(waitUntil([&] { return reader.status() == ScaleReader::Status::Silent; }));
    EXPECT_TRUE(refusal().startsWith(QStringLiteral("A balança não envia dados há ")))
        << refusal().toStdString();
    EXPECT_GE(reader.readingAgeMs(), 300);
    EXPECT_TRUE(reader.statusText().startsWith(QStringLiteral("Balança sem sinal · leitura há ")));
}

TEST_F(ReaderTest, ANetworkScaleReportsOnlyRealChangesAndIsLiveOnlyOnNewFrames) {
    NetworkIndicator indicator;
    auto p = networkStation(indicator.port());
    p.UtilizaEstabilizacaoBalanca = 1;
    ScaleReader reader;
    Events events;
    events.watch(reader);
    reader.setReconnectInterval(40);
    reader.setParameters(p);
    ASSERT_TRUE(reader.open());
    ASSERT_TRUE(indicator.accept());
    // A frame cut by the network is read whole.
    indicator.write(frame("E", "000700").left(5));
    waitUntil([] { return false; }, 20);
    indicator.write(frame("E", "000700").mid(5));
    ASSERT_TRUE(waitUntil([&] { return events.readings.size() == 1; }));
    EXPECT_DOUBLE_EQ(events.readings[0].weight, 70.0);
    ASSERT_TRUE(reader.captureAllowed());

    // The indicator goes away for a while: several attempts fail, quietly.
    const quint16 port = indicator.port();
    indicator.stop();
    ASSERT_TRUE(waitUntil([&] { return !reader.isConnected(); }));
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(reader.status(), ScaleReader::Status::Closed);
    EXPECT_FALSE(reader.captureAllowed());

    // Back on the same port: connected, but silent until it says something new.
    ASSERT_TRUE(indicator.listen(port));
    ASSERT_TRUE(indicator.accept());
    ASSERT_TRUE(waitUntil([&] { return reader.isConnected(); }));
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(reader.status(), ScaleReader::Status::Silent);
    QString why;
    EXPECT_FALSE(reader.captureAllowed(&why)) << "the stable 70 was read before the drop";
    indicator.write(frame("E", "000800"));
    ASSERT_TRUE(waitUntil([&] { return events.readings.size() == 2; }));
    EXPECT_DOUBLE_EQ(events.readings[1].weight, 80.0);
    EXPECT_TRUE(reader.captureAllowed());

    EXPECT_EQ(events.statusesAndReadings(),
              lines({"status:Silent", "status:Live", "reading:70", "status:Closed", "status:Silent",
                     "status:Live", "reading:80"}));
    EXPECT_TRUE(dialogs->messages.empty());
}
