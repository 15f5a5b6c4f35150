// vorna-scale-sim: a virtual scale indicator for tests, demos and commissioning, and the
// technician's check of a scale connection through the module's own driver.

#include "Frames.h"
#include "db/Connection.h"
#include "server/ScalePackages.h"
#include "services/Dialogs.h"
#include "weighing/Messages.h"
#include "weighing/PeripheralParameters.h"
#include "weighing/PortNames.h"
#include "weighing/ScaleReader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

using namespace scalesim;

namespace {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

QString timeNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

const char* const kUsageText =
    "Uso: vorna-scale-sim COMANDO [opções]\n"
    "\n"
    "Balança virtual e verificação da conexão de uma balança, com o próprio driver do módulo.\n"
    "\n"
    "  serve --serial [--link CAMINHO] [opções]   indicador virtual num pseudo-terminal novo\n"
    "                                             (mostra a porta a usar)\n"
    "  serve --tcp PORTA [--bind ENDEREÇO]        indicador virtual em TCP (mostra endereço:porta)\n"
    "  read --port NOME [serial] [quadro]         lê uma balança serial e mostra cada leitura\n"
    "  read --tcp HOST:PORTA [quadro]             lê uma balança de rede\n"
    "  read --db ARQUIVO --company N --station NOME\n"
    "                                             lê com a parametrização da estação\n"
    "\n"
    "  vorna-scale-sim COMANDO --help mostra as opções de cada comando.\n";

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

// The driver's log lines (a lost port, a setting the port cannot take) on the terminal, with
// their time, beside the status lines.
void logToTerminal(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const char* kind = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg ? "aviso: " : "";
    err() << "# " << timeNow() << ' ' << kind << text << Qt::endl;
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

// ---- command line ---------------------------------------------------------------------

// The parser's help, in the words of the rest of the tool.
QString helpText(const QCommandLineParser& p, const QString& program) {
    QString t = p.helpText();
    t.replace(QStringLiteral("Usage: ") + program + QLatin1Char(' '),
              QStringLiteral("Usage: vorna-scale-sim "));
    t.replace(QStringLiteral("Usage: "), QStringLiteral("Uso: "));
    t.replace(QStringLiteral("[options]"), QStringLiteral("[opções]"));
    t.replace(QStringLiteral("\nOptions:\n"), QStringLiteral("\nOpções:\n"));
    t.replace(QStringLiteral("\nArguments:\n"), QStringLiteral("\nArgumentos:\n"));
    return t;
}

// Parses a command's options: kOk to go on, or the exit code (help shown, or a usage error).
std::optional<int> parseCommand(QCommandLineParser& p, const QStringList& args) {
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra esta ajuda.")});
    if (!p.parse(args)) {
        if (!p.unknownOptionNames().isEmpty()) {
            const QString name = p.unknownOptionNames().first();
            err() << "vorna-scale-sim: opção desconhecida: " << (name.size() == 1 ? "-" : "--") << name
                  << Qt::endl;
        } else {
            QString e = p.errorText();
            e.replace(QStringLiteral("Missing value after"), QStringLiteral("falta o valor de"));
            e.replace(QStringLiteral("Unexpected value after"), QStringLiteral("valor inesperado em"));
            err() << "vorna-scale-sim: " << e << Qt::endl;
        }
        err() << "Veja vorna-scale-sim " << args.value(1) << " --help." << Qt::endl;
        return kUsage;
    }
    if (p.isSet(QStringLiteral("help"))) {
        out() << helpText(p, args.value(0));
        out().flush();
        return kOk;
    }
    if (p.positionalArguments().size() > 1) {
        err() << "vorna-scale-sim: argumento inesperado: " << p.positionalArguments().at(1) << Qt::endl;
        return kUsage;
    }
    return std::nullopt;
}

// Reads the numeric options, each within its range; the first one out of it is the error the
// command stops on.
class Numbers {
public:
    explicit Numbers(const QCommandLineParser& p) : m_p(p) {}

    qint64 integer(const QString& name, qint64 min, qint64 max) {
        const QString text = m_p.value(name).trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok && v >= min && v <= max) return v;
        fail(name, QStringLiteral("use um número inteiro de %1 a %2").arg(min).arg(max));
        return min;
    }
    double real(const QString& name, double min, double max) {
        const QString text = m_p.value(name).trimmed();
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v) && v >= min && v <= max) return v;
        fail(name, QStringLiteral("use um número de %1 a %2").arg(min).arg(max));
        return min;
    }
    // A value out of a list of accepted ones.
    qint64 oneOf(const QString& name, const std::vector<qint64>& accepted) {
        const QString text = m_p.value(name).trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok && std::find(accepted.begin(), accepted.end(), v) != accepted.end()) return v;
        QStringList list;
        for (qint64 a : accepted)
            list << QString::number(a);
        fail(name, QStringLiteral("use um destes: %1").arg(list.join(QStringLiteral(", "))));
        return accepted.front();
    }
    void fail(const QString& name, const QString& hint) {
        if (!m_error.isEmpty()) return;
        m_error = QStringLiteral("valor inválido para --%1: \"%2\" (%3)").arg(name, m_p.value(name), hint);
    }
    bool ok() const { return m_error.isEmpty(); }
    // Says what was wrong; the command's exit code.
    int report() const {
        err() << "vorna-scale-sim: " << m_error << Qt::endl;
        return kUsage;
    }

