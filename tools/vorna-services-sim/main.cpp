// vorna-services-sim: the plant's four outside services on loopback addresses, answering the
// module's calls as the real ones answer a successful call, so that a receipt or a schedule
// closed on the demo plant goes all the way. Every call is listed on standard output.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <vector>

namespace {

std::mutex g_out;

void say(const QString& text) {
    std::lock_guard lock(g_out);
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The path of a request, also when it came in absolute form (a client using the service's
// host as its proxy).
std::string pathOf(const std::string& target) {
    std::string p = target;
    if (p.rfind("http", 0) == 0) {
        const size_t slash = p.find('/', p.find("//") + 2);
        p = slash == std::string::npos ? "/" : p.substr(slash);
    }
    return p.substr(0, p.find('?'));
}

struct Service {
    const char* name;
    const char* option;
    int port;
    // The answer to a call of `path`.
    std::string (*answer)(const std::string& path);
};

std::string maker(const std::string&) {
    return R"({"result":1,"status":"Recebido"})";
}
std::string webhook(const std::string&) {
    return R"({"status":"OK","message":"Recebido"})";
}
std::string niceplanet(const std::string& path) {
    if (path.find("autenticacao") != std::string::npos) return R"({"X-Token":"np-demo"})";
    const std::string now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    return R"({"error":false,"status":"Solicitação registrada","status_solicitacao":"0","insert_id":1,)"
           R"("data_solicitacao":")" +
           now + R"("})";
}
std::string ecotrace(const std::string& path) {
    if (path.find("Autenticacao") != std::string::npos) return R"({"token":"eco-demo"})";
    return R"({"msg":"Recebido com sucesso","success":true})";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorna-services-sim"));
    // Qt's own texts (option errors) in Portuguese.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    std::vector<Service> services = {{"Quorvane (fabricante)", "maker", 18081, maker},
                                     {"Webhooks", "webhook", 18082, webhook},
                                     {"NicePlanet", "niceplanet", 18083, niceplanet},
                                     {"EcoTrace", "ecotrace", 18084, ecotrace}};

    QCommandLineParser cli;
    cli.setApplicationDescription(
        QStringLiteral("Serviços externos da planta de demonstração em endereços locais: o serviço do "
                       "fabricante, o webhook, a NicePlanet e a EcoTrace respondem às chamadas do módulo "
                       "como numa chamada bem-sucedida. Cada chamada é listada na saída padrão.\n"
                       "Termina com Ctrl+C (ou SIGTERM), ou quando o processo que o iniciou termina."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Mostra esta ajuda e termina."));
    const QCommandLineOption bind(QStringLiteral("bind"), QStringLiteral("Endereço de escuta (127.0.0.1)."),
                                  QStringLiteral("ENDEREÇO"), QStringLiteral("127.0.0.1"));
    cli.addOption(help);
    cli.addOption(bind);
    std::vector<QCommandLineOption> ports;
    for (const Service& s : services) {
        ports.emplace_back(
            QString::fromLatin1(s.option),
            QStringLiteral("Porta do serviço %1 (%2).").arg(QString::fromUtf8(s.name)).arg(s.port),
            QStringLiteral("PORTA"), QString::number(s.port));
        cli.addOption(ports.back());
    }
    const auto refuse = [](const QString& text) {
        std::fprintf(stderr, "vorna-services-sim: %s\nuse --help para ver as opções\n",
                     text.toLocal8Bit().constData());
        return 2;
    };
    if (!cli.parse(QCoreApplication::arguments())) return refuse(cli.errorText());
    if (cli.isSet(help)) {
        std::fputs(cli.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!cli.positionalArguments().isEmpty())
        return refuse(
            QStringLiteral("argumento não reconhecido: %1").arg(cli.positionalArguments().join(u' ')));
    for (size_t i = 0; i < services.size(); ++i) {
        bool ok = false;
        const int port = cli.value(ports[i]).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return refuse(QStringLiteral("--%1 precisa de uma porta de 1 a 65535, não \"%2\"")
                              .arg(QString::fromLatin1(services[i].option), cli.value(ports[i])));
        services[i].port = port;
    }
    const std::string address = cli.value(bind).toStdString();

    // The signals that end the program are taken by the main thread only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A run script that goes away takes the services with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    std::vector<std::unique_ptr<httplib::Server>> servers;
    std::vector<std::thread> threads;
    for (const Service& s : services) {
        auto server = std::make_unique<httplib::Server>();
        auto handler = [s](const httplib::Request& req, httplib::Response& res) {
            const std::string path = pathOf(req.target);
            res.status = 200;
            res.set_content(s.answer(path), "application/json; charset=utf-8");
            say(QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), QString::fromUtf8(s.name),
                         QString::fromStdString(req.method), QString::fromStdString(path))
                    .arg(res.status));
        };
        const char* any = R"(.*)";
        server->Get(any, handler);
        server->Post(any, handler);
        server->Put(any, handler);
        server->Patch(any, handler);
        server->Delete(any, handler);
        if (!server->bind_to_port(address, s.port)) {
            std::fprintf(stderr, "vorna-services-sim: a porta %d de %s está em uso ou não pode ser aberta\n",
                         s.port, address.c_str());
            for (auto& other : servers)
                other->stop();
            for (auto& t : threads)
                t.join();
            return 1;
        }
        say(QStringLiteral("serviço %1 em http://%2:%3")
                .arg(QString::fromUtf8(s.name), QString::fromStdString(address))
                .arg(s.port));
        httplib::Server* raw = server.get();
        threads.emplace_back([raw] { raw->listen_after_bind(); });
        servers.push_back(std::move(server));
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    for (auto& server : servers)
        server->stop();
    for (auto& t : threads)
        t.join();
    return 0;
}
