// vorna-scale-sim: a virtual scale indicator for tests, demos and commissioning, and the
// technician's check of a scale connection through the module's own driver.
//
//   vorna-scale-sim serve --serial|--tcp PORT [--layout generic|toledo|lider] [--weight KG]
//                         [--swing KG] [--interval MS] [--script STEPS] [--count N]
//                         [--duration MS] [--once] ...
//   vorna-scale-sim read  --port NAME|--tcp HOST:PORT [--layout ...] [frame options]
//   vorna-scale-sim read  --db PLANT --company N --station NAME [--item N]

#include "Frames.h"
#include "db/Connection.h"
#include "services/Dialogs.h"
#include "weighing/Messages.h"
#include "weighing/PeripheralParameters.h"
#include "weighing/PortNames.h"
#include "weighing/ScaleReader.h"
#include "server/ScalePackages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace scalesim;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// SIGINT and SIGTERM end the event loop through a socket pair, the one thing a handler may
// safely do.
int g_signalFds[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}

void installSignalHandlers(QCoreApplication& app) {
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds);
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A test or a terminal that goes away takes the simulator with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

QString escaped(const QByteArray& raw) {
    QString s;
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r')
            s += QStringLiteral("\\r");
        else if (c == '\n')
            s += QStringLiteral("\\n");
        else if (c < 0x20 || c >= 0x7f)
            s += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else
            s += QLatin1Char(char(c));
    }
    return s;
}

// ---- serve ----------------------------------------------------------------------------

struct Action {
    QByteArray data; // written at once (may be empty: silence)
    int delayMs = 0; // pause after the write
    int frames = 0;  // frames completed by this write
};

class Script {
public:
    // Steps separated by commas:
    //   steady:W[xN]   N stable frames of W          swing:W~A[xN]  N frames around W, in motion
    //   step:A-B/S     frames from A to B by S       garbage[:N]    N pieces of noise
    //   split:W[xN]    frames cut over two writes    multi:W[xN]    N frames in one write
    //   silence:MS     nothing for MS
    static std::optional<std::vector<Action>> build(const QString& text, const FrameOptions& frame,
                                                    int interval, QString* error) {
        std::vector<Action> actions;
        QRandomGenerator random(1);
        double previous = -1;
        for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString step = raw.trimmed();
            const QString kind = step.section(QLatin1Char(':'), 0, 0).toLower();
            QString arg = step.section(QLatin1Char(':'), 1);
            int count = 1;
            if (arg.contains(QLatin1Char('x'))) {
                bool ok = false;
                count = arg.section(QLatin1Char('x'), 1).toInt(&ok);
                if (!ok || count < 1) return fail(error, step);
                arg = arg.section(QLatin1Char('x'), 0, 0);
            }
            bool ok = true;
            if (kind == QStringLiteral("steady") || kind == QStringLiteral("split") ||
                kind == QStringLiteral("multi")) {
                const double w = arg.toDouble(&ok);
                if (!ok) return fail(error, step);
                if (kind == QStringLiteral("multi")) {
                    QByteArray all;
                    for (int i = 0; i < count; ++i)
                        all += makeFrame(frame, w, true);
                    actions.push_back({all, interval, count});
                } else {
                    for (int i = 0; i < count; ++i) {
                        const QByteArray f = makeFrame(frame, w, true);
                        if (kind == QStringLiteral("split")) {
                            actions.push_back({f.left(f.size() / 2), std::max(1, interval / 2), 0});
                            actions.push_back({f.mid(f.size() / 2), interval, 1});
                        } else {
                            actions.push_back({f, interval, 1});
                        }
                    }
                }
            } else if (kind == QStringLiteral("swing")) {
                const double w = arg.section(QLatin1Char('~'), 0, 0).toDouble(&ok);
                bool ok2 = false;
                const double a = arg.section(QLatin1Char('~'), 1).toDouble(&ok2);
                if (!ok || !ok2 || a <= 0) return fail(error, step);
                for (int i = 0; i < count; ++i) {
                    double v;
                    do {
                        v = std::round(w - a + random.generateDouble() * 2 * a);
                    } while (v == previous);
                    previous = v;
                    actions.push_back({makeFrame(frame, v, false), interval, 1});
                }
            } else if (kind == QStringLiteral("step")) {
                const QString range = arg.section(QLatin1Char('/'), 0, 0);
                bool okA = false, okB = false, okS = false;
                const double a = range.section(QLatin1Char('-'), 0, 0).toDouble(&okA);
                const double b = range.section(QLatin1Char('-'), 1).toDouble(&okB);
                const double s = arg.section(QLatin1Char('/'), 1).toDouble(&okS);
                if (!okA || !okB || !okS || s <= 0) return fail(error, step);
                const double dir = b >= a ? 1 : -1;
                for (double v = a; dir * (b - v) >= 0; v += dir * s)
                    actions.push_back({makeFrame(frame, v, false), interval, 1});
            } else if (kind == QStringLiteral("garbage")) {
                const int n = arg.isEmpty() ? count : arg.toInt(&ok);
                if (!ok || n < 1) return fail(error, step);
                for (int i = 0; i < n; ++i) {
                    QByteArray noise;
                    for (int k = 0; k < 7; ++k)
                        noise += char(0x20 + random.bounded(0x5e));
                    actions.push_back({noise, interval, 0});
                }
            } else if (kind == QStringLiteral("silence")) {
                const int ms = arg.toInt(&ok);
                if (!ok || ms < 0) return fail(error, step);
                actions.push_back({QByteArray(), ms, 0});
            } else {
                return fail(error, step);
            }
        }
        if (actions.empty()) return fail(error, text);
        return actions;
    }