private:
    const QCommandLineParser& m_p;
    QString m_error;
};

void addFrameOptions(QCommandLineParser& p) {
    p.addOption({QStringLiteral("layout"),
                 QStringLiteral("Formato do quadro: generic, toledo ou lider (padrão generic)."),
                 QStringLiteral("formato"), QStringLiteral("generic")});
    p.addOption({QStringLiteral("decimals"), QStringLiteral("Casas decimais implícitas do peso (0 a 5)."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("stable-char"), QStringLiteral("Marca de peso estável (padrão E)."),
                 QStringLiteral("c"), QStringLiteral("E")});
    p.addOption({QStringLiteral("unstable-char"), QStringLiteral("Marca de peso em movimento (padrão I)."),
                 QStringLiteral("c"), QStringLiteral("I")});
    p.addOption({QStringLiteral("start"),
                 QStringLiteral("Código do caractere de início do quadro (0 a 255, 0 = nenhum; padrão 2)."),
                 QStringLiteral("código"), QStringLiteral("2")});
    p.addOption({QStringLiteral("end"),
                 QStringLiteral("Código do caractere de fim do quadro (0 a 255, 0 = nenhum; padrão 13 no "
                                "generic)."),
                 QStringLiteral("código"), QStringLiteral("13")});
}

std::optional<FrameOptions> frameOptions(const QCommandLineParser& p, Numbers& n) {
    FrameOptions f;
    const auto layout = layoutFromName(p.value(QStringLiteral("layout")));
    if (!layout) {
        n.fail(QStringLiteral("layout"), QStringLiteral("use generic, toledo ou lider"));
        return std::nullopt;
    }
    f.layout = *layout;
    f.decimals = int(n.integer(QStringLiteral("decimals"), 0, 5));
    const QString st = p.value(QStringLiteral("stable-char")), un = p.value(QStringLiteral("unstable-char"));
    if (st.size() != 1 || un.size() != 1 || st == un || st.at(0).unicode() > 0x7e ||
        un.at(0).unicode() > 0x7e) {
        n.fail(QStringLiteral("stable-char"),
               QStringLiteral("as marcas de estável e instável são um caractere cada, diferentes"));
        return std::nullopt;
    }
    f.stableMark = st.at(0).toLatin1();
    f.unstableMark = un.at(0).toLatin1();
    f.start = int(n.integer(QStringLiteral("start"), 0, 255));
    f.end = int(n.integer(QStringLiteral("end"), 0, 255));
    return f;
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
    //   negative:W[xN] N stable frames of -W         overload[:N]   N frames over range
    //   unreadable[:N] N frames without a weight     silence:MS     nothing for MS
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
                if (!ok || count < 1 || count > 1000000) return fail(error, step);
                arg = arg.section(QLatin1Char('x'), 0, 0);
            }
            const auto weight = [&](const QString& t, double sign = 1) -> std::optional<double> {
                bool ok = false;
                const double w = t.toDouble(&ok) * sign;
                if (!ok || !weightField(w, frame.decimals)) return std::nullopt;
                return w;
            };
            if (kind == QStringLiteral("steady") || kind == QStringLiteral("split") ||
                kind == QStringLiteral("multi") || kind == QStringLiteral("negative")) {
                const auto w = weight(arg, kind == QStringLiteral("negative") ? -1 : 1);
                if (!w || (kind == QStringLiteral("negative") && *w >= 0)) return fail(error, step);
                if (kind == QStringLiteral("multi")) {
                    QByteArray all;
                    for (int i = 0; i < count; ++i)
                        all += makeFrame(frame, *w, true);
                    actions.push_back({all, interval, count});
                } else {
                    for (int i = 0; i < count; ++i) {
                        const QByteArray f = makeFrame(frame, *w, true);
                        if (kind == QStringLiteral("split")) {
                            actions.push_back({f.left(f.size() / 2), std::max(1, interval / 2), 0});
                            actions.push_back({f.mid(f.size() / 2), interval, 1});
                        } else {
                            actions.push_back({f, interval, 1});
                        }
                    }
                }
            } else if (kind == QStringLiteral("swing")) {
                const auto w = weight(arg.section(QLatin1Char('~'), 0, 0));
                bool ok2 = false;
                const double a = arg.section(QLatin1Char('~'), 1).toDouble(&ok2);
                if (!w || !ok2 || a <= 0 || !weightField(*w - a, frame.decimals) ||
                    !weightField(*w + a, frame.decimals))
                    return fail(error, step);
                for (int i = 0; i < count; ++i) {
                    double v;
                    do {
                        v = std::round(*w - a + random.generateDouble() * 2 * a);
                    } while (v == previous);
                    previous = v;
                    actions.push_back({makeFrame(frame, v, false), interval, 1});
                }
            } else if (kind == QStringLiteral("step")) {
                const QString range = arg.section(QLatin1Char('/'), 0, 0);
                bool okS = false;
                const auto a = weight(range.section(QLatin1Char('-'), 0, 0));
                const auto b = weight(range.section(QLatin1Char('-'), 1));
                const double s = arg.section(QLatin1Char('/'), 1).toDouble(&okS);
                if (!a || !b || !okS || s <= 0 || std::fabs(*b - *a) / s > 1000000) return fail(error, step);
                const double dir = *b >= *a ? 1 : -1;
                for (double v = *a; dir * (*b - v) >= 0; v += dir * s)
                    actions.push_back({makeFrame(frame, v, false), interval, 1});
            } else if (kind == QStringLiteral("garbage") || kind == QStringLiteral("overload") ||
                       kind == QStringLiteral("unreadable")) {
                bool ok = true;
                const int n = arg.isEmpty() ? count : arg.toInt(&ok);
                if (!ok || n < 1 || n > 1000000) return fail(error, step);
                for (int i = 0; i < n; ++i) {
                    if (kind == QStringLiteral("garbage")) {
                        QByteArray noise;
                        for (int k = 0; k < 7; ++k)
                            noise += char(0x20 + random.bounded(0x5e));
                        actions.push_back({noise, interval, 0});
                    } else {
                        const QByteArray field =
                            kind == QStringLiteral("overload") ? kOverloadField : kUnreadableField;
                        actions.push_back({makeFrameWithField(frame, field, false), interval, 1});
                    }
                }
            } else if (kind == QStringLiteral("silence")) {
                bool ok = false;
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

    // A new pseudo-terminal; with `link`, also a symbolic link to it, so that an indicator
    // started again comes back under the same name (as a real one does on its cable).
    bool openSerial(const QString& link) {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
            err() << "vorna-scale-sim: não foi possível criar o pseudo-terminal" << Qt::endl;
            return false;
        }
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_device = QString::fromLocal8Bit(name);
        if (!link.isEmpty()) {
            const QFileInfo existing(link);
            // Only a link of ours is replaced: a file someone keeps there is not ours to lose.
            if (existing.exists() || existing.isSymLink()) {
                if (!existing.isSymLink()) {
                    err() << "vorna-scale-sim: " << link << " existe e não é um link" << Qt::endl;
                    return false;
                }
                QFile::remove(link);
            }
            if (!QFile::link(m_device, link)) {
                err() << "vorna-scale-sim: não foi possível criar o link " << link << Qt::endl;
                return false;
            }
            m_link = link;
        }
        out() << (m_link.isEmpty() ? m_device : m_link) << Qt::endl;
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
        if (!m_link.isEmpty() && QFileInfo(m_link).symLinkTarget() == m_device) QFile::remove(m_link);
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
    QString m_device;
    QString m_link;
};

int serve(QCoreApplication& app, const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Indicador de balança virtual."));
    p.addPositionalArgument(QStringLiteral("serve"), QStringLiteral("O comando."));
    p.addOption(
        {QStringLiteral("serial"), QStringLiteral("Envia num pseudo-terminal novo; mostra a porta a usar.")});
    p.addOption({QStringLiteral("link"),
                 QStringLiteral("Com --serial: cria este link para o pseudo-terminal (o mesmo nome a "
                                "cada início)."),
                 QStringLiteral("caminho")});
    p.addOption({QStringLiteral("tcp"),
                 QStringLiteral("Envia nesta porta TCP (0 a 65535; 0 = qualquer); mostra endereço:porta."),
                 QStringLiteral("porta")});
    p.addOption({QStringLiteral("bind"), QStringLiteral("Endereço onde escutar (padrão 127.0.0.1)."),
                 QStringLiteral("endereço"), QStringLiteral("127.0.0.1")});
    p.addOption({QStringLiteral("weight"), QStringLiteral("Peso enviado (padrão 500; negativo é aceito)."),
                 QStringLiteral("kg"), QStringLiteral("500")});
    p.addOption({QStringLiteral("swing"), QStringLiteral("Oscilação em torno do peso (padrão 0: estável)."),
                 QStringLiteral("kg"), QStringLiteral("0")});
    p.addOption({QStringLiteral("interval"),
                 QStringLiteral("Milissegundos entre quadros (1 a 3600000, padrão 200)."),
                 QStringLiteral("ms"), QStringLiteral("200")});
    p.addOption({QStringLiteral("script"),
                 QStringLiteral("Roteiro de pesos: steady:P[xN], swing:P~A[xN], step:A-B/S, garbage[:N], "
                                "split:P[xN], multi:P[xN], negative:P[xN], overload[:N], unreadable[:N], "
                                "silence:MS."),
                 QStringLiteral("passos")});
    p.addOption({QStringLiteral("once"), QStringLiteral("Executa o roteiro uma vez e para.")});
    p.addOption({QStringLiteral("count"), QStringLiteral("Para depois de tantos quadros (0 = sem limite)."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("duration"),
                 QStringLiteral("Para depois de tantos milissegundos (0 = sem limite)."),
                 QStringLiteral("ms"), QStringLiteral("0")});
    addFrameOptions(p);
    if (const auto code = parseCommand(p, args)) return *code;

    Numbers n(p);
    const auto frame = frameOptions(p, n);
    const int interval = int(n.integer(QStringLiteral("interval"), 1, 3600000));
    const qint64 count = n.integer(QStringLiteral("count"), 0, std::numeric_limits<qint32>::max());
    const qint64 duration = n.integer(QStringLiteral("duration"), 0, std::numeric_limits<qint32>::max());
    const double swing = n.real(QStringLiteral("swing"), 0, 999999);
    const int decimals = frame ? frame->decimals : 0;
    const double maxWeight = 999999 / std::pow(10.0, decimals), minWeight = -99999 / std::pow(10.0, decimals);
    const double weight = n.real(QStringLiteral("weight"), minWeight, maxWeight);
    quint16 tcpPort = 0;
    if (p.isSet(QStringLiteral("tcp"))) tcpPort = quint16(n.integer(QStringLiteral("tcp"), 0, 65535));
    if (p.isSet(QStringLiteral("bind")) && QHostAddress(p.value(QStringLiteral("bind"))).isNull())
        n.fail(QStringLiteral("bind"), QStringLiteral("use um endereço IP"));
    if (!n.ok()) return n.report();
    if (p.isSet(QStringLiteral("serial")) == p.isSet(QStringLiteral("tcp"))) {
        err() << "vorna-scale-sim: escolha --serial ou --tcp PORTA" << Qt::endl;
        return kUsage;
    }
    if (p.isSet(QStringLiteral("link")) && !p.isSet(QStringLiteral("serial"))) {
        err() << "vorna-scale-sim: --link vale só com --serial" << Qt::endl;
        return kUsage;
    }

    QString script = p.value(QStringLiteral("script"));
    if (script.isEmpty())
        script = swing > 0 ? QStringLiteral("swing:%1~%2x20").arg(weight).arg(swing)
                           : QStringLiteral("steady:%1").arg(weight);
    QString error;
    auto actions = Script::build(script, *frame, interval, &error);
    if (!actions) {
        err() << "vorna-scale-sim: " << error << Qt::endl;
        return kUsage;
    }
    Indicator indicator(std::move(*actions), p.isSet(QStringLiteral("once")), count, &app);
    const bool opened = p.isSet(QStringLiteral("serial"))
                            ? indicator.openSerial(p.value(QStringLiteral("link")))
                            : indicator.openTcp(p.value(QStringLiteral("bind")), tcpPort);
    if (!opened) return kFailure;
    if (duration > 0) QTimer::singleShot(int(duration), &app, &QCoreApplication::quit);
    indicator.start();
    return app.exec();
}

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

void addReadOptions(QCommandLineParser& p) {
    p.addOption({QStringLiteral("port"),
                 QStringLiteral("Porta serial: COMn (veja PORTAS.INI) ou o caminho do dispositivo."),
                 QStringLiteral("nome")});
    p.addOption({QStringLiteral("tcp"), QStringLiteral("Balança de rede em host:porta."),
                 QStringLiteral("endereço")});
    p.addOption({QStringLiteral("db"), QStringLiteral("Banco da planta: usa a parametrização da estação."),
                 QStringLiteral("arquivo")});
    p.addOption({QStringLiteral("company"), QStringLiteral("Empresa da parametrização (com --db)."),
                 QStringLiteral("n")});
    p.addOption(
        {QStringLiteral("station"), QStringLiteral("Nome da estação (com --db)."), QStringLiteral("nome")});
    p.addOption({QStringLiteral("item"), QStringLiteral("Item de balança (padrão: o padrão da estação)."),
                 QStringLiteral("n"), QStringLiteral("0")});
    // Serial settings: each one given replaces the station's.
    p.addOption({QStringLiteral("baud"), QStringLiteral("Velocidade (padrão 9600)."), QStringLiteral("bps"),
                 QStringLiteral("9600")});
    p.addOption({QStringLiteral("data-bits"), QStringLiteral("Bits de dados, 5 a 8 (padrão 8)."),
                 QStringLiteral("n"), QStringLiteral("8")});
    p.addOption({QStringLiteral("parity"),
                 QStringLiteral("Paridade como na parametrização: NENHUM, PAR, ÍMPAR, MARCA; outro texto "
                                "é espaço (padrão NENHUM)."),
                 QStringLiteral("texto"), QStringLiteral("NENHUM")});
    p.addOption({QStringLiteral("stop-bits"), QStringLiteral("Bits de parada: 1, 1.5 ou 2 (padrão 1)."),
                 QStringLiteral("n"), QStringLiteral("1")});
    p.addOption({QStringLiteral("flow"),
                 QStringLiteral("Controle de fluxo: NENHUM, HARDWARE ou SOFTWARE (padrão NENHUM)."),
                 QStringLiteral("texto"), QStringLiteral("NENHUM")});
    // The frame layout: a preset, each part of it replaceable.
    p.addOption({QStringLiteral("routine"),
                 QStringLiteral("Rotina de leitura: G (genérica) ou outro código (rotina do modelo)."),
                 QStringLiteral("código")});
    p.addOption({QStringLiteral("model"), QStringLiteral("Modelo da rotina do modelo: TOLEDO ou LIDER."),
                 QStringLiteral("nome")});
    p.addOption({QStringLiteral("weight-pos"),
                 QStringLiteral("Posição do peso (rotina G: desde 1 no pacote; modelos: desde o início)."),
                 QStringLiteral("n")});
    p.addOption(
        {QStringLiteral("weight-len"), QStringLiteral("Tamanho do campo de peso."), QStringLiteral("n")});
    p.addOption({QStringLiteral("mark-pos"), QStringLiteral("Posição da marca de estabilidade."),
                 QStringLiteral("n")});
    p.addOption({QStringLiteral("mask"), QStringLiteral("Máscara do peso mostrado (rotina do modelo)."),
                 QStringLiteral("máscara")});
    p.addOption(
        {QStringLiteral("gather"), QStringLiteral("Junta o texto recebido até completar um quadro.")});
    p.addOption({QStringLiteral("stability"),
                 QStringLiteral("mark (a marca do indicador) ou count (leituras iguais)."),
                 QStringLiteral("como"), QStringLiteral("mark")});
    p.addOption({QStringLiteral("checks"), QStringLiteral("Leituras iguais para peso estável (padrão 3)."),
                 QStringLiteral("n"), QStringLiteral("3")});
    p.addOption({QStringLiteral("tolerance"),
                 QStringLiteral("Rotina do modelo: tolerância entre leituras iguais (kg)."),
                 QStringLiteral("kg"), QStringLiteral("0")});
    p.addOption({QStringLiteral("wait"), QStringLiteral("Espera antes de cada leitura (TempoEspera, ms)."),
                 QStringLiteral("ms"), QStringLiteral("0")});
    p.addOption({QStringLiteral("reconnect"),
                 QStringLiteral("Tenta de novo uma conexão perdida a cada tantos ms (0 = não tenta)."),
                 QStringLiteral("ms"), QStringLiteral("0")});
    p.addOption({QStringLiteral("silence"),
                 QStringLiteral("Tempo sem quadros para a balança contar como sem sinal (ms, padrão 3000)."),
                 QStringLiteral("ms"), QStringLiteral("3000")});
    p.addOption({QStringLiteral("work-folder"), QStringLiteral("Pasta de PORT.INI e PORTAS.INI."),
                 QStringLiteral("pasta")});
    p.addOption({QStringLiteral("count"), QStringLiteral("Para depois de tantas leituras (0 = sem limite)."),
                 QStringLiteral("n"), QStringLiteral("0")});
    p.addOption({QStringLiteral("timeout"),
                 QStringLiteral("Para depois de tantos ms (0 = sem limite; padrão 10000)."),
                 QStringLiteral("ms"), QStringLiteral("10000")});
    addFrameOptions(p);
}

// Each option given replaces the corresponding setting of the parameters.
void applyReadOptions(const QCommandLineParser& p, Numbers& n, weighing::TParametrizacaoPeriferico& params) {
    const auto set = [&p](const char* name) { return p.isSet(QString::fromLatin1(name)); };
    if (set("baud"))
        params.BitsSegundos =
            int(n.oneOf(QStringLiteral("baud"), {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
                                                 56000, 57600, 115200, 128000, 256000}));
    if (set("data-bits")) params.BitsDados = int(n.integer(QStringLiteral("data-bits"), 5, 8));
    if (set("stop-bits")) {
        const QString t = p.value(QStringLiteral("stop-bits")).trimmed();
        if (t == QStringLiteral("1") || t == QStringLiteral("1.5") || t == QStringLiteral("2"))
            params.BitsParada = t.toDouble();
        else
            n.fail(QStringLiteral("stop-bits"), QStringLiteral("use 1, 1.5 ou 2"));
    }
    if (set("parity")) params.Paridade = weighing::parityFromText(p.value(QStringLiteral("parity")));
    if (set("flow")) params.ControleFluxo = weighing::flowControlFromText(p.value(QStringLiteral("flow")));
    if (set("routine")) params.TipoRotinaBalanca = p.value(QStringLiteral("routine")).trimmed().toUpper();
    if (set("model")) params.Balanca = p.value(QStringLiteral("model")).trimmed().toUpper();
    if (set("start")) params.CaracterInicio = int(n.integer(QStringLiteral("start"), 0, 255));
    if (set("end")) params.CaracterFim = int(n.integer(QStringLiteral("end"), 0, 255));
    if (set("weight-pos")) params.PosicoesInicioPeso = int(n.integer(QStringLiteral("weight-pos"), 0, 1000));
    if (set("weight-len")) params.TamanhoString = int(n.integer(QStringLiteral("weight-len"), 1, 1000));
    if (set("mark-pos")) params.PosicoesInicioEstab = int(n.integer(QStringLiteral("mark-pos"), 0, 1000));
    if (set("decimals")) params.NumeroDecimais = int(n.integer(QStringLiteral("decimals"), 0, 5));
    if (set("stable-char")) params.CaracterEstab = p.value(QStringLiteral("stable-char")).left(1);
    if (set("mask")) params.MascaraStringPeso = p.value(QStringLiteral("mask"));
    if (set("gather")) params.ArmazenaBuffer = true;
    if (set("stability")) {
        const QString how = p.value(QStringLiteral("stability"));
        if (how != QStringLiteral("mark") && how != QStringLiteral("count"))
            n.fail(QStringLiteral("stability"), QStringLiteral("use mark ou count"));
        const int byMark = how == QStringLiteral("count") ? 0 : 1;
        params.UtilizaEstabilizacaoBalanca = byMark;
        params.UtilizaEstabilizacaoBalancao = byMark;
    }
    if (set("checks")) params.QuantidadeVerificacaoPeso = int(n.integer(QStringLiteral("checks"), 0, 1000));
    if (set("tolerance")) params.VariacaoVerificacaoPeso = n.real(QStringLiteral("tolerance"), 0, 999999);
    if (set("wait")) params.TempoEspera = int(n.integer(QStringLiteral("wait"), 0, 60000));
}

int read(QCoreApplication& app, const QStringList& args) {
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Lê uma balança com o driver do módulo e mostra cada leitura (hora, peso, "
                       "estabilidade, quadro recebido); linhas com # são mudanças de estado."));
    p.addPositionalArgument(QStringLiteral("read"), QStringLiteral("O comando."));
    addReadOptions(p);
    if (const auto code = parseCommand(p, args)) return *code;

    Numbers n(p);
    const qint64 wanted = n.integer(QStringLiteral("count"), 0, std::numeric_limits<qint32>::max());
    const qint64 timeout = n.integer(QStringLiteral("timeout"), 0, std::numeric_limits<qint32>::max());
    const int reconnect = int(n.integer(QStringLiteral("reconnect"), 0, 3600000));
    const int silence = int(n.integer(QStringLiteral("silence"), 1, 3600000));
    const int item = int(n.integer(QStringLiteral("item"), 0, std::numeric_limits<qint32>::max()));
    const int sources = int(p.isSet(QStringLiteral("port"))) + int(p.isSet(QStringLiteral("tcp"))) +
                        int(p.isSet(QStringLiteral("db")));
    if (sources != 1) {
        err() << "vorna-scale-sim: informe uma de --port, --tcp ou --db" << Qt::endl;
        return kUsage;
    }
    int company = 0;
    if (p.isSet(QStringLiteral("db"))) {
        if (!p.isSet(QStringLiteral("company")) || !p.isSet(QStringLiteral("station"))) {
            err() << "vorna-scale-sim: com --db, informe --company e --station" << Qt::endl;
            return kUsage;
        }
        company = int(n.integer(QStringLiteral("company"), 0, std::numeric_limits<qint32>::max()));
    }
    QString host;
    quint16 tcpPort = 0;
    if (p.isSet(QStringLiteral("tcp"))) {
        const QString address = p.value(QStringLiteral("tcp"));
        host = address.section(QLatin1Char(':'), 0, -2);
        bool ok = false;
        const uint port = address.section(QLatin1Char(':'), -1).toUInt(&ok);
        if (host.isEmpty() || !address.contains(QLatin1Char(':')) || !ok || port < 1 || port > 65535)
            n.fail(QStringLiteral("tcp"), QStringLiteral("use host:porta, porta de 1 a 65535"));
        tcpPort = quint16(port);
    }
    if (!n.ok()) return n.report();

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
            params = weighing::LoadPeripheralParameters(*connection, company,
                                                        p.value(QStringLiteral("station")), item);
            if (!params.Parametrizado) {
                err() << weighing::messages::balancaNaoParametrizada() << Qt::endl;
                return kUsage;
            }
        } else {
            const auto frame = frameOptions(p, n);
            if (!frame) return n.report();
            params = readerParameters(*frame);
            params.BitsSegundos = 9600;
            params.BitsDados = 8;
            params.BitsParada = 1;
            params.Paridade = weighing::ppNenhum;
            params.UtilizaEstabilizacaoBalanca = 1;
            params.UtilizaEstabilizacaoBalancao = 1;
            params.QuantidadeVerificacaoPeso = 3;
            if (p.isSet(QStringLiteral("tcp"))) {
                params.balancaComunicacao = QStringLiteral("I");
                params.balancaIP = host;
                params.balancaIpPorta = static_cast<qint16>(tcpPort);
            } else {
                params.balancaComunicacao = QStringLiteral("S");
                params.PortaComunicacao = p.value(QStringLiteral("port"));
            }
        }
        applyReadOptions(p, n, params);
        if (!n.ok()) return n.report();
    } catch (const db::Error& e) {
        err() << "vorna-scale-sim: " << e.message() << Qt::endl;
        return kFailure;
    }

    weighing::ScaleReader reader;
    reader.setSilenceLimit(silence);
    reader.setReconnectInterval(reconnect);
    reader.setParameters(params);
    qint64 readings = 0;
    QObject::connect(
        &reader, &weighing::ScaleReader::readingReady, &app, [&](const weighing::ScaleReading& r) {
            if (wanted > 0 && readings >= wanted) return;
            out() << r.at.toString(QStringLiteral("HH:mm:ss.zzz")) << "  " << r.text.rightJustified(10)
                  << "  " << (r.stable ? QStringLiteral("estável  ") : QStringLiteral("instável")) << "  "
                  << escaped(r.raw.toLatin1()) << Qt::endl;
            if (wanted > 0 && ++readings >= wanted) app.quit();
        });
    QObject::connect(&reader, &weighing::ScaleReader::statusChanged, &app,
                     [](weighing::ScaleReader::Status s) {
                         out() << "# " << timeNow() << ' ' << weighing::statusText(s) << Qt::endl;
                     });
    QObject::connect(&reader, &weighing::ScaleReader::verdictChanged, &app, [](weighing::FrameVerdict v) {
        if (v != weighing::FrameVerdict::Weight)
            out() << "# " << timeNow() << " quadro: " << weighing::verdictText(v) << Qt::endl;
    });
    if (!reader.open(connection.get()) && reconnect == 0) {
        err() << "vorna-scale-sim: balança não conectada" << Qt::endl;
        return kFailure;
    }
    if (timeout > 0) QTimer::singleShot(int(timeout), &app, &QCoreApplication::quit);
    app.exec();
    // Closing is the tool's doing, not news about the scale.
    QObject::disconnect(&reader, nullptr, &app, nullptr);
    reader.close();
    return wanted > 0 && readings < wanted ? kFailure : kOk;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorna-scale-sim"));
    installSignalHandlers(app);
    qInstallMessageHandler(logToTerminal);
    const QStringList args = app.arguments();
    const QString command = args.size() > 1 ? args[1] : QString();
    if (command == QStringLiteral("serve")) return serve(app, args);
    if (command == QStringLiteral("read")) return read(app, args);
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h") ||
        command == QStringLiteral("help")) {
        out() << kUsageText;
        return kOk;
    }
    if (!command.isEmpty())
        err() << "vorna-scale-sim: "
              << (command.startsWith(QLatin1Char('-')) ? "opção desconhecida: " : "comando desconhecido: ")
              << command << Qt::endl;
    err() << kUsageText;
    return kUsage;
}