private:
    static std::optional<std::vector<Action>> fail(QString* error, const QString& step) {
        if (error) *error = QStringLiteral("passo de roteiro inválido: \"%1\"").arg(step);
        return std::nullopt;
    }
};

class Indicator : public QObject {
public:
    Indicator(std::vector<Action> actions, bool once, qint64 maxFrames, QObject* parent)
        : QObject(parent), m_actions(std::move(actions)), m_once(once), m_maxFrames(maxFrames) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
    }

    bool openSerial() {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) return false;
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        out() << QString::fromLocal8Bit(name) << Qt::endl;
        return true;
    }

    bool openTcp(const QString& bind, quint16 port) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* c = m_server.nextPendingConnection()) {
                connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
                m_clients.push_back(c);
            }
        });
        if (!m_server.listen(QHostAddress(bind), port)) {
            err() << "vorna-scale-sim: " << m_server.errorString() << Qt::endl;
            return false;
        }
        out() << QStringLiteral("%1:%2").arg(bind).arg(m_server.serverPort()) << Qt::endl;
        return true;
    }

    void start() { m_timer.start(0); }

    ~Indicator() override {
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }

private:
    void write(const QByteArray& data) {
        if (data.isEmpty()) return;
        if (m_master >= 0) {
            // Nobody reading: the indicator talks on regardless, like a real one.
            [[maybe_unused]] auto n = ::write(m_master, data.constData(), size_t(data.size()));
            if (m_slave >= 0) tcflush(m_slave, TCOFLUSH); // never let an unread line fill up
        }
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (it->isNull()) {
                it = m_clients.erase(it);
                continue;
            }
            (*it)->write(data);
            ++it;
        }
    }

    void step() {
        if (m_next >= m_actions.size()) {
            if (m_once) return QCoreApplication::quit();
            m_next = 0;
        }
        const Action& a = m_actions[m_next++];
        write(a.data);
        m_frames += a.frames;
        if (m_maxFrames > 0 && m_frames >= m_maxFrames) {
            // Let the last write leave before quitting.
            QTimer::singleShot(50, qApp, &QCoreApplication::quit);
            return;
        }
        m_timer.start(a.delayMs);
    }

    std::vector<Action> m_actions;
    bool m_once;
    qint64 m_maxFrames;
    size_t m_next = 0;
    qint64 m_frames = 0;
    QTimer m_timer;
    QTcpServer m_server;
    std::vector<QPointer<QTcpSocket>> m_clients;
    int m_master = -1;
    int m_slave = -1;
};

// ---- read -----------------------------------------------------------------------------

// The driver's messages, on the terminal instead of a window.
class ConsoleDialogs : public vorna::Dialogs {
public:
    Button message(const QString& text, Icon, unsigned buttons, const QString& caption) override {
        err() << (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) << text << Qt::endl;
        for (Button b : {Ok, Yes, No, Cancel})
            if (buttons & b) return b;
        return Ok;
    }
    ModalResult showModal(QWidget*) override { return ModalResult::Cancel; }
    bool printerSetup() override { return false; }
    bool openWithDefaultProgram(const QString&) override { return false; }
    bool inputText(const QString&, const QString&, QString&, bool) override { return false; }
};

void addFrameOptions(QCommandLineParser& p) {
    p.addOption({QStringLiteral("layout"), QStringLiteral("generic, toledo or lider (default generic)."),
                 QStringLiteral("layout"), QStringLiteral("generic")});
    p.addOption({QStringLiteral("decimals"), QStringLiteral("Implied decimals of the weight field."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("stable-char"), QStringLiteral("Mark of a stable weight (default E)."),
                 QStringLiteral("c"), QStringLiteral("E")});
    p.addOption({QStringLiteral("unstable-char"), QStringLiteral("Mark of a weight in motion (default I)."),
                 QStringLiteral("c"), QStringLiteral("I")});
    p.addOption({QStringLiteral("start"),
                 QStringLiteral("Generic layout: start character code (default 2, 0 = none)."),
                 QStringLiteral("code"), QStringLiteral("2")});
    p.addOption({QStringLiteral("end"),
                 QStringLiteral("Generic layout: end character code (default 13, 0 = none)."),
                 QStringLiteral("code"), QStringLiteral("13")});
}

std::optional<FrameOptions> frameOptions(const QCommandLineParser& p) {
    FrameOptions f;
    const auto layout = layoutFromName(p.value(QStringLiteral("layout")));
    if (!layout) {
        err() << "vorna-scale-sim: layout desconhecido: " << p.value(QStringLiteral("layout")) << Qt::endl;
        return std::nullopt;
    }
    f.layout = *layout;
    f.decimals = std::clamp(p.value(QStringLiteral("decimals")).toInt(), 0, 5);
    const QString st = p.value(QStringLiteral("stable-char")), un = p.value(QStringLiteral("unstable-char"));
    if (st.size() != 1 || un.size() != 1 || st == un) {
        err() << "vorna-scale-sim: as marcas de estável e instável são um caractere cada, diferentes"
              << Qt::endl;
        return std::nullopt;
    }
    f.stableMark = st.at(0).toLatin1();
    f.unstableMark = un.at(0).toLatin1();
    f.start = std::clamp(p.value(QStringLiteral("start")).toInt(), 0, 255);
    f.end = std::clamp(p.value(QStringLiteral("end")).toInt(), 0, 255);
    return f;
}

int serve(QCoreApplication& app, const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Virtual scale indicator."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("serve"), QString());
    p.addOption({QStringLiteral("serial"),
                 QStringLiteral("Serve on a new pseudo-terminal; prints the port to use.")});
    p.addOption({QStringLiteral("tcp"),
                 QStringLiteral("Serve on this TCP port (0: any); prints address:port."),
                 QStringLiteral("port")});
    p.addOption({QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                 QStringLiteral("address"), QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("weight"), QStringLiteral("Weight sent (default 500)."), QStringLiteral("kg"),
                 QStringLiteral("500")});
    p.addOption({QStringLiteral("swing"), QStringLiteral("Swing around the weight (default 0: steady)."),
                 QStringLiteral("kg"), QStringLiteral("0")});
    p.addOption({QStringLiteral("interval"), QStringLiteral("Milliseconds between frames (default 200)."),
                 QStringLiteral("ms"), QStringLiteral("200")});
    p.addOption({QStringLiteral("script"),
                 QStringLiteral("Weight script (steady:W[xN], swing:W~A[xN], step:A-B/S, "
                                "garbage[:N], split:W[xN], multi:W[xN], silence:MS)."),
                 QStringLiteral("steps")});
    p.addOption({QStringLiteral("once"), QStringLiteral("Play the script once, then stop.")});
    p.addOption({QStringLiteral("count"), QStringLiteral("Stop after this many frames."), QStringLiteral("n"),
                 QStringLiteral("0")});
    p.addOption({QStringLiteral("duration"), QStringLiteral("Stop after this many milliseconds."),
                 QStringLiteral("ms"), QStringLiteral("0")});
    addFrameOptions(p);
    p.process(args);

    const auto frame = frameOptions(p);
    if (!frame) return 2;
    const int interval = std::max(1, p.value(QStringLiteral("interval")).toInt());
    QString script = p.value(QStringLiteral("script"));
    if (script.isEmpty()) {
        const double w = p.value(QStringLiteral("weight")).toDouble();
        const double swing = p.value(QStringLiteral("swing")).toDouble();
        script = swing > 0 ? QStringLiteral("swing:%1~%2x20").arg(w).arg(swing)
                           : QStringLiteral("steady:%1").arg(w);
    }
    QString error;
    auto actions = Script::build(script, *frame, interval, &error);
    if (!actions) {
        err() << "vorna-scale-sim: " << error << Qt::endl;
        return 2;
    }
    if (p.isSet(QStringLiteral("serial")) == p.isSet(QStringLiteral("tcp"))) {
        err() << "vorna-scale-sim: escolha --serial ou --tcp PORTA" << Qt::endl;
        return 2;
    }
    Indicator indicator(std::move(*actions), p.isSet(QStringLiteral("once")),
                        p.value(QStringLiteral("count")).toLongLong(), &app);
    const bool opened = p.isSet(QStringLiteral("serial"))
                            ? indicator.openSerial()
                            : indicator.openTcp(p.value(QStringLiteral("bind")),
                                                quint16(p.value(QStringLiteral("tcp")).toUInt()));
    if (!opened) return 1;
    if (const int ms = p.value(QStringLiteral("duration")).toInt(); ms > 0)
        QTimer::singleShot(ms, &app, &QCoreApplication::quit);
    indicator.start();
    return app.exec();
}

int read(QCoreApplication& app, const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Reads a scale through the module's driver and prints each reading."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("read"), QString());
    p.addOption({QStringLiteral("port"),
                 QStringLiteral("Serial port: COMn (see PORTAS.INI) or a device path."),
                 QStringLiteral("name")});
    p.addOption(
        {QStringLiteral("tcp"), QStringLiteral("Network scale at host:port."), QStringLiteral("address")});
    p.addOption({QStringLiteral("baud"), QStringLiteral("Baud rate (default 9600)."), QStringLiteral("rate"),
                 QStringLiteral("9600")});
    p.addOption({QStringLiteral("stability"),
                 QStringLiteral("mark (the indicator's character) or count (equal readings)."),
                 QStringLiteral("how"), QStringLiteral("mark")});
    p.addOption({QStringLiteral("checks"), QStringLiteral("Equal readings for a stable weight (default 3)."),
                 QStringLiteral("n"), QStringLiteral("3")});
    p.addOption({QStringLiteral("tolerance"), QStringLiteral("Model routines: tolerance of equal readings."),
                 QStringLiteral("kg"), QStringLiteral("0")});
    p.addOption({QStringLiteral("wait"), QStringLiteral("Settle time before each reading (TempoEspera)."),
                 QStringLiteral("ms"), QStringLiteral("0")});
    p.addOption({QStringLiteral("db"),
                 QStringLiteral("Plant database: read the station's parameters from it."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("company"), QStringLiteral("Company of the station's parameters."),
                 QStringLiteral("n")});
    p.addOption({QStringLiteral("station"), QStringLiteral("Station name."), QStringLiteral("name")});
    p.addOption({QStringLiteral("item"), QStringLiteral("Scale item (default: the station's default)."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("work-folder"), QStringLiteral("Folder of PORT.INI and PORTAS.INI."),
                 QStringLiteral("dir")});
    p.addOption({QStringLiteral("count"), QStringLiteral("Stop after this many readings."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("timeout"),
                 QStringLiteral("Stop after this many milliseconds (default 10000)."), QStringLiteral("ms"),
                 QStringLiteral("10000")});
    addFrameOptions(p);
    p.process(args);

    vorna::installDialogs(std::make_unique<ConsoleDialogs>());
    if (p.isSet(QStringLiteral("work-folder")))
        weighing::setWorkFolder(p.value(QStringLiteral("work-folder")));

    std::unique_ptr<db::Connection> connection;
    weighing::TParametrizacaoPeriferico params;
    try {
        if (p.isSet(QStringLiteral("db"))) {
            db::Connection::Options o;
            o.create = false;
            connection = db::Connection::open(p.value(QStringLiteral("db")), o);
            server::registerScalePackages(*connection);
            params = weighing::LoadPeripheralParameters(
                *connection, p.value(QStringLiteral("company")).toInt(), p.value(QStringLiteral("station")),
                p.value(QStringLiteral("item")).toInt());
            if (!params.Parametrizado) {
                err() << weighing::messages::balancaNaoParametrizada() << Qt::endl;
                return 2;
            }
        } else {
            const auto frame = frameOptions(p);
            if (!frame) return 2;
            params = readerParameters(*frame);
            params.BitsSegundos = p.value(QStringLiteral("baud")).toInt();
            params.BitsDados = 8;
            params.BitsParada = 1;
            const bool byCount = p.value(QStringLiteral("stability")) == QStringLiteral("count");
            params.UtilizaEstabilizacaoBalanca = byCount ? 0 : 1;
            params.UtilizaEstabilizacaoBalancao = byCount ? 0 : 1;
            params.QuantidadeVerificacaoPeso = p.value(QStringLiteral("checks")).toInt();
            params.VariacaoVerificacaoPeso = p.value(QStringLiteral("tolerance")).toDouble();
            params.TempoEspera = p.value(QStringLiteral("wait")).toInt();
            if (p.isSet(QStringLiteral("tcp"))) {
                const QString address = p.value(QStringLiteral("tcp"));
                params.balancaComunicacao = QStringLiteral("I");
                params.balancaIP = address.section(QLatin1Char(':'), 0, -2);
                params.balancaIpPorta = static_cast<qint16>(address.section(QLatin1Char(':'), -1).toUShort());
            } else if (p.isSet(QStringLiteral("port"))) {
                params.balancaComunicacao = QStringLiteral("S");
                params.PortaComunicacao = p.value(QStringLiteral("port"));
            } else {
                err() << "vorna-scale-sim: informe --port, --tcp ou --db" << Qt::endl;
                return 2;
            }
        }
    } catch (const db::Error& e) {
        err() << "vorna-scale-sim: " << e.message() << Qt::endl;
        return 1;
    }

    weighing::ScaleReader reader;
    reader.setParameters(params);
    const qint64 wanted = p.value(QStringLiteral("count")).toLongLong();
    qint64 readings = 0;
    QObject::connect(
        &reader, &weighing::ScaleReader::readingReady, &app, [&](const weighing::ScaleReading& r) {
            if (wanted > 0 && readings >= wanted) return;
            out() << r.at.toString(QStringLiteral("HH:mm:ss.zzz")) << "  " << r.text.rightJustified(10)
                  << "  " << (r.stable ? QStringLiteral("estável  ") : QStringLiteral("instável")) << "  "
                  << escaped(r.raw.toLatin1()) << Qt::endl;
            if (wanted > 0 && ++readings >= wanted) app.quit();
        });
    QObject::connect(
        &reader, &weighing::ScaleReader::statusChanged, &app,
        [](weighing::ScaleReader::Status s) { out() << "# " << weighing::statusText(s) << Qt::endl; });
    if (!reader.open(connection.get())) {
        err() << "vorna-scale-sim: balança não conectada" << Qt::endl;
        return 1;
    }
    QTimer::singleShot(std::max(1, p.value(QStringLiteral("timeout")).toInt()), &app,
                       &QCoreApplication::quit);
    app.exec();
    reader.close();
    return wanted > 0 && readings < wanted ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorna-scale-sim"));
    installSignalHandlers(app);
    const QStringList args = app.arguments();
    const QString command = args.size() > 1 ? args[1] : QString();
    if (command == QStringLiteral("serve")) return serve(app, args);
    if (command == QStringLiteral("read")) return read(app, args);
    err() << "uso: vorna-scale-sim serve --serial|--tcp PORTA [opções] | read --port NOME|--tcp "
             "HOST:PORTA|--db ARQUIVO "
             "[opções]   (--help em cada comando)"
          << Qt::endl;
    return 2;
}
